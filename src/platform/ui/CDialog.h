// The dialog base with dialog data exchange: OnInitDialog loads the
// controls from the dialog's members (UpdateData(FALSE)), OK saves them
// back (UpdateData(TRUE)) and closes only when every exchange succeeded.
// A failed exchange has already told the user and put the focus on the
// offending control; the dialog stays open.
//
// Controls carry their control id (RegisterControl); the buttons with ids
// IDOK and IDCANCEL end the dialog through OnOK and OnCancel, as do the
// Enter and Escape keys.
#pragma once

#include <QDialog>

#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"

class CDialog;
class QAbstractButton;

// One data exchange: the direction and the control the exchange is at.
class CDataExchange {
public:
    CDataExchange(CDialog* pDlgWnd, BOOL bSaveAndValidate);

    BOOL m_bSaveAndValidate;  // TRUE: controls to members; FALSE: members to controls
    CDialog* m_pDlgWnd;

    // The control with the id (it becomes the one a failure returns to);
    // null when the dialog has none.
    QWidget* PrepareCtrl(int nIDC);
    QWidget* PrepareEditCtrl(int nIDC);
    // A control found by other means.
    void PrepareCtrl(QWidget* control);
    QWidget* GetLastControl() const { return m_pLastControl; }

    // Ends the exchange as failed: when saving, the focus goes to the last
    // prepared control (an edit's text selected). Throws CUserException,
    // which UpdateData catches.
    [[noreturn]] void Fail();

private:
    QWidget* m_pLastControl = nullptr;
};

class CDialog : public QDialog {
public:
    explicit CDialog(UINT nIDTemplate = 0, QWidget* pParent = nullptr);
    ~CDialog() override;

    UINT GetTemplateID() const { return m_nIDTemplate; }

    // Runs the dialog modally; IDOK, IDCANCEL or the EndDialog result.
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);

    // Calls OnInitDialog once, before the dialog is first shown (showing it
    // does this by itself; tests of unshown dialogs call it directly).
    void InitDialog();
    bool IsInitialized() const { return m_bInitialized; }

    // Exchanges every member with its control; FALSE when an exchange
    // failed (the user has been told).
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // Gives a control its id; buttons IDOK and IDCANCEL end the dialog.
    virtual void RegisterControl(QWidget* control, int nID);
    QWidget* GetDlgItem(int nID) const;

    virtual void OnOK();
    virtual void OnCancel();

    // QDialog's own ends (default buttons, Escape, close) go through OnOK
    // and OnCancel, so data exchange cannot be bypassed.
    void accept() override;
    void reject() override;

protected:
    // Loads the controls; TRUE lets the default focus stand.
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange* pDX);

    void showEvent(QShowEvent* event) override;

private:
    UINT m_nIDTemplate;
    bool m_bInitialized = false;
    bool m_bInUpdate = false;
};

// --- Exchange of plain controls (edit, check box, radio group, list).

// An edit's text.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
// An edit's whole number; a text that is not one fails with
// "Please enter an integer.".
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
// A check box: 0, 1, or 2 for the third state.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// The checked button of the radio group starting at nIDC (the buttons with
// that id and the consecutive ids after it that exist): its index, -1 for
// none.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
// A combo or list's selected index, -1 for none.
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& value);
// A whole number's range, checked when saving.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
