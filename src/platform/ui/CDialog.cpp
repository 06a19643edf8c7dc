/*
 * Moves values between a dialog's members and its controls and decides when the dialog may close.
 * Running or showing the dialog leads to InitDialog, whose OnInitDialog loads the controls; OnOK
 * runs the same DoDataExchange in the saving direction and closes only if it succeeds. The DDX
 * functions go through PrepareCtrl first, so the exchange knows which control a later Fail should
 * focus. Fail throws, which skips the remaining exchanges, and UpdateData turns that into FALSE.
 */
#include "platform/ui/CDialog.h"
#include "platform/ui/TUIAccessibleNames.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QLineEdit>
#include <QShowEvent>
#include <QTextEdit>

#include "platform/framework/Exception.h"
#include "platform/framework/MessageBox.h"
#include "platform/ui/CmdUI.h"

CDataExchange::CDataExchange(CDialog* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd)
{
}

QWidget* CDataExchange::PrepareCtrl(int nIDC)
{
    QWidget* control = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(nIDC) : nullptr;
    // Stored even when null: after a lookup that finds nothing, Fail throws without focusing an
    // earlier control.
    m_pLastControl = control;
    return control;
}

QWidget* CDataExchange::PrepareEditCtrl(int nIDC) { return PrepareCtrl(nIDC); }

void CDataExchange::PrepareCtrl(QWidget* control) { m_pLastControl = control; }

void CDataExchange::Fail()
{
    if (m_bSaveAndValidate && m_pLastControl) {
        m_pLastControl->setFocus(Qt::OtherFocusReason);
        // A compound control such as a spin box holds its edit as a child, so the edit is also
        // looked for below the control.
        if (auto* edit = qobject_cast<QLineEdit*>(m_pLastControl))
            edit->selectAll();
        else if (auto* edit = m_pLastControl->findChild<QLineEdit*>())
            edit->selectAll();
    }
    AfxThrowUserException();
}

CDialog::CDialog(UINT nIDTemplate, QWidget* pParent) : QDialog(pParent), m_nIDTemplate(nIDTemplate) {}

CDialog::~CDialog() = default;

INT_PTR CDialog::DoModal()
{
    // Loads the controls before exec shows the dialog; the InitDialog call from showEvent then
    // returns at once.
    InitDialog();
    return exec();
}

void CDialog::EndDialog(int nResult) { done(nResult); }

void CDialog::InitDialog()
{
    if (m_bInitialized)
        return;
    // Set before OnInitDialog runs, so that an override which shows the dialog does not start a
    // second initialization through showEvent.
    m_bInitialized = true;
    OnInitDialog();
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    // An exchange that shows a message can bring focus changes that ask
    // for another exchange; the one running answers for both.
    if (m_bInUpdate)
        return TRUE;
    m_bInUpdate = true;
    CDataExchange dx(this, bSaveAndValidate);
    BOOL ok = TRUE;
    try {
        DoDataExchange(&dx);
    } catch (const CUserException&) {
        // Nothing is rolled back: members whose exchange ran before the failing one keep their new
        // values.
        ok = FALSE;
    }
    m_bInUpdate = false;
    return ok;
}

void CDialog::RegisterControl(QWidget* control, int nID)
{
    if (!control)
        return;
    TUISetDlgCtrlID(control, nID);
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        if (nID == IDOK)
            QObject::connect(button, &QAbstractButton::clicked, this, [this] { OnOK(); });
        else if (nID == IDCANCEL)
            QObject::connect(button, &QAbstractButton::clicked, this, [this] { OnCancel(); });
    }
}

QWidget* CDialog::GetDlgItem(int nID) const
{
    // The search is recursive, so controls inside group boxes are found too. A widget without an
    // id reads as 0, so looking up 0 returns the first such child.
    for (QWidget* w : findChildren<QWidget*>())
        if (TUIGetDlgCtrlID(w) == nID)
            return w;
    return nullptr;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // Calls the base done directly: accept is overridden to come back to OnOK and would recurse
    // without end.
    QDialog::done(IDOK);
}

void CDialog::OnCancel() { QDialog::done(IDCANCEL); }

