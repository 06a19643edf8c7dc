/*
 * Turns the signals of registered controls into command notifications and routes them to handlers.
 * RegisterControl connects the signals, and nearly everything then passes through OnCmdMsg, which
 * tries the observing controllers, the dialog's own map and finally the default OK and Cancel
 * actions. Windows-style messages arrive as Qt events in event(), where WM_COMMAND joins the same
 * route. The item helpers find a control by id and mostly change it through CCmdUI, the object
 * that update-UI handlers also work with.
 */
#include "platform/ui/TUIDialog.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "platform/framework/MessageBox.h"
#include "platform/ui/TUIHelp.h"

TUIDialog::TUIDialog(UINT nIDTemplate, UINT nStyle, QWidget* pParent, UINT nHelpContext, BOOL bReflect)
    : CDialog(nIDTemplate, pParent),
      m_nStyle(nStyle),
      m_nHelpContext(nHelpContext),
      m_bReflect(bReflect)
{
    setObjectName(QStringLiteral("Dialog%1").arg(nIDTemplate));
}

TUIDialog::~TUIDialog()
{
    // Controls going away with the dialog (an edit losing the focus) must
    // not reach a half-destroyed dialog.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
}

void TUIDialog::OnHelp()
{
    if (m_nHelpContext != 0)
        TUIHelp::ShowContext(m_nHelpContext);
}

void TUIDialog::SetEmbedded(bool embedded)
{
    m_bEmbedded = embedded;
    // Changing the window flags hides a widget, so a dialog that is already visible must be shown
    // again afterwards.
    if (embedded)
        setWindowFlags(Qt::Widget);
}

// Call it once per control: a second call connects the signals again and each notification arrives
// twice. A control of another type gets its id but no notifications.
void TUIDialog::RegisterControl(QWidget* control, int nID)
{
    if (!control)
        return;
    TUISetDlgCtrlID(control, nID);
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        QObject::connect(button, &QAbstractButton::clicked, this, [this, nID] {
            if (nID == kHelpButtonId || nID == IDHELP)
                OnHelp();
            else
                ReflectControlNotify(nID, BN_CLICKED);
        });
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        // textChanged also fires when code sets the text, so an EN_CHANGE handler that writes to
        // its own edit is entered again.
        QObject::connect(edit, &QLineEdit::textChanged, this, [this, nID] { ReflectControlNotify(nID, EN_CHANGE); });
        QObject::connect(edit, &QLineEdit::editingFinished, this,
                         [this, nID] { ReflectControlNotify(nID, EN_KILLFOCUS); });
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // activated is raised by the user's choice only, not when code changes the current index.
        QObject::connect(combo, &QComboBox::activated, this, [this, nID] { ReflectControlNotify(nID, CBN_SELCHANGE); });
    } else if (auto* slider = qobject_cast<QAbstractSlider*>(control)) {
        QObject::connect(slider, &QAbstractSlider::valueChanged, this, [this, nID, slider](int value) {
            // Thumb track while dragged, thumb position otherwise.
            const UINT code = slider->isSliderDown() ? 5 : 4;
            const UINT msg = slider->orientation() == Qt::Horizontal ? WM_HSCROLL : WM_VSCROLL;
            // The code goes in the low word and the message in the high word: dragging a
            // horizontal slider gives 0x01140005. The position is passed as a pointer to a local,
            // valid only during the call.
            OnCmdMsg(UINT(nID), int(MAKELONG(code, msg)), &value, nullptr);
        });
    }
}

