/*
 * Paints two horizontal colour bars, one column at a time, through a helper that asks a callback
 * for the colour at each x. The first bar shows the spectrum after an adjustment, or a single hue
 * from dark to light when colorizing. The second shows the plain spectrum, altered only where its
 * partner bar accepts the column's hue.
 */
#include "controls/TUIHSVBarWnd.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <functional>

#include "platform/ui/CmdUI.h"
#include "platform/ui/WindowMessage.h"
#include "controls/ColourAngle.h"
#include "controls/TUISelectBarWnd.h"

namespace {

float Unit(float v) { return std::clamp(v, 0.0f, 1.0f); }

QImage Columns(const QWidget* bar, const std::function<COLORREF(int)>& colour)
{
    QImage image(bar->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    for (int x = 0; x < image.width(); ++x) {
        const COLORREF c = colour(x);
        const QRgb rgb = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
        for (int y = 0; y < image.height(); ++y)
            reinterpret_cast<QRgb*>(image.scanLine(y))[x] = rgb;
    }
    return image;
}

} // namespace

TUIHSVBarWnd::TUIHSVBarWnd(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

void TUIHSVBarWnd::SetAdjustment(int nHue, int nSaturation, int nLightness)
{
    m_fHue = float(nHue);
    // An adjustment of 0 means full saturation and lightness 0.5. Saturation -255 gives 0, and
    // positive values exceed 1 until Unit clamps them; lightness -256 gives 0 and 256 gives 1.
    m_fSaturation = float(nSaturation) / 255.0f + 1.0f;
    m_fLightness = float(nLightness) / 512.0f + 0.5f;
    update();
}

void TUIHSVBarWnd::SetColorize(BOOL bColorize)
{
    m_bColorize = bColorize;
    update();
}

COLORREF TUIHSVBarWnd::ColumnColour(int x) const
{
    // Columns draws at least one column even for an empty bar, so the divisor must not be 0.
    const int w = std::max(1, width());
    if (m_bColorize)
        return HslToRgb(WrapDegrees(m_fHue * 255.0f / 360.0f), 1.0f, Unit(float(x) / float(w)));
    // In a bar 200 wide, x = 50 stands for 90 degrees; a hue adjustment of 30 shows 120 there.
    return HslToRgb(WrapDegrees(360.0f * float(x) / float(w) + m_fHue), Unit(m_fSaturation), Unit(m_fLightness));
}

void TUIHSVBarWnd::paintEvent(QPaintEvent*)
{
    QPainter(this).drawImage(0, 0, Columns(this, [this](int x) { return ColumnColour(x); }));
}

void TUIHSVBarWnd::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pt = event->position().toPoint();
    // The point stays in this bar's coordinates, and wParam carries no button state.
    SendMessageTo(parentWidget(), WM_MOUSEMOVE, 0, MAKELPARAM(pt.x(), pt.y()));
}

TUIHSVSelectBarWnd::TUIHSVSelectBarWnd(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TUIHSVSelectBarWnd::SetHSV(int nHue, int nSaturation, int nValue)
{
    // Hue arrives on a scale of 255 to the full circle: 85 gives 120 degrees.
    m_fHue = float(nHue) / 255.0f * 360.0f;
    m_fSaturation = float(nSaturation) / 255.0f;
    m_fValue = float(nValue) / 255.0f;
    update();
}

COLORREF TUIHSVSelectBarWnd::ColumnColour(int x) const
{
    const int w = std::max(1, width());
    const float hue = 360.0f * float(x) / float(w);
    // With hue, saturation and value all 0 this yields saturation 1 and lightness 0.5, the same as
    // outside the range. Without a partner the whole bar stays plain.
    if (m_pPartner && m_pPartner->HitTestRange(hue, 0.0f))
        return HslToRgb(WrapDegrees(hue + m_fHue), Unit(m_fSaturation + 1.0f), Unit(m_fValue * 0.5f + 0.5f));
    return HslToRgb(hue, 1.0f, 0.5f);
}

void TUIHSVSelectBarWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Qt does not erase an opaque widget, so even the hidden state has to fill the window.
    if (m_bHidden) {
        p.fillRect(rect(), palette().color(QPalette::Button));
        return;
    }
    p.drawImage(0, 0, Columns(this, [this](int x) { return ColumnColour(x); }));
}
