// ImageDistortFilter: geometric warps. A grid of points (every step pixels)
// is mapped through the warp and each grid cell is texture-mapped from its
// mapped quadrilateral. The warp centre can be dragged in the preview.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/core/ImageFilter.h"

class LockedLTB;

class ImageDistortFilter : public ImageFilter {
    DECLARE_DYNAMIC(ImageDistortFilter)
public:
    ~ImageDistortFilter() override;

    void Process(int left, int top, int right, int bottom, LockedBitmap* bitmap) override;
    void DrawOverlay(CDC* dc, int originX, int originY, float zoom) override;
    int OnPreviewMouseDown(CImagePreviewWnd* window, int x, int y, int originX, int originY, float zoom) override;
    int OnPreviewMouseUp(CImagePreviewWnd* window, int x, int y, int originX, int originY, float zoom) override;
    int OnPreviewMouseMove(CImagePreviewWnd* window, int x, int y, int originX, int originY, float zoom) override;

    // --- Virtual operations after the base ones, in their fixed order.

    // Computes the per-run values of the warp.
    virtual void Setup();
    // Replaces a destination point by the source point to sample.
    virtual void MapPoint(float& x, float& y);

    // Builds the shared tables once; later calls do nothing.
    static void BuildTables();
    // Square of n, exact for any int.
    static int64_t Square(int n) { return int64_t(n) * int64_t(n); }
    // Sine and cosine of an angle in thousandths of a degree; any index is
    // reduced into the table first.
    static float SinMilliDegrees(int64_t index);
    static float CosMilliDegrees(int64_t index);
    // Table index of an angle in degrees (reduced; 0 for a non-finite one).
    static int64_t MilliDegreesIndex(double degrees);
    static constexpr int kTableSize = 360000;

    bool IsCentreSet() const { return !m_bCentreUnset; }
    CPoint GetCentre() const { return CPoint(m_nCentreX, m_nCentreY); }
    void SetCentre(int x, int y);
    int GetGridStep() const { return m_nGridStep; }
    float GetAngle() const { return m_fAngle; }
    void SetAngle(float angle) { m_fAngle = angle; }
    float GetIntensity() const { return m_fIntensity; }
    void SetIntensity(float intensity) { m_fIntensity = intensity; }
    float GetThirdParameter() const { return m_fThird; }
    void SetThirdParameter(float value) { m_fThird = value; }

    static constexpr float kDegreesToRadians = 0.01745328f;

protected:
    ImageDistortFilter();
    // Copies the warp fields (centre included) and the target.
    void CopyDistortFieldsTo(ImageDistortFilter& other) const;

    bool m_bCentreUnset = true;
    int m_nCentreX = 0;
    int m_nCentreY = 0;
    bool m_bDragging = false;
    int m_nGridStep = 1;
    float m_fAngle = 0.0f;
    float m_fIntensity = 0.0f;
    float m_fThird = 0.0f;
    // Centre relative to the source layer, and its distance from the
    // layer's top-left corner.
    float m_fCentreX = 0.0f;
    float m_fCentreY = 0.0f;
    float m_fRadius = 0.0f;
    float m_fDegToRad = kDegreesToRadians;
    // Pinch/punch: 180 / layer width and 180 / layer height.
    float m_fScaleX = 0.0f;
    float m_fScaleY = 0.0f;

private:
    // The mapped picture, kept for the next run of the same size: a fresh
    // one would fault in every page of a large picture again.
    std::unique_ptr<LockedLTB> m_pScratch;
};
