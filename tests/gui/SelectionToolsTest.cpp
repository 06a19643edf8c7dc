// The selection, move and crop tools in a document view: what each drag
// does to the selection and the pixels, and that every step undoes and
// redoes exactly.
#include <tuple>
#include <vector>

#include "GuiTestApp.h"
#include "ToolTestSupport.h"
#include "document/Frame.h"
#include "document/UndoStack.h"
#include "document/UpdateHints.h"
#include "raster/Selection.h"
#include "tamsk2d/T2DFlexShape.h"
#include "tamsk2d/T2DFlexShapesLibrary.h"
#include "tools/CropMt.h"
#include "tools/FlexShapeMt.h"
#include "tools/LassoMt.h"
#include "tools/MagicWandMt.h"
#include "tools/MoveMt.h"

namespace {

// Plays mouse drags through the tool manager on a small canvas and checks the selection, the layer
// pixels and the undo step each drag leaves. Tests install a tool, set the held keys in `keys`,
// which the manager asks for through a callback, and then drag. Levels and Pixels take full copies
// of the state, and ExpectUndoRedo uses such a copy to prove that a step can be undone and redone
// exactly. AnimationMove builds on the same fixture and adds two frames that share a layer, where
// moving the layer in one frame must not disturb the other.
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;

// The selection as a full canvas of levels.
std::vector<int> Levels(const CCrestollDoc* doc)
{
    std::vector<int> out;
    const CSelection* s = doc->GetSelection();
    for (int y = 0; y < doc->GetHeight(); ++y)
        for (int x = 0; x < doc->GetWidth(); ++x)
            out.push_back(s ? s->GetValueAt(x, y) : 0);
    return out;
}

// Counts fully selected pixels only. Softened edge pixels with levels of 1 to 254 are left out.
int CountSelected(const CCrestollDoc* doc)
{
    int n = 0;
    for (int v : Levels(doc))
        n += v == 255;
    return n;
}

class SelectionTools : public ToolFixture {
protected:
    void SetUp() override
    {
        TestApp();
        ToolFixture::SetUp();
        // Each test starts from an empty selection the size of the canvas.
        doc->SetSelection(CCrestollDoc::NewCanvasSelection(kSize, kSize));
        // The manager reads `keys` through this callback, so a test changes the held keys by
        // assigning to it and has to set it back to 0 itself.
        manager->SetKeyStateSource([this] { return keys; });
    }

    // Undo restores `before`, redo restores the state now.
    template <class State>
    void ExpectUndoRedo(State state, const decltype(state())& before)
    {
        // The state now is taken first, since the undo below removes it. The document is left
        // redone, so a test that wants the old state has to undo once more.
        const auto after = state();
        doc->Undo();
        EXPECT_EQ(state(), before);
        doc->Redo();
        EXPECT_EQ(state(), after);
    }

    // Sets the selection directly, without a tool or a drag.
    void SelectRect(const CRect& r)
    {
        doc->GetSelection()->SetRect(r);
    }

    UINT keys = 0;
};

// --- the shared base

TEST_F(SelectionTools, ShiftWinsOverAltAndOutlineMovesUndoAsOneStep)
{
    AddLayer(false, kWhite);
    auto* lasso = Install(std::make_unique<CLassoMt>());
    keys = ToolManager::KEY_SHIFT | ToolManager::KEY_ALT;
    manager->OnMouseMove(0, 5, 5);
    // Shift and Alt are both held, and adding is chosen over what Alt alone would do.
    EXPECT_EQ(lasso->GetDragMode(), CBaseSelectionMt::MODE_ADD);
    keys = 0;

    SelectRect(CRect(10, 10, 20, 20));
    const auto before = Levels(doc.get());
    // Partly off the canvas: kept where dropped.
    Drag({{15, 15}, {40, 40}, {60, 60}});
    // The drag goes from (15, 15) to (60, 60), a shift of 45, so the origin moves from 10 to 55.
    // The square then ends at 65, one pixel past the canvas of 64, and is not pushed back.
    EXPECT_EQ(doc->GetSelection()->GetOrigin(), CPoint(55, 55));
    EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString("Move Selection"));
    ExpectUndoRedo([this] { return Levels(doc.get()); }, before);

