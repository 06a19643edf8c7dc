// ImageInsertFilter: the base of the layer effects (bevel, drop shadow).
// A layer keeps them in its effect list, re-renders each one's effect layer
// whenever its pixels change, draws it under or over itself, and stores the
// effects with its own record.
#pragma once

#include <memory>

#include "effects/core/ImageFilter.h"

class CArchive;

class ImageInsertFilter : public ImageFilter {
    DECLARE_SERIAL(ImageInsertFilter)
public:
    ImageInsertFilter();
    ~ImageInsertFilter() override;

    std::unique_ptr<ImageInsertFilter> Clone() const
    {
        return std::unique_ptr<ImageInsertFilter>(CloneFilter());
    }

    bool NeedsUndoDiff() const override;
    // Live preview in the document view: replaces this effect in the current
    // layer (when enabled) and re-renders the layer's effects. A committing
    // apply only removes the previewed effect; the effect command adds the
    // final one with its own undo step.
    std::unique_ptr<CLayer> Apply(int left, int top, int right, int bottom, bool commit) override;

    // --- Virtual operations after the base ones, in their fixed order.

    // True: the effect layer is drawn over the layer; false: under it.
    virtual bool IsAboveLayer() const;
    // The effect layer's rectangle for a layer rectangle.
    virtual CRect GetEffectRect(const CRect& layerRect) const;
    // Store and return the effect layer's offset from the layer's corner.
    virtual int ComputeOffsetX();
    virtual int ComputeOffsetY();
    virtual bool IsEnabled() const;

    // --- Names the document model calls these by.
    bool IsAbove() const { return IsAboveLayer(); }
    CRect GetExtent(const CRect& layerRect) const { return GetEffectRect(layerRect); }
    int GetOffsetX() { return ComputeOffsetX(); }
    int GetOffsetY() { return ComputeOffsetY(); }

    int GetOpacity() const { return m_nOpacity; }
    void SetOpacity(int percent) { m_nOpacity = percent; }
    int GetDistance() const { return m_nDistance; }
    void SetDistance(int distance) { m_nDistance = distance; }
    int GetAngle() const { return m_nAngle; }
    void SetAngle(int degrees) { m_nAngle = degrees; }

    // Degrees to radians, as the offsets use it.
    static constexpr double kDegreesToRadians = 0.01745329277777778;

protected:
    ImageInsertFilter* CloneFilter() const override;
    // Copies the layer-effect fields and the target to another effect.
    void CopyInsertFieldsTo(ImageInsertFilter& other) const;
    // Throws an archive exception for loaded values no effect can have.
    void CheckStoredValues(CArchive& ar, int blur) const;
    // The dialogs offer blurs up to 20; the bevel's relief costs time in
    // proportion to its blur, so far larger values (only damage makes them)
    // would keep a document from opening for minutes.
    static constexpr int kMaxStoredBlur = 100;
    static constexpr int kMaxStoredDistance = 100000;
    // Angles are turned (180 or 360 minus the angle) before use.
    static constexpr int kMaxStoredAngle = 100000;

    int m_nOpacity = 75;  // percent
    int m_nDistance = 0;  // pixels
    int m_nOffsetX = 0;
    int m_nOffsetY = 0;
    int m_nAngle = 315;  // degrees
};
