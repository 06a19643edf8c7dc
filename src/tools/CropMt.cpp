/*
 * Lets the user lay out a rectangle on the image and crops the document to it on a double-click.
 * Hovering sets the drag mode and the hot handle, BeginDrag turns that mode into one of three
 * drags, and each drag update rebuilds the rectangle from the anchor or from the copy saved when
 * the drag began. The rectangle is held in image pixels and converted to client pixels for hit
 * tests and drawing. A null m_pCropView means that no rectangle is laid out.
 */
#include "tools/CropMt.h"

#include <QCursor>

#include <memory>

#include "Libraries/General/Units.h"
#include "document/CrestollDoc.h"
#include "document/Frame.h"
#include "document/Layer.h"
#include "document/Progress.h"
#include "document/UndoEvent.h"
#include "document/UndoEvents.h"
#include "document/UndoFactory.h"
#include "document/UpdateHints.h"
#include "effects/core/ImageFilter.h"
#include "raster/Selection.h"
#include "tools/DragConstraint.h"
#include "tools/ToolCursor.h"
#include "tools/ToolViewSite.h"
#include "tools/XorFeedback.h"

IMPLEMENT_DYNAMIC(CCropMt, CBaseMt)

namespace {

// The hit square is a little larger than the drawn one, so a press just beside a handle still
// takes it.
constexpr int kHitSize = 8;
constexpr int kDrawSize = 6;
}  // namespace

CCropMt::CCropMt() : CBaseMt(ID_TOOL_CROP) {}

CRect CCropMt::ClientCropRect() const
{
    CToolViewSite* site = GetToolViewSite(m_pCropView);
    if (!site)
        return m_rcCrop;
    // The corners are converted one by one, so the result follows the view's zoom and scroll
    // position.
    CRect rect(site->ImageToClient(m_rcCrop.TopLeft()), site->ImageToClient(m_rcCrop.BottomRight()));
    rect.NormalizeRect();
    return rect;
}

// Handles are numbered row by row: 0 1 2 along the top, 3 and 4 at the sides, 5 6 7 along the
// bottom. OnDragUpdate and GetToolCursor rely on these numbers.
CPoint CCropMt::GetHandlePoint(int i) const
{
    const CRect r = ClientCropRect();
    const int midX = r.left + (r.right - r.left) / 2;
    const int midY = r.top + (r.bottom - r.top) / 2;
    switch (i) {
    case 0: return CPoint(r.left, r.top);
    case 1: return CPoint(midX, r.top);
    case 2: return CPoint(r.right, r.top);
    case 3: return CPoint(r.left, midY);
    case 4: return CPoint(r.right, midY);
    case 5: return CPoint(r.left, r.bottom);
    case 6: return CPoint(midX, r.bottom);
    default: return CPoint(r.right, r.bottom);
    }
}

int CCropMt::HitHandle(CPoint client) const
{
    for (int i = 0; i < kHandleCount; ++i) {
        const CPoint p = GetHandlePoint(i);
        // PtInRect leaves out the right and bottom edges, so a handle at x = 100 is hit from 96 to
        // 103. Where handles of a small rectangle overlap, the lowest number wins.
        if (CRect(p.x - kHitSize / 2, p.y - kHitSize / 2, p.x + kHitSize / 2, p.y + kHitSize / 2).PtInRect(client))
            return i;
    }
    return -1;
}

void CCropMt::OnHover(UINT, int x, int y)
{
    if (CToolViewSite* site = GetActiveSite())
        site->RefreshStatusText();
    // Without a rectangle, or with the mouse over another view, a press has nothing to adjust and
    // will lay out a new rectangle.
    if (!m_pCropView || (GetMouseView() && GetMouseView() != m_pCropView)) {
        m_nDragMode = DRAG_NONE;
        return;
    }
    const int handle = HitHandle(CPoint(x, y));
    if (handle >= 0) {
        m_nHotHandle = handle;
        m_nDragMode = MODE_OVER_HANDLE;
    } else {
        m_nDragMode = ClientCropRect().PtInRect(CPoint(x, y)) ? int(MODE_INSIDE_RECT) : int(DRAG_NONE);
    }
    if (CToolViewSite* site = GetActiveSite())
        site->RefreshCursor();
}

