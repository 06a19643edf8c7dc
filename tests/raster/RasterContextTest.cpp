// The drawing context: polygons filled through the clip list, the device
// matrix and the selection; strokes handed to the stamper.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "raster/BlendModes.h"
#include "raster/Fill.h"
#include "raster/PolygonRasterizer.h"
#include "raster/RasterContext.h"
#include "raster/Selection.h"
#include "raster/Trans.h"
#include "StamperTestSupport.h"

using stampertest::MakeBitmap;
using stampertest::Word;

namespace {

// Stands for "not painted" throughout: the tests compare pixels with this background to find what
// a fill touched.
constexpr uint32_t kGrey = 0xFF808080;  // opaque grey, as B, G, R, A bytes
// Red as it sits in a pixel word, in bits 16 to 23. The fill below is given as 0x0000FF because a
// COLORREF keeps red in the low byte. The top byte is 0 here, so compare it only with words masked
// by 0xFFFFFF.
constexpr uint32_t kRedWord = 0x00FF0000;

// Lists the corners clockwise on screen from the top left. The polygon is closed implicitly, as
// the first point is not repeated.
std::vector<RasterPoint> Square(int l, int t, int r, int b) { return {{l, t}, {r, t}, {r, b}, {l, b}}; }

// Pixels whose colour bytes differ from the grey background.
int CountChanged(LockedBitmap& b)
{
    // Only the low 24 bits count, so a change of alpha alone goes unseen, and so does a fill that
    // happens to leave the same grey.
    int n = 0;
    for (int y = 0; y < b.GetHeight(); ++y)
        for (int x = 0; x < b.GetWidth(); ++x)
            n += (Word(b, x, y) & 0xFFFFFF) != (kGrey & 0xFFFFFF);
    return n;
}

// Gives each test a grey 40 x 30 bitmap and a context ready to fill it with solid red. The context
// works through raw pointers to the other members. A test that replaces the bitmap frees the old
// one, so it must call Attach again before it draws.
class RasterContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The rasterizer's state lives outside the context, so it is reset before and after each
        // test to keep one test from influencing the next.
        ResetPolygonRasterizerState();
        bitmap = MakeBitmap(40, 30, 32, kGrey);
        context.Attach(bitmap.get());
        context.fill = &red;
        context.transparency = &none;
    }
    void TearDown() override { ResetPolygonRasterizerState(); }

    std::unique_ptr<LockedLTB> bitmap;
    RasterContext context;
    WinRXFillSolid red{CRefColour(0x0000FF, "")};
    WinRXTransNone none;
};

}  // namespace

// The clip starts as the whole bitmap. A clip rectangle is given in logical coordinates, passes
// through the device matrix and is then cut to the bitmap.
TEST_F(RasterContextTest, AttachAndClipRect)
{
    auto b = MakeBitmap(100, 50, 32);
    RasterContext c;
    c.Attach(b.get());
    RasterRect r = c.GetClipBounds();
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 100);
    EXPECT_EQ(r.bottom, 50);
    EXPECT_EQ(c.oversampling, 8);

    Affine2D shift;
    shift.SetTranslate(-10, -20);
    c.SetDeviceMatrix(shift);
    const RasterRect logical{5, 10, 30, 200};
    c.SetClipRect(&logical);
    // With the shift, left is 5 - 10 = -5 and top 10 - 20 = -10, both cut to 0. Right is 30 - 10 =
    // 20, and bottom is 200 - 20 = 180, cut to 50.
    r = c.GetClipBounds();
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 20);
    EXPECT_EQ(r.bottom, 50);

    const RasterRect outside{500, 500, 600, 600};
    c.SetClipRect(&outside);
    // A clip wholly off the bitmap leaves one empty rectangle in the list, not an empty list, so
    // "nothing visible" stays distinct from "no clip".
    ASSERT_EQ(c.GetClipList().size(), 1u);
    r = c.GetClipBounds();
    EXPECT_TRUE(r.right <= r.left);
}

