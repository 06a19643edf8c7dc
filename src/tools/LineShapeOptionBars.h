// The option bars of the Line and Shape tools.
#pragma once

#include "controls/BlendModeCb.h"
#include "platform/ui/TUIDialog.h"

// Line: blend mode, opacity, weight, anti-aliasing.
class CLineOptionsDlg : public TUIDialog {
public:
    enum { IDD = 298 };
    CLineOptionsDlg();

protected:
    BOOL OnInitDialog() override;

private:
    CBlendModeCb m_blendModeCb;
    QWidget* m_pPlaceholder = nullptr;
};

// Shape: blend mode, opacity, anti-aliasing.
class CShapeOptionsDlg : public TUIDialog {
public:
    enum { IDD = 303 };
    CShapeOptionsDlg();

protected:
    BOOL OnInitDialog() override;

private:
    CBlendModeCb m_blendModeCb;
    QWidget* m_pPlaceholder = nullptr;
};
