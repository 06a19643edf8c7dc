/*
 * Keeps the visible part of an image, its zoom and its scroll bars in step inside a scroll area.
 * The shared state is m_visibleRect, in image units, from which the two transforms and the bars
 * are derived. Zoom, resolution, bar mode and size changes go through RecalcLayout, and movement
 * goes through ScrollBy. Both place the origin with PlaceOrigin, then call UpdateTransforms and
 * UpdateBars and end in the OnZoomChanged hook. While m_bFit is set, a resize, a new image
 * rectangle or a new resolution fits the whole image again.
 */
#include "shell/KScrollView.h"

#include <algorithm>
#include <cstdint>

#include <QPainter>
#include <QResizeEvent>

#include "platform/framework/MulDiv.h"
#include "platform/gdi/ImageDC.h"

namespace {

int MulDivF(int n, const CFraction& f)
{
    // Image units to screen pixels: 100 at 3/2 gives 150, and DivF takes 150 back to 100.
    return MulDiv(n, f.GetNumerator(), f.GetDenominator());
}

// Length in image units of n screen pixels at scale f.
int DivF(int n, const CFraction& f)
{
    return MulDiv(n, f.GetDenominator(), f.GetNumerator());
}

CFraction Clamp(const CFraction& v, const CFraction& lo, const CFraction& hi)
{
    if (v.Compare(lo) < 0)
        return lo;
    if (v.Compare(hi) > 0)
        return hi;
    return v;
}

CFraction Min(const CFraction& a, const CFraction& b)
{
    return b.Compare(a) < 0 ? b : a;
}

// Rounds an origin to whole screen pixels at scale f, counted from start.
int SnapToPixels(int v, int start, const CFraction& f)
{
    // Goes to pixels and back: at scale 1/4 from start 0, an origin of 9 is 2 whole pixels and
    // returns as 8.
    return start + DivF(MulDivF(v - start, f), f);
}

// The visible origin on one axis: centred when the whole image fits, else
// kept inside the image and on whole pixels.
int PlaceOrigin(int v, int imageStart, int imageExtent, int visibleExtent, const CFraction& scale)
{
    // An image of 100 in a view of 300 gets the origin 50 - 150 = -100, leaving 100 units free on
    // both sides. Origins before the image start are therefore normal.
    if (visibleExtent >= imageExtent)
        return SnapToPixels(imageStart + imageExtent / 2 - visibleExtent / 2, imageStart, scale);
    // The last origin that still fills the view: 700 for an image of 1000 and a view of 300.
    const int last = imageStart + imageExtent - visibleExtent;
    v = std::clamp(v, imageStart, last);
    // Clamped again because snapping can move the origin past a limit; the image's edge takes
    // precedence over whole pixels.
    return std::clamp(SnapToPixels(v, imageStart, scale), imageStart, last);
}

}  // namespace

CKScrollView::CKScrollView(QWidget* parent) : T2DScrollArea(parent) {}

CKScrollView::~CKScrollView() = default;

// ---- zoom

void CKScrollView::SetZoomLimits(int minNumerator, int maxNumerator, int denominator)
{
    if (denominator <= 0)
        return;
    // Sets the limits and leaves the current zoom alone; SetZoomLimitsForImage also applies them.
    m_minZoom = CFraction(minNumerator, denominator);
    m_maxZoom = CFraction(maxNumerator, denominator);
}

