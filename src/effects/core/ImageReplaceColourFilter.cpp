/*
 * Shifts the hue, saturation and lightness of pixels whose hue is selected, or shows the selection
 * in white on black. Process turns the ranges and the tolerance into a table of 360 degrees
 * through HitTestRange, then takes each pixel through RgbToHsl, the table, the shifts and
 * HslToPixel. PickHueRange goes the other way and derives a range from the pixels under a line.
 * Grey pixels carry kNoHue through all of this and are neither selected nor picked. The rubber
 * line is separate state that DrawOverlay alone reads.
 */
#include "effects/core/ImageReplaceColourFilter.h"

#include <algorithm>
#include <cstdlib>

#include "Libraries/General/ColourConvert.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiConstants.h"
#include "platform/gdi/GdiObjects.h"
#include "raster/LockedBitmap.h"

IMPLEMENT_DYNAMIC(ImageReplaceColourFilter, ImageFilter)

namespace {

constexpr float kByteFraction = 0.003921569f;  // 1/255
constexpr float kHalfByteFraction = 0.001953125f;  // 1/512

uint32_t ChannelByte(float v)
{
    const float scaled = 255.0f * v;
    // Written as a negated test so that a NaN also ends as 0 and never reaches the integer
    // conversion.
    if (!(scaled > 0.0f))
        return 0;
    // Truncates instead of rounding: 0.5 gives 127.
    return scaled >= 255.0f ? 255u : uint32_t(scaled);
}

}  // namespace

ImageReplaceColourFilter::ImageReplaceColourFilter()
{
    m_strName = "Replace Color Filter";
    m_nHelpContext = 91;
}

// The rubber line is not copied; a clone starts with it hidden.
ImageFilter* ImageReplaceColourFilter::CloneFilter() const
{
    auto* copy = new ImageReplaceColourFilter;
    CopyTargetTo(*copy);
    copy->m_nHue = m_nHue;
    copy->m_nSaturation = m_nSaturation;
    copy->m_nLightness = m_nLightness;
    copy->m_nTolerance = m_nTolerance;
    copy->m_bShowSelected = m_bShowSelected;
    copy->m_ranges = m_ranges;
    copy->m_nBarWidth = m_nBarWidth;
    copy->m_nValueMin = m_nValueMin;
    copy->m_nValueMax = m_nValueMax;
    return copy;
}

void ImageReplaceColourFilter::SetHueRanges(std::vector<HueRange> ranges, int width, int valueMin, int valueMax)
{
    m_ranges = std::move(ranges);
    m_nBarWidth = width;
    m_nValueMin = valueMin;
    m_nValueMax = valueMax;
}

bool ImageReplaceColourFilter::HitTestRange(float v, float tolerance) const
{
    if (m_nBarWidth <= 0 || m_nValueMax == m_nValueMin)
        return false;
    // Converts bar pixels to hue values. A bar 180 pixels wide showing 0 to 360 has scale 2, so a
    // range of 30 to 45 covers hues 60 to 90, and 55 to 95 with a tolerance of 5.
    const float scale = float(m_nValueMax - m_nValueMin) / float(m_nBarWidth);
    for (const HueRange& r : m_ranges)
        if (scale * float(r.s) - tolerance <= v && v <= scale * float(r.e) + tolerance)
            return true;
    return false;
}

void ImageReplaceColourFilter::RgbToHsl(uint32_t pixel, float& h, float& s, float& l)
{
    const float b = float(pixel & 0xFF) * kByteFraction;
    const float g = float((pixel >> 8) & 0xFF) * kByteFraction;
    const float r = float((pixel >> 16) & 0xFF) * kByteFraction;
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    l = (max + min) / 2.0f;
    // Equal channels leave delta at 0, which the divisions below cannot take.
    if (max == min) {
        s = 0.0f;
        h = kNoHue;
        return;
    }
    const float delta = max - min;
    s = l < 0.5f ? delta / (max + min) : delta / (2.0f - max - min);
    // The largest channel picks the third of the colour circle, and the other two place the hue
    // within it. Red 255, green 128, blue 0 gives about 0.5, or 30 degrees.
    if (r == max)
        h = (g - b) / delta;
    else if (g == max)
        h = (b - r) / delta + 2.0f;
    else
        h = (r - g) / delta + 4.0f;
    h *= 60.0f;
    while (h > 360.0f)
        h -= 360.0f;
    // Red with more blue than green comes out negative: -30 becomes 330.
    while (h < 0.0f)
        h += 360.0f;
}

uint32_t ImageReplaceColourFilter::HslToPixel(float h, float s, float l)
{
    if (s == 0.0f || h == kNoHue) {
        const uint32_t v = ChannelByte(l);
        return v | v << 8 | v << 16;
    }
    // m2 is the largest channel value and m1 the smallest: lightness 0.25 with saturation 0.5
    // gives 0.375 and 0.125.
    const float m2 = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
    const float m1 = 2.0f * l - m2;
    const uint32_t red = ChannelByte(HueToChannel(m1, m2, h + 120.0f));
    const uint32_t green = ChannelByte(HueToChannel(m1, m2, h));
    const uint32_t blue = ChannelByte(HueToChannel(m1, m2, h - 120.0f));
    return blue | green << 8 | red << 16;
}

