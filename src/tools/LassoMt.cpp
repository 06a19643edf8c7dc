/*
 * Turns a drag into a selection: a rectangle, an ellipse, a freehand outline or a polygon set down
 * vertex by vertex. The box shapes keep their state in m_rcArea, the other two collect image
 * points in m_vertices, and each ends in ApplyNewSelection with the combine code for the drag mode
 * and the feather. A polygon is one long drag that button releases do not end; m_bPolygonOpen
 * marks it until a double-click builds it or a cancel abandons it. Trail and band are XOR
 * drawings, so they are erased by drawing them again. Moving an existing outline is left to the
 * base class.
 */
#include "tools/LassoMt.h"

#include <QCursor>

#include <algorithm>

#include "Libraries/Collections/KArray.h"
#include "Libraries/General/RegistryKey.h"
#include "Libraries/General/Units.h"
#include "Libraries/Geometry/PointArrayOps.h"
#include "document/CrestollDoc.h"
#include "document/Preferences.h"
#include "raster/PolygonRasterizer.h"
#include "raster/Selection.h"
#include "tools/DragConstraint.h"
#include "tools/ToolCursor.h"
#include "tools/ToolManager.h"
#include "tools/ToolViewSite.h"
#include "tools/XorFeedback.h"

IMPLEMENT_DYNAMIC(CLassoMt, CBaseSelectionMt)

namespace {

// The ellipse inscribed in the rectangle, as a closed run of points.
std::vector<RasterPoint> EllipsePoints(const CRect& rect, int steps)
{
    // The arc runs from 0 to 36000 hundredths of a degree, a full turn. Radii and centre use
    // integer halves, so a width of 101 gives a radius of 50.
    CKArrayB<CPoint> points;
    AppendEllipseArc(points, rect.Width() / 2, rect.Height() / 2, 0, 36000, steps,
                     rect.left + rect.Width() / 2, rect.top + rect.Height() / 2);
    std::vector<RasterPoint> out;
    out.reserve(size_t(points.GetSize()));
    for (const CPoint& p : points)
        out.push_back(RasterPoint{p.x, p.y});
    return out;
}

}  // namespace

CLassoMt::CLassoMt() : CBaseSelectionMt(ID_TOOL_LASSO)
{
    SetAutoScroll(TRUE);
    GetPreferences()->RegisterConfigurable(this, CPrefConfig::kSaveWithPreferences);
}

CLassoMt::~CLassoMt()
{
    // Pairs with the registration in the constructor, which handed out this pointer.
    GetPreferences()->UnregisterConfigurable(this);
}

void CLassoMt::SetFeather(int feather)
{
    m_nFeather = std::clamp(feather, 0, kMaxFeather);
}

void CLassoMt::SetShape(int shape)
{
    // The cancel must come before m_nShape changes: OnDragEnd switches on the shape and abandons
    // the polygon only in its SHAPE_POLYGON case.
    if (m_bPolygonOpen && IsDragging())
        CancelDrag();
    m_nShape = shape;
}

const char* CLassoMt::GetSectionName() const
{
    return "Preferences\\Lasso";
}

void CLassoMt::LoadSection(const char* section)
{
    CRegistryKey* key = GetRegistryKey(0);
    if (!key)
        return;
    // The stored number may be out of range, so it gets the same limits as in SetFeather. If there
    // is no registry key, the current settings stay.
    m_nFeather = std::clamp(int(key->ReadDwordDefault(section, "Feather", 0)), 0, kMaxFeather);
    m_bAntiAlias = key->ReadDwordDefault(section, "Anti-Aliased", 1) != 0;
}

void CLassoMt::SaveSection(const char* section)
{
    if (CRegistryKey* key = GetRegistryKey(0)) {
        key->WriteDword(section, "Feather", DWORD(m_nFeather));
        key->WriteDword(section, "Anti-Aliased", m_bAntiAlias ? 1 : 0);
    }
}

CPoint CLassoMt::ClampedImagePoint(CPoint client)
{
    CPoint p = ClientToImage(client);
    ClampToDocument(p);
    return p;
}

