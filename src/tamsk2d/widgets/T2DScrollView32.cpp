/*
 * Scrolls and zooms a sheet of paper measured in its own units. The state is the paper rectangle,
 * the zoom per axis and m_scrollRect, the visible part in paper units; the two transforms and the
 * bars are derived from these. Changes of zoom, paper or window size go through RecalcScrollSize
 * and moves go through ScrollBy; both set m_scrollRect first, then call UpdateTransforms and
 * UpdateBars. Painting and the coordinate conversions share OnPrepareDC, so they use the same
 * mapping.
 */
#include "tamsk2d/widgets/T2DScrollView32.h"

#include <algorithm>

#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include "platform/framework/MulDiv.h"
#include "platform/gdi/ImageDC.h"
#include "tamsk2d/T2DDC.h"

namespace {

// Scales n by a fraction, rounded to the nearest integer by MulDiv.
int MulDivF(int n, const TCFraction& f)
{
    return MulDiv(n, f.GetNumerator(), f.GetDenominator());
}

TCFraction Divided(TCFraction a, const TCFraction& b)
{
    a /= b;
    return a;
}

}  // namespace

T2DScrollView32::T2DScrollView32(QWidget* parent) : T2DScrollArea(parent) {}

// ---- settings

void T2DScrollView32::SetPaperRect(const CRect& paper)
{
    if (CRect(m_paperRect) == paper && !m_paperRect.IsEmpty())
        return;
    m_paperRect = TCRect(paper);
    RecalcZoom();
}

void T2DScrollView32::SetUnitsPerInch(int unitsPerInch)
{
    if (m_unitsPerInch == unitsPerInch)
        return;
    m_unitsPerInch = unitsPerInch;
    RecalcZoom();
}

void T2DScrollView32::SetBarVisible(int x, int y)
{
    if (m_barVisibleX == x && m_barVisibleY == y)
        return;
    m_barVisibleX = x;
    m_barVisibleY = y;
    RecalcZoom();
}

void T2DScrollView32::GetZoom(TCFraction* x, TCFraction* y) const
{
    if (x)
        *x = m_zoomX;
    if (y)
        *y = m_zoomY;
}

// ---- zoom

TCFraction T2DScrollView32::ClampFraction(const TCFraction& v, const TCFraction& lo, const TCFraction& hi)
{
    // The lower bound is tested first, so it wins if the bounds cross, which can happen once
    // UpdateZoomRange has cut the maximum.
    if (v < lo)
        return lo;
    if (!(v > hi))
        return v;
    return hi;
}

void T2DScrollView32::SetZoomRange(int minNum, int maxNum, int den)
{
    // Only stores the limits; the current zoom meets them the next time a zoom is computed.
    m_minZoom = TCFraction(minNum, den);
    m_maxZoom = TCFraction(maxNum, den);
}

void T2DScrollView32::UpdateZoomRange(int minNum, int maxNum, int den, CSize size)
{
    TCFraction sx, sy;
    GetScaleNoZoom(sx, sy);
    // The size in pixels at zoom 1. The maximum zoom is then capped so that this size, once
    // zoomed, still fits a 32-bit int: at 10 units per pixel a size of 20000 is 2000 pixels, and
    // the cap is 2147483647/2000.
    const int w = MulDiv(size.cx, sx.GetDenominator(), sx.GetNumerator());
    const int h = MulDiv(size.cy, sy.GetDenominator(), sy.GetNumerator());
    TCFraction maxZoom(maxNum, den);
    // A zero (or unrepresentable) extent sets no bound.
    if (w > 0 && TCFraction(2147483647, w) < maxZoom)
        maxZoom = TCFraction(2147483647, w);
    if (h > 0 && TCFraction(2147483647, h) < maxZoom)
        maxZoom = TCFraction(2147483647, h);
    m_maxZoom = maxZoom;
    m_minZoom = TCFraction(minNum, den);
    // Setting the current zoom again clamps it to the new limits; a new layout is needed only if
    // that changed it.
    if (SetZoom(m_zoomX, m_zoomY))
        RecalcScrollSize(m_scrollRect.GetCenter(), TRUE);
}

int T2DScrollView32::GetMinZoom(int n) const { return MulDivF(n, m_minZoom); }
int T2DScrollView32::GetMaxZoom(int n) const { return MulDivF(n, m_maxZoom); }
int T2DScrollView32::GetZoom(int n) const { return std::min(MulDivF(n, m_zoomX), MulDivF(n, m_zoomY)); }

