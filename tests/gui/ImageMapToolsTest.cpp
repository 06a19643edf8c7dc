// The image-map tools in a view: hot spots drawn, picked, moved, reshaped
// and deleted with the mouse and keys, each change one undo step; the hit
// test at high zoom; the hot spot being edited forgotten when its document
// is no longer the one shown; hot spots saved and opened again.
#include <QAction>
#include <QMenu>

#include <string>
#include <vector>

#include "GuiTestApp.h"
#include "ToolTestSupport.h"
#include "document/ImageMap.h"
#include "document/UndoStack.h"
#include "platform/ui/CmdUI.h"
#include "tools/ImageMapCircleMt.h"
#include "tools/ImageMapPolygonMt.h"
#include "tools/ImageMapRectMt.h"
#include "tools/ImageMapSelectMt.h"

namespace {

constexpr UINT kDelete = CImageMapSelectMt::kVkDelete;

// Answers the hot-spot menu without showing it.
class MenuRecordingSelectMt : public CImageMapSelectMt {
public:
    // Command id and text of each action, in menu order, so one comparison covers ids, texts and
    // order.
    std::vector<std::pair<UINT, std::string>> items;

protected:
    void TrackContextMenu(QMenu& menu, const QPoint&) override
    {
        // Id and text are copied out here because the test reads them after the call, when it no
        // longer has the menu to ask.
        for (QAction* action : menu.actions())
            items.emplace_back(TUIGetCommandId(action), action->text().toStdString());
    }
};

// A view at a fixed zoom with no offset.
class ZoomedSite : public ToolTestView {
public:
    explicit ZoomedSite(int zoom) : m_zoom(zoom) {}
    // The integer division drops the position inside an image pixel: at zoom 16 the client points
    // 16 to 31 all give image pixel 1.
    CPoint ClientToImage(CPoint p) const override { return CPoint(p.x / m_zoom, p.y / m_zoom); }
    // Gives the top left client pixel of an image pixel, so 1 becomes 16 at zoom 16. Converting a
    // client point to the image and back therefore may move it up and left by up to 15.
    CPoint ImageToClient(CPoint p) const override { return CPoint(p.x * m_zoom, p.y * m_zoom); }

private:
    // Client pixels per image pixel. It must not be 0, since ClientToImage() divides by it.
    int m_zoom;
};

class ImageMapTools : public ToolFixture {
protected:
    void SetUp() override
    {
        // Qt allows no widget before its application object exists, so this comes ahead of the
        // fixture's own set-up.
        TestApp();
        ToolFixture::SetUp();
        AddLayer(false, 0xFFFFFFFF);
        // Clearing the stack and the modified flag after the layer is added lets the tests count
        // undo steps and read IsModified() for their own actions alone.
        doc->GetUndoStack()->ClearAll();
        doc->SetModifiedFlag(FALSE);
    }

    void Click(CPoint p, UINT flags = 0)
    {
        // The move comes first, as with a real mouse, so the tool has seen what lies under the
        // point before the button goes down. Bit 1 is added for the press and is gone again at the
        // release.
        manager->OnMouseMove(flags, p.x, p.y);
        manager->OnLButtonDown(flags | 1, p.x, p.y);
        manager->OnLButtonUp(flags, p.x, p.y);
    }

    // The result is good only until the list changes. Undo puts other hot-spot objects in place,
    // so the tests call Map() again afterwards and keep no pointer.
    CImageMap* Map(int i) const { return doc->GetImageMap(i); }
    std::string UndoName() const { return doc->GetUndoStack()->GetUndoName().GetString(); }

