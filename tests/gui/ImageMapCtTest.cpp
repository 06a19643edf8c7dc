// The link dialogs with the address history, and the image-map controller
// in a running frame: the fly-out and its button choosing the tools, and the
// hot-spot commands acting on the picked hot spot only.
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>

#include <string>
#include <vector>

#include "ShellFixture.h"
#include "commands/ImageMapCt.h"
#include "commands/ImageMapDlg.h"
#include "commands/ImageSliceDlg.h"
#include "document/ImageMap.h"
#include "document/UndoStack.h"
#include "document/UrlHistory.h"
#include "platform/ui/TUIButtonFlyout.h"
#include "platform/ui/TUIToolBar.h"
#include "shell/CrestollApp.h"
#include "shell/CrestollView.h"
#include "shell/MainFrame.h"
#include "tools/ImageMapMt.h"

namespace {

// Copies the list into plain strings, so that whole lists can be compared at once and printed when
// they differ.
std::vector<std::string> Entries(const CStringArray& history)
{
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < history.GetSize(); ++i)
        out.push_back(history.GetAt(i).GetString());
    return out;
}

CStringArray History(std::initializer_list<const char*> links)
{
    CStringArray history;
    for (const char* link : links)
        history.Add(link);
    return history;
}

class LinkDialogTest : public ShellTest {};

TEST_F(LinkDialogTest, EmptyLinkShowsThePlaceholderAndOkStoresItEmpty)
{
    CStringArray history = History({"http://a/"});
    CImageMapDlg dialog;
    // The history is set before the link because SetUrl() already works on it, moving a link that
    // is not empty to the front.
    dialog.SetUrlHistory(&history);
    dialog.SetUrl("");
    EXPECT_EQ(Entries(history), (std::vector<std::string>{"http://a/"}));
    dialog.InitDialog();
    EXPECT_EQ(dialog.GetUrlBox()->currentText(), "http://");
    // The placeholder is only the box's text; the list still holds the one real link.
    EXPECT_EQ(dialog.GetUrlBox()->count(), 1);
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), IDOK);
    // OK turns an untouched placeholder back into an empty link and adds nothing to the history.
    EXPECT_TRUE(dialog.GetURL().IsEmpty());
    EXPECT_EQ(Entries(history), (std::vector<std::string>{"http://a/"}));
}

