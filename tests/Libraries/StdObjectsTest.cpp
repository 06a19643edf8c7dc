/*
 * Checks the shared drawing objects, the font record and the rectangle drawing routines. Brushes
 * and the palette are cached and handed out as shared pointers until they are released, so tests
 * that fetch them release them at the end. Drawing is checked in two ways: a recording device
 * context gives the exact calls, and an image-backed one gives the resulting pixels.
 */
#include "Libraries/General/AssertException.h"
#include "Libraries/General/ColourConvert.h"
#include "Libraries/WindowsObjects/DrawRoutines.h"
#include "Libraries/WindowsObjects/KFont.h"
#include "Libraries/WindowsObjects/StandardPalette.h"
#include "Libraries/WindowsObjects/StdObjects.h"
#include "support/ArchiveBytes.h"
#include "platform/gdi/ImageDC.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/resources/ResourceStringTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

class StandardObjects : public ::testing::Test {
protected:
    // The cached objects outlive a single test, so they are released even when an assertion has
    // ended the test early.
    void TearDown() override { ReleaseStandardObjects(); }
};

TEST_F(StandardObjects, SolidBrushesAreCachedWithoutALimit)
{
    CBrush* red = GetSolidBrush(RGB(255, 0, 0));
    EXPECT_EQ(GetSolidBrush(RGB(255, 0, 0)), red);
    LOGBRUSH lb{};
    red->GetLogBrush(&lb);
    EXPECT_EQ(lb.lbColor, RGB(255, 0, 0));
    // Far more colours than a fixed table held: painting must not fail.
    std::set<CBrush*> seen;
    // Red and green together encode i, so the 500 colours are distinct: 255 gives (255,0,7) and
    // 256 gives (0,1,7). None equals the pure red fetched above, whose pointer must survive the
    // growth of the cache.
    for (int i = 0; i < 500; ++i)
        seen.insert(GetSolidBrush(RGB(i & 0xFF, i >> 8, 7)));
    EXPECT_EQ(seen.size(), 500u);
    EXPECT_EQ(GetSolidBrush(RGB(255, 0, 0)), red);
    ReleaseStandardObjects();
    EXPECT_EQ(GetSolidBrushCount(), 0);
}

TEST_F(StandardObjects, SystemColourBrushesAndScreenResolution)
{
    CBrush* face = GetCachedSysColourBrush(COLOR_BTNFACE);
    EXPECT_EQ(GetCachedSysColourBrush(COLOR_BTNFACE), face);
    LOGBRUSH lb{};
    face->GetLogBrush(&lb);
    EXPECT_EQ(lb.lbColor, GetSysColor(COLOR_BTNFACE));
    EXPECT_THROW(GetCachedSysColourBrush(30), CKAssertException);
    CSize dpi = GetScreenDpi();
    EXPECT_GT(dpi.cx, 0);
    EXPECT_GT(dpi.cy, 0);
}

TEST_F(StandardObjects, StandardPaletteIsOrderedByHue)
{
    CStandardPalette* pal = GetStandardPalette();
    ASSERT_EQ(pal->GetEntryCount(), 256);
    const auto& quads = pal->GetRgbQuads();
    ASSERT_EQ(quads.size(), 256u);
    int lastHue = -1;
    int whites = 0;
    for (const RGBQUAD& q : quads) {
        int h, s, l;
        RgbToHls240(q.rgbBlue, q.rgbGreen, q.rgbRed, h, s, l);
        // Equal hues may follow each other, so the check is for no decrease. The components are
        // passed blue first, and the order holds for the hue computed that way.
        EXPECT_GE(h, lastHue);
        lastHue = h;
        whites += q.rgbRed == 255 && q.rgbGreen == 255 && q.rgbBlue == 255;
    }
    EXPECT_EQ(whites, 1);
    PALETTEENTRY e;
    // The palette object and the quad table must agree index by index, since a caller may look a
    // colour up in one and use its index in the other.
    pal->GetPaletteEntries(5, 1, &e);
    EXPECT_EQ(e.peRed, quads[5].rgbRed);
    EXPECT_EQ(e.peBlue, quads[5].rgbBlue);
    EXPECT_EQ(GetStandardPalette(), pal);
}

