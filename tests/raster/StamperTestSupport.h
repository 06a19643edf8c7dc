// Fixtures shared by the stamper and flood-fill tests: bitmaps with known
// pixels, a selection over a rectangle and a drawing context stand-in.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "raster/LockedLTB.h"
#include "raster/Stamper.h"

namespace stampertest {

// A 32-bit pixel takes the whole fill word, any other depth just its low byte, which suits 8-bit
// masks. EXPECT is used because the ASSERT macros return no value and do not compile in a function
// that must return one.
inline std::unique_ptr<LockedLTB> MakeBitmap(int w, int h, int bpp, uint32_t fill = 0)
{
    auto b = std::make_unique<LockedLTB>(1, 2);
    EXPECT_TRUE(b->Create(w, h, bpp, false));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Goes through the stride, as rows may be padded.
            uint8_t* p = b->surface.pixels + y * GetSurfaceStride(&b->surface) + x * (bpp / 8);
            if (bpp == 32)
                std::memcpy(p, &fill, 4);
            else
                *p = uint8_t(fill);
        }
    return b;
}

// Checks no bounds: x and y must lie inside the bitmap.
inline uint8_t* At(LockedBitmap& b, int x, int y)
{
    return b.surface.pixels + y * GetSurfaceStride(&b.surface) + x * (b.surface.bitsPerPixel / 8);
}

// The pixel as a word: bytes B, G, R, A in memory, so 0xAARRGGBB.
inline uint32_t Word(LockedBitmap& b, int x, int y)
{
    uint32_t v;
    std::memcpy(&v, At(b, x, y), 4);
    return v;
}

// Writes four bytes whatever the depth, so the bitmap must be 32-bit.
inline void SetWord(LockedBitmap& b, int x, int y, uint32_t v)
{
    std::memcpy(At(b, x, y), &v, 4);
}

// A rectangle filled with one level, its mask rows packed at the rectangle's width.
class TestSelection : public LockedSelection {
public:
    TestSelection(CRect r, uint8_t level) : bounds(r), mask(size_t(r.Width()) * r.Height(), level) {}
    bool IsEmpty() const override { return mask.empty(); }
    CRect GetBoundsRect() const override { return bounds; }
    void GetMaskSurface(RasterSurface* out) const override
    {
        *out = RasterSurface{};
        // Lends out the vector's own memory: the surface is good while the selection lives, and
        // must not be freed.
        out->pixels = const_cast<uint8_t*>(mask.data());
        out->bitsPerPixel = 8;
        out->width = bounds.Width();
        out->height = bounds.Height();
        out->clip = RasterRect{0, 0, out->width, out->height};
    }
    // Takes coordinates in the space of bounds: with left = 10, x = 11 is column 1.
    void Set(int x, int y, uint8_t v) { mask[size_t(y - bounds.top) * bounds.Width() + (x - bounds.left)] = v; }

    CRect bounds;
    std::vector<uint8_t> mask;
};

// Public fields let a test change clip, matrix or selection between stamps. Target and selection
// are borrowed, so they must outlive the stamping; a null selection means there is none.
class TestContext : public StamperContext {
public:
    explicit TestContext(LockedBitmap* t) : target(t), clip{0, 0, t->GetWidth(), t->GetHeight()} {}
    LockedBitmap* GetStampTarget() const override { return target; }
    RasterRect GetStampClipBounds() const override { return clip; }
    Affine2D GetStampDeviceMatrix() const override { return matrix; }
    const LockedSelection* GetStampSelection() const override { return selection; }
    int32_t GetStampKeepAlpha() const override { return keepAlpha; }

    LockedBitmap* target;
    RasterRect clip;
    Affine2D matrix;
    const LockedSelection* selection = nullptr;
    int32_t keepAlpha = 0;
};

// An 8-bit tip mask from rows of levels; the tip owns it.
inline WinRXBitmapBrushTip* MakeBitmapTip(int w, int h, const std::vector<uint8_t>& levels, int spacing = 1)
{
    auto* s = new RasterSurface;
    EXPECT_TRUE(CreateSurface(s, 8, 1, w, h));
    // Needs w * h levels, row by row without padding.
    std::memcpy(s->pixels, levels.data(), levels.size());
    return new WinRXBitmapBrushTip(s, spacing, true);
}

}  // namespace stampertest
