// The export rules: format choice and bit depths, the optimizer's zoom
// ladder, size page, estimate codes and labels.
#include <gtest/gtest.h>

#include "interchange/core/ExportRules.h"

namespace {

// One row of the table: the code passed to the rule and the bit depth set beforehand, then the
// format and bit depth expected afterwards.
struct RuleCase {
    int kit;
    int depthIn;
    int format;
    int depthOut;
};

TEST(ExportRules, FormatAndBitDepthTable)
{
    // Pairs with the same code show that the incoming depth matters: code 2 turns 24 bits into 8
    // but leaves 4 alone, and code 76 raises 4 to 8 yet lowers 32 to 24.
    const RuleCase cases[] = {
        {10, 8, EXPORT_JPG, 24}, {10, 1, EXPORT_JPG, 24}, {2, 24, EXPORT_GIF, 8},  {2, 4, EXPORT_GIF, 4},
        {75, 8, EXPORT_PNG, 24}, {76, 4, EXPORT_PSD, 8},  {76, 32, EXPORT_PSD, 24}, {4, 1, EXPORT_TGA, 8},
        {51, 24, EXPORT_MAC, 1}, {1, 32, EXPORT_PCX, 24}, {3, 32, EXPORT_TIF, 32}, {54, 24, EXPORT_WPG, 8},
    };
    for (const RuleCase& c : cases) {
        ExportOptions o;
        o.nBitDepth = c.depthIn;
        o.nNumColours = 16;
        // Transparency starts switched on, so a format that drops it can be told from one that
        // leaves it as it was.
        o.bTransparent = 1;
        EXPECT_TRUE(ApplyExportFormatRule(c.kit, o, false));
        EXPECT_EQ(o.nFormat, c.format) << c.kit;
        EXPECT_EQ(o.nBitDepth, c.depthOut) << c.kit;
        const bool keeps = c.format == EXPORT_GIF || c.format == EXPORT_PNG;
        EXPECT_EQ(o.bTransparent, keeps ? 1 : (c.format == EXPORT_TIF ? 1 : 0)) << c.kit;
    }
    // A code the rule does not know must leave the chosen format in place.
    ExportOptions unknown;
    unknown.nFormat = EXPORT_PNG;
    ApplyExportFormatRule(99, unknown, false);
    EXPECT_EQ(unknown.nFormat, EXPORT_PNG);
    // With the last argument true, code 10, which gives JPG in the table, ends as an 8-bit GIF of
    // 256 colours and the rule returns false.
    ExportOptions animation;
    animation.nBitDepth = 24;
    EXPECT_FALSE(ApplyExportFormatRule(10, animation, true));
    EXPECT_EQ(animation.nFormat, EXPORT_GIF);
    EXPECT_EQ(animation.nBitDepth, 8);
    EXPECT_EQ(animation.nNumColours, 256);
}

TEST(ExportRules, CoercionOnFormatChange)
{
    EXPECT_EQ(CoerceBitDepth(EXPORT_GIF, 24), 8);
    EXPECT_EQ(CoerceBitDepth(EXPORT_FPX, 4), 8);
    EXPECT_EQ(CoerceBitDepth(EXPORT_FPX, 32), 24);
    EXPECT_EQ(CoerceBitDepth(EXPORT_PSD, 4), 8);
    EXPECT_EQ(CoerceBitDepth(EXPORT_PSD, 32), 24);
    EXPECT_EQ(CoerceBitDepth(EXPORT_TGA, 1), 8);
    EXPECT_EQ(CoerceBitDepth(EXPORT_MSP, 24), 1);
    EXPECT_EQ(GetBitDepthMask(EXPORT_BMP), 31);
    EXPECT_EQ(GetBitDepthMask(EXPORT_PSD), 13);
    EXPECT_EQ(GetBitDepthMask(EXPORT_GIF), 0);
}

TEST(ExportRules, ZoomLadder)
{
    // Zoom is held in thousandths, so 66 is 1:15 and 3000 is 3:1. The two ends, 62 and 16000,
    // return themselves when asked to go further.
    EXPECT_EQ(ZoomIn(62), 66);
    EXPECT_EQ(ZoomIn(500), 1000);
    EXPECT_EQ(ZoomIn(1000), 2000);
    EXPECT_EQ(ZoomIn(16000), 16000);
    EXPECT_EQ(ZoomOut(2000), 1000);
    EXPECT_EQ(ZoomOut(1000), 500);
    EXPECT_EQ(ZoomOut(66), 62);
    EXPECT_EQ(ZoomOut(62), 62);
    // Every step of the ladder, both ways.
    int z = 62, steps = 0;
    while (z < 16000) {
        const int next = ZoomIn(z);
        // Must be an ASSERT: a step that did not grow would otherwise keep the loop running for
        // good.
        ASSERT_GT(next, z);
        EXPECT_EQ(ZoomOut(next), z);
        z = next;
        ++steps;
    }
    // Fifteen steps lead from 1:16 up to 1:1 and fifteen more from 1:1 to 16:1.
    EXPECT_EQ(steps, 30);
    EXPECT_EQ(ZoomLabel(66), "1:15");
    EXPECT_EQ(ZoomLabel(3000), "3:1");
}

TEST(ExportRules, EstimateCodesAndBits)
{
    ExportOptions o;
    o.nFormat = EXPORT_TIF;
    o.nCompression = 1;
    o.nBitDepth = 8;
    EXPECT_EQ(GetEstimateKitFormat(o), 87);
    o.nBitDepth = 24;
    o.bCMYK = 1;
    EXPECT_EQ(GetEstimateKitFormat(o), 88);
    o.nCompression = 0;
    EXPECT_EQ(GetEstimateKitFormat(o), 85);
    // Starts from fresh options so that the CMYK flag set for TIF does not reach the BMP case.
    o = ExportOptions();
    o.nFormat = EXPORT_BMP;
    o.nBitDepth = 4;
    o.nCompression = 1;
    EXPECT_EQ(GetEstimateKitFormat(o), 84);
    o.nFormat = EXPORT_GIF;
    o.bInterlaced = 1;
    // Interlacing does not change the format code 2; it comes back through the optional flags
    // argument.
    int flags = 0;
    EXPECT_EQ(GetEstimateKitFormat(o, &flags), 2);
    EXPECT_EQ(flags, 0x10);
    o.nNumColours = 4;
    EXPECT_EQ(GetEstimateBits(o, false), 2);
    EXPECT_EQ(GetEstimateBits(o, true), 4);
    // GIF depths go 1, 4, 8 here: 16 colours still fit 4 bits, and one more jumps to 8.
    EXPECT_EQ(GifBitDepthForColours(2), 1);
    EXPECT_EQ(GifBitDepthForColours(16), 4);
    EXPECT_EQ(GifBitDepthForColours(17), 8);
}

TEST(ExportRules, SizePageAndLabels)
{
    // A twip is 1/1440 inch, so 96 pixels at 96 dpi make one inch, or 1440 twips.
    EXPECT_EQ(TwipsFromPixels(96, 96), 1440);
    EXPECT_EQ(PixelsFromTwips(1440, 300), 300);
    EXPECT_EQ(ResolutionFromPixels(200, 1440), 200);
    // 1 pixel at 3000 dpi is 0 twips rounded: never a division by 0.
    const int twips = TwipsFromPixels(1, 3000);
    EXPECT_GE(twips, 1);
    EXPECT_GE(ResolutionFromPixels(50, twips), 1);
    // Kb and Mb are binary units: 2048 / 1024 gives 2.0, and 3 * 1048576 bytes give 3.0.
    EXPECT_EQ(FormatFileSizeLabel(EXPORT_JPG, false, 2048), "JPG File size:   2.0 Kb");
    EXPECT_EQ(FormatFileSizeLabel(EXPORT_GIF, true, 3 * 1048576), "AGIF File size:   3.0 Mb");
}

}  // namespace
