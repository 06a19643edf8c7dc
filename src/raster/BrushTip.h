// Brush tips: the 8-bit coverage mask and the spacing that stampers lay
// along a stroke. Tips are serializable so that the brush-tip table and the
// preferences can store them with CArchive::WriteObject.
#pragma once

#include <cstdint>

#include "platform/framework/Archive.h"
#include "platform/framework/Object.h"
#include "raster/RasterSurface.h"

// Largest tip side accepted from a stored record or a caller. A mask of
// this size is 25 MB, far beyond any brush a user can pick.
constexpr int32_t kMaxBrushTipSize = 5000;

class WinRXBrushTip : public CObject {
    DECLARE_SERIAL(WinRXBrushTip)
public:
    WinRXBrushTip() = default;
    ~WinRXBrushTip() override = default;

    // Distance in pixels between stamps; the base tip's spacing is pixels.
    virtual double GetSpacing();
    // The tip's 8-bit mask; the base tip has none.
    virtual RasterSurface* GetTipMask();

    void Serialize(CArchive& ar) override;

    int32_t spacing = 1;  // pixels, or percent of the size for round tips
    int32_t width = 0;
    int32_t height = 0;

protected:
    WinRXBrushTip(const WinRXBrushTip&) = delete;
    WinRXBrushTip& operator=(const WinRXBrushTip&) = delete;
};

// An elliptical tip with a soft edge, built on demand and cached.
class WinRXRoundBrushTip : public WinRXBrushTip {
    DECLARE_SERIAL(WinRXRoundBrushTip)
public:
    WinRXRoundBrushTip() = default;
    WinRXRoundBrushTip(int32_t size, int32_t hardness, int32_t spacing);
    ~WinRXRoundBrushTip() override;

    // size x spacing percent.
    double GetSpacing() override;
    RasterSurface* GetTipMask() override;

    // Each drops the cached mask when the value changes. Sizes are kept
    // within 0..kMaxBrushTipSize.
    void SetSize(int32_t size);
    void SetHardness(int32_t hardness);
    void SetAngle(int32_t angle);
    void SetRoundness(int32_t roundness);

    int32_t GetSize() const { return size; }
    int32_t GetHardness() const { return hardness; }
    int32_t GetAngle() const { return angle; }
    int32_t GetRoundness() const { return roundness; }
    int32_t GetReserved(int index) const { return reserved[index & 1]; }

    // A stored size outside 0..kMaxBrushTipSize is a damaged record
    // (CArchiveException); width and height follow the size.
    void Serialize(CArchive& ar) override;

    // Builds the cached mask of width x height (left null when the pixels
    // cannot be allocated).
    void BuildTipMask();

private:
    void DropMask();

    int32_t size = 0;       // diameter in pixels; width and height equal it
    int32_t hardness = 0;   // percent of the radius fully covered
    int32_t angle = 0;      // degrees
    int32_t roundness = 100;  // short axis as a percent of the long one
    int32_t reserved[2] = {0, 0};  // stored and restored, otherwise unused
    RasterSurface* tipMask = nullptr;  // owned cache, pixels from CreateSurface
};

// A tip whose mask is a given 8-bit surface.
class WinRXBitmapBrushTip : public WinRXBrushTip {
    DECLARE_SERIAL(WinRXBitmapBrushTip)
public:
    WinRXBitmapBrushTip() = default;
    // With owns set, the tip frees the surface's pixels (FreeSurface) and
    // deletes the descriptor, which must come from new.
    WinRXBitmapBrushTip(RasterSurface* surface, int32_t spacing, bool owns);
    ~WinRXBitmapBrushTip() override;

    RasterSurface* GetTipMask() override { return tipSurface; }

    // Loading accepts only an 8-bit mask whose size (1..kMaxBrushTipSize)
    // equals the tip's, with row padding 0..3; anything else is a damaged
    // record (CArchiveException). The loaded mask's clip is the whole tip.
    void Serialize(CArchive& ar) override;

    RasterSurface* tipSurface = nullptr;
    int32_t ownsSurface = 1;

private:
    void ReleaseSurface();
};
