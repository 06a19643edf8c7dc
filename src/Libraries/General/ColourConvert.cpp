/*
 * Converts packed colours between RGB and CMYK, HSL or grey, and separately computes integer hue,
 * saturation and lightness on a 240 scale. ToRGB branches on the stored model and uses
 * HueToChannel for HSL, while the conversions away from RGB return 0 for a value of another model.
 * The floating-point paths cut fractions in TruncClamp, so a round trip can lose a step; the
 * integer path rounds through MulDiv.
 */
#include "Libraries/General/ColourConvert.h"

#include "platform/framework/MulDiv.h"

#include <algorithm>
#include <cmath>

namespace {

// Single-precision constants: the results depend on them exactly.
constexpr float kPercent = 0.01f;
constexpr float kByte = 1.0f / 255.0f;
constexpr float kSixtieth = 0.016666668f;

int TruncClamp(float v, int hi)
{
    // The negated comparison also sends NaN to 0, since converting NaN to int is undefined.
    if (!(v > 0.0f))
        return 0;
    if (v > float(hi))
        return hi;
    return int(v);
}

}  // namespace

float HueToChannel(float m1, float m2, float hue)
{
    // Far outside one turn, taking 360 away at a time would not end (or
    // would lose the hue to rounding).
    if (hue > 3600.0f || hue < -3600.0f)
        hue = std::fmod(hue, 360.0f);
    while (hue > 360.0f)
        hue -= 360.0f;
    while (hue < 0.0f)
        hue += 360.0f;
    // The channel rises from m1 to m2 over the first 60 degrees, stays there to 180, falls back by
    // 240 and then rests at m1. With m1 = 0 and m2 = 1, hue 30 gives 0.5. A hue of exactly 360
    // yields m1, just as 0 does.
    if (hue < 60.0f)
        return m1 + hue * kSixtieth * (m2 - m1);
    if (hue < 180.0f)
        return m2;
    if (hue < 240.0f)
        return m1 + (m2 - m1) * ((240.0f - hue) * kSixtieth);
    return m1;
}

COLORREF ColourValue::ToRGB() const
{
    switch (m_nModel) {
    case modelRGB:
        return m_dwValue;
    case modelCMYK: {
        float k = float(m_dwValue & 0xFF) * kPercent;
        float y = float((m_dwValue >> 8) & 0xFF) * kPercent;
        float m = float((m_dwValue >> 16) & 0xFF) * kPercent;
        float c = float((m_dwValue >> 24) & 0xFF) * kPercent;
        // Black covers part of what the ink leaves: cyan 50 and black 50 give 0.5 * 0.5 + 0.5 =
        // 0.75 coverage, so red is 63.75, cut to 63.
        int r = TruncClamp(255.0f * (1.0f - (c * (1.0f - k) + k)), 255);
        int g = TruncClamp(255.0f * (1.0f - (m * (1.0f - k) + k)), 255);
        int b = TruncClamp(255.0f * (1.0f - (y * (1.0f - k) + k)), 255);
        return RGB(r, g, b);
    }
    case modelHSL: {
        float l = float(m_dwValue & 0xFF) * kPercent;
        float s = float((m_dwValue >> 8) & 0xFF) * kPercent;
        float h = float((m_dwValue >> 16) & 0xFFFF);
        if (s == 0.0f) {
            int v = TruncClamp(l * 255.0f, 255);
            return RGB(v, v, v);
        }
        // m2 and m1 are the highest and lowest channel levels, with l as their mean. For hue 0, s
        // = 1 and l = 0.5 they are 1 and 0, and the hues 120, 0 and -120 give 255, 0, 0.
        float m2 = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
        float m1 = 2.0f * l - m2;
        int r = TruncClamp(255.0f * HueToChannel(m1, m2, h + 120.0f), 255);
        int g = TruncClamp(255.0f * HueToChannel(m1, m2, h), 255);
        int b = TruncClamp(255.0f * HueToChannel(m1, m2, h - 120.0f), 255);
        return RGB(r, g, b);
    }
    case modelGrey: {
        DWORD v = m_dwValue & 0xFF;
        // The multiplication repeats the byte in all three channels: 0x80 becomes 0x808080.
        return v * 0x010101u;
    }
    default:
        return 0;
    }
}

