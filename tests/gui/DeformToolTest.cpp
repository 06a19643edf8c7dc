// The Deform tool in a document view: what each of its operations does to
// the quadrilateral and the fixed point, how modifiers change the
// operation mid-drag, where the rendered pixels land, and that the
// rendering undoes as one step.
#include <array>
#include <vector>

#include "GuiTestApp.h"
#include "ToolTestSupport.h"
#include "RecordedProgress.h"
#include "document/ModelHost.h"
#include "document/Progress.h"
#include "document/UndoStack.h"
#include "raster/Selection.h"
#include "tools/DeformMt.h"
#include "tools/ToolCursor.h"

#include <QCursor>

namespace {

// Pixels are 32-bit words with alpha in the top byte, then red, green and blue, so each of these
// colours is opaque.
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr UINT kShift = ToolManager::KEY_SHIFT, kCtrl = ToolManager::KEY_CONTROL, kAlt = ToolManager::KEY_ALT;

using Quad = std::array<CPoint, 4>;  // P0 bottom-left, P1, P2, P3 top-left

// The modifiers reach the tool only through keys, never through the mouse flags, which carry just
// the left button (1 pressed, 0 not). A test therefore sets keys first and then sends the mouse
// event that should see it.
class DeformTool : public ToolFixture {
protected:
    void SetUp() override
    {
        TestApp();
        ToolFixture::SetUp();
        // The lambda reads keys afresh at each call, so assigning to keys is enough to press or
        // release a modifier, even in the middle of a drag.
        manager->SetKeyStateSource([this] { return keys; });
    }

    // A white layer with a selected square 4..44 whose top-left quarter is
    // red: the quad is (4,44) (44,44) (44,4) (4,4), its centre (24,24).
    CDeformMt* Start()
    {
        layer = AddLayer(false, kWhite);
        for (int y = 4; y < 25; ++y)
            for (int x = 4; x < 25; ++x)
                Pixel(layer, x, y) = kRed;
        doc->SetSelection(CCrestollDoc::NewCanvasSelection(kSize, kSize));
        // The rectangle excludes its right and bottom sides, so 45 selects pixels up to 44. The
        // quad's corners are the outermost selected pixels themselves, hence 44 and not 45 in the
        // expected points.
        doc->GetSelection()->SetRect(CRect(4, 4, 45, 45));
        // The tool is installed last so that the layer and its selection exist when it starts. The
        // test that adds them later calls OnUpdate itself.
        return Install(std::make_unique<CDeformMt>());
    }

    // Returns a copy, so a test can keep a quad and compare it after later drags have changed the
    // tool's own points.
    static Quad QuadOf(const CDeformMt* tool)
    {
        const CPoint* q = tool->GetQuad();
        return {q[0], q[1], q[2], q[3]};
    }

