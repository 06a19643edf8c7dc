// The tool selection controller inside a running frame: tool commands from
// the tool bar and the fill fly-out select tools and option bars; the tool
// buttons show the current tool and wait while an animation plays.
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>

#include "ShellFixture.h"
#include "commands/ToolCt.h"
#include "platform/ui/TUIButtonFlyout.h"
#include "platform/ui/TUIDialog.h"
#include "platform/ui/TUITabDlgControlBar.h"
#include "platform/ui/TUITabDlgControlBarMgr.h"
#include "platform/ui/TUITabDlgCtrl.h"
#include "platform/ui/TUIToolBar.h"
#include "document/Layer.h"
#include "raster/LockedLTB.h"
#include "raster/RasterSurface.h"
#include "shell/CrestollApp.h"
#include "shell/CrestollView.h"
#include "shell/MainFrame.h"
#include "shell/ShellFactories.h"
#include "tools/BaseCt.h"
#include "tools/BaseMt.h"

namespace {

// Stands in for a tool this build does not have yet.
class StubTool : public CBaseMt {
public:
    // The tool has nothing but its id and the behaviour of CBaseMt, which is enough where a test
    // looks only at which tool is selected.
    explicit StubTool(int id) : CBaseMt(id) {}
};

// Each test starts its own application through Start. The helpers then read the state of the tool
// bar and the option bar from the frame, which belongs to m_app.
class ToolCtTest : public ShellTest {
protected:
    void TearDown() override
    {
        m_app.reset();
        ShellTest::TearDown();
    }
    // Uses EXPECT because ASSERT cannot return from a function that gives back a value. The
    // arguments are the pictures to open; an empty list starts without a document. The window
    // stays hidden, so tests that need an active view show the frame themselves.
    CMainFrame* Start(const QStringList& arguments)
    {
        m_app = std::make_unique<CCrestollApp>();
        m_app->SetShowMainWindow(false);
        EXPECT_TRUE(m_app->InitInstance(arguments));
        return m_app->GetMainFrame();
    }
    // Gives 0 when there is no bar or no front dialog, so a missing option bar fails the
    // comparison in the test instead of crashing it.
    static UINT FrontToolOptions(CMainFrame* frame)
    {
        TUITabDlgControlBar* bar = frame->GetTabManager()->FindTabBar(CMainFrame::TAB_TOOL_PROPERTIES);
        TUIDialog* dialog = bar ? bar->GetTabCtrl()->GetFrontDialog(CMainFrame::TAB_TOOL_PROPERTIES) : nullptr;
        return dialog ? dialog->GetTemplateID() : 0;
    }
    // The tool bar's update-UI pass as idle runs it.
    static void UpdateTools(CMainFrame* frame) { frame->GetToolsBar()->OnUpdateCmdUI(frame, TRUE); }
    static QAction* Button(CMainFrame* frame, UINT id) { return frame->GetToolsBar()->GetButton(id)->GetAction(); }

