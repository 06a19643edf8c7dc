// What the frame shows around the commands: which layer moves are offered,
// the unsaved-changes mark, the filters' progress, the Tools bar's colour
// buttons, Preview in Browser without a browser and the outline of an
// inverted selection.
#include <QFileInfo>
#include <QIcon>
#include <QMdiSubWindow>
#include <QMouseEvent>

#include <cstring>

#include "FrameFixture.h"
#include "commands/ColourCt.h"
#include "commands/EditCt.h"
#include "commands/FileCt.h"
#include "commands/ImageCt.h"
#include "commands/ViewCt.h"
#include "commands/LayerCt.h"
#include "document/Layer.h"
#include "interchange/filters/Filter.h"
#include "platform/ui/TUICustomStatusBar.h"
#include "platform/ui/TUIHelp.h"
#include "platform/ui/TUITabDlgControlBar.h"
#include "platform/ui/TUITabDlgControlBarMgr.h"
#include "platform/ui/TUITabDlgCtrl.h"
#include "platform/ui/TUIToolBar.h"
#include "platform/ui/WindowMessage.h"
#include "raster/LockedLTB.h"
#include "raster/RasterSurface.h"
#include "shell/ColourPropertiesDlg.h"
#include "shell/ChildFrame.h"
#include "shell/CrestollView.h"
#include "shell/PaintStatusBar.h"
#include "tools/PaintbrushMt.h"
#include "commands/SelectionCt.h"
#include "raster/Selection.h"
#include "support/ScriptedModelHost.h"

namespace {

std::unique_ptr<CLayer> Layer(const char* name, bool transparent)
{
    auto layer = std::make_unique<CLayer>();
    EXPECT_TRUE(layer->CreateBitmap(24, 24, transparent));
    layer->SetName(CString(name));
    return layer;
}

using FrameCommandsTest = FrameTest;

TEST_F(FrameCommandsTest, LayerMovesDownAreOfferedOnlyWhereTheLayerCanGo)
{
    Start();
    m_doc->AddLayer(Layer("A", true));
    m_doc->AddLayer(Layer("B", true));
    const struct {
        int layer;
        bool down;
        bool up;
    } cases[] = {
        {0, false, false},  // the background stays
        {1, false, true},   // just above the background
        {2, true, false},   // the top
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer);
        m_doc->SelectLayer(c.layer);
        EXPECT_EQ(Enabled(ID_LAYER_DOWN), c.down);
        EXPECT_EQ(Enabled(ID_LAYER_TO_BOTTOM), c.down);
        EXPECT_EQ(Enabled(ID_LAYER_UP), c.up);
        EXPECT_EQ(Enabled(ID_LAYER_TO_TOP), c.up);
    }
    // Without a background the second layer can go to the bottom.
    m_doc->GetLayer(0)->SetFlag(CLayer::kFlagTransparent, true);
    m_doc->SelectLayer(1);
    EXPECT_TRUE(Enabled(ID_LAYER_DOWN));
    EXPECT_TRUE(Enabled(ID_LAYER_TO_BOTTOM));
}

// Counts the caption changes of a window.
class CaptionChanges : public QObject {
public:
    explicit CaptionChanges(QObject* watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::WindowTitleChange)
            ++count;
        return false;
    }
};

TEST_F(FrameCommandsTest, TheTitleMarksUnsavedChangesUntilSaved)
{
    const QString saved = m_dir.path() + "/picture.vkp";
    Start();
    // Save As answers over the program's own dialog.
    ScriptedModelHost host;
    host.saveAs = [&](CCrestollDoc&, CString& path) {
        path = CString(saved.toUtf8().constData());
        return true;
    };
    host.Install();
    auto* child = dynamic_cast<CChildFrame*>(m_frame->GetMDIClient()->activeSubWindow());
    ASSERT_NE(child, nullptr);
    // Room to zoom in.
    child->resize(200, 150);
    QCoreApplication::processEvents();
    const QString clean = child->windowTitle();
    EXPECT_EQ(clean.toStdString(), "picture.png [1:1]");

    // A dab of the paintbrush in the middle of the picture.
    m_frame->SendCommand(ID_TOOL_PAINTBRUSH);
    CCrestollView* view = child->GetCrestollView();
    const CPoint middle = view->GetImageToScreen().MapPoint(12, 12);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const QPointF at(middle.x, middle.y);
        QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    }
    ASSERT_TRUE(m_doc->IsModified());
    EXPECT_EQ(child->windowTitle().toStdString(), clean.toStdString() + '*');
    // Repaints leave the caption as it is.
    CaptionChanges changes(child);
    for (int i = 0; i < 3; ++i) {
        child->GetCrestollView()->viewport()->repaint();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(changes.count, 0);
    // A zoom rebuilds the caption: the mark stays after the zoom text.
    m_frame->SendCommand(32786);  // 2:1
    EXPECT_EQ(child->windowTitle().toStdString(), "picture.png [2:1]*");

    // Save Original sends no update: the caption catches up when the
    // program is idle after the command.
    PostMessageTo(m_frame, WM_COMMAND, ID_FILE_SAVE_ORIGINAL, 0);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(child->windowTitle().toStdString(), "picture.png [2:1]");

    // File > Save of a picture saves it as a document: its name, no mark.
    m_frame->SendCommand(ID_FLIP_H_IMAGE);
    EXPECT_EQ(child->windowTitle().toStdString(), "picture.png [2:1]*");
    m_frame->SendCommand(ID_FILE_SAVE);
    EXPECT_TRUE(QFileInfo::exists(saved));
    EXPECT_EQ(child->windowTitle().toStdString(), "picture.vkp [2:1]");
    // Undo and redo are changes: back at the picture as saved the mark
    // stays, as every step marks the document modified.
    m_frame->SendCommand(ID_EDIT_UNDO);
    EXPECT_EQ(child->windowTitle().toStdString(), "picture.vkp [2:1]*");
    m_frame->SendCommand(ID_EDIT_REDO);
    EXPECT_EQ(child->windowTitle().toStdString(), "picture.vkp [2:1]*");
}

