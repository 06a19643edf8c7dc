/*
 * Runs a one-slider popup that holds the mouse from opening until the first press. That press
 * either goes on to the slider, starting a drag, or cancels the dialog. The slider's messages come
 * back through event(), which repacks them for the owner and ends the dialog on the final
 * position.
 */
#include "shell/SliderPopupDialog.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include "platform/framework/MessageBox.h"
#include "platform/ui/WindowMessage.h"
#include "controls/SliderCtrlEx.h"

CSliderPopupDialog::CSliderPopupDialog(QWidget* pOwner) : CDialog(IDD, pOwner), m_pOwner(pOwner)
{
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
}

BOOL CSliderPopupDialog::OnInitDialog()
{
    // Kept on the screen the rectangle is mostly on.
    QRect rc = m_rcWindow;
    if (QScreen* screen = QGuiApplication::screenAt(rc.center()) ? QGuiApplication::screenAt(rc.center())
                                                                    : QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        if (rc.right() > avail.right())
            rc.moveRight(avail.right());
        // With available x from 0 to 1919, a popup spanning 1850 to 1949 has just moved to 1820 to
        // 1919; the vertical axis works alike. Left and top are tested last, so a popup larger
        // than the screen keeps its top left corner visible.
        if (rc.bottom() > avail.bottom())
            rc.moveBottom(avail.bottom());
        if (rc.left() < avail.left())
            rc.moveLeft(avail.left());
        if (rc.top() < avail.top())
            rc.moveTop(avail.top());
    }
    setGeometry(rc);
    m_pSlider = new CSliderCtrlEx(this);
    // Reads rect(), so the popup's geometry must be set first; a 100 x 24 popup gives a 96 x 20
    // slider.
    m_pSlider->setGeometry(rect().adjusted(kInset, kInset, -kInset, -kInset));
    RegisterControl(m_pSlider, kSliderId);
    m_pSlider->SetPosAndRedraw(m_nInitialPos);
    m_pSlider->show();
    // The grab brings presses outside the popup here too, which is how they can close it.
    grabMouse();
    return TRUE;
}

bool CSliderPopupDialog::event(QEvent* e)
{
    if (e->type() == LumarboMessageEvent::EventType()) {
        auto* msg = static_cast<LumarboMessageEvent*>(e);
        if (msg->message() == WM_HSCROLL && msg->lParam() == LPARAM(m_pSlider)) {
            const int code = LOWORD(msg->wParam());
            const int pos = m_pSlider->GetPos();
            // The low word carries the code and the high word the position, so 16 bits of position
            // get through. The sender is given as this popup, not the slider.
            if (code == TB_THUMBTRACK || code == TB_THUMBPOSITION)
                PostMessageTo(m_pOwner, WM_HSCROLL, MAKEWPARAM(code, pos), LPARAM(this));
            if (code == TB_THUMBPOSITION)
                EndDialog(IDOK);
            msg->SetResult(0);
            return true;
        }
    }
    return CDialog::event(e);
}

void CSliderPopupDialog::mousePressEvent(QMouseEvent* event)
{
    // Released on either path, since the slider gets no mouse events of its own while the popup
    // holds the grab.
    releaseMouse();
    const QRect inner = rect().adjusted(kInset, kInset, -kInset, -kInset);
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton && inner.contains(at) && m_pSlider) {
        // One press-drag-release on the slider sets the value and closes.
        QMouseEvent press(QEvent::MouseButtonPress, m_pSlider->mapFrom(this, event->position()),
                          event->globalPosition(), event->button(), event->buttons(), event->modifiers());
        QCoreApplication::sendEvent(m_pSlider, &press);
        return;
    }
    EndDialog(IDCANCEL);
}
