// The base of the effect and image dialogs: moving the mouse over one of
// its controls shows that control's hint in the main frame's status bar,
// the string-table text with the control's id, or "Ready" for OK, Cancel
// and controls without one.
#pragma once

#include "platform/framework/String.h"
#include "platform/ui/CDialog.h"

class CHintEnableDialog : public CDialog {
public:
    enum : UINT { IDS_READY = 61277 };

    CHintEnableDialog(UINT nIDTemplate, QWidget* pParent = nullptr);
    ~CHintEnableDialog() override;

    // The hint of a control: the text with its id, or "Ready".
    static CString GetHintText(int nID);

    // Runs before the dialog's own handling of a control's event.
    virtual void PreTranslateMessage(QObject* target, QEvent* event);

protected:
    // Puts the text in the main frame's status bar.
    virtual void ShowHint(const CString& text);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void Watch(QObject* object);
};
