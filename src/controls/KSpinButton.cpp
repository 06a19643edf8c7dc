/*
 * Steps a buddy edit up or down while the left button is held. A press picks the direction, steps
 * once and starts the timer; each step goes through OnChildNotify to the buddy's OnSpin. The
 * release passes through event first, so the buddy hears the end of the scroll before
 * mouseReleaseEvent stops the timer and clears the direction.
 */
#include "controls/KSpinButton.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include "controls/EditUnit.h"

namespace {

enum : UINT { SB_LINEUP = 0, SB_LINEDOWN = 1, SB_ENDSCROLL = 8 };
// Held for one second, the button steps at 0 ms, at 400 ms and then every 80 ms up to 960 ms, nine
// steps in all.
constexpr int kFirstRepeatMs = 400;
constexpr int kRepeatMs = 80;

} // namespace

CKSpinButton::CKSpinButton(QWidget* parent) : QWidget(parent)
{
    // A click must not take the focus from the edit, which would otherwise get a focus-out in the
    // middle of a spin.
    setFocusPolicy(Qt::NoFocus);
    resize(sizeHint());
    QObject::connect(&m_repeat, &QTimer::timeout, this, [this] {
        // Shortens the wait after the first timeout; the next press sets the long one again.
        m_repeat.setInterval(kRepeatMs);
        Step();
    });
}

BOOL CKSpinButton::OnChildNotify(int nCode, int nDelta, int nNewPos)
{
    if (nCode != UDN_DELTAPOS)
        return FALSE;
    // The buddy is not owned, so it must be reset before the edit is deleted. The position may be
    // negative and wraps in the cast to UINT.
    if (m_pBuddy)
        m_pBuddy->OnSpin(nDelta > 0 ? SB_LINEDOWN : SB_LINEUP, UINT(nNewPos), this);
    return TRUE;
}

void CKSpinButton::PreTranslateMessage(QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_pBuddy)
        m_pBuddy->OnSpin(SB_ENDSCROLL, 0, this);
}

bool CKSpinButton::event(QEvent* event)
{
    PreTranslateMessage(event);
    return QWidget::event(event);
}

void CKSpinButton::Step()
{
    if (m_nPressed == 0)
        return;
    m_nPos += m_nPressed;
    OnChildNotify(UDN_DELTAPOS, m_nPressed, m_nPos);
}

void CKSpinButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    m_nPressed = event->position().y() < height() / 2.0 ? -1 : 1;
    update();
    Step();
    m_repeat.start(kFirstRepeatMs);
}

void CKSpinButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_repeat.stop();
    m_nPressed = 0;
    update();
}

void CKSpinButton::paintEvent(QPaintEvent*)
{
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    const QPalette& pal = palette();
    image.fill(pal.color(QPalette::Button));
    {
        // The inner block ends this painter before the image is drawn to the widget.
        QPainter p(&image);
        const int w = width();
        const int h = height();
        const int half = h / 2;
        auto drawHalf = [&](QRect r, bool pressed, bool up) {
            // A raised (or, held, sunken) 3-D box around an arrow.
            p.setPen(pressed ? pal.color(QPalette::Dark) : pal.color(QPalette::Light));
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.setPen(pressed ? pal.color(QPalette::Light) : pal.color(QPalette::Dark));
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomRight());
            const QPoint c = r.center() + (pressed ? QPoint(1, 1) : QPoint(0, 0));
            const int d = up ? -1 : 1;
            QPolygon arrow;
            // The tip lies two pixels from the centre and the base one pixel the other way; a held
            // half shifts the arrow by (1, 1).
            arrow << QPoint(c.x() - 3, c.y() - d) << QPoint(c.x() + 3, c.y() - d) << QPoint(c.x(), c.y() + 2 * d);
            p.setPen(Qt::NoPen);
            p.setBrush(isEnabled() ? pal.color(QPalette::ButtonText) : pal.color(QPalette::Dark));
            p.drawPolygon(arrow);
        };
        drawHalf(QRect(0, 0, w, half), m_nPressed < 0, true);
        drawHalf(QRect(0, half, w, h - half), m_nPressed > 0, false);
    }
    QPainter(this).drawImage(0, 0, image);
}
