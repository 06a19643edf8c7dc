// ImageMoveFilter: places the current layer within an animation frame. The
// user drags the layer's outline in the preview; the effect writes the
// offset into the frame's entry for the layer and changes no pixels.
#pragma once

#include "effects/core/ImageFilter.h"

class ImageMoveFilter : public ImageFilter {
    DECLARE_DYNAMIC(ImageMoveFilter)
public:
    ImageMoveFilter();

    std::unique_ptr<ImageFilter> Interpolate(const ImageFilter* end, float t) const override;
    bool ModifiesPixels() const override { return false; }
    std::unique_ptr<CLayer> Apply(int left, int top, int right, int bottom, bool commit) override;
    void Process(int, int, int, int, LockedBitmap*) override {}
    void ApplyToFrameEntry(CFrameEntry* entry) const override;
    void ReadFromFrameEntry(const CFrameEntry* entry) override;
    void DrawOverlay(CDC* dc, int originX, int originY, float zoom) override;
    int OnPreviewMouseDown(CImagePreviewWnd* window, int x, int y, int originX, int originY, float zoom) override;
    int OnPreviewMouseUp(CImagePreviewWnd* window, int x, int y, int originX, int originY, float zoom) override;
    int OnPreviewMouseMove(CImagePreviewWnd* window, int x, int y, int originX, int originY, float zoom) override;

    // True when the preview point (relative to the image origin, in window
    // pixels at the zoom) lies on the outline's 10-pixel band or on the
    // central handle.
    bool HitTest(int px, int py, float zoom) const;
    bool IsDragging() const { return m_bDragging; }

    int m_nOffsetX = 0;
    int m_nOffsetY = 0;

protected:
    ImageFilter* CloneFilter() const override;

private:
    // The layer outline in window pixels relative to the image origin.
    CRect ZoomedOutline(float zoom) const;
    CSize LayerSize() const;
    void DragTo(int px, int py, float zoom);

    int m_nGrabX = 0;  // image pixels from the layer's corner
    int m_nGrabY = 0;
    bool m_bDragging = false;
};
