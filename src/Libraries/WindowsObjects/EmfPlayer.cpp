// Playing an enhanced metafile into a device context. The records' own
// mapping (map mode, window and viewport, world transform) is kept here and
// composed with the placement of the picture's frame on the destination
// rectangle; the DC draws in its device pixels meanwhile, so the composed
// mapping never loses precision to the DC's logical units. Record layouts
// are libUEMF's; each record is checked against the metafile's bytes and
// by libUEMF's record check, copied into a buffer with slack, and every
// count and offset inside it is checked against its size before use.
#include "Libraries/WindowsObjects/MetafileHandles.h"
#include "Libraries/WindowsObjects/MetafileSupport.h"

#include "platform/gdi/DC.h"

#include <uemf.h>
#include <uemf_safe.h>

#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>

namespace {

// Zero bytes added behind the copy of each record in Play, so that a read slightly past the
// record's end meets zeros inside the buffer.
constexpr size_t kSlack = 64;
// Handle indexes come from the metafile. This cap keeps a damaged one from growing the table
// without limit: Store ignores indexes from here on, and Play holds the header's count to it.
constexpr size_t kMaxObjects = 65535;

// The far edge of a stored origin and extent; a damaged extent must not
// overflow, so the sum is held to the 32-bit range.
int32_t FarEdge(int32_t origin, int32_t extent)
{
    // An origin and an extent of 2000000000 each add up to 4000000000 in 64 bits, which is then
    // held to 2147483647.
    const int64_t edge = int64_t(origin) + extent;
    return int32_t(std::clamp<int64_t>(edge, INT32_MIN, INT32_MAX));
}

// A region rectangle in device pixels. Damaged coordinates far outside any
// surface are cut to a range in which the rectangle's own arithmetic cannot
// overflow.
QRect DeviceRect(QPointF a, QPointF b)
{
    // With both edges held to 268435456 either way, a width is at most 536870912, which still fits
    // an int. NaN is turned into 0 first, because clamping would let it through.
    static constexpr double kLimit = double(1 << 28);
    auto held = [](double v) { return std::isnan(v) ? 0.0 : std::clamp(v, -kLimit, kLimit); };
    return QRectF(QPointF(held(a.x()), held(a.y())), QPointF(held(b.x()), held(b.y()))).normalized().toRect();
}

U_RECTL DestRect(const U_POINTL& origin, const U_POINTL& extent)
{
    return U_RECTL{origin.x, origin.y, FarEdge(origin.x, extent.x), FarEdge(origin.y, extent.y)};
}

struct Affine {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
    // Points are row vectors, as in the Windows world transform: m12 is what x adds to the new y,
    // and m21 what y adds to the new x.
    QPointF Map(double x, double y) const { return {x * m11 + y * m21 + dx, x * m12 + y * m22 + dy}; }
    // This transform applied first, then t.
    Affine Then(const Affine& t) const
    {
        // Order matters: doubling and then shifting by 10 takes x = 3 to 16, whereas shifting
        // first would give 26. The first transform's offset passes through t's linear part before
        // t's own offset is added.
        Affine r;
        r.m11 = m11 * t.m11 + m12 * t.m21;
        r.m12 = m11 * t.m12 + m12 * t.m22;
        r.m21 = m21 * t.m11 + m22 * t.m21;
        r.m22 = m21 * t.m12 + m22 * t.m22;
        r.dx = dx * t.m11 + dy * t.m21 + t.dx;
        r.dy = dx * t.m12 + dy * t.m22 + t.dy;
        return r;
    }
};

// An object of the records' table. Pens and fonts keep their logical sizes
// and are made for the DC at the scale in force when they draw.
struct EmfObject {
    // An entry of kind None fills a slot without being selectable: Select matches none of its
    // cases and leaves the state alone.
    enum Kind { None, Pen, Brush, Font } kind = None;
    LOGPEN pen{};
    bool cosmetic = false;
    // PS_USERSTYLE: dash, gap, dash... in logical units (geometric pens)
    // or pixels.
    std::vector<uint32_t> dashes;
    bool geometric = false;
    LOGFONT font{};
    // Shared with m_made, so a brush the DC still has selected outlives the deletion or refilling
    // of its slot.
    std::shared_ptr<CBrush> brush;
};

// The state that a saved level has to bring back besides the DC's own. The brush is absent because
// it is selected into the DC at once, and the DC's save and restore cover it.
struct PlayState {
    CMapMode map;
    Affine world;
    // Stock object 7 is stored as -9 and found again as 9 - 2 = 7, so stock objects never collide
    // with table indexes from 0 up. The initial -1 is neither: cast to unsigned it lies beyond the
    // table, and Obj returns null.
    int pen = -1;  // object index or -(stock + 2)
    int font = -1;
};

COLORREF Colour(U_COLORREF c)
{
    COLORREF v;
    // The top byte of a COLORREF is not part of the red, green and blue values, so it is cleared.
    std::memcpy(&v, &c, 4);
    return v & 0x00FFFFFF;
}

template <typename T>
bool Fetch(const char* rec, size_t size, T& out)
{
    // A record shorter than its structure is refused, and the callers then skip it. The copy also
    // spares them any alignment demands on the record's bytes.
    if (size < sizeof(T))
        return false;
    std::memcpy(&out, rec, sizeof(T));
    return true;
}

std::vector<QPointF> ToF(const POINT* p, size_t n)
{
    std::vector<QPointF> out;
    for (size_t i = 0; i < n; ++i)
        out.emplace_back(p[i].x, p[i].y);
    return out;
}

std::vector<QPointF> BezierPoints(const std::vector<POINT>& pts)
{
    std::vector<QPointF> out;
    // A curve needs a start and three more points, so fewer than 4 give an empty outline. Each
    // curve starts where the last ended: 7 points make two curves, and points left over after the
    // last full group of three are dropped.
    if (pts.size() < 4)
        return out;
    QPainterPath path(QPointF(pts[0].x, pts[0].y));
    for (size_t i = 1; i + 2 < pts.size(); i += 3)
        path.cubicTo(QPointF(pts[i].x, pts[i].y), QPointF(pts[i + 1].x, pts[i + 1].y),
                     QPointF(pts[i + 2].x, pts[i + 2].y));
    for (const QPolygonF& poly : path.toSubpathPolygons())
        out.insert(out.end(), poly.begin(), poly.end());
    return out;
}

std::vector<QPointF> EllipseOutline(const CRect& b)
{
    std::vector<QPointF> out;
    // The right and bottom edges of the box are exclusive, so the outline spans one pixel less. A
    // box from 0 to 101 has a radius of 50 around 50 and touches pixels 0 and 100.
    const double rx = (b.Width() - 1) / 2.0, ry = (b.Height() - 1) / 2.0;
    const double cx = b.left + rx, cy = b.top + ry;
    // The number of corners grows with the size: radii of 50 and 50 give 160. The limits keep tiny
    // ellipses round enough and huge ones affordable.
    const int n = int(std::clamp(std::ceil((rx + ry) * 1.6), 8.0, 4096.0));
    for (int i = 0; i < n; ++i) {
        const double t = 2 * M_PI * i / n;
        // The sine is subtracted because device y grows downwards. The outline thus starts at the
        // right and runs anticlockwise on the screen, which also fixes where the dashes fall.
        out.emplace_back(cx + rx * std::cos(t), cy - ry * std::sin(t));
    }
    return out;
}

class CEmfPlayer {
public:
    CEmfPlayer(CDC* pDC, const std::vector<BYTE>& bytes) : m_pDC(pDC), m_bytes(bytes) {}
    bool Play(const RECT& rect);

private:
    void PlayRecord(uint32_t type, const char* rec, size_t size);
    // Comparing against size - offset avoids a sum that could wrap. With size 100, offset 90 and n
    // 20, the test is 20 <= 10 and fails. The offset has to be tested first, or the subtraction
    // itself would wrap.
    bool Inside(size_t size, uint64_t offset, uint64_t n) const { return offset <= size && n <= size - offset; }