void CKScrollView::SetZoomLimitsForImage(int minNumerator, int maxNumerator, int denominator, int imageWidth,
                                         int imageHeight)
{
    if (denominator <= 0)
        return;
    m_minZoom = CFraction(minNumerator, denominator);
    CFraction maxZoom(maxNumerator, denominator);
    // The zoom at which the image would reach 2^31 - 1 screen pixels; an
    // empty side sets no bound.
    const CSize dpi = GetDisplayDpi();
    const int s = m_nScreenResolution;
    auto bound = [&](int extent, int displayDpi) {
        if (extent <= 0 || displayDpi <= 0)
            return;
        // On screen a side takes extent * zoom * dpi / s pixels, so the limit is (2^31 - 1) * s /
        // (extent * dpi). With no resolution set it is (2^31 - 1) / extent, or about 214748 for a
        // side of 10000. The products are formed in 64 bits.
        CFraction limit;
        if (s > 0)
            limit.SetFrom64(int64_t(2147483647) * s, int64_t(extent) * displayDpi);
        else
            limit.SetFrom64(2147483647, extent);
        maxZoom = Min(maxZoom, limit);
    };
    bound(imageWidth, dpi.cx);
    bound(imageHeight, dpi.cy);
    m_maxZoom = maxZoom;
    // Lays out again only if the new limits changed the zoom.
    if (ClampZoom())
        RecalcLayout();
}

bool CKScrollView::ClampZoom()
{
    // The axes are clamped separately; the result tells the caller whether a new layout is due.
    const CFraction x = Clamp(m_zoomX, m_minZoom, m_maxZoom);
    const CFraction y = Clamp(m_zoomY, m_minZoom, m_maxZoom);
    if (x == m_zoomX && y == m_zoomY)
        return false;
    m_zoomX = x;
    m_zoomY = y;
    return true;
}

void CKScrollView::SetZoom(int numerator, int denominator)
{
    if (denominator <= 0 || numerator <= 0)
        return;
    const CFraction z = Clamp(CFraction(numerator, denominator), m_minZoom, m_maxZoom);
    if (z.Compare(m_zoomX) == 0 && z.Compare(m_zoomY) == 0)
        return;
    m_zoomX = m_zoomY = z;
    // A zoom chosen by number ends fitting, so later resizes keep it.
    m_bFit = FALSE;
    RecalcLayout();
}

int CKScrollView::ScaleToView(int length) const
{
    // Uses the bare zoom, without the display resolution factor that GetScaleX and GetScaleY add.
    return std::min(MulDivF(length, m_zoomX), MulDivF(length, m_zoomY));
}

void CKScrollView::ZoomToRect(const CRect& rect, BOOL)
{
    if (rect.IsRectEmpty())
        return;
    // Zooming to exactly the image rectangle is what turns fitting on; another rectangle turns it
    // off.
    const bool whole = rect == m_imageRect;
    CSize client = GetClientSizeNoBars();
    // A part of the image will need the bars; the whole image will not.
    if (!whole)
        client -= GetScrollBarSize();
    if (client.cx <= 0 || client.cy <= 0)
        return;

    const CSize dpi = GetDisplayDpi();
    const int s = m_nScreenResolution;
    auto axisZoom = [&](int clientExtent, int rectExtent, int displayDpi) {
        // The inverse of GetScaleX. A client of 800 over a rectangle of 400 gives 2 without a
        // resolution. With 300 dots per inch on a 96 dpi display it gives 800 * 300 / (400 * 96) =
        // 6.25, which GetScaleX turns back into 2.
        CFraction z;
        if (s > 0 && displayDpi > 0)
            z.SetFrom64(int64_t(clientExtent) * s, int64_t(rectExtent) * displayDpi);
        else
            z.SetFrom64(clientExtent, rectExtent);
        return z;
    };
    // The smaller axis zoom lets the rectangle fit both ways, unless the limits change it.
    const CFraction z = Clamp(Min(axisZoom(client.cx, rect.Width(), dpi.cx), axisZoom(client.cy, rect.Height(), dpi.cy)),
                              m_minZoom, m_maxZoom);
    m_bFit = whole ? TRUE : FALSE;
    if (z.Compare(m_zoomX) != 0 || z.Compare(m_zoomY) != 0) {
        m_zoomX = m_zoomY = z;
        RecalcLayout();
    }
    // Comes after RecalcLayout, since the distance is measured from the visible rectangle at the
    // new zoom. PlaceOrigin still applies, so a rectangle near the image's edge may not end up at
    // the top left.
    ScrollBy(rect.left - m_visibleRect.left, rect.top - m_visibleRect.top, TRUE);
    // Tells the hook even when neither zoom nor position changed. The hook can run several times
    // in one call, as RecalcLayout and ScrollBy call it too.
    OnZoomChanged();
}

