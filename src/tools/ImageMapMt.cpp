/*
 * Draws, hit-tests and deletes hot spots, which are stored in image pixels but drawn and hit in
 * client pixels of the active view. The picked hot spot is a plain pointer kept together with its
 * document, and GetCurrentHotspot checks both before handing it out. Feedback is XOR-drawn, so
 * code that changes the pick or the list hides it first, makes the change and shows it again. A
 * rectangle update, a deactivation or the loss of a view concerned clears the pick and the drag
 * state.
 */
#include "tools/ImageMapMt.h"

#include <QCursor>
#include <QMenu>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "Libraries/Collections/ArrayPoint.h"
#include "Libraries/General/Units.h"
#include "Libraries/Geometry/PointArrayOps.h"
#include "document/CrestollDoc.h"
#include "document/ImageMap.h"
#include "document/UndoEvent.h"
#include "document/UndoFactory.h"
#include "document/UpdateHints.h"
#include "platform/framework/Document.h"
#include "platform/resources/CommandIds.h"
#include "platform/resources/ResourceStringTable.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/TUIMDIFrameWnd.h"
#include "tools/ToolViewSite.h"

IMPLEMENT_DYNAMIC(CBaseImageMapMt, CBaseMt)

namespace {

const StringEntry kStrings[] = {
    {477, "New Image Map"},
    {478, "Edit Image Map"},
    {479, "Delete Image Map"},
    {ID_TOOL_IMAGE_MAP_SELECT, "Drag hotspot edge to resize; drag from center to move; right-click for other options"},
    {ID_TOOL_IMAGE_MAP_RECT, "Drag to draw rectangular hotspot; +Ctrl to constrain to square"},
    {ID_TOOL_IMAGE_MAP_POLYGON, "Click to define line segments for polygonal hotspot; double-click to close polygon"},
    {ID_TOOL_IMAGE_MAP_CIRCLE, "Drag to draw circular hotspot"},
};
const ResourceStringRegistration kRegistration(kStrings, "imagemap");

// The corners are mapped one by one and then put in order, because PtInRect finds nothing in a
// reversed rectangle: left 50 and right 20 become 20 and 50.
CRect ClientRect(const CToolViewSite& site, const RECT& image)
{
    CRect rect(site.ImageToClient(CPoint(image.left, image.top)), site.ImageToClient(CPoint(image.right, image.bottom)));
    rect.NormalizeRect();
    return rect;
}

std::vector<CPoint> ClientPoints(const CToolViewSite& site, const CImageMap& hotspot)
{
    std::vector<CPoint> points = GetHotspotPoints(hotspot);
    for (CPoint& p : points)
        p = site.ImageToClient(p);
    return points;
}

void DrawShape(CDC* dc, const CToolViewSite& site, const CImageMap& hotspot)
{
    switch (hotspot.GetShape()) {
    case CImageMap::kRectangle: {
        const CRect r = ClientRect(site, hotspot.m_rcBounds);
        dc->Rectangle(&r);
        break;
    }
    case CImageMap::kCircle: {
        const CRect r = ClientRect(site, hotspot.m_rcBounds);
        dc->Ellipse(&r);
        break;
    }
    default: {
        const std::vector<CPoint> points = ClientPoints(site, hotspot);
        // The stored list ends with a copy of its first point, so a triangle has four entries.
        // Polygon closes the outline itself and gets one point fewer. Three entries are two
        // distinct points, drawn as a single line; shorter lists draw nothing.
        if (points.size() > 3)
            dc->Polygon(points.data(), int(points.size()) - 1);
        else if (points.size() == 3)
            dc->Polyline(points.data(), 2);
        break;
    }
    }
}

}  // namespace

std::vector<CPoint> GetHotspotPoints(const CImageMap& hotspot)
{
    std::vector<CPoint> points;
    if (const CArrayPoint* stored = hotspot.GetPoints())
        for (const CPoint& p : *stored)
            points.push_back(p);
    return points;
}

