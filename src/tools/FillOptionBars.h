// The option bars of the fill tools and of the Magic Wand, which picks
// pixels by the same colour tolerance as the Flood Fill.
#pragma once

#include "controls/BlendModeCb.h"
#include "platform/ui/TUIDialog.h"

// Flood Fill: blend mode, opacity, tolerance, and whether the fill sees
// every layer.
class CFloodFillOptionsDlg : public TUIDialog {
public:
    enum { IDD = 288 };
    CFloodFillOptionsDlg();

protected:
    BOOL OnInitDialog() override;

private:
    CBlendModeCb m_blendModeCb;
    QWidget* m_pPlaceholder = nullptr;
};

// Magic Wand: tolerance and whether the pick sees every layer.
class CMagicWandOptionsDlg : public TUIDialog {
public:
    enum { IDD = 287 };
    CMagicWandOptionsDlg();

protected:
    BOOL OnInitDialog() override;
};

// Gradient Fill: fill type, blend mode, start and end opacity.
class CGradientFillOptionsDlg : public TUIDialog {
public:
    enum { IDD = 404 };
    CGradientFillOptionsDlg();

protected:
    BOOL OnInitDialog() override;

private:
    CBlendModeCb m_blendModeCb;
    QWidget* m_pPlaceholder = nullptr;
};
