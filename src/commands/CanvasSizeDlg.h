// CCanvasSizeDlg: the "Canvas Size" dialog: the new canvas size in a unit
// of its own choice and where the old picture is anchored in it.
#pragma once

#include "controls/HintEnableDialog.h"

class CCanvasSizeCtrl;
class CCrestollDoc;
class CEditUnit;
class QComboBox;
class QLabel;

class CCanvasSizeDlg : public CHintEnableDialog {
public:
    enum : UINT { IDD = 267, kHelpContext = 48 };
    enum : int {
        IDC_NEW_WIDTH = 1284,
        IDC_NEW_HEIGHT = 1285,
        IDC_ANCHOR = 1281,
        IDC_CURRENT_WIDTH = 1282,
        IDC_CURRENT_HEIGHT = 1283,
        IDC_UNIT = 1304,
    };
    enum Unit : int { kPixels = 0, kInches = 1, kCentimeters = 2, kPoints = 3, kPercent = 4 };

    CCanvasSizeDlg(int width, int height, int resolution, QWidget* pParent = nullptr);
    ~CCanvasSizeDlg() override;

    void SetDocument(CCrestollDoc* pDoc) { m_pDoc = pDoc; }

    int GetNewWidth() const { return m_nNewWidth; }
    int GetNewHeight() const { return m_nNewHeight; }
    int GetAnchor() const { return m_nAnchor; }
    CCanvasSizeCtrl* GetAnchorCtrl() const { return m_pAnchor; }

    void OnChangeWidth();
    void OnChangeHeight();
    void OnUnitChanged();
    void OnOK() override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool event(QEvent* event) override;

private:
    int PixelsFromShown(double shown, int current) const;
    double ShownFromPixels(int pixels, int current) const;
    void ShowCurrentSize();
    void ShowNewSize();

    int m_nWidth, m_nHeight, m_nResolution;
    int m_nNewWidth, m_nNewHeight;
    double m_dShownWidth = 0, m_dShownHeight = 0;
    int m_nUnit = kPixels;
    // The length unit the current size is shown in while Percent is chosen.
    int m_nTextUnit = kPixels;
    int m_nAnchor = 0;
    CCrestollDoc* m_pDoc = nullptr;
    CEditUnit* m_pNewWidth;
    CEditUnit* m_pNewHeight;
    QComboBox* m_pUnit;
    QLabel* m_pCurrentWidth;
    QLabel* m_pCurrentHeight;
    QWidget* m_pPlaceholder;
    CCanvasSizeCtrl* m_pAnchor = nullptr;
};