// Stores the clamped zoom and reports whether it changed, but does no layout: on TRUE the caller
// must run RecalcScrollSize. A real change also ends fit-all mode, while an unchanged zoom leaves
// that mode as it was.
BOOL T2DScrollView32::SetZoom(const TCFraction& x, const TCFraction& y)
{
    const TCFraction cx = ClampFraction(x, m_minZoom, m_maxZoom);
    const TCFraction cy = ClampFraction(y, m_minZoom, m_maxZoom);
    if (cx == m_zoomX && cy == m_zoomY)
        return FALSE;
    m_zoomX = cx;
    m_zoomY = cy;
    m_zoomFitAll = FALSE;
    return TRUE;
}

void T2DScrollView32::SetZoom(int num, int den)
{
    // The centre of the view is the anchor, so the paper point there keeps its pixel where the
    // paper's edges allow. OnZoomChange follows even if the zoom stayed the same.
    if (SetZoom(TCFraction(num, den), TCFraction(num, den)))
        RecalcScrollSize(m_scrollRect.GetCenter(), TRUE);
    OnZoomChange();
}

void T2DScrollView32::SetZoom(int num, int den, CPoint anchor)
{
    if (SetZoom(TCFraction(num, den), TCFraction(num, den)))
        RecalcScrollSize(anchor, TRUE);
    OnZoomChange();
}

void T2DScrollView32::SetIsZoomFitAll()
{
    if (m_zoomFitAll)
        return;
    m_zoomFitAll = TRUE;
    SetZoomToRect(m_paperRect, TRUE);
}

void T2DScrollView32::RecalcZoom()
{
    // In fit-all mode the zoom follows the paper; otherwise the zoom stays and the view keeps its
    // top-left corner.
    if (m_zoomFitAll)
        SetZoomToRect(m_paperRect, TRUE);
    else
        RecalcScrollSize(m_scrollRect.TopLeft(), TRUE);
}

void T2DScrollView32::GetZoomForRect(TCFraction* x, TCFraction* y, const CRect& rect, BOOL inPaperUnits) const
{
    // Starts from the window size without bars. The whole paper needs no bars once fitted, but any
    // other rectangle leaves paper outside the view, so room for both bars is taken off.
    CSize client = GetClientSizeNoScroll();
    if (rect != CRect(m_paperRect))
        client -= GetScrollBarSize();
    TCFraction zx = m_zoomX, zy = m_zoomY;
    // An empty rectangle (or no visible area to compare with) keeps the zoom.
    const bool usable = client.cx >= 1 && client.cy >= 1 && rect.Width() > 0 && rect.Height() > 0 &&
                        (inPaperUnits || (m_scrollRect.Width() > 0 && m_scrollRect.Height() > 0));
    if (usable) {
        if (inPaperUnits) {
            TCFraction sx, sy;
            GetScaleNoZoom(sx, sy);
            // Zoom is the units per pixel at zoom 1 divided by the units per pixel wanted. With sx
            // = 10, a width of 2000 in 500 pixels wants 4 and gives zoom 2.5.
            zx = Divided(sx, TCFraction(rect.Width(), client.cx));
            zy = Divided(sy, TCFraction(rect.Height(), client.cy));
        } else {
            zx *= TCFraction(rect.Width(), m_scrollRect.Width());
            zy *= TCFraction(rect.Height(), m_scrollRect.Height());
        }
        // The smaller zoom lets the rectangle fit in both directions, and using it for both axes
        // keeps the proportions.
        TCFraction z = zy < zx ? zy : zx;
        zx = zy = ClampFraction(z, m_minZoom, m_maxZoom);
    }
    if (x)
        *x = zx;
    if (y)
        *y = zy;
}

int T2DScrollView32::GetZoomForRect(const CRect& rect, BOOL inPaperUnits, int n) const
{
    TCFraction x, y;
    GetZoomForRect(&x, &y, rect, inPaperUnits);
    return MulDivF(n, x);
}

