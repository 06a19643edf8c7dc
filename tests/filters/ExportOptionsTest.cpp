/*
 * Covers the record of export settings: its memory layout, its two ways of being reset, the table
 * of formats, and loading from and saving to the settings. Format values sit in a section per
 * format taken from that table, while the PNG values have a section of their own, so a full round
 * trip takes two saves and two loads. Loading also corrects values, and the correction depends on
 * the format already set in the record.
 */
#include "FilterTestSupport.h"

#include <cstddef>

#include "interchange/filters/ExportOptions.h"

namespace {

using ExportOptionsTest = FilterTest;

TEST(ExportOptionsRecord, LayoutDefaultsAndReset)
{
    // The PNG writer reads the last five values through a pointer.
    EXPECT_EQ(offsetof(ExportOptions, png), 60u);
    ExportOptions o;
    o.nFormat = EXPORT_PNG;
    o.png.nFilter = 3;
    o.nPalette = 1;
    // Restores the general values, here nPalette from 1 to 0, but leaves the format and the PNG
    // values alone; Reset clears those too.
    o.SetDefaults();
    EXPECT_EQ(o.nBitDepth, 8);
    EXPECT_EQ(o.nResolution, 96);
    EXPECT_EQ(o.nQuality, 100);
    EXPECT_EQ(o.bAntiAliased, 1);
    EXPECT_EQ(o.nNumColours, 256);
    EXPECT_EQ(o.nPalette, 0);
    EXPECT_EQ(o.nFormat, EXPORT_PNG);  // kept by SetDefaults
    EXPECT_EQ(o.png.nFilter, 3);
    o.Reset();
    EXPECT_EQ(o.nFormat, 0);
    EXPECT_EQ(o.png.nFilter, 0);
}

TEST(ExportOptionsRecord, FormatTable)
{
    ASSERT_NE(GetExportFormatInfo(EXPORT_JPG), nullptr);
    EXPECT_STREQ(GetExportFormatInfo(EXPORT_JPG)->pszSection, "ExportOptionsJpg");
    EXPECT_STREQ(GetExportFormatInfo(EXPORT_WMF)->pszExtension, "wmf");
    EXPECT_EQ(GetExportFormatInfo(EXPORT_WMF)->nNameId, 459u);
    EXPECT_STREQ(GetExportFormatInfo(EXPORT_ANIMATED_GIF)->pszName, "Animated GIF");
    // A format can be in the table and still have no settings section, so callers must expect null
    // here.
    EXPECT_EQ(GetExportFormatInfo(EXPORT_ANIMATED_GIF)->pszSection, nullptr);
    EXPECT_EQ(GetExportFormatInfo(18), nullptr);
    EXPECT_EQ(GetExportFormatInfo(-1), nullptr);
}

TEST_F(ExportOptionsTest, MissingValuesReadTheirDefaultsAndAreWritten)
{
    ExportOptions o;
    // These defaults are not those of SetDefaults: the palette is 1 instead of 0 and the colour
    // count 0 instead of 256.
    LoadExportOptions(o);
    EXPECT_EQ(o.nBitDepth, 8);
    EXPECT_EQ(o.nPalette, 1);
    EXPECT_EQ(o.nDither, 2);
    EXPECT_EQ(o.nQuality, 100);
    EXPECT_EQ(o.nNumColours, 0);
    EXPECT_EQ(o.png.nCompression, 2);
    EXPECT_EQ(o.png.nFilter, 4);
    EXPECT_EQ(o.png.nUnused, 1);
    DWORD stored = 0;
    // Loading has side effects: a value that was missing is in the settings afterwards.
    EXPECT_TRUE(GetRegistryKey(0)->ReadDword("ExportOptions", "Dither", stored));
    EXPECT_EQ(stored, 2u);
    EXPECT_TRUE(GetRegistryKey(0)->ReadDword("PngExportOptions", "Filter", stored));
    EXPECT_EQ(stored, 4u);
}

TEST_F(ExportOptionsTest, ClampsAfterReading)
{
    struct Case {
        int format;
        DWORD bitDepth;
        DWORD colours;
        int wantBits;
        int wantColours;
    } cases[] = {
        {EXPORT_BMP, 64, 300, 8, 256},
        {EXPORT_BMP, DWORD(-3), DWORD(-5), 8, 0},
        {EXPORT_BMP, 32, 16, 32, 16},
        {EXPORT_JPG, 8, 0, 24, 0},
        {EXPORT_GIF, 8, 0, 8, 256},
        {EXPORT_GIF, 4, 100, 4, 100},
    };
    for (const Case& c : cases) {
        const char* section = GetExportFormatInfo(c.format)->pszSection;
        GetRegistryKey(0)->WriteDword(section, "BitDepth", c.bitDepth);
        GetRegistryKey(0)->WriteDword(section, "NumColours", c.colours);
        ExportOptions o;
        o.nFormat = c.format;
        LoadFormatOptions(o, section);
        EXPECT_EQ(o.nBitDepth, c.wantBits) << section << " " << c.bitDepth;
        EXPECT_EQ(o.nNumColours, c.wantColours) << section << " " << c.colours;
    }
}

TEST_F(ExportOptionsTest, SectionRoundTrip)
{
    ExportOptions o;
    o.nFormat = EXPORT_TIF;
    o.nBitDepth = 32;
    o.nPalette = 1;
    o.nCompression = 2;
    o.bCMYK = 1;
    o.bTransparent = 1;
    o.png.nInterlace = 1;
    o.png.nBackground = 2;
    ASSERT_TRUE(SaveFormatOptions(o, "ExportOptionsTif"));
    ASSERT_TRUE(SavePngExportOptions(o));
    ExportOptions back;
    // Set before loading, because the limits applied to the values depend on the format.
    back.nFormat = EXPORT_TIF;
    LoadFormatOptions(back, "ExportOptionsTif");
    // Without this second load the PNG values would not come back; the format's section does not
    // bring them.
    LoadPngExportOptions(back);
    EXPECT_EQ(back.nBitDepth, 32);
    EXPECT_EQ(back.nCompression, 2);
    EXPECT_EQ(back.bCMYK, 1);
    EXPECT_EQ(back.bTransparent, 1);
    EXPECT_EQ(back.png.nInterlace, 1);
    EXPECT_EQ(back.png.nBackground, 2);
}

}  // namespace
