/*
 * Turns a press on the picture into one of three drags (a new shape, a move or a handle slide) and
 * paints the shape into the current layer on a double click. Hovering sets m_nDragMode, BeginDrag
 * picks the mode of the drag, OnDragStart stores the starting rectangle and points, and
 * OnDragUpdate works from those. The shape, its rectangle, its view and the hot handle are
 * inherited members. Blend mode, opacity and antialiasing are kept in the preferences between
 * runs.
 */
#include "tools/ShapeMt.h"

#include <QCursor>

#include <algorithm>
#include <vector>

#include "Libraries/General/RegistryKey.h"
#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "document/Preferences.h"
#include "document/UndoEvents.h"
#include "document/UndoFactory.h"
#include "document/UpdateHints.h"
#include "platform/framework/Document.h"
#include "raster/Fill.h"
#include "raster/PolygonRasterizer.h"
#include "raster/RefColour.h"
#include "raster/Selection.h"
#include "raster/Trans.h"
#include "tamsk2d/T2DFlexShape.h"
#include "tamsk2d/T2DPolyPolygon.h"
#include "tools/DragConstraint.h"
#include "tools/PaintRefusal.h"
#include "tools/PaintSession.h"
#include "tools/FlexShapeHandles.h"
#include "tools/ToolCursor.h"
#include "tools/ToolManager.h"
#include "tools/ToolViewSite.h"
#include "tools/XorFeedback.h"

IMPLEMENT_DYNAMIC(CShapeMt, CBaseMt)

CShapeMt::CShapeMt()
    : CBaseMt(ID_TOOL_SHAPE),
      CFlexShapeHandles({MODE_NEW_SHAPE, MODE_OVER_HANDLE, MODE_DRAG_HANDLE, MODE_OVER_SHAPE, MODE_MOVE_SHAPE, false})
{
    GetPreferences()->RegisterConfigurable(this, CPrefConfig::kSaveWithPreferences);
}

CShapeMt::~CShapeMt()
{
    // Pairs with the registration in the constructor, so that the preferences do not go on calling
    // a tool that no longer exists.
    GetPreferences()->UnregisterConfigurable(this);
}

const char* CShapeMt::GetSectionName() const
{
    return "Preferences\\Shape";
}

void CShapeMt::LoadSection(const char* section)
{
    CRegistryKey* key = GetRegistryKey(0);
    if (!key)
        return;
    // The stored value is unsigned, so a huge one such as 0xFFFFFFFF turns into -1 here; hence the
    // check at both ends. 16 is kept, while 17 falls back to 0.
    m_nBlendMode = int(key->ReadDwordDefault(section, "BlendMode", 0));
    if (m_nBlendMode < 0 || m_nBlendMode > kMaxBlendMode)
        m_nBlendMode = 0;
    // A percent beyond the range would wrap the transparency level.
    m_nOpacity = std::clamp(int(key->ReadDwordDefault(section, "Opacity", 100)), 0, 100);
    m_bAntiAliased = key->ReadDwordDefault(section, "Anti-Aliased", 1) != 0;
}

void CShapeMt::SaveSection(const char* section)
{
    if (CRegistryKey* key = GetRegistryKey(0)) {
        key->WriteDword(section, "BlendMode", DWORD(m_nBlendMode));
        key->WriteDword(section, "Opacity", DWORD(m_nOpacity));
        key->WriteDword(section, "Anti-Aliased", m_bAntiAliased ? 1 : 0);
    }
}

// --- geometry

int CShapeMt::ShapeModeAt(CPoint client)
{
    // Handles are tested before the body, so a handle lying over the shape wins. A hit also leaves
    // its index in m_nHotHandle, which the drag methods use later.
    const int handle = HitHandle(client);
    if (handle >= 0) {
        m_nHotHandle = handle;
        return MODE_OVER_HANDLE;
    }
    return IsOverShape(GetActiveDocument(), client, ClientToImage(client)) ? int(MODE_OVER_SHAPE) : int(DRAG_NONE);
}

// --- hover and drag

void CShapeMt::OnHover(UINT flags, int x, int y)
{
    const int refusal = PaintRefusal::ModeFor(GetActiveDocument(), false);
    CView* mouseView = GetMouseView() ? GetMouseView() : GetActiveView();
    if (refusal != PaintRefusal::kNone) {
        m_nDragMode = refusal;
    } else if (m_pShape && m_pShapeView && mouseView == m_pShapeView) {
        // The base hover runs with the mode cleared and the shape's own mode is set after it, so
        // whatever the base class puts into m_nDragMode does not survive.
        m_nDragMode = DRAG_NONE;
        CBaseMt::OnHover(flags, x, y);
        m_nDragMode = ShapeModeAt(CPoint(x, y));
    } else {
        m_nDragMode = DRAG_NONE;
    }
    if (CToolViewSite* site = GetActiveSite())
        site->RefreshStatusText();
}