    CLayer* layer = nullptr;
    UINT keys = 0;
    // A member rather than a local of the test, because the document is given its address and the
    // document outlives the test's body.
    ToolTestView second;
};

struct OpCase {
    const char* name;
    UINT keys;
    CPoint from, to;
    // The operation number expected twice: while the pointer only hovers over from, and again once
    // the drag has reached to.
    int op;
    Quad quad;
    CPoint fixed;
};

TEST_F(DeformTool, EachOperationMovesTheSquareAsItsRuleSays)
{
    const Quad square{CPoint(4, 44), CPoint(44, 44), CPoint(44, 4), CPoint(4, 4)};
    const CPoint F(24, 24);
    // Apart from the first case and the one that drags the fixed point itself, the expected fixed
    // point is the mean of the four corners after the drag. For "skew" that is x = (4 + 44 + 50 +
    // 10) / 4 = 27 and y = (44 + 44 + 0 + 0) / 4 = 22. The cases with Alt work symmetrically about
    // F or keep the mean there, so F stays at (24,24).
    const OpCase cases[] = {
        {"outside", 0, {60, 60}, {62, 50}, 0, square, F},
        {"move", 0, {8, 8}, {13, 10}, 1, {CPoint(9, 46), CPoint(49, 46), CPoint(49, 6), CPoint(9, 6)}, {29, 26}},
        {"corner scale", 0, {44, 44}, {54, 50}, 2, {CPoint(4, 50), CPoint(54, 50), CPoint(54, 4), CPoint(4, 4)}, {29, 27}},
        {"edge", 0, {44, 24}, {50, 30}, 3, {CPoint(4, 44), CPoint(50, 44), CPoint(50, 4), CPoint(4, 4)}, {27, 24}},
        {"edge with Shift", kShift, {44, 24}, {50, 30}, 3, {CPoint(4, 44), CPoint(50, 44), CPoint(50, 4), CPoint(4, 4)}, {27, 24}},
        {"proportional", kShift, {44, 44}, {54, 50}, 4, {CPoint(4, 52), CPoint(52, 52), CPoint(52, 4), CPoint(4, 4)}, {28, 28}},
        {"scale about F", kAlt, {44, 44}, {54, 44}, 5, {CPoint(-6, 44), CPoint(54, 44), CPoint(54, 4), CPoint(-6, 4)}, F},
        {"edge mirrored", kAlt, {44, 24}, {54, 24}, 6, {CPoint(-6, 44), CPoint(54, 44), CPoint(54, 4), CPoint(-6, 4)}, F},
        {"proportional about F", kShift | kAlt, {44, 44}, {54, 50}, 7, {CPoint(-4, 52), CPoint(52, 52), CPoint(52, -4), CPoint(-4, -4)}, F},
        // East to south of F is clockwise on the screen: the corners follow.
        {"rotate", 0, {34, 24}, {24, 34}, 8, {CPoint(4, 4), CPoint(4, 44), CPoint(44, 44), CPoint(44, 4)}, F},
        // 16.7 degrees snaps to 15.
        {"rotate in steps", kShift, {34, 24}, {34, 27}, 9, {CPoint(0, 38), CPoint(38, 48), CPoint(48, 10), CPoint(10, 0)}, F},
        {"fixed point", 0, {24, 24}, {30, 28}, 10, square, {30, 28}},
        {"skew", kCtrl, {24, 4}, {30, 0}, 11, {CPoint(4, 44), CPoint(44, 44), CPoint(50, 0), CPoint(10, 0)}, {27, 22}},
        {"skew along", kCtrl | kShift, {24, 4}, {30, 0}, 12, {CPoint(4, 44), CPoint(44, 44), CPoint(50, 4), CPoint(10, 4)}, {27, 24}},
        // The opposite edge moves the other way.
        {"skew mirrored", kCtrl | kAlt, {24, 4}, {30, 0}, 13, {CPoint(-2, 48), CPoint(38, 48), CPoint(50, 0), CPoint(10, 0)}, F},
        {"skew along mirrored", kCtrl | kShift | kAlt, {24, 4}, {30, 0}, 14, {CPoint(-2, 44), CPoint(38, 44), CPoint(50, 4), CPoint(10, 4)}, F},
        {"distort", kCtrl, {44, 44}, {52, 44}, 15, {CPoint(4, 44), CPoint(52, 44), CPoint(44, 4), CPoint(4, 4)}, {26, 24}},
        // Nearer to the bottom edge's line than to the right one's.
        {"distort along an edge", kCtrl | kShift, {44, 44}, {52, 47}, 16, {CPoint(4, 44), CPoint(52, 44), CPoint(44, 4), CPoint(4, 4)}, {26, 24}},
        {"distort mirrored", kCtrl | kAlt, {44, 44}, {50, 47}, 17, {CPoint(4, 44), CPoint(50, 47), CPoint(44, 4), CPoint(-2, 1)}, {24, 24}},
        {"perspective", kCtrl | kShift | kAlt, {44, 44}, {50, 47}, 18, {CPoint(-2, 44), CPoint(50, 44), CPoint(44, 4), CPoint(4, 4)}, {24, 24}},
    };
    for (const OpCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh document, since a finished drag leaves changed pixels, an undo
        // step and a moved quad behind. The base class's TearDown and SetUp are called by name,
        // which bypasses the SetUp above, so the key source has to be set again by hand.
        doc.reset();
        ToolFixture::TearDown();
        ToolFixture::SetUp();
        manager->SetKeyStateSource([this] { return keys; });
        CDeformMt* tool = Start();
        // These three are ASSERTs because every expected point below is worked out from this
        // start. A failure here ends the whole test, not just the one case.
        ASSERT_TRUE(tool->HasRegion());
        ASSERT_EQ(QuadOf(tool), square);
        ASSERT_EQ(tool->GetFixedPoint(), F);
        keys = c.keys;
        // A move with no button down lets the tool find the handle under the pointer.
        // ChooseOperation then combines that handle with the modifiers, so the choice is checked
        // before any press.
        manager->OnMouseMove(0, c.from.x, c.from.y);
        EXPECT_EQ(tool->ChooseOperation(tool->GetDragMode()), c.op);
        manager->OnLButtonDown(1, c.from.x, c.from.y);
        manager->OnMouseMove(1, c.to.x, c.to.y);
        EXPECT_EQ(tool->GetOperation(), c.op);
        // Worked for "proportional": the pointer moves by 10 and 6, whose mean is 8, so the side
        // grows from 40 to 48. With the top-left corner held at (4,4) the dragged corner lands on
        // (52,52), not under the pointer at (54,50).
        EXPECT_EQ(QuadOf(tool), c.quad);
        EXPECT_EQ(tool->GetFixedPoint(), c.fixed);
        manager->OnLButtonUp(0, c.to.x, c.to.y);
        // The modifiers are let go only after the button, because a change of keys during a drag
        // changes the operation.
        keys = 0;
        EXPECT_EQ(QuadOf(tool), c.quad) << "the rendering keeps the quad";
        CString text;
        tool->GetPositionText(text);
        EXPECT_FALSE(text.IsEmpty());
    }
}

TEST_F(DeformTool, TipsFollowTheOperationChosen)
{
    CDeformMt* tool = Start();
    // Hovers at p with the modifiers k and fetches the text while keys still holds them, as the
    // tip depends on both. The result is copied into a std::string because text ends with the
    // lambda.
    auto tipAt = [&](UINT k, CPoint p) {
        keys = k;
        manager->OnMouseMove(0, p.x, p.y);
        CString text;
        tool->GetPositionText(text);
        keys = 0;
        return std::string(text.GetString());
    };
    EXPECT_NE(tipAt(kCtrl | kShift, {44, 44}).find("Drag to distort region along either adjacent edge"), std::string::npos);
    EXPECT_NE(tipAt(kCtrl | kAlt, {44, 44}).find("Drag; opposite corner mirrors movement"), std::string::npos);
    EXPECT_NE(tipAt(kShift, {34, 24}).find("15-degree steps"), std::string::npos);
}

TEST_F(DeformTool, ShiftSnapsAndReleasingItFreesTheRotationAtOnce)
{
    CDeformMt* tool = Start();
    // The free rotation to the same point, for comparison.
    Drag({{34, 24}, {34, 27}});
    const Quad free = QuadOf(tool);
    // The second drag must start from the same square as the first, otherwise the two quads could
    // not be compared.
    doc->Undo();
    EXPECT_EQ(Pixels(layer)[4 * kSize + 4], kRed);

    keys = kShift;
    // The events are sent one by one because the modifier has to change between the press and the
    // release.
    manager->OnMouseMove(0, 34, 24);
    manager->OnLButtonDown(1, 34, 24);
    manager->OnMouseMove(1, 34, 27);
    EXPECT_EQ(tool->GetOperation(), 9);
    EXPECT_NE(QuadOf(tool), free);
    keys = 0;
    // 16 is the Windows virtual key code of Shift. keys is cleared before the message is sent,
    // since the tool learns the modifiers from the key source and the message only makes it look
    // again.
    manager->OnKeyUp(16, 1, 0);
    EXPECT_EQ(tool->GetOperation(), 8);
    EXPECT_EQ(QuadOf(tool), free) << "without another mouse move";
    manager->OnLButtonUp(0, 34, 27);
}

TEST_F(DeformTool, CtrlTurnsACornerScaleIntoADistortionFromTheSameStart)
{
    CDeformMt* tool = Start();
    manager->OnMouseMove(0, 44, 44);
    manager->OnLButtonDown(1, 44, 44);
    manager->OnMouseMove(1, 52, 44);
    EXPECT_EQ(tool->GetOperation(), 2);
    keys = kCtrl;
    // 17 is the virtual key code of Control. No mouse move follows, so the key message alone has
    // to switch the operation.
    manager->OnKeyDown(17, 1, 0);
    EXPECT_EQ(tool->GetOperation(), 15);
    // The distortion starts from the quad as it was at the press. Had it continued from the scaled
    // quad, the top-right corner would still be at (52,4) instead of back at (44,4).
    EXPECT_EQ(QuadOf(tool), (Quad{CPoint(4, 44), CPoint(52, 44), CPoint(44, 4), CPoint(4, 4)}));
    manager->OnLButtonUp(0, 52, 44);
    keys = 0;
}

TEST_F(DeformTool, AMovedFixedPointStaysWhenTheRegionMoves)
{
    CDeformMt* tool = Start();
    Drag({{24, 24}, {30, 28}});
    EXPECT_EQ(tool->GetFixedPoint(), CPoint(30, 28));
    EXPECT_FALSE(doc->GetUndoStack()->CanUndo()) << "moving the fixed point renders nothing";
    // A fixed point nobody has moved travels with the region, as the "move" case above shows with
    // (24,24) going to (29,26). Once placed by hand it keeps its place while the corners shift by
    // (2,2).
    Drag({{8, 8}, {10, 10}});
    EXPECT_EQ(QuadOf(tool)[3], CPoint(6, 6));
    EXPECT_EQ(tool->GetFixedPoint(), CPoint(30, 28));
}

TEST_F(DeformTool, RotatedPixelsLandWhereTheCornersWentAndUndoIsOneStep)
{
    CDeformMt* tool = Start();
    // A second window of the document receives the tool's own notices too.
    doc->AddView(&second);
    const auto before = Pixels(layer);
    // A quarter turn clockwise: the red top-left quarter goes top-right.
    Drag({{34, 24}, {24, 34}});
    // The samples lie 14 pixels from the centre on both axes, well away from the colour borders,
    // so blending there cannot disturb them. The turn takes an offset (x,y) to (-y,x): the red
    // pixel (10,10), offset (-14,-14), arrives at offset (14,-14), which is (38,10).
    EXPECT_EQ(Pixel(layer, 38, 10), kRed);
    EXPECT_EQ(Pixel(layer, 10, 10), kWhite);
    EXPECT_EQ(Pixel(layer, 10, 38), kWhite);
    // Two further drags render again from the copy, still one step.
    Drag({{8, 8}, {10, 9}});
    Drag({{8, 8}, {6, 7}});
    EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString("Deform"));
    const auto after = Pixels(layer);
    // A single Undo has to take back all three drags. CanUndo being false afterwards shows that
    // none of them left a step of its own.
    doc->Undo();
    EXPECT_EQ(Pixels(layer), before);
    EXPECT_FALSE(doc->GetUndoStack()->CanUndo());
    doc->Redo();
    EXPECT_EQ(Pixels(layer), after);
    (void)tool;
}

