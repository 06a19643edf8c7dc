/*
 * Offers the recent files from the registry and opens the chosen one. Selecting a row stores its
 * path in m_strFile and previews it; Browse stores a path too and goes straight to OnOK, which
 * hands m_strFile to the application and then closes the page. m_recent and the list's rows run in
 * the same order, so a row number is also an index into m_recent.
 */
#include "shell/StartupWizardOpen.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "Libraries/General/RegistryKey.h"
#include "interchange/ui/FileDialogs.h"
#include "platform/ui/CmdUI.h"
#include "shell/CrestollApp.h"

namespace {
// Where the framework keeps its recent-file list, in the user's key.
constexpr char kRecentSection[] = "Recent File List";
// The values read are File1 to File4.
constexpr int kMaxRecent = 4;
}  // namespace

CStartupWizardOpen::CStartupWizardOpen(QWidget* parent)
    : CStartupWizardPage(IDD, QStringLiteral("Open Saved Work"), parent)
{
    Body()->addWidget(new QLabel(QStringLiteral("Recently used files:"), this));
    auto* row = new QHBoxLayout();
    m_pList = new QListWidget(this);
    RegisterControl(m_pList, IDC_FILES);
    row->addWidget(m_pList, 1);
    auto* column = new QVBoxLayout();
    m_pPreview = new TUITCFFPreviewWnd(this);
    RegisterControl(m_pPreview, IDC_PREVIEW);
    column->addWidget(m_pPreview);
    auto* browse = new QPushButton(QStringLiteral("&Browse..."), this);
    RegisterControl(browse, IDC_BROWSE);
    column->addWidget(browse);
    column->addStretch(1);
    row->addLayout(column);
    Body()->addLayout(row, 1);
    GetHintPane()->setText(QStringLiteral("Hint\nChoose a picture you worked on recently, or Browse for another one."));
    connect(m_pList, &QListWidget::currentRowChanged, this, [this](int r) { OnSelectionChange(r); });
    connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
}

// Missing or empty entries are skipped, not kept as gaps: without File2, row 1 of the list shows
// File3.
QStringList CStartupWizardOpen::RecentFiles()
{
    QStringList files;
    CRegistryKey* user = GetRegistryKey(0);
    if (!user)
        return files;
    for (int i = 1; i <= kMaxRecent; ++i) {
        CString path;
        if (user->ReadString(kRecentSection, QStringLiteral("File%1").arg(i).toUtf8().constData(), path) &&
            !path.IsEmpty())
            files << QString::fromUtf8(path.GetString());
    }
    return files;
}

// With /work as the current folder, /work/a.vkp shows as "a.vkp", while a file elsewhere shows its
// whole path. The text is for display only; opening uses the path in m_recent.
QString CStartupWizardOpen::DisplayName(const QString& path)
{
    const QFileInfo info(path);
    if (info.absolutePath() == QDir::current().absolutePath())
        return info.fileName();
    return QDir::toNativeSeparators(path);
}

BOOL CStartupWizardOpen::OnInitDialog()
{
    CStartupWizardPage::OnInitDialog();
    m_recent = RecentFiles();
    for (const QString& file : m_recent)
        m_pList->addItem(DisplayName(file));
    // Selecting the row triggers OnSelectionChange, which reads m_recent, so the list must be
    // filled before this.
    if (!m_recent.isEmpty())
        m_pList->setCurrentRow(0);
    return TRUE;
}

void CStartupWizardOpen::OnSelectionChange(int row)
{
    // Qt reports row -1 when nothing is current; the file chosen earlier then stays.
    if (row < 0 || row >= m_recent.size())
        return;
    m_strFile = m_recent[row];
    m_pPreview->ShowFile(m_strFile);
}

void CStartupWizardOpen::OnBrowse()
{
    CFilePreviewDialog dlg(this, TRUE);
    if (dlg.DoModal() != IDOK)
        return;
    const QStringList files = dlg.GetPathNames();
    if (files.isEmpty())
        return;
    // Only the first file counts if several were picked. The page closes without a second
    // confirmation.
    m_strFile = files.first();
    OnOK();
}

void CStartupWizardOpen::OnOK()
{
    if (!m_strFile.isEmpty()) {
        // Qt stacks override cursors, so each one set needs its own restore.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (CCrestollApp* app = CCrestollApp::Instance())
            app->OpenDocumentFile(m_strFile);
        QApplication::restoreOverrideCursor();
    }
    CStartupWizardPage::OnOK();
}