// The first taker ends the route, so a controller can keep a command from the dialog's own map. A
// non-null pHandlerInfo marks a query for a handler, not a real command.
BOOL TUIDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (m_bReflect && ReflectOnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (DispatchCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // OK and Cancel clicks nobody took end the dialog as the framework's
    // dialog does (an update-UI query is not a click).
    if (nCode == BN_CLICKED && !pHandlerInfo && (int(nID) == IDOK || int(nID) == IDCANCEL) && !m_bEmbedded) {
        if (int(nID) == IDOK)
            OnOK();
        else
            OnCancel();
        return TRUE;
    }
    return FALSE;
}

BOOL TUIDialog::ReflectControlNotify(int nID, int nCode)
{
    return OnCmdMsg(UINT(nID), nCode, nullptr, nullptr);
}

// The handler writes its answer through the pointer in info. The result stays 0 when nobody
// handles the notification.
LRESULT TUIDialog::SendNotify(NMHDR* pNMHDR)
{
    if (!pNMHDR)
        return 0;
    LRESULT result = 0;
    TUI_NOTIFY info{&result, pNMHDR};
    OnCmdMsg(UINT(pNMHDR->idFrom), int(MAKELONG(pNMHDR->code, WM_NOTIFY)), &info, nullptr);
    return result;
}

void TUIDialog::UpdateDialogControls(BOOL bDisableIfNoHndler)
{
    for (QWidget* w : findChildren<QWidget*>()) {
        const int id = TUIGetDlgCtrlID(w);
        // Labels and widgets without a positive id are left out, so bDisableIfNoHndler cannot grey
        // static text.
        if (id <= 0 || qobject_cast<QLabel*>(w))
            continue;
        CCmdUI state;
        state.m_nID = UINT(id);
        state.m_pOther = w;
        state.DoUpdate(this, bDisableIfNoHndler);
    }
}

bool TUIDialog::event(QEvent* event)
{
    if (event->type() == LumarboMessageEvent::EventType()) {
        auto* msg = static_cast<LumarboMessageEvent*>(event);
        if (msg->message() == WM_COMMAND) {
            // The low word of wParam is the control id and the high word the notification code, so
            // a wParam of 1 is a click on IDOK. The result is 0 when the command was handled and 1
            // when not.
            msg->SetResult(OnCmdMsg(LOWORD(msg->wParam()), int(HIWORD(msg->wParam())), nullptr, nullptr) ? 0 : 1);
            return true;
        }
        // Other messages go to the message map and count as consumed whether or not it has a
        // handler.
        m_messageMap.Dispatch(event);
        return true;
    }
    return CDialog::event(event);
}

void TUIDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        OnHelp();
        return;
    }
    // QDialog would close or press the default button on these keys. Ignoring the event passes it
    // to the parent widget instead.
    if (m_bEmbedded && (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
                        event->key() == Qt::Key_Enter)) {
        event->ignore();
        return;
    }
    CDialog::keyPressEvent(event);
}

void TUIDialog::SetDlgItemInt(int nID, int nValue, BOOL bSigned)
{
    // Unsigned output reinterprets the bits: -1 is shown as 4294967295, and GetDlgItemInt with
    // bSigned FALSE turns that text back into -1.
    const QString text = bSigned ? QString::number(nValue) : QString::number(uint(nValue));
    SetDlgItemText(nID, text.toUtf8().constData());
}

int TUIDialog::GetDlgItemInt(int nID, BOOL* pTrans, BOOL bSigned) const
{
    const QString text = QString::fromUtf8(GetDlgItemText(nID).GetString()).trimmed();
    bool ok = false;
    int value = 0;
    if (bSigned) {
        value = text.toInt(&ok);
    } else {
        const uint u = text.toUInt(&ok);
        value = int(u);
    }
    if (pTrans)
        *pTrans = ok ? TRUE : FALSE;
    // Text that is empty, not a number or out of range gives 0, so only pTrans tells it apart from
    // a real 0.
    return ok ? value : 0;
}

void TUIDialog::SetDlgItemText(int nID, LPCTSTR text)
{
    QWidget* w = GetDlgItem(nID);
    if (!w)
        return;
    CCmdUI state;
    state.m_nID = UINT(nID);
    state.m_pOther = w;
    state.SetText(text);
}

CString TUIDialog::GetDlgItemText(int nID) const
{
    QWidget* w = GetDlgItem(nID);
    QString text;
    // A combo gives its current text, and a widget of any other type its window title. An unknown
    // id gives an empty string.
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        text = edit->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        text = button->text();
    else if (auto* label = qobject_cast<QLabel*>(w))
        text = label->text();
    else if (auto* combo = qobject_cast<QComboBox*>(w))
        text = combo->currentText();
    else if (w)
        text = w->windowTitle();
    return CString(text.toUtf8().constData());
}

void TUIDialog::CheckDlgButton(int nID, UINT nCheck)
{
    QWidget* w = GetDlgItem(nID);
    if (!qobject_cast<QAbstractButton*>(w))
        return;
    CCmdUI state;
    state.m_nID = UINT(nID);
    state.m_pOther = w;
    state.SetCheck(int(nCheck));
}

UINT TUIDialog::IsDlgButtonChecked(int nID) const
{
    QWidget* w = GetDlgItem(nID);
    // The check box has to be tested first, since it is also a QAbstractButton and would lose its
    // third state there: 2 stands for partially checked. A missing control or one that is no
    // button counts as 0.
    if (auto* box = qobject_cast<QCheckBox*>(w))
        return box->checkState() == Qt::PartiallyChecked ? 2u : (box->isChecked() ? 1u : 0u);
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->isChecked() ? 1u : 0u;
    return 0;
}