TEST_F(DeformTool, ANewResamplingRendersAgainWithoutAStep)
{
    CDeformMt* tool = Start();
    // The angle is about 35 degrees, so the samples fall between pixels and the two resampling
    // methods give different results. A quarter turn would map pixel onto pixel and could hide the
    // change.
    Drag({{34, 24}, {34, 31}});
    const auto bilinear = Pixels(layer);
    RecordedProgress progress;
    // Installed after the drag and removed right after the change, so it records only the
    // rendering that SetResampling starts.
    progress.Install();
    tool->SetResampling(CDeformMt::RESAMPLE_NEAREST);
    progress.Uninstall();
    EXPECT_NE(Pixels(layer), bilinear);
    // The rendering shows its progress in percent.
    EXPECT_EQ(progress.texts, std::vector<std::string>{"Deforming..."});
    // Checked first, because back() on an empty vector is undefined.
    ASSERT_FALSE(progress.steps.empty());
    EXPECT_EQ(progress.steps.back(), std::make_pair(100, 100));
    EXPECT_EQ(progress.ends, 1);
    // One Undo returns to the picture before the drag, not to the bilinear rendering, so the
    // second rendering belongs to the same step.
    doc->Undo();
    EXPECT_FALSE(doc->GetUndoStack()->CanUndo());
    EXPECT_EQ(Pixel(layer, 4, 4), kRed);
    EXPECT_EQ(Pixel(layer, 30, 30), kWhite);
}

