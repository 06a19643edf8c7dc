/*
 * Builds the option bars of the lasso and of the adjustable selection shapes, each with a feather
 * edit and an antialias check box. Two registrations tie each dialog id to the function that
 * creates its bar. Both constructors lay out the same rows, and both DoDataExchange overrides pass
 * their own members through one shared exchange.
 */
#include "tools/SelectionOptionBars.h"

#include "shell/ShellFactories.h"
#include "tools/OptionBar.h"

using namespace OptionBar;

namespace {

const DialogRegistration kLasso(CLassoOptionsDlg::IDD, CreateBar<CLassoOptionsDlg>);
const DialogRegistration kSelShape(CSelShapeOptionsDlg::IDD, CreateBar<CSelShapeOptionsDlg>);

void AddEdgeRows(TUIDialog* bar)
{
    Builder rows(bar);
    rows.AddRow("Feather:", {Edit(IDC_FEATHER), Text("pixels")});
    rows.AddRow(nullptr, {Check(IDC_ANTIALIAS, "Antialias")});
}

// Serves both directions, as the DDX calls do: pDX decides whether the members fill the controls
// or the controls fill the members.
void ExchangeEdge(CDataExchange* pDX, int& antialias, CString& feather)
{
    DDX_Check(pDX, IDC_ANTIALIAS, antialias);
    DDX_Text(pDX, IDC_FEATHER, feather);
}

}  // namespace

CLassoOptionsDlg::CLassoOptionsDlg() : TUIDialog(IDD, kBarStyle, nullptr, 0, 1) { AddEdgeRows(this); }

BOOL CLassoOptionsDlg::OnInitDialog()
{
    TUIDialog::OnInitDialog();
    DisableUnservedControls(this);
    return 1;
}

void CLassoOptionsDlg::DoDataExchange(CDataExchange* pDX)
{
    TUIDialog::DoDataExchange(pDX);
    ExchangeEdge(pDX, m_nAntialias, m_strFeather);
}

CSelShapeOptionsDlg::CSelShapeOptionsDlg() : TUIDialog(IDD, kBarStyle, nullptr, 0, 1) { AddEdgeRows(this); }

BOOL CSelShapeOptionsDlg::OnInitDialog()
{
    TUIDialog::OnInitDialog();
    DisableUnservedControls(this);
    return 1;
}

void CSelShapeOptionsDlg::DoDataExchange(CDataExchange* pDX)
{
    TUIDialog::DoDataExchange(pDX);
    ExchangeEdge(pDX, m_nAntialias, m_strFeather);
}
