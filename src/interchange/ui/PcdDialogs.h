// The Photo CD filter's dialogs: the colour mode and resolution of a picture
// pack, and the gallery of a disc's pictures. CPhotoCDDialogFilter is the
// filter the program registers, asking through them.
#pragma once

#include <QDialog>

#include <memory>

#include "interchange/filters/PhotoCDFilter.h"
#include "controls/McListBox.h"

class QButtonGroup;
class QComboBox;
class QDialogButtonBox;

class CPcdOptionsDlg : public QDialog {
public:
    enum { IDD = 524 };
    CPcdOptionsDlg(PcdLibrary* pLibrary, PcdHandle hPhoto, QWidget* parent = nullptr);

    // Fills the resolution list from the library (done when shown).
    void OnInitDialog();
    void accept() override;

    int m_nResolution = 0;   // the chosen entry's resolution index
    int m_nFormat = PCD_TRUE_COLOUR;
    QComboBox* ResolutionBox() const { return m_pResolution; }
    QButtonGroup* ColourGroup() const { return m_pColours; }

private:
    PcdLibrary* m_pLibrary;
    PcdHandle m_hPhoto;
    QComboBox* m_pResolution;
    QButtonGroup* m_pColours;
};

// The gallery's pictures come from the library, the overview its context.
class CPcdPictureProvider : public CMcPictureProvider {
public:
    explicit CPcdPictureProvider(PcdLibrary* pLibrary) : m_pLibrary(pLibrary) {}
    int GetItemCount(void* pContext) override;
    BOOL SelectItem(void* pContext, int nItem) override;
    HANDLE GetSelectedImage(void* pContext) override;
    void ReleaseImage(void* pContext, HANDLE hImage) override;

private:
    PcdLibrary* m_pLibrary;
};

class CPcdGalleryDlg : public QDialog {
public:
    enum { IDD = 523, IDC_GALLERY = 5017 };
    // Opens the overview at once; closing the dialog closes it.
    CPcdGalleryDlg(PcdLibrary* pLibrary, const char* pszOverviewPath, QWidget* parent = nullptr);
    ~CPcdGalleryDlg() override;

    void OnInitDialog();
    void accept() override;

    bool IsOpen() const { return m_hOverview != nullptr; }
    CMcGalleryLb* Gallery() const { return m_pGallery; }
    QDialogButtonBox* Buttons() const { return m_pButtons; }
    CString m_strFileName;   // the chosen picture's file name

private:
    void UpdateOk();

    PcdLibrary* m_pLibrary;
    PcdHandle m_hOverview = nullptr;
    CPcdPictureProvider m_provider;
    CMcGalleryLb* m_pGallery;
    QDialogButtonBox* m_pButtons;
};

class CPhotoCDDialogFilter : public CPhotoCDFilter {
public:
    bool RunOptionsDialog(PcdLibrary* pLibrary, PcdHandle hPhoto, int* pResolution, int* pFormat) override;
    bool RunGalleryDialog(PcdLibrary* pLibrary, const char* pszOverviewPath, CString* pFileName) override;
};

// The filter as start-up registers it: "Kodak Photo CD", pcd files.
std::unique_ptr<CFilter> CreatePhotoCDImportFilter();