TEST_F(RasterContextTest, SolidSquareThroughDeviceMatrixAndClip)
{
    Affine2D shift;
    shift.SetTranslate(-10, -20);
    context.SetDeviceMatrix(shift);
    // The shift by (-10, -20) brings this square to 0..10 on both axes of the bitmap.
    const auto square = Square(10, 20, 20, 30);
    context.FillPolygon(square.data(), int32_t(square.size()));
    EXPECT_EQ(context.modified, 1);
    // Full inside, partial along the right and bottom edges, none beyond.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const uint32_t c = Word(*bitmap, x, y) & 0xFFFFFF;
            // Pixels of column 10 or row 10 that touch the square's edge match neither branch,
            // since their partial coverage gives a mix of red and grey. Pixel (10, 5) is left
            // unchecked, while (10, 15) must still be grey.
            if (x < 10 && y < 10) {
                EXPECT_EQ(c, kRedWord) << x << "," << y;
            } else if (x > 10 || y > 10) {
                EXPECT_EQ(c, kGrey & 0xFFFFFF) << x << "," << y;
            }
        }

    // A clip rectangle cuts the next fill; one wholly outside stops it.
    bitmap = MakeBitmap(40, 30, 32, kGrey);
    // Attaching also has to put the device matrix back to identity. If the earlier shift stayed,
    // the clip below would land at x = -10..-5 and nothing would be painted.
    context.Attach(bitmap.get());
    context.SetAntiAlias(0);
    const RasterRect clip{0, 0, 5, 30};
    context.SetClipRect(&clip);
    const auto big = Square(0, 0, 20, 20);
    context.FillPolygon(big.data(), 4);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool changed = Word(*bitmap, x, y) != kGrey;
            // The clip's right side is exclusive, so columns 0 to 4 change. Without anti-aliasing
            // the polygon's bottom row, 20, is filled as well, hence y <= 20.
            EXPECT_EQ(changed, x < 5 && y <= 20) << x << "," << y;
        }

    bitmap = MakeBitmap(40, 30, 32, kGrey);
    context.Attach(bitmap.get());
    const RasterRect outside{100, 100, 120, 120};
    context.SetClipRect(&outside);
    // The earlier fills set this flag, so it is cleared here to show that a fully clipped fill
    // does not set it.
    context.modified = 0;
    context.FillPolygon(big.data(), 4);
    EXPECT_EQ(CountChanged(*bitmap), 0);
    EXPECT_EQ(context.modified, 0);
}

TEST_F(RasterContextTest, SelectionMasksTheFill)
{
    CSelection selection;
    // Right and bottom are exclusive: columns 4 to 11 and rows 6 to 8 are selected.
    selection.SetRect(CRect(4, 6, 12, 9));
    context.selection = &selection;
    context.SetAntiAlias(0);
    // The square covers the whole bitmap, so the selection alone decides which pixels turn red.
    const auto big = Square(0, 0, 40, 30);
    context.FillPolygon(big.data(), 4);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 4 && x < 12 && y >= 6 && y < 9;
            EXPECT_EQ(Word(*bitmap, x, y) & 0xFFFFFF, inside ? kRedWord : (kGrey & 0xFFFFFF))
                << x << "," << y;
        }
}

// Takes away one requirement at a time. A fill that lacks one must return quietly, with the pixels
// and the modified flag untouched.
TEST_F(RasterContextTest, NothingIsDrawnWithoutTheMeansToDraw)
{
    // Reaches past the bitmap on all sides, so anything drawn by mistake would show up in the
    // count.
    const auto big = Square(-50, -50, 100, 100);
    struct Case {
        const char* what;
        bool noFill, noTrans, singular, onePoint;
    };
    const Case cases[] = {
        {"no fill", true, false, false, false},
        {"no transparency", false, true, false, false},
        {"singular matrix", false, false, true, false},
        {"one point", false, false, false, true},
    };
    for (const Case& c : cases) {
        bitmap = MakeBitmap(40, 30, 32, kGrey);
        // A fresh attachment undoes the previous case's matrix. Otherwise the singular one would
        // carry over and "one point" would pass for the wrong reason.
        context.Attach(bitmap.get());
        context.fill = c.noFill ? nullptr : &red;
        context.transparency = c.noTrans ? nullptr : &none;
        if (c.singular) {
            Affine2D flat;
            // A zero x scale squashes the polygon onto a line and leaves the matrix without an
            // inverse.
            flat.SetScale(0, 1);
            context.SetDeviceMatrix(flat);
        }
        context.modified = 0;
        context.FillPolygon(big.data(), c.onePoint ? 1 : 4);
        EXPECT_EQ(CountChanged(*bitmap), 0) << c.what;
        EXPECT_EQ(context.modified, 0) << c.what;
    }
}

TEST_F(RasterContextTest, FillsStayInsideTheBitmapAndHonourTheLevel)
{
    // A polygon far larger than the bitmap, a feather and a half level:
    // every pixel changes, none outside is touched (the sanitizer build
    // catches stray writes).
    WinRXTransSolid half;
    half.SetLevel(128);
    context.transparency = &half;
    // The edges lie so far away that the feather cannot reach the bitmap, so the pixels in view
    // have full coverage.
    context.feather = 4;
    const auto huge = Square(-100000, -100000, 100000, 100000);
    context.FillPolygon(huge.data(), 4);
    EXPECT_EQ(CountChanged(*bitmap), 40 * 30);
    const uint32_t w = Word(*bitmap, 20, 15);
    // Halfway from grey to red, the red byte goes from 0x80 to about 0xBF and the blue byte from
    // 0x80 to about 0x40. The loose bounds leave room for rounding.
    EXPECT_GT((w >> 16) & 0xFF, 0x80u);
    EXPECT_LT(w & 0xFF, 0x80u);
}

