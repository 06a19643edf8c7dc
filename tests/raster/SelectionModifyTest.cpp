// Changing the selection: the modify codes and the magic wand.
#include <gtest/gtest.h>

#include <vector>

#include "raster/LockedLTB.h"
#include "raster/Selection.h"
#include "SelectionTestSupport.h"

using SelectionTest::Build;
using SelectionTest::Picture;

namespace {

// A 32-bit bitmap from rows of text: each letter names a colour, '_' is a
// transparent pixel (whose colour bytes are still set).
void Paint32(LockedLTB& b, const std::vector<std::string>& rows)
{
    const int h = int(rows.size());
    const int w = int(rows[0].size());
    ASSERT_TRUE(b.Create(w, h, 32, false));
    const int stride = GetSurfaceStride(&b.surface);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = b.surface.pixels + y * stride + x * 4;
            const char c = rows[size_t(y)][size_t(x)];
            switch (c) {
            case 'r': p[0] = 0, p[1] = 0, p[2] = 200, p[3] = 255; break;     // red
            case 's': p[0] = 10, p[1] = 5, p[2] = 190, p[3] = 255; break;    // nearly red
            case 'b': p[0] = 200, p[1] = 0, p[2] = 0, p[3] = 255; break;     // blue
            case 'w': p[0] = 255, p[1] = 255, p[2] = 255, p[3] = 255; break;
            case '_': p[0] = 0, p[1] = 0, p[2] = 200, p[3] = 0; break;       // red, but transparent
            case '-': p[0] = 255, p[1] = 255, p[2] = 255, p[3] = 0; break;   // white, transparent
            default: FAIL() << "colour " << c;
            }
        }
}

int CountSelected(const CSelection& s)
{
    const CRect r = s.GetBoundsRect();
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += s.GetValueAt(x, y) != 0;
    return n;
}

}  // namespace

TEST(SelectionModify, AmountZeroOnlyExpandsToTheCanvas)
{
    CSelection s;
    Build(s, {"##"}, CPoint(3, 2), CRect(0, 0, 6, 4));
    EXPECT_FALSE(s.Modify(CSelection::modifyInvert, 0, nullptr, nullptr));
    EXPECT_EQ(s.GetBoundsRect(), CRect(0, 0, 6, 4));
    EXPECT_EQ(Picture(s, CRect(0, 0, 6, 4)), (std::vector<std::string>{"......", "......", "...##.", "......"}));
}

TEST(SelectionModify, InvertAndScale)
{
    CSelection s;
    Build(s, {"#.", "4#"}, CPoint(1, 1), CRect(0, 0, 3, 3));
    EXPECT_FALSE(s.Modify(CSelection::modifyInvert, 10, nullptr, nullptr));
    EXPECT_EQ(s.GetBoundsRect(), CRect(0, 0, 3, 3));  // the border became selected
    EXPECT_EQ(s.GetValueAt(0, 0), 255);
    EXPECT_EQ(s.GetValueAt(1, 1), 0);
    EXPECT_EQ(s.GetValueAt(1, 2), 155);

    struct Case {
        int level, percent, expected;
    };
    // 0.01 is not exact in single precision: 100 percent turns 255 into 254.
    for (const Case c : {Case{255, 100, 254}, Case{255, 50, 127}, Case{100, 100, 99}, Case{200, 1, 1}}) {
        CSelection t;
        t.SetExtent(CRect(0, 0, 2, 1));
        t.SetRect(CRect(0, 0, 1, 1));
        t.GetMask()[0] = uint8_t(c.level);
        t.Modify(CSelection::modifyScale, c.percent, nullptr, nullptr);
        EXPECT_EQ(t.GetValueAt(0, 0), c.expected) << c.level << " x " << c.percent << "%";
        EXPECT_EQ(t.GetBoundsRect(), CRect(0, 0, 1, 1));  // cropped back
    }
}

TEST(SelectionModify, ShrinkingASquare)
{
    struct Case {
        int amount;
        CRect bounds;
    };
    for (const Case c : {Case{-5, CRect(15, 15, 16, 16)}, Case{-6, CRect()}, Case{-1, CRect(11, 11, 20, 20)}}) {
        CSelection s;
        s.SetExtent(CRect(0, 0, 32, 32));
        s.SetRect(CRect(10, 10, 20, 20));
        s.Modify(CSelection::modifyGrow, c.amount, nullptr, nullptr);
        EXPECT_EQ(s.GetBoundsRect(), c.bounds) << c.amount;
        EXPECT_EQ(s.IsEmpty(), c.bounds.IsRectEmpty()) << c.amount;
        if (c.amount == -6) {
            EXPECT_EQ(s.GetMask(), nullptr);
        }
    }
}

