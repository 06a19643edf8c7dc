/*
 * Runs the default drag cycle of the mouse tools. A press leads through BeginDrag to StartDragAt,
 * moves go to DragTo, and a release or CancelDrag goes to EndDragAt; these store the client point
 * and call OnDragUpdate. Feedback is drawn by XOR, so the points change between a hide and a show,
 * and the old figure is erased with the values it was drawn with. The view and document are looked
 * up again on each call, while nested users of the view DC share one counted DC.
 */
#include "tools/BaseMt.h"

#include <algorithm>

#include "Libraries/General/Units.h"
#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "document/UpdateHints.h"
#include "platform/framework/Document.h"
#include "platform/gdi/DC.h"
#include "tools/ToolManager.h"
#include "tools/ToolViewSite.h"

IMPLEMENT_DYNAMIC(CBaseMt, CBaseCt)

namespace {

constexpr UINT kVkShift = 16;
constexpr UINT kVkControl = 17;
constexpr UINT kVkMenu = 18;

// These also serve the horizontal bar, where 0 scrolls left and 1 scrolls right.
constexpr UINT kScrollLineUp = 0;
constexpr UINT kScrollLineDown = 1;

// The shared client DC handed out by GetViewDC, with its use count.
struct SharedViewDC {
    CToolViewSite* site = nullptr;
    CDC* dc = nullptr;
    int uses = 0;
};

SharedViewDC& ViewDC()
{
    static SharedViewDC shared;
    return shared;
}

void RefreshStatus()
{
    if (CToolViewSite* site = CBaseMt::GetActiveSite())
        site->RefreshStatusText();
}

void RefreshCursorAndStatus()
{
    if (CToolViewSite* site = CBaseMt::GetActiveSite()) {
        site->RefreshCursor();
        site->RefreshStatusText();
    }
}

}  // namespace

CBaseMt::CBaseMt(int commandId) : m_nCommandId(commandId) {}

void CBaseMt::ToggleFeedback()
{
    if (!m_bDragging)
        return;
    if (CDC* dc = GetViewDC()) {
        // DrawFocusRect inverts pixels, so a second call with the same rectangle removes the
        // first. The drag points must therefore not change between the two calls.
        const CRect rect = GetDragRect();
        dc->DrawFocusRect(&rect);
        ReleaseViewDC();
    }
}

void CBaseMt::DrawFeedback(CDC*)
{
    ToggleFeedback();
}

BOOL CBaseMt::GetToolCursor(QCursor*)
{
    // The standard arrow: the cursor the view shows by itself.
    return TRUE;
}

BOOL CBaseMt::GetPositionText(CString& text)
{
    // Emptied first, so that without a view the caller gets an empty text rather than an old one.
    text.Empty();
    CToolViewSite* site = GetActiveSite();
    if (!site)
        return TRUE;
    const CPoint point = site->ClientToImage(site->GetCursorClientPos());
    FormatUnits(text, "(%p)", static_cast<const POINT*>(&point));
    return TRUE;
}

void CBaseMt::Activate()
{
    m_bFirstUsePending = TRUE;
    OnUpdate(nullptr, 0, nullptr);
}

void CBaseMt::Deactivate() {}

void CBaseMt::OnToolMouseMove(UINT flags, int x, int y)
{
    if (m_bDragging) {
        DragTo(flags, x, y);
        RefreshStatus();
    } else {
        OnHover(flags, x, y);
    }
}

void CBaseMt::OnToolLButtonDown(UINT flags, int x, int y)
{
    if (m_bDragging)
        return;
    OnHover(flags, x, y);
    BeginDrag(flags, x, y);
}

void CBaseMt::OnToolButtonUp(UINT flags, int x, int y)
{
    // A release without a press on the view (capture lost) does nothing.
    if (!m_bDragging)
        return;
    HideFeedback();
    // The drag mode is reset after this call, so OnDragEnd and OnAfterDrag can still read which
    // kind of drag is ending.
    EndDragAt(flags, x, y);
    m_nDragMode = DRAG_NONE;
    OnHover(flags, x, y);
    ShowFeedback();
    RefreshCursorAndStatus();
}

void CBaseMt::CancelDrag()
{
    if (!m_bDragging)
        return;
    HideFeedback();
    // Passing no flags means the last update runs without Shift or Ctrl, whatever keys are held.
    EndDragAt(0, m_ptCurrent.x, m_ptCurrent.y);
    m_nDragMode = DRAG_NONE;
    ShowFeedback();
}

void CBaseMt::OnToolLButtonDblClk(UINT, int x, int y)
{
    // The click goes to the manager's current tool, which need not be this object.
    if (CBaseMt* current = GetToolManager()->GetCurrentTool())
        current->OnDoubleClick(x, y);
}

void CBaseMt::OnToolRButtonDown(UINT flags, int x, int y)
{
    if (!m_bDragging)
        OnHover(flags, x, y);
}