void T2DScrollView32::SetZoomToRect(const CRect& rect, BOOL inPaperUnits)
{
    TCFraction x, y;
    GetZoomForRect(&x, &y, rect, inPaperUnits);
    // The zoom members are written directly here, because SetZoom would clear this flag. The
    // values are either clamped by GetZoomForRect or the current ones.
    m_zoomFitAll = rect == CRect(m_paperRect);
    if (x != m_zoomX || y != m_zoomY) {
        m_zoomX = x;
        m_zoomY = y;
        RecalcScrollSize(m_scrollRect.TopLeft(), TRUE);
    }
    const CPoint target = TCRect(rect).GetCenter();
    // Read only after the new layout, which may have moved and resized m_scrollRect.
    const CPoint centre = m_scrollRect.GetCenter();
    if (centre != target)
        ScrollBy(CSize(target.x - centre.x, target.y - centre.y), FALSE);
    OnZoomChange();
}

// ---- scrolling

void T2DScrollView32::ScrollTo(CPoint p, BOOL doScroll)
{
    ScrollBy(CSize(p.x - m_scrollRect.left, p.y - m_scrollRect.top), doScroll);
}

void T2DScrollView32::SetScrollCenter(CPoint p)
{
    const CPoint c = m_scrollRect.GetCenter();
    ScrollBy(CSize(p.x - c.x, p.y - c.y), TRUE);
}

BOOL T2DScrollView32::OnScrollBy(CSize d, BOOL doScroll)
{
    // d comes in device pixels, while ScrollBy works in paper units.
    return ScrollBy(m_ltDeviceToPaper.ApplyTo(d), doScroll);
}

CSize T2DScrollView32::GetScrollRange() const
{
    // How far the top-left corner can travel. It is negative when the view is larger than the
    // paper, which ScrollBy takes as a request to centre.
    return CSize(m_paperRect.Width() - m_scrollRect.Width(), m_paperRect.Height() - m_scrollRect.Height());
}

void T2DScrollView32::GetScrollDist(CSize* page, CSize* line) const
{
    ComputeSteps(CSize(m_scrollRect.Width(), m_scrollRect.Height()), page, line);
}

// Turns a request per axis into a new top-left corner and leaves clamping to ScrollBy, so line and
// page steps may overshoot here. An axis with T2D_SB_NONE keeps its place.
BOOL T2DScrollView32::OnScroll(UINT code, UINT pos, BOOL doScroll)
{
    CSize page, line;
    GetScrollDist(&page, &line);
    int x = m_scrollRect.left, y = m_scrollRect.top;
    auto apply = [&](UINT request, int& v, int pageD, int lineD, int paperStart, int paperEnd, int paperExtent,
                     int visibleEnd, int visibleExtent) {
        switch (request) {
        case T2D_SB_LINEUP: v -= lineD; break;
        case T2D_SB_LINEDOWN: v += lineD; break;
        case T2D_SB_PAGEUP: v -= pageD; break;
        case T2D_SB_PAGEDOWN: v += pageD; break;
        case T2D_SB_THUMBTRACK:
            // The reverse of the position in ComputeBar: 8192 on a paper 1000 wide is 500 from its
            // start.
            v = paperStart + MulDiv(int(pos), paperExtent, kBarRange);
            break;
        case T2D_SB_TOP: v = paperStart; break;
        case T2D_SB_BOTTOM: v += paperEnd - visibleEnd; break;
        default: break;
        }
        (void)visibleExtent;
    };
    apply(code & 0xFF, x, page.cx, line.cx, m_paperRect.left, m_paperRect.right, m_paperRect.Width(),
          m_scrollRect.right, m_scrollRect.Width());
    apply((code >> 8) & 0xFF, y, page.cy, line.cy, m_paperRect.top, m_paperRect.bottom, m_paperRect.Height(),
          m_scrollRect.bottom, m_scrollRect.Height());
    return ScrollBy(CSize(x - m_scrollRect.left, y - m_scrollRect.top), doScroll);
}

