// The frame commands and the strip's notifications on a real animation in a
// running frame, and the Frames tab and Export items following the kind of
// the active document.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include "AnimationFixture.h"
#include "document/UndoStack.h"
#include "platform/ui/TUIFlatButton.h"
#include "platform/ui/TUITabDlgControlBarMgr.h"
#include "shell/ListCtrlEx.h"

namespace {

std::vector<int> Delays(CCrestollDoc* doc)
{
    std::vector<int> delays;
    for (int i = 0; i < doc->GetFrameCount(); ++i)
        delays.push_back(doc->GetFrame(i)->GetDelay());
    return delays;
}

class FrameCtTest : public AnimationTest {
protected:
    void Notify(UINT code, int index, int target = 0, QMenu* menu = nullptr)
    {
        NMLISTCTRLEX nm;
        nm.hdr = {List(), CAnimationDialog::IDC_FRAME_LIST, code};
        nm.item.nIndex = index;
        nm.target.nIndex = target;
        nm.pMenu = menu;
        m_tab->SendNotify(&nm.hdr);
    }
    QAction* FileAction(UINT id) const
    {
        for (QAction* action : m_frame->menuBar()->actions().first()->menu()->actions())
            if (TUIGetCommandId(action) == id)
                return action;
        return nullptr;
    }
};

TEST_F(FrameCtTest, StepsWrapAndTheStripFollows)
{
    MakeAnimation({100, 100, 100, 100, 250});
    ASSERT_EQ(List()->GetItemCount(), 5);
    EXPECT_EQ(Caption(0), "Frame 1 of 5\n( 100ms )");
    Command(ID_FRAME_LAST);
    EXPECT_EQ(Current(), 4);
    EXPECT_EQ(Caption(4), "Frame 5 of 5\n( 250ms )");
    EXPECT_EQ(List()->GetFirstSelectedIndex(), 4);
    EXPECT_EQ(m_tab->GetDelayEdit()->text(), "250");
    EXPECT_EQ(m_tab->GetTotalTimeText()->text(), "0m : 0.650s");
    Command(ID_FRAME_NEXT);
    EXPECT_EQ(Current(), 0);
    Command(ID_FRAME_PREVIOUS);
    EXPECT_EQ(Current(), 4);
    Command(ID_FRAME_FIRST);
    EXPECT_EQ(Current(), 0);
    // The frame on screen shows its own layer only.
    EXPECT_TRUE(m_doc->GetLayer(1)->IsVisible());
    EXPECT_FALSE(m_doc->GetLayer(5)->IsVisible());
    // A thumbnail picked in the strip becomes the current frame.
    List()->Select(2, TRUE, FALSE);
    EXPECT_EQ(Current(), 2);
    EXPECT_EQ(m_doc->GetLayer(3)->GetPosition(), CPoint(2, 2));
}

TEST_F(FrameCtTest, NewFrameDuplicatesTheCurrentOneAfterIt)
{
    MakeAnimation({10, 20, 30});
    Command(ID_FRAME_NEXT);
    Command(ID_FRAME_NEW);
    EXPECT_EQ(Delays(m_doc), (std::vector<int>{10, 20, 20, 30}));
    EXPECT_EQ(Current(), 2);
    EXPECT_TRUE(m_doc->GetFrame(2)->IncludesLayer(m_doc->GetLayer(2)->GetId()));
    ASSERT_EQ(List()->GetItemCount(), 4);
    EXPECT_EQ(Caption(3), "Frame 4 of 4\n( 30ms )");
    m_doc->Undo();
    EXPECT_EQ(Delays(m_doc), (std::vector<int>{10, 20, 30}));
}

TEST_F(FrameCtTest, DeleteTakesTheSelectedFramesOrTheCurrentOneButNeverTheLast)
{
    MakeAnimation({10, 20, 30, 40});
    // Nothing selected: the current frame goes.
    Command(ID_FRAME_NEXT);
    for (int i = 0; i < List()->GetItemCount(); ++i)
        List()->GetItem(i)->bSelected = 0;
    Command(ID_FRAME_DELETE);
    EXPECT_EQ(Delays(m_doc), (std::vector<int>{10, 30, 40}));
    EXPECT_EQ(Current(), 1);
    m_doc->Undo();
    ASSERT_EQ(Delays(m_doc), (std::vector<int>{10, 20, 30, 40}));

    // Two selected apart from each other, the current one among them:
    // both go, whatever removing the first does to the indices.
    m_doc->UpdateAllViewsAndItems(kHintOperationDone);
    List()->Select(0, TRUE, TRUE);
    List()->Select(2, FALSE, TRUE);
    m_doc->SelectFrame(0);
    Command(ID_FRAME_DELETE);
    EXPECT_EQ(Delays(m_doc), (std::vector<int>{20, 40}));
    m_doc->Undo();
    ASSERT_EQ(Delays(m_doc), (std::vector<int>{10, 20, 30, 40}));

    // Everything selected: one frame stays.
    m_doc->UpdateAllViewsAndItems(kHintOperationDone);
    Notify(LCXN_SELECTALL, 0);
    Notify(LCXN_DELETE, 0);
    EXPECT_EQ(m_doc->GetFrameCount(), 1);
    Command(ID_FRAME_DELETE);
    EXPECT_EQ(m_doc->GetFrameCount(), 1);
    m_doc->Undo();
    EXPECT_EQ(Delays(m_doc), (std::vector<int>{10, 20, 30, 40}));

    // Without undo the frames simply go.
    GetPreferences()->SetUndoEnabled(false);
    m_doc->SelectFrame(3);
    for (int i = 0; i < List()->GetItemCount(); ++i)
        List()->GetItem(i)->bSelected = 0;
    Command(ID_FRAME_DELETE);
    EXPECT_EQ(Delays(m_doc), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(Current(), 2);
    GetPreferences()->SetUndoEnabled(true);
}

TEST_F(FrameCtTest, ADraggedThumbnailMovesItsFrameAndUndoPutsItBack)
{
    MakeAnimation({10, 20, 30});
    Notify(LCXN_MOVE, 0, 2);
    EXPECT_EQ(Delays(m_doc), (std::vector<int>{20, 30, 10}));
    EXPECT_EQ(Caption(2), "Frame 3 of 3\n( 10ms )");
    EXPECT_EQ(Current(), 2);  // the moved frame stays the one on screen
    m_doc->Undo();
    EXPECT_EQ(Delays(m_doc), (std::vector<int>{10, 20, 30}));
}

TEST_F(FrameCtTest, ThumbnailsShowTheFramesAndLeaveTheLayersWhereTheyWere)
{
    MakeAnimation({10, 20});
    // Frame 2 puts its square elsewhere than the layer now stands.
    CLayer* square = m_doc->GetLayer(2);
    square->SetPosition(CPoint(9, 9));
    m_doc->UpdateAllViewsAndItems(kHintOperationDone);
    EXPECT_EQ(square->GetPosition(), CPoint(9, 9));
    const QImage* picture = List()->GetPicture(1);
    ASSERT_NE(picture, nullptr);
    // The square at (1, 1) of the 16 x 16 canvas: the top-left corner of the
    // thumbnail holds the checkerboard, the square's place its colour.
    const double scale = double(picture->width()) / kSide;
    const QRgb inside = picture->pixel(int(2.5 * scale), int(2.5 * scale));
    EXPECT_EQ(qRed(inside), 80);
    EXPECT_EQ(qRgb(255, 255, 255), picture->pixel(0, 0) | 0xFF000000u);

    struct Case {
        CSize canvas, cell, expected;
    };
    for (const Case& c : {Case{{200, 100}, {80, 40}, {80, 40}}, Case{{100, 200}, {80, 40}, {20, 40}},
                          Case{{4000, 1}, {80, 40}, {80, 1}}, Case{{1, 4000}, {80, 40}, {1, 40}}}) {
        const CSize size = CFrameCt::ThumbnailSize(c.canvas, c.cell);
        EXPECT_EQ(size.cx, c.expected.cx);
        EXPECT_EQ(size.cy, c.expected.cy);
    }
}

TEST_F(FrameCtTest, LoopControlsClampAndFollowTheDocument)
{
    MakeAnimation({10, 20});
    QLineEdit* loop = m_tab->GetLoopCountEdit();
    Command(CFrameCt::ID_ENDLESS_LOOP);
    UpdateTab();
    EXPECT_FALSE(loop->isEnabled());
    Command(CFrameCt::ID_FIXED_LOOP);
    EXPECT_TRUE(m_doc->IsFixedLoop());
    for (auto [count, shown] : {std::pair{0, "1"}, {1500, "999"}, {7, "7"}}) {
        m_doc->SetLoopCount(count);
        UpdateTab();
        EXPECT_TRUE(loop->isEnabled());
        EXPECT_EQ(loop->text(), shown);
    }
    for (auto [typed, stored] : {std::pair{"2000", 999}, {"0", 1}, {"", 1}, {"12", 12}, {"", 12}}) {
        m_tab->OnLoopCountEdited(typed);
        EXPECT_EQ(m_doc->GetLoopCount(), stored) << typed;
    }
    // Only what the user types is an edit: the handler's own text is not.
    m_doc->SetLoopCount(0);
    UpdateTab();
    EXPECT_EQ(m_doc->GetLoopCount(), 0);
}

TEST_F(FrameCtTest, DelayEditSetsTheSelectedFramesAndMarksTheDocument)
{
    MakeAnimation({10, 20, 30});
    m_doc->SetModifiedFlag(FALSE);
    List()->Select(0, TRUE, TRUE);
    List()->Select(2, FALSE, TRUE);
    for (auto [typed, stored] : {std::pair{"abc", 0}, {"1234567", 999999}, {"75", 75}, {"", 75}}) {
        m_tab->OnDelayEdited(typed);
        EXPECT_EQ(Delays(m_doc), (std::vector<int>{stored, 20, stored})) << typed;
    }
    EXPECT_TRUE(m_doc->IsModified());
    EXPECT_EQ(Caption(2), "Frame 3 of 3\n( 75ms )");
    // Showing a frame's delay does not give it to the selected frames.
    m_tab->UpdateFrameInfo();
    EXPECT_EQ(Delays(m_doc), (std::vector<int>{75, 20, 75}));
}

TEST_F(FrameCtTest, TheTabAndExportItemsFollowTheDocumentKind)
{
    TUITabDlgControlBarMgr* tabs = m_frame->GetTabManager();
    ASSERT_NE(FileAction(ID_FILE_EXPORT), nullptr);
    m_doc->UpdateAllViewsAndItems(kHintOperationDone);
    EXPECT_FALSE(tabs->TabVisible(CMainFrame::TAB_ANIMATION));
    EXPECT_TRUE(FileAction(ID_FILE_EXPORT)->isVisible());

    // Without "GIF Support" an animation has no Export items.
    MakeAnimation({10, 20});
    EXPECT_TRUE(tabs->TabVisible(CMainFrame::TAB_ANIMATION));
    EXPECT_FALSE(FileAction(ID_FILE_EXPORT)->isVisible());
    EXPECT_FALSE(FileAction(ID_FILE_EXPORT_OPTIMIZER)->isVisible());

    // A still picture in front: the tab goes and the items come back.
    QImage white(kSide, kSide, QImage::Format_RGB32);
    white.fill(Qt::white);
    ASSERT_NE(m_app->OpenDocumentFile(WritePicture(white, "still.png")), nullptr);
    ASSERT_NE(CBaseCt::GetActiveDocument(), m_doc);
    EXPECT_FALSE(tabs->TabVisible(CMainFrame::TAB_ANIMATION));
    EXPECT_TRUE(FileAction(ID_FILE_EXPORT)->isVisible());
    EXPECT_TRUE(FileAction(ID_FILE_EXPORT_OPTIMIZER)->isVisible());
}

TEST_F(FrameCtTest, ButtonsFollowPlaybackAndTheStripMenuFollowsTheFrames)
{
    MakeAnimation({10});
    UpdateTab();
    auto enabled = [this](int id) { return m_tab->GetButton(id)->isEnabled(); };
    EXPECT_TRUE(enabled(CAnimationDialog::IDC_PLAY));
    EXPECT_FALSE(enabled(CAnimationDialog::IDC_STOP));
    EXPECT_FALSE(enabled(CAnimationDialog::IDC_DELETE));  // one frame
    std::unique_ptr<QMenu> strip(CreateListCtrlExMenu(nullptr));
    for (QAction* a : strip->actions())
        if (TUIGetCommandId(a) == ID_LISTCTRLEX_PROMOTE || TUIGetCommandId(a) == ID_LISTCTRLEX_RENDERTEXT)
            strip->removeAction(a);
    Notify(LCXN_CONTEXTMENU, 0, 0, strip.get());
    std::vector<UINT> ids;
    for (QAction* a : strip->actions())
        ids.push_back(a->isSeparator() ? 0 : TUIGetCommandId(a));
    EXPECT_EQ(ids, (std::vector<UINT>{ID_LISTCTRLEX_NEW, ID_LISTCTRLEX_DELETE, 0, ID_LISTCTRLEX_SELECTALL}));
    EXPECT_FALSE(strip->actions()[1]->isEnabled());

    // The captions button hides the captions and shows them again.
    TUIFlatButton* captions = m_tab->GetButton(ID_FRAME_CAPTIONS);
    captions->click();
    EXPECT_FALSE(m_tab->AreCaptionsShown());
    EXPECT_FALSE(captions->isChecked());
    const QRect withoutCaptions = List()->GetItemsRect();
    captions->click();
    EXPECT_TRUE(captions->isChecked());
    EXPECT_EQ(List()->GetItemsRect().height(), withoutCaptions.height() - 28);

    m_tab->OnPlay();
    UpdateTab();
    EXPECT_TRUE(m_doc->IsPlaying());
    EXPECT_TRUE(m_tab->IsTimerRunning());
    EXPECT_FALSE(enabled(CAnimationDialog::IDC_PLAY));
    EXPECT_FALSE(enabled(CAnimationDialog::IDC_NEW));
    EXPECT_TRUE(enabled(CAnimationDialog::IDC_STOP));
}

}  // namespace