TEST(KFont, DefaultAndNamedFaces)
{
    ASSERT_TRUE(ResourceStringTable::Instance().Conflicts().empty());
    CKFont def;
    EXPECT_STREQ(def.GetLogFont().lfFaceName, "Arial");
    EXPECT_EQ(def.GetLogFont().lfCharSet, ANSI_CHARSET);
    EXPECT_EQ(def.GetScale(), 100);
    CKFont times("Times", -12);
    EXPECT_STREQ(times.GetLogFont().lfFaceName, "Times");
    EXPECT_EQ(times.GetLogFont().lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(times.GetLogFont().lfHeight, -12);
    // Too long a name is cut to the record, whole characters only.
    CKFont longName(std::string(40, 'x').c_str(), 10);
    // The face field holds 32 bytes, so 31 characters and the terminator fit.
    EXPECT_EQ(std::strlen(longName.GetLogFont().lfFaceName), 31u);
    // Thirty letters and a two-byte character make 32 bytes. Cutting at 31 would leave half a
    // character, so the whole character is dropped.
    CKFont utf8((std::string(30, 'a') + "\xC3\xA9").c_str(), 10);
    EXPECT_EQ(std::string(utf8.GetLogFont().lfFaceName), std::string(30, 'a'));

    CFont font;
    EXPECT_TRUE(times.CreateFont(&font));
    LOGFONT lf;
    font.GetLogFont(&lf);
    EXPECT_STREQ(lf.lfFaceName, "Times");
    EXPECT_THROW(times.CreateFont(nullptr), CKAssertException);
}

TEST(KFont, ArchiveFormIsTheSixtyByteRecord)
{
    CKFont font("Courier New", -20);
    font.GetLogFont().lfWeight = FW_BOLD;
    // The scale is not part of the stored record, so the font loaded below reports 100 and not
    // 150.
    font.SetScale(150);
    std::vector<BYTE> bytes = ArchiveBytes::SerializeToBytes(font);
    // Five 32-bit numbers, eight single-byte fields and a 32-byte face name add up to 60. The face
    // name therefore starts at offset 28, which the overwrite further down relies on.
    ASSERT_EQ(bytes.size(), 60u);
    EXPECT_EQ(std::memcmp(bytes.data(), &font.GetLogFont(), 60), 0);
    CKFont back;
    EXPECT_EQ(ArchiveBytes::SerializeFromBytes(back, bytes), 0u);
    EXPECT_EQ(std::memcmp(&back.GetLogFont(), &font.GetLogFont(), 60), 0);
    EXPECT_EQ(back.GetScale(), 100);

    // A stored face field without a terminator is cut and terminated.
    std::memset(bytes.data() + 28, 'Z', 32);
    CKFont cut;
    ArchiveBytes::SerializeFromBytes(cut, bytes);
    EXPECT_EQ(std::string(cut.GetLogFont().lfFaceName), std::string(31, 'Z'));
    // One byte less than the record must fail as an archive error.
    EXPECT_THROW(ArchiveBytes::SerializeFromBytes(cut, std::vector<BYTE>(59, 0)), CArchiveException);
}

TEST(DrawRoutines, PatBltRectRopFollowsLineModeAndFarRectsAreClipped)
{
    CRecordingDC dc(CSize(640, 480));
    struct Case {
        RECT rect;
        const char* expected;  // empty: nothing drawn
    };
    // Clipping starts only at far coordinates. The rectangle at 700,500 lies outside the 640 by
    // 480 surface but is passed on unchanged, while a bottom of 16000 is cut to 480, giving the
    // height 480 - 10 = 470. The last argument, 15728673, is PATCOPY (0x00F00021).
    const Case cases[] = {
        {{-20000, 0, 100, 100}, "PatBlt(0,0,100,100,15728673)"},
        {{-20000, 0, -19000, 100}, ""},
        {{700, 500, 800, 600}, "PatBlt(700,500,100,100,15728673)"},
        {{10, 10, 20, 16000}, "PatBlt(10,10,10,470,15728673)"},
    };
    for (const auto& c : cases) {
        dc.ClearLog();
        PatBltRect(&dc, c.rect);
        auto log = dc.GetLog();
        if (*c.expected) {
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0], c.expected);
        } else {
            EXPECT_TRUE(log.empty());
        }
    }
    // The line mode chooses the matching pattern operation: the two XOR modes get PATINVERT and
    // its complement, copying gets PATCOPY.
    EXPECT_EQ(PatBltRopForLineMode(R2_XORPEN), DWORD(PATINVERT));
    EXPECT_EQ(PatBltRopForLineMode(R2_NOTXORPEN), 0x00A50065u);
    EXPECT_EQ(PatBltRopForLineMode(R2_COPYPEN), DWORD(PATCOPY));
}

