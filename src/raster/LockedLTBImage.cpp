// LockedLTB's whole-image operations through the kit: geometry, colour
// adjustments and filters, with the attached selection and the alpha plane
// where the operation takes them.
#include "raster/LockedLTB.h"

#include <algorithm>

#include "platform/imagingkit/KitDenoise.h"
#include "platform/imagingkit/KitImageProcessing.h"
#include "raster/FillKernels.h"

namespace {

// trunc(v x (1/255 as a float) x k), the kit's units for a +-255 value.
int KitUnits(int v, int k) { return int(float(v) * (1.0f / 255.0f) * float(k)); }

// A selection object that is attached but empty counts as none, so both runners below then treat
// the whole bitmap.
bool HasSelection(const LockedSelection* s) { return s && !s->IsEmpty(); }

// The selection's bounds cut to the bitmap; empty when nothing is left.
CRect SelectionRectIn(const LockedSelection* s, int width, int height)
{
    // Bounds of -20..50 on a bitmap 40 wide become 0..40. Bounds wholly outside come back
    // inverted, for example 60..40, which IsRectEmpty also reports as empty, so callers must test
    // before using the size.
    const CRect b = s->GetBoundsRect();
    return CRect(std::max<int>(b.left, 0), std::max<int>(b.top, 0), std::min<int>(b.right, width),
                 std::min<int>(b.bottom, height));
}

// Each byte moves toward the buffer by the mask level (8 and 24 bits; the
// 32-bit case goes through CopyBufferThroughMask, which keeps the alpha).
void MixThroughMask(RasterSurface* out, const RasterSurface* buffer, const RasterSurface* mask)
{
    const int bpp = out->bitsPerPixel / 8;
    // The three clips may differ in size; the smallest width and height win, so no row is read or
    // written past its own clip.
    const int w = std::min({out->clip.right - out->clip.left, buffer->clip.right - buffer->clip.left,
                            mask->clip.right - mask->clip.left});
    const int h = std::min({out->clip.bottom - out->clip.top, buffer->clip.bottom - buffer->clip.top,
                            mask->clip.bottom - mask->clip.top});
    for (int y = 0; y < h; ++y) {
        uint8_t* d = out->pixels + int64_t(out->clip.top + y) * GetSurfaceStride(out) + int64_t(out->clip.left) * bpp;
        const uint8_t* s = buffer->pixels + int64_t(buffer->clip.top + y) * GetSurfaceStride(buffer) +
                           int64_t(buffer->clip.left) * bpp;
        const uint8_t* m = mask->pixels + int64_t(mask->clip.top + y) * GetSurfaceStride(mask) + mask->clip.left;
        for (int x = 0; x < w; ++x) {
            if (m[x] == 0)
                continue;
            for (int k = 0; k < bpp; ++k) {
                uint8_t& dv = d[x * bpp + k];
                const int sv = s[x * bpp + k];
                // Full mask copies the byte because the shift divides by 256 and would fall short:
                // from 0 toward 200, level 255 would give 199. Level 128 gives 0 + (200 x 128 >>
                // 8) = 100. The difference is signed, so darker source bytes pull the value down.
                dv = m[x] == 255 ? uint8_t(sv) : uint8_t(dv + (((sv - dv) * m[x]) >> 8));
            }
        }
    }
}

}  // namespace

// The operation runs on a copy of the selected rectangle, and only the mix at the end touches the
// bitmap. Every early return after the copy therefore leaves the image unchanged. Operations that
// depend on the whole picture, such as equalizing, measure the rectangle instead of the full
// bitmap.
template <class Op>
void LockedLTB::RunThroughSelection(Op op)
{
    if (kitBitmap.IsEmpty())
        return;
    if (!HasSelection(selection)) {
        op(kitBitmap);
        return;
    }
    // The uncut bounds are kept beside the cut ones because mask coordinates start at the corner
    // of the bounds. With bounds starting at -20 and the cut at 0, the mask clip has to start at
    // column 20.
    const CRect bounds = selection->GetBoundsRect();
    const CRect cut = SelectionRectIn(selection, surface.width, surface.height);
    if (cut.IsRectEmpty())
        return;
    std::unique_ptr<LockedLTB> region = CopyRegion(cut);
    if (!region)
        return;
    op(region->kitBitmap);

    // Zeroed first, so the pixel test below also catches a call that fills nothing in.
    RasterSurface mask{};
    selection->GetMaskSurface(&mask);
    if (!mask.pixels || mask.bitsPerPixel != 8)
        return;
    // The part of the mask that lies over the bitmap.
    mask.clip = RasterRect{cut.left - bounds.left, cut.top - bounds.top, cut.right - bounds.left,
                           cut.bottom - bounds.top};
    // The bounds may be larger than the stored mask; without this limit the mix would read beyond
    // its rows.
    mask.clip.right = std::min(mask.clip.right, mask.width);
    mask.clip.bottom = std::min(mask.clip.bottom, mask.height);
    // The surface's clip is borrowed to aim the mix at the cut rectangle. It has to be put back
    // afterwards, so no return may be added between the two swaps.
    const RasterRect saved = SwapSurfaceClip(&surface, RasterRect{cut.left, cut.top, cut.right, cut.bottom});
    if (surface.bitsPerPixel == 32)
        CopyBufferThroughMask(&surface, &surface, &region->surface, &mask);
    else
        MixThroughMask(&surface, &region->surface, &mask);
    SwapSurfaceClip(&surface, saved);
}