    // Mapping: logical units of the records to the DC's device pixels.
    Affine Total() const;
    POINT Map(double x, double y) const
    {
        QPointF p = Total().Map(x, y);
        // The limits lie within the range of an int, so a wild mapping cannot overflow the
        // conversion after rounding.
        return POINT{int(std::lround(std::clamp(p.x(), -1e9, 1e9))), int(std::lround(std::clamp(p.y(), -1e9, 1e9)))};
    }
    CRect MapRect(const U_RECTL& r) const;
    double ScaleX() const;
    double ScaleY() const;
    std::vector<POINT> MapPoints(const char* data, uint32_t n, bool b16) const;
    void Realise();  // makes the selected pen and font for the current scale

    void Polys(uint32_t type, const char* rec, size_t size);
    void Text(const char* rec, size_t size);
    void Dib(const char* rec, size_t size, const U_RECTL& dest, U_POINTL src, U_POINTL cSrc, uint32_t offBmi,
             uint32_t cbBmi, uint32_t offBits, uint32_t cbBits, uint32_t usage, DWORD rop);
    void Select(uint32_t ih);
    EmfObject* Obj(uint32_t ih)
    {
        return ih < m_objects.size() && m_objects[ih] ? m_objects[ih].get() : nullptr;
    }
    void Store(uint32_t ih, std::unique_ptr<EmfObject> obj)
    {
        if (ih >= kMaxObjects)
            return;
        // The table grows on demand, since a record may name an index beyond the count in the
        // header. Replacing an entry destroys the old one, but anything made from it for the DC
        // lives on in m_made.
        if (ih >= m_objects.size())
            m_objects.resize(ih + 1);
        m_objects[ih] = std::move(obj);
        Forget(ih);
    }
    // The pen or font made for the DC from a slot is stale once the slot
    // is deleted or filled again.
    void Forget(uint32_t ih)
    {
        // The value -100 stands for nothing made yet. It differs from the current selection, so
        // the next Realise makes the object again.
        if (m_realPen == int(ih))
            m_realPen = -100;
        if (m_realFont == int(ih))
            m_realFont = -100;
    }
    void PathBezierTo(std::vector<POINT> pts);
    // With a user-style pen outside a path, strokes the lines (device
    // pixels) as its dashes and returns true; false leaves the stroke to
    // the DC. Filled shapes are filled by the caller without the pen first.
    bool DashedStroke(const std::vector<QPointF>& pts, bool closed);
    // The dashes are those of the pen last realised, so Realise has to run before this is asked.
    // Inside a path the answer is no, because separate dash strokes would break up the figure
    // being built.
    bool Dashing() const { return !m_dashes.empty() && !m_bInPath; }
    // Fills a shape without the pen; the dashes go round it afterwards.
    template <typename Fill>
    void FillWithoutPen(Fill fill);

