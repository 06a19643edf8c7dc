#include "tools/FlexShapeMt.h"

#include <QCursor>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Libraries/General/RegistryKey.h"
#include "Libraries/General/Units.h"
#include "Libraries/WindowsObjects/DrawRoutines.h"
#include "document/CrestollDoc.h"
#include "document/Preferences.h"
#include "document/UndoEvent.h"
#include "document/UndoFactory.h"
#include "document/UpdateHints.h"
#include "raster/PolygonRasterizer.h"
#include "raster/Selection.h"
#include "tamsk2d/T2DFlexShape.h"
#include "tamsk2d/T2DFlexShapesLibrary.h"
#include "tamsk2d/T2DPolyPolygon.h"
#include "tools/DragConstraint.h"
#include "tools/FlexShapeHandles.h"
#include "tools/ToolCursor.h"
#include "tools/ToolManager.h"
#include "tools/ToolViewSite.h"
#include "tools/XorFeedback.h"

IMPLEMENT_DYNAMIC(CFlexShapeMt, CBaseSelectionMt)

namespace {

constexpr int kKnobSize = 7;

// The outline's poly-polygons as one selection each, combined in turn.
void CombineOutline(CSelection* target, const T2DOutline& outline, int code, BOOL antiAlias, int divisor,
                    int width, int height)
{
    for (int i = 0; i < outline.GetSize(); ++i) {
        const T2DPolyPolygon* poly = outline.GetAt(i);
        if (!poly || poly->IsEmpty())
            continue;
        std::vector<RasterPoint> points;
        points.reserve(size_t(poly->GetPoints().GetSize()));
        for (int p = 0; p < poly->GetPoints().GetSize(); ++p)
            points.push_back(RasterPoint{poly->GetPoints()[p].x, poly->GetPoints()[p].y});
        std::vector<int32_t> counts;
        for (INT_PTR c = 0; c < poly->GetCounts().GetSize(); ++c)
            counts.push_back(poly->GetCounts()[c]);
        auto shape = CCrestollDoc::NewCanvasSelection(width, height);
        shape->SetPolyPolygon(points.data(), counts.data(), int32_t(counts.size()), kPolygonFillAlternate,
                              antiAlias ? 1 : 0, divisor);
        target->Combine(*shape, code);
    }
}

}  // namespace

CFlexShapeMt::CFlexShapeMt() : CBaseSelectionMt(ID_TOOL_FLEX_SHAPE)
{
    GetPreferences()->RegisterConfigurable(this, CPrefConfig::kSaveWithPreferences);
}

CFlexShapeMt::~CFlexShapeMt()
{
    GetPreferences()->UnregisterConfigurable(this);
}

void CFlexShapeMt::SetFeather(int feather)
{
    m_nFeather = std::clamp(feather, 0, kMaxFeather);
}

const char* CFlexShapeMt::GetSectionName() const
{
    return "Preferences\\FlexSelection";
}

void CFlexShapeMt::LoadSection(const char* section)
{
    CRegistryKey* key = GetRegistryKey(0);
    if (!key)
        return;
    m_nFeather = std::clamp(int(key->ReadDwordDefault(section, "Feather", 0)), 0, kMaxFeather);
    m_bAntiAlias = key->ReadDwordDefault(section, "Anti-Aliased", 1) != 0;
}

void CFlexShapeMt::SaveSection(const char* section)
{
    if (CRegistryKey* key = GetRegistryKey(0)) {
        key->WriteDword(section, "Feather", DWORD(m_nFeather));
        key->WriteDword(section, "Anti-Aliased", m_bAntiAlias ? 1 : 0);
    }
}

// --- geometry

CRect CFlexShapeMt::ClientShapeRect() const
{
    return FlexShapeHandles::ClientRect(m_pShapeView, m_rcShape);
}

void CFlexShapeMt::GetHandleTrack(int i, CPoint& a, CPoint& b) const
{
    FlexShapeHandles::Track(ClientShapeRect(), i, a, b);
}