// --- feedback

void CLassoMt::ToggleFeedback()
{
    if (m_nDragMode == MODE_MOVE_OUTLINE) {
        CBaseSelectionMt::ToggleFeedback();
        return;
    }
    // Freehand and polygon drags draw their own lines through DrawSegment and DrawTrail.
    if (!IsDragging() || !IsBoxShape())
        return;
    CToolViewSite* site = GetActiveSite();
    CXorFeedbackDC dc;
    if (!site || !dc)
        return;
    // The ellipse is computed from the client rectangle rather than from image points, so the
    // preview stays smooth when the view is zoomed in.
    CRect client(site->ImageToClient(m_rcArea.TopLeft()), site->ImageToClient(m_rcArea.BottomRight()));
    client.NormalizeRect();
    if (m_nShape == SHAPE_RECTANGLE) {
        dc->Rectangle(&client);
        return;
    }
    const std::vector<RasterPoint> points = EllipsePoints(client, kEllipsePoints);
    std::vector<POINT> poly;
    poly.reserve(points.size());
    for (const RasterPoint& p : points)
        poly.push_back(POINT{p.x, p.y});
    if (!poly.empty())
        dc->Polygon(poly.data(), int(poly.size()));
}

// Draws all the edges between vertices in one go. Its callers use it to remove a trail that was
// put up segment by segment, so it has to run while m_vertices still holds the points that were
// drawn.
void CLassoMt::DrawTrail() const
{
    CToolViewSite* site = GetActiveSite();
    if (!site || m_vertices.size() < 2)
        return;
    CXorFeedbackDC dc;
    if (!dc)
        return;
    std::vector<POINT> poly;
    poly.reserve(m_vertices.size());
    for (const CPoint& v : m_vertices) {
        const CPoint c = site->ImageToClient(v);
        poly.push_back(POINT{c.x, c.y});
    }
    dc->Polyline(poly.data(), int(poly.size()));
}

// A second call with the same two points removes the line again, provided the view has not moved
// in between.
void CLassoMt::DrawSegment(CPoint fromImage, CPoint toClient) const
{
    CToolViewSite* site = GetActiveSite();
    if (!site)
        return;
    CXorFeedbackDC dc;
    if (!dc)
        return;
    const CPoint from = site->ImageToClient(fromImage);
    dc->MoveTo(from.x, from.y);
    dc->LineTo(toClient.x, toClient.y);
}

void CLassoMt::EraseBand()
{
    // The band is erased from the end point remembered when it was drawn. The flag guards against
    // a call with no band up, which would draw one instead.
    if (m_bBandDrawn && !m_vertices.empty())
        DrawSegment(m_vertices.back(), m_ptBandEnd);
    m_bBandDrawn = false;
}

// --- cursor and status

BOOL CLassoMt::GetToolCursor(QCursor* cursor)
{
    const bool box = IsBoxShape();
    const int plain = box ? IDC_TOOL_SELECT_RECT : IDC_TOOL_LASSO;
    const int add = box ? IDC_TOOL_SELECT_RECT_ADD : IDC_TOOL_LASSO_ADD;
    const int subtract = box ? IDC_TOOL_SELECT_RECT_SUBTRACT : IDC_TOOL_LASSO_SUBTRACT;
    return LoadModeCursor(plain, add, subtract, cursor);
}

BOOL CLassoMt::GetPositionText(CString& text)
{
    if (m_nDragMode == MODE_NEW && IsDragging()) {
        const RECT rect = m_rcArea;
        FormatUnits(text, "%r", &rect);
        return TRUE;
    }
    return CBaseSelectionMt::GetPositionText(text);
}

// --- input

