// CLayerOptionsDlg: the modal "Layer Properties" dialog for a layer's name,
// opacity and blend mode, used for a new layer and for an existing one.
#pragma once

#include "platform/framework/String.h"
#include "platform/ui/CDialog.h"

class CBlendModeCb;
class CEditUnit;
class QLineEdit;

class CLayerOptionsDlg : public CDialog {
public:
    enum : UINT { IDD = 253 };
    enum : int {
        IDC_NAME = 1016,
        IDC_OPACITY = 1024,
        IDC_BLEND_PLACEHOLDER = 1149,
        IDC_OPACITY_SPIN = 4083,
        IDC_HELP_BUTTON = 1219,
    };
    static constexpr UINT kHelpContext = 66;

    CLayerOptionsDlg(const CString& name, int opacity, int blendMode, QWidget* pParent = nullptr);

    CString m_strName;
    int m_nOpacity;
    int m_nBlendMode;

    CEditUnit* GetOpacityEdit() const { return m_pOpacityEdit; }
    CBlendModeCb* GetBlendCombo() const { return m_pBlendCombo; }
    QLineEdit* GetNameEdit() const { return m_pNameEdit; }

    void OnOK() override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CEditUnit* m_pOpacityEdit = nullptr;
    CBlendModeCb* m_pBlendCombo = nullptr;
    QLineEdit* m_pNameEdit = nullptr;
};
