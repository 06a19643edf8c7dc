// The Shape and Dropper tools in a document view: a shape's life from the
// drag through its handles to the double-click that paints it, and what the
// Dropper picks and shows.
#include <string>
#include <vector>

#include "GuiTestApp.h"
#include "ToolTestSupport.h"
#include "document/UndoStack.h"
#include "raster/Selection.h"
#include "tamsk2d/T2DFlexShape.h"
#include "tools/DropperMt.h"
#include "tools/ShapeMt.h"

namespace {

// Pixels are 32-bit values with alpha in the top byte, then red, green and blue, so both constants
// are fully opaque. A COLORREF from RGB() keeps red in the low byte, so the two kinds of value
// can't be compared directly.
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0xFFFF0000;

// Red is the foreground colour and blue the background, so a shape painted on a white layer shows
// up as kRed, and a pick that changes either colour can be told from the starting state.
class ShapeDropperTools : public ToolFixture {
protected:
    void SetUp() override
    {
        TestApp();
        ToolFixture::SetUp();
        GetPreferences()->SetForeColour(RGB(255, 0, 0));
        GetPreferences()->SetBackColour(RGB(0, 0, 255));
    }

    // Sends the whole message sequence of a real double-click: the first click arrives as an
    // ordinary press and release, and only the second press comes as a double-click. A pending
    // shape therefore has to survive the first click for the second to paint it.
    void DoubleClick(CPoint p)
    {
        manager->OnMouseMove(0, p.x, p.y);
        manager->OnLButtonDown(1, p.x, p.y);
        manager->OnLButtonUp(0, p.x, p.y);
        manager->OnLButtonDblClk(1, p.x, p.y);
        manager->OnLButtonUp(0, p.x, p.y);
    }

    std::string StatusAt(CBaseMt* tool, CPoint p)
    {
        // The position is given both to the view's cursor and through a mouse move, so the text
        // comes out for p whichever of the two the tool reads.
        view.cursor = p;
        manager->OnMouseMove(0, p.x, p.y);
        CString text;
        tool->GetPositionText(text);
        return text.GetString();
    }

    bool CanUndo() const { return doc->GetUndoStack()->CanUndo(); }
};

// --- Shape

TEST_F(ShapeDropperTools, ASmallShapeVanishesAndADoubleClickOutsideDiscards)
{
    CLayer* layer = AddLayer(false, kWhite);
    auto* tool = Install(std::make_unique<CShapeMt>());
    // This drag spans only 5 pixels each way, so releasing the button drops the shape at once.
    Drag({{10, 10}, {15, 15}});
    EXPECT_EQ(tool->GetShape(), nullptr) << "under 8 x 8 view pixels";

    const auto before = Pixels(layer);
    Drag({{10, 10}, {40, 40}});
    ASSERT_NE(tool->GetShape(), nullptr);
    EXPECT_EQ(tool->GetShapeView(), &view);
    EXPECT_EQ(Pixels(layer), before) << "feedback only until painted";
    // (60,60) lies outside the box from 10 to 40, which turns the double-click into a discard: no
    // pixel changes and no undo step is left.
    DoubleClick({60, 60});
    EXPECT_EQ(tool->GetShape(), nullptr);
    EXPECT_FALSE(CanUndo());
    EXPECT_EQ(Pixels(layer), before);
}

TEST_F(ShapeDropperTools, ADoubleClickInsidePaintsOnceAndUndoesExactly)
{
    CLayer* layer = AddLayer(false, kWhite);
    auto* tool = Install(std::make_unique<CShapeMt>());
    doc->SetSelection(CCrestollDoc::NewCanvasSelection(kSize, kSize));
    // The selection covers columns 0 to 24, while the shape spans 10 to 40. Column 20 is in both
    // and gets painted; column 30 is in the shape only and must stay white.
    doc->GetSelection()->SetRect(CRect(0, 0, 25, kSize));
    const auto before = Pixels(layer);
    Drag({{10, 10}, {40, 40}});
    DoubleClick({25, 25});
    EXPECT_EQ(tool->GetShape(), nullptr);
    EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString("Shape"));
    EXPECT_EQ(Pixel(layer, 20, 25), kRed);
    EXPECT_EQ(Pixel(layer, 30, 25), kWhite) << "outside the selection";
    const auto after = Pixels(layer);
    // The shape is gone after painting, so a second double-click on the same spot has nothing to
    // paint. The single Undo below would not restore the first pixels if it had added a step.
    DoubleClick({25, 25});
    EXPECT_EQ(Pixels(layer), after);
    doc->Undo();
    EXPECT_EQ(Pixels(layer), before) << "one step only";
    EXPECT_FALSE(CanUndo());
    doc->Redo();
    EXPECT_EQ(Pixels(layer), after);
}

