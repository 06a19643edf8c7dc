// Fractal fills: a plasma cloud coloured through the fill's stops. The
// plasma is drawn once into a process-wide cache and reused while targets
// keep their size.
#pragma once

#include "raster/FillGradient.h"

class WinRXFillFractal : public FillGradientPoints<3> {
    DECLARE_SERIAL(WinRXFillFractal)
public:
    explicit WinRXFillFractal(const CRect* rect = nullptr);

    // Gradient part, P0, P1, P2, seed, roughness, smooth, then tileSize
    // (read only from records newer than version 10).
    void Serialize(CArchive& ar) override;

    void FitToRect(const CRect& rect) override;
    // Keeps the new points only when the texture frame stays usable.
    void Transform(const Affine2D& matrix) override;
    // Draws the cached plasma (re-drawn when the size changes or reuseCache
    // is false) recoloured through the stops; the own points are not used.
    void Render(LockedBitmap* target, bool rampPreview, bool useOwnPoints, bool reuseCache) override;
    void Assign(const WinRXFill& other) override;
    bool IsEqual(const WinRXFill& other) const override;

    // Frees the plasma cache (done at exit; tests start from a clean one).
    static void FreeCache();

    int32_t roughness = 40;
    int32_t seed = 0;
    int32_t tileSize = 128;  // plasma grid size
    int32_t smooth = 1;      // mirrored tiling
};
