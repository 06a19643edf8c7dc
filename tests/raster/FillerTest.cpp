/*
 * Draws small character maps into bitmaps, flood fills them and reads the pixels back to see which
 * ones changed. ColourOf and FromMap turn a map into a bitmap, FillMap runs the fill and marks
 * changed pixels with '#', and Blended works out the word a filled pixel should hold. Random mazes
 * are compared with an independent breadth-first search, and further tests cover clip rectangles,
 * selections, blend modes, 8-bit pictures and very large fills. At the end a small subclass drives
 * the filler base class with no bitmap behind it, which checks the traversal apart from pixel
 * access.
 */
#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "StamperTestSupport.h"
#include "raster/BlendModes.h"
#include "raster/Filler.h"

using namespace stampertest;

namespace {

using Map = std::vector<std::string>;

// 'A' grey, 'a' grey with red 4 higher, 'B' black, '.' and ',' transparent
// with different colours.
uint32_t ColourOf(char c)
{
    // Words hold alpha, red, green and blue from the high byte down, so 'A' and 'a' differ by 0x84
    // - 0x80 = 4 in red alone. The two transparent words share alpha 0 but not colour, so a test
    // can tell a match on alpha from a match on colour.
    switch (c) {
    case 'A': return 0xFF808080u;
    case 'a': return 0xFF848080u;
    case 'B': return 0xFF000000u;
    case '.': return 0x00123456u;
    case ',': return 0x00FFFFFFu;
    default: return 0xFF0000FFu;
    }
}

std::unique_ptr<LockedLTB> FromMap(const Map& m)
{
    // The width comes from the first row, so a map needs at least one row, and no later row may be
    // longer than the first.
    auto b = MakeBitmap(int(m[0].size()), int(m.size()), 32);
    for (size_t y = 0; y < m.size(); ++y)
        for (size_t x = 0; x < m[y].size(); ++x)
            SetWord(*b, int(x), int(y), ColourOf(m[y][x]));
    return b;
}

// Computes the expected word by calling BlendPixel directly, so the fill tests check which pixels
// and which alpha reach the blend, not the blend arithmetic itself.
uint32_t Blended(uint32_t matched, uint32_t colour, int alpha, int mode = kBlendNormal)
{
    BlendPixelRecord r;
    // The matched word has blue in its low byte, whereas a COLORREF has red there, so the two
    // operands are unpacked in opposite orders. With kRed, 0x000000FF, the source gets red 255 and
    // blue 0.
    r.destination = RasterPixel{uint8_t(matched), uint8_t(matched >> 8), uint8_t(matched >> 16), uint8_t(matched >> 24)};
    r.source = RasterPixel{uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour), uint8_t(alpha)};
    r.mode = mode;
    const RasterPixel p = BlendPixel(r);
    return uint32_t(p.b) | uint32_t(p.g) << 8 | uint32_t(p.r) << 16 | uint32_t(p.a) << 24;
}

constexpr COLORREF kRed = 0x000000FF;

// Fills a copy of the map in place and returns it with '#' where pixels changed.
Map FillMap(const Map& m, int x, int y, int tolerance = 0)
{
    auto b = FromMap(m);
    CFillerBitmap f;
    // Source and target are the same bitmap, so the fill must not mistake pixels it has already
    // recoloured for new ones or lose its way among them.
    f.FloodFill(b.get(), b.get(), x, y, tolerance, kRed, 100, kBlendNormal, nullptr, 0);
    Map out = m;
    for (size_t j = 0; j < m.size(); ++j)
        for (size_t i = 0; i < m[j].size(); ++i)
            if (Word(*b, int(i), int(j)) != ColourOf(m[j][i]))
                out[j][i] = '#';
    return out;
}

