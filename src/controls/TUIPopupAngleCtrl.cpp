/*
 * Paints the dial into a cached image and copies that image to the window on paint events.
 * PaintRing rebuilds the image, ring first and pointer last, while DrawPointer changes only the
 * pointer's pixels in it. A drag runs from press to release: TrackTo erases the pointer, takes the
 * angle from the cursor and draws it again. Since erasing works from m_fAngle, code that changes
 * the angle must call DrawPointer(TRUE) before the change and DrawPointer(FALSE) after it.
 */
#include "controls/TUIPopupAngleCtrl.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "Libraries/General/AngleFunctions.h"
#include "platform/ui/WindowMessage.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

} // namespace

TUIPopupAngleCtrl::TUIPopupAngleCtrl(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TUIPopupAngleCtrl::resizeEvent(QResizeEvent*)
{
    PaintRing();
}

void TUIPopupAngleCtrl::PaintRing()
{
    m_image = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    const QColor face = palette().color(QPalette::Button);
    m_image.fill(face);
    const double cx = width() / 2.0, cy = height() / 2.0;
    const double outer = width() / 2.0, inner = outer - 4.0;
    for (int y = 0; y < m_image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(m_image.scanLine(y));
        for (int x = 0; x < m_image.width(); ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double dist = std::hypot(px - cx, py - cy);
            if (dist < inner - 1.0 || dist > outer)
                continue;
            // Shades the ring as if lit from the upper left. At 225 degrees d wraps to 0 and f is
            // 240 / 360 * 2 = 1.33; at 45 degrees d is 180 and f is 0.33. Factors above 1 are why
            // lit caps at 255.
            double d = AngleFromPoints(px, py, cx, cy) + 135.0;
            if (d >= 360.0)
                d -= 360.0;
            const double f = (240.0 - (d > 180.0 ? 360.0 - d : d)) / 360.0 * 2.0;
            const auto lit = [f](int c) { return std::min(255, int(c * f)); };
            int r = lit(face.red()), g = lit(face.green()), b = lit(face.blue());
            // Soft edges: blend with the face by the distance to the edge.
            double t = 1.0;
            // At width 48 outer is 24, so a pixel 23.75 from the centre gets t = 0.25, a quarter
            // of the shading.
            if (dist > outer - 1.0)
                t = outer - dist;
            else if (dist < inner)
                t = dist - (inner - 1.0);
            t = std::clamp(t, 0.0, 1.0);
            r = int(face.red() + (r - face.red()) * t);
            g = int(face.green() + (g - face.green()) * t);
            b = int(face.blue() + (b - face.blue()) * t);
            line[x] = qRgb(r, g, b);
        }
    }
    DrawPointer(FALSE);
}

void TUIPopupAngleCtrl::PointerCorners(QPointF corners[3]) const
{
    const double cx = width() / 2.0, cy = height() / 2.0;
    const double rad = m_fAngle * kPi / 180.0;
    const double r = width() / 2.0 - 8.0;
    const QPointF tip(cx + r * std::cos(rad), cy + r * std::sin(rad));
    corners[0] = tip;
    for (int k = 0; k < 2; ++k) {
        // The two rear corners lie 9 pixels from the tip, 40 degrees to either side of the line
        // back to the centre. At width 48 and angle 0 the tip is (40, 24) and they are near (33.1,
        // 29.8) and (33.1, 18.2).
        const double a = (m_fAngle - (k == 0 ? 220.0 : 140.0)) * kPi / 180.0;
        corners[k + 1] = tip + QPointF(9.0 * std::cos(a), 9.0 * std::sin(a));
    }
}

void TUIPopupAngleCtrl::DrawPointer(BOOL bErase)
{
    if (m_image.isNull())
        return;
    QPointF corners[3];
    PointerCorners(corners);
    QPainter p(&m_image);
    // Without antialiasing the erase fills the same pixels as the draw; blended edge pixels would
    // leave a trace of the old pointer.
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor face = palette().color(QPalette::Button);
    if (bErase) {
        p.setPen(face);
        p.setBrush(face);
    } else {
        p.setPen(palette().color(QPalette::Dark));
        p.setBrush(m_bDragging ? QColor(220, 205, 0) : QColor(Qt::black));
    }
    p.drawPolygon(corners, 3);
    update();
}

void TUIPopupAngleCtrl::paintEvent(QPaintEvent*)
{
    if (m_image.size() != size())
        PaintRing();
    QPainter(this).drawImage(0, 0, m_image);
}

void TUIPopupAngleCtrl::TrackTo(QPoint pt)
{
    DrawPointer(TRUE);
    m_fAngle = float(AngleFromPoints(pt.x(), pt.y(), width() / 2, height() / 2));
    DrawPointer(FALSE);
}

void TUIPopupAngleCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_bDragging = true;
    grabMouse();
    TrackTo(event->position().toPoint());
}

void TUIPopupAngleCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bDragging)
        return;
    TrackTo(event->position().toPoint());
    SendMessageTo(parentWidget(), WM_ANGLE_DRAGGING, 0, LPARAM(this));
}

void TUIPopupAngleCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_bDragging || event->button() != Qt::LeftButton)
        return;
    TrackTo(event->position().toPoint());
    // Cleared before the message, so the parent sees IsDragging() false when it handles
    // WM_ANGLE_RELEASED.
    m_bDragging = false;
    DrawPointer(FALSE);  // back to the resting colour
    releaseMouse();
    SendMessageTo(parentWidget(), WM_ANGLE_RELEASED, 0, LPARAM(this));
}