CPoint CFlexShapeMt::GetHandlePoint(int i) const
{
    return FlexShapeHandles::Point(ClientShapeRect(), m_pShape.get(), i);
}

int CFlexShapeMt::HitHandle(CPoint client) const
{
    return FlexShapeHandles::Hit(ClientShapeRect(), m_pShape.get(), m_nHandleCount, client);
}

bool CFlexShapeMt::IsOverShape(CPoint client)
{
    CCrestollDoc* doc = GetActiveDocument();
    if (!m_pShape || !doc)
        return false;
    CRect box = ClientShapeRect();
    box.InflateRect(kTrackOffset, kTrackOffset);
    if (!box.PtInRect(client))
        return false;
    m_outline.DeleteAll();
    m_pShape->GetOutline(&m_outline, &m_rcShape);
    auto covered = CCrestollDoc::NewCanvasSelection(doc->GetWidth(), doc->GetHeight());
    CombineOutline(covered.get(), m_outline, CSelection::combineAdd, FALSE, 1, doc->GetWidth(), doc->GetHeight());
    m_outline.DeleteAll();
    const CPoint p = ClientToImage(client);
    return covered->Contains(p.x, p.y);
}

int CFlexShapeMt::ShapeModeAt(int x, int y)
{
    const int base = HoverModeAt(x, y);
    if (base != MODE_IDLE)
        return base;
    const int handle = HitHandle(CPoint(x, y));
    if (handle >= 0) {
        m_nHotHandle = handle;
        return MODE_OVER_HANDLE;
    }
    return IsOverShape(CPoint(x, y)) ? int(MODE_OVER_SHAPE) : int(MODE_IDLE);
}

// --- hover and drag

void CFlexShapeMt::OnHover(UINT flags, int x, int y)
{
    if (!m_pShapeView) {
        CBaseSelectionMt::OnHover(flags, x, y);
        return;
    }
    CView* mouseView = GetMouseView();
    if (mouseView && mouseView != GetActiveView()) {
        m_nDragMode = MODE_IDLE;
        return;
    }
    m_nDragMode = ShapeModeAt(x, y);
    if (CToolViewSite* site = GetActiveSite()) {
        site->RefreshCursor();
        site->RefreshStatusText();
    }
}

void CFlexShapeMt::BeginDrag(UINT flags, int x, int y)
{
    const int mode = m_pShapeView ? ShapeModeAt(x, y) : HoverModeAt(x, y);
    int drag = MODE_NEW_SHAPE;
    if (mode == MODE_INSIDE)
        drag = MODE_MOVE_OUTLINE;
    else if (mode == MODE_OVER_HANDLE)
        drag = MODE_DRAG_HANDLE;
    else if (mode == MODE_OVER_SHAPE)
        drag = MODE_MOVE_SHAPE;
    BeginDragWithMode(drag, flags, x, y);
}