TEST(SelectionModify, GrowingStampsTheDiscAtEveryEdge)
{
    // One pixel grown by 2: the disc covers offsets -1..1 around the pixel
    // and around the edge pixels just right of and below it.
    CSelection s;
    Build(s, {"#"}, CPoint(10, 10), CRect(0, 0, 20, 20));
    s.Modify(CSelection::modifyGrow, 2, nullptr, nullptr);
    EXPECT_EQ(s.GetBoundsRect(), CRect(9, 9, 13, 13));
    EXPECT_EQ(Picture(s, CRect(8, 8, 14, 14)), (std::vector<std::string>{
                                                    "......",
                                                    ".####.",
                                                    ".####.",
                                                    ".####.",
                                                    ".###..",
                                                    "......",
                                                }));

    // At the canvas border the last pixel of a line stamps too (here on
    // itself), and nothing leaves the canvas.
    CSelection edge;
    Build(edge, {"#"}, CPoint(4, 0), CRect(0, 0, 5, 3));
    edge.Modify(CSelection::modifyGrow, 1, nullptr, nullptr);
    EXPECT_EQ(edge.GetBoundsRect(), CRect(4, 0, 5, 2));
    edge.Modify(CSelection::modifyGrow, 2, nullptr, nullptr);
    EXPECT_EQ(edge.GetBoundsRect(), CRect(3, 0, 5, 3));
}

TEST(SelectionModify, FeatherRampsOutward)
{
    CSelection s;
    s.SetExtent(CRect(0, 0, 30, 30));
    s.SetRect(CRect(10, 10, 20, 20));
    s.Modify(CSelection::modifyFeather, 3, nullptr, nullptr);
    // Along the middle row: the ramp trunc((3 - d) / 3 * 255) around the
    // edge pixels 10 (first inside) and 20 (first outside).
    std::vector<int> row;
    for (int x = 6; x < 25; ++x)
        row.push_back(s.GetValueAt(x, 15));
    EXPECT_EQ(row, (std::vector<int>{0, 0, 85, 170, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 170, 85,
                                     0, 0}));
    EXPECT_EQ(s.GetBoundsRect(), CRect(8, 8, 23, 23));
    // Partly selected levels add to what was there before.
    CSelection soft;
    Build(soft, {"2"}, CPoint(5, 5), CRect(0, 0, 12, 12));
    soft.Modify(CSelection::modifyFeather, 2, nullptr, nullptr);
    EXPECT_EQ(soft.GetValueAt(5, 5), 255);  // 255 + 50 capped
    EXPECT_EQ(soft.GetValueAt(4, 5), 127);  // (2 - 1) / 2 * 255
    EXPECT_EQ(soft.GetValueAt(7, 5), 127);  // from the edge pixel right of it
    EXPECT_EQ(soft.GetValueAt(3, 5), 0);
    EXPECT_EQ(soft.GetValueAt(8, 5), 0);
}

TEST(SelectionModify, SimilarColoursJoinWhereverTheyAre)
{
    LockedLTB image(1, 2);
    Paint32(image, {
                       "rrbbs",
                       "bbbbb",
                       "s_bwr",
                   });
    CSelection s;
    Build(s, {"#"}, CPoint(0, 0), CRect(0, 0, 5, 3));
    const RECT placement{0, 0, 5, 3};
    // Tolerance 0 still adds the pixels within the selected colours' range.
    s.Modify(CSelection::modifySimilar, 0, &image, &placement);
    EXPECT_EQ(Picture(s, CRect(0, 0, 5, 3)), (std::vector<std::string>{"##...", ".....", ".#..#"}));

    // Tolerance 10 takes in the nearly-red pixels, disconnected or not.
    Build(s, {"#"}, CPoint(0, 0), CRect(0, 0, 5, 3));
    s.Modify(CSelection::modifySimilar, 10, &image, &placement);
    EXPECT_EQ(Picture(s, CRect(0, 0, 5, 3)), (std::vector<std::string>{"##..#", ".....", "##..#"}));
}

TEST(SelectionModify, GrowByColourFollowsNeighbours)
{
    LockedLTB image(1, 2);
    Paint32(image, {
                       "rrbsr",
                       "sbbsb",
                       "rrrbb",
                   });
    CSelection s;
    Build(s, {"#"}, CPoint(0, 0), CRect(0, 0, 5, 3));
    const RECT placement{0, 0, 5, 3};
    s.Modify(CSelection::modifyGrowByColour, 10, &image, &placement);
    EXPECT_EQ(Picture(s, CRect(0, 0, 5, 3)), (std::vector<std::string>{"##...", "#....", "###.."}));

    // A placement larger than the bitmap reads only the bitmap's pixels.
    const RECT larger{0, 0, 40, 40};
    Build(s, {"#"}, CPoint(0, 0), CRect(0, 0, 8, 8));
    s.Modify(CSelection::modifyGrowByColour, 10, &image, &larger);
    EXPECT_EQ(CountSelected(s), 6);
    // Without a source nothing is added.
    s.Modify(CSelection::modifySimilar, 10, nullptr, nullptr);
    EXPECT_EQ(CountSelected(s), 6);
}