DWORD ColourValue::ToCMYK() const
{
    if (m_nModel != modelRGB)
        return 0;
    float c = 1.0f - float(GetRValue(m_dwValue)) * kByte;
    float m = 1.0f - float(GetGValue(m_dwValue)) * kByte;
    float y = 1.0f - float(GetBValue(m_dwValue)) * kByte;
    float k = std::min(c, std::min(m, y));
    int K = TruncClamp(k * 100.0f, 100);
    // For pure black 1 - k is 0, and the divisions below would divide by it.
    if (k >= 1.0f)
        return PackCMYK(0, 0, 0, K);
    int C = TruncClamp((c - k) / (1.0f - k) * 100.0f, 100);
    int M = TruncClamp((m - k) / (1.0f - k) * 100.0f, 100);
    int Y = TruncClamp((y - k) / (1.0f - k) * 100.0f, 100);
    return PackCMYK(C, M, Y, K);
}

DWORD ColourValue::ToHSL() const
{
    if (m_nModel != modelRGB)
        return 0;
    float r = float(GetRValue(m_dwValue)) * kByte;
    float g = float(GetGValue(m_dwValue)) * kByte;
    float b = float(GetBValue(m_dwValue)) * kByte;
    float mx = std::max(r, std::max(g, b));
    float mn = std::min(r, std::min(g, b));
    float l = (mx + mn) / 2.0f;
    // A grey has no hue, and d would be 0 in the divisions below.
    if (mx == mn)
        return PackHSL(0, 0, TruncClamp((r + g + b) / 3.0f * 100.0f, 100));
    float d = mx - mn;
    float s = l < 0.5f ? d / (mx + mn) : d / (2.0f - mx - mn);
    float h;
    if (r == mx)
        h = (g - b) / d;
    else if (g == mx)
        h = (b - r) / d + 2.0f;
    else
        h = (r - g) / d + 4.0f;
    // h counts sixths of a turn from red. Magenta takes the red branch with (0 - 1) / 1 = -1,
    // which is -60 degrees and wraps to 300.
    h *= 60.0f;
    while (h > 360.0f)
        h -= 360.0f;
    while (h < 0.0f)
        h += 360.0f;
    return PackHSL(TruncClamp(h, 360), TruncClamp(s * 100.0f, 100), TruncClamp(l * 100.0f, 100));
}

DWORD ColourValue::ToGrey() const
{
    if (m_nModel != modelRGB)
        return 0;
    return (DWORD(GetRValue(m_dwValue)) + GetGValue(m_dwValue) + GetBValue(m_dwValue)) / 3;
}

void RgbToHls240(int r, int g, int b, int& hue, int& saturation, int& lightness)
{
    hue = saturation = 0;
    int mx = std::max(r, std::max(g, b));
    int mn = std::min(r, std::min(g, b));
    lightness = MulDiv(mx + mn, 240, 510);
    // Lightness can round to 0 for a colour that is not black: (1, 0, 0) gives 240 / 510, so hue
    // and saturation stay 0.
    if (lightness == 0 || mx == mn)
        return;
    saturation = MulDiv(mx - mn, 240, lightness > 120 ? 510 - mx - mn : mx + mn);
    int d = mx - mn;
    int rd = MulDiv(mx - r, 1000, d);
    int gd = MulDiv(mx - g, 1000, d);
    int bd = MulDiv(mx - b, 1000, d);
    int h;
    // One sixth of the circle is 1000 units, and the minimum channel picks the side of the
    // maximum. For (255, 128, 0) gd is 498, so h is 502 and the hue 20. Pure red has green as a
    // minimum and bd = 1000, which gives h = 6000 and the hue 239.
    if (r == mx)
        h = (g == mn) ? 5000 + bd : 1000 - gd;
    else if (g == mx)
        h = (b == mn) ? 1000 + rd : 3000 - bd;
    else
        h = (r == mn) ? 3000 + gd : 5000 - rd;
    hue = MulDiv(h, 239, 6000);
}