    // Two hot spots drawn with the rectangle and circle tools.
    void DrawRectAndCircle(const CRect& rect, const CRect& circleBox)
    {
        // Leaves the rectangle at index 0 and the circle above it at index 1, as two undo steps,
        // with the circle tool still installed. The circle box should be square, because the tool
        // cuts it to its shorter side.
        Install(std::make_unique<CImageMapRectMt>());
        Drag({rect.TopLeft(), rect.BottomRight()});
        Install(std::make_unique<CImageMapCircleMt>());
        Drag({circleBox.TopLeft(), circleBox.BottomRight()});
    }
};

TEST_F(ImageMapTools, RectangleAndCircleDragsAddHotspotsAndEmptyOnesAreDiscarded)
{
    Install(std::make_unique<CImageMapRectMt>());
    // Drawn from the lower right to the upper left, so the bounds have to be put in order: (30,
    // 20) to (10, 10) becomes (10, 10, 30, 20).
    Drag({{30, 20}, {10, 10}});
    ASSERT_EQ(doc->GetImageMapCount(), 1);
    EXPECT_EQ(Map(0)->GetShape(), CImageMap::kRectangle);
    EXPECT_EQ(Map(0)->m_rcBounds, CRect(10, 10, 30, 20));
    EXPECT_EQ(UndoName(), "New Image Map");
    EXPECT_TRUE(doc->IsModified());

    // Ctrl squares the rectangle.
    Drag({{40, 40}, {60, 50}}, ToolManager::KEY_CONTROL);
    ASSERT_EQ(doc->GetImageMapCount(), 2);
    // The drag was 20 wide and 10 high. The test asks for equal sides and leaves open which of the
    // two lengths wins.
    EXPECT_EQ(Map(1)->m_rcBounds.Width(), Map(1)->m_rcBounds.Height());

    // A drag without width makes nothing and no step.
    const int steps = doc->GetUndoStack()->GetUndoCount();
    Drag({{5, 5}, {5, 30}});
    EXPECT_EQ(doc->GetImageMapCount(), 2);
    EXPECT_EQ(doc->GetUndoStack()->GetUndoCount(), steps);

    struct Case {
        CPoint from, to;
        CRect box;
    };
    // The circle's square takes the shorter side and never passes the left
    // or top edge of the canvas.
    const Case circles[] = {
        {{40, 40}, {50, 60}, {40, 40, 50, 50}},
        {{3, 10}, {-20, -20}, {0, 7, 3, 10}},
        {{20, 5}, {40, -30}, {15, 0, 20, 5}},
    };
    // In the first case the drag is 10 wide and 20 high, so the side is 10. In the second it goes
    // 23 left and 30 up, but only 3 columns lie left of x = 3, so the side shrinks to 3 and the
    // box is (0, 7, 3, 10).
    Install(std::make_unique<CImageMapCircleMt>());
    for (const Case& c : circles) {
        const int before = doc->GetImageMapCount();
        Drag({c.from, c.to});
        ASSERT_EQ(doc->GetImageMapCount(), before + 1);
        // New hot spots go to the end of the list, so the old count is the index of the new one.
        CImageMap* circle = Map(before);
        EXPECT_EQ(circle->GetShape(), CImageMap::kCircle);
        EXPECT_EQ(circle->m_rcBounds, c.box) << c.from.x << "," << c.from.y;
    }

    // Two rectangles and three circles make five hot spots. One undo takes back just the last
    // circle, which shows that each drag is its own step.
    doc->Undo();
    EXPECT_EQ(doc->GetImageMapCount(), 4);
}

TEST_F(ImageMapTools, TwoClickPolygonHasThreePointsAndIsHitOnlyNearItsSegment)
{
    auto* tool = Install(std::make_unique<CImageMapPolygonMt>());
    Click({10, 10});
    // The hot spot is in the document from the first click on, and later clicks extend it. Its
    // undo step therefore exists before the shape is finished.
    ASSERT_EQ(doc->GetImageMapCount(), 1);
    EXPECT_EQ(UndoName(), "New Image Map");
    Click({40, 40});
    // The right button ends the polygon without adding a vertex and lets go of it.
    manager->OnRButtonDown(0, 40, 40);
    EXPECT_EQ(tool->GetCurrentHotspot(), nullptr);
    ASSERT_EQ(doc->GetImageMapCount(), 1);
    const std::vector<CPoint> points = GetHotspotPoints(*Map(0));
    // Ending the polygon appends a copy of the first point, so two clicks give three points.
    EXPECT_EQ(points, (std::vector<CPoint>{{10, 10}, {40, 40}, {10, 10}}));
    // The right and bottom of a CRect lie outside it, so the largest vertex coordinate 40 gives
    // 41.
    EXPECT_EQ(Map(0)->m_rcBounds, CRect(10, 10, 41, 41));

    struct Case {
        CPoint at;
        bool hit;
    };
    // Distances from the line y = x: 4.2, 0, 7.1 and 5.7 pixels; the last
    // point lies on the line but outside the bounds.
    const Case cases[] = {{{28, 22}, true}, {{25, 25}, true}, {{30, 20}, false}, {{36, 28}, true}, {{5, 5}, false}};
    // The distance is |x - y| / 1.414. (36, 28) is 5.7 away and hits while (30, 20) is 7.1 away
    // and misses, so the tolerance lies between these two values.
    for (const Case& c : cases)
        EXPECT_EQ(CBaseImageMapMt::HitTest(*Map(0), c.at, view), c.hit) << c.at.x << "," << c.at.y;

    // A double-click ends a polygon; the vertex of its first click stays.
    Click({10, 50});
    Click({30, 50});
    Click({20, 60});
    // The double-click lands on the vertex its first click has just set. It must not add that
    // point again, or the list below would hold (20, 60) twice.
    manager->OnLButtonDblClk(1, 20, 60);
    ASSERT_EQ(doc->GetImageMapCount(), 2);
    EXPECT_EQ(GetHotspotPoints(*Map(1)), (std::vector<CPoint>{{10, 50}, {30, 50}, {20, 60}, {10, 50}}));
    EXPECT_TRUE(CBaseImageMapMt::HitTest(*Map(1), {20, 53}, view));
    // This point is inside the bounds and only 4.2 pixels from the left edge, yet it misses: a
    // polygon with an area is hit inside its outline, without the tolerance a bare segment gets.
    EXPECT_FALSE(CBaseImageMapMt::HitTest(*Map(1), {12, 58}, view));
}

TEST_F(ImageMapTools, PolygonOfOneClickIsRemovedWhenTheToolChanges)
{
    Install(std::make_unique<CImageMapPolygonMt>());
    Click({20, 20});
    ASSERT_EQ(doc->GetImageMapCount(), 1);
    // Installing another tool ends the one before it. A single vertex makes no shape, so the hot
    // spot that the first click put into the document has to go again.
    Install(std::make_unique<CImageMapRectMt>());
    EXPECT_EQ(doc->GetImageMapCount(), 0);
}

TEST_F(ImageMapTools, TopmostHotspotIsPickedMovedAndTheMoveUndone)
{
    DrawRectAndCircle({10, 10, 30, 30}, {20, 20, 40, 40});
    // Both shapes contain this point; it is 7.1 from the circle's centre (30, 30) with radius 10.
    // The circle wins because it was added last and lies on top.
    EXPECT_EQ(CBaseImageMapMt::HitHotspot({25, 25}), Map(1));
    EXPECT_EQ(CBaseImageMapMt::HitHotspot({12, 12}), Map(0));
    // Inside the circle's box but outside the circle.
    EXPECT_EQ(CBaseImageMapMt::HitHotspot({39, 21}), nullptr);

    auto* tool = Install(std::make_unique<CImageMapSelectMt>());
    // One drag both picks and moves: the press takes the topmost hot spot, and the offset (10, 5)
    // turns (20, 20, 40, 40) into (30, 25, 50, 45).
    Drag({{25, 25}, {35, 30}});
    EXPECT_EQ(tool->GetCurrentHotspot(), Map(1));
    EXPECT_EQ(Map(1)->m_rcBounds, CRect(30, 25, 50, 45));
    EXPECT_EQ(Map(0)->m_rcBounds, CRect(10, 10, 30, 30));
    EXPECT_EQ(UndoName(), "Edit Image Map");

    // Moved against the canvas edge, the box keeps its size inside it.
    Drag({{40, 35}, {90, 35}});
    // A move by 50 would put the right edge at 100. It stops at the canvas edge 64, and the left
    // edge follows at 64 - 20 = 44.
    EXPECT_EQ(Map(1)->m_rcBounds, CRect(44, 25, 64, 45));

    doc->Undo();
    doc->Undo();
    // Undo swaps in another list of hot spots, so a pointer the tool kept would refer to an object
    // that is no longer in the document.
    EXPECT_EQ(tool->GetCurrentHotspot(), nullptr) << "undo replaced the list";
    EXPECT_EQ(Map(1)->m_rcBounds, CRect(20, 20, 40, 40));
}

TEST_F(ImageMapTools, DeleteKeyRemovesThePickedHotspotAndUndoRestoresIt)
{
    DrawRectAndCircle({10, 10, 30, 30}, {40, 40, 60, 60});
    // Set directly, without an undo step of its own. The delete step has to save the whole hot
    // spot as it is at that moment for the link to come back below.
    Map(0)->m_strLink = "http://a.example/";
    auto* tool = Install(std::make_unique<CImageMapSelectMt>());
    manager->OnKeyDown(kDelete, 1, 0);
    EXPECT_EQ(doc->GetImageMapCount(), 2) << "nothing picked";

    Click({20, 20});
    ASSERT_EQ(tool->GetCurrentHotspot(), Map(0));
    // Drops the hints that picking has sent, so that the one found below comes from the deletion.
    view.hints.clear();
    manager->OnKeyDown(kDelete, 1, 0);
    ASSERT_EQ(doc->GetImageMapCount(), 1);
    EXPECT_EQ(tool->GetCurrentHotspot(), nullptr);
    EXPECT_EQ(UndoName(), "Delete Image Map");
    EXPECT_NE(std::find(view.hints.begin(), view.hints.end(), DWORD(0x2)), view.hints.end());

    doc->Undo();
    ASSERT_EQ(doc->GetImageMapCount(), 2);
    // The hot spot returns to index 0, below the circle, and not to the end of the list; the index
    // is also the stacking order.
    EXPECT_EQ(Map(0)->m_rcBounds, CRect(10, 10, 30, 30));
    EXPECT_EQ(std::string(Map(0)->m_strLink.GetString()), "http://a.example/");
    EXPECT_EQ(Map(1)->GetShape(), CImageMap::kCircle);
}

TEST_F(ImageMapTools, CircleTopHandleDraggedPastTheCanvasTopKeepsTheCircleInside)
{
    Install(std::make_unique<CImageMapCircleMt>());
    Drag({{44, 30}, {60, 46}});
    ASSERT_EQ(Map(0)->m_rcBounds, CRect(44, 30, 60, 46));
    auto* tool = Install(std::make_unique<CImageMapSelectMt>());
    Click({52, 38});
    ASSERT_EQ(tool->GetCurrentHotspot(), Map(0));
    // Handle 1 sits in the middle of the top edge, at x = (44 + 60) / 2 = 52 and y = 30. A move
    // without a button finds it, and the circle must already be picked for its handles to count.
    manager->OnMouseMove(0, 52, 30);
    ASSERT_EQ(tool->GetDragMode(), CBaseImageMapMt::MODE_OVER_HANDLE);
    ASSERT_EQ(tool->GetHotHandle(), 1);
    // The top edge stops at y = 0, which makes the side 46. Centred on x = 52 the box would span
    // 29 to 75, and taking 11 off each side gives 40 to 64.
    Drag({{52, 30}, {52, -50}});
    // Side 46 from the bottom edge would reach x = 75; shrunk by the
    // overshoot of 11 on both sides and pulled down by 22.
    EXPECT_EQ(Map(0)->m_rcBounds, CRect(40, 22, 64, 46));

    // The corners are no handles of a circle.
    Click({52, 34});
    manager->OnMouseMove(0, 40, 22);
    EXPECT_NE(tool->GetDragMode(), CBaseImageMapMt::MODE_OVER_HANDLE);
}

TEST_F(ImageMapTools, UndoOfPolygonVertexDragRestoresTheVertex)
{
    Install(std::make_unique<CImageMapPolygonMt>());
    Click({10, 10});
    Click({40, 10});
    Click({40, 40});
    manager->OnRButtonDown(0, 40, 40);
    const std::vector<CPoint> drawn{{10, 10}, {40, 10}, {40, 40}, {10, 10}};
    ASSERT_EQ(GetHotspotPoints(*Map(0)), drawn);

    auto* tool = Install(std::make_unique<CImageMapSelectMt>());
    // Inside the triangle and away from its vertices, so this click picks the polygon and moves
    // nothing. The vertex drag below needs a picked polygon.
    Click({35, 20});
    ASSERT_EQ(tool->GetCurrentHotspot(), Map(0));
    Drag({{40, 40}, {50, 55}});
    EXPECT_EQ(GetHotspotPoints(*Map(0)), (std::vector<CPoint>{{10, 10}, {40, 10}, {50, 55}, {10, 10}}));
    EXPECT_EQ(Map(0)->m_rcBounds, CRect(10, 10, 51, 56));

    // Vertex 0 takes the closing copy with it.
    Click({35, 20});
    Drag({{10, 10}, {5, 12}});
    EXPECT_EQ(GetHotspotPoints(*Map(0)).front(), CPoint(5, 12));
    EXPECT_EQ(GetHotspotPoints(*Map(0)).back(), CPoint(5, 12));

    // Two undos for two vertex drags reach the drawn shape, so the clicks that picked the polygon
    // have left no steps of their own.
    doc->Undo();
    doc->Undo();
    EXPECT_EQ(GetHotspotPoints(*Map(0)), drawn);
}

TEST_F(ImageMapTools, RightClickPicksTheHotspotAndOffersItsMenu)
{
    DrawRectAndCircle({10, 10, 30, 30}, {20, 20, 40, 40});
    auto* tool = Install(std::make_unique<MenuRecordingSelectMt>());
    manager->OnRButtonDown(0, 50, 50);
    EXPECT_TRUE(tool->items.empty()) << "no hot spot there";

    // The pointer is moved over the hot spot first, as a real mouse would be, and the right press
    // then picks the topmost of the two shapes.
    manager->OnMouseMove(0, 25, 25);
    manager->OnRButtonDown(0, 25, 25);
    EXPECT_EQ(tool->GetCurrentHotspot(), Map(1));
    const std::vector<std::pair<UINT, std::string>> menu{
        {32965, "Properties..."}, {32966, "Delete"},      {32967, "Bring to front"},
        {32968, "Send to back"},  {32969, "Forward one"}, {32970, "Back one"}};
    EXPECT_EQ(tool->items, menu);
}

TEST_F(ImageMapTools, PickedHotspotIsForgottenWhenItsDocumentIsNoLongerShown)
{
    DrawRectAndCircle({10, 10, 30, 30}, {40, 40, 60, 60});
    auto* tool = Install(std::make_unique<CImageMapSelectMt>());
    Click({20, 20});
    ASSERT_EQ(tool->GetCurrentHotspot(), Map(0));

    CCrestollDoc other;
    other.SetSize(kSize, kSize);
    ToolTestView otherView;
    other.AddView(&otherView);
    // The first view gains the activation and the second loses it.
    manager->ActivateView(TRUE, &otherView, &view);
    EXPECT_EQ(tool->GetCurrentHotspot(), nullptr);
    // The direct call and the Delete key both have to do nothing now. A stale pointer here would
    // act on a hot spot of a document that is not shown.
    tool->DeleteCurrentHotspot();
    manager->OnKeyDown(kDelete, 1, 0);
    EXPECT_EQ(doc->GetImageMapCount(), 2);

    manager->ActivateView(TRUE, &view, &otherView);
    EXPECT_EQ(tool->GetCurrentHotspot(), nullptr) << "the window's deactivation let go of it";
    // otherView is destroyed before other, as it was declared later. Removing it first keeps the
    // document from holding a pointer to a dead view.
    other.RemoveView(&otherView);
}

TEST(ImageMapHitTest, SquaredDistancesHoldAtHighZoom)
{
    // At 16:1 a 3000-pixel circle is 48,000 client pixels wide.
    ZoomedSite site(16);
    CImageMap circle(CImageMap::kCircle);
    circle.m_rcBounds = CRect(0, 0, 3000, 3000);
    CImageMap line(CImageMap::kPolygon);
    line.AddPoint(CPoint(0, 0));
    line.AddPoint(CPoint(3000, 2999));
    // The points are added by hand here, not by a tool, and the hit test also looks at the bounds,
    // so they have to be brought up to date.
    line.UpdateBounds();
    struct Case {
        const CImageMap* hotspot;
        CPoint client;
        bool hit;
    };
    const Case cases[] = {
        {&circle, {24000, 24000}, true},
        {&circle, {47000, 24000}, true},
        {&circle, {1000, 1000}, false},
        {&circle, {47990, 47990}, false},
        {&line, {40000, 39990}, true},
        {&line, {40000, 39950}, false},
    };
    // In client pixels the squared diameter is 48,000 x 48,000 = 2.3 billion, more than a signed
    // 32-bit integer holds. At x = 40000 the line runs at y = 39986.7, so 39990 is 2.4 pixels away
    // and hits, while 39950 is 26 away and misses.
    for (const Case& c : cases)
        EXPECT_EQ(CBaseImageMapMt::HitTest(*c.hotspot, c.client, site), c.hit) << c.client.x << "," << c.client.y;
}

TEST_F(ImageMapTools, HotspotsMadeWithTheToolsSaveAndOpenUnchanged)
{
    DrawRectAndCircle({10, 10, 30, 30}, {40, 40, 60, 60});
    Install(std::make_unique<CImageMapPolygonMt>());
    Click({5, 40});
    Click({25, 45});
    Click({15, 60});
    // Ends the polygon before saving, so the closing point is part of what goes into the file.
    manager->OnRButtonDown(0, 15, 60);
    Map(0)->m_strLink = "http://example.org/a";
    Map(2)->m_strAltText = "triangle";
    ASSERT_EQ(doc->GetImageMapCount(), 3);

    const std::string path = m_folder + "/maps.vkp";
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    CCrestollDoc loaded;
    ASSERT_TRUE(loaded.OnOpenDocument(path.c_str()));
    ASSERT_EQ(loaded.GetImageMapCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const CImageMap* a = Map(i);
        const CImageMap* b = loaded.GetImageMap(i);
        EXPECT_EQ(b->GetShape(), a->GetShape());
        EXPECT_EQ(b->m_rcBounds, a->m_rcBounds);
        EXPECT_EQ(GetHotspotPoints(*b), GetHotspotPoints(*a));
        // Just the first hot spot has a link and just the last an alternative text, so the loop
        // also shows that empty strings stay empty and that no text moves to a neighbour.
        EXPECT_EQ(std::string(b->m_strLink.GetString()), a->m_strLink.GetString());
        EXPECT_EQ(std::string(b->m_strAltText.GetString()), a->m_strAltText.GetString());
    }
}

}  // namespace
