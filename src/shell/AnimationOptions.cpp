/*
 * Lets the user choose between endless looping and a fixed number of passes, and writes each
 * choice straight into the document instead of waiting for OK. One loop count carries both cases:
 * -1 means endless, anything else is the number of passes. The radio and edit handlers change the
 * document and mark it modified, while the data exchange at OK merely checks the range of the
 * typed count.
 */
#include "shell/AnimationOptions.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "document/CrestollDoc.h"
#include "platform/framework/MessageBox.h"
#include "shell/AnimationDialog.h"
#include "shell/HelpButton.h"

CAnimationOptions::CAnimationOptions(CCrestollDoc* doc, QWidget* pParent)
    : TUIDialog(IDD, 0, pParent, kHelpContext, FALSE), m_pDoc(doc)
{
    setWindowTitle(QStringLiteral("Animation Options"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout();
    m_pEndless = new QRadioButton(QStringLiteral("Loop &endlessly"), this);
    m_pFixed = new QRadioButton(QStringLiteral("Loop a &number of times:"), this);
    m_pCount = new QLineEdit(this);
    m_pCount->setValidator(new QIntValidator(1, CAnimationDialog::kMaxLoopCount, m_pCount));
    m_pCount->setMaximumWidth(60);
    grid->addWidget(m_pEndless, 0, 0, 1, 2);
    grid->addWidget(m_pFixed, 1, 0);
    grid->addWidget(m_pCount, 1, 1);
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    auto* help = new CHelpButton(QStringLiteral("&Help"), this);
    buttons->addButton(help, QDialogButtonBox::HelpRole);
    layout->addWidget(buttons);
    RegisterControl(ok, IDOK);
    RegisterControl(help, kHelpButtonId);
    TUISetDlgCtrlID(m_pEndless, IDC_ENDLESS);
    TUISetDlgCtrlID(m_pFixed, IDC_FIXED);
    TUISetDlgCtrlID(m_pCount, IDC_COUNT);
    QObject::connect(m_pEndless, &QRadioButton::clicked, this, [this] { OnChooseEndless(); });
    QObject::connect(m_pFixed, &QRadioButton::clicked, this, [this] { OnChooseFixed(); });
    QObject::connect(m_pCount, &QLineEdit::textEdited, this, [this] { OnCountEdited(); });
}

// These setters don't run the handlers: Qt emits clicked and textEdited for user actions, not for
// setChecked or setText. Opening the dialog therefore leaves the document unmodified.
BOOL CAnimationOptions::OnInitDialog()
{
    const int count = m_pDoc ? m_pDoc->GetLoopCount() : 1;
    const bool endless = count == -1;
    // An endless document shows 1 here, so switching to the fixed choice starts from one pass.
    m_pCount->setText(QString::number(endless ? 1 : count));
    m_pEndless->setChecked(endless);
    m_pFixed->setChecked(!endless);
    m_pCount->setEnabled(!endless);
    return TUIDialog::OnInitDialog();
}

void CAnimationOptions::DoDataExchange(CDataExchange* pDX)
{
    // Loading needs nothing, as OnInitDialog fills the controls, and an endless choice leaves no
    // count to check.
    if (!pDX->m_bSaveAndValidate || m_pEndless->isChecked())
        return;
    int count = 0;
    DDX_Text(pDX, IDC_COUNT, count);
    DDV_MinMaxInt(pDX, count, 1, CAnimationDialog::kMaxLoopCount);
}

int CAnimationOptions::EditCount() const
{
    // Clamping turns an empty edit or "0" into 1, so neither reaches the document as a count.
    return CAnimationDialog::ParseClamped(m_pCount->text(), 1, CAnimationDialog::kMaxLoopCount);
}

void CAnimationOptions::OnChooseEndless()
{
    m_pCount->setEnabled(false);
    if (!m_pDoc)
        return;
    // The tab's loop buttons show the same choice.
    m_pDoc->SetFixedLoop(false);
    m_pDoc->SetLoopCount(-1);
    m_pDoc->SetModifiedFlag(TRUE);
}

void CAnimationOptions::OnChooseFixed()
{
    m_pCount->setEnabled(true);
    if (!m_pDoc)
        return;
    m_pDoc->SetFixedLoop(true);
    m_pDoc->SetLoopCount(EditCount());
    m_pDoc->SetModifiedFlag(TRUE);
}

void CAnimationOptions::OnCountEdited()
{
    // While the edit is empty the document keeps its last count. Without this test, clearing "12"
    // to type "30" would briefly store 1.
    if (!m_pDoc || m_pCount->text().isEmpty() || !m_pFixed->isChecked())
        return;
    m_pDoc->SetLoopCount(EditCount());
    m_pDoc->SetModifiedFlag(TRUE);
}