void SetHotspotPoints(CImageMap& hotspot, const std::vector<CPoint>& points)
{
    // The list is rebuilt through the hot spot's own point operations, so
    // that it stays closed; everything else is carried over.
    CImageMap rebuilt(hotspot.GetShape());
    // Adds every point except the last, which must be the closing copy: A, B, C, A adds A, B, C. A
    // list without that copy would lose a real point. A single point is added as it is, and an
    // empty list adds nothing.
    for (size_t i = 0; i + 1 < points.size() || (i == 0 && points.size() == 1); ++i)
        rebuilt.AddPoint(points[i]);
    rebuilt.m_strLink = hotspot.m_strLink;
    rebuilt.m_strAltText = hotspot.m_strAltText;
    rebuilt.m_rcBounds = hotspot.m_rcBounds;
    hotspot.Copy(rebuilt);
}

CBaseImageMapMt::CBaseImageMapMt(int commandId) : CBaseMt(commandId) {}

CImageMap* CBaseImageMapMt::GetCurrentHotspot() const
{
    // The document pointer is compared with the active document before it is used, so a document
    // that has been closed is not dereferenced here.
    if (!m_pHotspot || !m_pHotspotDoc || m_pHotspotDoc != GetActiveDocument())
        return nullptr;
    return m_pHotspotDoc->GetImageMapIndex(m_pHotspot) >= 0 ? m_pHotspot : nullptr;
}

void CBaseImageMapMt::SetCurrentHotspot(CImageMap* hotspot)
{
    m_pHotspot = hotspot;
    m_pHotspotDoc = hotspot ? GetActiveDocument() : nullptr;
}

void CBaseImageMapMt::ForgetHotspot()
{
    m_pHotspot = nullptr;
    m_pHotspotDoc = nullptr;
}

void CBaseImageMapMt::DeleteCurrentHotspot()
{
    CImageMap* hotspot = GetCurrentHotspot();
    CCrestollDoc* doc = m_pHotspotDoc;
    if (!hotspot || !doc)
        return;
    // Copied now, because the update hint needs the bounds after the hot spot has been deleted.
    CRect area = hotspot->m_rcBounds;
    // The outline's pen reaches past the bounds on the screen.
    if (CToolViewSite* site = GetActiveSite()) {
        // Subtracting two mapped points cancels the scroll offset and leaves the distance alone:
        // at 200% zoom, 6 client pixels are 3 image pixels.
        const CPoint o = site->ClientToImage(CPoint(0, 0));
        const CPoint p = site->ClientToImage(CPoint(kLineHitDistance, kLineHitDistance));
        area.InflateRect(std::abs(p.x - o.x), std::abs(p.y - o.y));
    }
    // The old outlines must be erased while the list still matches what was drawn. The undo event
    // is likewise created before the deletion, and the pick is forgotten first so that it never
    // points at a deleted hot spot.
    HideFeedback();
    doc->BeginUndoGroup();
    doc->AddUndoRecord(GetUndoFactory().CreateUndoEvent(doc, kUndoImageMap), LoadResourceString(479).c_str());
    ForgetHotspot();
    doc->DeleteImageMap(hotspot);
    doc->SetModifiedFlag(TRUE);
    CDocumentRect hint(area);
    doc->UpdateAllViewsAndItems(kHintRect, &hint);
    doc->EndUndoGroup();
    ShowFeedback();
}