    // Wholly off: the selection empties, and undo brings it back in one step.
    doc->Undo();
    // A shift of 185 puts the square at 195, with no part left on the canvas.
    Drag({{15, 15}, {200, 200}});
    EXPECT_TRUE(doc->GetSelection()->IsEmpty());
    ExpectUndoRedo([this] { return Levels(doc.get()); }, before);
    // An undo group left open by the drag would show here as a nesting above 0.
    EXPECT_EQ(doc->GetUndoNesting(), 0);
}

TEST_F(SelectionTools, CtrlPressInsideTheSelectionMovesItsPixels)
{
    CLayer* layer = AddLayer(false, kWhite);
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            Pixel(layer, x, y) = kRed;
    // The move tool has to be there as well: with Ctrl held, the lasso's drag ends up as a "Move"
    // step.
    manager->AddTool(new CMoveMt());
    Install(std::make_unique<CLassoMt>());
    SelectRect(CRect(10, 10, 20, 20));
    const auto before = Pixels(layer);
    manager->OnMouseMove(0, 15, 15);
    keys = ToolManager::KEY_CONTROL;
    Drag({{15, 15}, {25, 15}, {35, 15}});
    keys = 0;
    // The drag is 20 to the right in two steps, so the red square from x 10 to 19 lands on x 30 to
    // 39. x 12 is part of the hole it leaves.
    EXPECT_EQ(Pixel(layer, 30, 15), kRed);
    EXPECT_EQ(Pixel(layer, 12, 15), kWhite) << "the hole takes the background colour";
    EXPECT_EQ(doc->GetSelection()->GetOrigin(), CPoint(30, 10));
    EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString("Move"));
    ExpectUndoRedo([&] { return Pixels(layer); }, before);
}

// --- Lasso

TEST_F(SelectionTools, LassoRectangleEllipseAndClicks)
{
    AddLayer(false, kWhite);
    auto* lasso = Install(std::make_unique<CLassoMt>());
    const auto empty = Levels(doc.get());
    // Ctrl: a square.
    Drag({{10, 10}, {30, 20}}, CDragConstraint::KEY_CONTROL);
    // The drag spans 20 by 10. Only equal sides are checked, not which of the two lengths wins.
    EXPECT_EQ(doc->GetSelection()->GetBoundsRect().Width(), doc->GetSelection()->GetBoundsRect().Height());
    EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString("New Selection"));
    ExpectUndoRedo([this] { return Levels(doc.get()); }, empty);

    // Shift adds an ellipse; its centre is in, its corner out.
    keys = ToolManager::KEY_SHIFT;
    lasso->SetShape(CLassoMt::SHAPE_ELLIPSE);
    const auto square = Levels(doc.get());
    Drag({{30, 30}, {60, 50}});
    keys = 0;
    EXPECT_EQ(doc->GetSelection()->GetValueAt(45, 40), 255);
    // The ellipse fills the box from (30, 30) to (60, 50). (31, 31) is inside the box but outside
    // the curve, which tells an ellipse from a rectangle.
    EXPECT_EQ(doc->GetSelection()->GetValueAt(31, 31), 0);
    // Still selected from the square before, so the ellipse was added and did not replace it.
    EXPECT_EQ(doc->GetSelection()->GetValueAt(15, 15), 255);
    EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString("Modify Selection"));
    ExpectUndoRedo([this] { return Levels(doc.get()); }, square);

    // A click without movement clears, also with Shift.
    keys = ToolManager::KEY_SHIFT;
    Drag({{50, 5}, {50, 5}});
    keys = 0;
    EXPECT_TRUE(doc->GetSelection()->IsEmpty());
}