// Without a selection the region is the layer's content: moving it moves
// just that content, pixel for pixel, with the layer mask alongside.
TEST_F(DeformTool, MovingContentSmallerThanTheLayerKeepsItsSize)
{
    // The layer starts fully transparent, so its content is only the square drawn next.
    layer = AddLayer(true, 0x00FFFFFF);
    // A 48 x 48 square at (8, 8) whose pixels name their place.
    for (int y = 8; y < 56; ++y)
        for (int x = 8; x < 56; ++x)
            Pixel(layer, x, y) = 0xFF000000u | uint32_t(x) << 8 | uint32_t(y);
    ASSERT_TRUE(layer->CreateMask(CLayer::kMaskRevealAll, nullptr));
    RasterSurface& mask = layer->GetMask()->surface;
    // One mask byte differs from the rest and marks the square's top-left pixel, so the mask's
    // movement can be followed as well.
    mask.pixels[8 * GetSurfaceStride(&mask) + 8] = 9;
    CDeformMt* tool = Install(std::make_unique<CDeformMt>());
    ASSERT_EQ(QuadOf(tool)[3], CPoint(8, 8));
    Drag({{12, 12}, {17, 15}});  // inside, away from the fixed point
    // The drag moves by (5,3), so the bounds go from (8,8,56,56) to (13,11,61,59), with the right
    // and bottom sides excluded.
    EXPECT_EQ(layer->GetContentBounds(CLayer::kPlaneImage, false), CRect(13, 11, 61, 59));
    // Rendering may leave the layer at another position, so canvas coordinates are turned into
    // layer coordinates by subtracting it.
    const CPoint at = layer->GetPosition();
    for (int y = 8; y < 56; ++y)
        for (int x = 8; x < 56; ++x)
            ASSERT_EQ(Pixel(layer, x + 5 - at.x, y + 3 - at.y), 0xFF000000u | uint32_t(x) << 8 | uint32_t(y))
                << x << "," << y;
    const RasterSurface& moved = layer->GetMask()->surface;
    EXPECT_EQ(moved.pixels[(11 - at.y) * GetSurfaceStride(&moved) + 13 - at.x], 9);
}

