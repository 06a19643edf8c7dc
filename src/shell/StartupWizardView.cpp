/*
 * Shows the sample documents of one folder beside a preview and opens the chosen one. The list
 * widget and m_names are filled from the same names in the same order, so a list row doubles as
 * the index into m_names for both previewing and opening.
 */
#include "shell/StartupWizardView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "shell/CrestollApp.h"
#include "shell/StartupWizard.h"

CStartupWizardView::CStartupWizardView(const QString& folder, QWidget* parent)
    : CStartupWizardPage(IDD, QStringLiteral("View Samples"), parent), m_strFolder(folder)
{
    Body()->addWidget(new QLabel(QStringLiteral("Samples:"), this));
    auto* row = new QHBoxLayout();
    m_pList = new QListWidget(this);
    RegisterControl(m_pList, IDC_SAMPLES);
    row->addWidget(m_pList, 1);
    m_pPreview = new TUITCFFPreviewWnd(this);
    RegisterControl(m_pPreview, IDC_PREVIEW);
    row->addWidget(m_pPreview, 0, Qt::AlignTop);
    Body()->addLayout(row, 1);
    GetHintPane()->setText(QStringLiteral("Hint\nChoose a sample picture to open it."));
    connect(m_pList, &QListWidget::currentRowChanged, this, [this](int r) { OnSelectionChange(r); });
    connect(m_pList, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
}

BOOL CStartupWizardView::OnInitDialog()
{
    CStartupWizardPage::OnInitDialog();
    m_names = CStartupWizard::SampleNames(m_strFolder);
    // m_names must be filled before a row becomes current: setCurrentRow(0) runs OnSelectionChange
    // through the connection made in the constructor, and that indexes m_names.
    m_pList->addItems(m_names);
    if (!m_names.isEmpty())
        m_pList->setCurrentRow(0);
    return TRUE;
}

void CStartupWizardView::OnSelectionChange(int row)
{
    // The list reports row -1 when it has no current item.
    if (row < 0 || row >= m_names.size())
        return;
    m_pPreview->ShowStoredPreview(m_strFolder + "/" + m_names[row]);
}

// With no valid row nothing is opened, yet the dialog still closes through the base class, as it
// does whatever OpenDocumentFile returns.
void CStartupWizardView::OnOK()
{
    const int row = m_pList->currentRow();
    if (row >= 0 && row < m_names.size()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (CCrestollApp* app = CCrestollApp::Instance())
            app->OpenDocumentFile(m_strFolder + "/" + m_names[row]);
        QApplication::restoreOverrideCursor();
    }
    CStartupWizardPage::OnOK();
}
