/*
 * Lays out the option bars of two drawing tools and registers a creator for each under its dialog
 * id. The constructors build the rows and leave a placeholder for the blend mode control;
 * OnInitDialog later fills that place, so it depends on the constructor having run.
 */
#include "tools/LineShapeOptionBars.h"

#include "shell/ShellFactories.h"
#include "tools/OptionBar.h"

using namespace OptionBar;

namespace {
const DialogRegistration kLine(CLineOptionsDlg::IDD, CreateBar<CLineOptionsDlg>);
const DialogRegistration kShape(CShapeOptionsDlg::IDD, CreateBar<CShapeOptionsDlg>);
}  // namespace

CLineOptionsDlg::CLineOptionsDlg() : TUIDialog(IDD, kBarStyle, nullptr, 0, 1)
{
    Builder rows(this);
    m_pPlaceholder = rows.AddBlendModePlaceholder();
    rows.AddRow("Opacity:", {Edit(IDC_OPACITY), Text("%")});
    rows.AddRow("Weight:", {Edit(IDC_WEIGHT), Text("pixels")});
    rows.AddRow(nullptr, {Check(IDC_ANTI_ALIASED, "Anti-aliased")});
}

// The base initialisation comes first, and the controls are checked for disabling only after the
// blend mode box has been created.
BOOL CLineOptionsDlg::OnInitDialog()
{
    TUIDialog::OnInitDialog();
    CreateBlendModeCb(this, m_blendModeCb, m_pPlaceholder);
    DisableUnservedControls(this);
    return 1;
}

CShapeOptionsDlg::CShapeOptionsDlg() : TUIDialog(IDD, kBarStyle, nullptr, 0, 1)
{
    Builder rows(this);
    m_pPlaceholder = rows.AddBlendModePlaceholder();
    rows.AddRow("Opacity:", {Edit(IDC_OPACITY), Text("%")});
    rows.AddRow(nullptr, {Check(IDC_ANTI_ALIASED, "Anti-aliased")});
}

BOOL CShapeOptionsDlg::OnInitDialog()
{
    TUIDialog::OnInitDialog();
    CreateBlendModeCb(this, m_blendModeCb, m_pPlaceholder);
    DisableUnservedControls(this);
    return 1;
}
