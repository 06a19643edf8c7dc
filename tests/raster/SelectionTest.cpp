// The selection mask: queries, setters, polygons, combining and the stored
// record.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "support/ArchiveBytes.h"
#include "raster/PolygonRasterizer.h"
#include "raster/Selection.h"
#include "SelectionTestSupport.h"

using ArchiveBytes::Hex;
using SelectionTest::Build;
using SelectionTest::Picture;

// Exercises the selection mask and the point list that its outline uses, each test making a small
// known state, applying an operation and reading the result back. The mask holds one byte per
// pixel for the bounds rectangle only, and reads outside it give 0. Most state is local to a test,
// but the polygon fill rule is shared by the whole rasterizer and has to be reset before it is
// tested. The record tests compare against bytes written out by hand, so a change in field order
// or size shows up there.
TEST(SelectionPointList, AppendResetCopyAndStackUse)
{
    SelectionPointList list(2);
    EXPECT_EQ(list.GetLastIndex(), -1);
    for (int i = 0; i < 5; ++i)  // grows past its initial size
        list.Append(i, -i);
    EXPECT_EQ(list.GetLastIndex(), 4);
    EXPECT_EQ(list.GetAt(3), CPoint(3, -3));

    // The copy must own its points: removing the last one from it leaves the original at index 4.
    // It also takes over the initial size 2, not the five points in use.
    SelectionPointList copy(list);
    EXPECT_EQ(copy.GetLastIndex(), 4);
    EXPECT_EQ(copy.GetInitialSize(), 2);
    EXPECT_EQ(copy.RemoveLast(), CPoint(4, -4));
    EXPECT_EQ(copy.GetLastIndex(), 3);
    EXPECT_EQ(list.GetLastIndex(), 4);

    list.Reset();
    EXPECT_EQ(list.GetLastIndex(), -1);
    EXPECT_TRUE(list.IsEmpty());
}

TEST(Selection, QueriesInsideAndOutsideTheBounds)
{
    CSelection s;
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.GetMemorySize(), 144);

    s.SetRect(CRect(2, 3, 6, 5));
    EXPECT_FALSE(s.IsEmpty());
    EXPECT_EQ(s.GetBoundsRect(), CRect(2, 3, 6, 5));
    EXPECT_EQ(s.GetOrigin(), CPoint(2, 3));
    // Four by two pixels at one byte each, on top of the 144 that an empty selection reports.
    EXPECT_EQ(s.GetMemorySize(), 8 + 144);
    EXPECT_EQ(s.GetValueAt(2, 3), 255);
    EXPECT_EQ(s.GetValueAt(5, 4), 255);
    // One point just beyond each edge. Right and bottom are exclusive, so x 6 and y 5 are already
    // outside.
    for (auto p : {CPoint(1, 3), CPoint(6, 3), CPoint(2, 2), CPoint(2, 5)}) {
        EXPECT_EQ(s.GetValueAt(p.x, p.y), 0);
        EXPECT_FALSE(s.Contains(p.x, p.y));
    }

    RasterSurface m;
    s.GetMaskSurface(&m);
    // The surface points at the selection's own buffer, not at a copy, so writing through it
    // changes the mask.
    EXPECT_EQ(m.pixels, s.GetMask());
    EXPECT_EQ(m.bitsPerPixel, 8);
    EXPECT_EQ(m.width, 4);
    EXPECT_EQ(m.height, 2);
    EXPECT_EQ(m.rowPadding, 0);
    EXPECT_EQ(m.clip.right, 4);
    EXPECT_EQ(m.clip.bottom, 2);

    // Moving keeps the size: 4 by 2 placed at (-1, 10) ends at (3, 12), and negative coordinates
    // are allowed.
    s.SetOrigin(CPoint(-1, 10));
    EXPECT_EQ(s.GetBoundsRect(), CRect(-1, 10, 3, 12));
    EXPECT_TRUE(s.Contains(-1, 11));

    s.Clear();
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.GetMask(), nullptr);
    // This point lay inside the moved bounds before the clear.
    EXPECT_FALSE(s.Contains(0, 11));
}

