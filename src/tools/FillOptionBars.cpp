/*
 * Lays out three option bars and registers them by dialog ID. Each constructor adds the rows of
 * controls, and OnInitDialog later completes the bar, putting the blend mode list where the
 * constructor left a placeholder.
 */
#include "tools/FillOptionBars.h"

#include <QComboBox>

#include "shell/ShellFactories.h"
#include "tools/OptionBar.h"

using namespace OptionBar;

namespace {

// Nothing here reads these objects; constructing them during static initialisation is what
// registers the bars, so they must stay although they look idle.
const DialogRegistration kFloodFill(CFloodFillOptionsDlg::IDD, CreateBar<CFloodFillOptionsDlg>);
const DialogRegistration kMagicWand(CMagicWandOptionsDlg::IDD, CreateBar<CMagicWandOptionsDlg>);
const DialogRegistration kGradientFill(CGradientFillOptionsDlg::IDD, CreateBar<CGradientFillOptionsDlg>);

// In the order of the Gradient Fill tool's fill types.
const char* const kFillTypes[] = {"Linear", "Radial", "Conical", "Square"};

}  // namespace

CFloodFillOptionsDlg::CFloodFillOptionsDlg() : TUIDialog(IDD, kBarStyle, nullptr, 0, 1)
{
    Builder rows(this);
    // Kept for OnInitDialog, which needs it to create the blend mode list in this row.
    m_pPlaceholder = rows.AddBlendModePlaceholder();
    rows.AddRow("Opacity:", {Edit(IDC_OPACITY), Text("%")});
    rows.AddRow("Tolerance:", {Edit(IDC_TOLERANCE)});
    rows.AddRow(nullptr, {Check(IDC_USE_ALL_LAYERS, "Use All Layers")});
}

BOOL CFloodFillOptionsDlg::OnInitDialog()
{
    TUIDialog::OnInitDialog();
    CreateBlendModeCb(this, m_blendModeCb, m_pPlaceholder);
    // Runs last, when the blend mode list exists along with the rows from the constructor.
    DisableUnservedControls(this);
    return 1;
}

CMagicWandOptionsDlg::CMagicWandOptionsDlg() : TUIDialog(IDD, kBarStyle, nullptr, 0, 1)
{
    Builder rows(this);
    rows.AddRow("Tolerance:", {Edit(IDC_TOLERANCE)});
    rows.AddRow(nullptr, {Check(IDC_USE_ALL_LAYERS, "Use All Layers")});
}

BOOL CMagicWandOptionsDlg::OnInitDialog()
{
    TUIDialog::OnInitDialog();
    DisableUnservedControls(this);
    return 1;
}

CGradientFillOptionsDlg::CGradientFillOptionsDlg() : TUIDialog(IDD, kBarStyle, nullptr, 0, 1)
{
    Builder rows(this);
    rows.AddRow("Fill Type:", {Combo(IDC_FILL_TYPE)});
    // The cast is unchecked and relies on the row above having just created this ID as a combo
    // box.
    auto* fillType = static_cast<QComboBox*>(GetDlgItem(IDC_FILL_TYPE));
    // An entry's index is its fill type, so "Conical" is 2; reordering the names would change what
    // a choice means.
    for (const char* type : kFillTypes)
        fillType->addItem(QString::fromUtf8(type));
    // The list starts without a choice; the controller selects the tool's.
    fillType->setCurrentIndex(-1);
    m_pPlaceholder = rows.AddBlendModePlaceholder();
    rows.AddRow("Opacity:", {Edit(IDC_START_OPACITY), Text("to"), Edit(IDC_FADE), Text("%")});
}

BOOL CGradientFillOptionsDlg::OnInitDialog()
{
    TUIDialog::OnInitDialog();
    CreateBlendModeCb(this, m_blendModeCb, m_pPlaceholder);
    DisableUnservedControls(this);
    return 1;
}