void CBaseMt::OnToolKeyDown(UINT key, UINT repeat, UINT flags) { OnToolKey(TRUE, key, repeat, flags); }
void CBaseMt::OnToolKeyUp(UINT key, UINT repeat, UINT flags) { OnToolKey(FALSE, key, repeat, flags); }
BOOL CBaseMt::OnToolSysKeyDown(UINT key, UINT repeat, UINT flags) { return OnToolSysKey(TRUE, key, repeat, flags); }
BOOL CBaseMt::OnToolSysKeyUp(UINT key, UINT repeat, UINT flags) { return OnToolSysKey(FALSE, key, repeat, flags); }
BOOL CBaseMt::OnToolChar(UINT, UINT, UINT) { return FALSE; }

void CBaseMt::OnToolActivateView(BOOL activate, CView*)
{
    // The hide count guards both branches: activation shows the feedback only when exactly one
    // hide is outstanding, and deactivation hides it only when none is.
    ToolManager* manager = GetToolManager();
    if (activate) {
        Activate();
        if (manager->GetHideCount() == 1)
            ShowFeedback();
    } else {
        // A drag cannot outlive its view's activation.
        CancelDrag();
        if (manager->GetHideCount() == 0)
            HideFeedback();
        Deactivate();
    }
}

BOOL CBaseMt::OnToolIdle()
{
    // Idle time does the preparation early; if a press comes first, StartDragAt does it instead.
    // The flag keeps it from running twice for one drag.
    if (m_bFirstUsePending) {
        PrepareFirstUse();
        m_bFirstUsePending = FALSE;
    }
    return FALSE;
}

void CBaseMt::OnToolTimer(UINT) {}
void CBaseMt::OnViewGone(CView*) {}

void CBaseMt::OnHover(UINT, int, int)
{
    RefreshStatus();
}

void CBaseMt::BeginDrag(UINT flags, int x, int y)
{
    BeginDragWithMode(DRAG_DEFAULT, flags, x, y);
}

void CBaseMt::BeginDragWithMode(int mode, UINT flags, int x, int y)
{
    // Hidden before the mode changes, because a tool's feedback may depend on the mode.
    // StartDragAt hides and shows again inside this pair, so the manager's calls must nest.
    HideFeedback();
    m_nDragMode = mode;
    StartDragAt(flags, x, y);
    ShowFeedback();
}

void CBaseMt::PrepareFirstUse() {}
void CBaseMt::OnDragStart() {}
void CBaseMt::OnDragUpdate(UINT) {}

void CBaseMt::OnDragEnd(UINT)
{
    CCrestollDoc* doc = GetActiveDocument();
    if (!doc)
        return;
    CLayer* layer = doc->GetCurrentLayer();
    // The hint object lives on the stack, so receivers must not keep the pointer after the update
    // returns. Without a current layer the hint is sent with no object.
    CDocumentLayer hint;
    if (layer)
        hint.Add(layer->GetId());
    SendDocumentHint(kHintOperationDone, layer ? &hint : nullptr);
}

void CBaseMt::OnAfterDrag() {}
void CBaseMt::OnDoubleClick(int, int) {}

BOOL CBaseMt::OnToolKey(BOOL, UINT key, UINT, UINT)
{
    if (key != kVkShift && key != kVkControl && key != kVkMenu)
        return FALSE;
    // Re-apply the drag's constraint at once when a modifier changes.
    if (m_bDragging) {
        // Alt also triggers the update but is not part of the mask, so OnDragUpdate sees just
        // Shift and Ctrl.
        const UINT keys = GetToolManager()->GetKeyState() & (ToolManager::KEY_SHIFT | ToolManager::KEY_CONTROL);
        HideFeedback();
        OnDragUpdate(keys);
        ShowFeedback();
    }
    RefreshCursorAndStatus();
    // FALSE is returned even for the modifiers handled above.
    return FALSE;
}

BOOL CBaseMt::OnToolSysKey(BOOL down, UINT key, UINT repeat, UINT flags)
{
    return OnToolKey(down, key, repeat, flags);
}

void CBaseMt::StartDragAt(UINT flags, int x, int y)
{
    HideFeedback();
    // Both points start equal, so the first OnDragUpdate sees a drag of zero size. The dragging
    // flag is set before the hint goes out, so views that react to it already find a drag in
    // progress.
    m_ptDragStart = m_ptCurrent = CPoint(x, y);
    m_bDragging = TRUE;
    SendDocumentHint(kHintDragBegin);
    if (CToolViewSite* site = GetActiveSite())
        site->SetToolCapture(true);
    if (m_bFirstUsePending) {
        PrepareFirstUse();
        m_bFirstUsePending = FALSE;
    }
    OnDragStart();
    OnDragUpdate(flags);
    ShowFeedback();
}

