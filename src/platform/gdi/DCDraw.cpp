// CDC: lines, curves, filled shapes, rectangles, regions, pixels and paths.
#include "platform/gdi/DC.h"

#include "platform/gdi/DCDevice.h"

#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Cosmetic dash lengths in pixels: on, off, on, off...
const int kDash[] = {18, 6};
// BuildStroke passes the number of entries by hand, so a change in an array's length needs the
// same change there.
const int kDot[] = {3, 3};
const int kDashDot[] = {9, 6, 3, 6};
const int kDashDotDot[] = {9, 3, 3, 3, 3, 3};
const int kAlternate[] = {1, 1};

// Rounds to the nearest pixel. Limiting to half the int range keeps the difference of two
// coordinates within int: 1073741823 - (-1073741824) is exactly INT_MAX.
QPoint RoundPoint(const QPointF& p)
{
    auto clamp = [](double v) {
        v = std::round(v);
        return int(std::clamp(v, double(INT_MIN / 2), double(INT_MAX / 2)));
    };
    return QPoint(clamp(p.x()), clamp(p.y()));
}

}  // namespace

// ---------------------------------------------------------------------------
// Rendering of figures with the pen and the brush

bool CDC::BuildStroke(const std::vector<Figure>& figures, CCoverage& on, CCoverage& gaps) const
{
    // Collects the pixels of the pen in on and those between dashes in gaps. False means that
    // there is nothing to stroke, and DrawFigures then fills the whole shape.
    const GdiPenData* pen = m_s.pen.get();
    if (!pen || pen->style == PS_NULL)
        return false;
    // Pens of width 0 or 1 stay one pixel wide at any scale; wider ones follow the horizontal
    // scale. Width 3 at scale 2.5 gives 7.5, rounded to 8. A wide pen that shrinks to one pixel
    // takes the thin branch and its dash styles.
    double width = pen->width <= 1 ? 1.0 : std::max(1.0, std::round(pen->width * m_s.map.ScaleX()));
    if (width <= 1) {
        // One dash state serves the whole call, so the pattern is not restarted at corners or
        // between figures.
        GdiDashState dash;
        switch (pen->style) {
        case PS_DASH: dash.Reset(kDash, 2); break;
        case PS_DOT: dash.Reset(kDot, 2); break;
        case PS_DASHDOT: dash.Reset(kDashDot, 4); break;
        case PS_DASHDOTDOT: dash.Reset(kDashDotDot, 6); break;
        case PS_ALTERNATE: dash.Reset(kAlternate, 2); break;
        default: break;
        }
        for (const Figure& f : figures) {
            size_t n = f.points.size();
            if (n < 2)
                continue;
            // Points are rounded once, before the segments are drawn, so neighbouring segments
            // meet in the same pixel.
            std::vector<QPoint> p(n);
            for (size_t i = 0; i < n; ++i)
                p[i] = RoundPoint(f.points[i]);
            for (size_t i = 0; i + 1 < n; ++i)
                on.AddLine(p[i].x(), p[i].y(), p[i + 1].x(), p[i + 1].y(), false, &dash, &gaps);
            if (f.closed)
                on.AddLine(p[n - 1].x(), p[n - 1].y(), p[0].x(), p[0].y(), false, &dash, &gaps);
        }
    } else {
        // A wide pen is drawn solid whatever its style, and gaps stays empty.
        for (const Figure& f : figures)
            on.AddWidePolyline(f.points, f.closed, width);
    }
    return true;
}

// Needed before every Apply, because the devices know only their bounds and not this DC's clip
// region.
void CDC::ClipCoverage(CCoverage& cov) const
{
    if (m_s.hasClip)
        cov.IntersectRegion(m_s.clip);
}

// Clips cov in place, so the caller's coverage is changed afterwards. Operations that ignore P,
// such as 0x55, are called with colour 0.
void CDC::ApplySolid(CCoverage& cov, uint32_t rgb, uint8_t rop3)
{
    if (!m_pDevice)
        return;
    ClipCoverage(cov);
    GdiPaint paint;
    paint.rgb = rgb;
    m_pDevice->Apply(cov, paint, nullptr, rop3);
}