TEST_F(FrameCommandsTest, FilterProgressReachesTheStatusBarWhileTheProgramRuns)
{
    Start();
    TUICustomStatusBar* bar = m_frame->GetCustomStatusBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->IsProgressActive());
    SendFilterProgress(32930, 40, 100);
    ASSERT_TRUE(bar->IsProgressActive());
    EXPECT_EQ(bar->GetProgressPos(), 40);
    m_frame->EndProgress();
    m_app.reset();
    // Gone with the program: nothing is sent to a frame that is no more.
    SendFilterProgress(32930, 50, 100);
}

TEST_F(FrameCommandsTest, ToolsBarShowsBothColoursOpensTheColourTabAndSwaps)
{
    Start();
    TUIToolBarButton* colours = m_frame->GetToolsBar()->GetButton(ID_TOOL_COLOURS);
    TUIToolBarButton* swap = m_frame->GetToolsBar()->GetButton(ID_TOOL_SWAP);
    ASSERT_TRUE(colours && swap);
    auto* pane = dynamic_cast<CColourPropertiesDlg*>(m_frame->GetDialog(CColourPropertiesDlg::IDD));
    ASSERT_NE(pane, nullptr);
    pane->SetColour(RGB(255, 0, 0), 0);
    pane->SetColour(RGB(0, 0, 255), 1);
    m_frame->OnIdleUpdateCmdUI();
    EXPECT_TRUE(colours->isEnabled());
    EXPECT_TRUE(swap->isEnabled());
    // The foreground square sits at the top left, the background's corner
    // at the bottom right.
    const QImage shown = colours->GetAction()->icon().pixmap(16, 16).toImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(QColor(shown.pixel(4, 4)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(shown.pixel(13, 13)), QColor(0, 0, 255));

    auto* tab = dynamic_cast<CColourPropertiesDlg*>(m_frame->GetDialog(CColourPropertiesDlg::IDD));
    ASSERT_NE(tab, nullptr);
    m_frame->GetTabManager()->HideTab(CMainFrame::TAB_COLOUR);
    colours->GetAction()->trigger();
    EXPECT_TRUE(m_frame->GetTabManager()->TabVisible(CMainFrame::TAB_COLOUR));

    swap->GetAction()->trigger();
    EXPECT_EQ(GetPreferences()->GetForeColour(), RGB(0, 0, 255));
    EXPECT_EQ(GetPreferences()->GetBackColour(), RGB(255, 0, 0));
    EXPECT_EQ(tab->GetForeColour(), RGB(0, 0, 255));
    m_frame->OnIdleUpdateCmdUI();
    const QImage swapped = colours->GetAction()->icon().pixmap(16, 16).toImage();
    EXPECT_EQ(QColor(swapped.pixel(4, 4)), QColor(0, 0, 255));
}

TEST_F(FrameCommandsTest, PreviewWithoutABrowserSaysWhereThePageIs)
{
    Start();
    TUIHelp::Opener previous = TUIHelp::SetOpener([](const QUrl&) { return false; });
    m_messages.clear();
    m_frame->SendCommand(ID_FILE_PREVIEW_IN_BROWSER);
    TUIHelp::SetOpener(previous);
    ASSERT_EQ(m_messages.size(), 1u);
    const std::string& text = m_messages[0];
    EXPECT_NE(text.find("No program to show web pages was found"), std::string::npos) << text;
    const size_t at = text.rfind('\n');
    ASSERT_NE(at, std::string::npos);
    const QString page = QString::fromStdString(text.substr(at + 1));
    EXPECT_TRUE(page.endsWith(".htm")) << text;
    EXPECT_TRUE(QFileInfo::exists(page)) << text;
}

TEST_F(FrameCommandsTest, InvertingTheSelectionDrawsItsOutlineAtOnce)
{
    Start(40);
    auto* child = dynamic_cast<CChildFrame*>(m_frame->GetMDIClient()->activeSubWindow());
    ASSERT_NE(child, nullptr);
    CCrestollView* view = child->GetCrestollView();
    // The picture opened before the hidden frame had an area to fit its
    // window into: the window gets its room here, and the picture is shown
    // at 1:1 whatever was fitted.
    child->resize(200, 200);
    QCoreApplication::processEvents();
    m_frame->SendCommand(ID_VIEW_NORMAL);
    ASSERT_EQ(view->ScaleToView(1000), 1000);
    auto selection = CCrestollDoc::NewCanvasSelection(40, 40);
    selection->SetRect(CRect(10, 10, 30, 30));
    m_doc->SetSelection(std::move(selection));
    view->UpdateWindow();

    m_frame->SendCommand(ID_SELECT_INVERT);
    // Nothing left to repaint over the ants, and the ants are there: dark
    // pixels on the inner edge of a white picture.
    EXPECT_TRUE(view->GetDirtyRegion().isEmpty());
    const QImage& screen = view->GetBackingImage();
    CRect inner = view->GetImageToScreen().MapRect(CRect(10, 10, 30, 30));
    inner.NormalizeRect();
    int dark = 0;
    for (int x = inner.left; x < inner.right; ++x)
        for (int y : {inner.top - 1, inner.top, inner.top + 1})
            if (screen.valid(x, y) && qGray(screen.pixel(x, y)) < 64)
                ++dark;
    EXPECT_GT(dark, 0) << "the inner edge shows ants";
}

}  // namespace