void CFlexShapeMt::OnDragStart()
{
    if (m_nDragMode == MODE_MOVE_OUTLINE) {
        CBaseSelectionMt::OnDragStart();
        return;
    }
    m_ptAnchor = ClientToImage(m_ptDragStart);
    m_rcSaved = m_rcShape;
    m_pShapeView = GetActiveView();
    if (m_nDragMode == MODE_NEW_SHAPE) {
        ClampToDocument(m_ptAnchor);
        if (CDragConstraint* constraint = GetDragConstraint())
            constraint->SetAspect(m_ptAnchor.x, m_ptAnchor.y, 0, 0);
        m_rcShape = CRect(m_ptAnchor, m_ptAnchor);
        m_pShape.reset(T2DFlexShapesLibrary::Instance()->CreateFlexShape(m_nShapeKind));
        m_nHandleCount = m_pShape ? m_pShape->GetNumParameters() : 0;
        m_nHotHandle = -1;
        if (m_pShape && m_nShapeKind == 0 && m_nHandleCount > 0) {
            T2DFlexShapeParam p = m_pShape->GetParameter(0);
            p.SetValue(p.GetMin() + (p.GetMax() - p.GetMin()) / 4);
            m_pShape->SetParameter(0, p);
        } else if (m_pShape && m_nShapeKind == 1 && m_nHandleCount > 1) {
            T2DFlexShapeParam p0 = m_pShape->GetParameter(0);
            p0.SetValue(std::clamp(p0.GetMin() + (p0.GetMin() + p0.GetMax()) / 6, p0.GetMin(), p0.GetMax()));
            m_pShape->SetParameter(0, p0);
            T2DFlexShapeParam p1 = m_pShape->GetParameter(1);
            p1.SetValue(std::clamp(p1.GetMin() + (p1.GetMin() + p1.GetMax()) / 3, p1.GetMin(), p1.GetMax()));
            m_pShape->SetParameter(1, p1);
        }
    } else if (m_nDragMode == MODE_DRAG_HANDLE) {
        m_ptHandleOffset = GetHandlePoint(m_nHotHandle);
    }
}

void CFlexShapeMt::OnDragUpdate(UINT keyFlags)
{
    if (m_nDragMode == MODE_MOVE_OUTLINE) {
        CBaseSelectionMt::OnDragUpdate(keyFlags);
        return;
    }
    m_ptCurrentImage = ClientToImage(m_ptCurrent);
    ClampToDocument(m_ptCurrentImage);
    switch (m_nDragMode) {
    case MODE_NEW_SHAPE: {
        CPoint constrained = m_ptCurrentImage;
        if (CDragConstraint* constraint = GetDragConstraint())
            constraint->ConstrainAspect(constrained, keyFlags);
        m_rcShape = CRect(m_ptAnchor, constrained);
        break;
    }
    case MODE_MOVE_SHAPE:
        m_rcShape = m_rcSaved;
        m_rcShape.OffsetRect(m_ptCurrentImage.x - m_ptAnchor.x, m_ptCurrentImage.y - m_ptAnchor.y);
        KeepRectInDocument(m_rcShape);
        break;
    case MODE_DRAG_HANDLE: {
        if (!m_pShape || m_nHotHandle < 0 || m_nHotHandle >= m_nHandleCount || m_ptCurrent == m_ptDragStart)
            break;
        CPoint a, b;
        GetHandleTrack(m_nHotHandle, a, b);
        const CPoint target(m_ptHandleOffset.x + (m_ptCurrent.x - m_ptDragStart.x),
                            m_ptHandleOffset.y + (m_ptCurrent.y - m_ptDragStart.y));
        T2DFlexShapeParam param = m_pShape->GetParameter(m_nHotHandle);
        const int range = param.GetMax() - param.GetMin();
        const bool alongX = std::abs(b.x - a.x) > std::abs(b.y - a.y);
        const int along = alongX ? T2DFlexMulDiv(target.x - a.x, range, b.x - a.x)
                                 : T2DFlexMulDiv(target.y - a.y, range, b.y - a.y);
        // Kept in 64 bits: the sum cannot wrap before the clamp.
        const long long value = std::clamp<long long>(static_cast<long long>(param.GetMin()) + along,
                                                      param.GetMin(), param.GetMax());
        param.SetValue(int(value));
        m_pShape->SetParameter(m_nHotHandle, param);
        break;
    }
    default:
        break;
    }
    m_rcShape.NormalizeRect();
}

void CFlexShapeMt::OnDragEnd(UINT keyFlags)
{
    if (m_nDragMode == MODE_MOVE_OUTLINE) {
        CBaseSelectionMt::OnDragEnd(keyFlags);
        return;
    }
    if (m_nDragMode == MODE_NEW_SHAPE) {
        const CRect drag = GetDragRect();
        if (drag.Width() < kMinShapeSize || drag.Height() < kMinShapeSize)
            Deactivate();
    }
}