// The mode left by the last OnHover decides the drag: a handle resizes, the inside moves, and
// anything else starts a new rectangle.
void CCropMt::BeginDrag(UINT flags, int x, int y)
{
    int mode = MODE_NEW_RECT;
    if (m_nDragMode == MODE_OVER_HANDLE)
        mode = MODE_DRAG_HANDLE;
    else if (m_nDragMode == MODE_INSIDE_RECT)
        mode = MODE_MOVE_RECT;
    BeginDragWithMode(mode, flags, x, y);
}

void CCropMt::OnDragStart()
{
    m_ptAnchor = ClientToImage(m_ptDragStart);
    ClampToDocument(m_ptAnchor);
    if (CDragConstraint* constraint = GetDragConstraint())
        constraint->SetAspect(m_ptAnchor.x, m_ptAnchor.y, 0, 0);
    // Moves and resizes start from this copy at each update, so their offsets do not add up from
    // one mouse move to the next.
    m_rcSaved = m_rcCrop;
    m_pCropView = GetActiveView();
}

void CCropMt::OnDragUpdate(UINT keyFlags)
{
    m_ptCurrentImage = ClientToImage(m_ptCurrent);
    ClampToDocument(m_ptCurrentImage);
    // This is the whole offset since the drag began, not since the last update, which is why it is
    // applied to m_rcSaved.
    const CPoint d(m_ptCurrentImage.x - m_ptAnchor.x, m_ptCurrentImage.y - m_ptAnchor.y);
    switch (m_nDragMode) {
    case MODE_NEW_RECT: {
        CPoint constrained = m_ptCurrentImage;
        if (CDragConstraint* constraint = GetDragConstraint())
            constraint->ConstrainAspect(constrained, keyFlags);
        // A square is held to the canvas too: a crop never enlarges it.
        ClampToDocument(constrained);
        m_rcCrop = CRect(m_ptAnchor, constrained);
        break;
    }
    case MODE_MOVE_RECT:
        m_rcCrop = m_rcSaved;
        m_rcCrop.OffsetRect(d.x, d.y);
        KeepRectInDocument(m_rcCrop);
        break;
    case MODE_DRAG_HANDLE: {
        m_rcCrop = m_rcSaved;
        const int h = m_nHotHandle;
        // A corner handle passes two of these four tests and a side handle one. Handle 2, for
        // example, moves the right and the top edge.
        if (h == 0 || h == 3 || h == 5)
            m_rcCrop.left += d.x;
        if (h == 2 || h == 4 || h == 7)
            m_rcCrop.right += d.x;
        if (h == 0 || h == 1 || h == 2)
            m_rcCrop.top += d.y;
        if (h == 5 || h == 6 || h == 7)
            m_rcCrop.bottom += d.y;
        break;
    }
    default:
        break;
    }
    // Dragging an edge past the opposite one, or a new rectangle up or to the left, swaps the
    // sides; this puts them back in order.
    m_rcCrop.NormalizeRect();
}

void CCropMt::OnDragEnd(UINT)
{
    // A click without movement leaves an empty rectangle, which is dropped together with its view.
    if (m_rcCrop.Width() == 0 || m_rcCrop.Height() == 0)
        Deactivate();
}

void CCropMt::OnAfterDrag()
{
    if (CDragConstraint* constraint = GetDragConstraint())
        constraint->Reset();
}

void CCropMt::OnDoubleClick(int, int)
{
    // The mode comes from the hover before the click, so a double-click outside the rectangle or
    // on a handle does nothing.
    if (m_nDragMode != MODE_INSIDE_RECT || !m_pCropView)
        return;
    CCrestollDoc* doc = GetActiveDocument();
    if (!doc)
        return;
    // The XOR figure has to be erased while m_rcCrop and the view still match what was drawn.
    HideFeedback();
    CropDocument(doc, m_rcCrop);
    Deactivate();
    ShowFeedback();
}