    std::unique_ptr<CCrestollApp> m_app;
};

TEST_F(ToolCtTest, ToolCommandsThroughTheFrameSelectTheToolAndBringItsOptionBarForward)
{
    // Every tool is registered now: the slice tool stands out for the test.
    struct Unregistered {
        // The member is initialised before the constructor body erases the entry, so the factory
        // is saved in time. The destructor puts it back even when an ASSERT leaves the test early;
        // otherwise later tests would run without this tool. The object is created before Start so
        // that the application comes up with the factory already gone.
        MouseToolFactory saved = MouseToolFactories()[32915];
        Unregistered() { MouseToolFactories().erase(32915); }
        ~Unregistered() { MouseToolFactories()[32915] = saved; }
    } sliceMissing;
    CMainFrame* frame = Start({});
    int controllers = 0;
    for (const auto& c : frame->GetControllers())
        controllers += dynamic_cast<CToolCt*>(c.get()) != nullptr;
    ASSERT_EQ(controllers, 1);

    // Each pair is a tool's command and the template id of its option bar. The last pair, 32819
    // with 293, is also the state that the checks after the loop expect to find untouched.
    const std::pair<UINT, UINT> cases[] = {{32824, 251}, {32828, 291}, {32829, 292}, {32836, 290}, {32819, 293}};
    for (auto [command, bar] : cases) {
        EXPECT_TRUE(frame->SendCommand(command));
        EXPECT_EQ(GetToolManager()->GetSelectedId(), int(command));
        EXPECT_EQ(FrontToolOptions(frame), bar) << command;
    }

    // A tool this build lacks leaves the current tool and its bar alone.
    EXPECT_TRUE(frame->SendCommand(32915));
    EXPECT_EQ(GetToolManager()->GetSelectedId(), 32819);
    EXPECT_NE(GetToolManager()->GetCurrentTool(), nullptr);
    EXPECT_EQ(FrontToolOptions(frame), 293u);

    // Without a document: the current tool is checked, missing tools are
    // disabled, present ones enabled.
    UpdateTools(frame);
    EXPECT_TRUE(Button(frame, 32819)->isChecked());
    EXPECT_TRUE(Button(frame, 32819)->isEnabled());
    EXPECT_FALSE(Button(frame, 32824)->isChecked());
    EXPECT_TRUE(Button(frame, 32824)->isEnabled());
    for (UINT missing : {32915u})
        EXPECT_FALSE(Button(frame, missing)->isEnabled()) << missing;
}

TEST_F(ToolCtTest, FillButtonSelectsTheFillToolLastChosenFromTheFlyout)
{
    CMainFrame* frame = Start({});
    // Only the selection and the option bar are looked at here, so bare stubs under the two fill
    // tools' ids will do.
    GetToolManager()->AddTool(new StubTool(32827));
    GetToolManager()->AddTool(new StubTool(32995));
    TUIButtonFlyout* flyout = frame->GetFlyout(32827);
    ASSERT_NE(flyout, nullptr);

    struct Case {
        int flyoutButton;
        int tool;
        UINT bar;
    };
    // Entry 1 comes first because its tool, 32995, differs from the button's own id, 32827. The
    // second pass then shows that the remembered choice can be changed back.
    for (Case c : {Case{1, 32995, 404}, Case{0, 32827, 288}}) {
        EXPECT_TRUE(flyout->OnButtonClicked(c.flyoutButton));
        EXPECT_EQ(GetToolManager()->GetSelectedId(), c.tool);
        EXPECT_EQ(GetToolManager()->GetLastFillTool(), c.tool);
        EXPECT_EQ(FrontToolOptions(frame), c.bar);
        UpdateTools(frame);
        EXPECT_TRUE(Button(frame, 32827)->isChecked()) << c.tool;

        // Leaves the fill tools, so the button has to lose its check while the last fill tool
        // stays remembered.
        frame->SendCommand(32824);
        UpdateTools(frame);
        EXPECT_FALSE(Button(frame, 32827)->isChecked());

        // The fill button itself goes back to the remembered fill tool.
        EXPECT_TRUE(frame->SendCommand(32827));
        // In the first pass command 32827 selects tool 32995, so the command's number alone does
        // not decide which tool is taken.
        EXPECT_EQ(GetToolManager()->GetSelectedId(), c.tool);
        EXPECT_EQ(FrontToolOptions(frame), c.bar);
    }
}

TEST_F(ToolCtTest, ToolButtonsWaitWhileTheAnimationPlaysAndTheCurrentToolStaysChecked)
{
    CMainFrame* frame = Start({WritePicture(QImage(8, 8, QImage::Format_RGB32))});
    frame->show();
    QMdiArea* area = frame->GetMDIClient();
    area->setActiveSubWindow(area->subWindowList().first());
    CCrestollDoc* doc = CBaseCt::GetActiveDocument();
    ASSERT_NE(doc, nullptr);
    // A tool is chosen before playing starts, so there is a known button whose check mark must
    // survive being disabled.
    frame->SendCommand(32824);

    const UINT toolButtons[] = {32823, 32822, 32888, 32837, 32972, 32838, 32897, 32825, 32826, 32824,
                                32829, 32819, 32836, 32828, 32827, 32821, 269,   32908, 32915};
    doc->SetPlaying(true);
    UpdateTools(frame);
    for (UINT id : toolButtons)
        EXPECT_FALSE(Button(frame, id)->isEnabled()) << id;
    EXPECT_TRUE(Button(frame, 32824)->isChecked());

    doc->SetPlaying(false);
    UpdateTools(frame);
    EXPECT_TRUE(Button(frame, 32824)->isChecked());
    // 32915 is enabled here because its factory is registered as usual, unlike in the test that
    // takes it out.
    for (UINT id : {32824u, 32828u, 32829u, 32836u, 32819u, 32915u})
        EXPECT_TRUE(Button(frame, id)->isEnabled()) << id;
}

// The stride counts bytes, so the row is found with byte arithmetic and only then read as 32-bit
// pixels; x = 20 lies 80 bytes into the row. The product is taken in ptrdiff_t to keep it signed
// and wide. The layer must have a 32-bit image, and the coordinates are not checked.
uint32_t PixelAt(CLayer* layer, int x, int y)
{
    const RasterSurface& s = layer->GetImage()->surface;
    return reinterpret_cast<const uint32_t*>(s.pixels + ptrdiff_t(y) * GetSurfaceStride(&s))[x];
}

// Looks only at the direct entries of each top-level menu and does not go down into submenus.
// Gives null when no entry carries the command.
QAction* MenuAction(CMainFrame* frame, UINT id)
{
    for (QAction* top : frame->menuBar()->actions())
        if (QMenu* menu = top->menu())
            for (QAction* action : menu->actions())
                if (TUIGetCommandId(action) == id)
                    return action;
    return nullptr;
}

TEST_F(ToolCtTest, BrushStrokeChosenFromTheToolBarIsUndoneAndRedoneThroughTheFrame)
{
    QImage white(40, 30, QImage::Format_RGB32);
    white.fill(Qt::white);
    CMainFrame* frame = Start({WritePicture(white)});
    frame->show();
    QMdiArea* area = frame->GetMDIClient();
    area->setActiveSubWindow(area->subWindowList().first());
    auto* view = dynamic_cast<CCrestollView*>(CBaseCt::GetActiveView());
    ASSERT_NE(view, nullptr);
    CLayer* layer = view->GetDocument()->GetLayer(0);
    const uint32_t before = PixelAt(layer, 20, 15);

    Button(frame, 32824)->trigger();
    ASSERT_EQ(GetToolManager()->GetSelectedId(), 32824);
    ToolManager* tools = GetToolManager();
    const CPoint from = view->GetImageToScreen().MapPoint(5, 15);
    const CPoint to = view->GetImageToScreen().MapPoint(35, 15);
    tools->OnLButtonDown(1, from.x, from.y);
    // A single move takes the pointer from x = 5 to x = 35. The pixel checked at x = 20 is 15
    // pixels from either end, so it is painted by the stroke between the points.
    tools->OnMouseMove(1, to.x, to.y);
    tools->OnLButtonUp(0, to.x, to.y);
    const uint32_t painted = PixelAt(layer, 20, 15);
    // Fatal, because if the stroke left the pixel alone, every undo and redo check below would
    // compare equal values and prove nothing.
    ASSERT_NE(painted, before);

    // The menus follow at idle, so that Ctrl+Z reaches an enabled action;
    // the tool-bar button keeps its label.
    frame->OnIdleUpdateCmdUI();
    QAction* undo = MenuAction(frame, 57643);
    ASSERT_NE(undo, nullptr);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->text(), "&Undo Paint\tCtrl+Z");
    EXPECT_EQ(frame->GetStandardBar()->GetButton(57643)->GetAction()->text(), "Undo");

    undo->trigger();
    EXPECT_EQ(PixelAt(layer, 20, 15), before);
    frame->OnIdleUpdateCmdUI();
    // The stroke was the only step, so after undoing it there is nothing left to undo and the step
    // is waiting under redo. The idle pass has to run first, as it brings the menu entries up to
    // date.
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(MenuAction(frame, 57644)->isEnabled());
    EXPECT_TRUE(frame->SendCommand(57644));
    EXPECT_EQ(PixelAt(layer, 20, 15), painted);

    // No undo while the animation plays.
    view->GetDocument()->SetPlaying(true);
    frame->OnIdleUpdateCmdUI();
    EXPECT_FALSE(undo->isEnabled());
    // Sends the command straight to the frame, past the disabled menu entry, to show that undo is
    // also refused there.
    frame->SendCommand(57643);
    EXPECT_EQ(PixelAt(layer, 20, 15), painted);
}

}  // namespace
