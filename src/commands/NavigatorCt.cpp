/*
 * Ties the Navigator tab to the active view and turns its slider and buttons into zoom commands
 * for the main frame, without setting the zoom itself. The zoom is read afresh through ActiveZoom
 * in thousandths: 1000 is 1:1, and 0 means there is none to show. The update handlers derive
 * slider position, enabled state and text from it. View updates reach the navigator through
 * OnUpdate and BindNavigator, but are dropped while a tool drags or the tab is hidden; showing the
 * tab binds again to catch up.
 */
#include "commands/NavigatorCt.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <memory>

#include "commands/DocumentViewSite.h"
#include "commands/ViewCt.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/TUIDialog.h"
#include "platform/ui/TUITabDlgControlBarMgr.h"
#include "platform/ui/TUIMDIFrameWnd.h"
#include "shell/FrameIds.h"
#include "shell/FrameParts.h"
#include "shell/Navigator.h"
#include "shell/NavigatorPropertiesDlg.h"
#include "shell/ShellFactories.h"
#include "tools/BaseMt.h"
#include "tools/ToolManager.h"

IMPLEMENT_DYNAMIC(CNavigatorCt, CBaseCt)

namespace {

// Constructed during static initialisation, so the factory is registered without any explicit
// call. The controller is made later, for the frame passed in.
const ControllerRegistration kRegistration("CNavigatorCt", [](CMainFrame* frame) -> std::unique_ptr<CBaseCt> {
    return std::make_unique<CNavigatorCt>(FrameDialog(frame, CNavigatorCt::IDD_NAVIGATOR), frame);
});

// Calls back when the watched widget is shown.
class ShowWatcher : public QObject {
public:
    explicit ShowWatcher(std::function<void()> onShow) : m_onShow(std::move(onShow)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            m_onShow();
        // The event is only observed: the base filter returns false, so the tab still receives it.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onShow;
};

}  // namespace

CNavigatorCt::CNavigatorCt(TUIBroadcast* pNavigatorTab, CMainFrame* pFrame)
    : m_pFrame(pFrame), m_pTab(dynamic_cast<CNavigatorPropertiesDlg*>(pNavigatorTab))
{
    RegisterWith(pNavigatorTab);
    if (m_pTab) {
        // Makes up for updates OnUpdate skipped while the tab was hidden. The filter captures
        // this, which is sound because the controller owns it and Qt drops a destroyed filter
        // object from the widget.
        m_pShowWatcher = std::make_unique<ShowWatcher>([this] { BindNavigator(0); });
        m_pTab->installEventFilter(m_pShowWatcher.get());
    }
    MapSliderPos(IDC_ZOOM_SLIDER, [this](UINT, int position) {
        // Position 14 sends the 1:2 command, for example. An id of 0 means no matching step, and
        // nothing is sent.
        if (UINT id = SliderCommand(position))
            SendToFrame(id);
    });
    MapUpdateCommandUI(IDC_ZOOM_SLIDER, [this](CCmdUI* ui) {
        const int z = ActiveZoom();
        ui->Enable(z > 0);
        // The thumb is left alone while the user holds it; otherwise an update would pull it back
        // to the current zoom in mid-drag.
        if (auto* slider = qobject_cast<QAbstractSlider*>(ui->m_pOther))
            if (z > 0 && slider->value() != SliderPosition(z) && !slider->isSliderDown()) {
                // Showing the zoom is not a request to change it.
                const QSignalBlocker quiet(slider);
                slider->setValue(SliderPosition(z));
            }
    });
    MapCommandEx(IDC_ZOOM_IN, [this](UINT) {
        if (ActiveZoom() > 0)
            SendToFrame(ID_VIEW_ZOOM_NEXT);
        // The command counts as handled even when there is no zoom to change.
        return TRUE;
    });
    MapCommandEx(IDC_ZOOM_OUT, [this](UINT) {
        if (ActiveZoom() > 0)
            SendToFrame(ID_VIEW_ZOOM_PREVIOUS);
        return TRUE;
    });
    MapUpdateCommandUI(IDC_ZOOM_IN, [this](CCmdUI* ui) {
        const int z = ActiveZoom();
        // Unlike zooming out, this needs the explicit test for 0, since 0 also lies below the
        // maximum step.
        ui->Enable(z > 0 && z < CViewCt::kMaxStep);
    });
    MapUpdateCommandUI(IDC_ZOOM_OUT, [this](CCmdUI* ui) {
        const int z = ActiveZoom();
        ui->Enable(z > CViewCt::kMinStep);
    });
    MapUpdateCommandUI(IDC_ZOOM_TEXT, [this](CCmdUI* ui) {
        const CString text = ZoomText(ActiveZoom());
        // Only a change is shown, so the text does not flicker at idle.
        const QString shown = QString::fromUtf8(text.GetString());
        if (auto* label = qobject_cast<QLabel*>(ui->m_pOther)) {
            if (label->text() != shown)
                ui->SetText(text.GetString());
        } else if (auto* edit = qobject_cast<QLineEdit*>(ui->m_pOther)) {
            if (edit->text() != shown)
                ui->SetText(text.GetString());
        } else {
            ui->SetText(text.GetString());
        }
    });
}

void CNavigatorCt::OnUpdate(CView*, LPARAM hint, CObject*)
{
    // Rebinding waits until the drag ends, and this update is not queued: a later update or
    // showing the tab brings the navigator up to date.
    if (const CBaseMt* tool = GetToolManager()->GetCurrentTool())
        if (tool->IsDragging())
            return;
    if (TUITabDlgControlBarMgr* tabs = FrameTabs(m_pFrame); tabs && !tabs->TabVisible(CFrameIds::TAB_NAVIGATOR))
        return;
    BindNavigator(hint);
}

void CNavigatorCt::BindNavigator(LPARAM hint)
{
    CNavigator* navigator = m_pTab ? m_pTab->GetNavigator() : nullptr;
    if (!navigator)
        return;
    // If the active view is not a CKScrollView, both document and view are passed as null, so the
    // navigator never gets a document without its view.
    auto* view = dynamic_cast<CKScrollView*>(GetActiveView());
    navigator->SetView(view ? GetActiveDocument() : nullptr, view, DWORD(hint));
}

int CNavigatorCt::ActiveZoom() const
{
    CView* view = GetActiveView();
    CDocumentViewSite* site = GetDocumentViewSite(view);
    // The site is tested first, so the view is not dereferenced when no site was found.
    return site && view->GetDocument() ? CViewCt::GetZoom(site) : 0;
}

void CNavigatorCt::SendToFrame(UINT nID)
{
    if (m_pFrame)
        FrameWindow(m_pFrame)->OnCmdMsg(nID, 0, nullptr, nullptr);
}

int CNavigatorCt::SliderPosition(int z)
{
    // With no zoom the result is -1, which SliderCommand in turn maps to no command.
    if (z <= 0)
        return -1;
    int position;
    // Enlargements start at 16: 2000 (2:1) gives 2 + 14 = 16. Reductions count down from 14: 500
    // (1:2) gives 16 - 2 = 14, and 333 gives 16 - 3 = 13. Integer division drops fractions, so
    // 1500 lands on 15, the same as 1:1.
    if (z > 1000)
        position = z / 1000 + 14;
    else if (z == 1000)
        position = 15;
    else
        position = 16 - 1000 / z;
    // The view goes from 1:1000 to 20:1; the slider only to the steps.
    return std::clamp(position, 0, 30);
}

UINT CNavigatorCt::SliderCommand(int position)
{
    if (position < 0 || position > 30)
        return 0;
    // Relies on consecutive command ids. Reductions are numbered from the mildest up, so the id
    // falls as the slider rises: position 0 is the last id, 14 is the last minus 14. Enlargements
    // rise with the slider, from position 16 as the first id to 30 as the first plus 14.
    if (position < 15)
        return UINT(ID_VIEW_ZOOM_OUT_LAST - position);  // 1:16 .. 1:2
    if (position == 15)
        return ID_VIEW_NORMAL;
    return UINT(ID_VIEW_ZOOM_IN_FIRST + position - 16);  // 2:1 .. 16:1
}

CString CNavigatorCt::ZoomText(int z)
{
    // Stays empty for a zoom of 0, which blanks the text when there is no view to measure.
    // Otherwise 20000 gives "20:1" and 333 gives "1:3", since the division discards the remainder.
    char text[32] = "";
    if (z > 1000)
        std::snprintf(text, sizeof text, "%d:1", z / 1000);
    else if (z == 1000)
        std::snprintf(text, sizeof text, "1:1");
    else if (z > 0)
        std::snprintf(text, sizeof text, "1:%d", 1000 / z);
    return CString(text);
}
