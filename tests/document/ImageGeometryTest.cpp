// Whole-image flip, rotate and resize, and the canvas change.
#include "DocumentFixture.h"
#include "UndoTestSupport.h"
#include "document/ImageGeometry.h"
#include "raster/RasterSurface.h"

#include <cstring>

using namespace undotest;

namespace {

class ImageGeometryTest : public DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        CUndoStack::SetAvailableMemoryOverride(int64_t(1) << 34);
    }
    void TearDown() override
    {
        CUndoStack::SetAvailableMemoryOverride(-1);
        DocumentFixture::TearDown();
    }
};

TEST_F(ImageGeometryTest, CanvasAnchorOffsets)
{
    const CSize from(100, 100), to(51, 51);
    const CPoint expected[] = {{0, 0},     {-24, 0},  {-49, 0},  {0, -24}, {-24, -24},
                               {-49, -24}, {0, -49}, {-24, -49}, {-49, -49}, {0, 0}};
    for (int anchor = 0; anchor <= 9; ++anchor)
        EXPECT_EQ(CanvasAnchorOffset(from, to, anchor), expected[anchor]) << anchor;
    EXPECT_EQ(CanvasAnchorOffset(CSize(10, 10), CSize(20, 30), 8), CPoint(10, 20));
}

TEST_F(ImageGeometryTest, ResizeScale)
{
    EXPECT_DOUBLE_EQ(ResizeScale(100, 199), 2.0);
    EXPECT_DOUBLE_EQ(ResizeScale(100, 50), 49.0 / 99.0);
    // A 1-pixel axis scales by the size ratio instead of dividing by zero.
    EXPECT_DOUBLE_EQ(ResizeScale(1, 5), 5.0);
}

TEST_F(ImageGeometryTest, ResizeCanvasMovesAndGrowsLayers)
{
    CCrestollDoc doc;
    doc.SetSize(100, 100);
    doc.AddLayer(MakeLayer("A", 0, 0, 100, 100, 1));
    doc.GetHorizontalSlices()->Add(40);
    doc.ResizeCanvas(CSize(51, 51), 4);
    EXPECT_EQ(doc.GetSize(), CSize(51, 51));
    // Never cut: the layer keeps its pixels at (-24, -24).
    EXPECT_EQ(doc.GetLayer(0)->GetRect(), CRect(-24, -24, 76, 76));
    EXPECT_EQ(doc.GetHorizontalSlices()->GetAt(0), 16);
    doc.Undo();
    EXPECT_EQ(doc.GetSize(), CSize(100, 100));
    EXPECT_EQ(doc.GetLayer(0)->GetRect(), CRect(0, 0, 100, 100));
    EXPECT_EQ(doc.GetHorizontalSlices()->GetAt(0), 40);
}

TEST_F(ImageGeometryTest, FlipTwiceIsIdentityAndMirrorsPosition)
{
    CCrestollDoc doc;
    doc.SetSize(40, 20);
    doc.AddLayer(MakeLayer("A", 0, 0, 40, 20, 1));
    doc.AddLayer(MakeLayer("B", 0, 3, 10, 6, 2));
    doc.SelectLayer(0);  // B shrinks to its content
    auto selection = std::make_unique<CSelection>();
    selection->SetRect(CRect(1, 1, 5, 5));
    doc.SetSelection(std::move(selection));
    const DocState start = Snapshot(doc);
    const uint32_t corner = doc.GetLayer(1)->GetImage()->GetPixel(0, 0);
    doc.Flip(false, true, false);
    EXPECT_TRUE(doc.GetSelection()->IsEmpty());
    // Exact mirror: the left column lands in the right one.
    EXPECT_EQ(doc.GetLayer(1)->GetRect(), CRect(30, 3, 40, 9));
    EXPECT_EQ(doc.GetLayer(1)->GetImage()->GetPixel(9, 0), corner);
    doc.Flip(false, true, false);
    DocState twice = Snapshot(doc);
    twice.selection = start.selection;
    twice.selectionMask = start.selectionMask;
    EXPECT_TRUE(twice == start) << Describe(twice, start);
}

