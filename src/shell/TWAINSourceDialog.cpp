/*
 * Lets the user choose a scanner source from the process-wide manager's list. List rows are added
 * in the manager's order, so a row number is passed straight to it as a source index. Highlighting
 * a row only changes the hint; the manager's choice changes in OnOK, or in DoModal when the wizard
 * finds a single source.
 */
#include "shell/TWAINSourceDialog.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "platform/framework/MessageBox.h"
#include "shell/TWAINSourceManager.h"

namespace {
constexpr UINT kIdsNoTwainDevices = 567;
}

CSelectTWAINSourceDialog::CSelectTWAINSourceDialog(QWidget* parent, bool fromWizard)
    : CStartupWizardPage(IDD, QStringLiteral("Select TWAIN Source"), parent), m_bFromWizard(fromWizard)
{
    auto* label = new QLabel(QStringLiteral("&Sources:"), this);
    Body()->addWidget(label);
    m_pList = new QListWidget(this);
    label->setBuddy(m_pList);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    RegisterControl(m_pList, IDC_SOURCES);
    Body()->addWidget(m_pList, 1);
    connect(m_pList, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
    // Row -1, reported when the list loses its current item, gives an empty description and so
    // clears the hint.
    connect(m_pList, &QListWidget::currentRowChanged, this, [this](int row) {
        CTWAINSourceManager* manager = CTWAINSourceManager::Instance();
        const QString about = manager->GetSourceDescription(row);
        GetHintPane()->setText(about.isEmpty() ? QString() : QStringLiteral("Hint\n") + about);
    });
    AddHelpButton(IDC_HELP_BUTTON, kHelpContext);
}

INT_PTR CSelectTWAINSourceDialog::DoModal()
{
    CTWAINSourceManager* manager = CTWAINSourceManager::Instance();
    // Outside the wizard the dialog is shown even for an empty or one-entry list.
    if (m_bFromWizard && manager->GetSourceCount() <= 1) {
        if (manager->GetSourceCount() == 1) {
            manager->SelectSource(0);
            return IDOK;
        }
        AfxMessageBox(kIdsNoTwainDevices, MB_OK);
        return IDCANCEL;
    }
    return CStartupWizardPage::DoModal();
}

BOOL CSelectTWAINSourceDialog::OnInitDialog()
{
    CStartupWizardPage::OnInitDialog();
    CTWAINSourceManager* manager = CTWAINSourceManager::Instance();
    m_pList->clear();
    for (int i = 0; i < manager->GetSourceCount(); ++i)
        m_pList->addItem(manager->GetSourceName(i));
    if (m_pList->count() > 0)
        m_pList->setCurrentRow(0);
    RelabelButtons();
    // This reads the properties of the source chosen earlier, not of the row just highlighted,
    // since SelectSource has not been called yet.
    manager->RefreshProperties();
    return TRUE;
}

void CSelectTWAINSourceDialog::OnOK()
{
    // Nothing chosen is no choice: the dialog ends as cancelled.
    const int row = m_pList->currentRow();
    // SelectSource also refuses an index outside its list, which ends in the same cancel.
    if (row < 0 || !CTWAINSourceManager::Instance()->SelectSource(row)) {
        OnCancel();
        return;
    }
    CStartupWizardPage::OnOK();
}
