/*
 * Adds a list of lights to a 32-bit bitmap and lets them be edited by handles over the preview.
 * Process runs the lights in list order, and ApplyLight adds each to what the earlier ones left.
 * HandlesOf turns a light into window points, which DrawOverlay paints and HitTest compares with
 * the mouse. A press on a handle fixes the light and the kind of drag, moves write into that
 * LightSource, and the release asks for a new preview. Lights are stored in document pixels, so
 * Process subtracts the layer position and the mouse code undoes zoom and origin.
 */
#include "effects/core/ImageLightingFilter.h"

#include "Libraries/General/AngleFunctions.h"

#include <QCursor>
#include <QGuiApplication>

#include <algorithm>
#include <climits>
#include <cmath>

#include "document/Layer.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiConstants.h"
#include "platform/gdi/GdiObjects.h"
#include "raster/LockedBitmap.h"

IMPLEMENT_DYNAMIC(ImageLightingFilter, ImageFilter)

namespace {

// Adds a times the colour to a channel and cuts the sum to a byte: a 125, colour 0.5 and v 100
// give 162.5, stored as 162.
uint8_t Channel(float a, float colour, uint8_t v)
{
    const float f = a * colour + float(v);
    // Written as a negation so that a NaN also ends as 0 and never reaches the cast to int.
    if (!(f > 0.0f))
        return 0;
    return f >= 255.0f ? 255 : uint8_t(int(f));
}

struct Handles {
    CPoint p, d, s1, s2;
};

// Angles start straight down and grow towards the right, hence sine for x and cosine for y. A
// light at (100, 50) with length 80 and direction 0, at zoom 2 and origin 0, has p at (200, 100)
// and d at (200, 260). s1 and s2 lie half the spread to either side of d.
Handles HandlesOf(const LightSource& l, int originX, int originY, float zoom, float perDegree)
{
    Handles h;
    h.p = CPoint(int(float(l.x) * zoom + float(originX)), int(float(l.y) * zoom + float(originY)));
    const float len = l.length * zoom;
    const auto at = [&](float degrees) {
        const float r = degrees * perDegree;
        return CPoint(int(float(h.p.x) + len * std::sin(r)), int(float(h.p.y) + len * std::cos(r)));
    };
    h.d = at(l.direction);
    h.s1 = at(l.direction - l.spread / 2.0f);
    h.s2 = at(l.direction + l.spread / 2.0f);
    return h;
}

bool Hits(CPoint handle, CPoint point)
{
    // PtInRect leaves out the right and bottom edges, so +7 makes the target reach 6 pixels each
    // way, the size of the yellow frame in DrawOverlay.
    return CRect(handle.x - 6, handle.y - 6, handle.x + 7, handle.y + 7).PtInRect(point);
}

}  // namespace

ImageLightingFilter::ImageLightingFilter()
{
    m_strName = "Lighting Effects Filter";
    m_nHelpContext = 101;
}

// The override cursor belongs to the whole application and would outlast a filter destroyed while
// it is shown.
ImageLightingFilter::~ImageLightingFilter() { ShowHandleCursor(false); }

LightSource* ImageLightingFilter::GetLight(int index) const
{
    // Null for any index out of range, which covers the -1 that stands for no selection.
    return index >= 0 && index < GetLightCount() ? m_lights[size_t(index)].get() : nullptr;
}

LightSource* ImageLightingFilter::GetSelectedLight() const { return GetLight(m_nSelected); }

LightSource* ImageLightingFilter::AddLight(int x, int y)
{
    auto light = std::make_unique<LightSource>();
    // With lights present but none selected, the first one is the model. The position is
    // overwritten below in every case.
    if (const LightSource* selected = GetSelectedLight())
        *light = *selected;
    else if (!m_lights.empty())
        *light = *m_lights.front();
    light->x = x;
    light->y = y;
    m_lights.push_back(std::move(light));
    m_nSelected = GetLightCount() - 1;
    // The list owns the light through a unique_ptr, so this pointer survives growth of the vector
    // but not the light's deletion.
    return m_lights.back().get();
}

void ImageLightingFilter::DeleteSelectedLight()
{
    if (!GetSelectedLight())
        return;
    m_lights.erase(m_lights.begin() + m_nSelected);
    // Gives -1 once the list is empty, which GetSelectedLight turns into null.
    m_nSelected = GetLightCount() - 1;
}

void ImageLightingFilter::Notify(unsigned message) const
{
    // Calling an empty std::function would throw, so without a handler the message is dropped.
    if (m_ownerMessage)
        m_ownerMessage(message);
}

