// CStartupWizardView: the wizard's "View Samples": the sample documents of
// the samples folder, each with its stored preview.
#pragma once

#include <QString>
#include <QStringList>

#include "shell/StartupWizardPage.h"

class QListWidget;

class CStartupWizardView : public CStartupWizardPage {
public:
    enum : UINT { IDD = 3115 };
    enum : int { IDC_SAMPLES = 4145, IDC_PREVIEW = 4147 };

    CStartupWizardView(const QString& folder, QWidget* parent);

    void OnSelectionChange(int row);
    // Opens the selected sample.
    void OnOK() override;

    QListWidget* GetSampleList() const { return m_pList; }
    TUITCFFPreviewWnd* GetPreview() const { return m_pPreview; }

protected:
    BOOL OnInitDialog() override;

private:
    QString m_strFolder;
    QStringList m_names;
    QListWidget* m_pList;
    TUITCFFPreviewWnd* m_pPreview;
};