void CDialog::accept() { OnOK(); }

void CDialog::reject() { OnCancel(); }

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::showEvent(QShowEvent* event)
{
    // A spontaneous show comes from the window system, for instance when a minimized window is
    // restored, and must not reload the controls.
    if (!event->spontaneous())
        InitDialog();
    QDialog::showEvent(event);
    TUINameControls(this);
}

// --- Plain controls.

namespace {

QString ControlText(QWidget* w)
{
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    if (auto* edit = qobject_cast<QTextEdit*>(w))
        return edit->toPlainText();
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentText();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text();
    return w ? w->windowTitle() : QString();
}

void SetControlText(QWidget* w, const QString& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(text);
    else if (auto* edit = qobject_cast<QTextEdit*>(w))
        edit->setPlainText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->isEditable())
        combo->setEditText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(text);
}

} // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    QWidget* w = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = CString(ControlText(w).toUtf8().constData());
    else
        SetControlText(w, QString::fromUtf8(value.GetString()));
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    QWidget* w = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        bool ok = false;
        // Blanks around the number are allowed: " 42 " gives 42, while an empty text, "4.5" or a
        // number beyond int's range fails and leaves value unchanged.
        const int parsed = ControlText(w).trimmed().toInt(&ok);
        if (!ok) {
            AfxMessageBox(CString("Please enter an integer."), MB_ICONEXCLAMATION);
            pDX->Fail();
        }
        value = parsed;
    } else {
        SetControlText(w, QString::number(value));
    }
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    auto* button = qobject_cast<QAbstractButton*>(pDX->PrepareCtrl(nIDC));
    if (!button)
        return;
    auto* box = qobject_cast<QCheckBox*>(button);
    if (pDX->m_bSaveAndValidate) {
        // Only a check box can report 2. Another checkable button loaded with 2 becomes checked
        // and reads back as 1.
        value = box && box->checkState() == Qt::PartiallyChecked ? 2 : (button->isChecked() ? 1 : 0);
    } else if (box && value == 2) {
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
    } else {
        button->setChecked(value != 0);
    }
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    pDX->PrepareCtrl(nIDC);
    if (!pDX->m_pDlgWnd)
        return;
    if (pDX->m_bSaveAndValidate)
        value = -1;
    // The group ends at the first id without a button: with 100, 101 and 102 registered and 101
    // checked, saving yields 1 and the loop stops at 103. A gap in the ids cuts off the buttons
    // after it.
    for (int index = 0;; ++index) {
        auto* button = qobject_cast<QAbstractButton*>(pDX->m_pDlgWnd->GetDlgItem(nIDC + index));
        if (!button)
            break;
        if (pDX->m_bSaveAndValidate) {
            if (button->isChecked() && value < 0)
                value = index;
        } else {
            // Auto-exclusive buttons cannot be unchecked one by one.
            const bool exclusive = button->autoExclusive();
            button->setAutoExclusive(false);
            button->setChecked(index == value);
            button->setAutoExclusive(exclusive);
        }
    }
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& value)
{
    QWidget* w = pDX->PrepareCtrl(nIDC);
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // An index outside the list selects nothing: 5 in a combo of three items becomes -1, and a
        // save then stores -1.
        if (pDX->m_bSaveAndValidate)
            value = combo->currentIndex();
        else
            combo->setCurrentIndex(value >= 0 && value < combo->count() ? value : -1);
    } else if (auto* list = qobject_cast<QListWidget*>(w)) {
        if (pDX->m_bSaveAndValidate)
            value = list->currentRow();
        else
            list->setCurrentRow(value >= 0 && value < list->count() ? value : -1);
    }
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    // Both limits are allowed: with 1 to 10, 10 passes and 11 fails. Call this right after the
    // control's DDX_Text, since Fail focuses whichever control was prepared last.
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    AfxMessageBox(CString(QStringLiteral("Please enter an integer between %1 and %2.")
                              .arg(minVal)
                              .arg(maxVal)
                              .toUtf8()
                              .constData()),
                  MB_ICONEXCLAMATION);
    pDX->Fail();
}