void ImageLightingFilter::ShowHandleCursor(bool on)
{
    // Qt keeps override cursors on a stack. Acting only on a change pairs each push with one pop,
    // however often mouse moves call this. Without a GUI application there is no cursor to set,
    // and the flag stays as it was.
    if (on == m_bHandleCursor || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    m_bHandleCursor = on;
    if (on)
        QGuiApplication::setOverrideCursor(Qt::SizeAllCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void ImageLightingFilter::ApplyLight(const LightSource& light, int cx, int cy, const CRect& rect,
                                     LockedBitmap* bitmap, int* progress)
{
    // A light shorter than a pixel lights nothing (a candle would divide
    // 0 by 0).
    if (!(light.length >= 1.0f))
        return;
    const int r = int(std::min(light.length, float(INT_MAX / 2)));
    const float rf = float(r);
    // Only pixels in both the bitmap and the rectangle are visited.
    CRect area(cx - r, cy - r, cx + r, cy + r);
    if (!area.IntersectRect(area, rect) ||
        !area.IntersectRect(area, CRect(0, 0, bitmap->GetWidth(), bitmap->GetHeight()))) {
        // A light wholly outside still counts its 2 * r rows, as Process included them in the
        // bar's total.
        if (progress) {
            *progress += 2 * r;
            ImageFilter::SetProgress(*progress);
        }
        return;
    }
    const int stride = GetSurfaceStride(&bitmap->surface);
    std::vector<float> table;
    // Fall-off by whole pixels of distance, computed once per light: with r 80 and intensity 250,
    // entry 48 is 32 / 80 * 2 * 250 = 200.
    if (light.type == LightSource::Spot) {
        table.resize(size_t(r));
        for (int i = 0; i < r; ++i)
            table[size_t(i)] = (rf - float(i)) / rf * 2.0f * light.intensity;
    }
    for (int y = area.top; y < area.bottom; ++y) {
        const int dy = y - cy;
        uint8_t* row = bitmap->pixels + ptrdiff_t(y) * stride;
        for (int x = area.left; x < area.right; ++x) {
            const int dx = x - cx;
            const float d = std::sqrt(float(dx * dx + dy * dy));
            float a;
            if (light.type == LightSource::Candle) {
                if (!(d <= rf))
                    continue;
                // Linear from the centre to the rim: r 80, d 40 and intensity 250 give 0.5 * 250 +
                // 1 = 126.
                a = (rf - d) / rf * light.intensity + 1.0f;
            } else if (light.type == LightSource::Spot) {
                // Strictly less, unlike the candle: int(d) is an index into the table of r entries
                // and must stay below r.
                if (!(d < rf))
                    continue;
                float v = std::fabs(AngleBetweenPoints(float(x), float(y), float(cx), float(cy)) - light.direction);
                // Takes the short way round: 350 and 10 degrees differ by 340, which folds to 20.
                if (v > 180.0f)
                    v = 360.0f - v;
                // The lit patch is an ellipse in angle and distance. u is 1 at the cone's edge; w0
                // is 0 at 60% of the reach, -1.2 at the source and 0.8 at the far end, so the
                // first tenth of the reach stays unlit. With spread 60, r 80 and intensity 250, a
                // pixel 15 degrees off at d 48 has u 0.5, w0 0 and b 0.5, hence a = 0.5 * 200 + 1
                // = 101.
                const float u = v / light.spread * 2.0f;
                const float w0 = (d / rf - 0.6f) * 2.0f;
                const float b = std::fabs(std::sqrt(u * u + w0 * w0));
                // The negated test also skips a NaN, which a zero spread gives on the axis (0 /
                // 0).
                if (!(b < 1.0f))
                    continue;
                a = (1.0f - b) * table[size_t(int(d))] + 1.0f;
            } else {
                continue;
            }
            uint8_t* p = row + ptrdiff_t(x) * 4;
            // Bytes are in blue, green, red order; the fourth is left as it is.
            p[0] = Channel(a, light.blue, p[0]);
            p[1] = Channel(a, light.green, p[1]);
            p[2] = Channel(a, light.red, p[2]);
        }
        if (progress)
            ImageFilter::SetProgress(++*progress);
    }
    // Counts the rows that were clipped away: r 80 with 100 rows visited adds the other 60 here.
    if (progress) {
        *progress += 2 * r - area.Height();
        ImageFilter::SetProgress(*progress);
    }
}

void ImageLightingFilter::Process(int left, int top, int right, int bottom, LockedBitmap* bitmap)
{
    // A mask being edited has one byte a pixel: lights are for colours.
    if (!bitmap || !bitmap->pixels || bitmap->surface.bitsPerPixel != 32)
        return;
    ImageFilterWaitCursor wait;
    // Summed in 64 bits, since several long lights together could exceed an int; the sum is cut to
    // int range for the bar.
    long long total = 0;
    for (const auto& light : m_lights)
        total += (long long)std::clamp(light->length * 2.0f, 0.0f, float(INT_MAX / 4));
    // A zero total shows an empty bar instead of dividing by it.
    ShowProgress(int(std::clamp<long long>(total, 1, INT_MAX)));
    const CPoint offset = m_pSourceLayer ? m_pSourceLayer->GetPosition() : CPoint(0, 0);
    int progress = 0;
    // Order can matter because channels are cut to 0..255 after each light: 200 + 126 - 100 gives
    // 155, but 200 - 100 + 126 gives 226.
    for (m_nIteration = 0; m_nIteration < GetLightCount(); ++m_nIteration) {
        const LightSource& light = *m_lights[size_t(m_nIteration)];
        ApplyLight(light, light.x - offset.x, light.y - offset.y, CRect(left, top, right, bottom), bitmap, &progress);
    }
    EndProgress();
}

void ImageLightingFilter::DrawOverlay(CDC* dc, int originX, int originY, float zoom)
{
    if (!dc)
        return;
    CPen dotted(PS_DOT, 1, RGB(0, 0, 0));
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    CPen yellow(PS_SOLID, 1, RGB(255, 255, 0));
    CBrush white(RGB(255, 255, 255));
    const int saved = dc->SaveDC();
    // With a black pen this mode inverts what lies beneath, so the guide lines show on dark and
    // light areas alike.
    dc->SetROP2(R2_NOTXORPEN);
    dc->SelectObject(&dotted);
    dc->SelectStockObject(NULL_BRUSH);
    for (int i = 0; i < GetLightCount(); ++i) {
        const LightSource& l = *m_lights[size_t(i)];
        const Handles h = HandlesOf(l, originX, originY, zoom, 0.017453292f);
        if (l.type == LightSource::Candle) {
            dc->MoveTo(h.p);
            dc->LineTo(h.d);
        } else {
            dc->MoveTo(h.p);
            dc->LineTo(h.s1);
            dc->MoveTo(h.p);
            dc->LineTo(h.s2);
            // Measured from the rounded handle points, so the arc runs through the direction
            // handle.
            const int rx = h.d.x - h.p.x, ry = h.d.y - h.p.y;
            const int radius = int(std::sqrt(float(rx * rx + ry * ry)));
            // GDI arcs run counterclockwise by default, as the angles here do on screen, so s1 to
            // s2 sweeps through d. Swapped ends would draw the rest of the circle.
            dc->Arc(h.p.x - radius, h.p.y - radius, h.p.x + radius, h.p.y + radius, h.s1.x, h.s1.y, h.s2.x, h.s2.y);
        }
    }
    // Handles get a second pass in plain copy mode, so they are opaque and lie above the lines of
    // every light.
    dc->SetROP2(R2_COPYPEN);
    for (int i = 0; i < GetLightCount(); ++i) {
        const LightSource& l = *m_lights[size_t(i)];
        const Handles h = HandlesOf(l, originX, originY, zoom, 0.017453292f);
        std::vector<CPoint> points{h.p, h.d};
        if (l.type == LightSource::Spot) {
            points.push_back(h.s1);
            points.push_back(h.s2);
        }
        for (const CPoint& pt : points) {
            // Selected anew for each handle, as the frame of a selected light leaves the yellow
            // pen and the null brush in place.
            dc->SelectObject(&black);
            dc->SelectObject(&white);
            dc->Rectangle(pt.x - 3, pt.y - 3, pt.x + 4, pt.y + 4);
            if (i == m_nSelected) {
                dc->SelectObject(&yellow);
                dc->SelectStockObject(NULL_BRUSH);
                dc->Rectangle(pt.x - 6, pt.y - 6, pt.x + 7, pt.y + 7);
            }
        }
    }
    // Must run before the local pens and brush are destroyed, as they may still be selected.
    dc->RestoreDC(saved);
}

// Searches by kind of handle first and by light second: where handles overlap, any position handle
// beats a spread handle, and that beats a direction handle. Within a kind the lowest index wins.
// On a miss light is set to -1.
ImageLightingFilter::Handle ImageLightingFilter::HitTest(CPoint point, int originX, int originY, float zoom,
                                                         int& light) const
{
    const int n = GetLightCount();
    for (light = 0; light < n; ++light)
        if (Hits(HandlesOf(*m_lights[size_t(light)], originX, originY, zoom, 0.017452778f).p, point))
            return PositionHandle;
    for (light = 0; light < n; ++light) {
        const Handles h = HandlesOf(*m_lights[size_t(light)], originX, originY, zoom, 0.017452778f);
        if (Hits(h.s1, point) || (m_lights[size_t(light)]->type == LightSource::Spot && Hits(h.s2, point)))
            return SpreadHandle;
    }
    for (light = 0; light < n; ++light)
        if (Hits(HandlesOf(*m_lights[size_t(light)], originX, originY, zoom, 0.017452778f).d, point))
            return DirectionHandle;
    light = -1;
    return NoHandle;
}

int ImageLightingFilter::OnPreviewMouseDown(CImagePreviewWnd* window, int x, int y, int originX, int originY,
                                            float zoom)
{
    int light = -1;
    const Handle hit = HitTest(CPoint(x, y), originX, originY, zoom, light);
    if (hit == NoHandle)
        return 0;
    // A further press during a drag is still consumed, but it changes neither the light nor the
    // kind of drag.
    if (!m_bDragging) {
        if (m_pOwner)
            m_pOwner->CapturePreviewMouse(window);
        ShowHandleCursor(true);
        m_bDragPosition = hit == PositionHandle;
        m_bDragSpread = hit == SpreadHandle;
        m_bDragDirection = hit == DirectionHandle;
        m_nDragLight = light;
        m_nSelected = light;
        m_ptPress = CPoint(x, y);
        m_bDragging = true;
        if (m_pOwner)
            m_pOwner->RedrawPreview();
    }
    // The dialog shows the light just picked.
    Notify(kOwnerUpdate);
    return 1;
}

int ImageLightingFilter::OnPreviewMouseMove(CImagePreviewWnd*, int x, int y, int originX, int originY, float zoom)
{
    if (!(zoom > 0.0f))
        return 0;
    if (!m_bDragging) {
        int light = -1;
        ShowHandleCursor(HitTest(CPoint(x, y), originX, originY, zoom, light) != NoHandle);
        return 0;
    }
    // The light may have been deleted since the press, so the index is checked on each move.
    LightSource* l = GetLight(m_nDragLight);
    if (!l)
        return 0;
    // Window to document pixels: x 250, origin 50 and zoom 2 give 125 - 25 = 100.
    const int mx = int(float(x) / zoom) - int(float(originX) / zoom);
    const int my = int(float(y) / zoom) - int(float(originY) / zoom);
    if (m_bDragPosition) {
        l->x = mx;
        l->y = my;
    } else if (m_bDragDirection) {
        l->direction = AngleBetweenPoints(float(mx), float(my), float(l->x), float(l->y));
        const double dx = double(mx) - l->x, dy = double(my) - l->y;
        // Held to what an int pixel count can hold.
        l->length = float(std::min(std::sqrt(dx * dx + dy * dy), double(INT_MAX / 4)));
    } else if (m_bDragSpread) {
        // Only the distance from the axis counts, so either edge handle sets the whole cone. The
        // half angle is held to 5..80, a spread of 10..160, which also keeps ApplyLight's divisor
        // above zero.
        float v = std::fabs(AngleBetweenPoints(float(mx), float(my), float(l->x), float(l->y)) - l->direction);
        if (v > 180.0f)
            v = 360.0f - v;
        l->spread = 2.0f * std::clamp(v, 5.0f, 80.0f);
    }
    if (m_pOwner)
        m_pOwner->RedrawPreview();
    return 1;
}

int ImageLightingFilter::OnPreviewMouseUp(CImagePreviewWnd*, int, int, int, int, float)
{
    if (!m_bDragging)
        return 0;
    if (m_pOwner)
        m_pOwner->ReleasePreviewMouse();
    ShowHandleCursor(false);
    // State is cleared before the owner is told. The release point is not used: the light stays
    // where the last move put it.
    m_bDragging = m_bDragPosition = m_bDragDirection = m_bDragSpread = false;
    Notify(kOwnerUpdate);
    if (m_pOwner)
        m_pOwner->RequestPreview();
    return 1;
}