TEST_F(LinkDialogTest, HistoryKeepsEachLinkOnceMostRecentFirst)
{
    struct Case {
        const char* name;
        int choose;         // list entry chosen, or -1
        const char* typed;  // text typed over the box, or null
        std::vector<std::string> history;
    };
    // The lists start from b, a, c, the order SetUrl() leaves, and not from a, b, c. A known link
    // moves to the front without a second copy; a new one is added there and the list grows to
    // four.
    const Case cases[] = {
        {"typed link already in the list", -1, "http://c/", {"http://c/", "http://b/", "http://a/"}},
        {"chosen from the list", 2, nullptr, {"http://c/", "http://b/", "http://a/"}},
        {"new link", -1, "http://d/", {"http://d/", "http://b/", "http://a/", "http://c/"}},
        {"left as shown", -1, nullptr, {"http://b/", "http://a/", "http://c/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStringArray history = History({"http://a/", "http://b/", "http://c/"});
        CImageSliceDlg dialog;
        dialog.SetUrlHistory(&history);
        dialog.SetUrl("http://b/");
        ASSERT_EQ(Entries(history), (std::vector<std::string>{"http://b/", "http://a/", "http://c/"}));
        dialog.InitDialog();
        EXPECT_EQ(dialog.GetUrlBox()->currentText(), "http://b/");
        if (c.choose >= 0)
            dialog.GetUrlBox()->setCurrentIndex(c.choose);
        if (c.typed)
            dialog.GetUrlBox()->setEditText(c.typed);
        dialog.OnOK();
        EXPECT_EQ(Entries(history), c.history);
    }

    // Cancel keeps what the dialog was given, with the link in front.
    CStringArray history = History({"http://a/", "http://b/"});
    CImageMapDlg dialog;
    dialog.SetUrlHistory(&history);
    dialog.SetUrl("http://b/");
    dialog.m_strAltText = "Alt";
    dialog.InitDialog();
    dialog.GetUrlBox()->setEditText("http://x/");
    dialog.GetAltTextEdit()->setText("Other");
    dialog.reject();
    // The texts typed above are dropped, as they are taken over only by OK.
    EXPECT_EQ(std::string(dialog.GetURL().GetString()), "http://b/");
    EXPECT_EQ(std::string(dialog.GetAltText().GetString()), "Alt");
    EXPECT_EQ(Entries(history), (std::vector<std::string>{"http://b/", "http://a/"}));
}

class ImageMapCtTest : public ShellTest {
protected:
    // The dialog runner and the address history outlive a test, so both are cleared here;
    // otherwise the next test would find this one's links. The program goes before the base class
    // cleans up.
    void TearDown() override
    {
        SetLinkDialogRunner(nullptr);
        GetUrlHistory().RemoveAll();
        m_app.reset();
        ShellTest::TearDown();
    }
    CMainFrame* Start()
    {
        QImage white(64, 48, QImage::Format_RGB32);
        white.fill(Qt::white);
        m_app = std::make_unique<CCrestollApp>();
        m_app->SetShowMainWindow(false);
        // The picture is passed as a start argument, which gives the tests an open document and
        // view. Start() has to run before Drag(), which uses m_view.
        EXPECT_TRUE(m_app->InitInstance({WritePicture(white)}));
        CMainFrame* frame = m_app->GetMainFrame();
        frame->show();
        QMdiArea* area = frame->GetMDIClient();
        // The active view is read right after this, so the document's window is made active
        // explicitly. first() needs at least one window, which the picture opened above provides.
        area->setActiveSubWindow(area->subWindowList().first());
        m_view = dynamic_cast<CCrestollView*>(CBaseCt::GetActiveView());
        return frame;
    }
    // A drag in image pixels through the view.
    void Drag(CPoint from, CPoint to)
    {
        // The tools take view coordinates. Mapping through the view lets tests name image pixels
        // whatever the zoom or scroll position.
        const CPoint a = m_view->GetImageToScreen().MapPoint(from.x, from.y);
        const CPoint b = m_view->GetImageToScreen().MapPoint(to.x, to.y);
        ToolManager* tools = GetToolManager();
        // A move without a button comes first, as with a real mouse; the flag 1 in the next two
        // calls is the left button. With both points equal the whole sequence is a click.
        tools->OnMouseMove(0, a.x, a.y);
        tools->OnLButtonDown(1, a.x, a.y);
        tools->OnMouseMove(1, b.x, b.y);
        tools->OnLButtonUp(0, b.x, b.y);
    }
    // The hot-spot menu's items after the frame's update pass: enabled or not.
    std::vector<bool> OrderingEnabled(CMainFrame* frame)
    {
        QMenu menu;
        // The menu and its actions are built anew on each call, so no enabled state is left over
        // from an earlier one. The result is in id order.
        for (UINT id = 32967; id <= 32970; ++id)
            menu.addAction(frame->CreateCommandAction(id, "item", &menu));
        frame->HookMenu(&menu);
        frame->UpdateMenu(&menu);
        std::vector<bool> out;
        for (QAction* action : menu.actions())
            out.push_back(action->isEnabled());
        return out;
    }

    std::unique_ptr<CCrestollApp> m_app;
    CCrestollView* m_view = nullptr;
};

TEST_F(ImageMapCtTest, FlyoutAndButtonChooseTheImageMapTools)
{
    CMainFrame* frame = Start();
    TUIButtonFlyout* flyout = frame->GetFlyout(ID_IMAGE_MAP_TOOLS);
    ASSERT_NE(flyout, nullptr);
    // Fly-out buttons by position and the tool each selects. The tool ids do not follow the
    // positions, and button 1 comes last again so that the tool remembered below is not the first
    // one.
    const std::pair<int, int> choices[] = {{1, 32927}, {2, 32964}, {3, 32928}, {0, 32926}, {1, 32927}};
    for (auto [button, tool] : choices) {
        EXPECT_TRUE(flyout->OnButtonClicked(button));
        EXPECT_EQ(GetToolManager()->GetSelectedId(), tool);
    }
    QAction* action = frame->GetToolsBar()->GetButton(ID_IMAGE_MAP_TOOLS)->GetAction();
    // The update pass is run by hand, as the button's checked and enabled state is brought up to
    // date there.
    frame->GetToolsBar()->OnUpdateCmdUI(frame, TRUE);
    EXPECT_TRUE(action->isChecked());
    EXPECT_TRUE(action->isEnabled());

    // The button brings back the tool last chosen from the fly-out.
    frame->SendCommand(32824);
    frame->GetToolsBar()->OnUpdateCmdUI(frame, TRUE);
    EXPECT_FALSE(action->isChecked());
    frame->SendCommand(ID_IMAGE_MAP_TOOLS);
    EXPECT_EQ(GetToolManager()->GetSelectedId(), 32927);

    // The fly-out's own ids do nothing from the frame.
    frame->SendCommand(32824);
    frame->SendCommand(CImageMapCt::ID_FLYOUT_POLYGON);
    EXPECT_EQ(GetToolManager()->GetSelectedId(), 32824);

    // While the document plays, the button is disabled.
    m_view->GetDocument()->SetPlaying(true);
    frame->GetToolsBar()->OnUpdateCmdUI(frame, TRUE);
    EXPECT_FALSE(action->isEnabled());
}

TEST_F(ImageMapCtTest, HotspotCommandsActOnThePickedHotspot)
{
    CMainFrame* frame = Start();
    ASSERT_NE(m_view, nullptr);
    CCrestollDoc* doc = m_view->GetDocument();
    frame->GetFlyout(ID_IMAGE_MAP_TOOLS)->OnButtonClicked(1);
    Drag({5, 5}, {25, 25});
    // Overlaps the first hot spot from 15 to 25. With the drawing tool a press inside an existing
    // one still makes a new one.
    Drag({15, 15}, {35, 35});
    ASSERT_EQ(doc->GetImageMapCount(), 2);
    // Index 0 is the back and the last index the front. The pointers are kept to follow each hot
    // spot through the reordering.
    CImageMap* bottom = doc->GetImageMap(0);
    CImageMap* top = doc->GetImageMap(1);

    frame->GetFlyout(ID_IMAGE_MAP_TOOLS)->OnButtonClicked(0);
    EXPECT_EQ(OrderingEnabled(frame), (std::vector<bool>{false, false, false, false})) << "nothing picked";
    // A click at a point inside both hot spots picks the one in front.
    Drag({20, 20}, {20, 20});
    ASSERT_EQ(CImageMapCt::GetImageMapTool()->GetCurrentHotspot(), top);
    // Bring to front, Send to back, Forward one, Back one.
    EXPECT_EQ(OrderingEnabled(frame), (std::vector<bool>{false, true, false, true}));

    EXPECT_TRUE(frame->SendCommand(ID_HOTSPOT_SEND_TO_BACK));
    EXPECT_EQ(doc->GetImageMap(0), top);
    EXPECT_EQ(std::string(doc->GetUndoStack()->GetUndoName().GetString()), "Edit Image Map");
    // The hot spot stays picked after the move; being at the back now, it has the opposite pair
    // enabled.
    EXPECT_EQ(OrderingEnabled(frame), (std::vector<bool>{true, false, true, false}));

    SetLinkDialogRunner([](CDialog& dialog) -> INT_PTR {
        auto& links = dynamic_cast<CImageMapDlg&>(dialog);
        links.InitDialog();
        links.GetUrlBox()->setEditText("http://hot.example/");
        links.GetAltTextEdit()->setText("Hot");
        links.OnOK();
        return links.result();
    });
    EXPECT_TRUE(frame->SendCommand(ID_HOTSPOT_PROPERTIES));
    EXPECT_EQ(std::string(top->m_strLink.GetString()), "http://hot.example/");
    EXPECT_EQ(std::string(top->m_strAltText.GetString()), "Hot");
    // OK in the dialog also records the link in the history shared by the program.
    EXPECT_EQ(Entries(GetUrlHistory()), (std::vector<std::string>{"http://hot.example/"}));

    EXPECT_TRUE(frame->SendCommand(ID_HOTSPOT_DELETE));
    ASSERT_EQ(doc->GetImageMapCount(), 1);
    // Deletes the picked hot spot, now at the back, and not whichever is in front.
    EXPECT_EQ(doc->GetImageMap(0), bottom);
    // 57643 is the standard Undo command. The hot spot returns to its old index with its link,
    // which is compared by text rather than by pointer.
    frame->SendCommand(57643);
    ASSERT_EQ(doc->GetImageMapCount(), 2);
    EXPECT_EQ(std::string(doc->GetImageMap(0)->m_strLink.GetString()), "http://hot.example/");

    // Another tool: the commands leave the hot spots alone.
    Drag({20, 20}, {20, 20});
    // A hot spot was picked just above, so it is the change of tool, and not an empty pick, that
    // stops Delete.
    frame->SendCommand(32824);
    frame->SendCommand(ID_HOTSPOT_DELETE);
    EXPECT_EQ(doc->GetImageMapCount(), 2);
    EXPECT_EQ(OrderingEnabled(frame), (std::vector<bool>{false, false, false, false}));
}

TEST_F(ImageMapCtTest, DeleteKeyReachesThePickedHotspotBeforeEditClear)
{
    CMainFrame* frame = Start();
    ASSERT_NE(m_view, nullptr);
    CCrestollDoc* doc = m_view->GetDocument();
    frame->GetFlyout(ID_IMAGE_MAP_TOOLS)->OnButtonClicked(1);
    Drag({5, 5}, {25, 25});
    frame->GetFlyout(ID_IMAGE_MAP_TOOLS)->OnButtonClicked(0);

    // Qt sends a ShortcutOverride before it tries shortcuts; a widget that accepts it gets the key
    // as an ordinary press instead. This asks whether the view would take Delete away from the
    // menu.
    auto claimed = [this] {
        QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Delete, Qt::NoModifier);
        // A new event counts as accepted, so it is cleared first; otherwise the answer would be
        // true even if the view did nothing.
        override.ignore();
        QCoreApplication::sendEvent(m_view, &override);
        return override.isAccepted();
    };
    EXPECT_FALSE(claimed()) << "nothing picked: Delete stays Edit > Clear";
    Drag({10, 10}, {10, 10});
    ASSERT_TRUE(claimed());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // sendEvent() goes straight to the view and past the shortcuts, which is why the claim is
    // checked separately before it.
    QCoreApplication::sendEvent(m_view, &press);
    EXPECT_EQ(doc->GetImageMapCount(), 0);
    EXPECT_EQ(std::string(doc->GetUndoStack()->GetUndoName().GetString()), "Delete Image Map");
    // The picked hot spot is gone, so the key goes back to Edit > Clear.
    EXPECT_FALSE(claimed());
}

}  // namespace