// Turns a brush into P of a raster operation. For hatches and patterns paint.pattern points at
// storage, which belongs to the caller and must outlive the use of paint. False means that there
// is nothing to paint with.
bool CDC::MakeBrushPaint(const GdiBrushData* pBrush, GdiPaint& paint, QImage& storage) const
{
    if (!pBrush || pBrush->style == BS_NULL)
        return false;
    // The origin is subtracted from device coordinates in GdiPaint::At, so it counts in device
    // pixels and tiles line up across separate fills.
    CPoint org = m_s.brushOrg;
    paint.orgX = org.x;
    paint.orgY = org.y;
    uint32_t bk = ResolveColor(m_s.bkColor);
    if (pBrush->style == BS_HATCHED) {
        const BYTE* bits = CBrush::HatchBits(pBrush->hatch);
        if (!bits)
            return false;
        storage = QImage(8, 8, QImage::Format_ARGB32);
        uint32_t fg = 0xFF000000u | ResolveColor(pBrush->color);
        // Gaps show the background colour, or nothing in transparent mode.
        uint32_t gap = m_s.bkMode == OPAQUE ? (0xFF000000u | bk) : 0u;
        // The highest bit of a row is its leftmost pixel: with 0x80 >> x, the value 0x10 sets x =
        // 3.
        for (int y = 0; y < 8; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(storage.scanLine(y));
            for (int x = 0; x < 8; ++x)
                row[x] = (bits[y] & (0x80 >> x)) ? fg : gap;
        }
        paint.pattern = &storage;
        return true;
    }
    if (pBrush->style == BS_PATTERN) {
        // If the brush already holds ARGB32, storage shares its pixels at first; the scanLine call
        // below detaches it, so recolouring does not alter the brush.
        storage = pBrush->pattern.convertToFormat(QImage::Format_ARGB32);
        uint32_t fg = ResolveColor(m_s.textColor);
        for (int y = 0; y < storage.height(); ++y) {
            auto* row = reinterpret_cast<uint32_t*>(storage.scanLine(y));
            for (int x = 0; x < storage.width(); ++x) {
                uint32_t v = row[x] & 0xFFFFFFu;
                // In a monochrome pattern black becomes the text colour and the rest the
                // background colour, looked up at drawing time, so the same brush follows later
                // colour changes.
                if (pBrush->monoPattern)
                    v = v ? bk : fg;
                // Alpha is forced to opaque because GdiPaint::At takes alpha 0 for a gap and would
                // skip the pixel.
                row[x] = 0xFF000000u | v;
            }
        }
        paint.pattern = &storage;
        // An empty pattern must be refused, as GdiPaint::At divides by its width and height.
        return !storage.isNull();
    }
    paint.rgb = ResolveColor(pBrush->color);
    return true;
}

// The brush may be one passed by a caller, as in FillRect, or the selected one. The local storage
// keeps a pattern alive until Apply has finished.
void CDC::ApplyBrush(CCoverage& cov, const GdiBrushData* pBrush, uint8_t rop3)
{
    if (!m_pDevice)
        return;
    GdiPaint paint;
    QImage storage;
    if (!MakeBrushPaint(pBrush, paint, storage))
        return;
    ClipCoverage(cov);
    m_pDevice->Apply(cov, paint, nullptr, rop3);
}

