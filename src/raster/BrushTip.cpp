/*
 * Supplies stampers with coverage masks and stamp spacing, and moves tips in and out of archives.
 * The round tip draws its soft ellipse when the mask is first asked for and keeps it; a setter
 * that changes a value drops the mask, so the next request builds a new one. The bitmap tip hands
 * out a surface that it may own or merely borrow. Loading reads the fields in the order storing
 * wrote them, so the two branches of each Serialize must change together.
 */
#include "raster/BrushTip.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "raster/Affine2D.h"

IMPLEMENT_SERIAL(WinRXBrushTip, CObject, 0)
IMPLEMENT_SERIAL(WinRXRoundBrushTip, WinRXBrushTip, 0)
IMPLEMENT_SERIAL(WinRXBitmapBrushTip, WinRXBrushTip, 0)

namespace {

// The pixels go first, since FreeSurface needs the descriptor that delete then destroys. Null is
// accepted because a tip may have no mask yet.
void DeleteSurface(RasterSurface* s)
{
    if (!s)
        return;
    FreeSurface(s);
    delete s;
}

int32_t ClampSize(int32_t size)
{
    return std::clamp<int32_t>(size, 0, kMaxBrushTipSize);
}

}  // namespace

// --- WinRXBrushTip

double WinRXBrushTip::GetSpacing()
{
    return static_cast<double>(spacing);
}

RasterSurface* WinRXBrushTip::GetTipMask()
{
    return nullptr;
}

// Spacing travels as a DWORD and the cast back restores the sign: -1 is written as 4294967295 and
// loads as -1.
void WinRXBrushTip::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(spacing);
    } else {
        DWORD v = 0;
        ar >> v;
        spacing = static_cast<int32_t>(v);
    }
}

// --- WinRXRoundBrushTip

WinRXRoundBrushTip::WinRXRoundBrushTip(int32_t size_, int32_t hardness_, int32_t spacing_)
{
    spacing = spacing_;
    size = ClampSize(size_);
    width = height = size;
    hardness = hardness_;
}

WinRXRoundBrushTip::~WinRXRoundBrushTip()
{
    DropMask();
}

void WinRXRoundBrushTip::DropMask()
{
    DeleteSurface(tipMask);
    tipMask = nullptr;
}

double WinRXRoundBrushTip::GetSpacing()
{
    // Spacing is a percentage here: size 40 with spacing 25 puts a stamp every 10 pixels.
    return static_cast<double>(size) * spacing * 0.01;
}

// The mask stays the tip's own and is freed by the next setter that changes something, so callers
// must not hold on to the pointer. After a failed allocation the result is null, and the next call
// tries again.
RasterSurface* WinRXRoundBrushTip::GetTipMask()
{
    if (!tipMask)
        BuildTipMask();
    return tipMask;
}

void WinRXRoundBrushTip::SetSize(int32_t value)
{
    value = ClampSize(value);
    // width and height are public fields, so they are compared too: if one was altered from
    // outside, setting the same size still restores both.
    if (value == size && width == value && height == value)
        return;
    size = width = height = value;
    DropMask();
}

void WinRXRoundBrushTip::SetHardness(int32_t value)
{
    if (value == hardness)
        return;
    hardness = value;
    DropMask();
}

void WinRXRoundBrushTip::SetAngle(int32_t value)
{
    if (value == angle)
        return;
    angle = value;
    DropMask();
}

void WinRXRoundBrushTip::SetRoundness(int32_t value)
{
    if (value == roundness)
        return;
    roundness = value;
    DropMask();
}