bool CBaseImageMapMt::HitTest(const CImageMap& hotspot, CPoint client, const CToolViewSite& site)
{
    const CRect box = ClientRect(site, hotspot.m_rcBounds);
    if (!box.PtInRect(client))
        return false;
    switch (hotspot.GetShape()) {
    case CImageMap::kRectangle:
        return true;
    case CImageMap::kCircle: {
        // Doubled coordinates keep the centre exact; squares need 64 bits
        // at high zoom.
        const int64_t dx = 2 * int64_t(client.x) - (int64_t(box.left) + box.right);
        const int64_t dy = 2 * int64_t(client.y) - (int64_t(box.top) + box.bottom);
        const int64_t w = int64_t(box.right) - box.left;
        // Twice the distance from the centre is compared with the width, which is twice the
        // radius. In a box from 10 to 30 both ways, (27,20) gives 14² + 0 = 196 < 400, a hit;
        // (28,27) gives 256 + 196 = 452, a miss.
        return dx * dx + dy * dy < w * w;
    }
    default: {
        const std::vector<CPoint> points = ClientPoints(site, hotspot);
        if (points.size() > 3) {
            CKArrayB<CPoint> outline;
            for (const CPoint& p : points)
                outline.Add(p);
            // One count covering the whole list marks it as a single outline.
            CKArrayB<LONG> counts;
            counts.Add(LONG(points.size()));
            return PointInPolyPolygon(client.x, client.y, outline, counts);
        }
        if (points.size() < 3)
            return false;
        const int64_t ax = points[1].x - int64_t(points[0].x), ay = points[1].y - int64_t(points[0].y);
        const int64_t length2 = ax * ax + ay * ay;
        if (length2 == 0)
            return false;
        const int64_t cross = (client.x - int64_t(points[0].x)) * ay - (client.y - int64_t(points[0].y)) * ax;
        // cross^2 / length^2 is the squared distance from the line.
        const long double c = static_cast<long double>(cross);
        // Multiplied out to avoid a division, and in long double because the square may not fit 64
        // bits. For a line from (0,0) to (30,40), (20,20) gives cross 200 and 40000 < 36 * 2500, a
        // hit at distance 4; (25,20) gives 160000, a miss at distance 8.
        return c * c < static_cast<long double>(kLineHitDistance * kLineHitDistance) * static_cast<long double>(length2);
    }
    }
}

CImageMap* CBaseImageMapMt::HitHotspot(CPoint client)
{
    CCrestollDoc* doc = GetActiveDocument();
    CToolViewSite* site = GetActiveSite();
    if (!doc || !site)
        return nullptr;
    // Searches from the end of the list, because later hot spots lie on top.
    for (int i = doc->GetImageMapCount() - 1; i >= 0; --i)
        if (CImageMap* hotspot = doc->GetImageMap(i); hotspot && HitTest(*hotspot, client, *site))
            return hotspot;
    return nullptr;
}

CPoint CBaseImageMapMt::ClampedImagePoint(CPoint client)
{
    CPoint point = ClientToImage(client);
    ClampToDocument(point);
    return point;
}

CImageMapFeedbackDC::CImageMapFeedbackDC() : m_pen(PS_SOLID, 1, kRed)
{
    m_pDC = CBaseMt::GetViewDC();
    if (!m_pDC)
        return;
    m_nSaved = m_pDC->SaveDC();
    m_pDC->SelectObject(&m_pen);
    // The empty brush leaves the inside of shapes untouched. With R2_NOTXORPEN the pen shows its
    // own red on white, and drawing the same line again restores the pixels.
    m_pDC->SelectStockObject(NULL_BRUSH);
    m_pDC->SetROP2(R2_NOTXORPEN);
}

CImageMapFeedbackDC::~CImageMapFeedbackDC()
{
    if (!m_pDC)
        return;
    // Restoring the saved state takes m_pen out of the device context before the pen member is
    // destroyed.
    m_pDC->RestoreDC(m_nSaved);
    CBaseMt::ReleaseViewDC();
}

CRect CBaseImageMapMt::ImageToClientRect(const RECT& image)
{
    CToolViewSite* site = GetActiveSite();
    return site ? ClientRect(*site, image) : CRect(image);
}

void CBaseImageMapMt::DrawHotspots()
{
    CCrestollDoc* doc = GetActiveDocument();
    CToolViewSite* site = GetActiveSite();
    if (!doc || !site)
        return;
    CImageMapFeedbackDC dc;
    if (!dc)
        return;
    CImageMap* current = GetCurrentHotspot();
    for (int i = 0; i < doc->GetImageMapCount(); ++i) {
        CImageMap* hotspot = doc->GetImageMap(i);
        // The picked hot spot is left for later; drawing it here as well could cancel its own
        // outline.
        if (hotspot && hotspot != current)
            DrawShape(dc.operator->(), *site, *hotspot);
    }
    if (!current)
        return;
    if (current->GetShape() == CImageMap::kPolygon) {
        std::vector<CPoint> points = ClientPoints(*site, *current);
        // The open outline, without the closing copy of the first point.
        const int n = int(points.size()) - 1;
        if (n >= 2)
            dc->Polyline(points.data(), n);
        return;
    }
    // Uses the edited rectangle instead of the stored bounds, so whoever picks a hot spot must set
    // m_rcEdited along with it.
    const CRect r = ClientRect(*site, m_rcEdited);
    if (current->GetShape() == CImageMap::kCircle)
        dc->Ellipse(&r);
    else
        dc->Rectangle(&r);
}