void CShapeMt::BeginDrag(UINT flags, int x, int y)
{
    // A refusal found by the last hover blocks the press too, before any shape is started or
    // touched.
    if (PaintRefusal::IsRefused(m_nDragMode))
        return;
    int mode = MODE_NEW_SHAPE;
    if (m_pShape && m_pShapeView == GetActiveView()) {
        // The press point is tested afresh, so the mode fits the place where the button went down
        // and not the last hover. A press that misses the shape, or comes in another view, starts
        // a new one.
        const int over = ShapeModeAt(CPoint(x, y));
        if (over == MODE_OVER_HANDLE)
            mode = MODE_DRAG_HANDLE;
        else if (over == MODE_OVER_SHAPE)
            mode = MODE_MOVE_SHAPE;
    }
    BeginDragWithMode(mode, flags, x, y);
    if (CToolViewSite* site = GetActiveSite())
        site->RefreshStatusText();
}

void CShapeMt::OnDragStart()
{
    m_ptStartImage = ClientToImage(m_ptDragStart);
    // Kept unchanged for the whole drag, so that rounding or clamping in one step does not carry
    // over into the next.
    m_rcStartBounds = m_rcShape;
    m_pShapeView = GetActiveView();
    if (m_nDragMode == MODE_NEW_SHAPE) {
        ClampToDocument(m_ptStartImage);
        // The aspect constraint measures from the clamped start point; OnAfterDrag resets it when
        // the drag is over.
        if (CDragConstraint* constraint = GetDragConstraint())
            constraint->SetAspect(m_ptStartImage.x, m_ptStartImage.y, 0, 0);
        StartShape(m_pShapeView, m_nShapeType, 4, m_ptStartImage);
    } else if (m_nDragMode == MODE_DRAG_HANDLE) {
        m_ptHandleStart = GetHandlePoint(m_nHotHandle);
    }
}

void CShapeMt::OnDragUpdate(UINT keyFlags)
{
    CPoint current = ClientToImage(m_ptCurrent);
    ClampToDocument(current);
    switch (m_nDragMode) {
    case MODE_NEW_SHAPE:
        if (CDragConstraint* constraint = GetDragConstraint())
            constraint->ConstrainAspect(current, keyFlags);
        m_rcShape = CRect(m_ptStartImage, current);
        break;
    case MODE_MOVE_SHAPE:
        // Each step begins again from the bounds at the press. With a left edge at 10, a press at
        // x 30 and the pointer now at 45, the offset is 15 and the left edge becomes 25.
        m_rcShape = m_rcStartBounds;
        m_rcShape.OffsetRect(current.x - m_ptStartImage.x, current.y - m_ptStartImage.y);
        KeepRectInDocument(m_rcShape);
        break;
    case MODE_DRAG_HANDLE:
        DragHandle(m_nHotHandle, m_ptHandleStart, m_ptDragStart, m_ptCurrent);
        break;
    default:
        break;
    }
    // A drag up or to the left gives swapped edges: from (50, 40) to (20, 10) the left is 50 and
    // the right 20. After this call the rectangle runs from (20, 10) to (50, 40), with no negative
    // width or height.
    m_rcShape.NormalizeRect();
}

void CShapeMt::OnDragEnd(UINT)
{
    // The size test applies to new shapes alone and uses client pixels: a shape 5 image pixels
    // wide and high is dropped at 100% zoom but kept at 200%, where it covers 10.
    if (m_nDragMode != MODE_NEW_SHAPE)
        return;
    const CRect client = ClientShapeRect();
    if (client.Width() < kMinShapeSize || client.Height() < kMinShapeSize)
        Deactivate();
}

void CShapeMt::OnAfterDrag()
{
    if (m_nDragMode == MODE_NEW_SHAPE)
        if (CDragConstraint* constraint = GetDragConstraint())
            constraint->Reset();
}

void CShapeMt::OnDoubleClick(int, int)
{
    // The feedback comes off while the shape still exists: XOR drawing is erased by drawing the
    // same outline again, which cannot be done once Deactivate has dropped it.
    HideFeedback();
    // A double click away from the body paints nothing, but the shape is dropped all the same.
    if (m_nDragMode == MODE_OVER_SHAPE && m_pShape)
        PaintShape();
    Deactivate();
    ShowFeedback();
}

