// RasterContext: the pen tools and layers draw into one locked bitmap with.
// It holds the target, a document-to-device matrix, device-space clip
// rectangles, the current fill, transparency, stamper, blend mode and
// selection; polygons are filled once per clip rectangle and strokes are
// handed to the stamper.
#pragma once

#include <cstdint>
#include <vector>

#include "raster/Affine2D.h"
#include "raster/RasterSurface.h"
#include "raster/Stamper.h"

class CSelection;
class LockedBitmap;
class WinRXFill;
class WinRXTrans;

class RasterContext : public StamperContext {
public:
    // Composite fills through the blend mode.
    static constexpr uint32_t kFlagBlend = 0x10;
    // Composite fills by alpha union (colour over with alpha).
    static constexpr uint32_t kFlagAlphaUnion = 0x20;

    RasterContext();
    virtual ~RasterContext();
    RasterContext(const RasterContext&) = delete;
    RasterContext& operator=(const RasterContext&) = delete;

    // Remembers the target and resets oversampling (8), matrix (identity),
    // feather (0) and the clip list (the whole target).
    void Attach(LockedBitmap* newTarget);

    // One clip rectangle: the whole target for null, otherwise the logical
    // rectangle's device bounds cut to the target (possibly empty).
    void SetClipRect(const RasterRect* logical);
    RasterRect GetClipBounds() const;
    const std::vector<RasterRect>& GetClipList() const { return clipList; }

    void SetDeviceMatrix(const Affine2D& m) { deviceMatrix = m; }
    const Affine2D& GetDeviceMatrix() const { return deviceMatrix; }
    // Accepts 1, 2, 4, 8 and 16; other values are ignored.
    void SetOversampling(int32_t n);
    // Process-wide; returns the previous switch.
    int32_t SetAntiAlias(int32_t on);
    int32_t SetBlendMode(int32_t mode);
    int32_t GetBlendMode() const { return blendMode; }
    void SetFlags(uint32_t bits, bool on);
    uint32_t GetFlags() const { return flags; }

    // Fills the logical poly-polygon with the fill and transparency through
    // every clip rectangle and the selection. Draws nothing without a
    // target, fill or transparency, or with a singular device matrix.
    void FillPolyPolygon(const RasterPoint* points, const int32_t* counts, int32_t polygonCount);
    void FillPolygon(const RasterPoint* points, int32_t count);

    // Stroke points go to the stamper (nothing without one). MoveTo and
    // LineTo map logical points to device pixels; LineTo returns the
    // logical point of the last stamp. StampAt takes a device point.
    void MoveTo(int32_t x, int32_t y);
    RasterPoint LineTo(int32_t x, int32_t y);
    void StampAt(int32_t x, int32_t y);

    // What the stamper reads.
    LockedBitmap* GetStampTarget() const override { return target; }
    RasterRect GetStampClipBounds() const override { return GetClipBounds(); }
    Affine2D GetStampDeviceMatrix() const override { return deviceMatrix; }
    const LockedSelection* GetStampSelection() const override;
    int32_t GetStampKeepAlpha() const override { return keepAlpha; }

    int32_t oversampling = 8;
    std::vector<RasterRect> clipList;
    uint32_t width = 0;
    uint32_t height = 0;
    LockedBitmap* target = nullptr;       // not owned
    const WinRXFill* fill = nullptr;      // not owned
    const WinRXTrans* transparency = nullptr;  // not owned
    BrushStamper* stamper = nullptr;      // not owned
    Affine2D deviceMatrix;
    uint32_t flags = 0;
    int32_t modified = 0;
    int32_t blendMode = 0;
    int32_t feather = 0;                  // soft edge width in pixels
    int32_t keepAlpha = 0;
    CSelection* selection = nullptr;      // not owned

private:
    void FillArea(const RasterRect& area, const RasterPoint* points, const int32_t* counts, int32_t polygonCount);
    // Puts the fill through the coverage into the target rectangle `area`;
    // `m` maps logical points to the area's pixels.
    void CompositeArea(const RasterRect& area, const RasterSurface* coverage, const Affine2D& m);
};