// The current layer alone flips about its own centre, rows swapped.
TEST_F(ImageGeometryTest, FlipCurrentLayerVertically)
{
    CCrestollDoc doc;
    doc.SetSize(40, 20);
    doc.AddLayer(MakeLayer("A", 0, 0, 40, 20, 1));
    CLayer* b = doc.AddLayer(MakeLayer("B", 5, 3, 7, 5, 2));
    doc.SelectLayer(1);  // current: B covers the canvas
    const CRect rect = b->GetRect();
    const std::vector<uint8_t> other = Bytes(doc.GetLayer(0)->GetImage());
    const uint32_t top = b->GetImage()->GetPixel(7, 3);
    doc.Flip(true, false, false);
    EXPECT_EQ(b->GetRect(), rect);
    EXPECT_EQ(b->GetImage()->GetPixel(7, rect.Height() - 4), top);
    EXPECT_EQ(Bytes(doc.GetLayer(0)->GetImage()), other);
}

// Flipping the selected pixels of every layer takes each layer's pixels
// from where the selection stood and mirrors the selection once, whatever
// the layer count.
TEST_F(ImageGeometryTest, FlipSelectionOfEveryLayer)
{
    CCrestollDoc doc;
    doc.SetSize(40, 20);
    for (int i = 0; i < 3; ++i)
        doc.AddLayer(MakeLayer("L", 0, 0, 40, 20, i + 1));
    doc.SelectLayer(0);
    auto selection = std::make_unique<CSelection>();
    selection->SetRect(CRect(2, 4, 6, 8));
    doc.SetSelection(std::move(selection));
    std::vector<std::vector<uint8_t>> before;
    for (int i = 0; i < doc.GetLayerCount(); ++i)
        before.push_back(Bytes(doc.GetLayer(i)->GetImage()));
    doc.Flip(false, true, true);
    EXPECT_EQ(doc.GetSelection()->GetBoundsRect(), CRect(34, 4, 38, 8));
    for (int i = 0; i < doc.GetLayerCount(); ++i) {
        const LockedLTB* image = doc.GetLayer(i)->GetImage();
        ASSERT_EQ(doc.GetLayer(i)->GetRect(), CRect(0, 0, 40, 20));
        // The pixels left the selected square; the rest of the left side
        // is untouched.
        EXPECT_EQ(image->GetPixel(2, 5) >> 24, 0u) << i;
        EXPECT_EQ(image->GetPixel(1, 5), MakeLayer("L", 0, 0, 40, 20, i + 1)->GetImage()->GetPixel(1, 5)) << i;
        EXPECT_NE(Bytes(image), before[size_t(i)]) << i;
    }
}

}  // namespace

// Selected pixels flipped or turned by the document operations land where
// the operation puts them, leave a hole behind and take the selection
// along. Layer pixels encode their document position, so every landed pixel
// names where it came from.
namespace {

DWORD DocCoord(int x, int y)
{
    return 0xFF070000u | DWORD(BYTE(y)) << 8 | DWORD(BYTE(x));
}

// Pixels are bytes B, G, R, A.
uint8_t* PixelPointer(const CLayer& layer, int x, int y)
{
    const RasterSurface& s = layer.GetImage()->surface;
    return s.pixels + y * GetSurfaceStride(&s) + x * 4;
}

CLayer* AddCoordinateLayer(CCrestollDoc& doc, const CRect& rect)
{
    auto layer = std::make_unique<CLayer>();
    EXPECT_TRUE(layer->CreateBitmap(rect.Width(), rect.Height(), true));
    for (int y = 0; y < rect.Height(); ++y)
        for (int x = 0; x < rect.Width(); ++x) {
            const DWORD coord = DocCoord(rect.left + x, rect.top + y);
            std::memcpy(PixelPointer(*layer, x, y), &coord, 4);
        }
    layer->SetPosition(rect.TopLeft());
    CLayer* added = doc.AddLayer(std::move(layer));
    EXPECT_EQ(doc.GetCurrentLayer(), added);
    return added;
}

DWORD PixelAt(const CLayer& layer, int x, int y)
{
    DWORD value;
    std::memcpy(&value, PixelPointer(layer, x - layer.GetX(), y - layer.GetY()), 4);
    return value;
}

}  // namespace