void CCropMt::CropDocument(CCrestollDoc* doc, const CRect& requested)
{
    CRect rect;
    // Works on a local copy, because requested may be m_rcCrop itself, which OnUpdate changes on
    // some of the hints sent below. On a 100 x 80 canvas, (-10, 10, 50, 90) becomes (0, 10, 50,
    // 80), a result of 50 x 70. No overlap means no undo step.
    if (!rect.IntersectRect(requested, doc->GetCanvasRect()))
        return;
    ImageFilterWaitCursor wait;
    doc->BeginUndoGroup();
    // The format record is made before the layers and the size change, so it sees the document as
    // it was.
    doc->AddUndoRecord(GetUndoFactory().CreateUndoEvent(doc, kUndoFormatChange), "Crop");
    // The rectangle is in the coordinates of the old canvas, so the layers are cut before SetSize.
    CutLayersTo(doc, rect, doc->GetLayerCount() > 1);
    doc->SetSize(rect.Width(), rect.Height());
    doc->AddUndoRecord(GetUndoFactory().CreateUndoEvent(doc, kUndoSelectionEdit), "Deselect");
    doc->UpdateAllViewsAndItems(kHintSelectionReplacing);
    if (CSelection* selection = doc->GetSelection()) {
        // The selection record above is made first. The extent is set after SetSize, so
        // GetCanvasRect already gives the new canvas.
        selection->Clear();
        selection->SetExtent(doc->GetCanvasRect());
    }
    doc->UpdateAllViewsAndItems(kHintSelectionReplaced);
    doc->UpdateAllViewsAndItems(kHintPixels);
    doc->UpdateAllViewsAndItems(kHintOperationDone);
    // What is left is fitted into the window as a picture just opened: kept
    // at the zoom of the whole, a detail would sit small in a window sized
    // for it.
    doc->UpdateAllViewsAndItems(kHintImageSize);
    doc->EndUndoGroup();
}

void CCropMt::DrawFeedback(CDC* dc)
{
    if (PaintsActiveView(dc))
        ToggleFeedback();
}

void CCropMt::ToggleFeedback()
{
    if (!m_pCropView || m_pCropView != GetActiveView())
        return;
    CXorFeedbackDC dc;
    if (!dc)
        return;
    const CRect client = ClientCropRect();
    dc->Rectangle(&client);
    // The handles are left out during a drag, where only the outline follows the mouse.
    if (IsDragging())
        return;
    for (int i = 0; i < kHandleCount; ++i) {
        const CPoint p = GetHandlePoint(i);
        dc->Rectangle(p.x - kDrawSize / 2, p.y - kDrawSize / 2, p.x + kDrawSize / 2, p.y + kDrawSize / 2);
    }
}

BOOL CCropMt::GetToolCursor(QCursor* cursor)
{
    switch (m_nDragMode) {
    case DRAG_NONE:
    case MODE_NEW_RECT:
        return LoadToolCursor(IDC_TOOL_CROP, cursor) ? TRUE : FALSE;
    case MODE_OVER_HANDLE:
    case MODE_DRAG_HANDLE:
        // Opposite handles share a cursor: 0 and 7 lie on one diagonal, 2 and 5 on the other, 1
        // and 6 move vertically, 3 and 4 horizontally.
        switch (m_nHotHandle) {
        case 0:
        case 7:
            *cursor = QCursor(Qt::SizeFDiagCursor);
            return TRUE;
        case 1:
        case 6:
            *cursor = QCursor(Qt::SizeVerCursor);
            return TRUE;
        case 2:
        case 5:
            *cursor = QCursor(Qt::SizeBDiagCursor);
            return TRUE;
        default:
            *cursor = QCursor(Qt::SizeHorCursor);
            return TRUE;
        }
    case MODE_INSIDE_RECT:
        *cursor = QCursor(Qt::SizeAllCursor);
        return TRUE;
    default:
        return CBaseMt::GetToolCursor(cursor);
    }
}