TEST(Selection, SetFromSurfaceCopiesRowsAcrossPaddingAtTheOrigin)
{
    // Two rows of three levels with two bytes of padding; the clip is ignored.
    uint8_t pixels[] = {1, 2, 3, 99, 99, 4, 5, 6, 99, 99};
    RasterSurface surface;
    surface.pixels = pixels;
    surface.bitsPerPixel = 8;
    surface.width = 3;
    surface.height = 2;
    surface.rowPadding = 2;
    surface.clip = RasterRect{1, 1, 2, 2};
    CSelection s;
    // Starting away from (0, 0) shows that loading a surface drops the old position. Callers that
    // want another one have to set the origin afterwards, as Build does.
    s.SetRect(CRect(5, 5, 7, 7));
    s.SetFromSurface(&surface);
    EXPECT_EQ(s.GetBoundsRect(), CRect(0, 0, 3, 2));
    // Source rows are 3 + 2 bytes apart while the mask is packed, so the 99s must not appear.
    EXPECT_EQ(std::vector<uint8_t>(s.GetMask(), s.GetMask() + 6), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
}

TEST(Selection, CopiesAreIndependent)
{
    CSelection a;
    Build(a, {"#.", ".5"}, CPoint(3, 4), CRect(0, 0, 9, 9));
    // Filling the outline cache first keeps the transition counts compared below from being those
    // of two empty lists.
    a.BuildOutline();
    CSelection b(a);
    EXPECT_EQ(b.GetBoundsRect(), a.GetBoundsRect());
    EXPECT_EQ(b.GetExtent(), CRect(0, 0, 9, 9));
    EXPECT_NE(b.GetMask(), a.GetMask());
    // The digit 5 is level 5 * 25, one right of and one below the origin (3, 4).
    EXPECT_EQ(b.GetValueAt(4, 5), 125);
    EXPECT_EQ(b.GetRowTransitions().GetCount(), a.GetRowTransitions().GetCount());

    CSelection c;
    c.SetRect(CRect(0, 0, 2, 2));
    c.Assign(a);
    // Clearing the source after the assignment proves that c holds its own mask.
    a.Clear();
    EXPECT_EQ(c.GetValueAt(3, 4), 255);
    c.Assign(CSelection());
    EXPECT_TRUE(c.IsEmpty());
}

TEST(Selection, PolygonCoordinatesAreDividedAndCoverageFilled)
{
    // A square from (2, 1) to (6, 4) in eighths of a pixel.
    const RasterPoint square[] = {{16, 8}, {48, 8}, {48, 32}, {16, 32}};
    CSelection s;
    // The last argument divides the coordinates: 16 / 8 = 2 and 48 / 8 = 6 across, 8 / 8 = 1 and
    // 32 / 8 = 4 down.
    ASSERT_TRUE(s.SetPolygon(square, 4, kPolygonFillAlternate, 1, 8));
    EXPECT_EQ(s.GetBoundsRect(), CRect(2, 1, 6, 4));
    EXPECT_EQ(Picture(s, CRect(1, 0, 7, 5)), (std::vector<std::string>{
                                                  "......",
                                                  ".####.",
                                                  ".####.",
                                                  ".####.",
                                                  "......",
                                              }));

    // Half a pixel wide with anti-aliasing: half coverage.
    const RasterPoint sliver[] = {{0, 0}, {4, 0}, {4, 16}, {0, 16}};
    // True means that the polygon was accepted, not that anything got selected: 4 / 8 truncates to
    // a width of 0.
    ASSERT_TRUE(s.SetPolygon(sliver, 4, kPolygonFillAlternate, 1, 8));
    EXPECT_TRUE(s.IsEmpty());  // the bounds truncate to nothing
    const RasterPoint half[] = {{0, 0}, {12, 0}, {12, 16}, {0, 16}};
    // 12 / 8 is 1.5 and truncates to 1, so the half-covered second column is cut off and only the
    // fully covered one remains.
    ASSERT_TRUE(s.SetPolygon(half, 4, kPolygonFillAlternate, 1, 8));
    EXPECT_EQ(s.GetBoundsRect(), CRect(0, 0, 1, 2));
    EXPECT_EQ(s.GetValueAt(0, 0), 255);
}

TEST(Selection, PolyPolygonFillRuleIsSetForTheCallOnly)
{
    // The fill rule outlives a call, so an earlier test could otherwise decide what is found here.
    ResetPolygonRasterizerState();
    // Two nested squares drawn the same way round: a hole under even-odd,
    // filled under non-zero winding.
    const RasterPoint pts[] = {{0, 0}, {6, 0}, {6, 6}, {0, 6}, {2, 2}, {4, 2}, {4, 4}, {2, 4}};
    const int32_t counts[] = {4, 4};
    CSelection s;
    // (3, 3) lies inside both squares: two crossings are even and leave it out, while a winding
    // number of 2 is not zero and fills it. (1, 1) is in the outer square alone.
    ASSERT_TRUE(s.SetPolyPolygon(pts, counts, 2, kPolygonFillAlternate, 0, 1));
    EXPECT_EQ(s.GetValueAt(3, 3), 0);
    EXPECT_EQ(s.GetValueAt(1, 1), 255);
    ASSERT_TRUE(s.SetPolyPolygon(pts, counts, 2, kPolygonFillWinding, 0, 1));
    EXPECT_EQ(s.GetValueAt(3, 3), 255);
    // The setter hands back the rule in force before it, which shows that the winding call put the
    // old one back.
    EXPECT_EQ(SetPolygonFillRule(kPolygonFillAlternate), kPolygonFillAlternate);
}

TEST(Selection, PolygonWithoutAPositiveDivisorIsRefused)
{
    const RasterPoint square[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    const int32_t negative[] = {-1};
    CSelection s;
    s.SetRect(CRect(1, 1, 3, 3));
    EXPECT_FALSE(s.SetPolygon(square, 4, 0, 0, 0));
    EXPECT_FALSE(s.SetPolygon(square, 4, 0, 0, -8));
    // The divisor is valid here, so the negative point count alone causes the refusal.
    EXPECT_FALSE(s.SetPolyPolygon(square, negative, 1, 0, 0, 1));
    // A refused call must check its arguments before it touches the old mask.
    EXPECT_EQ(s.GetBoundsRect(), CRect(1, 1, 3, 3));
    EXPECT_EQ(s.GetValueAt(2, 2), 255);
}

TEST(Selection, CombineAddsAndSubtractsOverTheUnion)
{
    struct Case {
        int mine, theirs, mode, expected;
    };
    // Adding combines the unselected parts: 127 * 127 / 255 is 63, and 255 - 63 gives 192, not a
    // capped sum. Subtracting removes the product: 128 * 128 / 255 is 64, which leaves 64.
    const Case cases[] = {
        {255, 255, 1, 255}, {128, 128, 1, 192}, {0, 128, 1, 128}, {200, 0, 1, 200},
        {255, 255, 2, 0},   {255, 128, 2, 127}, {128, 128, 2, 64}, {0, 255, 2, 0},
        {128, 128, 7, 192},  // any mode but 2 adds
    };
    for (const Case& c : cases) {
        CSelection a, b;
        a.SetRect(CRect(0, 0, 2, 1));
        // The rectangles overlap only at x 1, which is index 1 in a's mask and index 0 in b's.
        a.GetMask()[1] = uint8_t(c.mine);
        b.SetRect(CRect(1, 0, 3, 1));
        b.GetMask()[0] = uint8_t(c.theirs);
        a.Combine(b, c.mode);
        EXPECT_EQ(a.GetBoundsRect(), CRect(0, 0, 3, 1));
        EXPECT_EQ(a.GetValueAt(1, 0), c.expected) << c.mine << " " << c.theirs << " mode " << c.mode;
        EXPECT_EQ(a.GetValueAt(0, 0), 255);
        // Only b covers x 2. Subtracting there leaves 0, yet the bounds still grow to the union.
        EXPECT_EQ(a.GetValueAt(2, 0), c.mode == 2 ? 0 : 255);
        EXPECT_EQ(b.GetValueAt(1, 0), c.theirs);
    }
}

TEST(Selection, CombineWithEmptySelections)
{
    CSelection empty, square;
    square.SetRect(CRect(4, 4, 6, 6));
    // The empty rectangle at (0, 0) must not stretch the union to the canvas corner.
    empty.Combine(square, 1);
    EXPECT_EQ(empty.GetBoundsRect(), CRect(4, 4, 6, 6));
    EXPECT_EQ(empty.GetValueAt(5, 5), 255);

    // Subtracting everything leaves a zeroed mask: the result is not cropped.
    square.Combine(empty, 2);
    EXPECT_EQ(square.GetBoundsRect(), CRect(4, 4, 6, 6));
    EXPECT_EQ(square.GetValueAt(4, 4), 0);
}

// ---- the stored record --------------------------------------------------

namespace {

std::vector<BYTE> operator+(std::vector<BYTE> a, const std::vector<BYTE>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What the archive writes ahead of the first object of a class: the new-class tag, the schema
// number, the name length (10) and the name.
const std::vector<BYTE> kClassRecord = Hex("ff ff | 0a 00 | 0a 00") + ArchiveBytes::Text("CSelection");

}  // namespace

TEST(SelectionRecord, MatchesTheFixture)
{
    CSelection s;
    Build(s, {"#.", "5#"}, CPoint(1, -2), CRect(0, 0, 8, 6));
    // Little-endian words: after the first come the bounds (1, -2, 3, 0), the extent, the mask
    // size 4 and the mask row by row, where 7d is 125.
    const auto expected = kClassRecord + Hex("0a 00 00 00"
                                             "| 01 00 00 00 fe ff ff ff 03 00 00 00 00 00 00 00"
                                             "| 00 00 00 00 00 00 00 00 08 00 00 00 06 00 00 00"
                                             "| 04 00 00 00 | ff 00 7d ff");
    EXPECT_EQ(ArchiveBytes::ToHex(ArchiveBytes::SaveObject(&s)), ArchiveBytes::ToHex(expected));

    // Starts at a wrong value so that 0 can only come from the load having used up the bytes.
    size_t left = 1;
    auto loaded = ArchiveBytes::LoadObject<CSelection>(expected, &left);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(loaded->GetBoundsRect(), CRect(1, -2, 3, 0));
    EXPECT_EQ(loaded->GetExtent(), CRect(0, 0, 8, 6));
    EXPECT_EQ(loaded->GetValueAt(1, -1), 125);
    EXPECT_EQ(ArchiveBytes::SaveObject(loaded.get()), expected);
}

TEST(SelectionRecord, EmptySelectionStoresNoMask)
{
    CSelection s;
    s.SetExtent(CRect(0, 0, 5, 5));
    const auto bytes = ArchiveBytes::SerializeToBytes(s);
    EXPECT_EQ(ArchiveBytes::ToHex(bytes), ArchiveBytes::ToHex(Hex("0a000000 | 00000000 00000000 00000000 00000000"
                                                                  "| 00000000 00000000 05000000 05000000"
                                                                  "| 00000000")));
    CSelection loaded;
    // An old mask is in place so that loading an empty record has to remove it.
    loaded.SetRect(CRect(0, 0, 3, 3));
    EXPECT_EQ(ArchiveBytes::SerializeFromBytes(loaded, bytes), 0u);
    EXPECT_TRUE(loaded.IsEmpty());
    EXPECT_EQ(loaded.GetMask(), nullptr);
    EXPECT_EQ(loaded.GetExtent(), CRect(0, 0, 5, 5));
}

TEST(SelectionRecord, DamagedRecordsAreRejected)
{
    // Keeps the first word and the extent valid, so a case differs only in bounds, size word and
    // mask.
    const auto body = [](const char* boundsHex, const char* sizeHex, const char* maskHex) {
        return Hex("0a000000") + Hex(boundsHex) + Hex("00000000 00000000 08000000 08000000") + Hex(sizeHex)
               + Hex(maskHex);
    };
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
    };
    // Two cases carry a size word that matches the wrapped arithmetic, so comparing sizes is not
    // enough: a width of 2^32 - 1 reads as ffffffff, and 65536 * 65536 wraps to 0. The huge mask
    // is consistent too, 16384 * 16384 = 0x10000000, but only one byte follows.
    const Case cases[] = {
        {"size larger than the bounds", body("00000000 00000000 02000000 01000000", "03000000", "01 02 03")},
        {"size smaller than the bounds", body("00000000 00000000 02000000 02000000", "02000000", "01 02")},
        {"mask for empty bounds", body("00000000 00000000 00000000 00000000", "01000000", "01")},
        {"negative width", body("05000000 00000000 03000000 01000000", "00000000", "")},
        {"width overflows", body("00000080 00000000 ffffff7f 01000000", "ffffffff", "")},
        {"area overflows the size word", body("00000000 00000000 00000100 00000100", "00000000", "")},
        {"mask cut short", body("00000000 00000000 02000000 02000000", "04000000", "01 02 03")},
        {"huge mask announced", body("00000000 00000000 00400000 00400000", "00000010", "01")},
    };
    for (const Case& c : cases) {
        CSelection s;
        // A selection with contents shows whether a failing load replaces anything before the
        // whole record has been read and checked.
        Build(s, {"##"}, CPoint(7, 7));
        EXPECT_THROW(ArchiveBytes::SerializeFromBytes(s, c.bytes), CArchiveException) << c.what;
        // The selection is left as it was.
        EXPECT_EQ(s.GetBoundsRect(), CRect(7, 7, 9, 8)) << c.what;
        EXPECT_EQ(s.GetValueAt(8, 7), 255) << c.what;
    }
}
