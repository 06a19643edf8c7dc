// Texture transparencies: a shared bitmap, or a plasma fractal, laid over
// the area through an origin and two axis ends and read as levels.
#pragma once

#include "raster/RefBitmap.h"
#include "raster/TransGradient.h"

class WinRXTransBitmap : public TransGradientPoints<3> {
    DECLARE_SERIAL(WinRXTransBitmap)
public:
    WinRXTransBitmap();

    // Bitmap record, P0, P1, P2, smooth: no base or level part.
    void Serialize(CArchive& ar) override;

    bool UsesBitmap(const CRefBitmap& refBitmap) const override;
    bool IsBitmapTrans() const override;
    void FitToRect(const CRect& rect) override;
    // Keeps the new points only when the texture frame stays usable.
    void Transform(const Affine2D& matrix) override;
    void Assign(const WinRXTrans& other) override;
    void Render(LockedBitmap* target, bool rampPreview, bool useOwnPoints, bool reuseCache) override;

    // The shared image, the table's fallback, or null.
    LockedBitmap* GetBitmap() const { return bitmap.GetBitmap(); }

    int32_t smooth = 1;  // mirrored tiling
    CRefBitmap bitmap;
};

class WinRXTransFractal : public TransGradientPoints<3> {
    DECLARE_SERIAL(WinRXTransFractal)
public:
    WinRXTransFractal();

    // Level part, P0, P1, P2, smooth, then seed, roughness, tileSize (read
    // only from records newer than version 10). A seed of 0 becomes 1.
    void Serialize(CArchive& ar) override;

    void FitToRect(const CRect& rect) override;
    // Keeps the new points only when the texture frame stays usable.
    void Transform(const Affine2D& matrix) override;
    void Assign(const WinRXTrans& other) override;
    // Draws the cached grey plasma (its own cache, apart from the fills'),
    // re-drawn when the size changes or reuseCache is false.
    void Render(LockedBitmap* target, bool rampPreview, bool useOwnPoints, bool reuseCache) override;

    // Frees the plasma cache (done at exit; tests start from a clean one).
    static void FreeCache();

    int32_t seed = 1;
    int32_t roughness = 40;
    int32_t tileSize = 128;  // plasma grid size
    int32_t smooth = 1;      // mirrored tiling
};