void CFlexShapeMt::OnAfterDrag()
{
    if (m_nDragMode == MODE_NEW_SHAPE)
        if (CDragConstraint* constraint = GetDragConstraint())
            constraint->Reset();
}

void CFlexShapeMt::OnDoubleClick(int, int)
{
    HideFeedback();
    CCrestollDoc* doc = GetActiveDocument();
    const int mode = m_nDragMode;
    if (m_pShape && doc && (mode == MODE_ADD || mode == MODE_SUBTRACT || mode == MODE_OVER_SHAPE)) {
        CSelection* selection = GetDocSelection(doc);
        int code = CombineCodeFor(mode);
        doc->BeginUndoGroup();
        doc->UpdateAllViewsAndItems(kHintSelectionReplacing);
        doc->AddUndoRecord(GetUndoFactory().CreateUndoEvent(doc, kUndoSelectionEdit),
                           code == 0 ? "New Selection" : "Modify Selection");
        if (code == 0) {
            selection->Clear();
            code = CSelection::combineAdd;
        }
        const CRect fine(m_rcShape.left * m_nOversampling, m_rcShape.top * m_nOversampling,
                         m_rcShape.right * m_nOversampling, m_rcShape.bottom * m_nOversampling);
        m_outline.DeleteAll();
        m_pShape->GetOutline(&m_outline, &fine);
        CombineOutline(selection, m_outline, code, m_bAntiAlias, m_nOversampling, doc->GetWidth(), doc->GetHeight());
        m_outline.DeleteAll();
        if (m_nFeather != 0 && !selection->IsEmpty())
            selection->Modify(CSelection::modifyFeather, m_nFeather, nullptr, nullptr);
        doc->UpdateAllViewsAndItems(kHintSelectionReplaced);
        doc->EndUndoGroup();
    }
    Deactivate();
    ShowFeedback();
}

// --- feedback, cursor, status

void CFlexShapeMt::DrawFeedback(CDC* dc)
{
    if (PaintsActiveView(dc))
        ToggleFeedback();
}

void CFlexShapeMt::ToggleFeedback()
{
    if (!m_pShape) {
        CBaseSelectionMt::ToggleFeedback();
        return;
    }
    // Only the view the shape was drawn in shows it.
    if (m_pShapeView != GetActiveView())
        return;
    CToolViewSite* site = GetActiveSite();
    CXorFeedbackDC dc;
    if (!site || !dc)
        return;
    const CRect client = ClientShapeRect();
    m_outline.DeleteAll();
    m_pShape->GetOutline(&m_outline, &client);
    for (int i = 0; i < m_outline.GetSize(); ++i) {
        const T2DPolyPolygon* poly = m_outline.GetAt(i);
        if (!poly || poly->IsEmpty())
            continue;
        std::vector<int> counts;
        for (INT_PTR c = 0; c < poly->GetCounts().GetSize(); ++c)
            counts.push_back(poly->GetCounts()[c]);
        dc->PolyPolygon(poly->GetPoints().GetData(), counts.data(), int(counts.size()));
    }
    m_outline.DeleteAll();
    if (m_nDragMode == MODE_NEW_SHAPE)
        return;
    const int pass = GetToolManager()->GetFeedbackPass();
    const bool moving = m_nDragMode == MODE_MOVE_SHAPE;
    for (int i = 0; i < m_nHandleCount; ++i) {
        CPoint a, b;
        GetHandleTrack(i, a, b);
        if (pass == 0 || moving) {
            dc->MoveTo(a.x, a.y);
            dc->LineTo(b.x, b.y);
            // A tick across each end.
            const bool vertical = a.x == b.x;
            for (const CPoint& end : {a, b}) {
                if (vertical) {
                    dc->MoveTo(end.x - 3, end.y);
                    dc->LineTo(end.x + 4, end.y);
                } else {
                    dc->MoveTo(end.x, end.y - 3);
                    dc->LineTo(end.x, end.y + 4);
                }
            }
        }
        if (pass == 0 || moving || (pass == 1 && i == m_nHotHandle)) {
            const CPoint p = GetHandlePoint(i);
            const CRect knob(p.x - kKnobSize / 2, p.y - kKnobSize / 2, p.x - kKnobSize / 2 + kKnobSize,
                             p.y - kKnobSize / 2 + kKnobSize);
            CGdiObject* old = dc->SelectStockObject(BLACK_BRUSH);
            FillRectCutCorners(dc.Get(), knob);
            dc->SelectObject(static_cast<CBrush*>(old));
        }
    }
}

