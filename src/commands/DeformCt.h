// The Deform tool's option bar (resampling and what a deformed selection
// does to its source) and the controller that connects it to the tool. A
// change renders the present deformation again at once.
#pragma once

#include "platform/ui/TUIDialog.h"
#include "tools/BaseCt.h"

class CDeformToolOptionsDlg : public TUIDialog {
public:
    enum { IDD = 396, IDC_RESAMPLING = 1305, IDC_SELECTIONS = 1312 };
    CDeformToolOptionsDlg();

protected:
    BOOL OnInitDialog() override;
};

class CDeformCt : public CBaseCt {
    DECLARE_DYNAMIC(CDeformCt)
public:
    explicit CDeformCt(TUIDialog* pOptionBar);

private:
    TUIDialog* m_pOptionBar;
};