void CDC::DrawFigures(const std::vector<Figure>& figures, bool bFill, bool bStroke)
{
    if (!m_pDevice)
        return;
    QRect lim = DeviceBounds();
    // The mix mode becomes a ternary code that ignores S: R2_COPYPEN (13) turns into 0xF0 and
    // R2_XORPEN (7) into 0x5A.
    uint8_t rop3 = GdiRop2ToRop3(m_s.rop2);
    CCoverage on(lim), gaps(lim);
    // The stroke is computed before the fill is drawn, since its pixels have to be cut out of the
    // fill first.
    bool stroke = bStroke && BuildStroke(figures, on, gaps);
    if (bFill && m_s.brush && m_s.brush->style != BS_NULL) {
        CCoverage fill(lim);
        std::vector<std::vector<QPointF>> polys;
        for (const Figure& f : figures)
            if (f.points.size() >= 2)
                polys.push_back(f.points);
        // The figures go in together, so overlaps and holes between them are decided by the
        // polygon fill mode. A fill needs no closed flag.
        fill.AddPolygons(polys, m_s.polyFillMode);
        // Each pixel is touched once, so mixing modes stay reversible.
        if (stroke) {
            fill.Subtract(on);
            fill.Subtract(gaps);
        }
        ApplyBrush(fill, m_s.brush.get(), rop3);
    }
    if (stroke) {
        if (m_s.bkMode == OPAQUE && !gaps.IsEmpty()) {
            // Where lines cross, a dash pixel wins over the gap of another segment, and the pixel
            // is not painted twice.
            gaps.Subtract(on);
            ApplySolid(gaps, ResolveColor(m_s.bkColor), rop3);
        }
        ApplySolid(on, ResolveColor(m_s.pen->color), rop3);
    }
}

// Returns true when a path is being recorded and has taken the figures; the caller then draws
// nothing. This is why the shape methods try it before DrawFigures.
bool CDC::AddFigures(std::vector<Figure> figures, bool, bool)
{
    if (m_pathState != PathState::Open)
        return false;
    for (Figure& f : figures)
        m_path.push_back(std::move(f));
    // The next LineTo must begin a figure of its own and not extend the last shape added.
    m_bFigureOpen = false;
    return true;
}

// ---------------------------------------------------------------------------
// Geometry of the shapes

QRectF CDC::ShapeBox(int x1, int y1, int x2, int y2) const
{
    // Right and bottom edges are excluded, as for rectangles.
    CPoint a = m_s.map.LPtoDP(CPoint(x1, y1)), b = m_s.map.LPtoDP(CPoint(x2, y2));
    // The box runs through pixel centres: device edges 0 and 10 give 0 and 9, so the outline
    // covers pixels 0 to 9. For edges 5 and 5 the right side would be 4, and the maximum below
    // keeps it at 5.
    double l = std::min(a.x, b.x), r = std::max(a.x, b.x) - 1.0;
    double t = std::min(a.y, b.y), btm = std::max(a.y, b.y) - 1.0;
    return QRectF(QPointF(l, t), QPointF(std::max(l, r), std::max(t, btm)));
}

// Returns a polygon with roughly one point for every two pixels of outline. Radii of 50 give 158
// points for a circumference of about 314. The first point is not repeated at the end, so the
// figure must be marked closed.
std::vector<QPointF> CDC::EllipsePoints(const QRectF& box) const
{
    std::vector<QPointF> pts;
    double rx = box.width() / 2, ry = box.height() / 2;
    QPointF c = box.center();
    int n = int(std::clamp(std::ceil((rx + ry) * kPi / 2), 8.0, 4096.0));
    for (int i = 0; i < n; ++i) {
        double t = 2 * kPi * i / n;
        pts.emplace_back(c.x() + rx * std::cos(t), c.y() - ry * std::sin(t));
    }
    return pts;
}

