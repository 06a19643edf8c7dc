// The parameter panes of the built-in effects: colour adjustments, kernel
// effects and warps. Each creates its effect and binds its sliders and
// edits to the effect's parameters.
#pragma once

#include "effects/ui/FilterDialog.h"

class CAdjustHSVDialog : public CFilterDialog {
public:
    CAdjustHSVDialog();
};

class CBrightnessAndContrastDialog : public CFilterDialog {
public:
    CBrightnessAndContrastDialog();
};

class CThresholdDialog : public CFilterDialog {
public:
    CThresholdDialog();
};

class CGammaDialog : public CFilterDialog {
public:
    CGammaDialog();

protected:
    void OnValueChanged(SliderRow& row) override;

private:
    bool m_bLinked = false;
};

class CFadeDialog : public CFilterDialog {
public:
    CFadeDialog();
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
