// The document view as a tool sees it: the shell's side of CToolViewSite.
#include "tools/ToolViewSite.h"

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>

#include <map>
#include <memory>

#include "platform/framework/Document.h"
#include "shell/CrestollView.h"
#include "tools/BaseMt.h"
#include "tools/DragConstraint.h"
#include "tools/ToolManager.h"

namespace {

// Tells the tool manager when the view has lost the mouse during a drag it
// did not end itself: the grab went elsewhere, the window was deactivated
// (a dialog or popup came up), or the pointer moves with no button down
// because the release went to another window. The drag must end there.
class GrabWatcher : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (releasing)
            return false;
        bool lost = false;
        switch (event->type()) {
        case QEvent::UngrabMouse:
        case QEvent::WindowDeactivate:
            lost = true;
            break;
        case QEvent::MouseMove:
            // A tool that keeps its drag between clicks (the polygon lasso)
            // still holds the grab with no button down.
            if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) {
                const CBaseMt* tool = GetToolManager()->GetEffectiveMouseTool();
                lost = !(tool && tool->IsDragging() && tool->HoldsGrabBetweenClicks());
            }
            break;
        default:
            break;
        }
        if (lost)
            GetToolManager()->OnCaptureLost();
        return false;
    }
    bool releasing = false;
};

// The document view seen from a tool.
class CrestollViewSite : public CToolViewSite {
public:
    explicit CrestollViewSite(CCrestollView* view) : m_view(view) {}

    bool IsFor(const CCrestollView* view) const { return m_view && m_view.data() == view; }

    CPoint ClientToImage(CPoint point) const override
    {
        return m_view->GetScreenToImage().MapPoint(point.x, point.y);
    }
    CPoint ImageToClient(CPoint point) const override
    {
        return m_view->GetImageToScreen().MapPoint(point.x, point.y);
    }
    CRect GetToolClientRect() const override { return m_view->GetClientRect(); }
    CPoint GetCursorClientPos() const override
    {
        const QPoint p = m_view->viewport()->mapFromGlobal(QCursor::pos());
        return CPoint(p.x(), p.y());
    }
    void SetToolCapture(bool capture) override
    {
        // Qt grabs the mouse for the pressed button by itself; an explicit
        // grab is only possible (and only needed) on a shown window.
        QWidget* viewport = m_view->viewport();
        if (capture && viewport->isVisible()) {
            if (!m_bWatching) {
                viewport->installEventFilter(&m_watcher);
                m_bWatching = true;
            }
            viewport->grabMouse();
        } else if (!capture && QWidget::mouseGrabber() == viewport) {
            m_watcher.releasing = true;
            viewport->releaseMouse();
            m_watcher.releasing = false;
        }
    }
    void ScrollLine(int bar, UINT code) override
    {
        // Low byte: the horizontal request, high byte: the vertical one.
        const UINT request = bar == BAR_HORZ ? (code & 0xFF) | (SB_NONE << 8) : SB_NONE | ((code & 0xFF) << 8);
        m_view->OnScroll(request, 0, TRUE);
    }
    CDC* GetFeedbackDC() override { return m_view->AcquireClientDC(); }
    void ReleaseFeedbackDC(CDC* dc) override { m_view->ReleaseClientDC(dc); }
    void SetToolTimer(UINT id, UINT milliseconds) override { m_view->SetToolTimer(int(id), int(milliseconds)); }
    void KillToolTimer(UINT id) override { m_view->KillToolTimer(int(id)); }
    void RefreshCursor() override { m_view->RefreshCursorAndStatus(1); }
    void RefreshStatusText() override { m_view->RefreshCursorAndStatus(2); }
    CDragConstraint* GetDragConstraint() override { return &m_constraint; }
    Affine2D GetImageToClientMatrix() const override
    {
        const CLtGeneral& t = m_view->GetImageToScreen();
        Affine2D a;
        // The engine names the y coefficient of x' m21; the transform calls it m12.
        a.Set(t.GetM11(), t.GetM12(), float(t.GetDx()), t.GetM21(), t.GetM22(), float(t.GetDy()));
        return a;
    }
    void StartMarqueeTimer() override { m_view->StartMarqueeTimer(); }
    void StopMarqueeTimer() override { m_view->StopMarqueeTimer(); }

private:
    QPointer<CCrestollView> m_view;
    CDragConstraint m_constraint;
    GrabWatcher m_watcher;
    bool m_bWatching = false;
};

// One site per live document view; a view's site (and its constraint)
// goes when the view does.
std::map<const CCrestollView*, std::unique_ptr<CrestollViewSite>>& Sites()
{
    static std::map<const CCrestollView*, std::unique_ptr<CrestollViewSite>> sites;
    return sites;
}

}  // namespace

CToolViewSite* GetToolViewSite(CView* view)
{
    if (!view)
        return nullptr;
    if (CToolViewSite* site = dynamic_cast<CToolViewSite*>(view))
        return site;
    auto* docView = dynamic_cast<CCrestollView*>(view);
    if (!docView)
        return nullptr;
    auto& sites = Sites();
    for (auto it = sites.begin(); it != sites.end();) {
        if (!it->second->IsFor(it->first))
            it = sites.erase(it);
        else
            ++it;
    }
    auto& site = sites[docView];
    if (!site)
        site = std::make_unique<CrestollViewSite>(docView);
    return site.get();
}

// --- what the command controllers drive

int CCrestollView::GetZoomThousandths() const { return ScaleToView(1000); }
void CCrestollView::SetZoomThousandths(int zoom) { SetZoom(zoom, 1000); }
bool CCrestollView::RulersShown() const { return AreRulersShown(); }
void CCrestollView::SetRulersShown(bool show) { ShowRulers(show); }
CSnapGrid* CCrestollView::GetGrid() const { return GetSnapGrid(); }
void CCrestollView::RepaintCanvas() { InvalidateCanvas(); }
void CCrestollView::RepaintView() { Invalidate(); }
bool CCrestollView::MarqueeShown() const { return IsMarqueeVisible(); }

void CCrestollView::SetMarqueeShown(bool show)
{
    if (show)
        ShowMarquee();
    else
        HideMarquee();
}

void CCrestollView::RedrawMarqueeNow()
{
    if (!isVisible())
        return;
    UpdateWindow();
    SetMarqueeDue();
    UpdateMarquee();
}

void CCrestollView::Print() { OnFilePrint(); }
void CCrestollView::PrintDirect() { OnFilePrintDirect(); }
void CCrestollView::PrintPreview() { OnFilePrintPreview(); }

CDocumentViewSite* GetDocumentViewSite(CView* view) { return dynamic_cast<CCrestollView*>(view); }
CDocumentViewSite* GetActiveDocumentViewSite() { return ::GetActiveView(); }