bool CKScrollView::ComputeFitZoom(CSize docSize, CSize reference, int startZoom, int* zoom, CSize* shown)
{
    if (docSize.cx <= 0 || docSize.cy <= 0 || reference.cx <= 0 || reference.cy <= 0 || startZoom <= 0)
        return false;
    int z = startZoom;
    CSize size = docSize;
    // The smallest whole divisor that brings both sides below the reference. For 2000 x 1500 in
    // 800 x 600 it is 3, so a start zoom of 1000 becomes 333 and the size 666 x 500. A document
    // exactly as large as the reference gets 2.
    const int n = std::max(docSize.cy / reference.cy + 1, docSize.cx / reference.cx + 1);
    if (n > 1) {
        z /= n;
        size = CSize(docSize.cx / n, docSize.cy / n);
    }
    // Zoom is in thousandths here. Only enlargement is applied to the size: 300 x 200 at 2000 is
    // shown as 600 x 400.
    if (z > 1000)
        size = CSize(MulDiv(size.cx, z, 1000), MulDiv(size.cy, z, 1000));
    if (zoom)
        *zoom = z;
    if (shown)
        *shown = size;
    return true;
}

// ---- settings

void CKScrollView::SetImageRect(const CRect& rect)
{
    if (rect == m_imageRect)
        return;
    m_imageRect = rect;
    if (m_bFit)
        ZoomToRect(m_imageRect, TRUE);
    else
        RecalcLayout();
}

void CKScrollView::SetScreenResolution(int dotsPerInch)
{
    // 0 is allowed and means that one image pixel at zoom 1 is one screen pixel.
    if (dotsPerInch == m_nScreenResolution || dotsPerInch < 0)
        return;
    m_nScreenResolution = dotsPerInch;
    if (m_bFit)
        ZoomToRect(m_imageRect, TRUE);
    else
        RecalcLayout();
}

void CKScrollView::SetScrollBarModes(int horizontal, int vertical)
{
    if (horizontal == m_nBarModeX && vertical == m_nBarModeY)
        return;
    m_nBarModeX = horizontal;
    m_nBarModeY = vertical;
    RecalcLayout();
}

// ---- layout

CFraction CKScrollView::GetScaleX() const
{
    CFraction f = m_zoomX;
    const int dpi = GetDisplayDpi().cx;
    // Zoom 1 then means physical size: at 300 dots per inch on a 96 dpi display, 300 image pixels
    // take 96 screen pixels.
    if (m_nScreenResolution > 0 && dpi > 0)
        f.Multiply(CFraction(dpi, m_nScreenResolution));
    return f;
}

CFraction CKScrollView::GetScaleY() const
{
    CFraction f = m_zoomY;
    const int dpi = GetDisplayDpi().cy;
    if (m_nScreenResolution > 0 && dpi > 0)
        f.Multiply(CFraction(dpi, m_nScreenResolution));
    return f;
}

CSize CKScrollView::GetClientSizeNoBars() const
{
    const CRect client = GetClientRect();
    CRect margins;
    GetRulerMargins(&margins);
    CSize size(client.Width() - margins.left, client.Height() - margins.top);
    const CSize bars = GetScrollBarSize();
    // Adds back the room of the bars now shown, so the layout can decide afresh whether they are
    // needed. The vertical bar costs width and the horizontal one height.
    if (GetBarStateY().shown)
        size.cx += bars.cx;
    if (GetBarStateX().shown)
        size.cy += bars.cy;
    return size;
}

