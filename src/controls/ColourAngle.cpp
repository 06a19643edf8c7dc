/*
 * Converts HSL colours to RGB and brings angles into one turn, with bad or extreme input forced
 * into range.
 */
#include "controls/ColourAngle.h"

#include <cmath>

namespace {

int ChannelByte(float v)
{
    const float scaled = v * 255.0f;
    // Written as a negated test so that NaN also ends up as 0.
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return int(scaled);
}

} // namespace

float WrapDegrees(float a)
{
    if (!std::isfinite(a))
        return 0.0f;
    // Large angles are reduced first, which keeps the loops below to about ten turns.
    if (a > 3600.0f || a < -3600.0f)
        a = std::fmod(a, 360.0f);
    while (a < 0.0f)
        a += 360.0f;
    while (a > 360.0f)
        a -= 360.0f;
    return a;
}

COLORREF HslToRgb(float hue, float saturation, float lightness)
{
    // Without saturation the hue has no effect, and the result is a grey.
    if (saturation == 0.0f) {
        const int v = ChannelByte(lightness);
        return RGB(v, v, v);
    }
    const float m2 = lightness <= 0.5f ? lightness * (1.0f + saturation)
                                       : lightness + saturation - lightness * saturation;
    const float m1 = 2.0f * lightness - m2;
    return RGB(ChannelByte(HueToChannel(m1, m2, hue + 120.0f)), ChannelByte(HueToChannel(m1, m2, hue)),
               ChannelByte(HueToChannel(m1, m2, hue - 120.0f)));
}
