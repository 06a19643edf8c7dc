// CRedEyeDlg: the red-eye pane: buttons to add and delete eye seeds and to
// show their outlines, the redness tolerance and blur of the selected seed,
// and a status tip by a seed that found no eye.
#pragma once

#include <memory>

#include "effects/ui/FilterDialog.h"

class CImageRedEyeFilter;
class CStatusTip;
class QToolButton;

class CRedEyeDlg : public CFilterDialog {
public:
    // Tolerance trackbar position to the redness factor K.
    static constexpr int kToleranceSteps = 75;
    static const int kTolerance[kToleranceSteps];

    CRedEyeDlg();
    ~CRedEyeDlg() override;

    CImageRedEyeFilter* Effect() const;
    CStatusTip* GetStatusTip() const { return m_pTip.get(); }
    QToolButton* GetButton(int id) const;

    void OnAdd();
    void OnDelete();
    void OnOutlines(bool shown);
    // The effect changed the masks under the mouse (message 32924; 1 when
    // a new seed needs a preview first).
    void OnMasksChanged(int wParam);
    void RefreshStatusTip();

protected:
    BOOL OnInitDialog() override;
    void OnSliderScroll(SliderRow& row, int code, int position) override;
    void hideEvent(QHideEvent* event) override;

private:
    void RefreshDeleteButton();

    QToolButton* m_pButtons[3] = {};
    std::unique_ptr<CStatusTip> m_pTip;
};
