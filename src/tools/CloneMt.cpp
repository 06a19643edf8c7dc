/*
 * Paints by copying from a source point that a Shift press picks on a layer. BeginDrag either
 * records that source or, on a plain press, checks that it still exists, reconnects the stamper
 * and lets CBrushMt run the stroke. The source is remembered as view, document, layer and layer id
 * together, and ForgetSource drops them all along with the stamper's context. During a stroke,
 * ToggleFeedback marks the point being copied with a cross in the source view.
 */
#include "tools/CloneMt.h"

#include "Libraries/General/RegistryKey.h"
#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiConstants.h"
#include "platform/gdi/GdiObjects.h"
#include "raster/RasterContext.h"
#include "raster/Stamper.h"
#include "tools/BrushTable.h"
#include "tools/ToolCursor.h"
#include "tools/ToolManager.h"
#include "tools/ToolViewSite.h"

IMPLEMENT_DYNAMIC(CCloneMt, CBrushMt)

CCloneMt::CCloneMt() : CBrushMt(ID_TOOL_CLONE, 100)
{
    m_pStamper = std::make_unique<CloneStamper>(GetBrushTable()->GetAt(0), false);
    GetCloneStamper()->SetAligned(true);
}

CloneStamper* CCloneMt::GetCloneStamper() const
{
    // The cast is unchecked and relies on the constructor having put a CloneStamper in m_pStamper;
    // anything that replaces the stamper must keep that type.
    return static_cast<CloneStamper*>(m_pStamper.get());
}

BOOL CCloneMt::GetAligned() const
{
    return GetCloneStamper()->aligned ? TRUE : FALSE;
}

void CCloneMt::SetAligned(BOOL aligned)
{
    GetCloneStamper()->SetAligned(aligned != FALSE);
}

void CCloneMt::LoadSection(const char* section)
{
    CBrushMt::LoadSection(section);
    // Without a settings key the current value stays; with a key but no stored entry, aligned is
    // the default.
    if (CRegistryKey* key = GetRegistryKey(0))
        SetAligned(key->ReadBoolDefault(section, "Aligned", true) ? TRUE : FALSE);
}

void CCloneMt::SaveSection(const char* section)
{
    CBrushMt::SaveSection(section);
    if (CRegistryKey* key = GetRegistryKey(0))
        key->WriteBool(section, "Aligned", GetAligned() != FALSE);
}

BOOL CCloneMt::GetToolCursor(QCursor* cursor)
{
    return LoadToolCursor(GetCursorId(IDC_TOOL_CLONE), cursor) ? TRUE : FALSE;
}

void CCloneMt::GetUndoName(CString& name)
{
    name = "Clone";
}

// The stamper copies from its source.
void CCloneMt::ApplyPaintColour(BrushStamper*) {}

CLayer* CCloneMt::FindSourceLayer() const
{
    if (!m_bSourceSet || !m_pSourceView || !m_pSourceDoc)
        return nullptr;
    // The view still shows the document, and the document still holds the
    // very layer (ids are never reused within a document).
    if (m_pSourceView->GetDocument() != m_pSourceDoc)
        return nullptr;
    // The remembered layer pointer is only compared here, not followed, so it does no harm if that
    // layer has been deleted.
    CLayer* layer = m_pSourceDoc->GetLayerById(m_nSourceLayerId);
    return layer == m_pSourceLayer ? layer : nullptr;
}

void CCloneMt::ConnectSource(CLayer* layer)
{
    // Needs m_pSourceDoc to be set already. The choice between mask and image is made again at
    // each stroke, because mask editing may have been switched since the source was picked.
    RasterContext* context = m_pSourceDoc->IsEditingMask() ? layer->GetMaskContext() : layer->GetImageContext();
    GetCloneStamper()->sourceContext = context;
}

void CCloneMt::ForgetSource()
{
    m_pSourceView = nullptr;
    m_pSourceDoc = nullptr;
    m_pSourceLayer = nullptr;
    m_nSourceLayerId = -1;
    m_bSourceSet = FALSE;
    GetCloneStamper()->sourceContext = nullptr;
}

void CCloneMt::OnViewGone(CView* view)
{
    CBrushMt::OnViewGone(view);
    if (view && view == m_pSourceView)
        ForgetSource();
}

void CCloneMt::BeginDrag(UINT flags, int x, int y)
{
    if (GetDragMode() == DRAG_REFUSED_TEXT || GetDragMode() == DRAG_REFUSED_HIDDEN)
        return;
    if (flags & ToolManager::KEY_SHIFT) {
        // The source is where the pointer is: the view that got the press.
        CView* view = GetMouseView() ? GetMouseView() : GetActiveView();
        auto* doc = view ? dynamic_cast<CCrestollDoc*>(view->GetDocument()) : nullptr;
        CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
        CToolViewSite* site = GetToolViewSite(view);
        if (!layer || !site)
            return;
        const CPoint image = site->ClientToImage(CPoint(x, y));
        m_pSourceView = view;
        m_pSourceDoc = doc;
        m_pSourceLayer = layer;
        m_nSourceLayerId = layer->GetId();
        // Stored relative to the layer, so the source moves with it: a press at image point (120,
        // 80) on a layer at (100, 50) gives (20, 30).
        m_ptSource = CPoint(image.x - layer->GetX(), image.y - layer->GetY());
        GetCloneStamper()->SetSource(RasterPoint{m_ptSource.x, m_ptSource.y});
        ConnectSource(layer);
        m_bSourceSet = TRUE;
        // Picking a source returns without calling the base class, so a Shift press does not begin
        // a stroke.
        return;
    }
    if (!m_bSourceSet)
        return;
    CLayer* layer = FindSourceLayer();
    if (!layer) {
        ForgetSource();
        return;
    }
    ConnectSource(layer);
    CBrushMt::BeginDrag(flags, x, y);
}

void CCloneMt::ToggleFeedback()
{
    if (!m_bSourceSet || !IsDragging() || !FindSourceLayer())
        return;
    CToolViewSite* site = GetToolViewSite(m_pSourceView);
    CDC* dc = site ? site->GetFeedbackDC() : nullptr;
    if (!dc)
        return;
    const RasterPoint source = GetCloneStamper()->sourcePosition;
    // Adds the layer's position back, the reverse of what BeginDrag subtracted, before converting
    // to the view's coordinates.
    const CPoint centre = site->ImageToClient(CPoint(source.x + m_pSourceLayer->GetX(), source.y + m_pSourceLayer->GetY()));
    CPen pen(PS_SOLID, 1, kCrossColour);
    CPen* oldPen = dc->SelectObject(&pen);
    // With this mode, drawing the same cross a second time restores the pixels, so one method both
    // shows and hides it. The source position must not change between the two calls.
    const int oldRop = dc->SetROP2(R2_NOTXORPEN);
    dc->MoveTo(centre.x - kCrossArm, centre.y);
    // LineTo leaves out its end point, hence the extra 1: with an arm of 5 and a centre at 100,
    // the line covers 95 to 105.
    dc->LineTo(centre.x + kCrossArm + 1, centre.y);
    dc->MoveTo(centre.x, centre.y - kCrossArm);
    dc->LineTo(centre.x, centre.y + kCrossArm + 1);
    dc->SetROP2(oldRop);
    // The local pen must be out of the DC before it is destroyed at the end of the method.
    dc->SelectObject(oldPen);
    site->ReleaseFeedbackDC(dc);
}
