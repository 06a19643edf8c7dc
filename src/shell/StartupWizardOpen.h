// CStartupWizardOpen: the wizard's "Open Saved Work": the recent files with
// a preview of the selected one, and Browse for any other file.
#pragma once

#include <QString>
#include <QStringList>

#include "shell/StartupWizardPage.h"

class QListWidget;

class CStartupWizardOpen : public CStartupWizardPage {
public:
    enum : UINT { IDD = 3045 };
    enum : int { IDC_FILES = 4039, IDC_BROWSE = 1220, IDC_PREVIEW = 5011 };

    explicit CStartupWizardOpen(QWidget* parent);

    // The framework's recent files, most recent first.
    static QStringList RecentFiles();
    // How the list names a file: by name alone in the current folder.
    static QString DisplayName(const QString& path);

    void OnSelectionChange(int row);
    void OnBrowse();
    void OnOK() override;

    const QString& GetChosenFile() const { return m_strFile; }
    QListWidget* GetFileList() const { return m_pList; }
    TUITCFFPreviewWnd* GetPreview() const { return m_pPreview; }

protected:
    BOOL OnInitDialog() override;

private:
    QListWidget* m_pList;
    TUITCFFPreviewWnd* m_pPreview;
    QStringList m_recent;
    QString m_strFile;
};
