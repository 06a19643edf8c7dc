/*
 * Builds the dialog in code and moves name, opacity and blend mode between its controls and the
 * public members. The constructor lays out everything except the blend-mode list, which
 * OnInitDialog creates in place of a placeholder. Name and opacity travel through DoDataExchange
 * in both directions; the blend mode stays outside that exchange, set once in OnInitDialog and
 * read back in OnOK.
 */
#include "commands/LayerOptionsDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Libraries/General/Units.h"
#include "controls/BlendModeCb.h"
#include "platform/framework/MessageBox.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/TUIHelp.h"
#include "controls/EditUnit.h"
#include "controls/KSpinButton.h"

CLayerOptionsDlg::CLayerOptionsDlg(const CString& name, int opacity, int blendMode, QWidget* pParent)
    : CDialog(IDD, pParent), m_strName(name), m_nOpacity(opacity), m_nBlendMode(blendMode)
{
    setWindowTitle(QStringLiteral("Layer Properties"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("&Name:"), this), 0, 0);
    m_pNameEdit = new QLineEdit(this);
    grid->addWidget(m_pNameEdit, 0, 1, 1, 2);
    RegisterControl(m_pNameEdit, IDC_NAME);

    grid->addWidget(new QLabel(QStringLiteral("&Opacity:"), this), 1, 0);
    auto* row = new QHBoxLayout;
    // The spin is created right after the edit, so the edit adopts it.
    m_pOpacityEdit = new CEditUnit(this);
    auto* spin = new CKSpinButton(this);
    RegisterControl(m_pOpacityEdit, IDC_OPACITY);
    TUISetDlgCtrlID(spin, IDC_OPACITY_SPIN);
    row->addWidget(m_pOpacityEdit);
    row->addWidget(spin);
    row->addWidget(new QLabel(QStringLiteral("%"), this));
    row->addStretch();
    grid->addLayout(row, 1, 1, 1, 2);

    grid->addWidget(new QLabel(QStringLiteral("&Blend mode:"), this), 2, 0);
    // This combo only marks the cell: its id tells OnInitDialog's CreateInPlace call what to
    // replace, so the two must keep using the same id.
    auto* placeholder = new QComboBox(this);
    TUISetDlgCtrlID(placeholder, IDC_BLEND_PLACEHOLDER);
    grid->addWidget(placeholder, 2, 1, 1, 2);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* help = new QPushButton(QStringLiteral("&Help"), this);
    ok->setDefault(true);
    RegisterControl(ok, IDOK);
    RegisterControl(cancel, IDCANCEL);
    TUISetDlgCtrlID(help, IDC_HELP_BUTTON);
    QObject::connect(help, &QPushButton::clicked, this, [] { TUIHelp::ShowContext(kHelpContext); });
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    grid->addLayout(buttons, 3, 0, 1, 3);
}

BOOL CLayerOptionsDlg::OnInitDialog()
{
    m_pBlendCombo = new CBlendModeCb(this);
    if (m_pBlendCombo->CreateInPlace(this, IDC_BLEND_PLACEHOLDER)) {
        // The new combo takes the placeholder's cell, row 2, column 1, across two columns. Both
        // positions must change together if the grid gains a row.
        if (auto* grid = qobject_cast<QGridLayout*>(layout()))
            grid->addWidget(m_pBlendCombo, 2, 1, 1, 2);
        CBlendModeCb::SetBlendMode(m_pBlendCombo, m_nBlendMode);
    }
    return CDialog::OnInitDialog();
}

void CLayerOptionsDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_NAME, m_strName);
    // The exchange comes before the range check because the check works on the value just read
    // into m_nOpacity. Both 0 and 100 are accepted.
    m_pOpacityEdit->DDX_Int(pDX, IDC_OPACITY, m_nOpacity, kUnitInteger);
    m_pOpacityEdit->DDV_Range(pDX, m_nOpacity, 0, 100);
}

void CLayerOptionsDlg::OnOK()
{
    // Read here because DoDataExchange doesn't cover the list. Cancelling bypasses this, so
    // m_nBlendMode then keeps the value given to the constructor.
    if (m_pBlendCombo)
        m_nBlendMode = CBlendModeCb::GetBlendMode(m_pBlendCombo);
    CDialog::OnOK();
}