    CDC* m_pDC;
    // Held by reference, so the metafile's bytes must stay alive and unchanged until Play returns.
    const std::vector<BYTE>& m_bytes;
    int m_nLogPixelsX = 96, m_nLogPixelsY = 96;
    Affine m_place;  // reference device pixels to the DC's device pixels
    PlayState m_s;
    std::vector<PlayState> m_saved;
    // The level returned by the SaveDC in Play. Restore records are counted upwards from it, so
    // they cannot undo the caller's state.
    int m_nBaseLevel = 0;
    std::vector<std::unique_ptr<EmfObject>> m_objects;
    std::deque<std::shared_ptr<CGdiObject>> m_made;  // live while the DC may select them
    bool m_bHasClip = false;
    bool m_bInPath = false;
    CRgn m_startClip;
    // The pen and font made for the DC and what they were made from.
    int m_realPen = -100, m_realFont = -100;
    double m_realScale = -1;
    // The realised pen's dashes in device pixels; empty for the DC's own
    // styles, which it draws itself.
    std::vector<double> m_dashes;
    CPen* m_pRealPen = nullptr;
};

Affine CEmfPlayer::Total() const
{
    // Page mapping as an affine map from the map mode's extents.
    const CMapMode& m = m_s.map;
    // The page mapping only scales and shifts, so the images of the origin and of one unit along
    // each axis define it. If (0, 0) goes to (10, 20) and (1, 0) to (12, 20), then m11 is 2 and dx
    // is 10.
    QPointF o = m.LPtoDPF(0, 0), ex = m.LPtoDPF(1, 0), ey = m.LPtoDPF(0, 1);
    Affine page;
    page.m11 = ex.x() - o.x();
    page.m12 = ex.y() - o.y();
    page.m21 = ey.x() - o.x();
    page.m22 = ey.y() - o.y();
    page.dx = o.x();
    page.dy = o.y();
    // The order is fixed: world transform, then window and viewport, then placement on the
    // destination. Nothing is cached, so a changed mapping counts from the next point on.
    return m_s.world.Then(page).Then(m_place);
}

CRect CEmfPlayer::MapRect(const U_RECTL& r) const
{
    POINT a = Map(r.left, r.top), b = Map(r.right, r.bottom);
    CRect out(a.x, a.y, b.x, b.y);
    // A mirrored mapping swaps the edges, so they are put back in order for the drawing and
    // clipping calls that take this rectangle.
    out.NormalizeRect();
    return out;
}

double CEmfPlayer::ScaleX() const
{
    Affine t = Total();
    // The length of the mapped unit vector does not depend on rotation: a quarter turn with
    // doubling has m11 = 0 and m12 = 2, and still gives 2.
    return std::hypot(t.m11, t.m12);
}

double CEmfPlayer::ScaleY() const
{
    Affine t = Total();
    return std::hypot(t.m21, t.m22);
}

std::vector<POINT> CEmfPlayer::MapPoints(const char* data, uint32_t n, bool b16) const
{
    // The caller must already have checked that n points lie inside the record. A point takes 4
    // bytes in the 16-bit form and 8 in the other.
    std::vector<POINT> pts(n);
    for (uint32_t i = 0; i < n; ++i) {
        if (b16) {
            int16_t xy[2];
            std::memcpy(xy, data + size_t(i) * 4, 4);
            pts[i] = Map(xy[0], xy[1]);
        } else {
            int32_t xy[2];
            std::memcpy(xy, data + size_t(i) * 8, 8);
            pts[i] = Map(xy[0], xy[1]);
        }
    }
    return pts;
}

void CEmfPlayer::Realise()
{
    // A pen has one width, so the scales of the two directions are averaged: 2 and 4 give 3.
    double scale = (ScaleX() + ScaleY()) / 2;
    if (m_realPen == m_s.pen && m_realFont == m_s.font && scale == m_realScale)
        return;
    // The key is noted before anything is made, so a pen or font that cannot be created is not
    // tried again for each record that draws.
    m_realPen = m_s.pen;
    m_realFont = m_s.font;
    m_realScale = scale;
    m_dashes.clear();
    m_pRealPen = nullptr;
    if (m_s.pen <= -2) {
        if (auto* stock = dynamic_cast<CPen*>(GetStockGdiObject(-m_s.pen - 2))) {
            m_pDC->SelectObject(stock);
            m_pRealPen = stock;
        }
    } else if (EmfObject* o = Obj(uint32_t(m_s.pen)); o && o->kind == EmfObject::Pen) {
        // A cosmetic pen stays one pixel wide at any scale. A geometric width of 10 at a scale of
        // 0.25 gives 2.5 and rounds to 3.
        int width = o->cosmetic ? 1 : int(std::lround(std::min(o->pen.lopnWidth.x * scale, 1e6)));
        int style = int(o->pen.lopnStyle & PS_STYLE_MASK);
        if (style == PS_USERSTYLE) {
            // The DC has no user styles: a solid pen draws each dash.
            bool any = false;
            for (uint32_t d : o->dashes) {
                m_dashes.push_back(std::min(o->geometric ? d * scale : double(d), 1e6));
                any = any || m_dashes.back() >= 0.5;
            }
            // A pattern in which every entry is under half a pixel is dropped and the line drawn
            // solid. This also guarantees DashedStroke an entry that moves it forward. An odd
            // pattern such as 4, 2, 3 is doubled to six entries, so that an even index is a dash
            // on every round.
            if (!any)
                m_dashes.clear();
            else if (m_dashes.size() % 2)  // an odd count repeats with dashes and gaps swapped
                m_dashes.insert(m_dashes.end(), m_dashes.begin(), m_dashes.end());
            style = PS_SOLID;
        }
        auto pen = std::make_shared<CPen>();
        if (pen->CreatePen(style, width, o->pen.lopnColor)) {
            m_pDC->SelectObject(pen.get());
            // The DC does not keep the pen alive, so it is held here until Play has restored the
            // DC.
            m_made.push_back(pen);
            m_pRealPen = pen.get();
        }
    }
    if (m_s.font <= -2) {
        if (auto* stock = dynamic_cast<CFont*>(GetStockGdiObject(-m_s.font - 2)))
            m_pDC->SelectObject(stock);
    } else if (EmfObject* o = Obj(uint32_t(m_s.font)); o && o->kind == EmfObject::Font) {
        // A copy is scaled, so the table keeps the logical size for later scales. The sign of the
        // height survives, as it tells character height from cell height: -12 at 1.5 becomes -18.
        LOGFONT lf = o->font;
        lf.lfHeight = LONG(std::lround(std::clamp(lf.lfHeight * ScaleY(), -1e6, 1e6)));
        lf.lfWidth = LONG(std::lround(std::clamp(lf.lfWidth * ScaleX(), -1e6, 1e6)));
        auto font = std::make_shared<CFont>();
        if (font->CreateFontIndirect(&lf)) {
            m_pDC->SelectObject(font.get());
            m_made.push_back(font);
        }
    }
}

void CEmfPlayer::Select(uint32_t ih)
{
    if (ih & U_STOCK_OBJECT) {
        // Without the stock flag, 0x80000007 is stock object 7. A brush is selected straight away,
        // whereas pens and fonts are only noted, because Realise selects them when something is
        // drawn.
        int index = int(ih & 0x7FFFFFFF);
        CGdiObject* stock = GetStockGdiObject(index);
        if (auto* brush = dynamic_cast<CBrush*>(stock))
            m_pDC->SelectObject(brush);
        else if (dynamic_cast<CPen*>(stock))
            m_s.pen = -(index + 2);
        else if (dynamic_cast<CFont*>(stock))
            m_s.font = -(index + 2);
        return;
    }
    EmfObject* o = Obj(ih);
    if (!o)
        return;
    if (o->kind == EmfObject::Pen)
        m_s.pen = int(ih);
    else if (o->kind == EmfObject::Font)
        m_s.font = int(ih);
    else if (o->kind == EmfObject::Brush && o->brush) {
        m_pDC->SelectObject(o->brush.get());
        // Deleting the slot later must not destroy a brush that the DC still has selected, so a
        // second owner is kept.
        m_made.push_back(o->brush);
    }
}

void CEmfPlayer::Polys(uint32_t type, const char* rec, size_t size)
{
    // The record types with 16-bit points are numbered in one run, so a range test is enough to
    // tell the point size.
    const bool b16 = type >= U_EMR_POLYBEZIER16 && type <= U_EMR_POLYDRAW16;
    const size_t pointSize = b16 ? 4 : 8;
    const bool poly = type == U_EMR_POLYPOLYLINE || type == U_EMR_POLYPOLYGON || type == U_EMR_POLYPOLYLINE16 ||
                      type == U_EMR_POLYPOLYGON16;
    // emr, rclBounds, then nPolys and cptl (poly-poly) or cptl.
    const size_t head = 8 + 16;
    if (size < head + (poly ? 8 : 4))
        return;
    // This comes before any test of Dashing, which depends on the pen made here.
    Realise();
    CDC* dc = m_pDC;
    if (poly) {
        uint32_t nPolys, nPoints;
        std::memcpy(&nPolys, rec + head, 4);
        std::memcpy(&nPoints, rec + head + 4, 4);
        // The sums are done in 64 bits: 0x40000000 polygons times 4 would wrap to 0 in 32 bits and
        // pass the check.
        uint64_t countsAt = head + 8, pointsAt = countsAt + uint64_t(nPolys) * 4;
        if (!Inside(size, countsAt, uint64_t(nPolys) * 4) || !Inside(size, pointsAt, uint64_t(nPoints) * pointSize))
            return;
        std::vector<int> counts(nPolys);
        std::vector<DWORD> dcounts(nPolys);
        uint64_t sum = 0;
        for (uint32_t i = 0; i < nPolys; ++i) {
            uint32_t v;
            std::memcpy(&v, rec + countsAt + i * 4, 4);
            sum += v;
            counts[i] = int(v);
            dcounts[i] = v;
        }
        // PolyPolygon and PolyPolyline read as many points as the counts say, so together they
        // must not exceed the points mapped. The 64-bit sum cannot be fooled by wrapping.
        if (sum > nPoints)
            return;
        std::vector<POINT> pts = MapPoints(rec + pointsAt, nPoints, b16);
        const bool polygons = type == U_EMR_POLYPOLYGON || type == U_EMR_POLYPOLYGON16;
        if (Dashing()) {
            // The interior goes first, since filling after the stroke would cover the inner half
            // of the dashes.
            if (polygons)
                FillWithoutPen([&] { dc->PolyPolygon(pts.data(), counts.data(), int(nPolys)); });
            size_t at = 0;
            for (uint32_t i = 0; i < nPolys; ++i) {
                DashedStroke(ToF(pts.data() + at, dcounts[i]), polygons);
                at += dcounts[i];
            }
        } else if (polygons) {
            dc->PolyPolygon(pts.data(), counts.data(), int(nPolys));
        } else {
            dc->PolyPolyline(pts.data(), dcounts.data(), int(nPolys));
        }
        return;
    }
    uint32_t n;
    std::memcpy(&n, rec + head, 4);
    if (!Inside(size, head + 4, uint64_t(n) * pointSize))
        return;
    std::vector<POINT> pts = MapPoints(rec + head + 4, n, b16);
    switch (type) {
    case U_EMR_POLYGON:
    case U_EMR_POLYGON16:
        if (Dashing()) {
            FillWithoutPen([&] { dc->Polygon(pts.data(), int(n)); });
            DashedStroke(ToF(pts.data(), n), true);
        } else {
            dc->Polygon(pts.data(), int(n));
        }
        break;
    case U_EMR_POLYLINE:
    case U_EMR_POLYLINE16:
        // A false result means that the pen has no dashes to draw by hand or that a path is open,
        // and the DC draws the line itself.
        if (!DashedStroke(ToF(pts.data(), n), false))
            dc->Polyline(pts.data(), int(n));
        break;
    case U_EMR_POLYBEZIER:
    case U_EMR_POLYBEZIER16:
        if (!DashedStroke(BezierPoints(pts), false))
            dc->PolyBezier(pts.data(), int(n));
        break;
    case U_EMR_POLYLINETO:
    case U_EMR_POLYLINETO16:
        if (!pts.empty() && Dashing()) {
            // These records start at the current position, so it becomes the first point. The
            // dashes are drawn with Polyline, which does not move the position, so it is set to
            // the last point afterwards for the record that follows.
            pts.insert(pts.begin(), dc->GetCurrentPosition());
            DashedStroke(ToF(pts.data(), pts.size()), false);
            dc->MoveTo(pts.back().x, pts.back().y);
        } else {
            for (const POINT& p : pts)
                dc->LineTo(p.x, p.y);
        }
        break;
    case U_EMR_POLYBEZIERTO:
    case U_EMR_POLYBEZIERTO16:
        if (m_bInPath)
            PathBezierTo(std::move(pts));
        else if (!pts.empty()) {
            // Outside a path, the position is the first curve's start. PolyBezier does not update
            // it either, hence the MoveTo after both ways of drawing.
            pts.insert(pts.begin(), dc->GetCurrentPosition());
            if (!DashedStroke(BezierPoints(pts), false))
                dc->PolyBezier(pts.data(), int(pts.size()));
            dc->MoveTo(pts.back().x, pts.back().y);
        }
        break;
    default:
        break;
    }
}

bool CEmfPlayer::DashedStroke(const std::vector<QPointF>& input, bool closed)
{
    if (!Dashing())
        return false;
    std::vector<QPointF> pts = input;
    // Returning true for a single point tells the caller that the stroke is dealt with, although
    // there is nothing to draw.
    if (pts.size() < 2)
        return true;
    if (closed)
        pts.push_back(pts.front());
    auto draw = [this](const std::vector<QPointF>& piece) {
        if (piece.size() < 2)
            return;
        std::vector<POINT> p;
        for (const QPointF& q : piece)
            p.push_back(POINT{int(std::lround(q.x())), int(std::lround(q.y()))});
        m_pDC->Polyline(p.data(), int(p.size()));
    };
    // The pattern runs on across corners.
    size_t index = 0;
    // Even entries are dashes and odd ones gaps. The variable left is what remains of the current
    // entry, and piece collects the points of the dash being built, corners included.
    double left = m_dashes[0];
    std::vector<QPointF> piece;
    if (left > 0)
        piece.push_back(pts[0]);
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        QPointF a = pts[i];
        const QPointF b = pts[i + 1];
        double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        while (length > 0) {
            const bool on = index % 2 == 0;
            // With dashes 4, 2 on a line of length 10, a dash covers 0 to 4 and a gap 4 to 6. The
            // next dash fits the remaining 4 exactly, so left becomes 0 and the dash is finished
            // at the start of the next segment, or after the loop.
            if (left >= length) {
                left -= length;
                if (on)
                    piece.push_back(b);
                break;
            }
            // The point and the remaining length advance together, so the ratio stays a fraction
            // of the distance still to go.
            a += (b - a) * (left / length);
            length -= left;
            if (on) {
                piece.push_back(a);
                draw(piece);
                piece.clear();
            } else {
                piece = {a};
            }
            index = (index + 1) % m_dashes.size();
            left = m_dashes[index];
        }
    }
    // A dash still open when the line ends is drawn here.
    if (index % 2 == 0)
        draw(piece);
    return true;
}

