// CRotateDlg: the "Rotate" dialog: an angle (90, 180, 270 or a custom
// one), what turns (image, layer or selection) and which way.
#pragma once

#include "platform/ui/CDialog.h"

class CCrestollDoc;
class CEditUnit;

class CRotateDlg : public CDialog {
public:
    enum : UINT { IDD = 350, kHelpContext = 86 };
    enum : int {
        IDC_CUSTOM_ANGLE = 1043,
        IDC_ANGLE_90 = 1295,
        IDC_ANGLE_180 = 1296,
        IDC_ANGLE_270 = 1297,
        IDC_ANGLE_CUSTOM = 1298,
        IDC_TARGET_IMAGE = 1299,
        IDC_TARGET_LAYER = 1300,
        IDC_TARGET_SELECTION = 1301,
        IDC_CLOCKWISE = 1302,
        IDC_COUNTER_CLOCKWISE = 1303,
    };
    enum Target : int { kImage = 0, kLayer = 1, kSelection = 2 };

    // The document says which targets make sense (null: the active one).
    explicit CRotateDlg(CCrestollDoc* pDoc = nullptr, QWidget* pParent = nullptr);
    ~CRotateDlg() override;

    // After OK: degrees counter-clockwise (0..360) and the target.
    int GetAngle() const { return m_nResultAngle; }
    int GetTarget() const { return m_nTarget; }

    CEditUnit* GetCustomEdit() const { return m_pCustom; }

    void OnOK() override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CCrestollDoc* m_pDoc;
    int m_nAngle = 0;      // radio index
    int m_nCustom = 0;     // degrees
    int m_nTarget = kImage;
    int m_nDirection = 1;  // 0 clockwise, 1 counter-clockwise
    int m_nResultAngle = 90;
    CEditUnit* m_pCustom;
};
