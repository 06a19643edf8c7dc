// The fill, line, shape and brush option controllers inside a running
// frame: typed values are held to the tool's range and shown back, bars of
// other tools change nothing, and the Shape fly-out chooses the shape; and
// the Zoom tool, which works through the frame's view commands.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>

#include "HiddenFrameFixture.h"
#include "controls/BlendModeCb.h"
#include "commands/BrushFillCt.h"
#include "commands/DeformCt.h"
#include "platform/ui/TUIButtonFlyout.h"
#include "platform/ui/TUIDialog.h"
#include "shell/CrestollApp.h"
#include <QMdiArea>
#include <QMdiSubWindow>

#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "shell/ChildFrame.h"
#include "shell/CrestollView.h"
#include "shell/MainFrame.h"
#include "tools/BaseCt.h"
#include "tools/PanZoomMt.h"
#include "tools/BrushMt.h"
#include "tools/DeformMt.h"
#include "tools/FillMt.h"
#include "tools/GradientFillMt.h"
#include "tools/LineMt.h"
#include "tools/ShapeMt.h"
#include "tools/ToolManager.h"

namespace {

// Each test checks both ends of a controller: what the tool holds, reached through the global tool
// manager, and what the option bar shows, reached through the frame.
class PaintOptionControllers : public HiddenFrameTest {
protected:
    template <class Tool>
    static Tool* ToolOf(int id)
    {
        // The result is null when the tool under this id is of another class, so callers assert it
        // before use.
        return dynamic_cast<Tool*>(GetToolManager()->GetTool(id));
    }
    // Types text into an edit of a bar and runs the bar's idle update (the
    // frame's pass skips bars of a hidden window).
    static CString Type(CMainFrame* frame, UINT bar, UINT id, const char* text)
    {
        // The text is read back only after the update has run, so the result is what the
        // controller leaves in the edit: typing "150" into an opacity field returns "100".
        frame->GetDialog(bar)->SetDlgItemText(int(id), text);
        frame->GetDialog(bar)->UpdateDialogControls(FALSE);
        return frame->GetDialog(bar)->GetDlgItemText(int(id));
    }

};

TEST_F(PaintOptionControllers, TypedValuesAreHeldToTheToolsRangeAndShownBack)
{
    CMainFrame* frame = Start();
    auto* line = ToolOf<CLineMt>(ID_TOOL_LINE);
    auto* gradient = ToolOf<CGradientFillMt>(ID_TOOL_GRADIENTFILL);
    auto* fill = ToolOf<CFillMt>(ID_TOOL_FLOODFILL);
    auto* shape = ToolOf<CShapeMt>(ID_TOOL_SHAPE);
    // A missing tool ends the test here, before its pointer is used.
    ASSERT_TRUE(line && gradient && fill && shape);

    // The tool is made current before its bar is typed into, because a bar may act only on the
    // tool it belongs to.
    ASSERT_TRUE(frame->SendCommand(ID_TOOL_LINE));
    EXPECT_EQ(Type(frame, CLineCt::IDD_OPTIONS, 1024, "150"), CString("100"));
    EXPECT_EQ(line->GetOpacity(), 100);
    // The weight starts at 1, not 0, so "0" comes back as "1". The "12" that follows passes
    // unchanged, which shows that a value within the range is not touched.
    EXPECT_EQ(Type(frame, CLineCt::IDD_OPTIONS, 1163, "0"), CString("1"));
    EXPECT_EQ(line->GetWeight(), 1);
    EXPECT_EQ(Type(frame, CLineCt::IDD_OPTIONS, 1163, "12"), CString("12"));
    EXPECT_EQ(line->GetWeight(), 12);

    ASSERT_TRUE(frame->SendCommand(ID_TOOL_GRADIENTFILL));
    EXPECT_EQ(Type(frame, 404, 1323, "150"), CString("100"));
    EXPECT_EQ(gradient->GetStartOpacity(), 100);
    // This covers the lower end: "-5" is read as a negative number and held at 0.
    EXPECT_EQ(Type(frame, 404, 1025, "-5"), CString("0"));
    EXPECT_EQ(gradient->GetEndOpacity(), 0);

    ASSERT_TRUE(frame->SendCommand(ID_TOOL_FLOODFILL));
    EXPECT_EQ(Type(frame, 288, 1024, "150"), CString("100"));
    // Tolerance runs up to 255 while opacity in the same bar stops at 100, so the two edits need
    // separate limits.
    EXPECT_EQ(Type(frame, 288, 1150, "300"), CString("255"));
    EXPECT_EQ(fill->GetTolerance(), 255);

    ASSERT_TRUE(frame->SendCommand(ID_TOOL_SHAPE));
    EXPECT_EQ(Type(frame, 303, 1024, "150"), CString("100"));
    EXPECT_EQ(shape->GetOpacity(), 100);
}

TEST_F(PaintOptionControllers, BrushBarsChangeNothingWithoutABrushTool)
{
    CMainFrame* frame = Start();
    ASSERT_TRUE(frame->SendCommand(ID_TOOL_LINE));
    // Tools that are absent or are not brushes are skipped silently, so the caller has to check
    // the count. Without that, two empty lists would compare equal and prove nothing.
    auto opacities = [] {
        std::vector<int> out;
        for (int id : {32824, 32828, 32829, 32836, 32819})
            if (auto* brush = dynamic_cast<CBrushMt*>(GetToolManager()->GetTool(id)))
                out.push_back(brush->GetOpacity());
        return out;
    };
    const std::vector<int> before = opacities();
    ASSERT_EQ(before.size(), 5u);
    // The Line tool is current here, so the text typed into the brush bar has no brush to go to.
    Type(frame, 251, 1024, "7");
    EXPECT_EQ(opacities(), before);
    // With the Paintbrush current its bar reaches it.
    ASSERT_TRUE(frame->SendCommand(32824));
    // The same bar and edit as before now take effect, so the earlier lack of change came from the
    // current tool and not from a dead control.
    EXPECT_EQ(Type(frame, 251, 1024, "150"), CString("100"));
    EXPECT_EQ(dynamic_cast<CBrushMt*>(GetToolManager()->GetTool(32824))->GetOpacity(), 100);
}

TEST_F(PaintOptionControllers, AFlyoutShapeCommandSelectsTheShapeToolWithThatShape)
{
    CMainFrame* frame = Start();
    TUIButtonFlyout* flyout = frame->GetFlyout(ID_TOOL_SHAPE);
    ASSERT_NE(flyout, nullptr);
    // Starting from another tool makes the later check meaningful: the click itself has to switch
    // to the Shape tool.
    ASSERT_TRUE(frame->SendCommand(ID_TOOL_LINE));
    int index = -1;
    // The button is found by its command, so the test does not depend on the order of the buttons.
    // If no button carries the command, index stays -1 and the assertion below stops the test.
    for (int i = 0; i < flyout->GetButtonCount(); ++i)
        if (flyout->GetButtonCommand(i) == CShapeCt::kShapeCommands[5])
            index = i;
    ASSERT_GE(index, 0);
    flyout->OnButtonClicked(index);
    auto* shape = ToolOf<CShapeMt>(ID_TOOL_SHAPE);
    EXPECT_EQ(GetToolManager()->GetCurrentTool(), shape);
    // The shape type equals the command's position in kShapeCommands, here 5.
    EXPECT_EQ(shape->GetShapeType(), 5);
}

TEST_F(PaintOptionControllers, AZoomClickCentresThePointUnderItAtTheNewZoom)
{
    // The pixels are left unset, since only positions and zoom are compared.
    const QString picture = WritePicture(QImage(2000, 1500, QImage::Format_RGB32));
    m_app = std::make_unique<CCrestollApp>();
    ASSERT_TRUE(m_app->InitInstance({picture}));
    QApplication::processEvents();
    CMainFrame* frame = m_app->GetMainFrame();
    const auto windows = frame->GetMDIClient()->subWindowList();
    ASSERT_EQ(windows.size(), 1);
    auto* child = dynamic_cast<CChildFrame*>(windows.front());
    ASSERT_NE(child, nullptr);
    auto* view = dynamic_cast<CCrestollView*>(child->GetActiveView());
    ASSERT_NE(view, nullptr);
    GetToolManager()->ActivateView(TRUE, view, nullptr);
    ASSERT_TRUE(frame->SendCommand(ID_TOOL_ZOOM));
    // Where the click's point lies at the next zoom, before any scrolling.
    const CRect whole = view->GetVisibleRect();
    // The next zoom is applied once by command, just to record its factor and the image point
    // under (500, 400). It is then taken back, and the visible area is compared with the first one
    // so that the click starts from the same state.
    ASSERT_TRUE(frame->SendCommand(ID_VIEW_ZOOM_NEXT));
    const CFraction next = view->GetZoomX();
    const CPoint click(500, 400);
    const CPoint target = view->GetScreenToImage().MapPoint(click.x, click.y);
    ASSERT_TRUE(frame->SendCommand(ID_VIEW_ZOOM_PREVIOUS));
    ASSERT_EQ(view->GetVisibleRect(), whole);

    GetToolManager()->OnMouseMove(0, click.x, click.y);
    GetToolManager()->OnLButtonDown(1, click.x, click.y);
    GetToolManager()->OnLButtonUp(0, click.x, click.y);
    EXPECT_EQ(view->GetZoomX(), next);
    // Both points are in image coordinates, and each axis may differ by up to 2 pixels.
    const CPoint centre = view->GetVisibleRect().CenterPoint();
    EXPECT_NEAR(centre.x, target.x, 2);
    EXPECT_NEAR(centre.y, target.y, 2);
    // Zooming changes only the view, so the document must not count as edited.
    EXPECT_FALSE(view->GetDocument()->IsModified());
}

TEST_F(PaintOptionControllers, MaskEditingDisablesTheBlendListsButFloodFills)
{
    const QString picture = WritePicture(QImage(40, 30, QImage::Format_RGB32));
    m_app = std::make_unique<CCrestollApp>();
    ASSERT_TRUE(m_app->InitInstance({picture}));
    QApplication::processEvents();
    CMainFrame* frame = m_app->GetMainFrame();
    CCrestollDoc* doc = CBaseCt::GetActiveDocument();
    ASSERT_NE(doc, nullptr);
    // The mask has to exist before mask editing is switched on, and the state is read back to make
    // sure that it took effect.
    ASSERT_TRUE(doc->GetCurrentLayer()->CreateMask(CLayer::kMaskRevealAll, nullptr));
    doc->SetEditingMask(true);
    ASSERT_TRUE(doc->IsEditingMask());
    // The update runs first because it is what refreshes the enabled state; reading the list
    // without it could show the state of an earlier case.
    auto blendEnabled = [frame](UINT bar) {
        frame->GetDialog(bar)->UpdateDialogControls(FALSE);
        return frame->GetDialog(bar)->GetDlgItem(1149)->isEnabled();
    };
    const struct {
        UINT tool, bar;
        bool enabled;
    } cases[] = {{32908, CLineCt::IDD_OPTIONS, false}, {269, CShapeCt::IDD_OPTIONS, false},
                 {32824, 251, false}, {32827, CFloodFillCt::IDD_OPTIONS, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        ASSERT_TRUE(frame->SendCommand(c.tool));
        EXPECT_EQ(blendEnabled(c.bar), c.enabled);
    }
    // With mask editing off the Line tool's list is enabled again, so it was the mask that
    // disabled it.
    doc->SetEditingMask(false);
    ASSERT_TRUE(frame->SendCommand(32908));
    EXPECT_TRUE(blendEnabled(CLineCt::IDD_OPTIONS));
}

TEST_F(PaintOptionControllers, TheDeformBarSetsAndShowsResamplingAndSelectionMode)
{
    CMainFrame* frame = Start();
    auto* deform = ToolOf<CDeformMt>(ID_TOOL_DEFORM);
    ASSERT_NE(deform, nullptr);
    ASSERT_TRUE(frame->SendCommand(ID_TOOL_DEFORM));
    TUIDialog* bar = frame->GetDialog(CDeformToolOptionsDlg::IDD);
    ASSERT_NE(bar, nullptr);
    auto* resampling = qobject_cast<QComboBox*>(bar->GetDlgItem(CDeformToolOptionsDlg::IDC_RESAMPLING));
    auto* selections = qobject_cast<QComboBox*>(bar->GetDlgItem(CDeformToolOptionsDlg::IDC_SELECTIONS));
    ASSERT_TRUE(resampling && selections);
    bar->UpdateDialogControls(FALSE);
    EXPECT_EQ(resampling->currentIndex(), CDeformMt::RESAMPLE_BILINEAR);
    // As the user chooses: the index changes, then the list reports it.
    resampling->setCurrentIndex(CDeformMt::RESAMPLE_BICUBIC);
    // Qt sends activated only for a choice by the user, not for setCurrentIndex, so the test emits
    // it by hand.
    emit resampling->activated(CDeformMt::RESAMPLE_BICUBIC);
    selections->setCurrentIndex(CDeformMt::SELECTION_COPY);
    emit selections->activated(CDeformMt::SELECTION_COPY);
    EXPECT_EQ(deform->GetResampling(), CDeformMt::RESAMPLE_BICUBIC);
    EXPECT_EQ(deform->GetSelectionMode(), CDeformMt::SELECTION_COPY);
    // Now the other direction: the tool is changed behind the bar's back, and the next update
    // brings the list into line.
    deform->SetResampling(CDeformMt::RESAMPLE_NEAREST);
    bar->UpdateDialogControls(FALSE);
    EXPECT_EQ(resampling->currentIndex(), CDeformMt::RESAMPLE_NEAREST);
}

TEST_F(PaintOptionControllers, ADroppedDownListIsLeftAloneUntilItCloses)
{
    CMainFrame* frame = Start();
    // The list's box shown as a plain tool window: its view is up as when
    // dropped down, without the popup mode that would hold the keyboard.
    auto dropDown = [](QComboBox* combo, bool down) {
        QWidget* box = combo->view()->window();
        if (down) {
            // setWindowFlags hides the widget, so show has to come after it.
            box->setWindowFlags(Qt::Tool);
            box->show();
        } else {
            box->hide();
        }
        // A failed assertion here leaves only the lambda; the test itself goes on.
        ASSERT_EQ(combo->view()->isVisible(), down);
    };
    ASSERT_TRUE(frame->SendCommand(ID_TOOL_DEFORM));
    auto* deform = ToolOf<CDeformMt>(ID_TOOL_DEFORM);
    TUIDialog* deformBar = frame->GetDialog(CDeformToolOptionsDlg::IDD);
    auto* resampling = qobject_cast<QComboBox*>(deformBar->GetDlgItem(CDeformToolOptionsDlg::IDC_RESAMPLING));
    ASSERT_TRUE(deform && resampling);
    deformBar->UpdateDialogControls(FALSE);
    ASSERT_EQ(resampling->currentIndex(), deform->GetResampling());
    // The tool must start with a different setting, or the change held back below could not be
    // seen.
    ASSERT_NE(deform->GetResampling(), CDeformMt::RESAMPLE_BICUBIC);
    const int before = resampling->currentIndex();
    dropDown(resampling, true);
    deform->SetResampling(CDeformMt::RESAMPLE_BICUBIC);
    // An update that moved the index now would change the list under the user's hand, so the old
    // entry has to stay although the tool already holds the new one.
    deformBar->UpdateDialogControls(FALSE);
    EXPECT_EQ(resampling->currentIndex(), before);
    dropDown(resampling, false);
    deformBar->UpdateDialogControls(FALSE);
    EXPECT_EQ(resampling->currentIndex(), CDeformMt::RESAMPLE_BICUBIC);

    // A brush bar's blend list likewise.
    ASSERT_TRUE(frame->SendCommand(ID_TOOL_LINE));
    TUIDialog* lineBar = frame->GetDialog(CLineCt::IDD_OPTIONS);
    auto* blend = qobject_cast<QComboBox*>(lineBar->GetDlgItem(1149));
    auto* line = ToolOf<CLineMt>(ID_TOOL_LINE);
    ASSERT_TRUE(blend && line);
    lineBar->UpdateDialogControls(FALSE);
    const int shown = blend->currentIndex();
    ASSERT_NE(CBlendModeCb::GetBlendMode(blend), 5);
    dropDown(blend, true);
    line->SetBlendMode(5);
    lineBar->UpdateDialogControls(FALSE);
    EXPECT_EQ(blend->currentIndex(), shown);
    dropDown(blend, false);
    lineBar->UpdateDialogControls(FALSE);
    // The mode is read through CBlendModeCb, because an entry's index need not equal its blend
    // mode.
    EXPECT_EQ(CBlendModeCb::GetBlendMode(blend), 5);
}

}  // namespace
