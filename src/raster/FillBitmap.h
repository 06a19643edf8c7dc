// Bitmap fills: a texture from the shared bitmap table laid over the area
// through an origin and two axis ends, optionally recoloured through the
// fill's colour stops.
#pragma once

#include "raster/FillGradient.h"
#include "raster/RefBitmap.h"

class WinRXFillBitmap : public FillGradientPoints<3> {
    DECLARE_SERIAL(WinRXFillBitmap)
public:
    explicit WinRXFillBitmap(const CRect* rect = nullptr);

    // Gradient part, bitmap record, P0, P1, P2, colourise, smooth.
    void Serialize(CArchive& ar) override;

    bool UsesColour(const CString& name) const override;
    bool UsesBitmap(const CRefBitmap& refBitmap) const override;
    bool IsBitmapFill() const override;
    void FitToRect(const CRect& rect) override;
    // Keeps the new points only when the texture frame stays usable.
    void Transform(const Affine2D& matrix) override;
    bool LoadBitmap() override;
    void UnloadBitmap() override;
    bool PrepareBitmap() override;
    void Render(LockedBitmap* target, bool rampPreview, bool useOwnPoints, bool reuseCache) override;
    // Nothing unless other is a bitmap fill; then type, tint, stops, flags,
    // points and the bitmap reference.
    void Assign(const WinRXFill& other) override;
    // Type, points, flags and bitmap names; the stops are not compared.
    bool IsEqual(const WinRXFill& other) const override;

    // The shared image, the table's fallback, or null.
    LockedBitmap* GetBitmap() const;

    int32_t colourise = 0;  // non-zero: recolour through the stops
    int32_t smooth = 1;     // mirrored tiling
    CRefBitmap bitmap;
};