TEST_F(SelectionTools, FreehandFillsByWindingAndAPolygonOfTwoPointsClears)
{
    AddLayer(false, kWhite);
    auto* lasso = Install(std::make_unique<CLassoMt>());
    // Without softened edges the levels inside the outline are plainly 0 or 255.
    lasso->SetAntiAlias(FALSE);
    lasso->SetShape(CLassoMt::SHAPE_FREEHAND);
    // Twice round the same square: its inside winds twice and stays in.
    Drag({{10, 10}, {40, 10}, {40, 40}, {10, 40}, {10, 10}, {40, 10}, {40, 40}, {10, 40}, {10, 10}});
    // Under the even-odd rule a point wound round twice would count as outside. The nonzero
    // winding rule keeps it in.
    EXPECT_EQ(doc->GetSelection()->GetValueAt(25, 25), 255);

    lasso->SetShape(CLassoMt::SHAPE_POLYGON);
    const auto before = Levels(doc.get());
    manager->OnLButtonDown(1, 50, 50);
    manager->OnLButtonUp(0, 50, 50);
    EXPECT_TRUE(lasso->IsPolygonOpen());
    EXPECT_TRUE(lasso->IsDragging()) << "the polygon keeps its drag between clicks";
    manager->OnMouseMove(0, 55, 52);
    // The double-click ends the polygon at its second point. Two points enclose no area, so the
    // result is an empty selection, recorded as a step.
    manager->OnLButtonDblClk(1, 55, 52);
    manager->OnLButtonUp(0, 55, 52);
    EXPECT_FALSE(lasso->IsDragging());
    EXPECT_TRUE(doc->GetSelection()->IsEmpty());
    ExpectUndoRedo([this] { return Levels(doc.get()); }, before);

    // A shape change while a polygon is open cancels it: nothing changes.
    manager->OnLButtonDown(1, 5, 5);
    manager->OnLButtonUp(0, 5, 5);
    manager->OnLButtonUp(0, 30, 5);
    // The count is taken while the polygon is open, so a step added by the cancel itself would
    // show.
    const int steps = doc->GetUndoStack()->GetUndoCount();
    lasso->SetShape(CLassoMt::SHAPE_RECTANGLE);
    EXPECT_FALSE(lasso->IsPolygonOpen());
    EXPECT_FALSE(lasso->IsDragging());
    EXPECT_TRUE(lasso->GetVertices().empty());
    // Cancelling drops the points and leaves no step behind, unlike closing a polygon with too few
    // points.
    EXPECT_EQ(doc->GetUndoStack()->GetUndoCount(), steps);
}

TEST_F(SelectionTools, LassoFeatherSettingIsHeldToItsRange)
{
    auto* lasso = Install(std::make_unique<CLassoMt>());
    // The setting is an unsigned DWORD, so -5 is stored as a huge number. It has to be read as
    // negative and held to 0, not to 250.
    for (auto [stored, want] : {std::pair<DWORD, int>{300, 250}, {DWORD(-5), 0}, {40, 40}}) {
        AppKey().WriteDword("Preferences\\Lasso", "Feather", stored);
        // The tool was installed before the value was written, so it has to load its settings
        // again.
        lasso->Load();
        EXPECT_EQ(lasso->GetFeather(), want) << stored;
    }
}

// --- Magic Wand

TEST_F(SelectionTools, WandTakesExactColoursAndFollowsUseAllLayers)
{
    CLayer* bottom = AddLayer(false, kWhite);
    // The red column at x 32 parts the white into 32 columns on the left and 31 on the right.
    for (int y = 0; y < kSize; ++y)
        Pixel(bottom, 32, y) = kRed;  // a wall
    Pixel(bottom, 5, 5) = 0xFFFEFFFF;  // one channel off by one
    auto* wand = Install(std::make_unique<CMagicWandMt>());
    const auto before = Levels(doc.get());
    Drag({{10, 10}, {10, 10}});
    // With tolerance 0 the click takes the 32 x 64 pixels left of the wall except the one that is
    // off by one: 2048 - 1 = 2047.
    EXPECT_EQ(CountSelected(doc.get()), 32 * kSize - 1);
    EXPECT_EQ(doc->GetSelection()->GetValueAt(5, 5), 0);
    ExpectUndoRedo([this] { return Levels(doc.get()); }, before);

    // On the wall (outside the selection, which a click inside would move).
    wand->SetTolerance(255);
    Drag({{32, 10}, {32, 10}});
    // Tolerance 255 lets each colour match, so the wall no longer stops the fill and all 4096
    // pixels are taken.
    EXPECT_EQ(CountSelected(doc.get()), kSize * kSize);

    // A click outside the canvas records nothing.
    const int steps = doc->GetUndoStack()->GetUndoCount();
    Drag({{-5, 10}, {-5, 10}});
    EXPECT_EQ(doc->GetUndoStack()->GetUndoCount(), steps);

    // A blue top layer over the left half: only "Use All Layers" sees it.
    auto top = std::make_unique<CLayer>();
    // The layer is 16 pixels wide, so it covers x 0 to 15 only.
    ASSERT_TRUE(top->CreateBitmap(16, kSize, true));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < 16; ++x)
            Pixel(top.get(), x, y) = kBlue;
    doc->InsertLayer(1, std::move(top));
    // The bottom layer is made current again, so the wand reads white there unless it is told to
    // use all layers.
    doc->SelectLayer(0);
    wand->SetTolerance(0);
    // The whole canvas is still selected, and a press inside a selection would move it instead of
    // using the wand.
    doc->GetSelection()->Clear();
    Drag({{40, 10}, {40, 10}});
    EXPECT_EQ(doc->GetSelection()->GetValueAt(40, 10), 255);
    wand->SetUseAllLayers(TRUE);
    doc->GetSelection()->Clear();
    // In the merged image the white between x 16 and 31 is shut in by blue on the left and the red
    // wall on the right.
    Drag({{20, 10}, {20, 10}});
    EXPECT_EQ(doc->GetSelection()->GetValueAt(5, 10), 0) << "the merged image is blue there";
    EXPECT_EQ(doc->GetSelection()->GetValueAt(20, 10), 255);
}