TEST_F(ImageGeometryTest, SelectedPixelsLandFlippedOrTurned)
{
    enum Op { kFlipH, kFlipV, kRotate };
    struct Case {
        const char* name;
        Op op;
        bool wholeImage;
        CRect layer;
        CRect selection;
        CRect landed;
        // Where document point (x, y) of the landed rectangle came from.
        CPoint (*from)(int x, int y);
    };
    const Case cases[] = {
        {"flip h canvas", kFlipH, true, CRect(0, 0, 40, 20), CRect(2, 4, 6, 8), CRect(34, 4, 38, 8),
         [](int x, int y) { return CPoint(39 - x, y); }},
        {"flip h canvas, layer off origin", kFlipH, true, CRect(-3, -2, 45, 21), CRect(2, 4, 6, 8),
         CRect(34, 4, 38, 8), [](int x, int y) { return CPoint(39 - x, y); }},
        {"flip v canvas", kFlipV, true, CRect(0, 0, 40, 20), CRect(2, 3, 6, 7), CRect(2, 13, 6, 17),
         [](int x, int y) { return CPoint(x, 19 - y); }},
        {"flip h in place", kFlipH, false, CRect(-3, -2, 45, 21), CRect(2, 4, 7, 8), CRect(2, 4, 7, 8),
         [](int x, int y) { return CPoint(8 - x, y); }},
        {"flip v in place", kFlipV, false, CRect(-3, -2, 45, 21), CRect(2, 4, 7, 8), CRect(2, 4, 7, 8),
         [](int x, int y) { return CPoint(x, 11 - y); }},
        // 4 x 2 turned about its centre into 2 x 4.
        {"rotate 90 in place", kRotate, false, CRect(-3, -2, 45, 21), CRect(2, 4, 6, 6), CRect(3, 3, 5, 7),
         [](int x, int y) { return CPoint(8 - y, x + 1); }},
        // About the canvas centre (19.5, 9.5); the canvas keeps its size.
        {"rotate 90 about the canvas", kRotate, true, CRect(-3, -2, 45, 21), CRect(14, 8, 18, 10),
         CRect(18, 12, 20, 16), [](int x, int y) { return CPoint(29 - y, x - 10); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCrestollDoc doc;
        doc.SetSize(40, 20);
        CLayer* layer = AddCoordinateLayer(doc, c.layer);
        auto selection = std::make_unique<CSelection>();
        selection->SetRect(c.selection);
        doc.SetSelection(std::move(selection));
        if (c.op == kRotate)
            doc.Rotate(9000, c.wholeImage, true, 0);
        else
            doc.Flip(c.op == kFlipV, c.wholeImage, true);

        ASSERT_EQ(layer->GetRect(), c.layer);
        EXPECT_EQ(doc.GetSize(), CSize(40, 20));
        EXPECT_EQ(doc.GetSelection()->GetBoundsRect(), c.landed);
        for (int y = c.landed.top; y < c.landed.bottom; ++y)
            for (int x = c.landed.left; x < c.landed.right; ++x) {
                const CPoint source = c.from(x, y);
                ASSERT_EQ(PixelAt(*layer, x, y), DocCoord(source.x, source.y)) << x << "," << y;
                EXPECT_EQ(doc.GetSelection()->GetValueAt(x, y), 255);
            }
        // Left selected pixels are holes; their neighbours stay.
        for (int y = c.selection.top; y < c.selection.bottom; ++y)
            for (int x = c.selection.left; x < c.selection.right; ++x) {
                if (!c.landed.PtInRect(CPoint(x, y))) {
                    EXPECT_EQ(PixelAt(*layer, x, y) >> 24, 0u) << x << "," << y;
                }
            }
        const CPoint outside(c.selection.left - 1, c.selection.top);
        EXPECT_EQ(PixelAt(*layer, outside.x, outside.y), DocCoord(outside.x, outside.y));
    }
}

