// CImageSizeDlg: the "Image Size" dialog. It keeps the new size in pixels,
// the print size in inches and the resolution in pixels per inch; every
// edit is read in its shown unit, worked out on those values and shown
// again. With "Resize layers" off the pixel size stays and print size and
// resolution trade against each other.
#pragma once

#include "platform/ui/CDialog.h"

class CEditUnit;
class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;

class CImageSizeDlg : public CDialog {
public:
    enum : UINT { IDD = 265, kHelpContext = 48 };
    enum : int {
        IDC_RESAMPLE = 1004,
        IDC_RESOLUTION = 1008,
        IDC_PRINT_WIDTH = 1109,
        IDC_PRINT_HEIGHT = 1032,
        IDC_PIXEL_WIDTH = 1107,
        IDC_PIXEL_HEIGHT = 1031,
        IDC_ASPECT = 1177,
        IDC_PRINT_UNIT = 1291,
        IDC_RESOLUTION_UNIT = 1292,
        IDC_RESIZE_LAYERS = 1293,
        IDC_PIXEL_UNIT = 1294,
        IDC_METHOD_NAME = 1306,
        IDC_ASPECT_LABEL = 1307,
        IDC_METHOD_FRAME = 1308,
        IDC_PIXEL_WIDTH_LABEL = 1309,
        IDC_PIXEL_HEIGHT_LABEL = 1310,
        IDC_PIXEL_UNIT_LABEL = 1311,
        IDC_METHOD_LABEL = 2411,
    };
    enum PixelUnit : int { kPixels = 0, kPixelPercent = 1 };
    enum PrintUnit : int { kInches = 0, kCentimeters = 1, kPoints = 2, kPrintPercent = 3 };

    CImageSizeDlg(int width, int height, int resolution, QWidget* pParent = nullptr);
    ~CImageSizeDlg() override;

    // Results.
    int GetNewWidth() const { return m_nWidth; }
    int GetNewHeight() const { return m_nHeight; }
    int GetResolution() const { return m_nResolution; }
    int GetMethod() const { return m_nMethod; }
    BOOL GetResizeLayers() const { return m_bResizeLayers; }
    double GetPrintWidth() const { return m_dPrintWidth; }
    double GetPrintHeight() const { return m_dPrintHeight; }

    static const char* MethodName(int method);

    // Handlers: each reads the edits, works out the change and shows it.
    void OnChangePixelWidth();
    void OnChangePixelHeight();
    void OnChangePrintWidth();
    void OnChangePrintHeight();
    void OnChangeResolution();
    void OnUnitChanged();
    void OnAspect();
    void OnResizeLayers();
    void OnMethod(int position);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool event(QEvent* event) override;

private:
    void ReadUnits();
    // Shown fields from the internal values, into the edits.
    void ShowAll();
    void EnableResizeControls();
    double OldPrintWidth() const;
    double OldPrintHeight() const;
    // Shown value of an edit, or false when it is not a number now.
    bool Read(CEditUnit* edit, double& value) const;
    int PixelsFromShown(double shown, int old) const;
    double InchesFromShown(double shown, double oldInches) const;
    double ShownFromInches(double inches, double oldInches) const;

    int m_nOldWidth, m_nOldHeight, m_nOldResolution;
    int m_nWidth, m_nHeight, m_nResolution;
    double m_dPrintWidth = 0, m_dPrintHeight = 0;
    double m_dShownWidth = 0, m_dShownHeight = 0;
    double m_dShownPrintWidth = 0, m_dShownPrintHeight = 0;
    double m_dShownResolution = 0;
    int m_nPixelUnit = kPixels;
    int m_nPrintUnit = kInches;
    int m_nResolutionUnit = 0;
    int m_bAspect = 1;
    int m_bResizeLayers = 1;
    int m_nMethod = 1;
    bool m_bShowing = false;

    CEditUnit* m_pPixelWidth;
    CEditUnit* m_pPixelHeight;
    CEditUnit* m_pPrintWidth;
    CEditUnit* m_pPrintHeight;
    CEditUnit* m_pResolution;
    QComboBox* m_pPixelUnit;
    QComboBox* m_pPrintUnit;
    QComboBox* m_pResolutionUnit;
    QCheckBox* m_pAspect;
    QCheckBox* m_pResize;
    QSlider* m_pSlider;
    QLabel* m_pMethodName;
};
