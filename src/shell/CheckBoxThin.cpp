/*
 * Draws a small framed check box and reports a left press to its parent as WM_COMMAND, with its id
 * in wParam and itself in lParam. Unchecking the neighbours is left to the parent.
 */
#include "shell/CheckBoxThin.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "platform/ui/CmdUI.h"
#include "platform/ui/WindowMessage.h"

CCheckBoxThin::CCheckBoxThin(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
}

void CCheckBoxThin::paintEvent(QPaintEvent*)
{
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(palette().color(QPalette::Highlight));
    QPainter p(&image);
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    p.fillRect(inside, palette().color(QPalette::Base));
    if (isChecked()) {
        // The check mark, a pixel right and down of the centre.
        const QRectF r = QRectF(inside.translated(1, 1)).adjusted(1.5, 1.5, -1.5, -1.5);
        // For an 11 x 11 box the mark runs from (3.5, 6.8) down to (5.78, 9.5) and up to (9.5,
        // 3.5).
        QPainterPath mark;
        mark.moveTo(r.left(), r.top() + r.height() * 0.55);
        mark.lineTo(r.left() + r.width() * 0.38, r.bottom());
        mark.lineTo(r.right(), r.top());
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette().color(QPalette::Text), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(mark);
    }
    p.end();
    QPainter(this).drawImage(0, 0, image);
}

void CCheckBoxThin::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // This sets rather than toggles, so pressing a checked box keeps it checked. The state is set
    // before the message, so the parent already sees it.
    setChecked(true);
    repaint();
    SendMessageTo(parentWidget(), WM_COMMAND, MAKEWPARAM(TUIGetDlgCtrlID(this), 0), LPARAM(this));
}

void CCheckBoxThin::mouseReleaseEvent(QMouseEvent*) {}

// Qt's default would treat a double click as another press and send the command twice.
void CCheckBoxThin::mouseDoubleClickEvent(QMouseEvent*) {}
