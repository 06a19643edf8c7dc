// The "Brush Options" dialogs of the Brush Tip tab: CBrushOptionsDlg for a
// round tip (size, hardness, spacing, angle and roundness, each an edit
// with a spin button and a slider, and a live preview of the tip), and
// CBitmapBrushOptionsDlg for a tip made from pixels (spacing only).
#pragma once

#include <functional>
#include <memory>

#include <QImage>
#include <QWidget>

#include "platform/ui/TUIDialog.h"

class CEditUnit;
class QBoxLayout;
class QGridLayout;
class CSliderCtrlEx;
class WinRXBrushTip;
class WinRXRoundBrushTip;

// The tip drawn in black, centred on white.
class CBrushPreviewPane : public QWidget {
public:
    explicit CBrushPreviewPane(QWidget* parent = nullptr);

    // The tip stays the caller's; null shows white only.
    void SetTip(WinRXBrushTip* tip);
    WinRXBrushTip* GetTip() const { return m_pTip; }
    // What the pane shows at its size.
    QImage Render() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WinRXBrushTip* m_pTip = nullptr;
};

class CBrushOptionsDlg : public TUIDialog {
public:
    enum : UINT { IDD = 266 };
    enum : int {
        IDC_SIZE = 1119,
        IDC_HARDNESS = 1036,
        IDC_SPACING = 1039,
        IDC_ANGLE = 1043,
        IDC_ROUNDNESS = 1047,
        IDC_SIZE_SLIDER = 1117,
        IDC_HARDNESS_SLIDER = 1010,
        IDC_SPACING_SLIDER = 1014,
        IDC_ANGLE_SLIDER = 1019,
        IDC_ROUNDNESS_SLIDER = 1023,
        IDC_PREVIEW = 1160,
    };
    static constexpr UINT kHelpContext = 21;
    static constexpr int kMaxSize = 150;

    explicit CBrushOptionsDlg(QWidget* pParent = nullptr);
    ~CBrushOptionsDlg() override;

    // Read before the dialog runs, written by OK.
    int m_nSize = 20;
    int m_nHardness = 100;
    int m_nSpacing = 100;
    int m_nAngle = 0;
    int m_nRoundness = 100;

    // Takes the five values of a round tip.
    void SetFromTip(const WinRXRoundBrushTip* tip);

    CEditUnit* GetEdit(int nID) const;
    CSliderCtrlEx* GetSlider(int nSliderID) const;
    CBrushPreviewPane* GetPreviewPane() const { return m_pPreview; }
    WinRXRoundBrushTip* GetPreviewTip() const { return m_pPreviewTip.get(); }

    // A slider moved: its value goes to the edits and the preview.
    void OnHScroll(UINT nSBCode, int nPos, CSliderCtrlEx* pSlider);
    // An edit changed: when every edit holds a number in its range, the
    // values, the edit's slider and the preview follow.
    void OnEditChange(int nID);

    // One value's edit, slider, ranges and member.
    struct Row;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    const Row* RowOfEdit(int editId) const;
    const Row* RowOfSlider(const CSliderCtrlEx* slider) const;
    void ApplyToPreviewTip();
    void ShowValuesInEdits();

    std::unique_ptr<WinRXRoundBrushTip> m_pPreviewTip;
    CBrushPreviewPane* m_pPreview = nullptr;
    QGridLayout* m_pGrid = nullptr;
    QBoxLayout* m_pRight = nullptr;
    bool m_bShowing = false;  // edits being filled from the values
};

class CBitmapBrushOptionsDlg : public TUIDialog {
public:
    enum : UINT { IDD = 311 };
    enum : int { IDC_SPACING = 1039 };

    explicit CBitmapBrushOptionsDlg(QWidget* pParent = nullptr);

    int m_nSpacing = 1;

    CEditUnit* GetEdit() const { return m_pEdit; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CEditUnit* m_pEdit;
};

// Runs the brush dialogs modally; tests put their own runner in place.
// Returns the previous runner (empty: DoModal).
using BrushDialogRunner = std::function<INT_PTR(CDialog& dialog)>;
BrushDialogRunner SetBrushDialogRunner(BrushDialogRunner runner);
INT_PTR RunBrushDialog(CDialog& dialog);
