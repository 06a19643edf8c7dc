#include "tools/ShapeMt.h"

#include <QCursor>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Libraries/General/RegistryKey.h"
#include "Libraries/General/Units.h"
#include "Libraries/WindowsObjects/DrawRoutines.h"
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
#include "tamsk2d/T2DFlexShapesLibrary.h"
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

namespace {
constexpr int kKnobSize = 7;

void OutlineArrays(const T2DPolyPolygon* poly, std::vector<RasterPoint>& points, std::vector<int32_t>& counts)
{
    points.clear();
    counts.clear();
    for (int p = 0; p < poly->GetPoints().GetSize(); ++p)
        points.push_back(RasterPoint{poly->GetPoints()[p].x, poly->GetPoints()[p].y});
    for (int c = 0; c < poly->GetPolyCount(); ++c)
        counts.push_back(poly->GetCount(c));
}
}  // namespace

CShapeMt::CShapeMt() : CBaseMt(ID_TOOL_SHAPE)
{
    GetPreferences()->RegisterConfigurable(this, CPrefConfig::kSaveWithPreferences);
}

CShapeMt::~CShapeMt()
{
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

CRect CShapeMt::ClientBounds() const
{
    return FlexShapeHandles::ClientRect(m_pShapeView, m_rcBounds);
}

void CShapeMt::GetHandleTrack(int i, CPoint& a, CPoint& b) const
{
    FlexShapeHandles::Track(ClientBounds(), i, a, b);
}

CPoint CShapeMt::GetHandlePoint(int i) const
{
    return FlexShapeHandles::Point(ClientBounds(), m_pShape.get(), i);
}

int CShapeMt::HitHandle(CPoint client) const
{
    return FlexShapeHandles::Hit(ClientBounds(), m_pShape.get(), m_nHandleCount, client);
}

bool CShapeMt::IsInsideShape(CPoint client)
{
    CCrestollDoc* doc = GetActiveDocument();
    if (!m_pShape || !doc)
        return false;
    CRect box = ClientBounds();
    box.InflateRect(kTrackOffset, kTrackOffset);
    if (!box.PtInRect(client))
        return false;
    m_outline.DeleteAll();
    m_pShape->GetOutline(&m_outline, &m_rcBounds);
    auto covered = CCrestollDoc::NewCanvasSelection(doc->GetWidth(), doc->GetHeight());
    std::vector<RasterPoint> points;
    std::vector<int32_t> counts;
    for (int i = 0; i < m_outline.GetSize(); ++i) {
        const T2DPolyPolygon* poly = m_outline.GetAt(i);
        if (!poly || poly->IsEmpty())
            continue;
        OutlineArrays(poly, points, counts);
        auto part = CCrestollDoc::NewCanvasSelection(doc->GetWidth(), doc->GetHeight());
        part->SetPolyPolygon(points.data(), counts.data(), int32_t(counts.size()), kPolygonFillAlternate, 0, 1);
        covered->Combine(*part, CSelection::combineAdd);
    }
    m_outline.DeleteAll();
    const CPoint p = ClientToImage(client);
    return covered->Contains(p.x, p.y);
}

int CShapeMt::ShapeModeAt(CPoint client)
{
    const int handle = HitHandle(client);
    if (handle >= 0) {
        m_nCurrentHandle = handle;
        return MODE_OVER_HANDLE;
    }
    return IsInsideShape(client) ? int(MODE_OVER_SHAPE) : int(DRAG_NONE);
}

// --- hover and drag

void CShapeMt::OnHover(UINT flags, int x, int y)
{
    const int refusal = PaintRefusal::ModeFor(GetActiveDocument(), false);
    CView* mouseView = GetMouseView() ? GetMouseView() : GetActiveView();
    if (refusal != PaintRefusal::kNone) {
        m_nDragMode = refusal;
    } else if (m_pShape && m_pShapeView && mouseView == m_pShapeView) {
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
    if (PaintRefusal::IsRefused(m_nDragMode))
        return;
    int mode = MODE_NEW_SHAPE;
    if (m_pShape && m_pShapeView == GetActiveView()) {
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
    m_rcStartBounds = m_rcBounds;
    m_pShapeView = GetActiveView();
    if (m_nDragMode == MODE_NEW_SHAPE) {
        ClampToDocument(m_ptStartImage);
        if (CDragConstraint* constraint = GetDragConstraint())
            constraint->SetAspect(m_ptStartImage.x, m_ptStartImage.y, 0, 0);
        m_pShape.reset(T2DFlexShapesLibrary::Instance()->CreateFlexShape(m_nShapeType));
        m_nHandleCount = m_pShape ? std::min(m_pShape->GetNumParameters(), 4) : 0;
        m_nCurrentHandle = -1;
        m_rcBounds = CRect(m_ptStartImage, m_ptStartImage);
    } else if (m_nDragMode == MODE_DRAG_HANDLE) {
        m_ptHandleStart = GetHandlePoint(m_nCurrentHandle);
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
        m_rcBounds = CRect(m_ptStartImage, current);
        break;
    case MODE_MOVE_SHAPE:
        m_rcBounds = m_rcStartBounds;
        m_rcBounds.OffsetRect(current.x - m_ptStartImage.x, current.y - m_ptStartImage.y);
        KeepRectInDocument(m_rcBounds);
        break;
    case MODE_DRAG_HANDLE: {
        if (!m_pShape || m_nCurrentHandle < 0 || m_nCurrentHandle >= m_nHandleCount || m_ptCurrent == m_ptDragStart)
            break;
        CPoint a, b;
        GetHandleTrack(m_nCurrentHandle, a, b);
        const CPoint target(m_ptHandleStart.x + (m_ptCurrent.x - m_ptDragStart.x),
                            m_ptHandleStart.y + (m_ptCurrent.y - m_ptDragStart.y));
        T2DFlexShapeParam param = m_pShape->GetParameter(m_nCurrentHandle);
        const int range = param.GetMax() - param.GetMin();
        const bool alongX = std::abs(b.x - a.x) > std::abs(b.y - a.y);
        const int trackLength = alongX ? b.x - a.x : b.y - a.y;
        // A track of no length or equal bounds: the value stays.
        if (trackLength == 0 || range == 0)
            break;
        const int along = T2DFlexMulDiv(alongX ? target.x - a.x : target.y - a.y, range, trackLength);
        const long long value =
            std::clamp<long long>(static_cast<long long>(param.GetMin()) + along, param.GetMin(), param.GetMax());
        param.SetValue(int(value));
        m_pShape->SetParameter(m_nCurrentHandle, param);
        break;
    }
    default:
        break;
    }
    m_rcBounds.NormalizeRect();
}

void CShapeMt::OnDragEnd(UINT)
{
    if (m_nDragMode != MODE_NEW_SHAPE)
        return;
    const CRect client = ClientBounds();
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
    HideFeedback();
    if (m_nDragMode == MODE_OVER_SHAPE && m_pShape)
        PaintShape();
    Deactivate();
    ShowFeedback();
}

void CShapeMt::PaintShape()
{
    CCrestollDoc* doc = GetActiveDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer || PaintRefusal::IsRefused(PaintRefusal::ModeFor(doc, false)))
        return;
    WinRXFillSolid fill(CRefColour(GetPreferences()->GetForeColour(), CString()));
    WinRXTransSolid trans;
    trans.SetLevel(m_nOpacity * 255 / 100);

    doc->BeginUndoGroup();
    doc->UpdateAllViewsAndItems(kHintOutlineChanging);
    std::unique_ptr<CUndoEvent> event = GetUndoFactory().CreateUndoEvent(doc, kUndoDiff);
    auto* diff = dynamic_cast<CUndoDiff*>(event.get());
    if (diff)
        diff->RecordBefore(layer);
    {
        PaintSession paint(doc, layer, &fill, &trans, m_nBlendMode);
        if (paint) {
            paint->SetOversampling(m_bAntiAliased ? kOversampling : 1);
            paint.ScaleLogical(kOversampling);
            const CRect fine(m_rcBounds.left * kOversampling, m_rcBounds.top * kOversampling,
                             m_rcBounds.right * kOversampling, m_rcBounds.bottom * kOversampling);
            m_outline.DeleteAll();
            m_pShape->GetOutline(&m_outline, &fine);
            std::vector<RasterPoint> points;
            std::vector<int32_t> counts;
            for (int i = 0; i < m_outline.GetSize(); ++i) {
                const T2DPolyPolygon* poly = m_outline.GetAt(i);
                if (!poly || poly->IsEmpty())
                    continue;
                OutlineArrays(poly, points, counts);
                paint->FillPolyPolygon(points.data(), counts.data(), int32_t(counts.size()));
            }
            m_outline.DeleteAll();
        }
    }
    if (diff)
        diff->RecordAfter(layer);
    CDocumentRect rectHint(m_rcBounds);
    doc->UpdateAllViewsAndItems(kHintRect, &rectHint);
    CDocumentLayer hint(layer->GetId());
    if (layer->GetEffectCount() > 0) {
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
    if (!m_pShape) {
        CBaseMt::ToggleFeedback();
        return;
    }
    if (m_pShapeView != GetActiveView())
        return;
    CXorFeedbackDC dc;
    if (!dc)
        return;
    const CRect client = ClientBounds();
    m_outline.DeleteAll();
    m_pShape->GetOutline(&m_outline, &client);
    for (int i = 0; i < m_outline.GetSize(); ++i) {
        const T2DPolyPolygon* poly = m_outline.GetAt(i);
        if (!poly || poly->IsEmpty())
            continue;
        std::vector<int> counts;
        for (int c = 0; c < poly->GetPolyCount(); ++c)
            counts.push_back(poly->GetCount(c));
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
        if (pass == 0 || moving || (pass == 1 && i == m_nCurrentHandle)) {
            const CPoint p = GetHandlePoint(i);
            const CRect knob(p.x - kKnobSize / 2, p.y - kKnobSize / 2, p.x - kKnobSize / 2 + kKnobSize,
                             p.y - kKnobSize / 2 + kKnobSize);
            CGdiObject* old = dc->SelectStockObject(BLACK_BRUSH);
            FillRectCutCorners(dc.Get(), knob);
            dc->SelectObject(static_cast<CBrush*>(old));
        }
    }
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
    case MODE_OVER_HANDLE:
    case MODE_DRAG_HANDLE:
        *cursor = QCursor(Qt::CrossCursor);
        return TRUE;
    case MODE_OVER_SHAPE:
    case MODE_MOVE_SHAPE:
        *cursor = QCursor(Qt::SizeAllCursor);
        return TRUE;
    default:
        return LoadToolCursor(IDC_TOOL_SHAPE, cursor) ? TRUE : FALSE;
    }
}

BOOL CShapeMt::GetPositionText(CString& text)
{
    if (m_pShape) {
        switch (m_nDragMode) {
        case MODE_NEW_SHAPE:
        case MODE_MOVE_SHAPE: {
            const RECT rect = m_rcBounds;
            FormatUnits(text, "%s: %r", m_pShape->GetName(), &rect);
            return TRUE;
        }
        case MODE_OVER_HANDLE:
        case MODE_DRAG_HANDLE:
            text.Empty();
            m_pShape->GetHint(m_nCurrentHandle, &text);
            return TRUE;
        default:
            break;
        }
    }
    return CBaseMt::GetPositionText(text);
}

// --- lifetime of the shape

void CShapeMt::Deactivate()
{
    m_pShape.reset();
    m_outline.DeleteAll();
    m_nCurrentHandle = -1;
    m_nHandleCount = 0;
    m_rcBounds.SetRectEmpty();
    m_rcStartBounds.SetRectEmpty();
    m_pShapeView = nullptr;
}

void CShapeMt::OnUpdate(CView*, LPARAM hint, CObject*)
{
    if (DWORD(hint) == kHintRect)
        Deactivate();
}

void CShapeMt::OnViewGone(CView* view)
{
    // The shape lives in its view: it goes with it.
    if (view && view == m_pShapeView) {
        CancelDrag();
        Deactivate();
    }
}
