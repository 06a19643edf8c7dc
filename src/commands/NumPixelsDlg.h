// CNumPixelsDlg: asks for a number of pixels, 0 to 100 (Contract, Expand
// and Feather of the Select menu). The caller sets the title, the starting
// number and the help context, runs it and reads the number after OK.
#pragma once

#include "platform/framework/String.h"
#include "platform/ui/CDialog.h"

class CEditUnit;

class CNumPixelsDlg : public CDialog {
public:
    enum : UINT { IDD = 256, IDC_PIXELS = 1029, IDC_HELP_BUTTON = 1219 };
    static constexpr int kMaxPixels = 100;

    explicit CNumPixelsDlg(QWidget* pParent = nullptr);

    CString m_strTitle;
    int m_nPixels = 0;
    UINT m_nHelpContext = 0;

    CEditUnit* GetEdit() const { return m_pEdit; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CEditUnit* m_pEdit;
};