// Fills pts with the arc from the first radial point to the second, both ends included, and centre
// with the middle of the box, which Pie uses. The radial points give directions only and need not
// lie on the ellipse.
bool CDC::ArcPoints(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, std::vector<QPointF>& pts,
                    QPointF& centre) const
{
    QRectF box = ShapeBox(x1, y1, x2, y2);
    double rx = box.width() / 2, ry = box.height() / 2;
    centre = box.center();
    QPointF s = m_s.map.LPtoDPF(x3, y3), e = m_s.map.LPtoDPF(x4, y4);
    double cx = centre.x(), cy = centre.y();
    // Parameter of the point where the ray towards each radial point
    // meets the ellipse (y up).
    double ts = std::atan2(rx * -(s.y() - cy), ry * (s.x() - cx));
    // Scaling by rx and ry turns the direction into the ellipse's parameter. With rx 100, ry 50
    // and a point 100 right and 100 up, atan2(10000, 5000) is about 63.4 degrees, which gives the
    // offset (44.7, 44.7), on the 45 degree ray as wanted.
    double te = std::atan2(rx * -(e.y() - cy), ry * (e.x() - cx));
    // Counter-clockwise in logical space; a mapping that flips one axis
    // turns it round on the device.
    const CMapMode& m = m_s.map;
    // A negative ratio of the extents means that the axis is mirrored. Mirroring both axes is a
    // rotation and keeps the direction, hence the comparison of the two flags.
    bool flipX = (double(m.GetViewportExt().cx) / m.GetWindowExt().cx) < 0;
    bool flipY = (double(m.GetViewportExt().cy) / m.GetWindowExt().cy) < 0;
    bool ccw = (m_s.arcDirection == AD_COUNTERCLOCKWISE) != (flipX != flipY);
    // The sweep is brought to the sign of the direction. From 90 to 0 degrees it is -90: clockwise
    // keeps that, counter-clockwise makes it 270. Equal start and end give a full turn, not an
    // empty arc.
    double sweep = te - ts;
    if (ccw) {
        while (sweep <= 1e-12)
            sweep += 2 * kPi;
    } else {
        while (sweep >= -1e-12)
            sweep -= 2 * kPi;
    }
    // About one segment per two pixels of arc: half a circle of radius 100 takes 158. The loop
    // runs to n inclusive, so there is one point more.
    int n = int(std::clamp(std::ceil(std::abs(sweep) * std::max(rx, ry) / 2), 4.0, 4096.0));
    pts.clear();
    for (int i = 0; i <= n; ++i) {
        double t = ts + sweep * i / n;
        pts.emplace_back(cx + rx * std::cos(t), cy - ry * std::sin(t));
    }
    return true;
}

// ---------------------------------------------------------------------------
// Lines and curves

CPoint CDC::MoveTo(int x, int y)
{
    // The position is kept in logical units, so a later change of mapping moves it on the device.
    CPoint old = m_s.position;
    m_s.position = CPoint(x, y);
    // While a path is recorded, moving ends the current figure without closing it. No point is
    // added until LineTo needs one.
    if (m_pathState == PathState::Open)
        m_bFigureOpen = false;
    return old;
}

BOOL CDC::LineTo(int x, int y)
{
    // The start is mapped before the position is overwritten on the next line.
    QPointF a = m_s.map.LPtoDPF(m_s.position.x, m_s.position.y), b = m_s.map.LPtoDPF(x, y);
    m_s.position = CPoint(x, y);
    if (m_pathState == PathState::Open) {
        // The first line after a move starts the figure with the old position; later ones append
        // only their end point, so connected lines form one figure that CloseFigure can close.
        if (!m_bFigureOpen) {
            m_path.push_back(Figure{{a}, false});
            m_bFigureOpen = true;
        }
        m_path.back().points.push_back(b);
        return TRUE;
    }
    // Outside a path every call draws by itself, so a dashed pen starts its pattern anew for each
    // line.
    DrawFigures({Figure{{a, b}, false}}, false, true);
    return TRUE;
}

// Neither uses nor moves the current position.
BOOL CDC::Polyline(const POINT* lpPoints, int nCount)
{
    if (!lpPoints || nCount < 2)
        return FALSE;
    Figure f;
    f.points.reserve(size_t(nCount));
    for (int i = 0; i < nCount; ++i)
        f.points.push_back(m_s.map.LPtoDPF(lpPoints[i].x, lpPoints[i].y));
    // AddFigures takes its list by value, so f is still intact for DrawFigures when no path is
    // open.
    if (AddFigures({f}, false, true))
        return TRUE;
    DrawFigures({f}, false, true);
    return TRUE;
}