// Multiplying by white leaves a channel as it was: 0x80 * 255 / 255 = 0x80.
TEST_F(RasterContextTest, BlendFlagWithMultiplyKeepsOpaqueTargetUnderWhite)
{
    WinRXFillSolid white{CRefColour(0xFFFFFF, "")};
    context.fill = &white;
    context.SetFlags(RasterContext::kFlagBlend, true);
    const int32_t previous = context.SetBlendMode(kBlendMultiply);
    // The setter returns the mode it replaces, and a new context starts with mode 0.
    EXPECT_EQ(previous, 0);
    const auto big = Square(0, 0, 40, 30);
    context.FillPolygon(big.data(), 4);
    EXPECT_EQ(CountChanged(*bitmap), 0);
    // The flag reports that a fill was carried out, not that a pixel ended up different.
    EXPECT_EQ(context.modified, 1);
}

namespace {

// Notes where the base class wants its stamps instead of painting them, so the spacing along a
// line can be checked as exact coordinates.
class RecordingStamper : public BrushStamper {
public:
    RecordingStamper() : BrushStamper(new WinRXRoundBrushTip(20, 100, 25), true) {}
    void StampAt(StamperContext* context, int32_t x, int32_t y) override
    {
        contexts.push_back(context);
        stamps.push_back({x, y});
        // An override has to keep the last position and the stamp count itself, as the painting
        // version is not called. LineTo reports the last stamp's position back to its caller.
        lastX = x;
        lastY = y;
        CountStamp();
    }
    std::vector<std::pair<int, int>> stamps;
    std::vector<StamperContext*> contexts;
};

}  // namespace

TEST_F(RasterContextTest, StrokeLaysStampsInDevicePixels)
{
    RecordingStamper stamper;
    context.stamper = &stamper;
    Affine2D shift;
    shift.SetTranslate(-10, -20);
    context.SetDeviceMatrix(shift);
    context.MoveTo(10, 20);
    // In device pixels the line runs from (0, 0) to (12, 0). This tip's stamps fall 5 apart, at 0,
    // 5 and 10; the next, at 15, would lie past the end.
    const RasterPoint last = context.LineTo(22, 20);
    // StampAt takes device coordinates: (3, 4) arrives without the shift that MoveTo and LineTo
    // apply.
    context.StampAt(3, 4);
    const std::vector<std::pair<int, int>> expected{{0, 0}, {5, 0}, {10, 0}, {3, 4}};
    EXPECT_EQ(stamper.stamps, expected);
    for (StamperContext* c : stamper.contexts)
        EXPECT_EQ(c, static_cast<StamperContext*>(&context));
    // The last stamp's device point comes back in logical coordinates.
    EXPECT_EQ(last.x, 20);
    // The stamp at device (10, 0) maps back to (20, 20). The result is therefore where the last
    // stamp fell, not the requested end point (22, 20).
    EXPECT_EQ(last.y, 20);

    // A real stamper paints through the context onto the target.
    BrushStamper painter(new WinRXRoundBrushTip(6, 100, 25), true);
    painter.SetColour(0xFF0000FF);
    context.stamper = &painter;
    context.SetDeviceMatrix(Affine2D{});
    context.MoveTo(10, 10);
    context.LineTo(30, 10);
    EXPECT_GT(CountChanged(*bitmap), 0);
    // Row 25 is 15 pixels below the line, far beyond the reach of a tip of size 6.
    EXPECT_EQ(Word(*bitmap, 20, 25) & 0xFFFFFF, kGrey & 0xFFFFFF);
}

TEST_F(RasterContextTest, BufferPathsAndAlphaUnion)
{
    const auto big = Square(0, 0, 40, 30);

    // A fill of type none goes through the colour-buffer kernel as zeros.
    WinRXFillNone nothing;
    context.fill = &nothing;
    context.FillPolygon(big.data(), 4);
    // Such a fill still writes: the grey is replaced by black, not left alone.
    EXPECT_EQ(Word(*bitmap, 20, 15) & 0xFFFFFF, 0u);

    // Alpha union over a clear target: the colour arrives and the alpha
    // grows.
    bitmap = MakeBitmap(40, 30, 32, 0x00000000);
    // The target now starts with zero alpha, so any alpha found afterwards must come from the
    // fill.
    context.Attach(bitmap.get());
    context.fill = &red;
    context.SetFlags(RasterContext::kFlagAlphaUnion, true);
    context.FillPolygon(big.data(), 4);
    const uint32_t w = Word(*bitmap, 20, 15);
    EXPECT_EQ(w & 0xFFFFFF, kRedWord);
    EXPECT_GT(w >> 24, 0u);
    context.SetFlags(RasterContext::kFlagAlphaUnion, false);
    // No other flag is set by default, so clearing this one brings the whole word back to 0.
    EXPECT_EQ(context.GetFlags(), 0u);
}
