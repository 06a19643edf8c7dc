// CImageMapDlg: the hot-spot link dialog ("Image Map"): a link chosen from,
// or typed over, the links used before, and an alternate text. The history
// is lent by the caller and keeps each link once, most recent first; the
// empty link shows as "http://" and never enters the history. The slice
// cells' dialog (CImageSliceDlg) is the same with its own template and
// help page.
#pragma once

#include <functional>

#include "platform/framework/MessageBox.h"
#include "platform/framework/String.h"
#include "platform/framework/ValueArrays.h"
#include "platform/ui/CDialog.h"

class QComboBox;
class QLineEdit;

class CImageMapDlg : public CDialog {
public:
    enum : UINT {
        IDD = 1204,
        IDC_URL = 4192,
        IDC_ALT_TEXT = 4195,
        IDC_HELP_BUTTON = 1219,
        IDS_DEFAULT_URL = 556,
        HELP_CONTEXT = 80,
    };

    explicit CImageMapDlg(QWidget* pParent = nullptr);

    // The history that fills the link list and receives the link on OK;
    // null for none.
    void SetUrlHistory(CStringArray* pHistory) { m_pUrlHistory = pHistory; }
    // The link to show; an empty one shows the placeholder. With a history
    // the link moves to its front.
    void SetUrl(const CString& url);
    // The link (empty when the placeholder was left) and the alternate text.
    CString GetURL() const { return m_strUrl; }
    CString GetAltText() const { return m_strAltText; }

    QComboBox* GetUrlBox() const { return m_pUrlBox; }
    QLineEdit* GetAltTextEdit() const { return m_pAltText; }

    void OnOK() override;

    CString m_strAltText;

protected:
    CImageMapDlg(UINT nIDTemplate, UINT nHelpContext, const char* title, QWidget* pParent);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CString m_strUrl;
    CStringArray* m_pUrlHistory = nullptr;
    UINT m_nHelpContext;
    QComboBox* m_pUrlBox = nullptr;
    QLineEdit* m_pAltText = nullptr;
};

// How the link dialogs are run: modally, unless tests answer them.
using LinkDialogRunner = std::function<INT_PTR(CDialog& dialog)>;
LinkDialogRunner SetLinkDialogRunner(LinkDialogRunner runner);
INT_PTR RunLinkDialog(CDialog& dialog);