// Moves the view by d paper units, clamped to the paper, and returns FALSE when the corner ends up
// where it was. An axis with a zero delta is left alone. Without doScroll the position, mapping
// and bars change, but the window contents are not scrolled and OnScrollChange is not called.
BOOL T2DScrollView32::ScrollBy(CSize d, BOOL doScroll)
{
    const CRect vis = m_ltPaperToDevice.ApplyToR(m_scrollRect);
    const int w = vis.Width(), h = vis.Height();
    const CSize range = GetScrollRange();
    int x = m_scrollRect.left, y = m_scrollRect.top;
    auto axis = [](int& v, int delta, int paperStart, int rangeV, int cur, int pix, int visibleExtent) {
        if (delta == 0)
            return;
        // A paper of 600 in a view of 1000 has the range -400, so the view starts 200 before the
        // paper and leaves 200 free on each side.
        if (rangeV <= 0) {
            v = paperStart + rangeV / 2;  // smaller than the window: centred
        } else if (cur + delta < paperStart) {
            v = paperStart;
        } else if (cur + delta > paperStart + rangeV) {
            v = paperStart + rangeV;
        } else {
            v = cur + delta;
        }
        // Snap to whole pixels.
        if (pix != 0 && visibleExtent != 0)
            v = paperStart + MulDiv(MulDiv(v - paperStart, pix, visibleExtent), visibleExtent, pix);
    };
    axis(x, d.cx, m_paperRect.left, range.cx, m_scrollRect.left, w, m_scrollRect.Width());
    axis(y, d.cy, m_paperRect.top, range.cy, m_scrollRect.top, h, m_scrollRect.Height());
    if (x == m_scrollRect.left && y == m_scrollRect.top)
        return FALSE;

    // The pixel distance is measured with the old mapping, so this must come before
    // UpdateTransforms; afterwards the new corner would map to the client's own corner and the
    // distance would be lost.
    const CPoint np = m_ltPaperToDevice.ApplyToP(CPoint(x, y));
    const CSize delta(np.x - vis.left, np.y - vis.top);
    m_scrollRect.OffsetRect(x - m_scrollRect.left, y - m_scrollRect.top);
    UpdateTransforms();
    UpdateBars();
    if (!doScroll)
        return TRUE;
    // A long jump repaints the whole client area. Otherwise the pixels are shifted against the
    // direction of the view: moving right shifts them left.
    if (delta.cx < -16000 || delta.cx > 15999 || delta.cy < -16000 || delta.cy > 15999)
        InvalidateClient();
    else
        ScrollClient(-delta.cx, -delta.cy);
    OnScrollChange(delta);
    return TRUE;
}

// ---- layout

void T2DScrollView32::GetScaleNoZoom(TCFraction& sx, TCFraction& sy) const
{
    // Paper units per pixel at zoom 1: 1000 units per inch on a 100 dpi screen give 10. Without a
    // positive unit count one unit is one pixel. The lower limit of 1 keeps the denominator from
    // being zero.
    if (m_unitsPerInch > 0) {
        sx = TCFraction(m_unitsPerInch, std::max(1, logicalDpiX()));
        sy = TCFraction(m_unitsPerInch, std::max(1, logicalDpiY()));
    } else {
        sx = TCFraction(1, 1);
        sy = TCFraction(1, 1);
    }
}

CRect T2DScrollView32::GetEffectiveClientRect() const
{
    CRect r = GetClientRect();
    CRect b;
    GetBorderSizes(&b);
    // The border rectangle holds four thicknesses, not coordinates.
    return CRect(r.left + b.left, r.top + b.top, r.right - b.right, r.bottom - b.bottom);
}

CSize T2DScrollView32::GetClientSizeNoScroll() const
{
    const CRect e = GetEffectiveClientRect();
    CSize s(e.Width(), e.Height());
    const CSize bars = GetScrollBarSize();
    // The vertical bar takes width and the horizontal one height. Adding them back makes the
    // layout independent of the bars shown at the moment.
    if (GetBarStateY().shown)
        s.cx += bars.cx;
    if (GetBarStateX().shown)
        s.cy += bars.cy;
    return s;
}

