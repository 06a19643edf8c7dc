/*
 * Draws a hue and lightness field and turns pointer positions on it into colours for two handlers.
 * Painting and picking both work inside a one pixel border. A press grabs the mouse and sets a
 * tracking flag, which sends later moves to the pick handler instead of the hover handler.
 */
#include "shell/ColourSwatchWnd.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "controls/ColourAngle.h"

CColourSwatchWnd::CColourSwatchWnd(QWidget* parent) : QWidget(parent)
{
    // Without this Qt reports moves only while a button is down, and hovering would preview
    // nothing.
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    // Qt then skips the background fill, so paintEvent has to cover the whole widget, border
    // included.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

std::optional<COLORREF> CColourSwatchWnd::ColourAt(int x, int y, int width, int height)
{
    // The lightness step divides by height - 1 and the hue by the width.
    if (height < 2 || width <= 0)
        return std::nullopt;
    // A drag can leave the widget; clamping gives it the nearest edge colour. At 360 by 101, point
    // (120, 50) gives hue 120 and lightness 0.5.
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return HslToRgb(float(x) / float(width) * 360.0f, 1.0f, 1.0f - float(y) / float(height - 1));
}

COLORREF CColourSwatchWnd::PaintedColour(int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    // Dividing by the full height keeps the last row off black: lightness 0.01 at row 99 of 100,
    // where ColourAt gives 0.
    return HslToRgb(float(x) / float(width) * 360.0f, 1.0f, 1.0f - float(y) / float(height));
}

void CColourSwatchWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    const QRect inner = r.adjusted(1, 1, -1, -1);
    const int w = inner.width(), h = inner.height();
    QImage image(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
    for (int y = 0; y < h; y += 2)
        for (int x = 0; x < w; x += 2) {
            const COLORREF c = PaintedColour(x, y, w, h);
            const QRgb rgb = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
            // One conversion serves a 2 by 2 block, cut short at an odd edge.
            for (int dy = 0; dy < 2 && y + dy < h; ++dy)
                for (int dx = 0; dx < 2 && x + dx < w; ++dx)
                    image.setPixel(x + dx, y + dy, rgb);
        }
    if (w > 0 && h > 0)
        p.drawImage(inner.topLeft(), image);
    // Sunken: shadow top-left, highlight bottom-right.
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

void CColourSwatchWnd::Pick(const QPoint& at, int button)
{
    const auto colour = ColourAt(at.x() - 1, at.y() - 1, width() - 2, height() - 2);
    if (colour && m_onPick)
        m_onPick(*colour, button);
}

void CColourSwatchWnd::mousePressEvent(QMouseEvent* event)
{
    const bool left = event->button() == Qt::LeftButton;
    const bool right = event->button() == Qt::RightButton;
    // A second button pressed during a drag is ignored, so the two flags are not set together.
    if ((!left && !right) || IsTracking())
        return;
    (left ? m_bLeftTracking : m_bRightTracking) = true;
    grabMouse();
    Pick(event->position().toPoint(), left ? 0 : 1);
}

void CColourSwatchWnd::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (IsTracking()) {
        Pick(at, m_bLeftTracking ? 0 : 1);
        return;
    }
    if (const auto colour = ColourAt(at.x() - 1, at.y() - 1, width() - 2, height() - 2); colour && m_onHover)
        m_onHover(*colour);
}

void CColourSwatchWnd::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing the other button leaves the drag and the grab in place.
    if ((event->button() == Qt::LeftButton && m_bLeftTracking) ||
        (event->button() == Qt::RightButton && m_bRightTracking)) {
        m_bLeftTracking = m_bRightTracking = false;
        releaseMouse();
    }
}