void CBaseMt::DragTo(UINT flags, int x, int y)
{
    ToolManager* manager = GetToolManager();
    // Moves use the manager's pass 1 instead of the full hide of pass 0. The hide must come before
    // m_ptCurrent changes, or the old figure could not be erased.
    manager->HideFeedback(1);
    m_ptCurrent = CPoint(x, y);
    OnDragUpdate(flags);
    if (m_bAutoScroll) {
        if (CToolViewSite* site = GetActiveSite()) {
            // The right and bottom edges lie outside the client area.
            const CRect client = site->GetToolClientRect();
            // One move scrolls at most one line per axis, and both axes can scroll together. With
            // a client height of 200, y = 199 does not scroll but y = 200 does.
            if (y < client.top)
                site->ScrollLine(CToolViewSite::BAR_VERT, kScrollLineUp);
            else if (y >= client.bottom)
                site->ScrollLine(CToolViewSite::BAR_VERT, kScrollLineDown);
            if (x < client.left)
                site->ScrollLine(CToolViewSite::BAR_HORZ, kScrollLineUp);
            else if (x >= client.right)
                site->ScrollLine(CToolViewSite::BAR_HORZ, kScrollLineDown);
        }
    }
    manager->ShowFeedback(1);
}

void CBaseMt::EndDragAt(UINT flags, int x, int y)
{
    HideFeedback();
    m_ptCurrent = CPoint(x, y);
    // The release point gets a normal update while the tool still counts as dragging. The flag is
    // cleared before OnDragEnd, so that step and OnAfterDrag see IsDragging as false.
    OnDragUpdate(flags);
    if (CToolViewSite* site = GetActiveSite())
        site->SetToolCapture(false);
    m_bDragging = FALSE;
    OnDragEnd(flags);
    OnAfterDrag();
    // Rearmed so that the next idle step prepares the tool for another drag.
    m_bFirstUsePending = TRUE;
    ShowFeedback();
    SendDocumentHint(kHintDragEnd);
}

void CBaseMt::HideFeedback() { GetToolManager()->HideFeedback(0); }
void CBaseMt::ShowFeedback() { GetToolManager()->ShowFeedback(0); }

CRect CBaseMt::GetDragRect(BOOL normalise) const
{
    // Without normalising, the direction of the drag is kept: from (50, 40) to (10, 20) left is 50
    // and right is 10, while normalised they are 10 and 50.
    CRect rect(m_ptDragStart.x, m_ptDragStart.y, m_ptCurrent.x, m_ptCurrent.y);
    if (normalise)
        rect.NormalizeRect();
    return rect;
}

CToolViewSite* CBaseMt::GetActiveSite()
{
    return GetToolViewSite(GetActiveView());
}

CDC* CBaseMt::GetViewDC()
{
    SharedViewDC& shared = ViewDC();
    // A nested call gets the DC already in use without looking up the active view again. A null
    // result adds no use.
    if (shared.uses > 0) {
        ++shared.uses;
        return shared.dc;
    }
    CToolViewSite* site = GetActiveSite();
    CDC* dc = site ? site->GetFeedbackDC() : nullptr;
    if (!dc)
        return nullptr;
    shared.site = site;
    shared.dc = dc;
    shared.uses = 1;
    return dc;
}

bool CBaseMt::PaintsActiveView(CDC* dc)
{
    CDC* active = GetViewDC();
    if (!active)
        return false;
    // Released before the comparison because just the pointer values are compared.
    ReleaseViewDC();
    return active == dc;
}

void CBaseMt::ReleaseViewDC()
{
    SharedViewDC& shared = ViewDC();
    if (shared.uses <= 0 || --shared.uses > 0)
        return;
    // The DC goes back to the site that supplied it, even if another view has become active since.
    if (shared.site)
        shared.site->ReleaseFeedbackDC(shared.dc);
    shared = SharedViewDC();
}

CDragConstraint* CBaseMt::GetDragConstraint()
{
    CToolViewSite* site = GetActiveSite();
    return site ? site->GetDragConstraint() : nullptr;
}

CPoint CBaseMt::ClientToImage(CPoint point)
{
    CToolViewSite* site = GetActiveSite();
    return site ? site->ClientToImage(point) : point;
}

void CBaseMt::ClampToDocument(CPoint& point)
{
    CCrestollDoc* doc = GetActiveDocument();
    if (!doc)
        return;
    // The upper limit is the far edge, not the last pixel: in a document 100 wide, 130 becomes
    // 100, not 99.
    point.x = std::clamp<LONG>(point.x, 0, doc->GetWidth());
    point.y = std::clamp<LONG>(point.y, 0, doc->GetHeight());
}

void CBaseMt::KeepRectInDocument(CRect& rect)
{
    CCrestollDoc* doc = GetActiveDocument();
    if (!doc)
        return;
    // One shift is made per axis. With a width of 100, -10 to 30 becomes 0 to 40, and 80 to 120
    // becomes 60 to 100. The rectangle must be no larger than the document to fit.
    if (rect.left < 0)
        rect.OffsetRect(-rect.left, 0);
    else if (rect.right > doc->GetWidth())
        rect.OffsetRect(doc->GetWidth() - rect.right, 0);
    if (rect.top < 0)
        rect.OffsetRect(0, -rect.top);
    else if (rect.bottom > doc->GetHeight())
        rect.OffsetRect(0, doc->GetHeight() - rect.bottom);
}

void CBaseMt::SendDocumentHint(DWORD hint, CObject* object)
{
    CCrestollDoc* doc = GetActiveDocument();
    if (!doc)
        return;
    doc->BeginUndoGroup();
    doc->UpdateAllViewsAndItems(hint, object);
    doc->EndUndoGroup();
}