// The operation can be called twice, first on the colour bitmap and then on a single grey plane,
// so it must accept both and must not keep state between the calls.
template <class Op>
void LockedLTB::RunWithAlpha(Op op)
{
    if (kitBitmap.IsEmpty())
        return;
    op(kitBitmap);
    // Other depths carry no alpha plane and are finished after the first pass.
    if (kitBitmap.bitsPerPixel != 32)
        return;
    // The alpha runs as a grey image through the same operation.
    KitBitmap alpha;
    if (KitGetAlphaPlane(alpha, kitBitmap) != KIT_SUCCESS)
        return;
    if (!HasSelection(selection)) {
        // A region the caller set on the kit bitmap limits the alpha too.
        alpha.region = kitBitmap.region;
        op(alpha);
        KitSetAlphaPlane(kitBitmap, alpha);
        return;
    }
    // With a selection the alpha is filtered over the selection's bounds
    // only and put back where the selection covers it.
    const CRect bounds = selection->GetBoundsRect();
    const CRect cut = SelectionRectIn(selection, surface.width, surface.height);
    if (cut.IsRectEmpty())
        return;
    KitBitmap part;
    // The copied part has its own origin: its row 0 is cut.top and its column 0 is cut.left.
    if (KitCopyRect(part, alpha, cut.left, cut.top, cut.Width(), cut.Height()) != KIT_SUCCESS)
        return;
    op(part);
    RasterSurface mask{};
    selection->GetMaskSurface(&mask);
    if (!mask.pixels || mask.bitsPerPixel != 8)
        return;
    const int mstride = GetSurfaceStride(&mask);
    const int stride = GetSurfaceStride(&surface);
    // Three coordinate systems meet here. With bounds starting at (-5, 10) and the cut at (0, 10),
    // bitmap pixel (3, 12) takes its level from mask (8, 2) and its new alpha from part (3, 2).
    for (int y = cut.top; y < cut.bottom; ++y) {
        const int my = y - bounds.top;
        if (my < 0 || my >= mask.height)
            continue;
        const uint8_t* filtered = part.Row(y - cut.top);
        for (int x = cut.left; x < cut.right; ++x) {
            const int mx = x - bounds.left;
            if (mx < 0 || mx >= mask.width)
                continue;
            const int m = mask.pixels[int64_t(my) * mstride + mx];
            if (m == 0)
                continue;
            // Byte 3 of each four-byte pixel is the alpha; the colour bytes are not touched in
            // this loop. The write goes through the surface, which must still point at the kit
            // bitmap's pixels.
            uint8_t& a = surface.pixels[int64_t(y) * stride + int64_t(x) * 4 + 3];
            const int f = filtered[x - cut.left];
            // From alpha 100 toward 200 at level 64 the step is 100 x 64 >> 8 = 25, giving 125.
            a = m == 255 ? uint8_t(f) : uint8_t(a + (((f - a) * m) >> 8));
        }
    }
}

void LockedLTB::Resize(CSize size)
{
    if (kitBitmap.IsEmpty() || KitResize(kitBitmap, size.cx, size.cy, KIT_RESIZE_NORMAL) != KIT_SUCCESS)
        return;
    // Resizing rebuilds the bitmap, so the surface must be pointed at it again before anyone reads
    // pixels or size through it. Channel order and row direction carry over from the old surface.
    // On failure the surface is left as it was.
    SetSurfaceFromKit(surface.channelOrder, surface.bottomUp);
}

void LockedLTB::Rotate(int angle, int flags, COLORREF fill)
{
    // Only the low byte of the flags reaches the kit; 0x102 is passed as 2.
    if (kitBitmap.IsEmpty() || KitRotate(kitBitmap, angle, flags & 0xFF, fill) != KIT_SUCCESS)
        return;
    SetSurfaceFromKit(surface.channelOrder, surface.bottomUp);
}

void LockedLTB::Flip()
{
    if (!kitBitmap.IsEmpty())
        KitFlip(kitBitmap);
}

void LockedLTB::Reverse()
{
    if (!kitBitmap.IsEmpty())
        KitReverse(kitBitmap);
}

