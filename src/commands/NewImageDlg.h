// CNewImageDlg: the "New Image" dialog. The caller sets the public fields,
// runs it and reads them back after OK. Width and height show in pixels or
// in a length unit at the resolution; the resolution in pixels per inch or
// per centimetre.
#pragma once

#include "platform/ui/CDialog.h"

class CEditUnit;
class QCheckBox;
class QComboBox;

class CNewImageDlg : public CDialog {
public:
    enum : UINT { IDD = 130, kHelpContext = 106 };
    enum : int {
        IDC_WIDTH = 1000,
        IDC_SIZE_UNIT = 1001,
        IDC_HEIGHT = 1003,
        IDC_RESOLUTION = 1008,
        IDC_RESOLUTION_UNIT = 1009,
        IDC_BACKGROUND = 1010,
        IDC_ANIMATION = 1175,
    };

    explicit CNewImageDlg(QWidget* pParent = nullptr);
    ~CNewImageDlg() override;

    int m_nWidth = 0;           // pixels
    int m_nHeight = 0;          // pixels
    int m_nSizeUnit = 0;        // "Pixels", "Inches", "Centimeters", "Points"
    int m_nResolution = 0;      // pixels per inch
    int m_nResolutionUnit = 0;  // "Pixels/Inch", "Pixels/cm"
    int m_nBackground = 0;      // "White", "Background Color", "Transparent"
    int m_bAnimation = 0;
    BOOL m_bHideAnimation = FALSE;

    // The factor per inch of a size unit (0 for pixels).
    static double SizeUnitFactor(int unit);

    CEditUnit* GetWidthEdit() const { return m_pWidth; }
    CEditUnit* GetHeightEdit() const { return m_pHeight; }
    CEditUnit* GetResolutionEdit() const { return m_pResolution; }

    // The edits' handlers (also reached through their change messages).
    void OnChangeWidth();
    void OnChangeHeight();
    void OnChangeResolution();
    void OnSelchangeSizeUnit();
    void OnSelchangeResolutionUnit();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool event(QEvent* event) override;

private:
    // Internal fields from the pixel values, in the shown units.
    void ShowSize();
    void ShowResolution();
    int PixelsFromShown(double shown) const;

    float m_fWidth = 0;
    float m_fHeight = 0;
    float m_fResolution = 0;
    CEditUnit* m_pWidth;
    CEditUnit* m_pHeight;
    CEditUnit* m_pResolution;
    QComboBox* m_pSizeUnit;
    QComboBox* m_pResolutionUnit;
    QComboBox* m_pBackground;
    QCheckBox* m_pAnimation;
};