TEST_F(DeformTool, NothingToDeformHasNoHandlesAndALeavingLayerIsDropped)
{
    // Every pixel is transparent and nothing is selected, so there is no content to take a region
    // from.
    AddLayer(true, 0);
    CDeformMt* tool = Install(std::make_unique<CDeformMt>());
    EXPECT_FALSE(tool->HasRegion());
    Drag({{10, 10}, {20, 20}});
    EXPECT_FALSE(doc->GetUndoStack()->CanUndo());

    CLayer* red = AddLayer(false, kRed);
    // SelectLayer takes an index, so the new layer is looked up by its pointer.
    for (int i = 0; i < doc->GetLayerCount(); ++i)
        if (doc->GetLayer(i) == red)
            doc->SelectLayer(i);
    doc->SetSelection(CCrestollDoc::NewCanvasSelection(kSize, kSize));
    doc->GetSelection()->SetRect(CRect(4, 4, 45, 45));
    tool->OnUpdate(nullptr, 0, nullptr);
    ASSERT_TRUE(tool->HasRegion());
    // Gone before any notice reaches the tool: it renders nothing.
    doc->RemoveLayer(red).reset();
    // The tool still has its region from the OnUpdate above, while reset has already destroyed the
    // layer that RemoveLayer returned. The press must notice this before anything is drawn.
    Drag({{8, 8}, {13, 10}});
    EXPECT_FALSE(doc->GetUndoStack()->CanUndo());
}

}  // namespace