void CLassoMt::OnToolMouseMove(UINT flags, int x, int y)
{
    if (m_nShape != SHAPE_POLYGON || !m_bPolygonOpen || m_nDragMode == MODE_MOVE_OUTLINE) {
        CBaseSelectionMt::OnToolMouseMove(flags, x, y);
        return;
    }
    // The image point is taken and the old band erased before the base class handles the move,
    // because auto-scroll can shift the view there. Afterwards the point is converted back to
    // client pixels for the view as it then stands.
    const CPoint image = ClampedImagePoint(CPoint(x, y));
    EraseBand();
    CBaseSelectionMt::OnToolMouseMove(flags, x, y);
    CToolViewSite* site = GetActiveSite();
    if (!site || m_vertices.empty())
        return;
    m_ptBandEnd = site->ImageToClient(image);
    DrawSegment(m_vertices.back(), m_ptBandEnd);
    m_bBandDrawn = true;
}

void CLassoMt::OnToolButtonUp(UINT flags, int x, int y)
{
    if (m_nShape == SHAPE_POLYGON && m_bPolygonOpen && IsDragging()) {
        // The drag goes on: each release adds a vertex. The band becomes
        // the new edge, drawn exactly from vertex to vertex.
        const CPoint image = ClampedImagePoint(CPoint(x, y));
        EraseBand();
        CToolViewSite* site = GetActiveSite();
        if (!m_vertices.empty() && site)
            DrawSegment(m_vertices.back(), site->ImageToClient(image));
        m_vertices.push_back(image);
        // Returning without the base call is what keeps the drag alive after the button is
        // released.
        return;
    }
    CBaseSelectionMt::OnToolButtonUp(flags, x, y);
}

void CLassoMt::OnToolLButtonDblClk(UINT flags, int x, int y)
{
    if (!m_bPolygonOpen) {
        CBaseSelectionMt::OnToolLButtonDblClk(flags, x, y);
        return;
    }
    EraseBand();
    DrawTrail();
    // The vertices sit on whole image pixels and are used without enlargement.
    BuildFromVertices(1, 1);
    // With the flag cleared, the next button release goes to the base class, and OnDragEnd finds
    // no open polygon to abandon.
    m_bPolygonOpen = FALSE;
}

// Removes the lines from the screen without building a selection. Both drawing calls need
// m_vertices, which OnAfterDrag clears later.
void CLassoMt::AbandonPolygon()
{
    EraseBand();
    DrawTrail();
    m_bPolygonOpen = FALSE;
}

// --- drag steps

void CLassoMt::OnDragStart()
{
    if (m_nDragMode == MODE_MOVE_OUTLINE) {
        CBaseSelectionMt::OnDragStart();
        return;
    }
    const CPoint start = ClampedImagePoint(m_ptDragStart);
    switch (m_nShape) {
    case SHAPE_RECTANGLE:
    case SHAPE_ELLIPSE:
        m_ptAnchor = m_ptCurrentImage = start;
        // An empty box is how OnDragEnd recognizes a click without a drag.
        m_rcArea.SetRectEmpty();
        if (CDragConstraint* constraint = GetDragConstraint())
            constraint->SetAspect(start.x, start.y, 0, 0);
        break;
    case SHAPE_FREEHAND:
        m_vertices.push_back(start);
        break;
    case SHAPE_POLYGON:
        // A further press on an open polygon adds nothing here; its release adds the vertex in
        // OnToolButtonUp.
        if (m_bPolygonOpen)
            break;
        m_bPolygonOpen = TRUE;
        m_bBandDrawn = false;
        m_vertices.push_back(start);
        break;
    default:
        break;
    }
}

void CLassoMt::OnDragUpdate(UINT keyFlags)
{
    if (m_nDragMode == MODE_MOVE_OUTLINE) {
        CBaseSelectionMt::OnDragUpdate(keyFlags);
        return;
    }
    m_ptCurrentImage = ClampedImagePoint(m_ptCurrent);
    switch (m_nShape) {
    case SHAPE_RECTANGLE:
    case SHAPE_ELLIPSE: {
        CPoint constrained = m_ptCurrentImage;
        if (CDragConstraint* constraint = GetDragConstraint())
            constraint->ConstrainAspect(constrained, keyFlags);
        m_rcArea = CRect(m_ptAnchor, constrained);
        m_rcArea.NormalizeRect();
        break;
    }
    case SHAPE_FREEHAND: {
        const CPoint previous = m_vertices.empty() ? m_ptCurrentImage : m_vertices.back();
        // Each update appends a point and draws just the newest segment. A polygon needs nothing
        // in this switch, since OnToolMouseMove draws its band.
        m_vertices.push_back(m_ptCurrentImage);
        if (CToolViewSite* site = GetActiveSite())
            DrawSegment(previous, site->ImageToClient(m_ptCurrentImage));
        break;
    }
    default:
        break;
    }
}

