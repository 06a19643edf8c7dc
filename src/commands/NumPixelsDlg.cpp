/*
 * Builds a small dialog with one integer edit and OK, Cancel and Help buttons, and moves the
 * number between the edit and m_nPixels within 0 to kMaxPixels.
 */
#include "commands/NumPixelsDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Libraries/General/Units.h"
#include "platform/ui/TUIHelp.h"
#include "platform/framework/MessageBox.h"
#include "controls/EditUnit.h"
#include "controls/KSpinButton.h"

CNumPixelsDlg::CNumPixelsDlg(QWidget* pParent) : CDialog(IDD, pParent), m_pEdit(new CEditUnit(this))
{
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Pixels:"), this);
    label->setBuddy(m_pEdit);
    row->addWidget(label);
    row->addWidget(m_pEdit);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    layout->addLayout(buttons);
    RegisterControl(m_pEdit, IDC_PIXELS);
    RegisterControl(ok, IDOK);
    RegisterControl(cancel, IDCANCEL);
    RegisterControl(help, IDC_HELP_BUTTON);
    // The help context is read at the click, so the caller may set it after construction.
    QObject::connect(help, &QPushButton::clicked, this, [this] { TUIHelp::ShowContext(m_nHelpContext); });
}

BOOL CNumPixelsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The title is taken over here and not in the constructor, because the caller sets m_strTitle
    // on the finished object.
    setWindowTitle(QString::fromUtf8(m_strTitle.GetString()));
    return TRUE;
}

void CNumPixelsDlg::DoDataExchange(CDataExchange* pDX)
{
    // The transfer comes first, so that on OK the range check sees the number just typed.
    m_pEdit->DDX_Int(pDX, IDC_PIXELS, m_nPixels, kUnitInteger);
    m_pEdit->DDV_Range(pDX, m_nPixels, 0, kMaxPixels);
}
