// The parameter panes of the built-in effects: colour adjustments, kernel
// effects and warps. Each creates its effect and binds its sliders and
// edits to the effect's parameters.
#pragma once

#include <vector>

#include "effects/ui/FilterDialog.h"

class CGammaGraphWnd;
class TUIHSVBarWnd;
class TUIHistogramGraphWnd;

class CAdjustHSVDialog : public CFilterDialog {
public:
    enum : int { IDC_HUE_BAR = 1349, IDC_ADJUSTED_BAR = 1350 };
    CAdjustHSVDialog();

protected:
    void OnValueChanged(SliderRow& row) override;

private:
    // The hues as they are, and as the adjustment makes them.
    void UpdateBars();
    TUIHSVBarWnd* m_pHueBar = nullptr;
    TUIHSVBarWnd* m_pAdjustedBar = nullptr;
};

class CBrightnessAndContrastDialog : public CFilterDialog {
public:
    CBrightnessAndContrastDialog();
};

class CThresholdDialog : public CFilterDialog {
public:
    enum : int { IDC_HISTOGRAM = 1078 };
    CThresholdDialog();
    // Pixels by the mean of red, green and blue, over the current layer.
    const std::vector<int>& GetCounts() const { return m_counts; }

protected:
    BOOL OnInitDialog() override;

private:
    TUIHistogramGraphWnd* m_pHistogram = nullptr;
    std::vector<int> m_counts;
};

class CGammaDialog : public CFilterDialog {
public:
    CGammaDialog();

    enum : int { IDC_GRAPH = 1078 };

protected:
    void OnValueChanged(SliderRow& row) override;

private:
    bool m_bLinked = false;
    CGammaGraphWnd* m_pGraph = nullptr;
};

class CFadeDialog : public CFilterDialog {
public:
    CFadeDialog();

protected:
    // Starts from the opacity the current frame gives the current layer.
    BOOL OnInitDialog() override;
};

class CDiffuseGlowDialog : public CFilterDialog {
public:
    CDiffuseGlowDialog();
};

class CGaussianDialog : public CFilterDialog {
public:
    CGaussianDialog();
};

class CTwirlDialog : public CFilterDialog {
public:
    CTwirlDialog();
};

class CPinchPunchDialog : public CFilterDialog {
public:
    CPinchPunchDialog();
};

class CRippleDialog : public CFilterDialog {
public:
    CRippleDialog();
};

class CWaveDialog : public CFilterDialog {
public:
    CWaveDialog();
};
