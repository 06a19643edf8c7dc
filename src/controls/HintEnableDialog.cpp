/*
 * Shows a hint in the main frame while the mouse moves over a dialog's controls. As children are
 * polished, childEvent has Watch install this dialog as their event filter; eventFilter then
 * passes their events to PreTranslateMessage, which finds the control's id and sends its text to
 * ShowHint.
 */
#include "controls/HintEnableDialog.h"

#include <QChildEvent>
#include <QEvent>

#include "platform/framework/MessageBox.h"
#include "platform/resources/ResourceStringTable.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/TUIMDIFrameWnd.h"
#include "controls/MainWnd.h"

namespace {
const StringEntry kStrings[] = {
    {CHintEnableDialog::IDS_READY, "Ready"},
};
const ResourceStringRegistration kRegistration(kStrings, "shell-hints");
} // namespace

CHintEnableDialog::CHintEnableDialog(UINT nIDTemplate, QWidget* pParent) : CDialog(nIDTemplate, pParent) {}

CHintEnableDialog::~CHintEnableDialog()
{
    // The base class deletes the child widgets after this part of the object is gone, so their
    // last events must no longer be filtered here.
    for (QObject* child : findChildren<QObject*>())
        child->removeEventFilter(this);
}

CString CHintEnableDialog::GetHintText(int nID)
{
    const std::string* text = nullptr;
    if (nID != IDOK && nID != IDCANCEL && nID > 0)
        text = FindResourceString(unsigned(nID));
    // An unknown id and an empty text both fall back to the table's ready text, then to the
    // literal.
    if (!text || text->empty())
        text = FindResourceString(IDS_READY);
    return CString(text ? text->c_str() : "Ready");
}

void CHintEnableDialog::ShowHint(const CString& text)
{
    if (TUIMDIFrameWnd* frame = AfxGetMainWnd())
        frame->SetMessageText(QString::fromUtf8(text.GetString()));
}

void CHintEnableDialog::PreTranslateMessage(QObject* target, QEvent* event)
{
    if (event->type() != QEvent::MouseMove)
        return;
    // The control is the watched widget or the nearest ancestor with an id.
    for (auto* w = qobject_cast<QWidget*>(target); w && w != this; w = w->parentWidget()) {
        const int id = TUIGetDlgCtrlID(w);
        // A part without an id, such as a viewport, passes the search to its parent; if none has
        // one, the status text stays.
        if (id != 0) {
            ShowHint(GetHintText(id));
            return;
        }
    }
}

void CHintEnableDialog::Watch(QObject* object)
{
    if (auto* w = qobject_cast<QWidget*>(object)) {
        // Moves over a control reach us without a button held.
        w->setMouseTracking(true);
        w->removeEventFilter(this);  // once per control, however often it is polished
        w->installEventFilter(this);
        for (QWidget* child : w->findChildren<QWidget*>())
            Watch(child);
    }
}

void CHintEnableDialog::childEvent(QChildEvent* event)
{
    CDialog::childEvent(event);
    // When ChildAdded arrives the child may still be under construction, and the cast to QWidget
    // could fail.
    if (event->type() == QEvent::ChildPolished)
        Watch(event->child());
}

bool CHintEnableDialog::eventFilter(QObject* watched, QEvent* event)
{
    PreTranslateMessage(watched, event);
    return CDialog::eventFilter(watched, event);
}
