/*
 * Checks colour conversion between packed values in the RGB, CMYK, HSL and grey models, and from
 * RGB to a hue, lightness and saturation scale that ends at 240. Each table pairs an input with an
 * exact result, so the way fractions are dropped is part of what is tested. One test stores a
 * value with its model and asks for RGB, and another starts from RGB and asks for the other
 * models.
 */
#include "Libraries/General/ColourConvert.h"

#include <gtest/gtest.h>

namespace {

struct ToRgbCase {
    DWORD value;
    int model;
    COLORREF expected;
};

TEST(ColourValue, ToRgbFromEveryModel)
{
    // Fractions are cut off, not rounded: 50 percent black leaves 255 * 50 / 100 = 127.5, which
    // becomes 127. Grey uses only the low byte, so 0xFFFFFF80 gives 128 in each channel. The
    // unknown model 7 gives 0.
    const ToRgbCase cases[] = {
        {RGB(1, 2, 3), ColourValue::modelRGB, RGB(1, 2, 3)},
        {ColourValue::PackCMYK(100, 0, 0, 0), ColourValue::modelCMYK, RGB(0, 255, 255)},
        {ColourValue::PackCMYK(0, 0, 0, 100), ColourValue::modelCMYK, RGB(0, 0, 0)},
        {ColourValue::PackCMYK(0, 0, 0, 0), ColourValue::modelCMYK, RGB(255, 255, 255)},
        // A percent above 100 clamps its component at 0.
        {ColourValue::PackCMYK(150, 0, 0, 0), ColourValue::modelCMYK, RGB(0, 255, 255)},
        {ColourValue::PackCMYK(0, 0, 0, 50), ColourValue::modelCMYK, RGB(127, 127, 127)},
        {ColourValue::PackHSL(120, 100, 50), ColourValue::modelHSL, RGB(0, 255, 0)},
        {ColourValue::PackHSL(0, 100, 50), ColourValue::modelHSL, RGB(255, 0, 0)},
        {ColourValue::PackHSL(240, 100, 50), ColourValue::modelHSL, RGB(0, 0, 255)},
        {ColourValue::PackHSL(77, 0, 50), ColourValue::modelHSL, RGB(127, 127, 127)},
        {ColourValue::PackHSL(0, 0, 100), ColourValue::modelHSL, RGB(255, 255, 255)},
        {0xFFFFFF80u, ColourValue::modelGrey, RGB(128, 128, 128)},
        {RGB(9, 9, 9), 7, 0},
    };
    for (const auto& c : cases) {
        ColourValue v;
        v.Set(c.value, c.model);
        EXPECT_EQ(v.ToRGB(), c.expected) << std::hex << c.value << " model " << c.model;
    }
}

struct FromRgbCase {
    COLORREF rgb;
    DWORD cmyk;
    DWORD hsl;
    DWORD grey;
};

TEST(ColourValue, FromRgbToOtherModels)
{
    // For grey 128 the black share is (255 - 128) * 100 / 255 = 49.8, stored as 49. Pure red has
    // the grey value 255 / 3 = 85.
    const FromRgbCase cases[] = {
        {RGB(255, 255, 255), ColourValue::PackCMYK(0, 0, 0, 0), ColourValue::PackHSL(0, 0, 100), 255},
        {RGB(0, 0, 0), ColourValue::PackCMYK(0, 0, 0, 100), ColourValue::PackHSL(0, 0, 0), 0},
        {RGB(255, 0, 0), ColourValue::PackCMYK(0, 100, 100, 0), ColourValue::PackHSL(0, 100, 50), 85},
        {RGB(0, 0, 255), ColourValue::PackCMYK(100, 100, 0, 0), ColourValue::PackHSL(240, 100, 50), 85},
        {RGB(128, 128, 128), ColourValue::PackCMYK(0, 0, 0, 49), ColourValue::PackHSL(0, 0, 50), 128},
        {RGB(255, 0, 1), ColourValue::PackCMYK(0, 100, 99, 0), ColourValue::PackHSL(359, 100, 50), 85},
    };
    for (const auto& c : cases) {
        ColourValue v(c.rgb, ColourValue::modelRGB);
        EXPECT_EQ(v.ToCMYK(), c.cmyk) << std::hex << c.rgb;
        EXPECT_EQ(v.ToHSL(), c.hsl) << std::hex << c.rgb;
        EXPECT_EQ(v.ToGrey(), c.grey) << std::hex << c.rgb;
    }
    // These conversions need a value stored as RGB; under the models listed here they give 0.
    for (int model : {1, 2, 3, 9}) {
        ColourValue v(RGB(10, 20, 30), model);
        EXPECT_EQ(v.ToCMYK(), 0u);
        EXPECT_EQ(v.ToHSL(), 0u);
        EXPECT_EQ(v.ToGrey(), 0u);
    }
}

TEST(RgbToHls240, DialogScaleValues)
{
    struct Case {
        int r, g, b, h, s, l;
    };
    // Pure red has hue 239 here, not 0, while black, white and grey have hue and saturation 0.
    const Case cases[] = {
        {255, 0, 0, 239, 240, 120}, {0, 255, 0, 80, 240, 120},  {0, 0, 255, 159, 240, 120},
        {255, 255, 0, 40, 240, 120}, {0, 0, 0, 0, 0, 0},         {255, 255, 255, 0, 0, 240},
        {128, 128, 128, 0, 0, 120}, {255, 0, 255, 199, 240, 120}, {0, 128, 128, 120, 240, 60},
    };
    for (const auto& c : cases) {
        int h = -1, s = -1, l = -1;
        RgbToHls240(c.r, c.g, c.b, h, s, l);
        EXPECT_EQ(h, c.h) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(s, c.s) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(l, c.l) << c.r << "," << c.g << "," << c.b;
    }
}

}  // namespace