// ---- the magic wand -------------------------------------------------------

TEST(SelectionContiguous, SelectsTheConnectedRegionOnly)
{
    LockedLTB image(1, 2);
    Paint32(image, {
                       "rrbrr",
                       "rbbbr",
                       "rrrbs",
                       "bbbbr",
                   });
    CSelection s;
    ASSERT_TRUE(s.SelectContiguous(0, 0, 0, &image.surface, CRect(0, 0, 5, 4), 5, 4, 255));
    EXPECT_EQ(s.GetBoundsRect(), CRect(0, 0, 3, 3));
    EXPECT_EQ(Picture(s, CRect(0, 0, 5, 4)), (std::vector<std::string>{"##...", "#....", "###..", "....."}));

    // A U-shape joined at the bottom; tolerance 10 lets the nearly-red pixel in.
    ASSERT_TRUE(s.SelectContiguous(4, 0, 10, &image.surface, CRect(0, 0, 5, 4), 5, 4, 128));
    EXPECT_EQ(Picture(s, CRect(0, 0, 5, 4)), (std::vector<std::string>{"...++", "....+", "....+", "....+"}));
    EXPECT_EQ(s.GetValueAt(4, 3), 128);
}

TEST(SelectionContiguous, TransparentSeedsAndOpaqueSeedsStayApart)
{
    LockedLTB image(1, 2);
    Paint32(image, {
                       "r_-r",
                       "r__r",
                       "rrr_",
                   });
    CSelection s;
    ASSERT_TRUE(s.SelectContiguous(1, 0, 0, &image.surface, CRect(0, 0, 4, 3), 4, 3, 255));
    // Every connected transparent pixel, whatever its colour; the one that
    // touches only diagonally stays out.
    EXPECT_EQ(Picture(s, CRect(0, 0, 4, 3)), (std::vector<std::string>{".##.", ".##.", "...."}));
    // Red seed with full tolerance: transparent red never joins.
    ASSERT_TRUE(s.SelectContiguous(0, 0, 255, &image.surface, CRect(0, 0, 4, 3), 4, 3, 255));
    EXPECT_EQ(Picture(s, CRect(0, 0, 4, 3)), (std::vector<std::string>{"#...", "#...", "###."}));
}

TEST(SelectionContiguous, PlacementAndCanvasLimitTheRegion)
{
    LockedLTB image(1, 2);
    Paint32(image, {"rrrr", "rrrr"});
    CSelection s;
    s.SetRect(CRect(1, 1, 2, 2));
    // Seeds outside placement, canvas or pixels leave the selection as it was.
    for (CPoint seed : {CPoint(1, 1), CPoint(9, 3), CPoint(8, 6), CPoint(5, 4)}) {
        EXPECT_FALSE(s.SelectContiguous(seed.x, seed.y, 0, &image.surface, CRect(2, 3, 6, 5), 8, 4, 255))
            << seed.x << "," << seed.y;
        EXPECT_EQ(s.GetBoundsRect(), CRect(1, 1, 2, 2));
    }
    // Placed at (2, 3) on a canvas 5 wide and 4 high: only (2..4, 3) lie on it.
    ASSERT_TRUE(s.SelectContiguous(4, 3, 0, &image.surface, CRect(2, 3, 6, 5), 5, 4, 255));
    EXPECT_EQ(s.GetBoundsRect(), CRect(2, 3, 5, 4));
    // A placement larger than the pixels reads only the pixels.
    ASSERT_TRUE(s.SelectContiguous(0, 0, 0, &image.surface, CRect(0, 0, 50, 50), 50, 50, 255));
    EXPECT_EQ(s.GetBoundsRect(), CRect(0, 0, 4, 2));
}

TEST(SelectionContiguous, EightBitSourcesCompareTheirLevel)
{
    std::vector<uint8_t> levels = {10, 12, 40, 0, 0, 0, 14, 30, 11, 0, 0, 0};  // two rows, padding 3
    RasterSurface grey;
    grey.pixels = levels.data();
    grey.bitsPerPixel = 8;
    grey.width = 3;
    grey.height = 2;
    grey.rowPadding = 3;
    grey.clip = RasterRect{0, 0, 3, 2};
    CSelection s;
    ASSERT_TRUE(s.SelectContiguous(0, 0, 4, &grey, CRect(0, 0, 3, 2), 3, 2, 255));
    EXPECT_EQ(Picture(s, CRect(0, 0, 3, 2)), (std::vector<std::string>{"##.", "#.."}));
    // Tolerance pushing the limits past 0 and 255 clamps them.
    ASSERT_TRUE(s.SelectContiguous(2, 0, 250, &grey, CRect(0, 0, 3, 2), 3, 2, 255));
    EXPECT_EQ(CountSelected(s), 6);
}