TEST_F(SelectionTools, WandFetchesAgainForAnotherLayer)
{
    CLayer* first = AddLayer(false, kWhite);
    auto* wand = Install(std::make_unique<CMagicWandMt>());
    Drag({{10, 10}, {10, 10}});
    EXPECT_EQ(CountSelected(doc.get()), kSize * kSize);
    // A second layer, made current without a hint: the next click reads it.
    CLayer* second = AddLayer(false, kWhite);
    for (int x = 0; x < kSize; ++x)
        Pixel(second, x, 20) = kRed;
    (void)first;
    doc->GetSelection()->Clear();
    Drag({{10, 10}, {10, 10}});
    // The red row at y 20 stops the fill after 20 rows of 64. Pixels kept from the first layer,
    // which has no such row, would give all 4096.
    EXPECT_EQ(CountSelected(doc.get()), 20 * kSize);
    // The wand's sample is now the second layer's own image.
    EXPECT_EQ(wand->GetSample(), static_cast<const LockedBitmap*>(second->GetImage()));
}

// --- shapes

TEST_F(SelectionTools, ShapesNeedEightPixelsAndBecomeSelections)
{
    AddLayer(false, kWhite);
    auto* shapes = Install(std::make_unique<CFlexShapeMt>());
    // The drag is 30 high but only 5 wide, and one side under eight pixels is enough to refuse the
    // shape.
    Drag({{10, 10}, {15, 40}});
    EXPECT_EQ(shapes->GetShape(), nullptr);

    shapes->SetShapeKind(0);
    Drag({{10, 10}, {50, 50}});
    ASSERT_NE(shapes->GetShape(), nullptr);
    const T2DFlexShapeParam& p = shapes->GetShape()->GetParameter(0);
    // A new shape starts its parameter a quarter of the way up its range: from 0 to 100 that would
    // be 25.
    EXPECT_EQ(p.GetValue(), p.GetMin() + (p.GetMax() - p.GetMin()) / 4);

    // A handle dragged far beyond its track stays in range.
    const CPoint handle = shapes->GetHandlePoint(0);
    // The pointer is brought over the handle before the press, as it would be with a real mouse.
    manager->OnMouseMove(0, handle.x, handle.y);
    Drag({handle, {handle.x, handle.y + 500}});
    const T2DFlexShapeParam& q = shapes->GetShape()->GetParameter(0);
    // 500 pixels is far past the end of the track, and the value stops at the top of its range.
    EXPECT_EQ(q.GetValue(), q.GetMax());

    // Donut: a double-click on its ring selects it with its hole.
    shapes->SetShapeKind(3);
    Drag({{10, 10}, {50, 50}});
    const auto before = Levels(doc.get());
    // (12, 30) is 2 pixels in from the left edge of the donut's box, on the ring, while its centre
    // (30, 30) is in the hole.
    manager->OnMouseMove(0, 12, 30);
    manager->OnLButtonDblClk(1, 12, 30);
    // Turning the shape into a selection uses it up, so the tool holds none afterwards.
    EXPECT_EQ(shapes->GetShape(), nullptr);
    EXPECT_EQ(doc->GetSelection()->GetValueAt(12, 30), 255);
    EXPECT_EQ(doc->GetSelection()->GetValueAt(30, 30), 0);
    EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString("New Selection"));
    ExpectUndoRedo([this] { return Levels(doc.get()); }, before);
}

// --- Move

