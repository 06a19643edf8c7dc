#include "shell/ChildFrame.h"

#include <QCloseEvent>

#include "document/CrestollDoc.h"
#include "document/UndoEvent.h"
#include "document/UndoStack.h"
#include "document/UpdateHints.h"
#include "platform/ui/CmdUI.h"
#include "shell/ColourPropertiesDlg.h"
#include "shell/AnimationDialog.h"
#include "shell/CrestollView.h"
#include "shell/MainFrame.h"
#include "controls/MainWnd.h"
#include "tools/ToolManager.h"

namespace {

CCrestollView* g_pLastActivatedView = nullptr;
CCrestollView* g_pUndoActiveView = nullptr;

}  // namespace

CChildFrame::CChildFrame(CCrestollView* view, QWidget* parent) : QMdiSubWindow(parent), m_pView(view)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(view);

    MapCommand(ID_FILE_SAVE, [this] {
        if (CCrestollDoc* doc = GetDocument()) {
            doc->OnFileSave();
            // Saved: the mark goes (and a foreign picture saved as a
            // document has a new name).
            OnUpdateFrameTitle(TRUE);
        }
    });
    MapCommand(ID_FILE_SAVE_AS, [this] {
        if (CCrestollDoc* doc = GetDocument()) {
            doc->OnFileSaveAs();
            OnUpdateFrameTitle(TRUE);
        }
    });
    MapCommand(ID_FILE_CLOSE, [this] { close(); });
    MapCommand(ID_VIEW_ZOOM_FIT, [this] {
        if (!m_pView->GetImageRect().IsRectEmpty())
            m_pView->ZoomToRect(m_pView->GetImageRect(), TRUE);
    });
}

CChildFrame::~CChildFrame()
{
    ForgetView();
    GetToolManager()->ForgetView(m_pView);
    // The document goes with its last window.
    if (CCrestollDoc* doc = GetDocument()) {
        doc->RemoveView(m_pView);
        if (doc->GetViews().empty()) {
            doc->OnCloseDocument();
            delete doc;
        }
    }
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ForgetChild(this);
}

void CChildFrame::ForgetView()
{
    // Both remembered views go with this frame's view.
    if (g_pLastActivatedView == m_pView)
        g_pLastActivatedView = nullptr;
    if (g_pUndoActiveView == m_pView)
        g_pUndoActiveView = nullptr;
}

CView* CChildFrame::GetActiveView() const { return m_pView; }

CCrestollDoc* CChildFrame::GetDocument() const { return m_pView ? m_pView->GetDocument() : nullptr; }

CCrestollView* CChildFrame::GetLastActivatedView() { return g_pLastActivatedView; }
CCrestollView* CChildFrame::GetUndoActiveView() { return g_pUndoActiveView; }

namespace {

// The Color tab follows the document: a mask is edited in grey, and the
// colours of normal documents come back when one is active again.
void SwapColourTab(CCrestollDoc* from, CCrestollDoc* to)
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    auto* tab = frame ? dynamic_cast<CColourPropertiesDlg*>(frame->GetDialog(CColourPropertiesDlg::IDD)) : nullptr;
    if (!tab)
        return;
    const bool fromMask = from->IsEditingMask();
    const bool toMask = to->IsEditingMask();
    if (fromMask == toMask) {
        if (!fromMask)
            tab->SaveColourSet();
        return;
    }
    if (fromMask) {
        const CColourPropertiesDlg::ColourSet saved = tab->GetSavedSet();
        tab->OnCmdMsg(UINT(ID_COLOUR_RGB + saved.mode), CN_COMMAND, nullptr, nullptr);
        SendMessageTo(tab, CColourPropertiesDlg::WM_COLOUR_TAB_UPDATE, WPARAM(saved.fore), 0);
        SendMessageTo(tab, CColourPropertiesDlg::WM_COLOUR_TAB_UPDATE, WPARAM(saved.back), 1);
    } else {
        // What was current before the mask is what comes back after it.
        tab->SaveColourSet();
        tab->OnCmdMsg(ID_COLOUR_GRAYSCALE, CN_COMMAND, nullptr, nullptr);
    }
    tab->UpdateData(FALSE);
    tab->repaint();
}

}  // namespace

void CChildFrame::OnMDIActivate(CChildFrame* activated, CChildFrame* deactivated)
{
    CCrestollDoc* p = activated ? activated->GetDocument() : nullptr;
    CCrestollDoc* q = deactivated ? deactivated->GetDocument() : nullptr;
    if (!p || p == q)
        return;
    // Playback belongs to the document on screen.
    if (q) {
        q->SetPlaying(false);
        SwapColourTab(q, p);
        CAnimationDialog::StopFramesTabTimer();
    }
    p->BeginUndoGroup();
    p->UpdateAllViewsAndItems(kHintOperationDone, nullptr);
    p->EndUndoGroup();
}

void CChildFrame::OnNcActivate(bool active)
{
    ToolManager* tools = GetToolManager();
    if (!active) {
        if (m_pView == g_pLastActivatedView) {
            tools->ActivateView(FALSE, m_pView, g_pLastActivatedView);
            g_pLastActivatedView = nullptr;
        }
        return;
    }
    if (m_pView != g_pLastActivatedView) {
        tools->ActivateView(TRUE, m_pView, g_pLastActivatedView);
        if (m_pView != g_pUndoActiveView && g_pUndoActiveView) {
            CCrestollDoc* old = g_pUndoActiveView->GetDocument();
            if (old && old != GetDocument() && old->GetUndoStack())
                old->GetUndoStack()->Deactivate();
        }
    }
    g_pLastActivatedView = m_pView;
    g_pUndoActiveView = m_pView;
}

void CChildFrame::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    if (!m_pView)
        return;
    CCrestollDoc* doc = GetDocument();
    QString caption = windowTitle();
    if (bAddToTitle && doc) {
        // A caption that is not this document's (a new name after Save As)
        // starts again from the title; the view adds the rest.
        const QString title = QString::fromUtf8(doc->GetTitle().GetString());
        if (!caption.startsWith(title + ':') && caption != title && caption != title + '*' &&
            !caption.startsWith(title + ' '))
            caption = title;
    }
    m_pView->UpdateTitle(&caption);
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    CCrestollDoc* doc = GetDocument();
    // The last window of a document asks to save it first.
    if (doc && doc->GetViews().size() <= 1) {
        if (!doc->SaveModified()) {
            event->ignore();
            return;
        }
    }
    // The tab must not go on playing a document that is going.
    if (doc && doc->GetViews().size() <= 1 && doc->IsPlaying()) {
        doc->SetPlaying(false);
        CAnimationDialog::StopFramesTabTimer();
    }
    ForgetView();
    QMdiSubWindow::closeEvent(event);
}
