// The dialog base of the program's dialogs, option bars and tab panes: a
// QDialog that is also a broadcaster (TUIBroadcast) and a command map.
//
// Controls are registered with their control id (RegisterControl); their
// signals become the Windows control notifications: a button click BN_CLICKED
// (the same as a command), an edit's change EN_CHANGE and end of editing
// EN_KILLFOCUS, a combo's user selection CBN_SELCHANGE, a slider's value
// WM_HSCROLL with the position. With command reflection on (the default),
// each notification and each update-UI request of a control is offered to
// the observing controllers first (sender: this dialog), then to the
// dialog's own map.
//
// Help: the button with id 1219 (or IDHELP), the F1 key and OnHelp open the
// help page of the dialog's help context.
//
// Data exchange is CDialog's: OK (a click on IDOK that no controller took,
// or Enter) saves through DoDataExchange and closes only when that succeeds.
#pragma once

#include "platform/ui/CDialog.h"

#include "platform/framework/String.h"
#include "platform/ui/TUIBroadcast.h"
#include "platform/ui/WindowMessage.h"

class TUIDialog : public CDialog, public TUIBroadcast, public TUICmdMap {
public:
    // The program builds option bars with (template, 32, no parent, 0, 1):
    // style bits, parent, help context, command reflection.
    explicit TUIDialog(UINT nIDTemplate, UINT nStyle = 0, QWidget* pParent = nullptr,
                       UINT nHelpContext = 0, BOOL bReflect = TRUE);
    ~TUIDialog() override;

    static constexpr int kHelpButtonId = 1219;

    UINT GetStyle() const { return m_nStyle; }
    UINT GetHelpContext() const { return m_nHelpContext; }
    void SetHelpContext(UINT nContext) { m_nHelpContext = nContext; }
    BOOL IsReflecting() const { return m_bReflect; }

    // Opens the help page of the help context (nothing without one).
    virtual void OnHelp();

    // A dialog shown inside a tab or bar is a plain child widget; Enter and
    // Escape then do not end it.
    void SetEmbedded(bool embedded);
    bool IsEmbedded() const { return m_bEmbedded; }

    // Wires the control's notifications to the command route (buttons
    // IDOK and IDCANCEL included; unhandled, they end the dialog).
    void RegisterControl(QWidget* control, int nID) override;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // A control notification as WM_COMMAND would bring it.
    BOOL ReflectControlNotify(int nID, int nCode);
    // A WM_NOTIFY record from a control (list notifications).
    LRESULT SendNotify(NMHDR* pNMHDR);

    // Offers an update-UI request for every registered control.
    void UpdateDialogControls(BOOL bDisableIfNoHndler);

    TUIMessageMap& GetMessageMap() { return m_messageMap; }

    // The data-exchange helpers the controllers use.
    void SetDlgItemInt(int nID, int nValue, BOOL bSigned = TRUE);
    // 0 and *pTrans FALSE when the text is not a number.
    int GetDlgItemInt(int nID, BOOL* pTrans = nullptr, BOOL bSigned = TRUE) const;
    void SetDlgItemText(int nID, LPCTSTR text);
    CString GetDlgItemText(int nID) const;
    void CheckDlgButton(int nID, UINT nCheck);
    UINT IsDlgButtonChecked(int nID) const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    UINT m_nStyle;
    UINT m_nHelpContext;
    BOOL m_bReflect;
    bool m_bEmbedded = false;
    TUIMessageMap m_messageMap;
};