TEST(FloodFill, FillsTheFourConnectedRegion)
{
    struct Case {
        const char* what;
        Map map;
        int x, y;
        Map expected;
    };
    // The shapes force the fill to change direction. The U must go down one arm, along the bottom
    // and up the other; the spiral starts in its innermost pocket and has to wind out to the
    // top-left corner; the W splits one bottom span into three separate arms above it.
    const Case cases[] = {
        {"diagonals do not join", {"AAB", "AAB", "BBA"}, 0, 0, {"##B", "##B", "BBA"}},
        {"U seeded in one arm",
         {"ABBBA", "ABBBA", "ABBBA", "AAAAA", "BBBBB"}, 4, 0,
         {"#BBB#", "#BBB#", "#BBB#", "#####", "BBBBB"}},
        {"spiral",
         {"AAAAAAA", "BBBBBBA", "AAAAABA", "ABBBABA", "ABAAABA", "ABBBBBA", "AAAAAAA"}, 3, 4,
         {"#######", "BBBBBB#", "#####B#", "#BBB#B#", "#B###B#", "#BBBBB#", "#######"}},
        {"W with two arms reached from below",
         {"ABABA", "ABABA", "AAAAA"}, 2, 2, {"#B#B#", "#B#B#", "#####"}},
        {"region touching every border", {"AAAA", "ABBA", "AAAA"}, 1, 0, {"####", "#BB#", "####"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FillMap(c.map, c.x, c.y), c.expected) << c.what;
}

TEST(FloodFill, ToleranceWidensTheRange)
{
    const Map m = {"AaB", "BaA"};
    // 'a' is 4 away from 'A', so tolerance 3 stops at the seed and tolerance 4 lets the fill
    // through the middle column to the far 'A'.
    EXPECT_EQ(FillMap(m, 0, 0, 3), (Map{"#aB", "BaA"}));
    EXPECT_EQ(FillMap(m, 0, 0, 4), (Map{"##B", "B##"}));
    // Seeding on 'a' gives the same region, because the tolerance applies below the seed's value
    // as well as above it.
    EXPECT_EQ(FillMap(m, 1, 0, 4), (Map{"##B", "B##"}));
}

TEST(FloodFill, TransparentSeedsFillTransparentPixelsOnly)
{
    const Map m = {".,A.", ",.A,", "AAA."};
    // Tolerance 0 still joins '.' and ',' since both are transparent. The right-hand column stays
    // as it was because the opaque pixels cut it off.
    EXPECT_EQ(FillMap(m, 0, 0, 0), (Map{"##A.", "##A,", "AAA."}));
    // Tolerance 255 would admit any colour difference, yet an opaque seed still leaves the
    // transparent pixels out.
    EXPECT_EQ(FillMap(m, 2, 0, 255), (Map{".,#.", ",.#,", "###."}));
}

// Plain breadth-first reference of the 4-connected same-colour region.
std::set<std::pair<int, int>> Reference(const Map& m, int sx, int sy)
{
    std::set<std::pair<int, int>> seen{{sx, sy}};
    std::deque<std::pair<int, int>> q{{sx, sy}};
    const char c = m[sy][sx];
    while (!q.empty()) {
        auto [x, y] = q.front();
        q.pop_front();
        const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
        for (int k = 0; k < 4; ++k) {
            const int nx = x + dx[k], ny = y + dy[k];
            // The bounds are tested before the map is read, and the order matters because the
            // neighbours of a border pixel lie outside it.
            if (ny < 0 || ny >= int(m.size()) || nx < 0 || nx >= int(m[0].size()) || m[ny][nx] != c)
                continue;
            // A cell is marked when it is queued rather than when it is taken out, so two
            // neighbours reaching the same cell queue it once.
            if (seen.insert({nx, ny}).second)
                q.push_back({nx, ny});
        }
    }
    return seen;
}

TEST(FloodFill, RandomMazesMatchABreadthFirstFill)
{
    uint32_t seed = 7;
    // A fixed-seed generator giving 15-bit values makes the mazes the same on each run, so a
    // reported round can be reproduced.
    auto next = [&] { return (seed = seed * 214013 + 2531011) >> 16 & 0x7FFF; };
    for (int round = 0; round < 20; ++round) {
        Map m(40, std::string(37, 'A'));
        for (auto& row : m)
            for (auto& ch : row)
                ch = next() % 100 < 42 ? 'B' : 'A';
        // The seed may land on a wall. The reference then follows the black region, and FillMap
        // does the same, so both outcomes are covered.
        const int sx = int(next() % 37), sy = int(next() % 40);
        const Map filled = FillMap(m, sx, sy);
        const auto ref = Reference(m, sx, sy);
        size_t count = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 37; ++x) {
                const bool in = filled[y][x] == '#';
                count += in;
                ASSERT_EQ(in, ref.count({x, y}) == 1) << "round " << round << " at " << x << "," << y;
            }
        // The loop compares cells inside the map; equal totals also show that the reference holds
        // no cell outside it.
        EXPECT_EQ(count, ref.size());
    }
}

TEST(FloodFill, StaysInsideTheClipRectangles)
{
    auto source = FromMap(Map(8, std::string(8, 'A')));
    auto target = MakeBitmap(8, 8, 32);
    source->SetClipRect(CRect(2, 2, 6, 6));
    // The corners of the two clips are lined up: source (2,2) goes to target (1,1). The source
    // clip spans 4 pixels and the target clip 3, so columns and rows 1 to 3 are painted.
    target->SetClipRect(CRect(1, 1, 4, 4));  // smaller: the rest is left alone
    CFillerBitmap f;
    f.FloodFill(target.get(), source.get(), 3, 3, 0, kRed, 100, kBlendNormal, nullptr, 0);
    const uint32_t red = Blended(ColourOf('A'), kRed, 255);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool in = x >= 1 && x < 4 && y >= 1 && y < 4;
            EXPECT_EQ(Word(*target, x, y), in ? red : 0u) << x << "," << y;
        }
    // The rectangle is relative to the clip origin and keeps the source clip's 4 by 4 size, not
    // the 3 by 3 area written.
    EXPECT_EQ(f.GetRect(), CRect(0, 0, 4, 4));
    // Seeds outside the source clip do nothing.
    auto untouched = MakeBitmap(8, 8, 32);
    // Seeds are given in source bitmap coordinates. Right and bottom edges are exclusive, so x = 6
    // is already outside, and tolerance 255 ensures that colour cannot be what stops the fill.
    for (auto [x, y] : {std::pair{1, 3}, {6, 3}, {3, 1}, {3, 6}, {-5, -5}, {100000, 3}}) {
        f.FloodFill(untouched.get(), source.get(), x, y, 255, kRed, 100, kBlendNormal, nullptr, 0);
        EXPECT_EQ(Word(*untouched, 2, 2), 0u) << x << "," << y;
    }
}