void CKScrollView::RecalcLayout(CPoint anchor)
{
    if (m_imageRect.IsRectEmpty())
        return;
    CSize client = GetClientSizeNoBars();
    // A minimised window has no room to lay anything out in.
    if (client.cx <= 0 || client.cy <= 0)
        return;
    const CFraction sx = GetScaleX(), sy = GetScaleY();
    const int imageW = m_imageRect.Width(), imageH = m_imageRect.Height();
    const CSize bars = GetScrollBarSize();

    CSize visible;
    bool barX = false, barY = false;
    // A bar takes room and can make the other one necessary. Take a client of 500 x 400, bars of
    // 16 and an image of 490 x 410 at scale 1. The first pass adds the vertical bar, the width
    // drops to 484, and the second adds the horizontal one. Bars are only added, so the loop ends,
    // and its last pass computes the visible size for the final client.
    for (;;) {
        // At least one unit, so that the visible rectangle is not empty even at a very high zoom.
        visible = CSize(std::max(1, DivF(client.cx, sx)), std::max(1, DivF(client.cy, sy)));
        const bool needX = m_nBarModeX == BAR_ALWAYS || (m_nBarModeX == BAR_WHEN_NEEDED && visible.cx < imageW);
        const bool needY = m_nBarModeY == BAR_ALWAYS || (m_nBarModeY == BAR_WHEN_NEEDED && visible.cy < imageH);
        bool changed = false;
        // A bar that would leave no client room is left out, whatever the mode says.
        if (needX && !barX && client.cy > bars.cy) {
            barX = changed = true;
            client.cy -= bars.cy;
        }
        if (needY && !barY && client.cx > bars.cx) {
            barY = changed = true;
            client.cx -= bars.cx;
        }
        if (!changed)
            break;
    }

    int x = m_visibleRect.left, y = m_visibleRect.top;
    if (anchor != m_visibleRect.TopLeft() && !m_visibleRect.IsRectEmpty()) {
        // Zoom about the anchor: it keeps the screen position it had.
        const CPoint p = m_imageToScreen.MapPoint(anchor.x, anchor.y);
        CRect margins;
        GetRulerMargins(&margins);
        // An anchor at 100 that was 100 pixels from the left at scale 1 gives x = 100 - 50 = 50 at
        // scale 2, which puts it at (100 - 50) * 2 = 100 pixels again. PlaceOrigin may still shift
        // it near the image's edges.
        x = anchor.x - DivF(p.x - margins.left, sx);
        y = anchor.y - DivF(p.y - margins.top, sy);
    }
    x = PlaceOrigin(x, m_imageRect.left, imageW, visible.cx, sx);
    y = PlaceOrigin(y, m_imageRect.top, imageH, visible.cy, sy);
    m_visibleRect = CRect(x, y, x + visible.cx, y + visible.cy);
    // Transforms and bars are both read from m_visibleRect, so they follow its update.
    UpdateTransforms();
    UpdateBars();
    InvalidateClient();
    OnZoomChanged();
}

void CKScrollView::UpdateTransforms()
{
    CRect margins;
    GetRulerMargins(&margins);
    const CFraction sx = GetScaleX(), sy = GetScaleY();
    const double fx = double(sx.GetNumerator()) / double(sx.GetDenominator());
    const double fy = double(sy.GetNumerator()) / double(sy.GetDenominator());
    // Screen = margin + scale * (image - visible origin), so the visible origin lands just inside
    // the ruler margins.
    m_imageToScreen.SetCoefficients(float(fx), 0.0f, margins.left - fx * m_visibleRect.left, 0.0f, float(fy),
                                    margins.top - fy * m_visibleRect.top);
    // The inverse is renewed together with it, since mouse positions and scroll distances are
    // converted through it.
    m_imageToScreen.Invert(m_screenToImage);
}

void CKScrollView::UpdateBars()
{
    SetBars(ComputeBar(m_visibleRect.left, m_imageRect.left, m_imageRect.Width(), m_visibleRect.Width(), m_nBarModeX),
            ComputeBar(m_visibleRect.top, m_imageRect.top, m_imageRect.Height(), m_visibleRect.Height(), m_nBarModeY));
}