// Works backwards from the pixels: the inverse of the ellipse's matrix takes each pixel into a
// space where the ellipse is a circle, and the distance from the centre there picks the coverage
// from a table.
void WinRXRoundBrushTip::BuildTipMask()
{
    DropMask();
    auto mask = std::make_unique<RasterSurface>();
    if (!CreateSurface(mask.get(), 8, 1, width, height))
        return;
    tipMask = mask.release();
    uint8_t* px = tipMask->pixels;
    if (!px)
        return;  // an empty tip

    const RasterPoint centre{width / 2, height / 2};
    RasterPoint a{size / 2, 0};
    // 64-bit: any stored roundness is allowed, the axis is capped instead.
    const int64_t shortAxis = std::min<int64_t>(int64_t(size) * roundness / 200, 1 << 20);
    // An axis of zero would flatten the parallelogram and leave no inverse, hence the minimum of
    // 1. Size 40 with roundness 50 gives 40 * 50 / 200 = 10 pixels.
    RasterPoint b{0, shortAxis > 0 ? int32_t(shortAxis) : 1};
    if (angle != 0) {
        Affine2D rotate;
        rotate.SetRotate(static_cast<float>(angle) * 3.142f * (1.0f / 180.0f));
        Affine2D::TransformPoint(rotate, a);
        Affine2D::TransformPoint(rotate, b);
    }
    a.x += centre.x;
    a.y += centre.y;
    b.x += centre.x;
    b.y += centre.y;

    // The ellipse becomes the circle of radius 255 in the inverse space.
    Affine2D m;
    m.SetRectToParallelogram(RasterPoint{0, 0}, RasterPoint{255, 0}, RasterPoint{0, 255}, centre, a, b);
    Affine2D inv;
    const ptrdiff_t stride = GetSurfaceStride(tipMask);
    if (!inv.SetInverse(m)) {
        // A one-pixel tip has no extent to measure: it is all centre.
        for (int32_t y = 0; y < height; ++y)
            std::memset(px + y * stride, 255, size_t(width));
        return;
    }

    // Coverage is full up to radius t and then falls in a line to 0 at 255. Hardness 50 gives t =
    // 127, so radius 191 gets 255 - 64 * 255 / 128 = 128. From t = 255 on there is no slope, and
    // the first test also keeps the divisor from being zero.
    const int64_t t = int64_t(hardness) * 255 / 100;
    uint8_t levels[256];
    for (int o = 0; o < 256; ++o) {
        if (t >= 255 || o < t)
            levels[o] = 255;
        else
            levels[o] = static_cast<uint8_t>(255 - (int64_t(o) - t) * 255 / (255 - t));
    }

    // The inverse's offset is where pixel (0, 0) lands. A step in x adds m11 and m12, a step in y
    // adds m21 and m22, which replaces a full transform for each pixel.
    float rowU = inv.dx;
    float rowV = inv.dy;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = px + y * stride;
        float u = rowU;
        float v = rowV;
        for (int32_t x = 0; x < width; ++x) {
            const float q = u * u + v * v;
            // trunc(sqrt(q)) > 255 exactly when q >= 256^2.
            row[x] = q < 65536.0f ? levels[static_cast<int>(std::sqrt(static_cast<double>(q)))] : 0;
            u += inv.m11;
            v += inv.m12;
        }
        rowU += inv.m21;
        rowV += inv.m22;
    }
}

void WinRXRoundBrushTip::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        WinRXBrushTip::Serialize(ar);
        ar << static_cast<DWORD>(size) << width << height << reserved[0] << reserved[1]
           << static_cast<DWORD>(hardness) << static_cast<DWORD>(angle) << static_cast<DWORD>(roundness);
        return;
    }
    // Read whole before anything changes, so a damaged record leaves the tip.
    DWORD newSpacing = 0, newSize = 0, newHardness = 0, newAngle = 0, newRoundness = 0;
    int32_t w = 0, h = 0, r0 = 0, r1 = 0;
    // The base Serialize is not used for loading, as it would set spacing before the rest is read.
    // w and h are read only to keep the stream in step.
    ar >> newSpacing >> newSize >> w >> h >> r0 >> r1 >> newHardness >> newAngle >> newRoundness;
    // The comparison is unsigned, so a negative stored size fails it as well.
    if (newSize > DWORD(kMaxBrushTipSize))
        ar.ThrowException(CArchiveException::genericException);
    DropMask();
    spacing = static_cast<int32_t>(newSpacing);
    size = width = height = static_cast<int32_t>(newSize);
    reserved[0] = r0;
    reserved[1] = r1;
    hardness = static_cast<int32_t>(newHardness);
    angle = static_cast<int32_t>(newAngle);
    roundness = static_cast<int32_t>(newRoundness);
}