void LockedLTB::AdjustHueSaturationLightness(int hue, int saturation, int lightness)
{
    if (kitBitmap.IsEmpty())
        return;
    // The values are scaled from +-255 and truncated toward zero: a saturation of 128 becomes 501
    // and a hue of 128 becomes 180. Each step works on the previous one's result, so the order is
    // part of the outcome.
    KitChangeSaturation(kitBitmap, KitUnits(saturation, 1000));
    KitChangeHue(kitBitmap, KitUnits(hue, 360));
    KitChangeIntensity(kitBitmap, KitUnits(lightness, 1000));
}

void LockedLTB::AdjustHueSaturationLightnessSoft(int hue, int saturation, int lightness)
{
    if (kitBitmap.IsEmpty())
        return;
    KitChangeHue(kitBitmap, KitUnits(hue, 360));
    // A tenth of the scale used by AdjustHueSaturationLightness, so 128 becomes 50 instead of 501;
    // hue also comes before saturation here.
    KitChangeSaturation(kitBitmap, KitUnits(saturation, 100));
    KitChangeIntensity(kitBitmap, KitUnits(lightness, 1000));
}

void LockedLTB::Equalize() { ApplyEffect(1); }

void LockedLTB::AdjustBrightnessContrast(int brightness, int contrast)
{
    // Both steps share one pass, so the result is mixed through the mask once. Two passes would
    // feed half-mixed pixels of a soft mask edge into the contrast step.
    RunThroughSelection([&](KitBitmap& b) {
        KitChangeIntensity(b, brightness);
        KitChangeContrast(b, contrast);
    });
}

void LockedLTB::Posterize(int levels)
{
    if (!kitBitmap.IsEmpty())
        KitPosterize(kitBitmap, levels);
}

// The codes are fixed by the wrappers, such as Equalize with 1 and EnhanceEdges with 3, so
// renumbering a case changes them too. Codes outside 0..7 do nothing.
void LockedLTB::ApplyEffect(int code)
{
    if (code < 0 || code > 7)
        return;
    RunThroughSelection([code](KitBitmap& b) {
        switch (code) {
        case 0: KitInvert(b); break;
        case 1: KitHistogramEqualize(b); break;
        case 2: KitIntensityStretch(b); break;
        case 3: KitSharpen(b, 1000); break;
        case 4: KitSpatialFilter(b, KIT_FILTER_EDGE_HORIZONTAL); break;
        case 5: KitSpatialFilter(b, KIT_FILTER_EDGE_VERTICAL); break;
        case 6: KitSpatialFilter(b, KIT_FILTER_EDGE_ALL); break;
        case 7: KitDenoise(b); break;
        }
    });
}

void LockedLTB::Blur(int size)
{
    RunWithAlpha([size](KitBitmap& b) { KitAverage(b, size); });
}

void LockedLTB::EnhanceEdges() { ApplyEffect(3); }
void LockedLTB::FindVerticalEdges() { ApplyEffect(5); }
void LockedLTB::FindHorizontalEdges() { ApplyEffect(4); }

void LockedLTB::AddNoise(int channel, int amount)
{
    if (!kitBitmap.IsEmpty())
        KitAddNoise(kitBitmap, amount * 10, channel);
}

void LockedLTB::ApplyEffect7() { ApplyEffect(7); }

void LockedLTB::MedianFilter(int size)
{
    RunWithAlpha([size](KitBitmap& b) { KitMedian(b, size); });
}

void LockedLTB::Sharpen(int amount)
{
    // Scaled by ten for the kit, so 100 gives the same strength as effect 3. This route also
    // sharpens the alpha, which effect 3 does not do as a separate pass.
    RunWithAlpha([amount](KitBitmap& b) { KitSharpen(b, amount * 10); });
}

void LockedLTB::Solarize(int threshold)
{
    if (!kitBitmap.IsEmpty())
        KitSolarize(kitBitmap, threshold);
}

void LockedLTB::FilterPreset4()
{
    RunWithAlpha([](KitBitmap& b) { KitBinaryFilter(b, KIT_BINARY_DILATE_OMNI); });
}

void LockedLTB::Emboss(int direction, int depth)
{
    if (!kitBitmap.IsEmpty())
        KitEmboss(kitBitmap, direction, depth * 10);
}

void LockedLTB::FilterPreset0()
{
    RunWithAlpha([](KitBitmap& b) { KitBinaryFilter(b, KIT_BINARY_ERODE_OMNI); });
}

void LockedLTB::Mosaic(int tileSize)
{
    RunWithAlpha([tileSize](KitBitmap& b) { KitMosaic(b, tileSize); });
}

void LockedLTB::Invert()
{
    // Works on the whole bitmap directly, whereas ApplyEffect(0) inverts through the selection.
    if (!kitBitmap.IsEmpty())
        KitInvert(kitBitmap);
}
