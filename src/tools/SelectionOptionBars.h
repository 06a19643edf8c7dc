// The option bars of the Lasso and of the adjustable selection shapes:
// the feather width and anti-aliasing of the selection edge, exchanged
// with the bar's members.
#pragma once

#include "platform/framework/String.h"
#include "platform/ui/TUIDialog.h"

class CLassoOptionsDlg : public TUIDialog {
public:
    enum { IDD = 301 };
    CLassoOptionsDlg();

    int m_nAntialias = 0;
    CString m_strFeather = "0";

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};

class CSelShapeOptionsDlg : public TUIDialog {
public:
    enum { IDD = 302 };
    CSelShapeOptionsDlg();

    int m_nAntialias = 0;
    CString m_strFeather = "0";

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
