// CFileCt: the File menu. New, Open, Save Original (As), Export, the Export
// Optimizer, Preview in Browser, Print, Print Preview, Preferences and
// scanning; the export of
// the active document as a flattened picture through the export filters
// (one animated GIF for an animation), with its slices and HTML page.
#pragma once

#include <memory>
#include <string>

#include "interchange/core/HtmlPage.h"
#include "interchange/filters/ExportOptions.h"
#include "platform/framework/Rect.h"
#include "platform/framework/String.h"
#include "tools/BaseCt.h"
#include "platform/resources/CommandIds.h"

class CCmdUI;
class CFrame;
class CLayer;

class CFileCt : public CBaseCt, public CHtmlPageWriter {
    DECLARE_DYNAMIC(CFileCt)
public:
    enum : UINT {
        ID_EXPORT_OPTIMIZER_BUTTON = 422,
    };

    explicit CFileCt(TUIBroadcast* pFrame);
    ~CFileCt() override;

    void OnFileNew();
    void OnFileOpen();
    void OnFileSaveOriginal();
    void OnFileSaveOriginalAs();
    void OnFileExport();
    void OnFileExportOptimizer();
    void OnPreferences();
    void OnSelectSource();
    void OnAcquire();
    void OnPreviewInBrowser();
    // Printing goes through the active document's view.
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();

    // The Export command; bOfferOptimizer offers the dialog's Optimizer.
    void Export(BOOL bOfferOptimizer);
    // The Export Optimizer; bFromMenu shows the sheet's Export button.
    // Answers the sheet's result (2 when it did not run).
    INT_PTR ExportOptimizer(BOOL bFromMenu);

    // Exports the active document through export filter nFilter (0-based);
    // an all-zero area is the whole canvas. The written path (its extension
    // that of the format) goes to *pWritten. Nonzero on success.
    int ExportPicture(int nFilter, const CString& path, BOOL bOptions, const CRect& area, CString* pWritten = nullptr);
    int ExportAnimatedGif(const CString& path, ExportOptions& options);

    static void LoadExportOptions(ExportOptions& options);
    static void SaveExportOptions(const ExportOptions& options);
    static void LoadFormatOptions(ExportOptions& options, const char* pszSection);
    void SetExportFormat(int nKitCode, ExportOptions& options);

    // Slices and the page.
    static CString NameSliceFile(const CString& path, int nRow, int nColumn);
    int ExportSlices(int nFilter, const CString& path, BOOL bOptions);
    BOOL WriteHtmlPage(const CString& path, BOOL bSlicesExported, BOOL bPreview);
    std::unique_ptr<CLayer> RenderAnimationFrame(CFrame* pFrame);

    // The path with its extension replaced by the format index's.
    static CString WithFormatExtension(const CString& path, int nFormat);
    static CString WithExtension(const CString& path, const std::string& extension);
    // The path an export through filter nFilter writes: as typed when its
    // extension is one of the filter's format, else with the format's
    // extension (the filter's own for formats outside the table, gif for an
    // animation).
    CString ExportTarget(int nFilter, const CString& path, int nFormat) const;
    // The folder Preview in Browser writes into (made on first use, 0700).
    const std::string& GetPreviewFolder();

    BOOL m_bAnimation = FALSE;

private:
    // Step 5 of the optimizer: flatten, run the sheet over the picture and
    // take the selected pane back unless cancelled.
    INT_PTR RunOptimizerSheet(ExportOptions& options, BOOL bShowExport);
    int KitCodeOf(int nFilter) const;
    std::string m_strPreviewFolder;
};