// Fills the outline into the current layer within one undo group. The order is fixed: record the
// layer before, paint, record it after, tell the views, then pass the record to the document.
void CShapeMt::PaintShape()
{
    CCrestollDoc* doc = GetActiveDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer || PaintRefusal::IsRefused(PaintRefusal::ModeFor(doc, false)))
        return;
    WinRXFillSolid fill(CRefColour(GetPreferences()->GetForeColour(), CString()));
    WinRXTransSolid trans;
    // Maps percent to 0..255 with integer division: 100 gives 255, 50 gives 127 and 0 gives 0.
    trans.SetLevel(m_nOpacity * 255 / 100);

    doc->BeginUndoGroup();
    doc->UpdateAllViewsAndItems(kHintOutlineChanging);
    std::unique_ptr<CUndoEvent> event = GetUndoFactory().CreateUndoEvent(doc, kUndoDiff);
    // Points into the object that event owns, so it must not be used once event has been moved
    // into AddUndoRecord.
    auto* diff = dynamic_cast<CUndoDiff*>(event.get());
    if (diff)
        diff->RecordBefore(layer);
    {
        // The inner block destroys the session before RecordAfter reads the layer.
        PaintSession paint(doc, layer, &fill, &trans, m_nBlendMode);
        if (paint) {
            paint->SetOversampling(m_bAntiAliased ? kOversampling : 1);
            // The outline is always passed in eighths of a pixel, so an image x of 10 arrives as
            // 80. Antialiasing changes just the oversampling above, and the geometry stays the
            // same.
            paint.ScaleLogical(kOversampling);
            const CRect fine(m_rcShape.left * kOversampling, m_rcShape.top * kOversampling,
                             m_rcShape.right * kOversampling, m_rcShape.bottom * kOversampling);
            m_outline.DeleteAll();
            m_pShape->GetOutline(&m_outline, &fine);
            std::vector<RasterPoint> points;
            std::vector<int32_t> counts;
            for (int i = 0; i < m_outline.GetSize(); ++i) {
                const T2DPolyPolygon* poly = m_outline.GetAt(i);
                if (!poly || poly->IsEmpty())
                    continue;
                FlexShapeHandles::OutlineArrays(poly, points, counts);
                paint->FillPolyPolygon(points.data(), counts.data(), int32_t(counts.size()));
            }
            m_outline.DeleteAll();
        }
    }
    if (diff)
        diff->RecordAfter(layer);
    CDocumentRect rectHint(m_rcShape);
    doc->UpdateAllViewsAndItems(kHintRect, &rectHint);
    CDocumentLayer hint(layer->GetId());
    if (layer->GetEffectCount() > 0) {
        // Effects are made from the layer's pixels, so they are rendered again after the fill, and
        // the hint asks for a redraw.
        layer->RenderEffects();
        hint.m_bRedraw = 1;
    }
    if (diff)
        doc->AddUndoRecord(std::move(event), "Shape");
    doc->UpdateAllViewsAndItems(kHintOperationDone, &hint);
    doc->EndUndoGroup();
}

// --- feedback, cursor, status

void CShapeMt::ToggleFeedback()
{
    // The base class draws when there is no shape. With one, drawing is limited to the view that
    // holds it.
    if (!m_pShape) {
        CBaseMt::ToggleFeedback();
        return;
    }
    if (m_pShapeView != GetActiveView())
        return;
    CXorFeedbackDC dc;
    if (!dc)
        return;
    DrawShapeFeedback(dc.Get(), m_nDragMode == MODE_NEW_SHAPE, GetToolManager()->GetFeedbackPass(),
                      m_nDragMode == MODE_MOVE_SHAPE);
}

void CShapeMt::DrawFeedback(CDC*)
{
    ToggleFeedback();
}

BOOL CShapeMt::GetToolCursor(QCursor* cursor)
{
    switch (m_nDragMode) {
    case PaintRefusal::kText:
    case PaintRefusal::kHidden:
        return LoadToolCursor(IDC_TOOL_REFUSED, cursor) ? TRUE : FALSE;
    default:
        if (GetShapeCursor(m_nDragMode, cursor))
            return TRUE;
        return LoadToolCursor(IDC_TOOL_SHAPE, cursor) ? TRUE : FALSE;
    }
}

BOOL CShapeMt::GetPositionText(CString& text)
{
    return GetShapeText(m_nDragMode, text) || CBaseMt::GetPositionText(text);
}

// --- lifetime of the shape

void CShapeMt::Deactivate()
{
    DropShape();
    m_rcStartBounds.SetRectEmpty();
}

void CShapeMt::OnUpdate(CView*, LPARAM hint, CObject*)
{
    // PaintShape sends this hint itself. Once it arrives here the shape is gone, so code that runs
    // after sending it must not rely on m_pShape.
    if (DWORD(hint) == kHintRect)
        Deactivate();
}

void CShapeMt::OnViewGone(CView* view)
{
    if (IsShapeView(view)) {
        // The drag ends first, because its steps still work with the shape that Deactivate drops.
        CancelDrag();
        Deactivate();
    }
}