TEST_F(SelectionTools, MoveWithoutSelectionMovesLinkedLayers)
{
    CLayer* a = AddLayer(true, 0);
    CLayer* b = AddLayer(true, 0);
    CLayer* c = AddLayer(true, 0);
    Pixel(a, 5, 5) = kRed;
    // Two of the three layers share link 7. The current layer, index 1, is one of them, and c has
    // no link and must stay put.
    a->SetLinkId(7);
    b->SetLinkId(7);
    doc->SelectLayer(1);
    Install(std::make_unique<CMoveMt>());
    const int steps = doc->GetUndoStack()->GetUndoCount();
    Drag({{20, 20}, {20, 20}});
    // A press and release at one point must not leave an empty step behind.
    EXPECT_EQ(doc->GetUndoStack()->GetUndoCount(), steps) << "no movement, no step";

    Drag({{20, 20}, {25, 23}});
    EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString("Move"));
    EXPECT_EQ(c->GetPosition(), CPoint(0, 0));
    const CPoint movedA = a->GetPosition();
    // The drag is (5, 3), so the red pixel at (5, 5) shows at (10, 8). It is looked for through
    // the layer's position, since it may be the layer and not its pixels that moved.
    EXPECT_NE(a->GetPixel(CPoint(10, 8)), 0u);
    doc->Undo();
    EXPECT_NE(a->GetPixel(CPoint(5, 5)), 0u);
    EXPECT_EQ(a->GetPixel(CPoint(10, 8)), 0u);
    doc->Redo();
    EXPECT_NE(a->GetPixel(CPoint(10, 8)), 0u);
    (void)movedA;
}

TEST_F(SelectionTools, AltDragDuplicatesAndStampsAgain)
{
    CLayer* layer = AddLayer(true, 0);
    for (int y = 10; y < 14; ++y)
        for (int x = 10; x < 14; ++x)
            Pixel(layer, x, y) = kRed;
    SelectRect(CRect(10, 10, 14, 14));
    Install(std::make_unique<CMoveMt>());
    const auto before = Pixels(layer);
    // With Alt held the drag copies the selected pixels instead of cutting them out.
    keys = ToolManager::KEY_ALT;
    Drag({{11, 11}, {21, 11}});
    EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString("Duplicate"));
    EXPECT_EQ(Pixel(layer, 11, 11), kRed) << "the source stays";
    // 10 pixels to the right, the copy of the 4 x 4 square covers x 20 to 23.
    EXPECT_EQ(Pixel(layer, 21, 11), kRed);
    // A slow second drag with idle work between its steps.
    manager->OnLButtonDown(1, 21, 11);
    // Memory upkeep runs here while the drag's undo step is still open. The step must come through
    // it whole, or the undos below would not restore the pixels.
    doc->GetUndoStack()->ManageMemory();
    manager->OnMouseMove(1, 31, 11);
    doc->GetUndoStack()->ManageMemory();
    manager->OnLButtonUp(0, 41, 11);
    keys = 0;
    EXPECT_EQ(Pixel(layer, 21, 11), kRed) << "the second Alt-drag stamped a copy";
    // The second drag starts on the first copy at x 21 and ends 20 further on. That copy stays at
    // 21 and a new one lies at 41.
    EXPECT_EQ(Pixel(layer, 41, 11), kRed);
    EXPECT_EQ(doc->GetUndoNesting(), 0);
    const auto after = Pixels(layer);
    // Two drags made two steps, so it takes two undos to get back to the single square.
    doc->Undo();
    doc->Undo();
    EXPECT_EQ(Pixels(layer), before);
    doc->Redo();
    doc->Redo();
    EXPECT_EQ(Pixels(layer), after);
}

TEST_F(SelectionTools, HolesTakeTheBackgroundWhiteOrClear)
{
    GetPreferences()->SetBackColour(0x00FF00);
    CLayer* bottom = AddLayer(false, kRed);
    CLayer* opaque = AddLayer(false, kRed);
    CLayer* clear = AddLayer(true, kRed);
    Install(std::make_unique<CMoveMt>());
    // What a hole becomes depends on the layer: the bottom one takes the background colour, an
    // opaque one above it turns white, and one with transparency turns clear.
    const std::pair<CLayer*, uint32_t> cases[] = {{bottom, 0xFF00FF00}, {opaque, kWhite}, {clear, 0}};
    for (auto [layer, hole] : cases) {
        doc->SelectLayer(doc->GetLayerIndex(layer));
        SelectRect(CRect(10, 10, 20, 20));
        Drag({{15, 15}, {40, 40}});
        if (layer == clear)
            EXPECT_EQ(Alpha(layer, 12, 12), 0);
        else
            EXPECT_EQ(Pixel(layer, 12, 12), hole) << doc->GetLayerIndex(layer);
        // The square moves by 25 and covers 35 to 44 both ways, so (37, 37) is inside it.
        EXPECT_EQ(Pixel(layer, 37, 37), kRed);
    }
}

