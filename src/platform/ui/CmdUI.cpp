/*
 * Applies the state a command's update handler asks for to an action or, when there is none, to a
 * widget, and stores command and control ids as dynamic properties on Qt objects. DoUpdate sends
 * the CCmdUI itself through the router; the handler calls Enable, SetCheck or SetText on it, and
 * DoUpdate then settles the enabled state if the handler left it open.
 */
#include "platform/ui/CmdUI.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVariant>
#include <QWidget>

namespace {

const char kCommandIdProperty[] = "lumarboCommandId";
const char kCtrlIdProperty[] = "lumarboCtrlId";

void CheckButton(QAbstractButton* button, int nCheck)
{
    if (auto* box = qobject_cast<QCheckBox*>(button); box && nCheck == 2) {
        if (!box->isTristate())
            box->setTristate(true);
        if (box->checkState() != Qt::PartiallyChecked)
            box->setCheckState(Qt::PartiallyChecked);
        return;
    }
    // Qt ignores setChecked on a button that is not checkable, so this has to come first.
    if (!button->isCheckable())
        button->setCheckable(true);
    if (button->isChecked() != (nCheck != 0))
        button->setChecked(nCheck != 0);
}

}  // namespace

void CCmdUI::Enable(BOOL bOn)
{
    if (m_pAction) {
        // BOOL is an integer: without the conversion a value such as 2 would differ from true and
        // cause a needless call each time.
        if (m_pAction->isEnabled() != bool(bOn))
            m_pAction->setEnabled(bOn);
    } else if (m_pOther) {
        if (m_pOther->isEnabled() != bool(bOn))
            m_pOther->setEnabled(bOn);
    }
    // Set even when the state was already right, because DoUpdate reads it as "the handler has
    // decided".
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck)
{
    if (m_pAction) {
        if (!m_pAction->isCheckable())
            m_pAction->setCheckable(true);
        if (m_pAction->isChecked() != (nCheck != 0))
            m_pAction->setChecked(nCheck != 0);
    } else if (auto* button = qobject_cast<QAbstractButton*>(m_pOther)) {
        CheckButton(button, nCheck);
    }
}

void CCmdUI::SetRadio(BOOL bOn)
{
    SetCheck(bOn ? 1 : 0);
}

void CCmdUI::SetText(LPCTSTR lpszText)
{
    const QString text = QString::fromUtf8(lpszText ? lpszText : "");
    if (m_pAction) {
        if (m_pAction->text() != text)
            m_pAction->setText(text);
        return;
    }
    if (!m_pOther)
        return;
    if (auto* edit = qobject_cast<QLineEdit*>(m_pOther)) {
        if (edit->text() != text)
            edit->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(m_pOther)) {
        if (button->text() != text)
            button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(m_pOther)) {
        // Texts set at run time may name files: shown as typed, never as markup.
        label->setTextFormat(Qt::PlainText);
        if (label->text() != text)
            label->setText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(m_pOther)) {
        if (combo->isEditable() && combo->currentText() != text)
            combo->setEditText(text);
    } else if (m_pOther->windowTitle() != text) {
        m_pOther->setWindowTitle(text);
    }
}

BOOL CCmdUI::DoUpdate(TUICmdRouter* pTarget, BOOL bDisableIfNoHndler)
{
    // Id 0 and ids whose low word is 0xFFFF are not routed; the element stays as it is and counts
    // as handled.
    if (!pTarget || m_nID == 0 || LOWORD(m_nID) == 0xFFFF)
        return TRUE;
    // Cleared for each update, so a decision made for an earlier element does not carry over when
    // the object is reused.
    m_bEnableChanged = FALSE;
    const BOOL handled = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    if (bDisableIfNoHndler && !m_bEnableChanged) {
        // Passing info makes this a probe, so the command does not run. A handler that only calls
        // SetCheck thus still gets its element enabled if the command has a handler, and disabled
        // if not.
        AFX_CMDHANDLERINFO info;
        Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
    return handled;
}

void TUISetCommandId(QObject* object, UINT nID)
{
    if (object)
        object->setProperty(kCommandIdProperty, QVariant::fromValue<uint>(nID));
}

UINT TUIGetCommandId(const QObject* object)
{
    if (!object)
        return 0;
    const QVariant v = object->property(kCommandIdProperty);
    return v.isValid() ? v.toUInt() : 0;
}

void TUISetDlgCtrlID(QWidget* widget, int nID)
{
    if (widget)
        widget->setProperty(kCtrlIdProperty, QVariant::fromValue<int>(nID));
}

int TUIGetDlgCtrlID(const QWidget* widget)
{
    if (!widget)
        return 0;
    const QVariant v = widget->property(kCtrlIdProperty);
    return v.isValid() ? v.toInt() : 0;
}
