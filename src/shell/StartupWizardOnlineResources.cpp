/*
 * Turns the registry values under kWebsites into radio buttons and opens the chosen site on OK.
 * OnInitDialog parses each value into m_sites and adds one button per site to m_buttons, so an
 * index means the same entry in both. A click shows that entry's description in the hint pane. The
 * reminder preferences are written in the destructor, whichever button closed the dialog.
 */
#include "shell/StartupWizardOnlineResources.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

#include "Libraries/General/RegistryKey.h"
#include "document/Preferences.h"
#include "platform/framework/ValueArrays.h"
#include "platform/framework/MessageBox.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/TUIHelp.h"
#include "shell/MainFrame.h"

namespace {
constexpr UINT kIdsUnablePreview = 307;
constexpr char kWebsites[] = "Help\\Websites";
constexpr int kIndent = 20;
constexpr int kSpacing = 18;
}  // namespace

CStartupWizardOnlineResourcesDialog::CStartupWizardOnlineResourcesDialog(QWidget* parent, bool fromWizard)
    : CStartupWizardPage(IDD, QStringLiteral("Online Resources"), parent), m_bFromWizard(fromWizard)
{
    Body()->addWidget(new QLabel(QStringLiteral("Choose a site to visit:"), this));
    m_pSiteArea = new QWidget(this);
    RegisterControl(m_pSiteArea, IDC_SITES);
    Body()->addWidget(m_pSiteArea, 1);
    m_pDontView = new QCheckBox(QStringLiteral("Don't automatically view online information"), this);
    RegisterControl(m_pDontView, IDC_DONT_VIEW);
    Body()->addWidget(m_pDontView);
}

// The check box is a child widget, deleted later by the base class's destructor, so it can still
// be read here.
CStartupWizardOnlineResourcesDialog::~CStartupWizardOnlineResourcesDialog()
{
    CPreferences* prefs = GetPreferences();
    prefs->SetViewWebPagesLast(CMainFrame::Today());
    prefs->SetViewWebPages(!m_pDontView->isChecked());
}

CStartupWizardOnlineResourcesDialog::Site CStartupWizardOnlineResourcesDialog::ParseSite(const QString& name,
                                                                                         const QString& value)
{
    // "target#A gallery#more" gives the target "target" and the description "A gallery"; the rest
    // is dropped. Without a "#" the whole value is the target and the description is empty.
    return {name, value.section('#', 0, 0), value.section('#', 1, 1)};
}

BOOL CStartupWizardOnlineResourcesDialog::OnInitDialog()
{
    CStartupWizardPage::OnInitDialog();
    // Opened on its own, the dialog has no wizard for "<< Back" to return to.
    if (!m_bFromWizard)
        RelabelButtons();
    m_sites.clear();
    if (CRegistryKey* user = GetRegistryKey(0)) {
        CStringArray names;
        if (user->EnumValueNames(kWebsites, names))
            for (int i = 0; i < names.GetSize(); ++i) {
                const CString name = names[i];
                CString value;
                user->ReadString(kWebsites, name.GetString(), value);
                m_sites.push_back(ParseSite(QString::fromUtf8(name.GetString()), QString::fromUtf8(value.GetString())));
            }
    }
    auto* group = new QButtonGroup(this);
    for (size_t i = 0; i < m_sites.size(); ++i) {
        auto* button = new QRadioButton(m_sites[i].name, m_pSiteArea);
        button->setFont(font());
        // All the radio buttons share this id; the index is what tells them apart.
        TUISetDlgCtrlID(button, IDC_SITE);
        button->move(kIndent, int(i) * kSpacing);
        group->addButton(button, int(i));
        m_buttons.push_back(button);
        connect(button, &QRadioButton::clicked, this, [this, i] { OnSiteClicked(int(i)); });
    }
    // The buttons are placed by hand, without a layout, so the area must be told its height: five
    // sites need 5 * 18 + 4 = 94 pixels.
    m_pSiteArea->setMinimumHeight(int(m_sites.size()) * kSpacing + 4);
    if (!m_buttons.empty()) {
        m_buttons.front()->setChecked(true);
        // setChecked() does not emit clicked(), so the first hint is filled in directly.
        OnSiteClicked(0);
    }
    // The box always shows the stored choice, sites or none.
    m_pDontView->setChecked(!GetPreferences()->GetViewWebPages());
    return TRUE;
}

void CStartupWizardOnlineResourcesDialog::OnSiteClicked(int index)
{
    if (index < 0 || index >= int(m_sites.size()))
        return;
    GetHintPane()->setText(QStringLiteral("Hint\n") + m_sites[size_t(index)].description);
    GetHintPane()->repaint();
}

void CStartupWizardOnlineResourcesDialog::OnOK()
{
    // The base class's OnOK runs first; the lists belong to this object and can still be read
    // afterwards. With no sites the loop does nothing.
    CStartupWizardPage::OnOK();
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (!m_buttons[i]->isChecked())
            continue;
        const QString& target = m_sites[i].target;
        // A target that fails IsOpenableUrl never reaches ShowUrl; either failure gives the same
        // message.
        if (!CMainFrame::IsOpenableUrl(target) || !TUIHelp::ShowUrl(QUrl(target.trimmed())))
            AfxMessageBox(kIdsUnablePreview);
        return;
    }
}