TEST_F(SelectionTools, MovedMaskValuesLeave255UnlessDuplicated)
{
    CLayer* layer = AddLayer(false, kWhite);
    // The mask starts at 0 everywhere, so moved values of 100 and a refilled 255 both stand out.
    ASSERT_TRUE(layer->CreateMask(CLayer::kMaskHideAll, nullptr));
    RasterSurface& mask = layer->GetMask()->surface;
    // The mask has one byte per pixel. Rows are found by stride, which may be larger than the
    // width.
    auto value = [&](int x, int y) -> uint8_t& { return mask.pixels[ptrdiff_t(y) * GetSurfaceStride(&mask) + x]; };
    auto values = [&] {
        std::vector<int> out;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                out.push_back(value(x, y));
        return out;
    };
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            value(x, y) = 100;
    // From here on the move tool works on the mask and not on the layer's pixels.
    doc->SetEditingMask(true);
    Install(std::make_unique<CMoveMt>());
    const auto pixels = Pixels(layer);
    const auto before = values();
    struct Case {
        UINT keys;
        int source;
        const char* name;
    };
    // A move refills the place it left with 255, while a duplicate leaves the 100 there.
    for (const Case& c : {Case{0, 255, "Move"}, Case{ToolManager::KEY_ALT, 100, "Duplicate"}}) {
        SelectRect(CRect(10, 10, 20, 20));
        keys = c.keys;
        // The whole shift is (20, 2), which takes (12, 12) to (32, 14). The stop in between must
        // leave no trace.
        Drag({{15, 15}, {25, 15}, {35, 17}});
        keys = 0;
        EXPECT_EQ(value(12, 12), c.source) << c.name;
        EXPECT_EQ(value(32, 14), 100) << c.name;
        EXPECT_EQ(value(25, 5), 0) << "the path between keeps its values";
        EXPECT_EQ(Pixels(layer), pixels) << "only the mask moves";
        EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString(c.name));
        ExpectUndoRedo(values, before);
        // ExpectUndoRedo ends with the step redone, so it is undone here to give the next case the
        // same start.
        doc->Undo();
        ASSERT_EQ(values(), before);
    }
}

// An animation whose layer is shown by two frames at different places.
class AnimationMove : public SelectionTools {
protected:
    void SetUp() override
    {
        SelectionTools::SetUp();
        GetPreferences()->SetBackColour(0x00FF00);
        layer = AddLayer(false, kWhite);
        Pixel(layer, 5, 5) = kRed;
        // A clear layer linked to it, shown by the first frame only.
        linked = AddLayer(true, 0);
        Pixel(linked, 40, 40) = kBlue;
        layer->SetLinkId(3);
        linked->SetLinkId(3);
        doc->SetAnimation(true);
        for (CPoint at : {CPoint(0, 0), CPoint(3, 4)}) {
            auto frame = std::make_unique<CFrame>();
            // The frames show the same bitmap at (0, 0) and (3, 4), each through its own entry.
            // Moving the layer's pixels within the bitmap would be seen in both.
            frame->IncludeLayer(layer->GetId(), at.x, at.y, 100);
            if (at == CPoint(0, 0))
                frame->IncludeLayer(linked->GetId(), 0, 0, 100);
            doc->AddFrame(std::move(frame));
        }
        doc->SetCurrentFrame(doc->GetFrame(0));
        doc->SelectLayer(doc->GetLayerIndex(layer));
        // With nothing selected a drag moves whole layers and not a piece of their pixels.
        doc->GetSelection()->Clear();
        Install(std::make_unique<CMoveMt>());
    }

    // Entry 0 is the shared layer in both frames, because it was included first. In the first
    // frame, entry 1 is the linked layer.
    CPoint Entry(int frame) const
    {
        const CFrameEntry* entry = doc->GetFrame(frame)->GetEntry(0);
        return CPoint(entry->x, entry->y);
    }