BOOL CCropMt::GetPositionText(CString& text)
{
    if (m_nDragMode == MODE_NEW_RECT || m_nDragMode == MODE_MOVE_RECT || m_nDragMode == MODE_DRAG_HANDLE) {
        const RECT rect = m_rcCrop;
        FormatUnits(text, "%r", &rect);
        return TRUE;
    }
    return CBaseMt::GetPositionText(text);
}

void CCropMt::Deactivate()
{
    m_nHotHandle = -1;
    m_rcCrop.SetRectEmpty();
    m_rcSaved.SetRectEmpty();
    m_ptAnchor = m_ptCurrentImage = CPoint(0, 0);
    m_pCropView = nullptr;
}

void CCropMt::OnUpdate(CView*, LPARAM hint, CObject*)
{
    if (hint == kHintRect) {
        Deactivate();
        return;
    }
    if ((DWORD(hint) & kHintImageSize) && m_pCropView) {
        // The canvas changed size: the rectangle stays inside it.
        CCrestollDoc* doc = GetActiveDocument();
        // IntersectRect also writes the trimmed rectangle back: (50, 50, 200, 200) on a 100 x 100
        // canvas becomes (50, 50, 100, 100). With nothing left, the rectangle is given up.
        if (doc && !m_rcCrop.IntersectRect(m_rcCrop, doc->GetCanvasRect()))
            Deactivate();
    }
}

void CCropMt::OnViewGone(CView* view)
{
    // Once the view is gone its pointer must not be kept, so the drag ends and the rectangle goes
    // with it.
    if (view && view == m_pCropView) {
        CancelDrag();
        Deactivate();
    }
}

void CCropMt::CutLayersTo(CCrestollDoc* doc, const CRect& rect, bool frameProgress)
{
    std::unique_ptr<CUndoEvent> layers = GetUndoFactory().CreateUndoEvent(doc, kUndoEditLayer);
    auto* edit = dynamic_cast<CUndoEditLayer*>(layers.get());
    SetProgressText("Cropping image");
    if (doc->IsAnimation()) {
        // The layers keep their pixels; every frame's entries move instead.
        const int frames = doc->GetFrameCount();
        for (int f = 0; f < frames; ++f) {
            CFrame* frame = doc->GetFrame(f);
            std::unique_ptr<CUndoEvent> change = GetUndoFactory().CreateUndoEvent(doc, kUndoFrameChange);
            // The frame is recorded before its entries move, so the record holds the old
            // positions.
            if (auto* record = dynamic_cast<CUndoFrameChange*>(change.get()))
                record->Record(frame);
            doc->AddUndoRecord(std::move(change), "");
            for (int e = 0; e < frame->GetEntryCount(); ++e) {
                CFrameEntry* entry = frame->GetEntry(e);
                // The crop's corner becomes the new origin. With a crop starting at (10, 5), an
                // entry at (30, 20) moves to (20, 15).
                entry->x -= rect.left;
                entry->y -= rect.top;
            }
            if (frameProgress)
                SendProgressMessage(WPARAM(f + 1), LPARAM(frames));
        }
        // The current frame's positions are the layers' own.
        if (CFrame* current = doc->GetCurrentFrame())
            doc->ApplyFrame(current);
    } else {
        const int count = doc->GetLayerCount();
        for (int i = 0; i < count; ++i) {
            CLayer* layer = doc->GetLayer(i);
            // Each layer is recorded just before CropTo changes it; the filled record joins the
            // undo group after the loop.
            if (edit)
                edit->Record(layer);
            layer->CropTo(rect);
            if (count > 1)
                SendProgressMessage(WPARAM(i + 1), LPARAM(count));
        }
    }
    doc->AddUndoRecord(std::move(layers), "");
    EndProgress();
}