BOOL CDC::PolyPolyline(const POINT* lpPoints, const DWORD* lpPolyPoints, int nCount)
{
    if (!lpPoints || !lpPolyPoints || nCount <= 0)
        return FALSE;
    std::vector<Figure> figs;
    size_t at = 0;
    for (int i = 0; i < nCount; ++i) {
        // One bad count rejects the whole call; nothing has been recorded or drawn by then.
        if (lpPolyPoints[i] < 2 || lpPolyPoints[i] > (1u << 28))
            return FALSE;
        Figure f;
        for (DWORD k = 0; k < lpPolyPoints[i]; ++k, ++at)
            f.points.push_back(m_s.map.LPtoDPF(lpPoints[at].x, lpPoints[at].y));
        figs.push_back(std::move(f));
    }
    if (AddFigures(figs, false, true))
        return TRUE;
    DrawFigures(figs, false, true);
    return TRUE;
}

BOOL CDC::PolyBezier(const POINT* lpPoints, int nCount)
{
    // One start point is followed by three points for each curve, two controls and an end: 4 or 7
    // points are accepted, 6 are not.
    if (!lpPoints || nCount < 4 || (nCount - 1) % 3 != 0)
        return FALSE;
    // The control points are mapped first and the curve is flattened in device coordinates, so its
    // smoothness suits the pixels and not the logical units.
    QPainterPath path(m_s.map.LPtoDPF(lpPoints[0].x, lpPoints[0].y));
    for (int i = 1; i + 2 < nCount; i += 3)
        path.cubicTo(m_s.map.LPtoDPF(lpPoints[i].x, lpPoints[i].y),
                     m_s.map.LPtoDPF(lpPoints[i + 1].x, lpPoints[i + 1].y),
                     m_s.map.LPtoDPF(lpPoints[i + 2].x, lpPoints[i + 2].y));
    Figure f;
    for (const QPolygonF& poly : path.toSubpathPolygons())
        f.points.insert(f.points.end(), poly.begin(), poly.end());
    if (AddFigures({f}, false, true))
        return TRUE;
    DrawFigures({f}, false, true);
    return TRUE;
}

BOOL CDC::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    Figure f;
    QPointF c;
    // The centre is not needed here. The figure stays open, so only the curve is stroked.
    ArcPoints(x1, y1, x2, y2, x3, y3, x4, y4, f.points, c);
    if (AddFigures({f}, false, true))
        return TRUE;
    DrawFigures({f}, false, true);
    return TRUE;
}

// ---------------------------------------------------------------------------
// Filled shapes

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2)
{
    QRectF b = ShapeBox(x1, y1, x2, y2);
    // The corners are listed in order round the box, and the closed flag adds the fourth side.
    Figure f{{b.topLeft(), b.topRight(), b.bottomRight(), b.bottomLeft()}, true};
    if (AddFigures({f}, true, true))
        return TRUE;
    DrawFigures({f}, true, true);
    return TRUE;
}

BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3)
{
    QRectF b = ShapeBox(x1, y1, x2, y2);
    // x3 and y3 are the full width and height of the corner ellipse, so half of each is the
    // radius: 20 device pixels give 10. The radii stop at half the box, where the corners meet.
    CSize corner = m_s.map.LPtoDP(CSize(std::abs(x3), std::abs(y3)));
    QPainterPath path;
    path.addRoundedRect(b, std::min<double>(corner.cx / 2.0, b.width() / 2),
                        std::min<double>(corner.cy / 2.0, b.height() / 2));
    Figure f;
    for (const QPolygonF& poly : path.toSubpathPolygons())
        f.points.insert(f.points.end(), poly.begin(), poly.end());
    f.closed = true;
    if (AddFigures({f}, true, true))
        return TRUE;
    DrawFigures({f}, true, true);
    return TRUE;
}

BOOL CDC::Ellipse(int x1, int y1, int x2, int y2)
{
    Figure f{EllipsePoints(ShapeBox(x1, y1, x2, y2)), true};
    if (AddFigures({f}, true, true))
        return TRUE;
    DrawFigures({f}, true, true);
    return TRUE;
}

BOOL CDC::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    Figure f;
    QPointF c;
    ArcPoints(x1, y1, x2, y2, x3, y3, x4, y4, f.points, c);
    // With the centre first and the figure closed, the outline runs from the centre to the start
    // of the arc, along it, and back to the centre.
    f.points.insert(f.points.begin(), c);
    f.closed = true;
    if (AddFigures({f}, true, true))
        return TRUE;
    DrawFigures({f}, true, true);
    return TRUE;
}