    // Where a frame shows the red pixel.
    CPoint RedIn(int frame)
    {
        for (int y = 0; y < layer->GetHeight(); ++y)
            for (int x = 0; x < layer->GetWidth(); ++x)
                if (Pixel(layer, x, y) == kRed)
                    return CPoint(Entry(frame).x + x, Entry(frame).y + y);
        // A place no test expects, so a lost red pixel fails the comparison.
        return CPoint(-1000, -1000);
    }

    // Puts position, size, frame entries and pixels of both layers in one list, so a single
    // comparison shows whether undo restored all of them.
    std::vector<long long> State()
    {
        std::vector<long long> out{layer->GetX(), layer->GetY(), layer->GetWidth(), layer->GetHeight()};
        for (int f = 0; f < doc->GetFrameCount(); ++f)
            out.insert(out.end(), {Entry(f).x, Entry(f).y});
        for (CLayer* l : {layer, linked}) {
            out.insert(out.end(), {l->GetX(), l->GetY(), l->GetWidth(), l->GetHeight()});
            for (uint32_t p : Pixels(l))
                out.push_back(p);
        }
        // The linked layer's own entry, which exists in the first frame only.
        const CFrameEntry* shown = doc->GetFrame(0)->GetEntry(1);
        out.insert(out.end(), {shown->x, shown->y});
        return out;
    }

    CLayer* layer = nullptr;
    CLayer* linked = nullptr;
};

TEST_F(AnimationMove, TheLayerGrowsAndUnselectedFramesKeepTheirPicture)
{
    const auto before = State();
    // Right and down, then back left past the canvas edge, in one drag.
    Drag({{20, 20}, {30, 25}, {10, 25}});
    // The drag ends 10 left of and 5 below its start, so the red pixel goes from (5, 5) to (-5,
    // 10). The second frame still shows it at (5 + 3, 5 + 4) = (8, 9).
    EXPECT_EQ(RedIn(0), CPoint(-5, 10)) << "the current frame follows the drag";
    EXPECT_EQ(RedIn(1), CPoint(8, 9)) << "the other frame shows its pixels where it did";
    // The layer's own position and its entry in the current frame have to change together.
    EXPECT_EQ(layer->GetPosition(), Entry(0));
    // Covers the canvas and every place the layer went to, new area in the
    // background colour.
    EXPECT_EQ(layer->GetRect(false), CRect(-20, 0, 64, 69));
    EXPECT_EQ(Pixel(layer, 0, 0), 0xFF00FF00u);
    // The last pixel of the grown bitmap, which is now 84 x 69.
    EXPECT_EQ(Pixel(layer, 83, 68), 0xFF00FF00u);
    EXPECT_EQ(Pixel(layer, 30, 30), kWhite);
    EXPECT_EQ(linked->GetRect(false), CRect(-20, 0, 64, 69));
    EXPECT_EQ(Alpha(linked, 0, 0), 0) << "clear layers grow clear";
    // Ten columns on the left and five rows on top were added, so the old pixel (40, 40) now sits
    // at (50, 45) in the bitmap.
    EXPECT_EQ(Pixel(linked, 40 + 10, 40 + 5), kBlue);
    EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString("Move"));
    ExpectUndoRedo([this] { return State(); }, before);
    EXPECT_EQ(doc->GetUndoNesting(), 0);

    // Dragged back to where it began: the bitmap still grew, so it is a step.
    doc->Undo();
    const int steps = doc->GetUndoStack()->GetUndoCount();
    Drag({{20, 20}, {30, 20}, {20, 20}});
    // The red pixel ends where it began in both frames, yet the bitmap is wider than before, so
    // undo needs a step to shrink it.
    EXPECT_EQ(doc->GetUndoStack()->GetUndoCount(), steps + 1);
    EXPECT_EQ(RedIn(0), CPoint(5, 5));
    EXPECT_EQ(RedIn(1), CPoint(8, 9));
    ExpectUndoRedo([this] { return State(); }, before);
}