// Recomputes the visible rectangle and the bars for the current zoom and window size. The anchor
// is a paper point that should keep its pixel; passing the current top-left corner keeps that
// corner instead. With centre set, a paper smaller than the view is centred.
void T2DScrollView32::RecalcScrollSize(CPoint anchor, BOOL centre)
{
    if (m_paperRect.IsRectEmpty() || m_paperRect.IsEmpty())
        return;
    CSize client = GetClientSizeNoScroll();
    const CSize bars = GetScrollBarSize();
    // A window no larger than its bars has no room for a layout, so the last one stays.
    if (!(bars.cx < client.cx && bars.cy < client.cy))
        return;

    TCFraction sx, sy;
    GetScaleNoZoom(sx, sy);
    // Zooming in means fewer units per pixel: 10 at zoom 2 becomes 5.
    sx /= m_zoomX;
    sy /= m_zoomY;
    const int paperW = m_paperRect.Width(), paperH = m_paperRect.Height();
    const CSize paperPix(MulDiv(paperW, sx.GetDenominator(), sx.GetNumerator()),
                         MulDiv(paperH, sy.GetDenominator(), sy.GetNumerator()));

    CSize visible;
    bool barX = false, barY = false;
    // A bar on one axis takes room from the other and may make a second bar necessary. At one unit
    // per pixel, a 490 x 600 paper in a 500 x 300 window first needs the vertical bar; with 17
    // pixels gone only 483 remain, so the horizontal one follows. Bars are only added, so the loop
    // ends by the third pass.
    for (;;) {
        visible = CSize(MulDiv(client.cx, sx.GetNumerator(), sx.GetDenominator()),
                        MulDiv(client.cy, sy.GetNumerator(), sy.GetDenominator()));
        // If the paper fits in pixels, rounding must not leave the visible width just short of it
        // and bring up a needless bar.
        if (client.cx >= paperPix.cx && paperW >= visible.cx)
            visible.cx = paperW;
        if (client.cy >= paperPix.cy && paperH >= visible.cy)
            visible.cy = paperH;
        const bool needX = m_barVisibleX == Sv_Always || (m_barVisibleX == Sv_WhenNeeded && visible.cx < paperW);
        const bool needY = m_barVisibleY == Sv_Always || (m_barVisibleY == Sv_WhenNeeded && visible.cy < paperH);
        bool changed = false;
        if (needX && !barX) {
            barX = true;
            client.cy -= bars.cy;
            changed = true;
        }
        if (needY && !barY) {
            barY = true;
            client.cx -= bars.cx;
            changed = true;
        }
        if (!changed)
            break;
    }

    int x = m_scrollRect.left, y = m_scrollRect.top;
    if (anchor != m_scrollRect.TopLeft() && client.cx != 0 && client.cy != 0) {
        // Still the mapping of the old layout, which tells where the anchor is on screen now. An
        // anchor at 500 shown at pixel 100 of 400, with 800 units visible, puts the new left edge
        // at 500 - 200 = 300.
        const CPoint p = m_ltPaperToDevice.ApplyToP(anchor);
        CRect b;
        GetBorderSizes(&b);
        x = anchor.x - MulDiv(p.x - b.left, visible.cx, client.cx);
        y = anchor.y - MulDiv(p.y - b.top, visible.cy, client.cy);
        // Anchoring alone must not uncover space before the paper's start if none was showing.
        if (x < m_paperRect.left && m_scrollRect.left >= m_paperRect.left)
            x = m_paperRect.left;
        if (y < m_paperRect.top && m_scrollRect.top >= m_paperRect.top)
            y = m_paperRect.top;
    }
    if (centre) {
        if (visible.cx >= paperW)
            x = m_paperRect.left + paperW / 2 - visible.cx / 2;
        else if (x < m_paperRect.left)
            x = m_paperRect.left;
        if (visible.cy >= paperH)
            y = m_paperRect.top + paperH / 2 - visible.cy / 2;
        else if (y < m_paperRect.top)
            y = m_paperRect.top;
    }
    if (client.cx != 0 && client.cy != 0 && visible.cx != 0 && visible.cy != 0) {
        // Snaps the corner to whole pixels as ScrollBy does, so that later scrolling moves by
        // whole pixels.
        x = m_paperRect.left + MulDiv(MulDiv(x - m_paperRect.left, client.cx, visible.cx), visible.cx, client.cx);
        y = m_paperRect.top + MulDiv(MulDiv(y - m_paperRect.top, client.cy, visible.cy), visible.cy, client.cy);
    }
    m_scrollRect = TCRect(x, y, x + visible.cx, y + visible.cy);
    UpdateTransforms();
    UpdateBars();
    InvalidateClient();
}

void T2DScrollView32::UpdateTransforms()
{
    // A zero-wide visible area cannot define a scale; keep the last mapping.
    if (m_scrollRect.Width() == 0)
        return;
    const CRect e = GetEffectiveClientRect();
    // The scale comes from the width alone and serves both axes. A client of 400 pixels showing
    // 800 units from 300 on gives s = 0.5 and an offset of -150, so 300 lands on the client's left
    // edge.
    const double s = double(e.Width()) / double(m_scrollRect.Width());
    m_ltPaperToDevice = T2DLtGeneral(float(s), 0, e.left - m_scrollRect.left * s, 0, float(s),
                                     e.top - m_scrollRect.top * s);
    m_ltPaperToDevice.GetInverse(m_ltDeviceToPaper);
}