// ---- scrolling

BOOL CKScrollView::ScrollBy(int dx, int dy, BOOL update)
{
    if (m_imageRect.IsRectEmpty() || m_visibleRect.IsRectEmpty())
        return FALSE;
    const CFraction sx = GetScaleX(), sy = GetScaleY();
    int x = m_visibleRect.left, y = m_visibleRect.top;
    // An axis with no movement keeps its origin untouched, without being centred or snapped again.
    // The sum is made in 64 bits, so a huge distance stops at the limits instead of wrapping.
    if (dx != 0)
        x = PlaceOrigin(int(std::clamp<int64_t>(int64_t(x) + dx, INT32_MIN, INT32_MAX)), m_imageRect.left,
                        m_imageRect.Width(), m_visibleRect.Width(), sx);
    if (dy != 0)
        y = PlaceOrigin(int(std::clamp<int64_t>(int64_t(y) + dy, INT32_MIN, INT32_MAX)), m_imageRect.top,
                        m_imageRect.Height(), m_visibleRect.Height(), sy);
    // At the image's edge PlaceOrigin can cancel the whole movement; FALSE tells the caller that
    // nothing moved.
    if (x == m_visibleRect.left && y == m_visibleRect.top)
        return FALSE;

    // Both points go through the old transform, so their difference is the movement in screen
    // pixels. This must precede UpdateTransforms.
    const CPoint before = m_imageToScreen.MapPoint(m_visibleRect.left, m_visibleRect.top);
    const CPoint after = m_imageToScreen.MapPoint(x, y);
    const CSize pixels(after.x - before.x, after.y - before.y);
    m_visibleRect.OffsetRect(x - m_visibleRect.left, y - m_visibleRect.top);
    UpdateTransforms();
    UpdateBars();
    if (update) {
        const auto blittable = [](int d) { return d >= -kMaxBlitScroll && d < kMaxBlitScroll; };
        // The contents move against the origin: going right in the image shifts the pixels left.
        // Longer distances than kMaxBlitScroll are repainted in full.
        if (m_bBlitScroll && blittable(pixels.cx) && blittable(pixels.cy))
            ScrollClient(-pixels.cx, -pixels.cy);
        else
            InvalidateClient();
    }
    // The hook also runs for plain scrolling, not just for a change of zoom.
    OnZoomChanged();
    return TRUE;
}

void CKScrollView::ScrollToPoint(int x, int y)
{
    const CPoint centre = m_visibleRect.CenterPoint();
    // Asks for the point in the centre; near the image's edges ScrollBy stops short of that.
    ScrollBy(x - centre.x, y - centre.y, TRUE);
}

void CKScrollView::GetScrollSizes(CSize* page, CSize* line) const
{
    ComputeSteps(m_visibleRect.Size(), page, line);
}

BOOL CKScrollView::OnScroll(UINT code, UINT position, BOOL doScroll)
{
    CSize page, line;
    GetScrollSizes(&page, &line);
    // Thumb positions run from 0 to kBarRange over the whole image, so half the range stands for
    // the middle of the image.
    const int pos = int(std::min<UINT>(position, kBarRange));
    auto target = [&](UINT request, int current, int pageD, int lineD, int imageStart, int imageExtent,
                      int visibleExtent) {
        switch (request) {
        // At least one unit, as a step can come out as 0 when few image units are visible.
        case SB_LINEUP: return current - std::max(1, lineD);
        case SB_LINEDOWN: return current + std::max(1, lineD);
        case SB_PAGEUP: return current - std::max(1, pageD);
        case SB_PAGEDOWN: return current + std::max(1, pageD);
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: return imageStart + MulDiv(pos, imageExtent, kBarRange);
        case SB_TOP: return imageStart;
        case SB_BOTTOM: return imageStart + imageExtent - visibleExtent;
        // Other codes keep the current origin, giving a distance of 0 on that axis.
        default: return current;
        }
    };
    // The low byte of code carries the horizontal request and the next byte the vertical one; both
    // share the one position.
    const int x = target(code & 0xFF, m_visibleRect.left, page.cx, line.cx, m_imageRect.left, m_imageRect.Width(),
                         m_visibleRect.Width());
    const int y = target((code >> 8) & 0xFF, m_visibleRect.top, page.cy, line.cy, m_imageRect.top,
                         m_imageRect.Height(), m_visibleRect.Height());
    const BOOL moved = ScrollBy(x - m_visibleRect.left, y - m_visibleRect.top, doScroll);
    if (moved && doScroll)
        viewport()->update();
    return moved;
}