void ImageReplaceColourFilter::Process(int, int, int, int, LockedBitmap* bitmap)
{
    // Hues mean nothing in a one-byte mask: it stays as it is.
    if (!bitmap || !bitmap->pixels || bitmap->surface.bitsPerPixel != 32)
        return;
    ImageFilterWaitCursor wait;
    // The ranges are tested once per whole degree, so the cost per pixel is a lookup however many
    // ranges there are.
    bool selected[360];
    for (int i = 0; i < 360; ++i)
        selected[i] = HitTestRange(float(i), float(m_nTolerance));
    // The hue setting counts in 255ths of a turn: 64 is about 90 degrees. Saturation 51 adds 0.2,
    // and lightness, in 512ths, adds 0.25 at 128.
    const float hueShift = float(m_nHue) * kByteFraction * 360.0f;
    const float saturationShift = float(m_nSaturation) * kByteFraction;
    const float lightnessShift = float(m_nLightness) * kHalfByteFraction;

    const int width = bitmap->GetWidth();
    const int height = bitmap->GetHeight();
    const ptrdiff_t stride = GetSurfaceStride(&bitmap->surface);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(bitmap->pixels + ptrdiff_t(y) * stride);
        for (int x = 0; x < width; ++x) {
            const uint32_t pixel = row[x];
            float h, s, l;
            RgbToHsl(pixel, h, s, l);
            // kNoHue must be ruled out first, as -200 would give a negative index. The remainder
            // sends a hue of exactly 360 to entry 0.
            const bool in = h != kNoHue && selected[int(h) % 360];
            if (m_bShowSelected) {
                row[x] = in ? 0xFFFFFFFFu : 0xFF000000u;
                continue;
            }
            if (!in)
                continue;
            h += hueShift;
            // One correction is enough while m_nHue stays within -255 to 255, a full turn either
            // way: 350 plus 90 becomes 80.
            if (h > 360.0f)
                h -= 360.0f;
            if (h < 0.0f)
                h += 360.0f;
            s = std::clamp(s + saturationShift, 0.0f, 1.0f);
            l = std::clamp(l + lightnessShift, 0.0f, 1.0f);
            // HslToPixel leaves the fourth byte 0, so the pixel's own is put back.
            row[x] = (pixel & 0xFF000000u) | HslToPixel(h, s, l);
        }
    }
}

bool ImageReplaceColourFilter::PickHueRange(const LockedBitmap& image, CPoint from, CPoint to, int& low, int& high)
{
    if (!image.pixels || image.surface.bitsPerPixel != 32)
        return false;
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    const ptrdiff_t stride = GetSurfaceStride(&image.surface);
    const int64_t dx = int64_t(to.x) - from.x;
    const int64_t dy = int64_t(to.y) - from.y;
    // One sample per step of the longer axis; a line of no length is its
    // one pixel.
    const int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
    // Steps in 16.16 fixed point. From (0, 0) to (4, 2) there are 4 steps of 65536 across and
    // 32768 down, visiting rows 0, 1, 1, 2, 2.
    const int64_t stepX = steps ? dx * 65536 / steps : 0;
    const int64_t stepY = steps ? dy * 65536 / steps : 0;
    // Starts at the pixel's centre, so the shift below picks the nearest pixel.
    int64_t fx = int64_t(from.x) * 65536 + 32768;
    int64_t fy = int64_t(from.y) * 65536 + 32768;
    // Starting values beyond any hue, in reverse order; if they are still reversed after the loop,
    // no sample had a hue.
    float lowest = 36000.0f;
    float highest = -36000.0f;
    for (int64_t i = 0; i <= steps; ++i, fx += stepX, fy += stepY) {
        const int64_t x = fx >> 16;
        const int64_t y = fy >> 16;
        if (x < 0 || y < 0 || x >= width || y >= height)
            continue;
        const uint32_t pixel = *reinterpret_cast<const uint32_t*>(image.pixels + ptrdiff_t(y) * stride + ptrdiff_t(x) * 4);
        float h, s, l;
        RgbToHsl(pixel, h, s, l);
        if (h == kNoHue)
            continue;
        lowest = std::min(lowest, h);
        highest = std::max(highest, h);
    }
    if (highest < lowest)
        return false;
    // Hues from 40.5 to 62 give 37 to 65.
    low = std::max(0, int(lowest - 3.0f));
    high = std::min(360, int(highest + 3.0f));
    return true;
}

void ImageReplaceColourFilter::SetRubberLine(bool shown, CPoint from, CPoint to)
{
    m_bRubberLine = shown;
    m_lineFrom = from;
    m_lineTo = to;
}

void ImageReplaceColourFilter::DrawOverlay(CDC* dc, int, int, float)
{
    if (!dc || !m_bRubberLine)
        return;
    CPen white(PS_SOLID, 1, RGB(255, 255, 255));
    CPen* oldPen = dc->SelectObject(&white);
    // XOR with a white pen inverts the pixels beneath the line.
    const int oldRop = dc->SetROP2(R2_XORPEN);
    dc->MoveTo(m_lineFrom.x, m_lineFrom.y);
    dc->LineTo(m_lineTo.x, m_lineTo.y);
    dc->SetROP2(oldRop);
    // The pen is a local object and must leave the DC before it is destroyed.
    dc->SelectObject(oldPen);
}
