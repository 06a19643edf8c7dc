// The program's file dialogs: non-native Qt file dialogs with the
// program's own controls added. CKFileDialog keeps the Windows filter
// strings ("Name|pattern|...||") and the 1-based type index; CExportDlg
// saves pictures through the export filters, CExportDialog adds Optimizer,
// Help and the slice and HTML boxes, CFileSaveOriginalDialog saves in a
// document's own foreign format, CFilePreviewDialog opens with a preview.
#pragma once

#include <QFileDialog>

#include <functional>
#include <string>
#include <vector>

#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"
#include "platform/ui/TUIFilePreviewDialog.h"

class QCheckBox;
class QLabel;
class QPushButton;

// One entry of a Windows filter string.
struct FileFilterEntry {
    CString description;
    CString patterns;  // "*.ext;*.ext2"
};
// Splits "Name|pattern|Name|pattern||" into its entries.
std::vector<FileFilterEntry> ParseFilterString(const char* pszFilter);
// The Qt name filter of an entry: the description without a trailing
// "(...)" and the patterns in parentheses, separated by blanks.
QString QtNameFilter(const FileFilterEntry& entry);
// The extension of a pattern list: after the first '.' up to the first ';'.
CString ExtensionOfPatterns(const CString& patterns);

class CKFileDialog : public QFileDialog {
public:
    CKFileDialog(QWidget* parent, BOOL bOpen);

    // Runs the dialog; IDOK or IDCANCEL. While a modal hook is set the hook
    // runs instead of the event loop (tests): it may select files and call
    // accept() or reject().
    virtual INT_PTR DoModal();
    using ModalHook = std::function<void(CKFileDialog*)>;
    static ModalHook SetModalHook(ModalHook hook);

    // FALSE, and the folder unchanged, when it is not a folder.
    BOOL SetInitialDir(const CString& folder);
    void SetCaption(const CString& caption);
    // The '|' filter string and the 1-based type index it starts at.
    void SetFilter(const char* pszFilter, int nFilterIndex);
    const std::vector<FileFilterEntry>& GetFilters() const { return m_filters; }
    // The 1-based index of the selected type.
    int GetFilterIndex() const;
    void SetFilterIndex(int nFilterIndex);
    CString GetPathName() const;
    QStringList GetPathNames() const;

    // The framework's check of the chosen name; derived dialogs add theirs.
    virtual BOOL OnFileNameOK();
    // The dialog's own OK processing once the name was accepted.
    virtual void OnOK() {}
    virtual void OnTypeChange() {}

    void accept() override;

protected:
    // A row of extra controls below the dialog's own.
    void AddExtraWidget(QWidget* widget);

    BOOL m_bOpen;
    std::vector<FileFilterEntry> m_filters;
};

// The chosen path; a name without extension (and not ending in '.') gets
// the extension of the selected type.
CString GetFileNameWithFilterExtension(const CKFileDialog* pDialog);

class CExportDlg : public CKFileDialog {
public:
    enum Kind { KIND_PICTURE = 0, KIND_ANIMATION = 1, KIND_PLAIN = 2 };
    CExportDlg(QWidget* parent, BOOL bCreateSlices, int nKind);

    void SetFileName(const CString& name);
    // Names the file after the picture (the chosen type gives the extension)
    // and, while no export folder is remembered, opens in the picture's
    // folder: the home folder for a picture never saved.
    void SetPicture(const CString& path, const CString& title);
    void OnTypeChange() override;
    void OnOK() override;

    int m_nKind;
    BOOL m_bCreateSlices = FALSE;
    BOOL m_bCreateHtml = FALSE;
    // 1-based index of the selected export filter.
    int m_nFilterIndex = 0;
    CString m_strExtension;

protected:
    QCheckBox* m_pSlicesBox = nullptr;
    QCheckBox* m_pHtmlBox = nullptr;
    QWidget* m_pExtraRow = nullptr;
    BOOL m_bExportDirKnown = FALSE;
};

// The path an export dialog chose and, in *pFilter, its 0-based export
// filter: a typed extension of an export format chooses that format; any
// other extension (or none) keeps the list's format and gets its extension.
// Animation and plain dialogs answer as GetFileNameWithFilterExtension.
CString GetExportPathAndFilter(const CExportDlg* pDialog, int* pFilter);

class CExportDialog : public CExportDlg {
public:
    static constexpr UINT ID_OPTIMIZER = 422;
    static constexpr UINT ID_HELP_BUTTON = 1219;

    CExportDialog(QWidget* parent, BOOL bCreateSlices, int nKind, BOOL bOfferOptimizer);

    BOOL OnFileNameOK() override;
    void OnOptimizer();

    BOOL m_bOptimizer = FALSE;  // the dialog ended through Optimizer
    BOOL m_bOfferOptimizer;
    QPushButton* m_pOptimizerButton = nullptr;
};

class CFileSaveOriginalDialog : public CExportDlg {
public:
    CFileSaveOriginalDialog(QWidget* parent, const CString& originalPath);
};

class CFilePreviewDialog : public TUIFilePreviewDialog {
public:
    static constexpr UINT ID_SHOW_PREVIEW = 409;

    CFilePreviewDialog(QWidget* parent, BOOL bOpen);

    // IDOK or IDCANCEL; a modal hook runs in place of the event loop (tests).
    INT_PTR DoModal();
    using ModalHook = std::function<void(CFilePreviewDialog*)>;
    static ModalHook SetModalHook(ModalHook hook);
    QStringList GetPathNames() const { return selectedFiles(); }

    // Algorithms of the preview: stored preview of a native document, the
    // pages of a multi-page file, or a thumbnail; labels either way.
    void OnFileNameChange(const QString& path);
    QLabel* GetWidthLabel() const { return m_pWidth; }
    QLabel* GetHeightLabel() const { return m_pHeight; }
    QLabel* GetBitsLabel() const { return m_pBits; }
    QCheckBox* GetShowPreviewBox() const { return m_pShow; }

    // Most pages loaded for the animated preview of a multi-page file.
    static constexpr int kMaxPreviewPages = 32;

private:
    void SetLabels(int width, int height, int bits);
    QCheckBox* m_pShow = nullptr;
    QLabel* m_pWidth = nullptr;
    QLabel* m_pHeight = nullptr;
    QLabel* m_pBits = nullptr;
    QString m_strCurrent;
    static ModalHook* s_pHook;
};