template <typename Fill>
void CEmfPlayer::FillWithoutPen(Fill fill)
{
    // The stock null pen lets the shape fill without an outline. The realised pen is selected
    // again afterwards because the dashes are drawn with it.
    if (auto* none = dynamic_cast<CPen*>(GetStockGdiObject(NULL_PEN)))
        m_pDC->SelectObject(none);
    fill();
    if (m_pRealPen)
        m_pDC->SelectObject(m_pRealPen);
}

// Inside a path, curves continue the figure that the records before them
// began (a figure may be built from many records), so they go in as lines
// from the current position.
void CEmfPlayer::PathBezierTo(std::vector<POINT> pts)
{
    if (pts.size() < 3)
        return;
    POINT start = m_pDC->GetCurrentPosition();
    QPainterPath path(QPointF(start.x, start.y));
    for (size_t i = 0; i + 2 < pts.size(); i += 3)
        path.cubicTo(QPointF(pts[i].x, pts[i].y), QPointF(pts[i + 1].x, pts[i + 1].y),
                     QPointF(pts[i + 2].x, pts[i + 2].y));
    const QList<QPolygonF> polys = path.toSubpathPolygons();
    if (polys.isEmpty())
        return;
    // Curves joined end to end form a single subpath, so the first polygon holds them all. Its
    // point 0 is the current position and is left out below.
    const QPolygonF& poly = polys.front();
    for (qsizetype i = 1; i < poly.size(); ++i)
        m_pDC->LineTo(int(std::lround(poly[i].x())), int(std::lround(poly[i].y())));
    // The end of the last full curve: with 7 points, 7 / 3 * 3 - 1 = 5. Finishing exactly there
    // gives the next record in the path the right starting position.
    const POINT& end = pts[(pts.size() / 3) * 3 - 1];
    m_pDC->LineTo(end.x, end.y);
}

void CEmfPlayer::Text(const char* rec, size_t size)
{
    U_EMREXTTEXTOUTW t;
    if (!Fetch(rec, size, t))
        return;
    const U_EMRTEXT& et = t.emrtext;
    uint64_t nChars = et.nChars;
    // Characters are UTF-16 units of 2 bytes each. The count is 64-bit, so doubling it cannot
    // wrap.
    if (!Inside(size, et.offString, nChars * 2))
        return;
    // The optional rectangle, then the offset of the advances.
    size_t textAt = offsetof(U_EMREXTTEXTOUTW, emrtext);
    // The fields after the fixed part shift: with a rectangle, the offset of the advances comes 16
    // bytes later.
    size_t after = textAt + sizeof(U_EMRTEXT);
    U_RECTL rcl{};
    bool hasRect = !(et.fOptions & U_ETO_NO_RECT);
    if (hasRect) {
        if (!Inside(size, after, sizeof rcl))
            return;
        std::memcpy(&rcl, rec + after, sizeof rcl);
        after += sizeof rcl;
    }
    std::vector<uint32_t> dx;
    if (Inside(size, after, 4)) {
        uint32_t offDx;
        std::memcpy(&offDx, rec + after, 4);
        // Advances are optional. If they are absent or do not fit in the record, the text is still
        // drawn, spaced by the DC.
        if (offDx && nChars && Inside(size, offDx, nChars * 4)) {
            dx.resize(size_t(nChars));
            std::memcpy(dx.data(), rec + offDx, size_t(nChars) * 4);
        }
    }
    // An empty string may still paint its opaque rectangle.
    std::vector<uint16_t> chars(static_cast<size_t>(nChars));
    if (nChars)
        std::memcpy(chars.data(), rec + et.offString, size_t(nChars) * 2);
    Realise();
    // Advances are logical; the DC draws in device pixels.
    double sx = ScaleX();
    std::vector<uint32_t> scaled(dx.size());
    // An advance is read as signed, so one of -3 at a scale of 2 becomes -6 and is kept in its
    // unsigned form. Casting the raw value without the sign would turn it into a huge step.
    for (size_t i = 0; i < dx.size(); ++i)
        scaled[i] = uint32_t(std::lround(std::min(double(int32_t(dx[i])) * sx, 1e6)));
    std::vector<int> widths;
    // One UTF-16 unit can become several UTF-8 bytes, so the DC is given the widths filled in by
    // the conversion and not the scaled advances.
    CString text = MetaUtf16ToUtf8(chars.data(), chars.size(), dx.empty() ? nullptr : scaled.data(), &widths);
    POINT ref = Map(et.ptlReference.x, et.ptlReference.y);
    CRect r = MapRect(rcl);
    // Only these two options are passed on, and the rectangle goes along only when the record has
    // one and an option uses it.
    UINT options = et.fOptions & (ETO_OPAQUE | ETO_CLIPPED);
    m_pDC->ExtTextOut(ref.x, ref.y, options, hasRect && options ? &r : nullptr, text,
                      dx.empty() ? nullptr : widths.data());
}

