/*
 * Shows eight arrows around the middle of the window and turns a mouse drag into a direction from
 * 0 to 7. The strip order, the layout in paintEvent and DirectionFromPoint must keep the same
 * clockwise numbering from the top. Press and moves only change the stored direction; the parent
 * hears of it at the release.
 */
#include "controls/TUIDirectionCtrl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

#include <cmath>

#include "platform/ui/CmdUI.h"
#include "platform/ui/WindowMessage.h"
#include "controls/ColourAngle.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

} // namespace

TUIDirectionCtrl::TUIDirectionCtrl(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    CreateImageLists(DrawArrowStrip(false), DrawArrowStrip(true));
}

// If the unselected strip fails, the selected one is not attempted.
BOOL TUIDirectionCtrl::CreateImageLists(UINT nIDUnselected, UINT nIDSelected)
{
    return m_unselected.Create(nIDUnselected, 16, 16, RGB(255, 0, 255)) &&
           m_selected.Create(nIDSelected, 16, 16, RGB(255, 0, 255));
}

BOOL TUIDirectionCtrl::CreateImageLists(const QImage& unselected, const QImage& selected)
{
    return m_unselected.Create(unselected, 16, 16, RGB(255, 0, 255)) &&
           m_selected.Create(selected, 16, 16, RGB(255, 0, 255));
}

QImage TUIDirectionCtrl::DrawArrowStrip(bool bSelected)
{
    QImage strip(16 * 8, 16, QImage::Format_RGB32);
    strip.fill(QColor(255, 0, 255));
    QPainter p(&strip);
    // Smoothed edges would blend with the magenta, miss the mask colour and leave a pink fringe.
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor fill = bSelected ? QColor(200, 0, 0) : QColor(64, 64, 64);
    for (int i = 0; i < 8; ++i) {
        p.save();
        // Moves the origin to the middle of cell i, so the arrow turns in place. With y pointing
        // down, positive angles turn clockwise: cell 2 is centred at x = 40 and points right.
        p.translate(16 * i + 8, 8);
        p.rotate(45.0 * i);
        // An arrow pointing up: head and shaft.
        const QPolygonF arrow({QPointF(0, -7), QPointF(6, -1), QPointF(2, -1), QPointF(2, 6), QPointF(-2, 6),
                               QPointF(-2, -1), QPointF(-6, -1)});
        p.setPen(Qt::black);
        p.setBrush(fill);
        p.drawPolygon(arrow);
        p.restore();
    }
    return strip;
}

void TUIDirectionCtrl::SetDirection(int nDirection)
{
    // Wraps instead of clamping: 8 becomes 0 and -1 becomes 7.
    m_nDirection = nDirection & 7;
    update();
}

int TUIDirectionCtrl::DirectionFromPoint(QPoint pt) const
{
    const float a = WrapDegrees(
        180.0f - (AngleBetweenPoints(float(pt.x()), float(pt.y()), float(width() / 2), float(height() / 2)) - 22.0f));
    // Each direction covers 45 degrees: 100 gives 2 and 350 gives 7. The mask turns a quotient of
    // 8 into 0.
    return int(a / 45.0f) & 7;
}

void TUIDirectionCtrl::paintEvent(QPaintEvent*)
{
    // A window of zero size would give a null image, on which no painter can start.
    QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(palette().color(QPalette::Button));
    {
        QPainter p(&image);
        const int a = width() / 2, b = height() / 2;
        for (int i = 0; i < 8; ++i) {
            const double angle = (-90.0 + 45.0 * i) * kPi / 180.0;
            // The top-left corner of a 16-pixel image: the radius is a - 8, and the offset is the
            // centre a less half an image. In a 64 by 64 window direction 0 goes to (24, 0) and
            // direction 2 to (48, 24).
            const QPoint at(int(std::cos(angle) * (a - 8) + a - 8), int(std::sin(angle) * (b - 8) + b - 8));
            if (i == m_nDirection) {
                p.drawPixmap(at, m_selected.GetPixmap(i));
            } else {
                p.setOpacity(0.5);
                p.drawPixmap(at, m_unselected.GetPixmap(i));
                p.setOpacity(1.0);
            }
        }
    }
    QPainter(this).drawImage(0, 0, image);
}

void TUIDirectionCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_bDragging = true;
    // With the grab, moves outside the window still arrive and keep changing the direction.
    grabMouse();
    SetDirection(DirectionFromPoint(event->position().toPoint()));
}

void TUIDirectionCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bDragging)
        SetDirection(DirectionFromPoint(event->position().toPoint()));
}

void TUIDirectionCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_bDragging || event->button() != Qt::LeftButton)
        return;
    // The drag is ended before the parent is told, so a handler that opens another window finds
    // the mouse released.
    m_bDragging = false;
    releaseMouse();
    SendMessageTo(parentWidget(), WM_COMMAND, MAKEWPARAM(TUIGetDlgCtrlID(this), 0), LPARAM(this));
}