void T2DScrollView32::UpdateBars()
{
    // SetBars may resize the viewport, and resizeEvent would then start another layout from inside
    // this one.
    m_ignoringResize = TRUE;
    SetBars(ComputeBar(m_scrollRect.left, m_paperRect.left, m_paperRect.Width(), m_scrollRect.Width(), m_barVisibleX),
            ComputeBar(m_scrollRect.top, m_paperRect.top, m_paperRect.Height(), m_scrollRect.Height(), m_barVisibleY));
    // Showing or hiding a bar changed the client area the mapping is based on.
    UpdateTransforms();
    m_ignoringResize = FALSE;
}

// ---- coordinates

void T2DScrollView32::OnPrepareDC(T2DDC* pDC) const
{
    pDC->SetMapMode(1);
    pDC->SetViewTransform(m_ltPaperToDevice);
    pDC->SetDPUPI(UINT(m_unitsPerInch));
}

void T2DScrollView32::ClientToPaper(POINT* pts, int n) const
{
    // A context without an output serves as a calculator here, set up as for painting, so the
    // results agree with what OnDraw puts on screen.
    T2DDC dc;
    OnPrepareDC(&dc);
    dc.DPtoLP(pts, n);
}

void T2DScrollView32::ClientToPaper(SIZE* s) const
{
    T2DDC dc;
    OnPrepareDC(&dc);
    dc.DPtoLP(s);
}

// Treats the rectangle as two points, (left, top) and (right, bottom), relying on RECT being laid
// out as four consecutive coordinates.
void T2DScrollView32::ClientToPaper(RECT* r) const { ClientToPaper(reinterpret_cast<POINT*>(r), 2); }

void T2DScrollView32::PaperToClient(POINT* pts, int n) const
{
    T2DDC dc;
    OnPrepareDC(&dc);
    dc.LPtoDP(pts, n);
}

void T2DScrollView32::PaperToClient(SIZE* s) const
{
    T2DDC dc;
    OnPrepareDC(&dc);
    dc.LPtoDP(s);
}

void T2DScrollView32::PaperToClient(RECT* r) const { PaperToClient(reinterpret_cast<POINT*>(r), 2); }

CRect T2DScrollView32::GetPaperClipRect(CDC* pDC) const
{
    CRect clip;
    // Without a context, or when the clip box cannot be had, the whole visible part of the paper
    // is returned.
    if (pDC && pDC->GetClipBox(&clip) != 0)
        return m_ltDeviceToPaper.ApplyToR(clip);
    return m_scrollRect;
}

// ---- hooks

void T2DScrollView32::OnMouseWheelDelta(UINT, CPoint, float) {}
void T2DScrollView32::GetBorderSizes(CRect* borders) const { *borders = CRect(0, 0, 0, 0); }
void T2DScrollView32::OnScrollChange(CSize) {}
void T2DScrollView32::OnZoomChange() {}
void T2DScrollView32::OnDraw(T2DDC*) {}

// ---- Qt events

void T2DScrollView32::resizeEvent(QResizeEvent* event)
{
    T2DScrollArea::resizeEvent(event);
    // The resize came from UpdateBars, which brings the mapping up to date itself.
    if (m_ignoringResize)
        return;
    RecalcScrollSize(m_scrollRect.TopLeft(), TRUE);
    OnZoomChange();
}

void T2DScrollView32::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    CPainterDC out(&painter);
    T2DDC dc(&out);
    // The whole client area is the paint rectangle, whatever part the event asks for.
    dc.SetPaintRect(GetClientRect());
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

void T2DScrollView32::wheelEvent(QWheelEvent* event)
{
    const QPointF p = event->position();
    UINT flags = 0;
    if (event->modifiers() & Qt::ControlModifier)
        flags |= 0x0008;  // MK_CONTROL
    if (event->modifiers() & Qt::ShiftModifier)
        flags |= 0x0004;  // MK_SHIFT
    // Qt reports 120 for one notch of a common wheel, so the hook receives notches: 1.0 for one
    // step, negative when the wheel turns back.
    OnMouseWheelDelta(flags, CPoint(int(p.x()), int(p.y())), float(event->angleDelta().y()) / 120.0f);
    event->accept();
}