void CEmfPlayer::Dib(const char* rec, size_t size, const U_RECTL& dest, U_POINTL src, U_POINTL cSrc,
                     uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits, uint32_t usage, DWORD rop)
{
    // The corners are deliberately not put in order: a negative width or height passed on to
    // StretchDIBits mirrors the picture, as a mirrored mapping demands.
    POINT a = Map(dest.left, dest.top), b = Map(dest.right, dest.bottom);
    // A blit without a bitmap involves only the selected brush and the destination, as with
    // PATCOPY.
    if (!cbBmi) {
        m_pDC->PatBlt(a.x, a.y, b.x - a.x, b.y - a.y, rop);
        return;
    }
    // The header and the pixels lie at separate places in the record, so each block is checked on
    // its own. Bitmaps whose colours index a palette are skipped.
    if (usage != DIB_RGB_COLORS || !Inside(size, offBmi, cbBmi) || !Inside(size, offBits, cbBits))
        return;
    const BYTE* info = reinterpret_cast<const BYTE*>(rec + offBmi);
    size_t cbInfo = MetaDibInfoSize(info, cbBmi);
    if (!cbInfo)
        return;
    m_pDC->StretchDIBits(a.x, a.y, b.x - a.x, b.y - a.y, src.x, src.y, cSrc.x, cSrc.y, rec + offBits, cbBits,
                         reinterpret_cast<const BITMAPINFO*>(info), cbInfo, DIB_RGB_COLORS, rop);
}

bool CEmfPlayer::Play(const RECT& rect)
{
    if (!IsValidEnhMetaFileBytes(m_bytes.data(), m_bytes.size()))
        return false;
    ENHMETAHEADER h;
    std::memcpy(&h, m_bytes.data(), sizeof h);
    // Reference device resolution, and the frame in its pixels.
    double pxPerMmX = h.szlMillimeters.cx > 0 && h.szlDevice.cx > 0 ? double(h.szlDevice.cx) / h.szlMillimeters.cx
                                                                     : 96 / 25.4;
    double pxPerMmY = h.szlMillimeters.cy > 0 && h.szlDevice.cy > 0 ? double(h.szlDevice.cy) / h.szlMillimeters.cy
                                                                     : 96 / 25.4;
    // A device of 1920 pixels over 508 mm has about 3.78 pixels per mm, which gives 96 per inch.
    // The metric map modes use this value, so it is kept at 1 or more.
    m_nLogPixelsX = std::max(1, int(std::lround(pxPerMmX * 25.4)));
    m_nLogPixelsY = std::max(1, int(std::lround(pxPerMmY * 25.4)));
    // The frame is stored in hundredths of a millimetre: a width of 10000 is 100 mm, or about 378
    // pixels at 3.78 per mm.
    double fl = h.rclFrame.left * pxPerMmX / 100, ft = h.rclFrame.top * pxPerMmY / 100;
    double fw = (h.rclFrame.right - h.rclFrame.left) * pxPerMmX / 100;
    double fh = (h.rclFrame.bottom - h.rclFrame.top) * pxPerMmY / 100;
    // Without a usable frame, the bounds take its place. They are already in device pixels and
    // need no conversion.
    if (fw == 0 || fh == 0) {
        fl = h.rclBounds.left;
        ft = h.rclBounds.top;
        fw = h.rclBounds.right - h.rclBounds.left;
        fh = h.rclBounds.bottom - h.rclBounds.top;
    }
    if (fw == 0 || fh == 0)
        return false;
    CRect dest(rect);
    // The caller's rectangle is in the DC's logical units, so it has to be converted before the
    // map mode is changed below.
    m_pDC->LPtoDP(&dest);
    // For a frame from 100 to 300 on a destination from 50 to 450, m11 is 2 and dx is 50 - 200 =
    // -150. Then 100 maps to 50 and 300 to 450.
    m_place.m11 = dest.Width() / fw;
    m_place.m22 = dest.Height() / fh;
    m_place.dx = dest.left - fl * m_place.m11;
    m_place.dy = dest.top - ft * m_place.m22;

    m_nBaseLevel = m_pDC->SaveDC();
    if (!m_nBaseLevel)
        return false;
    // From here on, one logical unit of the DC is one pixel and the origin is the device's, so the
    // points Map returns can be passed as they are.
    m_pDC->SetMapMode(MM_TEXT);
    m_pDC->SetWindowOrg(0, 0);
    m_pDC->SetViewportOrg(0, 0);
    m_bHasClip = m_pDC->GetClipRgn(&m_startClip) > 0;
    m_objects.resize(std::min<size_t>(h.nHandles, kMaxObjects));

    std::vector<char> rec;
    bool ok = true;
    const size_t total = h.nBytes;
    // A record is never larger than what is left, so pos cannot pass total and the unsigned
    // difference cannot wrap.
    for (size_t pos = 0; total - pos >= 8;) {
        uint32_t type, size;
        std::memcpy(&type, &m_bytes[pos], 4);
        std::memcpy(&size, &m_bytes[pos + 4], 4);
        // A size of 0 would never advance. The loop stops here but the clean-up below still runs,
        // and what has been drawn stays while the result is false.
        if (size < 8 || size > total - pos) {
            ok = false;
            break;
        }
        if (type == U_EMR_EOF)
            break;
        rec.assign(size_t(size) + kSlack, 0);
        std::memcpy(rec.data(), &m_bytes[pos], size);
        // The header at position 0 has been used already. A record refused by the check is passed
        // over without ending the play or changing the result.
        if (pos > 0 && U_emf_record_safe(rec.data()))
            PlayRecord(type, rec.data(), size);
        pos += size;
    }
    // The DC has to let go of its selected objects before m_made destroys them, so this order
    // matters. Going back to the base level also closes saves that the records left open.
    m_pDC->RestoreDC(m_nBaseLevel);
    m_objects.clear();
    m_made.clear();
    return ok;
}