namespace {

TEST_F(DeformTool, HandleCursorsPointTheWayTheHandleMoves)
{
    CDeformMt* tool = Start();
    // The square: corners point along the diagonals, edges across them.
    const int classes[10] = {0, 0, 2, 1, 4, 3, 3, 4, 1, 2};
    // Opposite handles share a class, as a direction and its reverse need the same cursor: 2 and
    // 9, 3 and 8, 4 and 7, 5 and 6. Handles 0 and 1 have no direction and give 0.
    for (int handle = 0; handle <= 9; ++handle)
        EXPECT_EQ(tool->GetDirectionClass(handle), classes[handle]) << handle;
    const struct {
        int op, cls, id;
    } cases[] = {{0, 2, 0},     {1, 0, 382},   {2, 1, 1035},  {3, 4, 1039}, {4, 2, 1046}, {5, 3, 1030},
                 {6, 1, 1036},  {7, 3, 1021},  {8, 0, 1029},  {9, 0, 1049}, {10, 0, 1026}, {11, 0, 1027},
                 {14, 0, 1047}, {18, 0, 1023}, {2, 0, 0}};
    // An id of 0 means no cursor: operation 0 has none whatever the class, and a corner scale (2)
    // has none without a direction. Moving, rotating and the operations above them give an id even
    // for class 0.
    for (const auto& c : cases)
        EXPECT_EQ(DeformCursorId(c.op, c.cls), c.id) << c.op << " " << c.cls;
}

TEST(ToolCursors, EveryResourceCursorTheToolsNameIsDrawn)
{
    TestApp();
    std::vector<int> ids = {IDC_TOOL_HAND, IDC_TOOL_HAND_GRIP, IDC_TOOL_ZOOM,   IDC_TOOL_FILL, IDC_TOOL_SHAPE,
                            IDC_TOOL_REFUSED, IDC_TOOL_DEFORM_MOVE, IDC_TOOL_GRADIENT, IDC_TOOL_DROPPER};
    // Each operation is asked for in all four directions, 72 ids in all. Ids may repeat, which
    // does no harm here.
    for (int op = 1; op <= 18; ++op)
        for (int cls = 1; cls <= 4; ++cls)
            ids.push_back(DeformCursorId(op, cls));
    for (int id : ids) {
        QCursor cursor;
        EXPECT_TRUE(LoadToolCursor(id, &cursor)) << id;
    }
    // The hands are the same whoever asks: panning and dragging an outline.
    QCursor hand;
    ASSERT_TRUE(LoadToolCursor(IDC_TOOL_HAND, &hand));
    EXPECT_EQ(hand.shape(), Qt::OpenHandCursor);
}

}  // namespace
