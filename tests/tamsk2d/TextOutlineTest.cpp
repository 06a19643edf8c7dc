/*
 * Turns text into outlines with real fonts and checks them from several sides: glyph boxes against
 * FreeType, pen movement through advance widths and kerning, and point mapping through a
 * transform. The fixture selects a font into the outline object, whose face then supplies the
 * widths and heights that the expectations are built from. Separate tests cover font lookup, UTF-8
 * decoding and the parsing of native glyph records, which are assembled byte by byte. The DejaVu
 * Sans and DejaVu Serif fonts must be installed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "platform/gdi/GdiObjects.h"
#include "tamsk2d/T2DFontFace.h"
#include "tamsk2d/T2DLtGeneral.h"
#include "tamsk2d/T2DLtScale.h"
#include "tamsk2d/T2DLtTranslate.h"
#include "tamsk2d/T2DOutline.h"
#include "tamsk2d/T2DPolyCurve.h"
#include "tamsk2d/T2DTextOutline.h"

// fontconfig loses a few bytes for good while it parses its configuration.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer finds this hook by its name, hence the C linkage. Each line of the string is
    // one suppression, matched against the frames of a leak's stack.
    return "leak:libfontconfig.so\n";
}

namespace {

// A negative height asks for that em size in pixels, a positive one for that cell height.
LOGFONT DejaVu(LONG height, const char* name = "DejaVu Sans")
{
    // Zeroing the structure also supplies the terminator that strncpy leaves out when a name fills
    // all the characters it may copy.
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    std::strncpy(lf.lfFaceName, name, LF_FACESIZE - 1);
    return lf;
}

// FreeType's own view of one glyph at a pixel size, as the reference.
struct RefGlyph {
    int contours = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// Any failure returns zeros, which then show up as a mismatch in contours for a visible glyph. The
// coordinates are pixels with y pointing up.
RefGlyph Reference(const std::string& path, int ppem, char32_t c)
{
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    RefGlyph g;
    if (FT_Init_FreeType(&lib) != 0)
        return g;
    if (FT_New_Face(lib, path.c_str(), 0, &face) == 0) {
        // A width of 0 means the same as the height.
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(ppem));
        // Hinting would move points onto the pixel grid and shift the box. Embedded bitmaps are
        // refused because they carry no outline.
        if (FT_Load_Char(face, c, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) == 0) {
            FT_BBox box;
            // The control box also encloses off-curve points, so it can be larger than the true
            // extent of a curve.
            FT_Outline_Get_CBox(&face->glyph->outline, &box);
            // FreeType reports 26.6 fixed point, so 64 units make one pixel.
            g = RefGlyph{face->glyph->outline.n_contours, box.xMin / 64.0, box.yMin / 64.0, box.xMax / 64.0,
                         box.yMax / 64.0};
        }
        FT_Done_Face(face);
    }
    // Frees the library last, since the face belongs to it.
    FT_Done_FreeType(lib);
    return g;
}

class TextOutlineTest : public ::testing::Test {
protected:
    void SetUp() override { Use(DejaVu(-100)); }

    // A failed ASSERT leaves this helper but not the calling test.
    void Use(const LOGFONT& lf)
    {
        m_font = std::make_unique<CFont>();
        ASSERT_TRUE(m_font->CreateFontIndirect(&lf));
        m_text.SelectFont(m_font.get());
        ASSERT_NE(m_text.GetFace(), nullptr);
    }

    // Outline of the text with the identity transform and depth 4.
    bool Outline(const std::string& text, T2DOutline& out)
    {
        // With the identity transform the result keeps the font's upward y axis, so the top of a
        // box holds its smallest y.
        T2DLtGeneral identity;
        return m_text.GetOutline(&out, CString(text), &identity, 4);
    }

    // The index counts glyphs that have contours, not characters: in "A B" the B is 1. A missing
    // glyph is reported and gives an empty rectangle, so no index past the end is used.
    CRect Box(const std::string& text, int index = 0)
    {
        T2DOutline out;
        EXPECT_TRUE(Outline(text, out));
        EXPECT_GT(out.GetSize(), index);
        return out.GetSize() > index ? CRect(out.GetAt(index)->GetBBox()) : CRect();
    }

    int Width(char32_t c)
    {
        int w = 0;
        EXPECT_TRUE(m_text.GetFace()->GetCharWidth(c, w));
        return w;
    }

    // Declared before m_text so that it is destroyed after it, and the selected font outlives the
    // object that uses it.
    std::unique_ptr<CFont> m_font;
    T2DTextOutline m_text;
};

TEST_F(TextOutlineTest, GlyphsMatchFreeTypeContoursAndBoxes)
{
    T2DOutline out;
    ASSERT_TRUE(Outline("Ag", out));
    ASSERT_EQ(out.GetSize(), 2);
    const std::string path = m_text.GetFace()->GetFilePath();
    EXPECT_NE(path.find("DejaVuSans.ttf"), std::string::npos);
    // The second glyph starts after the advance of the first plus the kerning of the pair.
    const int penG = Width(U'A') + m_text.GetFace()->GetKerning(U'A', U'g');
    const char32_t chars[] = {U'A', U'g'};
    const int pens[] = {0, penG};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The size of 100 must agree with the height of -100 chosen in SetUp.
        const RefGlyph ref = Reference(path, 100, chars[i]);
        const T2DPolyPolygon* pp = out.GetAt(i);
        EXPECT_TRUE(out.IsClosed(i));
        EXPECT_TRUE(pp->IsClosed());
        EXPECT_EQ(pp->GetPolyCount(), ref.contours);
        const CRect box(pp->GetBBox());
        // One pixel of tolerance, since these boxes have whole coordinates and the reference has
        // fractions of 1/64.
        EXPECT_NEAR(box.left, ref.xMin + pens[i], 1.0);
        EXPECT_NEAR(box.right, ref.xMax + pens[i], 1.0);
        EXPECT_NEAR(box.top, ref.yMin, 1.0);
        EXPECT_NEAR(box.bottom, ref.yMax, 1.0);
    }
}

TEST_F(TextOutlineTest, EmptyTextGivesEmptyOutline)
{
    T2DOutline out;
    ASSERT_TRUE(Outline("A", out));
    // The same object is filled twice, so the glyph left by the first call must be cleared by the
    // second.
    ASSERT_TRUE(Outline("", out));
    EXPECT_TRUE(out.IsEmpty());
}

// Characters without contours advance the pen and add nothing.
TEST_F(TextOutlineTest, BlankCharactersAdvanceByTheirWidth)
{
    const CRect alone = Box("B");
    // The literal with the no-break space is split because a hex escape takes every hex digit that
    // follows, and B is one.
    struct Case {
        const char* text;
        char32_t blank;
    } cases[] = {{"A B", U' '}, {"A\xC2\xA0"
                                 "B",
                                 0xA0},
                 {"A\tB", U'\t'},
                 {"A\nB", U'\n'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        T2DOutline out;
        ASSERT_TRUE(Outline(c.text, out));
        ASSERT_EQ(out.GetSize(), 2);
        int dx = Width(U'A') + Width(c.blank) + m_text.GetFace()->GetKerning(c.blank, U'B');
        // The kerning between A and the blank counts for the other blanks but is left out for a
        // plain space.
        if (c.blank != U' ')
            dx += m_text.GetFace()->GetKerning(U'A', c.blank);
        const CRect b(out.GetAt(1)->GetBBox());
        // Subtracting the position of a lone B removes its own side bearing, so dx is purely the
        // movement of the pen.
        EXPECT_EQ(b.left, alone.left + dx);
        EXPECT_EQ(b.top, alone.top);
    }
}

TEST_F(TextOutlineTest, CarriageReturnStartsTheNextLineOneCellBelow)
{
    const CRect alone = Box("B");
    const int height = m_text.GetFace()->GetHeight();
    EXPECT_GT(height, 100);
    for (const char* text : {"A\r\nB", "A\rB"}) {
        SCOPED_TRACE(text);
        T2DOutline out;
        ASSERT_TRUE(Outline(text, out));
        ASSERT_EQ(out.GetSize(), 2);
        const CRect b(out.GetAt(1)->GetBBox());
        EXPECT_EQ(b.left, alone.left);
        // The y axis points up, so a lower line has smaller coordinates.
        EXPECT_EQ(b.top, alone.top - height);
    }
    // Only a line feed right after the return belongs to it.
    T2DOutline out;
    // Here the line feed does not follow the return directly, so it is laid out as a character
    // with its own width and kerning, and C stays on the line of B.
    ASSERT_TRUE(Outline("A\rB\nC", out));
    ASSERT_EQ(out.GetSize(), 3);
    const int dx = Width(U'B') + Width(U'\n') + m_text.GetFace()->GetKerning(U'B', U'\n') +
                   m_text.GetFace()->GetKerning(U'\n', U'C');
    EXPECT_EQ(CRect(out.GetAt(2)->GetBBox()).left, Box("C").left + dx);
}

TEST_F(TextOutlineTest, KerningPairsMoveTheSecondGlyph)
{
    // A first character above 127 kerns like any other.
    for (const char* text : {"AV", "\xC3\x84V"}) {
        SCOPED_TRACE(text);
        // Decoding first is needed because the second text has three bytes but two characters.
        const std::u32string chars = T2DTextOutline::DecodeText(text);
        const int kerning = m_text.GetFace()->GetKerning(chars[0], U'V');
        // With a kerning of zero the position check below would pass even if kerning were ignored.
        EXPECT_LT(kerning, 0);
        EXPECT_EQ(Box(text, 1).left, Box("V").left + Width(chars[0]) + kerning);
    }
}

TEST_F(TextOutlineTest, TransformMapsEveryGlyphPoint)
{
    // The document's form: y flipped, moved down one line, eight times.
    Use(DejaVu(-800));
    // Each added transform acts after the ones before it: (x, y) becomes (x, -y), then (x + 10,
    // 800 - y).
    T2DLtGeneral flip;
    flip += T2DLtScale(1.0f, -1.0f);
    flip += T2DLtTranslate(10.0, 800.0);
    T2DOutline plain, mapped;
    T2DLtGeneral identity;
    ASSERT_TRUE(m_text.GetOutline(&plain, CString("Ag"), &identity, 4));
    ASSERT_TRUE(m_text.GetOutline(&mapped, CString("Ag"), &flip, 4));
    ASSERT_EQ(mapped.GetSize(), 2);
    for (int i = 0; i < 2; ++i) {
        const CRect p(plain.GetAt(i)->GetBBox());
        const CRect m(mapped.GetAt(i)->GetBBox());
        EXPECT_EQ(m.left, p.left + 10);
        // The flip swaps the edges, so the largest y gives the new top. A bottom of 600 would land
        // at 200.
        EXPECT_EQ(m.top, 800 - p.bottom);
        EXPECT_EQ(m.bottom, 800 - p.top);
    }
}

TEST_F(TextOutlineTest, DepthSetsThePiecesPerCurve)
{
    T2DOutline coarse, fine;
    T2DLtGeneral identity;
    // Depth 0 draws a curve as a single chord, and depth 3 as 2 to the power 3, or eight, pieces.
    ASSERT_TRUE(m_text.GetOutline(&coarse, CString("o"), &identity, 0));
    ASSERT_TRUE(m_text.GetOutline(&fine, CString("o"), &identity, 3));
    ASSERT_EQ(coarse.GetSize(), 1);
    const int chords = coarse.GetPointCount();
    // Every curve segment of the chord version becomes eight points.
    EXPECT_GT(fine.GetPointCount(), 4 * chords);
}

TEST_F(TextOutlineTest, FailedGlyphEndsTheTextKeepingEarlierGlyphs)
{
    // At this size the per-ten-thousand sign reaches past 16.16 coordinates.
    Use(DejaVu(-32767));
    // A 16.16 value stays below 32768. An em of 32767 pixels just fits, while a glyph wider than
    // its em does not.
    T2DOutline out;
    ASSERT_FALSE(Outline("A\xE2\x80\xB1"
                         "B",
                         out));
    // A is kept, and B is not added after the failure.
    EXPECT_EQ(out.GetSize(), 1);
}

TEST_F(TextOutlineTest, SelectFontReturnsThePreviousFont)
{
    T2DTextOutline text;
    // The font called never has no font object created for it. Selecting it must return null and
    // leave b selected, which the face name and the next return value confirm.
    CFont a, b, never;
    LOGFONT lfa = DejaVu(-20), lfb = DejaVu(-40, "DejaVu Serif");
    a.CreateFontIndirect(&lfa);
    b.CreateFontIndirect(&lfb);
    EXPECT_NE(text.SelectFont(&a), nullptr);  // the context's initial font
    EXPECT_EQ(text.SelectFont(&b), &a);
    EXPECT_EQ(text.SelectFont(&never), nullptr);
    ASSERT_NE(text.GetFace(), nullptr);
    EXPECT_EQ(text.GetFace()->GetFamilyName(), "DejaVu Serif");
    EXPECT_EQ(text.SelectFont(&a), &b);
    EXPECT_EQ(text.GetFace()->GetFamilyName(), "DejaVu Sans");
}

TEST(FontFaceTest, UnknownFacesFallBackAndMissingFilesFail)
{
    // An unknown name is replaced by some installed font, so just the presence of a family name
    // and an outline can be checked.
    auto face = T2DFontFace::Create(DejaVu(-30, "No Such Typeface Anywhere"));
    ASSERT_NE(face, nullptr);
    EXPECT_FALSE(face->GetFamilyName().empty());
    std::vector<BYTE> data;
    EXPECT_GT(face->GetGlyphOutline(U'A', data), 0);

    EXPECT_EQ(T2DFontFace::Open("/nonexistent/font.ttf", 0, -30), nullptr);
    // A file that is not a font.
    EXPECT_EQ(T2DFontFace::Open(__FILE__, 0, -30), nullptr);
}

TEST(FontFaceTest, HeightsFollowTheLogFontRule)
{
    auto character = T2DFontFace::Create(DejaVu(-100));
    auto cell = T2DFontFace::Create(DejaVu(100));
    ASSERT_TRUE(character && cell);
    // The em size is 26.6 fixed point: 100 pixels are 6400.
    EXPECT_EQ(character->GetPixelsPerEm26d6(), 100 * 64);
    // A positive height is the cell: ascent plus descent.
    EXPECT_NEAR(cell->GetHeight(), 100, 1);
    // The cell includes the room above and below the em, so fitting it into 100 pixels leaves a
    // smaller em.
    EXPECT_LT(cell->GetPixelsPerEm26d6(), 100 * 64);
    EXPECT_GT(character->GetHeight(), 100);
}

TEST(TextDecodeTest, IllFormedBytesBecomeReplacementCharacters)
{
    // A sequence cut short gives one replacement for its valid beginning, while the other
    // ill-formed cases give one for each byte. The fields are string objects built with a length,
    // because the last case contains a zero byte.
    struct Case {
        std::string bytes;
        std::u32string chars;
    } cases[] = {
        {"Ab", U"Ab"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"\u00E9\u20AC\U0001F600"},
        {"\xC0\x80", U"\uFFFD\uFFFD"},             // overlong
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},   // surrogate
        {"\xE2\x82"
         "A",
         U"\uFFFDA"},                              // cut short
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\x80\xFF", U"\uFFFD\uFFFD"},
        {std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(T2DTextOutline::DecodeText(c.bytes), c.chars);
}

// Native records built by hand.
class GlyphRecords {
public:
    // The size field starts as the header alone, and Record enlarges it. The start is kept as an
    // offset, since growing the vector can move its data.
    void Polygon(T2DFPoint start)
    {
        m_polygon = m_data.size();
        Put(TTPOLYGONHEADER{sizeof(TTPOLYGONHEADER), TT_POLYGON_TYPE, start});
    }
    // Needs an earlier call of Polygon, as it rewrites the size at the start of the current one.
    // That size covers the header and the records added so far.
    void Record(WORD type, std::vector<T2DFPoint> points)
    {
        Put(TTPOLYCURVEHEAD{type, WORD(points.size())});
        for (const T2DFPoint& p : points)
            Put(p);
        const DWORD cb = DWORD(m_data.size() - m_polygon);
        std::memcpy(m_data.data() + m_polygon, &cb, sizeof cb);
    }
    std::vector<BYTE> m_data;

private:
    // Copies the raw bytes to the end without padding, so T must be trivially copyable. memcpy is
    // used because the target may not be aligned for T.
    template <class T>
    void Put(const T& v)
    {
        const size_t at = m_data.size();
        m_data.resize(at + sizeof v);
        std::memcpy(m_data.data() + at, &v, sizeof v);
    }
    size_t m_polygon = 0;
};

// Pairs each point with its type word so that a whole curve is compared in one step.
std::vector<std::pair<T2DFPoint, WORD>> Points(const T2DFCurve& c)
{
    std::vector<std::pair<T2DFPoint, WORD>> v;
    for (int i = 0; i < c.GetPointCount(); ++i)
        v.emplace_back(c.GetPoint(i), c.GetType(i));
    return v;
}

TEST(GlyphRecordTest, SplinesBecomeCubicsWithImpliedMidpoints)
{
    GlyphRecords r;
    r.Polygon({0, 0});
    r.Record(TT_PRIM_LINE, {{300, 0}});
    // Two controls and an end: the on-curve point between the controls is
    // implied at their midpoint (450, 301); divisions truncate.
    r.Record(TT_PRIM_QSPLINE, {{600, 1}, {300, 601}, {0, 300}});
    // A second polygon in the same buffer must become a second curve.
    r.Polygon({-10, -10});
    r.Record(TT_PRIM_CSPLINE, {{-10, 50}, {50, 50}, {50, -10}});
    T2DPolyFCurve curves;
    ASSERT_TRUE(T2DTextOutline::ParseGlyphOutline(r.m_data.data(), r.m_data.size(), curves));
    ASSERT_EQ(curves.GetSize(), 2);
    using P = std::pair<T2DFPoint, WORD>;
    // The second cubic runs from (450, 301) by (300, 601) to (0, 300): its controls are (1050 / 3,
    // 1503 / 3) = (350, 501) and (600 / 3, 1502 / 3) = (200, 500). In these tables 0x10 marks
    // curve ends, 0x21 a first control and 0x31 a second.
    const std::vector<P> first = {
        {{0, 0}, 0x10},     {{300, 0}, 0x10},
        // (P + 2B) / 3 and (2B + M) / 3 from (300, 0) through (600, 1) to (450, 301).
        {{500, 0}, 0x21},   {{550, 101}, 0x31}, {{450, 301}, 0x10},
        {{350, 501}, 0x21}, {{200, 500}, 0x31}, {{0, 300}, 0x10},
        {{0, 0}, 0x10},  // closing point
    };
    EXPECT_EQ(Points(*curves.GetAt(0)), first);
    EXPECT_TRUE(curves.GetAt(0)->IsClosed());
    // A cubic record passes its points on unchanged, and the start is repeated at the end to close
    // the curve.
    const std::vector<P> second = {
        {{-10, -10}, 0x10}, {{-10, 50}, 0x21}, {{50, 50}, 0x31}, {{50, -10}, 0x10}, {{-10, -10}, 0x10}};
    EXPECT_EQ(Points(*curves.GetAt(1)), second);
}

TEST(GlyphRecordTest, MalformedRecordsAreRejected)
{
    GlyphRecords r;
    r.Polygon({0, 0});
    r.Record(TT_PRIM_LINE, {{10, 0}, {10, 10}});
    const std::vector<BYTE> good = r.m_data;
    T2DPolyFCurve curves;
    ASSERT_TRUE(T2DTextOutline::ParseGlyphOutline(good.data(), good.size(), curves));
    EXPECT_EQ(curves.GetSize(), 1);

    // The buffer ends inside the size field, just after the polygon header, and one byte before
    // the last point is complete. The size field still promises the full length.
    for (size_t cut : {size_t(3), size_t(17), good.size() - 1}) {
        SCOPED_TRACE(cut);
        T2DPolyFCurve c;
        EXPECT_FALSE(T2DTextOutline::ParseGlyphOutline(good.data(), cut, c));
    }
    // A record claiming more points than its polygon holds.
    std::vector<BYTE> bad = good;
    const WORD many = 500;
    // The offset of 2 skips the record type and lands on its point count. The polygon's size stays
    // as it was, so 500 points cannot fit.
    std::memcpy(bad.data() + sizeof(TTPOLYGONHEADER) + 2, &many, sizeof many);
    T2DPolyFCurve c;
    EXPECT_FALSE(T2DTextOutline::ParseGlyphOutline(bad.data(), bad.size(), c));
}

}  // namespace
