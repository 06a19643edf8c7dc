/*
 * Synthetic mouse and key events go to a layer list and a frame strip, and the checks read the
 * notifications their parent recorded. ListParent copies each notification and also answers the
 * strip's question about the current frame. Timers of the list are not waited for: a test calls
 * OnTimer with the timer's number at the moment it should fire. Each list test builds its own
 * LayersFixture as a local, so its record starts empty. The list only announces a drop, while the
 * strip also moves its own cells.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

#include "support/ControlTestSupport.h"
#include "shell/ListCtrlEx.h"
#include "shell/PreviewList.h"

namespace {

// Holds plain values, so a test can still read them after the sender's notification struct is
// gone.
struct Seen {
    UINT code;
    int item;
    // Index from the target part of the notification: the drop place for a move, the item under
    // the mouse for a hover.
    int target;
    DWORD on;
    BYTE selected;
};

// Keeps a copy of every list notification; answers the current-frame
// question with `current`.
class ListParent : public RecordingDialog {
public:
    std::vector<Seen> notes;
    std::vector<QMenu*> menus;
    // The strip asks for this before it steps with the arrow keys or extends a run with Shift, so
    // tests set it first.
    int current = 0;

    std::vector<UINT> Codes() const
    {
        std::vector<UINT> out;
        for (const Seen& s : notes)
            out.push_back(s.code);
        return out;
    }

protected:
    bool event(QEvent* e) override
    {
        // Notifications are recorded and still passed on to the base class. The question about the
        // current frame ends here, because its result has to be the one set in this handler.
        if (e->type() == LumarboMessageEvent::EventType()) {
            auto* m = static_cast<LumarboMessageEvent*>(e);
            if (m->message() == WM_NOTIFY) {
                const auto* nm = reinterpret_cast<const NMLISTCTRLEX*>(m->lParam());
                notes.push_back({nm->hdr.code, nm->item.nIndex, nm->target.nIndex, nm->item.dwOn, nm->item.bSelected});
                if (nm->pMenu)
                    menus.push_back(nm->pMenu);
            } else if (m->message() == WM_PREVIEWLIST_GETCURRENT) {
                m->SetResult(current);
                return true;
            }
        }
        return RecordingDialog::event(e);
    }
};

void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // As in Qt, a release no longer counts its own button as held. A move reports no button at
    // all, so a drag in these tests depends on what the control remembered from the press.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton : button;
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), type == QEvent::MouseMove ? Qt::NoButton : button,
                  held, mods);
    QCoreApplication::sendEvent(w, &e);
}

void Key(QWidget* w, int key)
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Three layers in a list 150 x 120: rows from the top are items 2, 1, 0.
struct AppFirst {
    // As a base class this is built before the members of LayersFixture. The application therefore
    // exists before ListParent and the list, since Qt allows no widget without one.
    AppFirst() { TestApp(); }
};

struct LayersFixture : AppFirst {
    ListParent parent;
    CListCtrlEx* list = new CListCtrlEx;
    LayersFixture()
    {
        parent.resize(200, 200);
        list->Create(0, RECT{0, 0, 220, 120}, &parent, 1001);
        list->SetIconColumns(3);
        list->SetStateIcons(3);
        // The third argument is the set of icon bits that are on, bit 0 for the first column; the
        // toggle test reads it back as dwOn.
        list->AddItem(0, "Background", 0x1, 0x0);
        list->AddItem(1, "Shadow", 0x3, 0x1);
        list->AddItem(2, "Title", 0x5, 0x2);
        parent.show();
    }
    // Presses on the name of the item at row y, holds past the drag delay,
    // moves to toY and releases there.
    void Drag(int y, int toY)
    {
        // The press only starts timer 0. Calling its handler here stands for the delay running
        // out, so that the following move counts as a drag. Rows lie 24 apart, so y 12, 36 and 60
        // hit items 2, 1 and 0.
        Mouse(list, QEvent::MouseButtonPress, QPoint(100, y));
        list->OnTimer(0);
        Mouse(list, QEvent::MouseMove, QPoint(100, toY));
        Mouse(list, QEvent::MouseButtonRelease, QPoint(100, toY));
    }
};

}  // namespace

TEST(ListCtrlEx, DropPositionsGiveMoves)
{
    struct Case {
        const char* what;
        int y, toY;
        // Expected pairs of item and target. A drop is a gap between rows, and the gap above item
        // i counts as i + 1. When the gap lies above the dragged item, one is taken off because
        // the item leaves its old place: item 1 dropped at gap 2 gives 2 - 1 = 1, which is still
        // announced. Gap 1, just below item 1, announces nothing, and item 2 dropped at gap 0
        // keeps target 0.
        std::vector<std::pair<int, int>> moves;
    } const cases[] = {
        {"bottom above top: target 3 less one", 60, 2, {{0, 2}}},
        {"just below itself", 36, 47, {}},
        {"just above itself", 36, 25, {{1, 1}}},
        {"top to the bottom", 12, 70, {{2, 0}}},
        {"held without moving", 36, 36, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new list and parent for each case keep the moves of one case out of the next.
        LayersFixture f;
        f.Drag(c.y, c.toY);
        std::vector<std::pair<int, int>> moves;
        for (const Seen& s : f.parent.notes)
            if (s.code == LCXN_MOVE)
                moves.emplace_back(s.item, s.target);
        EXPECT_EQ(moves, c.moves);
        EXPECT_FALSE(f.list->IsDragging());
        EXPECT_EQ(f.list->GetItemCount(), 3);  // the controller rebuilds the list
    }
}

TEST(ListCtrlEx, ReleaseWithoutAPositionOrOutsideMovesNothing)
{
    LayersFixture f;
    // The first press is released without a move, so there is no drop position to announce.
    Mouse(f.list, QEvent::MouseButtonPress, QPoint(100, 60));
    f.list->OnTimer(0);
    Mouse(f.list, QEvent::MouseButtonRelease, QPoint(100, 60));  // no move event came
    Mouse(f.list, QEvent::MouseButtonPress, QPoint(100, 60));
    f.list->OnTimer(0);
    Mouse(f.list, QEvent::MouseMove, QPoint(100, 10));
    Mouse(f.list, QEvent::MouseMove, QPoint(100, -30));  // above: auto-scroll
    EXPECT_TRUE(f.list->IsTimerRunning(1));
    // The position found at y 10, above the top row, is kept while the mouse is outside. The
    // release there must still not use it.
    EXPECT_EQ(f.list->GetDropTarget(), 3);
    Mouse(f.list, QEvent::MouseButtonRelease, QPoint(100, -30));
    EXPECT_FALSE(f.list->IsTimerRunning(1));
    for (const Seen& s : f.parent.notes)
        EXPECT_NE(s.code, UINT(LCXN_MOVE));
}

TEST(ListCtrlEx, IconToggleCopiesOldBitsAndInactiveNamesDoNothing)
{
    LayersFixture f;
    // Inactive affects the name only: the icon of this item still toggles below, while a press on
    // its name neither starts the drag delay nor selects.
    f.list->GetItem(1)->bInactive = true;
    Mouse(f.list, QEvent::MouseButtonPress, QPoint(5, 36));  // visible icon of item 1
    Mouse(f.list, QEvent::MouseButtonRelease, QPoint(5, 36));
    ASSERT_EQ(f.parent.Codes(), std::vector<UINT>{LCXN_TOGGLEICON});
    EXPECT_EQ(f.parent.notes[0].item, 1);
    EXPECT_EQ(f.parent.notes[0].on, 0x3u);  // the old state
    // Clicking the first column flips bit 0, so 0x3 becomes 0x2. The notification carries a copy
    // taken before the flip.
    EXPECT_EQ(f.list->GetItem(1)->dwOn, 0x2u);
    Mouse(f.list, QEvent::MouseButtonPress, QPoint(100, 36));  // its name
    EXPECT_FALSE(f.list->IsTimerRunning(0));
    Mouse(f.list, QEvent::MouseButtonRelease, QPoint(100, 36));
    EXPECT_EQ(f.parent.notes.size(), 1u);
    EXPECT_EQ(f.list->GetSelectedCount(), 0);

    Mouse(f.list, QEvent::MouseButtonPress, QPoint(100, 12));  // an active name selects
    Mouse(f.list, QEvent::MouseButtonRelease, QPoint(100, 12));
    ASSERT_EQ(f.parent.notes.size(), 2u);
    EXPECT_EQ(f.parent.notes[1].code, UINT(LCXN_SELECT));
    EXPECT_EQ(f.parent.notes[1].item, 2);
    EXPECT_EQ(f.parent.notes[1].selected, 0);  // the flag before the change
    EXPECT_TRUE(f.list->IsSelected(2));
    GrabToTmp(f.list, "layers-list");
}

TEST(ListCtrlEx, KeysAndBadIndexes)
{
    LayersFixture f;
    // Selecting from code sends no notification, as the empty record below shows. Other keys,
    // Delete included, send none either.
    f.list->Select(0, TRUE, TRUE);
    Key(f.list, Qt::Key_A);
    Key(f.list, Qt::Key_Delete);
    EXPECT_TRUE(f.parent.notes.empty());
    // Higher indexes stand higher in the list, so Up goes from 0 to 1.
    Key(f.list, Qt::Key_Up);
    EXPECT_EQ(f.list->GetFirstSelectedIndex(), 1);
    Key(f.list, Qt::Key_Down);
    // The second Down is already at the bottom: the selection stays at 0, but a third notification
    // is sent.
    Key(f.list, Qt::Key_Down);
    EXPECT_EQ(f.list->GetFirstSelectedIndex(), 0);
    EXPECT_EQ(f.parent.Codes(), (std::vector<UINT>{LCXN_SELECT, LCXN_SELECT, LCXN_SELECT}));

    // Indexes past the end or below zero must leave the three items as they are. Only Select has
    // an effect, as it drops the old selection before it finds no item 9.
    f.list->DeleteItem(3);
    f.list->DeleteItem(-1);
    f.list->SetItem(7, "x", 1, 1);
    f.list->Select(9, TRUE, FALSE);  // only clears
    f.list->MoveItem(5, 0);
    EXPECT_EQ(f.list->GetItem(3), nullptr);
    EXPECT_EQ(f.list->GetItem(-1), nullptr);
    EXPECT_FALSE(f.list->IsSelected(-2));
    EXPECT_EQ(f.list->GetItemCount(), 3);
    EXPECT_EQ(f.list->GetSelectedCount(), 0);
    EXPECT_EQ(f.list->ItemFromPoint(10, 80), -1);  // below the rows
    // The three icon columns end before x 80, where the name begins, and a name belongs to no
    // column.
    EXPECT_EQ(f.list->ColumnFromPoint(80, 5), -1);
    EXPECT_EQ(f.list->ColumnFromPoint(50, 5), 2);
}

TEST(ListCtrlEx, ContextMenuCommandsBecomeNotifications)
{
    LayersFixture f;
    // The press selects the row under the mouse before it asks for the menu, hence the order of
    // the codes below. It returns with the menu still open, so the test can use the pointer and
    // must close the menu itself.
    Mouse(f.list, QEvent::MouseButtonPress, QPoint(100, 12), Qt::RightButton);
    ASSERT_EQ(f.parent.menus.size(), 1u);
    QMenu* menu = f.parent.menus[0];
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, (QStringList{"&New...", "&Delete", "P&romote to Layer", "Render Text Layer", "-", "&Properties..."}));
    // Action 1 is Delete, and triggering it sends a notification instead of removing the item.
    menu->actions()[1]->trigger();
    menu->close();
    EXPECT_EQ(f.parent.Codes(), (std::vector<UINT>{LCXN_SELECT, LCXN_CONTEXTMENU, LCXN_DELETE}));
}

TEST(ListCtrlEx, DeleteAllEndsDragAndHoverAndForgetsThePreview)
{
    LayersFixture f;
    QImage thumb(40, 30, QImage::Format_ARGB32);
    thumb.fill(Qt::blue);
    f.list->GetPreviewWnd()->SetPicture(thumb);
    Mouse(f.list, QEvent::MouseMove, QPoint(100, 36));
    EXPECT_TRUE(f.list->IsTimerRunning(3));
    // Hover has its own delay, timer 3. When it fires, the parent is told first which item is
    // meant, and the popup shows that item's name.
    f.list->OnTimer(3);
    ASSERT_EQ(f.parent.Codes(), std::vector<UINT>{LCXN_HOVER});
    EXPECT_EQ(f.parent.notes[0].target, 1);
    EXPECT_TRUE(f.list->GetPreviewWnd()->isVisible());
    EXPECT_EQ(f.list->GetPreviewWnd()->GetCaption(), CString("Shadow"));
    GrabToTmp(f.list->GetPreviewWnd(), "layers-popup");

    Mouse(f.list, QEvent::MouseButtonPress, QPoint(100, 60));
    f.list->OnTimer(0);
    Mouse(f.list, QEvent::MouseMove, QPoint(100, 2));
    ASSERT_TRUE(f.list->IsDragging());
    // Clearing the list in the middle of a drag removes the dragged item, so the drag, the timers
    // and the popup have to end with it. The release that follows finds nothing to move.
    f.list->DeleteAll();
    EXPECT_FALSE(f.list->IsDragging());
    for (int t = 0; t < 4; ++t)
        EXPECT_FALSE(f.list->IsTimerRunning(t)) << t;
    EXPECT_FALSE(f.list->GetPreviewWnd()->isVisible());
    EXPECT_TRUE(f.list->GetPreviewWnd()->GetPicture().isNull());
    Mouse(f.list, QEvent::MouseButtonRelease, QPoint(100, 2));
    for (const Seen& s : f.parent.notes)
        EXPECT_NE(s.code, UINT(LCXN_MOVE));
}

TEST(PreviewList, ScrollPositionsCellsAndKeys)
{
    TestApp();
    ListParent parent;
    parent.resize(400, 200);
    auto* strip = new CPreviewList;
    strip->Create(0, RECT{0, 0, 300, 90}, &parent, 1002);
    parent.show();
    Key(strip, Qt::Key_Left);  // no frames: nothing
    Key(strip, Qt::Key_Right);
    EXPECT_TRUE(parent.notes.empty());
    EXPECT_FALSE(strip->GetScrollBar()->isVisibleTo(strip));

    strip->AddItem(0, "Frame 1", 7);
    EXPECT_TRUE(strip->GetScrollBar()->isVisibleTo(strip));
    EXPECT_EQ(strip->GetScrollBar()->minimum(), 0);
    // One frame already gives positions 0 and 1.
    EXPECT_EQ(strip->GetScrollBar()->maximum(), 1);  // two positions
    EXPECT_EQ(strip->GetCellSize(), strip->GetClientRect().height());
    EXPECT_EQ(strip->GetItem(0)->nReference, 7);

    strip->AddItem(1, "Frame 2", 8);
    strip->AddItem(2, "Frame 3 with a longer caption", 9);
    QImage picture(64, 32, QImage::Format_ARGB32);
    picture.fill(Qt::darkGreen);
    strip->SetPicture(1, picture);
    // There is no frame 5, so this picture is dropped, and asking for it later gives null, the
    // same answer as for a frame without a picture.
    strip->SetPicture(5, picture);
    EXPECT_EQ(strip->GetPicture(5), nullptr);
    EXPECT_EQ(strip->GetPicture(0), nullptr);
    ASSERT_NE(strip->GetPicture(1), nullptr);

    parent.current = 0;
    Key(strip, Qt::Key_Left);  // wraps to the last frame
    EXPECT_EQ(strip->GetFirstSelectedIndex(), 2);
    parent.current = 2;
    Key(strip, Qt::Key_Right);
    EXPECT_EQ(strip->GetFirstSelectedIndex(), 0);

    // Ctrl toggles, Shift takes the run from the current frame.
    parent.current = 0;
    const int cell = strip->GetCellSize();
    // With frame 0 current, a Shift click on the second cell selects 0 and 1. The run comes back
    // half open, so first is 0 and end is 2.
    Mouse(strip, QEvent::MouseButtonPress, QPoint(cell + 5, 10), Qt::LeftButton, Qt::ShiftModifier);
    Mouse(strip, QEvent::MouseButtonRelease, QPoint(cell + 5, 10));
    EXPECT_EQ(strip->GetSelectedCount(), 2);
    int first, end;
    strip->GetSelectedRun(first, end);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(end, 2);
    // With FALSE as the second argument the other cells keep their state and the named one flips:
    // 0 and 1 become 0, then 0 and 2. Flipping 1 again closes the gap to 0, 1 and 2.
    strip->Select(1, FALSE, TRUE);
    strip->Select(2, FALSE, TRUE);
    EXPECT_FALSE(strip->HasSingleRun());  // 0 and 2
    strip->GetSelectedRun(first, end);
    EXPECT_EQ(first, -1);
    strip->Select(1, FALSE, TRUE);
    EXPECT_TRUE(strip->HasSingleRun());
    GrabToTmp(strip, "frames-strip");

    // Dragging the first frame onto the third cell moves it before it.
    parent.notes.clear();
    // Back at the start, cell i begins at i * cell, which the coordinates below rely on.
    strip->SetScrollPos(0);
    Mouse(strip, QEvent::MouseButtonPress, QPoint(10, 10));
    Mouse(strip, QEvent::MouseMove, QPoint(2 * cell + 10, 10));
    Mouse(strip, QEvent::MouseButtonRelease, QPoint(2 * cell + 10, 10));
    ASSERT_FALSE(parent.notes.empty());
    EXPECT_EQ(parent.notes.back().code, UINT(LCXN_MOVE));
    EXPECT_EQ(parent.notes.back().item, 0);
    // The gap before the third cell is 2, less one because frame 0 leaves its place in front of
    // it. Frame 2, with reference 8, moves up to index 0 and keeps its picture.
    EXPECT_EQ(parent.notes.back().target, 1);
    EXPECT_EQ(strip->GetItem(1)->nReference, 7);
    EXPECT_EQ(strip->GetItem(0)->nReference, 8);
    ASSERT_NE(strip->GetPicture(0), nullptr);  // the picture went along

    strip->DeleteAll();
    EXPECT_FALSE(strip->GetScrollBar()->isVisibleTo(strip));
    strip->resize(300, 0);
    // Cells take their size from the client height, but at height 0 the size still stays at 1 or
    // more.
    EXPECT_GE(strip->GetCellSize(), 1);
}