TEST(FloodFill, OpacitySelectionAndBlendModes)
{
    const Map m = {"AAAA", "AAAA"};
    // Opacity 50 with a selection level of 128: alpha 128 * 127 / 255 = 63.
    {
        auto b = FromMap(m);
        TestSelection sel(CRect(1, 0, 4, 2), 128);
        sel.Set(3, 1, 0);
        sel.Set(2, 0, 255);
        CFillerBitmap f;
        // Opacity 50 becomes 50 * 255 / 100 = 127 before the selection level scales it. Column 0
        // matches by colour but lies outside the selection rectangle, so it must keep its word.
        f.FloodFill(b.get(), b.get(), 1, 0, 0, kRed, 50, kBlendNormal, &sel, 0);
        EXPECT_EQ(Word(*b, 0, 0), ColourOf('A'));  // outside the selection
        EXPECT_EQ(Word(*b, 1, 0), Blended(ColourOf('A'), kRed, 63));
        EXPECT_EQ(Word(*b, 2, 0), Blended(ColourOf('A'), kRed, 127));  // level 255: the opacity
        EXPECT_EQ(Word(*b, 3, 1), ColourOf('A'));  // level 0
        EXPECT_EQ(Word(*b, 2, 1), Blended(ColourOf('A'), kRed, 63));
    }
    // The blend is against the matched source pixel, not the target's.
    for (int mode : {kBlendNormal, kBlendMultiply, kBlendScreen, kBlendDifference, kBlendHue}) {
        auto source = FromMap(m);
        // The target starts green and the source grey, so a blend that read the target would give
        // a different word.
        auto target = MakeBitmap(4, 2, 32, 0xFF00FF00u);
        CFillerBitmap f;
        f.FloodFill(target.get(), source.get(), 0, 0, 0, 0x00204080, 100, mode, nullptr, 0);
        EXPECT_EQ(Word(*target, 3, 1), Blended(ColourOf('A'), 0x00204080, 255, mode)) << mode;
    }
    // Percent beyond 100 is full opacity rather than a wrapped byte.
    auto b = FromMap(m);
    CFillerBitmap f;
    // 150 * 255 / 100 is 382, which would wrap to 126 in a byte, so the percentage has to be
    // limited first.
    f.FloodFill(b.get(), b.get(), 0, 0, 0, kRed, 150, kBlendNormal, nullptr, 0);
    EXPECT_EQ(Word(*b, 0, 0), Blended(ColourOf('A'), kRed, 255));
}