void CBaseImageMapMt::ToggleFeedback()
{
    DrawHotspots();
}

void CBaseImageMapMt::DrawFeedback(CDC* dc)
{
    // The outlines go to the active view whichever view is repainting, so another view's repaint
    // would erase them there.
    if (PaintsActiveView(dc))
        ToggleFeedback();
}

bool CBaseImageMapMt::ShowsEditedRect(int mode) const
{
    return mode == MODE_NEW || mode == MODE_MOVE_SHAPE || mode == MODE_DRAG_HANDLE;
}

BOOL CBaseImageMapMt::GetPositionText(CString& text)
{
    if (ShowsEditedRect(m_nDragMode)) {
        const RECT rect = m_rcEdited;
        FormatUnits(text, "%r", &rect);
        return TRUE;
    }
    return CBaseMt::GetPositionText(text);
}

void CBaseImageMapMt::OnToolRButtonDown(UINT flags, int x, int y)
{
    CBaseMt::OnToolRButtonDown(flags, x, y);
    // The menu opens only over a shape or polygon, not during a drag or over a handle.
    if (m_bDragging || (m_nDragMode != MODE_OVER_SHAPE && m_nDragMode != MODE_OVER_POLYGON))
        return;
    CImageMap* hotspot = HitHotspot(CPoint(x, y));
    if (!hotspot)
        return;
    // The pick and m_rcEdited both decide what is drawn, so they change together while the
    // feedback is hidden.
    HideFeedback();
    SetCurrentHotspot(hotspot);
    m_rcEdited = hotspot->m_rcBounds;
    ShowFeedback();

    TUIMDIFrameWnd* frame = GetMainFrame();
    QMenu menu(frame);
    const std::pair<UINT, const char*> items[] = {
        {ID_HOTSPOT_PROPERTIES, "Properties..."}, {ID_HOTSPOT_DELETE, "Delete"},
        {ID_HOTSPOT_BRING_TO_FRONT, "Bring to front"}, {ID_HOTSPOT_SEND_TO_BACK, "Send to back"},
        {ID_HOTSPOT_FORWARD_ONE, "Forward one"}, {ID_HOTSPOT_BACK_ONE, "Back one"},
    };
    for (auto [id, text] : items) {
        if (frame)
            menu.addAction(frame->CreateCommandAction(id, QString::fromUtf8(text), &menu));
        else
            TUISetCommandId(menu.addAction(QString::fromUtf8(text)), id);
    }
    if (frame)
        frame->HookMenu(&menu);
    // The menu lives on the stack, so TrackContextMenu and its overrides must be finished with it
    // when they return.
    TrackContextMenu(menu, QCursor::pos());
}

void CBaseImageMapMt::TrackContextMenu(QMenu& menu, const QPoint& globalPos)
{
    menu.exec(globalPos);
}

void CBaseImageMapMt::OnUpdate(CView*, LPARAM hint, CObject*)
{
    // Undo and redo replace the whole list: nothing picked survives them.
    if (hint == LPARAM(kHintRect))
        Deactivate();
}

void CBaseImageMapMt::Deactivate()
{
    m_ptAnchor = m_ptCurrentImage = CPoint(0, 0);
    m_rcEdited.SetRectEmpty();
    m_rcSaved.SetRectEmpty();
    m_nHotHandle = -1;
    m_pDragView = nullptr;
    ForgetHotspot();
    m_savedPoints.clear();
}

void CBaseImageMapMt::OnViewGone(CView* view)
{
    if (!view)
        return;
    // Losing any view of the picked hot spot's document drops the pick, even if another view of it
    // remains. CancelDrag runs first, while the saved rectangle and points that Deactivate clears
    // are still there.
    if (view == m_pDragView || (m_pHotspotDoc && view->GetDocument() == m_pHotspotDoc)) {
        CancelDrag();
        Deactivate();
    }
}
