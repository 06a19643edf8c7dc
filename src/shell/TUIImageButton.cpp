/*
 * Draws a small image button and tracks the mouse for it without the base class's press and
 * release handling, so a mouse click ends in WM_COMMAND to the parent and not in a clicked()
 * signal. The press, move and release handlers and the hover timer change the state flags and ask
 * for a repaint; paintEvent turns those flags into the frame and image position.
 */
#include "shell/TUIImageButton.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

#include "platform/ui/CmdUI.h"
#include "platform/ui/TUIImageList.h"
#include "platform/ui/WindowMessage.h"

TUIImageButton::TUIImageButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // Hover is polled: the timer runs from the first paint on.
    m_hoverTimer.setInterval(100);
    connect(&m_hoverTimer, &QTimer::timeout, this, [this] { OnTimer(); });
}

BOOL TUIImageButton::Create(const QString& text, const RECT& rect, QWidget* pParent, UINT nID)
{
    setParent(pParent);
    setText(text);
    setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    TUISetDlgCtrlID(this, int(nID));
    show();
    return TRUE;
}

void TUIImageButton::OnTimer()
{
    // The global cursor position is mapped into the widget, so hover is found without enter and
    // leave events; a repaint follows only when the answer changes.
    const bool hover = rect().contains(mapFromGlobal(QCursor::pos()));
    if (hover != m_bHover) {
        m_bHover = hover;
        update();
    }
}

void TUIImageButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.fillRect(rect(), pal.color(QPalette::Button));
    const auto frame = [&](const QColor& topLeft, const QColor& bottomRight) {
        p.setPen(topLeft);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(bottomRight);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    };
    if (m_bPressedLook)
        frame(pal.color(QPalette::Dark), pal.color(QPalette::Light));
    else if (m_bHover && isEnabled())
        frame(pal.color(QPalette::Light), pal.color(QPalette::Dark));
    if (m_pImages) {
        const QIcon icon = m_pImages->GetIcon(m_nImage);
        // Centres the image: a 22 pixel wide button gives (22 - 16) / 2 = 3, moved to 4 while it
        // looks pressed.
        QPoint at((width() - 16) / 2, (height() - 16) / 2);
        if (m_bPressedLook)
            at += QPoint(1, 1);
        p.drawPixmap(at, icon.pixmap(16, 16, isEnabled() ? QIcon::Normal : QIcon::Disabled));
    }
    // Starting a running timer would restart its interval, so frequent repaints could hold off the
    // hover check.
    if (!m_hoverTimer.isActive())
        m_hoverTimer.start();
}

void TUIImageButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Tracking lasts until the left button is released, while the pressed look comes and goes as
    // the cursor crosses the edge.
    m_bTracking = true;
    m_bPressedLook = true;
    grabMouse();
    update();
}

void TUIImageButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bTracking)
        return;
    const bool inside = rect().contains(event->position().toPoint());
    if (inside != m_bPressedLook) {
        m_bPressedLook = inside;
        update();
    }
}

void TUIImageButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_bTracking || event->button() != Qt::LeftButton)
        return;
    m_bTracking = false;
    m_bPressedLook = false;
    releaseMouse();
    // Painted at once rather than queued, so the released look is on screen before the command
    // handler runs, however long that takes.
    repaint();
    SendMessageTo(parentWidget(), WM_COMMAND, MAKEWPARAM(TUIGetDlgCtrlID(this), 0), LPARAM(this));
}