// --- WinRXBitmapBrushTip

WinRXBitmapBrushTip::WinRXBitmapBrushTip(RasterSurface* surface, int32_t spacing_, bool owns)
    : tipSurface(surface), ownsSurface(owns ? 1 : 0)
{
    spacing = spacing_;
    if (surface) {
        width = surface->width;
        height = surface->height;
    }
}

WinRXBitmapBrushTip::~WinRXBitmapBrushTip()
{
    ReleaseSurface();
}

// Clearing the pointer keeps a second call from freeing the surface again; a borrowed surface is
// only forgotten.
void WinRXBitmapBrushTip::ReleaseSurface()
{
    if (ownsSurface)
        DeleteSurface(tipSurface);
    tipSurface = nullptr;
}

void WinRXBitmapBrushTip::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        WinRXBrushTip::Serialize(ar);
        ar << width << height;
        RasterSurface none{};
        const RasterSurface& s = tipSurface ? *tipSurface : none;
        // The pixel address means nothing to a reader; 0 keeps the record
        // reproducible.
        ar << int32_t(0) << s.bitsPerPixel << s.channelOrder << s.bottomUp << s.width << s.height << s.rowPadding
           << s.clip.left << s.clip.top << s.clip.right << s.clip.bottom;
        if (s.pixels && s.width > 0 && s.height > 0 && s.bitsPerPixel > 0) {
            const uint64_t bytes = uint64_t(uint32_t(GetSurfaceStride(&s))) * uint64_t(s.height);
            ar.Write(s.pixels, static_cast<UINT>(bytes));
        }
        return;
    }

    // Read whole before anything changes, so a damaged record leaves the tip.
    DWORD newSpacing = 0;
    int32_t w = 0, h = 0;
    int32_t address = 0;
    RasterSurface s{};
    ar >> newSpacing >> w >> h;
    ar >> address >> s.bitsPerPixel >> s.channelOrder >> s.bottomUp >> s.width >> s.height >> s.rowPadding
        >> s.clip.left >> s.clip.top >> s.clip.right >> s.clip.bottom;
    if (s.bitsPerPixel != 8 || s.width < 1 || s.width > kMaxBrushTipSize || s.height < 1
        || s.height > kMaxBrushTipSize || s.width != w || s.height != h || s.rowPadding < 0 || s.rowPadding > 3)
        ar.ThrowException(CArchiveException::genericException);
    // At 8 bits a pixel a row is width plus padding: 5 + 3 = 8 bytes, and 4 rows take 32. The
    // limits above cap the total at 5003 * 5000 = 25015000 bytes, which fits the UINT passed to
    // Read.
    const uint64_t stride = uint64_t(s.rowPadding) + uint64_t(s.width);
    const uint64_t bytes = stride * uint64_t(s.height);
    ar.EnsureAvailable(bytes);
    auto surface = std::make_unique<RasterSurface>(s);
    surface->pixels = static_cast<uint8_t*>(std::calloc(size_t(bytes), 1));
    if (!surface->pixels)
        AfxThrowMemoryException();
    // Freed with the descriptor should the read fail.
    struct PixelGuard {
        // The guard is declared after the unique_ptr and so is destroyed before it, while the
        // descriptor that FreeSurface needs still exists.
        RasterSurface* s;
        ~PixelGuard()
        {
            if (s)
                FreeSurface(s);
        }
    } guard{surface.get()};
    ar.Read(surface->pixels, static_cast<UINT>(bytes));
    guard.s = nullptr;
    surface->clip = RasterRect{0, 0, s.width, s.height};

    // The old surface goes only once the new one is complete. From here the tip owns its surface,
    // even if it had borrowed the previous one.
    ReleaseSurface();
    tipSurface = surface.release();
    ownsSurface = 1;
    spacing = static_cast<int32_t>(newSpacing);
    width = w;
    height = h;
}