// Gives each pixel its own colour, so a pixel changed or restored wrongly shows up in a
// comparison.
QImage Pattern()
{
    QImage img(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            img.setPixel(x, y, qRgb(x * 16, y * 16, (x ^ y) * 16));
    return img;
}

TEST(DrawRoutines, InvertingFramesRestoreThePicture)
{
    for (int mode : {R2_XORPEN, R2_NOTXORPEN}) {
        QImage img = Pattern();
        const QImage before = img.copy();
        CImageDC dc(&img);
        dc.SetROP2(mode);
        CBrush white(RGB(255, 255, 255));
        dc.SelectObject(&white);
        FrameRectThick(&dc, RECT{0, 0, 10, 10}, 2);
        // With a white brush XOR inverts: exactly the 2-pixel frame changed.
        int changed = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                bool inFrame = x < 10 && y < 10 && (x < 2 || x >= 8 || y < 2 || y >= 8);
                bool differs = img.pixel(x, y) != before.pixel(x, y);
                // With a white brush, inverted XOR gives back the old pixel, so only plain XOR
                // shows a visible change to check.
                if (mode == R2_XORPEN) {
                    EXPECT_EQ(differs, inFrame) << x << "," << y;
                }
                changed += differs;
            }
        if (mode == R2_XORPEN) {
            // The 10 by 10 square less its 6 by 6 inside leaves 64 pixels. The strips must not
            // overlap, because a pixel inverted twice would look unchanged.
            EXPECT_EQ(changed, 100 - 36);
        }
        // Drawing the same frame again undoes the first one in either mode, which is what lets a
        // frame be erased without saving the picture.
        FrameRectThick(&dc, RECT{0, 0, 10, 10}, 2);
        EXPECT_EQ(img, before) << "mode " << mode;
    }
}

TEST(DrawRoutines, RectangleRoutinesCallsInOrder)
{
    CRecordingDC dc(CSize(100, 100));
    FrameRectThick(&dc, RECT{0, 0, 10, 10}, 2);
    FillRectCutCorners(&dc, RECT{0, 0, 10, 10});
    const int seg[4] = {1, 2, 3, 4};
    DrawLineSegment(&dc, seg);
    // The frame draws top and bottom at full width, then the sides between them with height 10 - 2
    // * 2 = 6, so no corner is covered twice. The cut-corner fill draws rows 1 to 8 at full width,
    // then the top and bottom rows one pixel shorter at each end.
    const std::vector<std::string> expected = {
        "PatBlt(0,0,10,2,15728673)", "PatBlt(0,8,10,2,15728673)", "PatBlt(0,2,2,6,15728673)",
        "PatBlt(8,2,2,6,15728673)",  "PatBlt(0,1,10,8,15728673)", "PatBlt(1,0,8,1,15728673)",
        "PatBlt(1,9,8,1,15728673)",  "MoveTo(1,2)",               "LineTo(3,4)",
    };
    EXPECT_EQ(dc.GetLog(), expected);
}

TEST(DrawRoutines, FillRectWithBrushRestoresTheBrush)
{
    QImage img(8, 8, QImage::Format_ARGB32);
    img.fill(0xFF000000u);
    CImageDC dc(&img);
    CBrush* before = dc.GetCurrentBrush();
    FillRectWithBrush(&dc, RECT{2, 2, 4, 4}, GetSolidBrush(RGB(0, 0, 255)));
    EXPECT_EQ(dc.GetCurrentBrush(), before);
    EXPECT_EQ(img.pixel(2, 2) & 0xFFFFFFu, 0x0000FFu);
    // Right and bottom are exclusive, so pixel 4,4 keeps the black background.
    EXPECT_EQ(img.pixel(4, 4) & 0xFFFFFFu, 0u);
    // This test does not use the fixture, so it must release the cached brush itself.
    ReleaseStandardObjects();
}

}  // namespace
