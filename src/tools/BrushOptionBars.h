// The option bars of the brush tools: Paintbrush, Airbrush, Clone, Eraser
// and Smudge. They share their control ids, so that one controller serves
// them all; each bar with a blend-mode choice makes its list over the
// placeholder when it initialises.
#pragma once

#include "controls/BlendModeCb.h"
#include "platform/ui/TUIDialog.h"

// Paintbrush: blend mode, opacity, stylus size and opacity, fade.
class CPaintBrushToolPropertiesDlg : public TUIDialog {
public:
    enum { IDD = 251 };
    CPaintBrushToolPropertiesDlg();

protected:
    BOOL OnInitDialog() override;

private:
    CBlendModeCb m_blendModeCb;
    QWidget* m_pPlaceholder = nullptr;
};
// The name the bar's run-time class reports.
using CToolPropertiesDlg = CPaintBrushToolPropertiesDlg;

// Airbrush: as the Paintbrush, with the opacity shown as pressure and no
// stylus size.
class CAirbrushOptionsDlg : public TUIDialog {
public:
    enum { IDD = 291 };
    CAirbrushOptionsDlg();

protected:
    BOOL OnInitDialog() override;

private:
    CBlendModeCb m_blendModeCb;
    QWidget* m_pPlaceholder = nullptr;
};

// Clone: blend mode, opacity, stylus, and whether the source stays aligned.
class CCloneOptionsDlg : public TUIDialog {
public:
    enum { IDD = 292 };
    CCloneOptionsDlg();

protected:
    BOOL OnInitDialog() override;

private:
    CBlendModeCb m_blendModeCb;
    QWidget* m_pPlaceholder = nullptr;
};

// A brush bar without a blend mode: opacity, stylus and fade.
class CBrushToolOptionsDlg : public TUIDialog {
public:
    explicit CBrushToolOptionsDlg(UINT nIDTemplate);

protected:
    BOOL OnInitDialog() override;
};

// Eraser: erasing has no blend mode.
class CEraserOptionsDlg : public CBrushToolOptionsDlg {
public:
    enum { IDD = 290 };
    CEraserOptionsDlg();
};

// Smudge: blend mode, opacity and stylus.
class CSmudgeOptionsDlg : public TUIDialog {
public:
    enum { IDD = 293 };
    CSmudgeOptionsDlg();

protected:
    BOOL OnInitDialog() override;

private:
    CBlendModeCb m_blendModeCb;
    QWidget* m_pPlaceholder = nullptr;
};
