// CStartupWizardOnlineResourcesDialog: "Online Resources", the web sites of
// the user's "Help\Websites" settings as a radio list, each with its
// description in the hint pane; OK opens the chosen one in the browser.
// Shown from the wizard and by the start-up reminder, whose day count it
// restarts however it closes.
#pragma once

#include <QString>

#include <vector>

#include "shell/StartupWizardPage.h"

class QCheckBox;
class QRadioButton;

class CStartupWizardOnlineResourcesDialog : public CStartupWizardPage {
public:
    enum : UINT { IDD = 400 };
    enum : int { IDC_SITE = 190, IDC_SITES = 1314, IDC_DONT_VIEW = 1177 };

    CStartupWizardOnlineResourcesDialog(QWidget* parent, bool fromWizard);
    // Restarts the reminder: today's day number, and the reminder on unless
    // the box is checked.
    ~CStartupWizardOnlineResourcesDialog() override;

    struct Site {
        QString name;
        QString target;       // before the first "#"
        QString description;  // between the first and the second "#"
    };
    static Site ParseSite(const QString& name, const QString& value);
    const std::vector<Site>& GetSites() const { return m_sites; }
    const std::vector<QRadioButton*>& GetSiteButtons() const { return m_buttons; }
    QCheckBox* GetDontViewBox() const { return m_pDontView; }

    void OnSiteClicked(int index);
    void OnOK() override;

protected:
    BOOL OnInitDialog() override;

private:
    bool m_bFromWizard;
    QWidget* m_pSiteArea;
    QCheckBox* m_pDontView;
    std::vector<Site> m_sites;
    std::vector<QRadioButton*> m_buttons;
};