void CEmfPlayer::PlayRecord(uint32_t type, const char* rec, size_t size)
{
    CDC* dc = m_pDC;
    switch (type) {
    case U_EMR_SETBKCOLOR:
    case U_EMR_SETTEXTCOLOR: {
        U_EMRSETTEXTCOLOR r;
        if (Fetch(rec, size, r)) {
            if (type == U_EMR_SETBKCOLOR)
                dc->SetBkColor(Colour(r.crColor));
            else
                dc->SetTextColor(Colour(r.crColor));
        }
        return;
    }
    case U_EMR_SETBKMODE:
    case U_EMR_SETPOLYFILLMODE:
    case U_EMR_SETROP2:
    case U_EMR_SETSTRETCHBLTMODE:
    case U_EMR_SETTEXTALIGN:
    case U_EMR_SETMAPMODE:
    case U_EMR_SETARCDIRECTION: {
        // These records share one layout, a single mode after the type and size, so one structure
        // reads them all.
        U_EMRSETMAPMODE r;
        if (!Fetch(rec, size, r))
            return;
        int v = int(r.iMode);
        switch (type) {
        case U_EMR_SETBKMODE: dc->SetBkMode(v); break;
        case U_EMR_SETPOLYFILLMODE: dc->SetPolyFillMode(v); break;
        case U_EMR_SETROP2: dc->SetROP2(v); break;
        case U_EMR_SETSTRETCHBLTMODE: dc->SetStretchBltMode(v); break;
        case U_EMR_SETTEXTALIGN: dc->SetTextAlign(UINT(v)); break;
        case U_EMR_SETARCDIRECTION: dc->SetArcDirection(v); break;
        // The map mode goes into the state kept here and not to the DC, which stays in pixels. The
        // same holds for the window and viewport records below.
        default: m_s.map.SetMapMode(v, m_nLogPixelsX, m_nLogPixelsY); break;
        }
        return;
    }
    case U_EMR_SETWINDOWEXTEX:
    case U_EMR_SETVIEWPORTEXTEX: {
        U_EMRSETWINDOWEXTEX r;
        if (Fetch(rec, size, r)) {
            if (type == U_EMR_SETWINDOWEXTEX)
                m_s.map.SetWindowExt(r.szlExtent.cx, r.szlExtent.cy, nullptr);
            else
                m_s.map.SetViewportExt(r.szlExtent.cx, r.szlExtent.cy, nullptr);
        }
        return;
    }
    case U_EMR_SETWINDOWORGEX:
    case U_EMR_SETVIEWPORTORGEX: {
        U_EMRSETWINDOWORGEX r;
        if (Fetch(rec, size, r)) {
            if (type == U_EMR_SETWINDOWORGEX)
                m_s.map.SetWindowOrg(r.ptlOrigin.x, r.ptlOrigin.y);
            else
                m_s.map.SetViewportOrg(r.ptlOrigin.x, r.ptlOrigin.y);
        }
        return;
    }
    case U_EMR_SCALEWINDOWEXTEX:
    case U_EMR_SCALEVIEWPORTEXTEX: {
        U_EMRSCALEWINDOWEXTEX r;
        if (Fetch(rec, size, r)) {
            if (type == U_EMR_SCALEWINDOWEXTEX)
                m_s.map.ScaleWindowExt(r.xNum, r.xDenom, r.yNum, r.yDenom, nullptr);
            else
                m_s.map.ScaleViewportExt(r.xNum, r.xDenom, r.yNum, r.yDenom, nullptr);
        }
        return;
    }
    case U_EMR_SETWORLDTRANSFORM:
    case U_EMR_MODIFYWORLDTRANSFORM: {
        U_EMRMODIFYWORLDTRANSFORM r{};
        if (size < sizeof(U_EMRSETWORLDTRANSFORM))
            return;
        // The record that sets the transform is shorter, since it has no mode field. Copying only
        // what is there into a zeroed structure serves both kinds.
        std::memcpy(&r, rec, std::min(size, sizeof r));
        Affine x{r.xform.eM11, r.xform.eM12, r.xform.eM21, r.xform.eM22, r.xform.eDx, r.xform.eDy};
        // One infinite or NaN member makes the whole sum non-finite, so a single test covers all
        // six.
        if (!std::isfinite(x.m11 + x.m12 + x.m21 + x.m22 + x.dx + x.dy))
            return;
        uint32_t mode = type == U_EMR_SETWORLDTRANSFORM ? 4 : r.iMode;
        if (mode == U_MWT_IDENTITY)
            m_s.world = Affine();
        else if (mode == U_MWT_LEFTMULTIPLY)
            m_s.world = x.Then(m_s.world);
        else if (mode == U_MWT_RIGHTMULTIPLY)
            m_s.world = m_s.world.Then(x);
        else if (mode == 4)
            m_s.world = x;
        return;
    }
    case U_EMR_SAVEDC:
        // The state is pushed only when the DC has saved too, so the two stacks stay level with
        // each other.
        if (dc->SaveDC())
            m_saved.push_back(m_s);
        return;
    case U_EMR_RESTOREDC: {
        U_EMRRESTOREDC r;
        if (!Fetch(rec, size, r))
            return;
        int depth = int(m_saved.size());
        // Negative values count back from the newest save, positive ones from the first. With
        // three saves, -1 gives index 2 and 1 gives index 0. Index 0 belongs to the DC level just
        // above the base, hence the + 1 in the call.
        int target = r.iRelative < 0 ? depth + r.iRelative : r.iRelative - 1;
        if (r.iRelative != 0 && target >= 0 && target < depth && dc->RestoreDC(m_nBaseLevel + target + 1)) {
            m_s = m_saved[size_t(target)];
            // The level restored and those above it are gone from the DC as well, so their states
            // are dropped.
            m_saved.resize(size_t(target));
            m_realPen = m_realFont = -100;  // the DC's selection went back too
        }
        return;
    }
    case U_EMR_MOVETOEX:
    case U_EMR_LINETO: {
        U_EMRLINETO r;
        if (!Fetch(rec, size, r))
            return;
        POINT p = Map(r.ptl.x, r.ptl.y);
        if (type == U_EMR_MOVETOEX) {
            dc->MoveTo(p.x, p.y);
        } else {
            Realise();
            const POINT from = dc->GetCurrentPosition();
            // The dashes do not move the current position as LineTo does, so it is moved by hand
            // for the next line.
            if (DashedStroke({QPointF(from.x, from.y), QPointF(p.x, p.y)}, false))
                dc->MoveTo(p.x, p.y);
            else
                dc->LineTo(p.x, p.y);
        }
        return;
    }
    case U_EMR_SETPIXELV: {
        U_EMRSETPIXELV r;
        if (Fetch(rec, size, r)) {
            POINT p = Map(r.ptlPixel.x, r.ptlPixel.y);
            dc->SetPixelV(p.x, p.y, Colour(r.crColor));
        }
        return;
    }
    case U_EMR_RECTANGLE:
    case U_EMR_ELLIPSE: {
        U_EMRRECTANGLE r;
        if (!Fetch(rec, size, r))
            return;
        Realise();
        CRect b = MapRect(r.rclBox);
        auto shape = [&] {
            if (type == U_EMR_RECTANGLE)
                dc->Rectangle(b.left, b.top, b.right, b.bottom);
            else
                dc->Ellipse(b.left, b.top, b.right, b.bottom);
        };
        if (!Dashing()) {
            shape();
            return;
        }
        FillWithoutPen(shape);
        // The outline runs along the shape's outer pixels.
        const double r2 = b.right - 1, b2 = b.bottom - 1;
        if (type == U_EMR_RECTANGLE)
            DashedStroke({QPointF(b.left, b.top), QPointF(r2, b.top), QPointF(r2, b2), QPointF(b.left, b2)}, true);
        else
            DashedStroke(EllipseOutline(b), true);
        return;
    }
    case U_EMR_ROUNDRECT: {
        U_EMRROUNDRECT r;
        if (!Fetch(rec, size, r))
            return;
        Realise();
        CRect b = MapRect(r.rclBox);
        dc->RoundRect(b.left, b.top, b.right, b.bottom, int(std::lround(std::min(r.szlCorner.cx * ScaleX(), 1e6))),
                      int(std::lround(std::min(r.szlCorner.cy * ScaleY(), 1e6))));
        return;
    }
    case U_EMR_ARC:
    case U_EMR_CHORD:
    case U_EMR_PIE:
    case U_EMR_ARCTO: {
        U_EMRARC r;
        if (!Fetch(rec, size, r))
            return;
        Realise();
        CRect b = MapRect(r.rclBox);
        POINT s = Map(r.ptlStart.x, r.ptlStart.y), e = Map(r.ptlEnd.x, r.ptlEnd.y);
        // A mirrored mapping turns the arc's direction round.
        Affine t = Total();
        // A negative determinant means mirroring, for example a y axis pointing up. Swapping start
        // and end keeps the same part of the outline.
        if (t.m11 * t.m22 - t.m12 * t.m21 < 0)
            std::swap(s, e);
        if (type == U_EMR_CHORD)
            dc->Chord(b.left, b.top, b.right, b.bottom, s.x, s.y, e.x, e.y);
        else if (type == U_EMR_PIE)
            dc->Pie(b.left, b.top, b.right, b.bottom, s.x, s.y, e.x, e.y);
        else
            dc->Arc(b.left, b.top, b.right, b.bottom, s.x, s.y, e.x, e.y);
        return;
    }
    case U_EMR_POLYBEZIER:
    case U_EMR_POLYGON:
    case U_EMR_POLYLINE:
    case U_EMR_POLYBEZIERTO:
    case U_EMR_POLYLINETO:
    case U_EMR_POLYPOLYLINE:
    case U_EMR_POLYPOLYGON:
    case U_EMR_POLYBEZIER16:
    case U_EMR_POLYGON16:
    case U_EMR_POLYLINE16:
    case U_EMR_POLYBEZIERTO16:
    case U_EMR_POLYLINETO16:
    case U_EMR_POLYPOLYLINE16:
    case U_EMR_POLYPOLYGON16:
        Polys(type, rec, size);
        return;
    // The flag follows what the DC reports. While it is set, dashes are left out and continuing
    // curves are added as lines.
    case U_EMR_BEGINPATH: m_bInPath = dc->BeginPath(); return;
    case U_EMR_ENDPATH: m_bInPath = false; dc->EndPath(); return;
    case U_EMR_CLOSEFIGURE: dc->CloseFigure(); return;
    case U_EMR_ABORTPATH: m_bInPath = false; dc->AbortPath(); return;
    case U_EMR_FILLPATH: Realise(); dc->FillPath(); return;
    case U_EMR_STROKEPATH: Realise(); dc->StrokePath(); return;
    case U_EMR_STROKEANDFILLPATH: Realise(); dc->StrokeAndFillPath(); return;
    case U_EMR_SELECTCLIPPATH: {
        U_EMRSELECTCLIPPATH r;
        if (Fetch(rec, size, r))
            dc->SelectClipPath(int(r.iMode));
        return;
    }
    case U_EMR_INTERSECTCLIPRECT:
    case U_EMR_EXCLUDECLIPRECT: {
        U_EMRINTERSECTCLIPRECT r;
        if (!Fetch(rec, size, r))
            return;
        CRect b = MapRect(r.rclClip);
        if (type == U_EMR_INTERSECTCLIPRECT)
            dc->IntersectClipRect(b.left, b.top, b.right, b.bottom);
        else
            dc->ExcludeClipRect(b.left, b.top, b.right, b.bottom);
        return;
    }
    case U_EMR_EXTSELECTCLIPRGN: {
        U_EMREXTSELECTCLIPRGN r;
        if (size < 16)
            return;
        std::memcpy(&r, rec, std::min(size, sizeof r));
        const size_t dataAt = offsetof(U_EMREXTSELECTCLIPRGN, RgnData);
        // The region data is variable and comes last in the record, so its header and then its
        // rectangles are checked separately.
        if (r.cbRgnData == 0 || !Inside(size, dataAt, sizeof(U_RGNDATAHEADER))) {
            // No region: back to the clip the play began with.
            if (r.iMode == RGN_COPY)
                dc->SelectClipRgn(m_bHasClip ? &m_startClip : nullptr);
            return;
        }
        U_RGNDATAHEADER rdh;
        std::memcpy(&rdh, rec + dataAt, sizeof rdh);
        if (!Inside(size, dataAt + sizeof rdh, uint64_t(rdh.nCount) * sizeof(U_RECTL)))
            return;
        // Region rectangles are reference-device pixels.
        QRegion device;
        for (uint32_t i = 0; i < rdh.nCount; ++i) {
            U_RECTL q;
            std::memcpy(&q, rec + dataAt + sizeof rdh + size_t(i) * sizeof q, sizeof q);
            QPointF a = m_place.Map(q.left, q.top), b = m_place.Map(q.right, q.bottom);
            QRect qr = DeviceRect(a, b);
            // A rectangle that shrinks to nothing at this scale is left out. If none is left, the
            // region selected is empty.
            if (!qr.isEmpty())
                device += qr;
        }
        CRgn rgn;
        rgn.CreateFromRegion(device);
        dc->SelectClipRgn(&rgn, int(r.iMode));
        return;
    }
    case U_EMR_OFFSETCLIPRGN: {
        U_EMROFFSETCLIPRGN r;
        if (!Fetch(rec, size, r))
            return;
        // An offset is a distance, so the mapping's shift must cancel. If (0, 0) maps to (10, 10)
        // and (5, 0) to (20, 10), the clip moves by 10 and 0.
        POINT o = Map(0, 0), p = Map(r.ptlOffset.x, r.ptlOffset.y);
        dc->OffsetClipRgn(p.x - o.x, p.y - o.y);
        return;
    }
    case U_EMR_SELECTOBJECT: {
        U_EMRSELECTOBJECT r;
        if (Fetch(rec, size, r))
            Select(r.ihObject);
        return;
    }
    case U_EMR_DELETEOBJECT: {
        U_EMRDELETEOBJECT r;
        if (Fetch(rec, size, r) && r.ihObject < m_objects.size()) {
            // A deleted object that is still selected gives way to a stock one, so the index
            // cannot pick up a different object stored there later. Brushes need no such step,
            // since m_made keeps the selected one alive.
            if (m_s.pen == int(r.ihObject))
                m_s.pen = -(BLACK_PEN + 2);
            if (m_s.font == int(r.ihObject))
                m_s.font = -(SYSTEM_FONT + 2);
            m_objects[r.ihObject].reset();
            Forget(r.ihObject);
        }
        return;
    }
    case U_EMR_CREATEPEN: {
        U_EMRCREATEPEN r;
        if (!Fetch(rec, size, r))
            return;
        auto o = std::make_unique<EmfObject>();
        o->kind = EmfObject::Pen;
        o->pen = LOGPEN{r.lopn.lopnStyle, POINT{r.lopn.lopnWidth.x, 0}, Colour(r.lopn.lopnColor)};
        // Widths of 0 and 1 draw one pixel wide at any scale.
        o->cosmetic = r.lopn.lopnWidth.x <= 1;
        Store(r.ihPen, std::move(o));
        return;
    }
    case U_EMR_EXTCREATEPEN: {
        U_EMREXTCREATEPEN r;
        // The fixed part is required and the style entries after it are optional, so the copy
        // takes no more than the record holds.
        if (size < offsetof(U_EMREXTCREATEPEN, elp) + U_SIZE_EXTLOGPEN)
            return;
        std::memcpy(&r, rec, std::min(size, sizeof r));
        auto o = std::make_unique<EmfObject>();
        o->kind = EmfObject::Pen;
        UINT style = r.elp.elpPenStyle;
        // A pen with a null brush paints nothing, which the null style expresses here.
        if (r.elp.elpBrushStyle == BS_NULL)
            style = PS_NULL;
        o->cosmetic = !(r.elp.elpPenStyle & PS_GEOMETRIC) || r.elp.elpWidth <= 1;
        o->geometric = r.elp.elpPenStyle & PS_GEOMETRIC;
        o->pen = LOGPEN{style, POINT{LONG(std::min<uint32_t>(r.elp.elpWidth, 1 << 20)), 0}, Colour(r.elp.elpColor)};
        const size_t entriesAt = offsetof(U_EMREXTCREATEPEN, elp) + U_SIZE_EXTLOGPEN;
        if ((style & PS_STYLE_MASK) == PS_USERSTYLE && Inside(size, entriesAt, uint64_t(r.elp.elpNumEntries) * 4)) {
            // More entries than any pattern needs are not kept.
            o->dashes.resize(std::min<size_t>(r.elp.elpNumEntries, 64));
            // The count may be 0, and then there is nothing to copy. The pen has no pattern and
            // draws solid.
            if (!o->dashes.empty())
                std::memcpy(o->dashes.data(), rec + entriesAt, o->dashes.size() * 4);
            for (uint32_t& d : o->dashes)
                d = std::min<uint32_t>(d, 1u << 20);
        }
        Store(r.ihPen, std::move(o));
        return;
    }
    case U_EMR_CREATEBRUSHINDIRECT: {
        U_EMRCREATEBRUSHINDIRECT r;
        if (!Fetch(rec, size, r))
            return;
        auto o = std::make_unique<EmfObject>();
        o->kind = EmfObject::Brush;
        auto brush = std::make_shared<CBrush>();
        LOGBRUSH lb{r.lb.lbStyle, Colour(r.lb.lbColor), DWORD(r.lb.lbHatch)};
        // Styles beyond the hatched ones, or a brush that cannot be made, become a null brush. The
        // slot is still filled, so selecting it replaces the previous brush and the shape stays
        // unfilled.
        if (lb.lbStyle > BS_HATCHED || !brush->CreateBrushIndirect(&lb))
            brush->CreateNullBrush();
        o->brush = brush;
        Store(r.ihBrush, std::move(o));
        return;
    }
    case U_EMR_CREATEDIBPATTERNBRUSHPT:
    case U_EMR_CREATEMONOBRUSH: {
        U_EMRCREATEDIBPATTERNBRUSHPT r;
        if (!Fetch(rec, size, r))
            return;
        auto o = std::make_unique<EmfObject>();
        o->kind = EmfObject::Brush;
        auto brush = std::make_shared<CBrush>();
        QImage image;
        if (r.iUsage == DIB_RGB_COLORS && Inside(size, r.offBmi, r.cbBmi) && Inside(size, r.offBits, r.cbBits)) {
            // The record keeps header and pixels apart. They are joined into one packed DIB,
            // header first, for the conversion to an image.
            std::vector<BYTE> dib(rec + r.offBmi, rec + r.offBmi + r.cbBmi);
            dib.insert(dib.end(), rec + r.offBits, rec + r.offBits + r.cbBits);
            CBitmap bmp;
            // The steps run in order and stop at the first that fails, which leaves a null brush
            // in the slot.
            if (!MetaDibToImage(dib.data(), dib.size(), image) || !bmp.CreateFromImage(image) ||
                !brush->CreatePatternBrush(&bmp))
                brush->CreateNullBrush();
        } else {
            brush->CreateNullBrush();
        }
        o->brush = brush;
        Store(r.ihBrush, std::move(o));
        return;
    }
    case U_EMR_EXTCREATEFONTINDIRECTW: {
        if (size < U_SIZE_EMREXTCREATEFONTINDIRECTW_LOGFONT)
            return;
        uint32_t ih;
        U_LOGFONT lf;
        // The handle index follows the type and size, and the font description starts right after
        // it at byte 12.
        std::memcpy(&ih, rec + 8, 4);
        std::memcpy(&lf, rec + 12, sizeof lf);
        auto o = std::make_unique<EmfObject>();
        o->kind = EmfObject::Font;
        LOGFONT& f = o->font;
        f.lfHeight = lf.lfHeight;
        f.lfWidth = lf.lfWidth;
        f.lfEscapement = lf.lfEscapement;
        f.lfOrientation = lf.lfOrientation;
        f.lfWeight = lf.lfWeight;
        // The eight one-byte fields, from the italic flag to pitch and family, are copied in one
        // go, which relies on both structures keeping them in the same order.
        std::memcpy(&f.lfItalic, &lf.lfItalic, 8);
        size_t n = 0;
        // A name may fill its whole field without a terminator, so the field's length also ends
        // the search.
        while (n < U_LF_FACESIZE && lf.lfFaceName[n])
            ++n;
        CString face = MetaUtf16ToUtf8(lf.lfFaceName, n, nullptr, nullptr);
        // At most LF_FACESIZE - 1 bytes are written, and the structure started out zeroed, so the
        // name stays terminated.
        std::strncpy(f.lfFaceName, face.GetString(), LF_FACESIZE - 1);
        Store(ih, std::move(o));
        return;
    }
    case U_EMR_CREATEPALETTE: {
        U_EMRCREATEPALETTE r;
        // Palettes are not used for drawing, but an empty entry takes the slot, so an object
        // stored there before can no longer be selected.
        if (Fetch(rec, size, r))
            Store(r.ihPal, std::make_unique<EmfObject>());
        return;
    }
    case U_EMR_EXTTEXTOUTW:
        Text(rec, size);
        return;
    case U_EMR_STRETCHDIBITS: {
        U_EMRSTRETCHDIBITS r;
        if (!Fetch(rec, size, r))
            return;
        U_RECTL d = DestRect(r.Dest, r.cDest);
        Dib(rec, size, d, r.Src, r.cSrc, r.offBmiSrc, r.cbBmiSrc, r.offBitsSrc, r.cbBitsSrc, r.iUsageSrc, r.dwRop);
        return;
    }
    case U_EMR_BITBLT: {
        U_EMRBITBLT r;
        if (!Fetch(rec, size, r))
            return;
        U_RECTL d = DestRect(r.Dest, r.cDest);
        // This record has no source size, because the copy is not scaled in logical units. The
        // destination's extent serves for both.
        Dib(rec, size, d, r.Src, r.cDest, r.offBmiSrc, r.cbBmiSrc, r.offBitsSrc, r.cbBitsSrc, r.iUsageSrc, r.dwRop);
        return;
    }
    case U_EMR_STRETCHBLT: {
        U_EMRSTRETCHBLT r;
        if (!Fetch(rec, size, r))
            return;
        U_RECTL d = DestRect(r.Dest, r.cDest);
        Dib(rec, size, d, r.Src, r.cSrc, r.offBmiSrc, r.cbBmiSrc, r.offBitsSrc, r.cbBitsSrc, r.iUsageSrc, r.dwRop);
        return;
    }
    case U_EMR_SETDIBITSTODEVICE: {
        U_EMRSETDIBITSTODEVICE r;
        if (!Fetch(rec, size, r) || r.iStartScan != 0)
            return;
        // Here it is the destination size that is missing, so the source size is used for it and
        // then goes through the mapping like any other box.
        U_RECTL d = DestRect(r.Dest, r.cSrc);
        Dib(rec, size, d, r.Src, r.cSrc, r.offBmiSrc, r.cbBmiSrc, r.offBitsSrc, r.cbBitsSrc, r.iUsageSrc, SRCCOPY);
        return;
    }
    default:
        return;  // unknown or undrawn records are skipped
    }
}

}  // namespace

BOOL PlayEnhMetaFile(CDC* pDC, HENHMETAFILE hEMF, LPCRECT lpRect)
{
    const std::vector<BYTE>* pBytes = GetEnhMetaFileBytes(hEMF);
    if (!pDC || !pBytes || !lpRect)
        return FALSE;
    CEmfPlayer player(pDC, *pBytes);
    return player.Play(*lpRect);
}