BOOL CDC::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    Figure f;
    QPointF c;
    ArcPoints(x1, y1, x2, y2, x3, y3, x4, y4, f.points, c);
    // Closing joins the end of the arc straight to its start.
    f.closed = true;
    if (AddFigures({f}, true, true))
        return TRUE;
    DrawFigures({f}, true, true);
    return TRUE;
}

BOOL CDC::Polygon(const POINT* lpPoints, int nCount)
{
    if (!lpPoints || nCount < 2)
        return FALSE;
    // The address of nCount serves as an array with one count.
    return PolyPolygon(lpPoints, &nCount, 1);
}

BOOL CDC::PolyPolygon(const POINT* lpPoints, const int* lpPolyCounts, int nCount)
{
    if (!lpPoints || !lpPolyCounts || nCount <= 0)
        return FALSE;
    // The counts are checked before any point is read. The 64-bit total cannot overflow, and the
    // limit of 2^28 points is tested after every addition.
    long long total = 0;
    for (int i = 0; i < nCount; ++i) {
        if (lpPolyCounts[i] < 2)
            return FALSE;
        total += lpPolyCounts[i];
        if (total > (1LL << 28))
            return FALSE;
    }
    std::vector<Figure> figs;
    figs.reserve(size_t(nCount));
    size_t at = 0;
    for (int i = 0; i < nCount; ++i) {
        Figure f;
        f.closed = true;
        f.points.reserve(size_t(lpPolyCounts[i]));
        for (int k = 0; k < lpPolyCounts[i]; ++k, ++at)
            f.points.push_back(m_s.map.LPtoDPF(lpPoints[at].x, lpPoints[at].y));
        figs.push_back(std::move(f));
    }
    // The polygons stay together in one call, so a polygon inside another can be a hole, depending
    // on the fill mode.
    if (AddFigures(figs, true, true))
        return TRUE;
    DrawFigures(figs, true, true);
    return TRUE;
}

// ---------------------------------------------------------------------------
// Rectangles, regions, pixels

void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush)
{
    if (!lpRect || !pBrush || !pBrush->IsCreated() || !m_pDevice)
        return;
    // The device rectangle has inclusive right and bottom edges, while AddRect excludes them; this
    // is the reason for the + 1 below, here and in the methods that follow.
    QRect r = LogicalToDeviceRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    CCoverage cov(DeviceBounds());
    if (!r.isEmpty())
        cov.AddRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    // 0xF0 copies the brush whatever mix mode is selected.
    ApplyBrush(cov, pBrush->GetData().get(), 0xF0);
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    if (!lpRect)
        return;
    // Like the framework, this leaves clr as the background colour.
    SetBkColor(clr);
    // The background colour is set before this test, so it changes even in a DC without a device.
    if (!m_pDevice)
        return;
    QRect r = LogicalToDeviceRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    CCoverage cov(DeviceBounds());
    if (!r.isEmpty())
        cov.AddRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    ApplySolid(cov, ResolveColor(clr), 0xF0);
}

void CDC::FrameRect(LPCRECT lpRect, CBrush* pBrush)
{
    if (!lpRect || !pBrush || !pBrush->IsCreated() || !m_pDevice)
        return;
    QRect r = LogicalToDeviceRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    if (r.isEmpty())
        return;
    // One logical unit wide, at least one pixel.
    int tx = std::max(1, int(std::lround(m_s.map.ScaleX()))), ty = std::max(1, int(std::lround(m_s.map.ScaleY())));
    CCoverage cov(DeviceBounds()), inner(DeviceBounds());
    cov.AddRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    // The frame is what remains after the inner part is taken out. With r covering 0 to 9 and a
    // thickness of 1, the inner part covers 1 to 8 and a ring of one pixel is left.
    inner.AddRect(r.left() + tx, r.top() + ty, r.right() + 1 - tx, r.bottom() + 1 - ty);
    cov.Subtract(inner);
    ApplyBrush(cov, pBrush->GetData().get(), 0xF0);
}

