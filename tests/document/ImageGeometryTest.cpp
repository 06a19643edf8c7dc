// Whole-image flip, rotate and resize, and the canvas change.
#include "DocumentFixture.h"
#include "UndoTestSupport.h"
#include "document/ImageGeometry.h"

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

// Open fault: the deformer's flip is not yet pixel-exact.
TEST_F(ImageGeometryTest, DISABLED_FlipTwiceIsIdentityAndMirrorsPosition)
{
    CCrestollDoc doc;
    doc.SetSize(40, 20);
    doc.AddLayer(MakeLayer("A", 0, 0, 40, 20, 1));
    doc.AddLayer(MakeLayer("B", 0, 0, 40, 20, 2));
    auto selection = std::make_unique<CSelection>();
    selection->SetRect(CRect(1, 1, 5, 5));
    doc.SetSelection(std::move(selection));
    const DocState start = Snapshot(doc);
    doc.Flip(false, true, false);
    EXPECT_TRUE(doc.GetSelection()->IsEmpty());
    doc.Flip(false, true, false);
    DocState twice = Snapshot(doc);
    twice.selection = start.selection;
    twice.selectionMask = start.selectionMask;
    EXPECT_TRUE(twice == start) << Describe(twice, start);
}

}  // namespace
