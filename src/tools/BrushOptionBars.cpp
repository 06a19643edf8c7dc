/*
 * Builds the option bars from rows of labelled controls and registers them by dialog id, so the
 * shell can create a bar without knowing its class. A bar is made in two stages: the constructor
 * lays out the rows and, where there is a blend mode, keeps a placeholder; OnInitDialog then puts
 * the real list in its place.
 */
#include "tools/BrushOptionBars.h"

#include "shell/ShellFactories.h"
#include "tools/OptionBar.h"

using namespace OptionBar;

namespace {

// These objects exist for their constructors, which register each bar during static
// initialisation.
const DialogRegistration kPaintbrush(CPaintBrushToolPropertiesDlg::IDD, CreateBar<CPaintBrushToolPropertiesDlg>);
const DialogRegistration kAirbrush(CAirbrushOptionsDlg::IDD, CreateBar<CAirbrushOptionsDlg>);
const DialogRegistration kClone(CCloneOptionsDlg::IDD, CreateBar<CCloneOptionsDlg>);
const DialogRegistration kEraser(CEraserOptionsDlg::IDD, CreateBar<CEraserOptionsDlg>);
const DialogRegistration kSmudge(CSmudgeOptionsDlg::IDD, CreateBar<CSmudgeOptionsDlg>);

// The Airbrush passes false, so its bar has no size box.
void AddStylusRow(Builder& rows, bool size)
{
    if (size)
        rows.AddRow("Stylus:", {Check(IDC_STYLUS_SIZE, "Size"), Check(IDC_STYLUS_OPACITY, "Opacity")});
    else
        rows.AddRow("Stylus:", {Check(IDC_STYLUS_OPACITY, "Opacity")});
}

}  // namespace

CPaintBrushToolPropertiesDlg::CPaintBrushToolPropertiesDlg() : TUIDialog(IDD, kBarStyle, nullptr, 0, 1)
{
    Builder rows(this);
    // Kept in a member because OnInitDialog needs it to position the list.
    m_pPlaceholder = rows.AddBlendModePlaceholder();
    rows.AddRow("Opacity:", {Edit(IDC_OPACITY), Text("%")});
    AddStylusRow(rows, true);
    rows.AddRow("Fade:", {Edit(IDC_FADE), Text("steps")});
}

BOOL CPaintBrushToolPropertiesDlg::OnInitDialog()
{
    TUIDialog::OnInitDialog();
    // Needs the placeholder from the constructor. Unserved controls are disabled last, when the
    // bar's set of controls is complete.
    CreateBlendModeCb(this, m_blendModeCb, m_pPlaceholder);
    DisableUnservedControls(this);
    return 1;
}

CAirbrushOptionsDlg::CAirbrushOptionsDlg() : TUIDialog(IDD, kBarStyle, nullptr, 0, 1)
{
    Builder rows(this);
    m_pPlaceholder = rows.AddBlendModePlaceholder();
    // The same tool opacity, which an airbrush shows as its pressure.
    rows.AddRow("Pressure:", {Edit(IDC_OPACITY), Text("%")});
    AddStylusRow(rows, false);
    rows.AddRow("Fade:", {Edit(IDC_FADE), Text("steps")});
}

BOOL CAirbrushOptionsDlg::OnInitDialog()
{
    TUIDialog::OnInitDialog();
    CreateBlendModeCb(this, m_blendModeCb, m_pPlaceholder);
    DisableUnservedControls(this);
    return 1;
}

CCloneOptionsDlg::CCloneOptionsDlg() : TUIDialog(IDD, kBarStyle, nullptr, 0, 1)
{
    Builder rows(this);
    m_pPlaceholder = rows.AddBlendModePlaceholder();
    rows.AddRow("Opacity:", {Edit(IDC_OPACITY), Text("%")});
    AddStylusRow(rows, true);
    // A null label gives the check box a row without a caption.
    rows.AddRow(nullptr, {Check(IDC_ALIGNED, "Aligned")});
}

BOOL CCloneOptionsDlg::OnInitDialog()
{
    TUIDialog::OnInitDialog();
    CreateBlendModeCb(this, m_blendModeCb, m_pPlaceholder);
    DisableUnservedControls(this);
    return 1;
}

// The id comes from the derived class, so another bar with these same rows needs only its own IDD.
CBrushToolOptionsDlg::CBrushToolOptionsDlg(UINT nIDTemplate) : TUIDialog(nIDTemplate, kBarStyle, nullptr, 0, 1)
{
    Builder rows(this);
    rows.AddRow("Opacity:", {Edit(IDC_OPACITY), Text("%")});
    AddStylusRow(rows, true);
    rows.AddRow("Fade:", {Edit(IDC_FADE), Text("steps")});
}

BOOL CBrushToolOptionsDlg::OnInitDialog()
{
    TUIDialog::OnInitDialog();
    // There is no placeholder here, hence no list to create first.
    DisableUnservedControls(this);
    return 1;
}

// Rows and initialisation both come from the base class.
CEraserOptionsDlg::CEraserOptionsDlg() : CBrushToolOptionsDlg(IDD) {}

CSmudgeOptionsDlg::CSmudgeOptionsDlg() : TUIDialog(IDD, kBarStyle, nullptr, 0, 1)
{
    Builder rows(this);
    m_pPlaceholder = rows.AddBlendModePlaceholder();
    rows.AddRow("Opacity:", {Edit(IDC_OPACITY), Text("%")});
    // No fade row follows, unlike on the Paintbrush bar.
    AddStylusRow(rows, true);
}

BOOL CSmudgeOptionsDlg::OnInitDialog()
{
    TUIDialog::OnInitDialog();
    CreateBlendModeCb(this, m_blendModeCb, m_pPlaceholder);
    DisableUnservedControls(this);
    return 1;
}