void CDC::InvertRect(LPCRECT lpRect)
{
    if (!lpRect || !m_pDevice)
        return;
    QRect r = LogicalToDeviceRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    CCoverage cov(DeviceBounds());
    if (!r.isEmpty())
        cov.AddRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    // 0x55 inverts the destination and ignores P, so the colour 0 has no effect. A second call
    // with the same rectangle restores the pixels.
    ApplySolid(cov, 0, 0x55);
}

void CDC::DrawFocusRect(LPCRECT lpRect)
{
    if (!lpRect || !m_pDevice)
        return;
    QRect r = LogicalToDeviceRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    if (r.isEmpty())
        return;
    // A one-pixel frame of every other pixel, inverted: drawn twice it is gone.
    CCoverage cov(DeviceBounds());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            bool edge = y == r.top() || y == r.bottom() || x == r.left() || x == r.right();
            if (!edge) {
                // Jumps over the inside of the row: the loop's ++x then lands on the right edge.
                x = r.right() - 1;
                continue;
            }
            // The pattern depends on device coordinates, not on the corner of the rectangle, so a
            // repeated call meets the same pixels.
            if (((x + y) & 1) == 0)
                cov.AddPixel(x, y);
        }
    }
    ApplySolid(cov, 0, 0x55);
}

QRegion CDC::LogicalRegionToDevice(const QRegion& rgn) const
{
    QRegion out;
    std::vector<QRect> rects;
    for (const QRect& r : rgn) {
        // Rectangles are mapped one by one. The + 1 passes the excluded edge, so neighbours share
        // a border in logical units and leave no seam after scaling.
        QRect d = LogicalToDeviceRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
        if (!d.isEmpty())
            rects.push_back(d);
    }
    for (const QRect& d : rects)
        out += d;
    return out;
}

BOOL CDC::FillRgn(CRgn* pRgn, CBrush* pBrush)
{
    // Invalid objects are an error, but a missing device below is not: the call then succeeds and
    // draws nothing.
    if (!pRgn || !pRgn->IsCreated() || !pBrush || !pBrush->IsCreated())
        return FALSE;
    if (!m_pDevice)
        return TRUE;
    CCoverage cov(DeviceBounds());
    cov.AddRegion(LogicalRegionToDevice(pRgn->GetRegion()));
    ApplyBrush(cov, pBrush->GetData().get(), 0xF0);
    return TRUE;
}

BOOL CDC::PaintRgn(CRgn* pRgn)
{
    if (!pRgn || !pRgn->IsCreated())
        return FALSE;
    if (!m_pDevice)
        return TRUE;
    CCoverage cov(DeviceBounds());
    cov.AddRegion(LogicalRegionToDevice(pRgn->GetRegion()));
    // Unlike FillRgn, this uses the selected brush and the current mix mode.
    ApplyBrush(cov, m_s.brush.get(), GdiRop2ToRop3(m_s.rop2));
    return TRUE;
}