BOOL CKScrollView::OnScrollBy(CSize size, BOOL doScroll)
{
    // The size arrives in screen pixels, while ScrollBy works in image units.
    const CSize d = m_screenToImage.MapDelta(size.cx, size.cy);
    return ScrollBy(d.cx, d.cy, doScroll);
}

// ---- geometry

CRect CKScrollView::GetCanvasScreenRect() const
{
    CRect r = GetClientRect();
    CRect margins;
    GetRulerMargins(&margins);
    r.left += margins.left;
    r.top += margins.top;
    return r;
}

CRect CKScrollView::GetObjectScreenRect(const RECT* screenRect) const
{
    // Without a rectangle the answer is the whole visible area, in image units.
    if (screenRect)
        return m_screenToImage.MapRect(*screenRect);
    return m_visibleRect;
}

CRect CKScrollView::CalcWindowRect(const CRect& client, BOOL outside) const
{
    CRect r = client;
    if (!outside)
        return r;
    CRect margins;
    GetRulerMargins(&margins);
    r.right += margins.left;
    r.bottom += margins.top;
    const CSize bars = GetScrollBarSize();
    // Judges the bars from the zoomed image against the given client: 500 pixels in a client 400
    // wide add the horizontal bar's height at the bottom. The room one bar takes is not counted
    // against the other.
    const int zoomedW = MulDivF(m_imageRect.Width(), GetScaleX());
    const int zoomedH = MulDivF(m_imageRect.Height(), GetScaleY());
    if (m_nBarModeX == BAR_ALWAYS || (m_nBarModeX == BAR_WHEN_NEEDED && zoomedW > client.Width()))
        r.bottom += bars.cy;
    if (m_nBarModeY == BAR_ALWAYS || (m_nBarModeY == BAR_WHEN_NEEDED && zoomedH > client.Height()))
        r.right += bars.cx;
    return r;
}

// ---- hooks

void CKScrollView::OnUpdate(CView*, LPARAM, CObject*) { InvalidateClient(); }
// The hooks here are defaults for derived views: no ruler margins, nothing done on a zoom change
// and nothing drawn.
void CKScrollView::GetRulerMargins(CRect* margins) const { *margins = CRect(0, 0, 0, 0); }
void CKScrollView::OnZoomChanged() {}
void CKScrollView::OnDraw(CDC*) {}

CSize CKScrollView::GetDisplayDpi() const
{
    // At least 1, because the value is used as a factor in divisors.
    return CSize(std::max(1, logicalDpiX()), std::max(1, logicalDpiY()));
}

// ---- Qt events

void CKScrollView::resizeEvent(QResizeEvent* event)
{
    T2DScrollArea::resizeEvent(event);
    // Showing or hiding bars resizes the view from within a layout; without this return the layout
    // would start itself again.
    if (IsApplyingBars())
        return;
    if (m_bFit)
        ZoomToRect(m_imageRect, TRUE);
    else
        RecalcLayout();
}

void CKScrollView::paintEvent(QPaintEvent*)
{
    // In a Qt scroll area, painting goes to the viewport, not to the widget itself.
    QPainter painter(viewport());
    CPainterDC dc(&painter);
    OnDraw(&dc);
}