TEST_F(AnimationMove, AReBasingOutOfRangeLeavesTheLayerAsItWas)
{
    // The other frame's entry cannot follow a shift of the bitmap.
    doc->GetFrame(1)->GetEntry(0)->x = -CMoveMt::kPositionLimit + 2;
    auto state = [this] { return std::make_tuple(layer->GetRect(false), Entry(0), Entry(1), Pixels(layer)); };
    const auto before = state();
    Drag({{20, 20}, {30, 20}});
    // Nothing of the layer is half done: its place, both entries and its pixels are all as before.
    EXPECT_EQ(state(), before);
    EXPECT_EQ(linked->GetPosition(), CPoint(0, 0)) << "the linked layer moved on";
    // The second frame does not show the linked layer, so nothing holds it back. It grows by 10 on
    // the left, from 64 to 74, and its position comes out at 0 again.
    EXPECT_EQ(linked->GetWidth(), 74);
}

// --- Crop

TEST_F(SelectionTools, CropHandlesAndTheCropStep)
{
    CLayer* layer = AddLayer(false, kWhite);
    Pixel(layer, 30, 30) = kRed;
    auto* crop = Install(std::make_unique<CCropMt>());
    Drag({{20, 20}, {40, 44}});
    EXPECT_EQ(crop->GetCropRect(), CRect(20, 20, 40, 44));
    // Handle squares 8 x 8 from point - 4: (16, 16) hits handle 0, (24, 24) none.
    EXPECT_EQ(crop->HitHandle(CPoint(16, 16)), 0);
    EXPECT_EQ(crop->HitHandle(CPoint(24, 24)), -1);
    // The last handle is centred on the corner (40, 44) and covers 36 to 43 by 40 to 47, so (43,
    // 47) is the last point that still hits it.
    EXPECT_EQ(crop->HitHandle(CPoint(43, 47)), 7);

    // This selection lies wholly outside the crop rectangle, so nothing of it is left after the
    // crop.
    SelectRect(CRect(0, 0, 5, 5));
    const auto pixels = Pixels(layer);
    // Hints from the drags before are dropped, so the size hint found later must come from the
    // crop.
    view.hints.clear();
    manager->OnMouseMove(0, 30, 30);
    manager->OnLButtonDblClk(1, 30, 30);
    // The new size is that of the rectangle: 40 - 20 by 44 - 20.
    EXPECT_EQ(doc->GetSize(), CSize(20, 24));
    // The red pixel moves by the crop's corner from (30, 30) to (10, 10). GetPixel has red in the
    // lowest byte, so red reads 0xFF0000FF here while Pixel has 0xFFFF0000.
    EXPECT_EQ(layer->GetPixel(CPoint(10, 10)), 0xFF0000FFu);
    EXPECT_TRUE(doc->GetSelection()->IsEmpty());
    EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString("Crop"));
    EXPECT_NE(std::find(view.hints.begin(), view.hints.end(), kHintImageSize), view.hints.end());
    EXPECT_TRUE(crop->GetCropRect().IsRectEmpty());
    doc->Undo();
    EXPECT_EQ(doc->GetSize(), CSize(kSize, kSize));
    EXPECT_EQ(Pixels(layer), pixels);
    // Undo brings back the selection along with the size and the pixels, all in the one "Crop"
    // step.
    EXPECT_FALSE(doc->GetSelection()->IsEmpty());
    doc->Redo();
    EXPECT_EQ(doc->GetSize(), CSize(20, 24));
}

TEST_F(SelectionTools, CropOfAnAnimationShiftsFrameEntries)
{
    CLayer* layer = AddLayer(false, kWhite);
    doc->SetAnimation(true);
    auto frame = std::make_unique<CFrame>();
    frame->IncludeLayer(layer->GetId(), 0, 0, 100);
    doc->SetCurrentFrame(doc->AddFrame(std::move(frame)));
    auto* crop = Install(std::make_unique<CCropMt>());
    // The crop starts at (10, 12), so what a frame showed at (0, 0) has to be at (-10, -12) in the
    // smaller canvas.
    Drag({{10, 12}, {30, 40}});
    manager->OnMouseMove(0, 20, 20);
    manager->OnLButtonDblClk(1, 20, 20);
    (void)crop;
    const CFrameEntry* entry = doc->GetFrame(0)->GetEntry(0);
    EXPECT_EQ(entry->x, -10);
    EXPECT_EQ(entry->y, -12);
    doc->Undo();
    // The entry is fetched again after the undo instead of using the pointer from before it.
    entry = doc->GetFrame(0)->GetEntry(0);
    EXPECT_EQ(entry->x, 0);
    EXPECT_EQ(entry->y, 0);
}

}  // namespace