TEST_F(ShapeDropperTools, AMovedShapeStopsAtTheEdgeAndAHandleAtItsBounds)
{
    AddLayer(false, kWhite);
    auto* tool = Install(std::make_unique<CShapeMt>());
    // Not every shape type needs to have handles, so the loop tries them in turn and leaves with
    // the first that does still pending. The double-click outside discards a shape without
    // handles, so that the next drag starts a new one.
    int type = 0;
    for (; type < CShapeMt::kShapeCount; ++type) {
        tool->SetShapeType(type);
        Drag({{10, 10}, {40, 40}});
        if (tool->GetShape() && tool->GetHandleCount() > 0)
            break;
        DoubleClick({60, 60});
    }
    ASSERT_LT(type, CShapeMt::kShapeCount) << "a shape with handles";
    // The drag asks for a move of 175 pixels. The shape has to stop at the picture's edge with its
    // 30 x 30 size kept, not be cut or squeezed.
    Drag({{25, 25}, {200, 200}});
    EXPECT_EQ(tool->GetBounds().Size(), CSize(30, 30));
    EXPECT_LE(tool->GetBounds().right, kSize);
    EXPECT_LE(tool->GetBounds().bottom, kSize);
    Drag({{25, 25}, {-200, -200}});
    EXPECT_EQ(tool->GetBounds().TopLeft(), CPoint(0, 0));

    const CPoint h = tool->GetHandlePoint(0);
    const T2DFlexShapeParam param = tool->GetShape()->GetParameter(0);
    // 500 pixels is far beyond the handle's travel, so the parameter must end on a limit. Which
    // limit depends on the direction in which the shape's value grows, so either is accepted; the
    // last check then proves that the two drags reached opposite ends.
    Drag({h, {h.x + 500, h.y + 500}});
    const int high = tool->GetShape()->GetParameter(0).GetValue();
    EXPECT_TRUE(high == param.GetMax() || high == param.GetMin()) << high;
    // The handle moved with its parameter, so its position is read again before it can be grabbed.
    const CPoint h2 = tool->GetHandlePoint(0);
    Drag({h2, {h2.x - 500, h2.y - 500}});
    const int low = tool->GetShape()->GetParameter(0).GetValue();
    EXPECT_TRUE(low == param.GetMax() || low == param.GetMin()) << low;
    EXPECT_NE(low, high);
}

TEST_F(ShapeDropperTools, ClosingTheShapesViewDropsIt)
{
    AddLayer(false, kWhite);
    auto* tool = Install(std::make_unique<CShapeMt>());
    Drag({{10, 10}, {40, 40}});
    ASSERT_NE(tool->GetShape(), nullptr);
    tool->OnViewGone(&view);
    EXPECT_EQ(tool->GetShape(), nullptr);
    EXPECT_EQ(tool->GetShapeView(), nullptr);
}

// --- Dropper

TEST_F(ShapeDropperTools, DropperPicksVisibleColoursOnly)
{
    // The layer starts as all zero, so its alpha is 0 everywhere but at the two pixels set below.
    CLayer* layer = AddLayer(true, 0);
    Pixel(layer, 5, 5) = kRed;
    Pixel(layer, 6, 5) = 0x010000FF;  // blue at alpha 1
    auto* tool = Install(std::make_unique<CDropperMt>());
    const COLORREF fore = GetPreferences()->GetForeColour();
    manager->OnLButtonDown(1, 20, 20);
    manager->OnLButtonUp(0, 20, 20);
    EXPECT_EQ(GetPreferences()->GetForeColour(), fore) << "a transparent pixel changes no colour";
    EXPECT_NE(StatusAt(tool, {20, 20}).find("R:--"), std::string::npos);

    // The foreground is already red from the set-up, so it is made green first; otherwise picking
    // red would prove nothing.
    GetPreferences()->SetForeColour(RGB(0, 255, 0));
    manager->OnLButtonDown(1, 5, 5);
    manager->OnLButtonUp(0, 5, 5);
    EXPECT_EQ(GetPreferences()->GetForeColour(), RGB(255, 0, 0));
    manager->OnRButtonDown(2, 5, 5);
    manager->OnRButtonUp(0, 5, 5);
    EXPECT_EQ(GetPreferences()->GetBackColour(), RGB(255, 0, 0));
    EXPECT_EQ(StatusAt(tool, {5, 5}), "(5,5), R:255, G:0, B:0, O:100%");
    // Alpha 1 of 255 is about 0.4%, which shows as 0%, and the pixel's blue is given as dashes
    // like that of a fully transparent one.
    EXPECT_EQ(StatusAt(tool, {6, 5}), "(6,5), R:--, G:--, B:--, O:0%");
    EXPECT_EQ(StatusAt(tool, {70, 5}), "") << "off the picture";

    // Viewing the mask: its level, read from the mask itself.
    ASSERT_TRUE(layer->CreateMask(CLayer::kMaskHideAll, nullptr));
    doc->SetViewingMask(true);
    ASSERT_TRUE(doc->IsViewingMask());
    // The layer pixel here is still red, but the hide-all mask has level 0, so the text shows
    // black at full opacity.
    EXPECT_EQ(StatusAt(tool, {5, 5}), "(5,5), R:0, G:0, B:0, O:100%");
}

}  // namespace