BOOL CDC::InvertRgn(CRgn* pRgn)
{
    if (!pRgn || !pRgn->IsCreated())
        return FALSE;
    if (!m_pDevice)
        return TRUE;
    CCoverage cov(DeviceBounds());
    cov.AddRegion(LogicalRegionToDevice(pRgn->GetRegion()));
    ApplySolid(cov, 0, 0x55);
    return TRUE;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF crColor)
{
    if (!m_pDevice)
        return CLR_INVALID;
    CPoint p = m_s.map.LPtoDP(CPoint(x, y));
    // Tested here because ApplySolid drops a clipped pixel silently, and the caller must learn
    // that nothing was set.
    if (!GetDeviceClip().contains(QPoint(p.x, p.y)))
        return CLR_INVALID;
    CCoverage cov(DeviceBounds());
    cov.AddPixel(p.x, p.y);
    uint32_t rgb = ResolveColor(crColor);
    ApplySolid(cov, rgb, 0xF0);
    // Colours are handled as 0x00RRGGBB here, while COLORREF keeps red in the low byte: 0xFF8000
    // is returned as 0x0080FF. The result is the resolved colour, not a value read back.
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

BOOL CDC::SetPixelV(int x, int y, COLORREF crColor)
{
    return SetPixel(x, y, crColor) != CLR_INVALID;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    // A device without readable pixels, such as a painter device, yields CLR_INVALID.
    const QImage* img = m_pDevice ? m_pDevice->Pixels() : nullptr;
    if (!img)
        return CLR_INVALID;
    CPoint p = m_s.map.LPtoDP(CPoint(x, y));
    // Reading obeys the clip too: a clipped pixel gives CLR_INVALID even where the image holds a
    // value.
    if (!GetDeviceClip().contains(QPoint(p.x, p.y)))
        return CLR_INVALID;
    uint32_t v = reinterpret_cast<const uint32_t*>(img->constScanLine(p.y))[p.x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// ---------------------------------------------------------------------------
// Paths

BOOL CDC::BeginPath()
{
    // Starting again discards a path that was recorded or still open. From here until EndPath the
    // shape and line methods record device points and draw nothing.
    m_path.clear();
    m_pathState = PathState::Open;
    m_bFigureOpen = false;
    return TRUE;
}

BOOL CDC::EndPath()
{
    if (m_pathState != PathState::Open)
        return FALSE;
    // The figures are kept until a method that fills, strokes or clips with them takes them; those
    // methods accept only this state.
    m_pathState = PathState::Closed;
    m_bFigureOpen = false;
    return TRUE;
}

// Also serves the methods below as the common reset once the path is used up.
BOOL CDC::AbortPath()
{
    m_path.clear();
    m_pathState = PathState::None;
    m_bFigureOpen = false;
    return TRUE;
}

// Works only on a figure built by LineTo, because shapes added through AddFigures leave
// m_bFigureOpen false. It neither adds a point nor moves the current position.
BOOL CDC::CloseFigure()
{
    if (m_pathState != PathState::Open || !m_bFigureOpen || m_path.empty())
        return FALSE;
    m_path.back().closed = true;
    m_bFigureOpen = false;
    return TRUE;
}

BOOL CDC::FillPath()
{
    if (m_pathState != PathState::Closed)
        return FALSE;
    // The figures are moved out before AbortPath clears the list. The path is used up by this, so
    // a second FillPath fails.
    std::vector<Figure> figs = std::move(m_path);
    AbortPath();
    DrawFigures(figs, true, false);
    return TRUE;
}

BOOL CDC::StrokePath()
{
    if (m_pathState != PathState::Closed)
        return FALSE;
    std::vector<Figure> figs = std::move(m_path);
    AbortPath();
    // Open figures keep their open ends; only those marked by CloseFigure, or added as closed
    // shapes, get a closing line.
    DrawFigures(figs, false, true);
    return TRUE;
}

BOOL CDC::StrokeAndFillPath()
{
    if (m_pathState != PathState::Closed)
        return FALSE;
    std::vector<Figure> figs = std::move(m_path);
    AbortPath();
    // Filling closes every figure.
    for (Figure& f : figs)
        f.closed = true;
    // Done in one call so that DrawFigures can leave the stroke's pixels out of the fill.
    DrawFigures(figs, true, true);
    return TRUE;
}

BOOL CDC::SelectClipPath(int nMode)
{
    if (m_pathState != PathState::Closed)
        return FALSE;
    // A large square round the origin, from -2^27 to 2^27, is used in place of the device bounds,
    // so parts of the clip beyond the surface are not cut off.
    QRect world(-(1 << 27), -(1 << 27), 1 << 28, 1 << 28);
    CCoverage cov(world);
    std::vector<std::vector<QPointF>> polys;
    for (const Figure& f : m_path)
        if (f.points.size() >= 2)
            polys.push_back(f.points);
    // Only the interior counts, by the polygon fill mode; the pen adds nothing to the clip.
    cov.AddPolygons(polys, m_s.polyFillMode);
    // The path is used up even if selecting the region fails afterwards. The points were mapped
    // when recorded, so the region is in device pixels.
    AbortPath();
    CRgn rgn;
    rgn.CreateFromRegion(cov.ToRegion());
    return SelectClipRgn(&rgn, nMode) != ERROR;
}