TEST(FloodFill, EightBitPictures)
{
    auto b = MakeBitmap(5, 1, 8);
    const uint8_t levels[] = {10, 12, 15, 11, 10};
    for (int x = 0; x < 5; ++x)
        *At(*b, x, 0) = levels[x];
    CFillerBitmap f;
    // From level 10 with tolerance 2 the fill takes 10 and 12 and stops at 15. Level 11 beyond it
    // would match but cannot be reached.
    f.FloodFill(b.get(), b.get(), 0, 0, 2, 0x00C0C0C0, 100, kBlendNormal, nullptr, 0);
    const uint32_t grey = Blended(0xFF0A0A0Au, 0x00C0C0C0, 255);
    EXPECT_EQ(*At(*b, 0, 0), uint8_t(grey));
    // Each pixel is blended from its own level rather than the seed's, so 12 is widened to
    // 0x0C0C0C for the expected value.
    EXPECT_EQ(*At(*b, 1, 0), uint8_t(Blended(0xFF0C0C0Cu, 0x00C0C0C0, 255)));
    EXPECT_EQ(*At(*b, 2, 0), 15);  // beyond the tolerance: the region stops
    EXPECT_EQ(*At(*b, 3, 0), 11);
}

TEST(FloodFill, PicturesWiderThanSixteenBitCoordinates)
{
    const int w = 40000;
    auto b = MakeBitmap(w, 2, 8, 50);
    *At(*b, 100, 0) = 0;
    *At(*b, 100, 1) = 0;  // a wall: the fill runs from x = 101 to the right edge
    CFillerBitmap f;
    f.FloodFill(b.get(), b.get(), 39000, 1, 0, 0x00FFFFFF, 100, kBlendNormal, nullptr, 0);
    EXPECT_EQ(*At(*b, 99, 0), 50);
    EXPECT_EQ(*At(*b, 101, 0), 255);
    // These two columns lie on either side of the signed 16-bit limit, so a truncated coordinate
    // would leave one of them unfilled or put the paint elsewhere.
    EXPECT_EQ(*At(*b, 32767, 1), 255);
    EXPECT_EQ(*At(*b, 32768, 0), 255);
    EXPECT_EQ(*At(*b, w - 1, 1), 255);
}

TEST(FloodFill, ManySplitSpansUseSeveralStackBlocks)
{
    // A comb: a full top row and thousands of one-pixel teeth below it.
    const int w = 12001, h = 5;
    auto b = MakeBitmap(w, h, 8, 0);
    for (int y = 1; y < h; ++y)
        for (int x = 1; x < w; x += 2)
            *At(*b, x, y) = 200;
    CFillerBitmap f;
    f.FloodFill(b.get(), b.get(), w / 2, 0, 0, 0x00FFFFFF, 100, kBlendNormal, nullptr, 0);
    // The row under the top one breaks into 6001 separate spans, one for each even column from 0
    // to 12000, so the pending spans outgrow a single block.
    EXPECT_GT(f.GetSpanBlockCount(), 1u);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(*At(*b, x, y), (y > 0 && x % 2 == 1) ? 200 : 255) << x << "," << y;
}

// A filler over a plain grid, to check the base class on its own: every
// region pixel is accepted once and nothing else.
class GridFiller : public CFiller {
public:
    // The grid is copied because the tests pass temporaries. There is no bitmap, so the base class
    // has no pixel address to hand on and Matches expects null.
    GridFiller(const Map& m) : CFiller(RECT{0, 0, LONG(m[0].size()), LONG(m.size())}), map(m) {}
    bool Matches(int32_t x, int32_t y, uint8_t* address) override
    {
        EXPECT_EQ(address, nullptr);
        // The map is read without a bounds check, so the base class must keep x and y inside its
        // rectangle.
        return map[y][x] == 'A';
    }
    void Accept(int32_t x, int32_t y, uint8_t*) override { accepted.push_back({x, y}); }
    Map map;
    std::vector<std::pair<int, int>> accepted;
};

TEST(Filler, BaseAcceptsEachRegionPixelOnce)
{
    GridFiller g({"AABAA", "ABBBA", "AAAAA", "BBABB"});
    g.Fill(4, 0);
    std::set<std::pair<int, int>> unique(g.accepted.begin(), g.accepted.end());
    // The vector keeps repeats and the set drops them, so equal sizes mean that no pixel was
    // accepted twice. The grid has 4 + 2 + 5 + 1 = 12 'A' cells, all connected through the third
    // row.
    EXPECT_EQ(unique.size(), g.accepted.size());
    EXPECT_EQ(g.accepted.size(), 12u);
    g.accepted.clear();
    g.Fill(2, 0);  // not matching
    g.Fill(9, 0);  // outside
    g.Fill(-1, 2);
    EXPECT_TRUE(g.accepted.empty());

    // One empty row gives a rectangle of width 0, so even (0,0) is outside it.
    GridFiller empty({""});
    empty.Fill(0, 0);
    EXPECT_TRUE(empty.accepted.empty());
}

}  // namespace
