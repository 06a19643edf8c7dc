/*
 * Edits one link with its alternate text and keeps the caller's history of links in step. The
 * caller lends the history and then sets the link, which moves to the front; opening the dialog
 * copies the history into the combo box in order, and OK puts the accepted link in front. Box rows
 * and history positions therefore match while the dialog is open, and OnOK relies on that.
 * RunLinkDialog lets an installed runner answer instead of the modal loop.
 */
#include "commands/ImageMapDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "commands/ImageSliceDlg.h"
#include "platform/resources/ResourceStringTable.h"
#include "platform/ui/TUIHelp.h"

namespace {

const StringEntry kStrings[] = {
    {556, "http://"},
};
const ResourceStringRegistration kRegistration(kStrings, "imagemapdlg");

LinkDialogRunner& Runner()
{
    // A local static is built on first use, so a runner can be set at any point of start-up.
    static LinkDialogRunner runner;
    return runner;
}

CString DefaultUrl()
{
    return CString(LoadResourceString(CImageMapDlg::IDS_DEFAULT_URL).c_str());
}

void RemoveEqual(CStringArray& history, const CString& link)
{
    // From the end, so that removing keeps the indexes still to visit.
    for (INT_PTR i = history.GetSize() - 1; i >= 0; --i)
        if (history.GetAt(i) == link)
            history.RemoveAt(i);
}

}  // namespace

// Hands back the runner it replaces so that the caller can restore it; an empty runner brings
// modal running back.
LinkDialogRunner SetLinkDialogRunner(LinkDialogRunner runner)
{
    LinkDialogRunner previous = std::move(Runner());
    Runner() = std::move(runner);
    return previous;
}

INT_PTR RunLinkDialog(CDialog& dialog)
{
    if (Runner())
        return Runner()(dialog);
    return dialog.DoModal();
}

CImageMapDlg::CImageMapDlg(QWidget* pParent) : CImageMapDlg(IDD, HELP_CONTEXT, "Image Map", pParent) {}

CImageMapDlg::CImageMapDlg(UINT nIDTemplate, UINT nHelpContext, const char* title, QWidget* pParent)
    : CDialog(nIDTemplate, pParent), m_nHelpContext(nHelpContext)
{
    setWindowTitle(QString::fromUtf8(title));
    m_pAltText = new QLineEdit(this);
    m_pUrlBox = new QComboBox(this);
    m_pUrlBox->setEditable(true);
    // Typed text must not add rows of its own, or the rows would stop matching the history indexes
    // that OnOK removes by.
    m_pUrlBox->setInsertPolicy(QComboBox::NoInsert);
    m_pUrlBox->setMinimumContentsLength(32);

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto* textLabel = new QLabel(QStringLiteral("Text"), this);
    textLabel->setBuddy(m_pAltText);
    auto* urlLabel = new QLabel(QStringLiteral("URL"), this);
    urlLabel->setBuddy(m_pUrlBox);
    grid->addWidget(textLabel, 0, 0);
    grid->addWidget(m_pAltText, 0, 1);
    grid->addWidget(urlLabel, 1, 0);
    grid->addWidget(m_pUrlBox, 1, 1);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* help = new QPushButton(QStringLiteral("&Help"), this);
    ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    layout->addLayout(buttons);

    RegisterControl(m_pAltText, IDC_ALT_TEXT);
    RegisterControl(m_pUrlBox, IDC_URL);
    RegisterControl(ok, IDOK);
    RegisterControl(cancel, IDCANCEL);
    RegisterControl(help, IDC_HELP_BUTTON);
    QObject::connect(help, &QPushButton::clicked, this, [this] { TUIHelp::ShowContext(m_nHelpContext); });
}

void CImageMapDlg::SetUrl(const CString& url)
{
    m_strUrl = url.IsEmpty() ? DefaultUrl() : url;
    // The placeholder is no link: it stays out of the history.
    if (!m_pUrlHistory || m_strUrl == DefaultUrl())
        return;
    // One match is enough, as the history holds a link once. The move happens before the dialog
    // runs, so the new order stays even after Cancel.
    for (INT_PTR i = 0; i < m_pUrlHistory->GetSize(); ++i)
        if (m_pUrlHistory->GetAt(i) == m_strUrl) {
            m_pUrlHistory->RemoveAt(i);
            break;
        }
    m_pUrlHistory->InsertAt(0, m_strUrl);
}

BOOL CImageMapDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_pUrlHistory)
        return TRUE;
    // The first row added to an empty combo box becomes current by itself, so the selection is set
    // explicitly afterwards, to -1 for a link outside the list.
    for (INT_PTR i = 0; i < m_pUrlHistory->GetSize(); ++i)
        m_pUrlBox->addItem(QString::fromUtf8(m_pUrlHistory->GetAt(i).GetString()));
    // The first entry is the link put in front; a placeholder link is not
    // in the list and keeps its own text.
    if (m_pUrlBox->count() > 0 && m_pUrlHistory->GetAt(0) == m_strUrl)
        m_pUrlBox->setCurrentIndex(0);
    else
        m_pUrlBox->setCurrentIndex(-1);
    // Comes last because setCurrentIndex replaces the edit text, and -1 clears it.
    m_pUrlBox->setEditText(QString::fromUtf8(m_strUrl.GetString()));
    return TRUE;
}

void CImageMapDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_ALT_TEXT, m_strAltText);
    DDX_Text(pDX, IDC_URL, m_strUrl);
}

void CImageMapDlg::OnOK()
{
    // The base class goes first: unless it leaves the result at IDOK, the history is not touched.
    CDialog::OnOK();
    if (result() != IDOK)
        return;
    UpdateData(TRUE);
    if (m_strUrl == DefaultUrl())
        m_strUrl.Empty();
    if (!m_pUrlHistory)
        return;
    // The chosen entry goes, when the box still shows it, then every other
    // copy of the link; the link itself goes in front.
    const int selected = m_pUrlBox->currentIndex();
    // With a, b, c in the history and c chosen, row 2 goes and c is put in front: c, a, b. If the
    // text was changed to d after choosing c, the row stays and the result is d, a, b, c.
    if (selected >= 0 && selected < m_pUrlHistory->GetSize() &&
        m_pUrlBox->itemText(selected) == m_pUrlBox->currentText())
        m_pUrlHistory->RemoveAt(selected);
    RemoveEqual(*m_pUrlHistory, m_strUrl);
    if (!m_strUrl.IsEmpty())
        m_pUrlHistory->InsertAt(0, m_strUrl);
}

CImageSliceDlg::CImageSliceDlg(QWidget* pParent)
    : CImageMapDlg(IDD, HELP_CONTEXT, "Image Slice", pParent)
{
}
