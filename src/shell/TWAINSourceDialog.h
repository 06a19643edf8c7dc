// CSelectTWAINSourceDialog: "Select TWAIN Source", the list of scanner
// sources to choose the one Acquire uses. From the start-up wizard, a
// single source is taken without asking and none is reported at once.
#pragma once

#include "shell/StartupWizardPage.h"

class QListWidget;

class CSelectTWAINSourceDialog : public CStartupWizardPage {
public:
    enum : UINT { IDD = 401, kHelpContext = 38 };
    enum : int { IDC_SOURCES = 5012, IDC_HELP_BUTTON = 1219 };

    CSelectTWAINSourceDialog(QWidget* parent, bool fromWizard = false);

    // From the wizard with at most one source, ends at once: IDOK with the
    // one source selected, IDCANCEL (and string 567) with none.
    INT_PTR DoModal() override;
    void OnOK() override;

    QListWidget* GetSourceList() const { return m_pList; }

protected:
    BOOL OnInitDialog() override;

private:
    bool m_bFromWizard;
    QListWidget* m_pList;
};