BOOL CFlexShapeMt::GetToolCursor(QCursor* cursor)
{
    const UINT keys = GetToolManager()->GetKeyState();
    const bool shift = keys & ToolManager::KEY_SHIFT;
    const bool alt = keys & ToolManager::KEY_ALT;
    int id = 0;
    switch (m_nDragMode) {
    case MODE_IDLE:
    case MODE_NEW_SHAPE:
        id = shift ? IDC_TOOL_SELECT_RECT_ADD : alt ? IDC_TOOL_SELECT_RECT_SUBTRACT : IDC_TOOL_SELECT_RECT;
        break;
    case MODE_ADD:
        id = IDC_TOOL_SELECT_RECT_ADD;
        break;
    case MODE_SUBTRACT:
        id = IDC_TOOL_SELECT_RECT_SUBTRACT;
        break;
    case MODE_INSIDE:
    case MODE_MOVE_OUTLINE:
        id = shift ? IDC_TOOL_SELECT_RECT_ADD : alt ? IDC_TOOL_SELECT_RECT_SUBTRACT : IDC_TOOL_MOVE_SELECTED;
        break;
    case MODE_OVER_HANDLE:
    case MODE_DRAG_HANDLE:
        *cursor = QCursor(Qt::CrossCursor);
        return TRUE;
    case MODE_OVER_SHAPE:
    case MODE_MOVE_SHAPE:
        *cursor = QCursor(Qt::SizeAllCursor);
        return TRUE;
    default:
        return CBaseSelectionMt::GetToolCursor(cursor);
    }
    return LoadToolCursor(id, cursor) ? TRUE : FALSE;
}

BOOL CFlexShapeMt::GetPositionText(CString& text)
{
    if (m_pShape) {
        switch (m_nDragMode) {
        case MODE_NEW_SHAPE:
        case MODE_OVER_SHAPE:
        case MODE_MOVE_SHAPE: {
            const RECT rect = m_rcShape;
            FormatUnits(text, "%s: %r", m_pShape->GetName(), &rect);
            return TRUE;
        }
        case MODE_OVER_HANDLE:
        case MODE_DRAG_HANDLE:
            text.Empty();
            m_pShape->GetHint(m_nHotHandle, &text);
            return TRUE;
        default:
            break;
        }
    }
    return CBaseSelectionMt::GetPositionText(text);
}

// --- lifetime of the shape

void CFlexShapeMt::Deactivate()
{
    m_nHotHandle = -1;
    m_ptAnchor = m_ptCurrentImage = m_ptHandleOffset = CPoint(0, 0);
    m_rcSaved.SetRectEmpty();
    m_rcShape.SetRectEmpty();
    m_pShapeView = nullptr;
    m_pShape.reset();
    m_outline.DeleteAll();
    m_nHandleCount = 0;
}

void CFlexShapeMt::OnUpdate(CView*, LPARAM hint, CObject*)
{
    if (hint == kHintRect)
        Deactivate();
}

void CFlexShapeMt::OnViewGone(CView* view)
{
    // The shape lives in its view: it goes with it.
    if (view && view == m_pShapeView) {
        CancelDrag();
        Deactivate();
    }
}
