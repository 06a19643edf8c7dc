// CColourPropertiesDlg: the Color tab. It shows the foreground and
// background colours as two swatches and edits the one selected, from the
// spectrum, the colour picker (double click on a swatch) or four sliders
// with number boxes in one of four colour models. Every change is announced
// to its observers as command 108; the "Set Color Mode" button (136) is left
// to them. WM_COLOUR_TAB_UPDATE sets the colour its lParam names (0
// foreground, 1 background), as the Dropper (through the frame), the
// document windows and the Layers controller send it.
#pragma once

#include <QPointer>

#include "platform/framework/String.h"
#include "platform/ui/TUIDialog.h"
#include "platform/resources/CommandIds.h"

class CColourSwatchWnd;
class CDC;
class CSliderCtrlEx;
class QLabel;
class QLineEdit;
class QTimer;
class TUIFlatButton;

class CColourPropertiesDlg : public TUIDialog {
public:
    enum : UINT { IDD = 264 };
    enum : int {
        ID_COLOUR_CHANGED = 108,
        IDC_SPECTRUM = 109,
        ID_SPECTRUM_PICKED = 109,
        ID_SET_COLOUR_MODE = 136,
        ID_SWITCH_COLOURS = 137,
        IDC_SLIDER_1 = 1004,
        IDC_SLIDER_2 = 1240,
        IDC_SLIDER_3 = 1241,
        IDC_SLIDER_4 = 1096,
        IDC_BOX_1 = 1156,
        IDC_BOX_2 = 1242,
        IDC_BOX_3 = 1243,
        IDC_BOX_4 = 1101,
        IDC_FORE_SWATCH = 1102,
        IDC_PREVIEW = 1103,
        IDC_BACK_SWATCH = 1104,
        IDC_SPECTRUM_PLACE = 1105,
        IDC_LABEL_1 = 1244,
        IDC_CAPTION = 1248,
        IDC_MODE_PLACE = 1249,
        IDC_SWITCH_PLACE = 1253,
        WM_COLOUR_TAB_UPDATE = 32868,
    };
    enum Mode : int { MODE_RGB = 0, MODE_CMYK = 1, MODE_HSL = 2, MODE_GREY = 3 };

    explicit CColourPropertiesDlg(QWidget* pParent = nullptr);
    ~CColourPropertiesDlg() override;

    COLORREF GetForeColour() const { return m_crFore; }
    COLORREF GetBackColour() const { return m_crBack; }
    int GetMode() const { return m_nMode; }
    bool IsEditingFore() const { return m_bEditingFore; }

    // The colour named by which (0 foreground, 1 background) becomes the
    // colour, shown in the current model; announced as 108.
    void SetColour(COLORREF colour, int which);
    // What a spectrum pick does: the background takes the colour for the
    // right button or while it is edited, the foreground otherwise.
    void OnSpectrumPick(COLORREF colour, int button);
    void OnSpectrumHover(COLORREF colour);
    // Makes a swatch (0 foreground, 1 background) the edited one.
    void SelectSwatch(int which);
    // Opens the colour picker on a swatch, as a double click does.
    void EditSwatchColour(int which);
    void SwapColours();

    // The mode and both colours kept aside while a mask is edited.
    struct ColourSet {
        int mode = MODE_RGB;
        COLORREF fore = 0;
        COLORREF back = 0xFFFFFF;
    };
    void SaveColourSet() { m_saved = {m_nMode, m_crFore, m_crBack}; }
    const ColourSet& GetSavedSet() const { return m_saved; }

    CColourSwatchWnd* GetSpectrum() const { return m_pSpectrum; }
    CSliderCtrlEx* GetSlider(int index) const;
    QLineEdit* GetBox(int index) const;
    QLabel* GetLabel(int index) const;
    QLabel* GetCaption() const { return m_pCaption; }
    TUIFlatButton* GetModeButton() const { return m_pModeButton; }
    QRect GetForeSwatchRect() const { return m_rcFore; }
    QRect GetBackSwatchRect() const { return m_rcBack; }
    QRect GetSpectrumRect() const { return m_rcSpectrum; }
    // The colour the preview box shows; -1 when it is clear.
    long long GetPreviewColour() const { return m_nPreview; }

    // A whole number from the start of the text, held at the int range
    // rather than overflowing; 0 when it does not start with one.
    static int ParseSaturating(const char* text);

    // Number-box texts and slider positions as the data exchange keeps them.
    CString m_strBox[4] = {CString("0"), CString("0"), CString("0"), CString("0")};
    UINT m_nPos[4] = {0, 0, 0, 0};

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    COLORREF& Edited() { return m_bEditingFore ? m_crFore : m_crBack; }
    void Announce(UINT nID);
    // The edited colour into the sliders and boxes, through the model.
    void RefreshSliders();
    // The colour shown in the current model (the model's precision).
    COLORREF QuantiseColour(COLORREF colour) const;
    void ApplySliders();
    void OnSliderScroll();
    void OnBoxChanged();
    void OnBoxFinished(int index);
    void OnColourMode(UINT nID);
    void ShowModeControls();
    void PaintChannel(int nSliderID, CDC* pDC);
    // Positions and texts into the controls without their notifications.
    void ShowPositions();
    void Layout();
    int SwatchAt(const QPoint& point) const;

    CColourSwatchWnd* m_pSpectrum = nullptr;
    TUIFlatButton* m_pModeButton = nullptr;
    TUIFlatButton* m_pSwitchButton = nullptr;
    CSliderCtrlEx* m_pSliders[4] = {};
    QLineEdit* m_pBoxes[4] = {};
    QLabel* m_pLabels[4] = {};
    QLabel* m_pCaption = nullptr;
    QTimer* m_pHoverTimer = nullptr;
    QRect m_rcFore;
    QRect m_rcBack;
    QRect m_rcSpectrum;
    QRect m_rcPreview;
    COLORREF m_crFore = 0;
    COLORREF m_crBack = 0xFFFFFF;
    int m_nMode = MODE_RGB;
    bool m_bEditingFore = true;
    long long m_nPreview = -1;
    ColourSet m_saved;
};