// Multiplies the vertices by scale and lets SetPolygon divide by divisor, so the two must be equal
// for the outline to land where it was drawn. With 4 and 4, (10,5) is passed as (40,20) and comes
// out at (10,5).
void CLassoMt::BuildFromVertices(int divisor, int scale)
{
    CCrestollDoc* doc = GetActiveDocument();
    if (!doc)
        return;
    std::vector<RasterPoint> points;
    points.reserve(m_vertices.size());
    for (const CPoint& v : m_vertices)
        points.push_back(RasterPoint{v.x * scale, v.y * scale});
    auto shape = CCrestollDoc::NewCanvasSelection(doc->GetWidth(), doc->GetHeight());
    // With the winding rule, the area where an outline overlaps itself in the same direction stays
    // selected.
    shape->SetPolygon(points.data(), int32_t(points.size()), kPolygonFillWinding, m_bAntiAlias ? 1 : 0, divisor);
    ApplyNewSelection(doc, shape.get(), CombineCodeFor(m_nDragMode), m_nFeather);
}

void CLassoMt::OnDragEnd(UINT keyFlags)
{
    if (m_nDragMode == MODE_MOVE_OUTLINE) {
        CBaseSelectionMt::OnDragEnd(keyFlags);
        return;
    }
    CCrestollDoc* doc = GetActiveDocument();
    switch (m_nShape) {
    case SHAPE_RECTANGLE:
    case SHAPE_ELLIPSE: {
        if (!doc)
            break;
        // A click without a drag always replaces: it clears the selection.
        const int code = m_rcArea.IsRectEmpty() ? 0 : CombineCodeFor(m_nDragMode);
        // Stays null for an empty box; ApplyNewSelection then receives null together with code 0.
        std::unique_ptr<CSelection> shape;
        if (!m_rcArea.IsRectEmpty()) {
            shape = CCrestollDoc::NewCanvasSelection(doc->GetWidth(), doc->GetHeight());
            if (m_nShape == SHAPE_RECTANGLE) {
                shape->SetRect(m_rcArea);
            } else {
                // EllipsePoints returns whole numbers, so the ellipse is computed on an enlarged
                // box and divided by the same factor in SetPolygon, which keeps fractions of a
                // pixel.
                const CRect fine(m_rcArea.left * m_nOversampling, m_rcArea.top * m_nOversampling,
                                 m_rcArea.right * m_nOversampling, m_rcArea.bottom * m_nOversampling);
                const std::vector<RasterPoint> points = EllipsePoints(fine, kEllipsePoints);
                shape->SetPolygon(points.data(), int32_t(points.size()), kPolygonFillAlternate,
                                  m_bAntiAlias ? 1 : 0, m_nOversampling);
            }
        }
        ApplyNewSelection(doc, shape.get(), code, m_nFeather);
        if (CDragConstraint* constraint = GetDragConstraint())
            constraint->Reset();
        break;
    }
    case SHAPE_FREEHAND:
        // Drawing the finished trail once more erases it before the selection is applied.
        DrawTrail();
        BuildFromVertices(m_nOversampling, m_nOversampling);
        break;
    case SHAPE_POLYGON:
        // Still open here: the drag was cancelled (tool or shape change,
        // lost grab); the selection stays as it was.
        if (m_bPolygonOpen)
            AbandonPolygon();
        break;
    default:
        break;
    }
}

void CLassoMt::OnAfterDrag()
{
    // OnDragStart only appends, so points left here would become part of the next outline.
    m_vertices.clear();
    m_bBandDrawn = false;
}
