/*
 * Carries out the File menu for the active document: the constructor binds command IDs to methods
 * and adds update handlers that grey out items that cannot apply. An export turns the dialog's
 * choice into a filter index and passes it to ExportPicture, which loads the stored options,
 * settles the format and target name, flattens the layers and hands a bitmap to the filter list.
 * Slices go through ExportPicture once per non-empty cell, while an animation branches off to the
 * GIF writer. Export and ExportOptimizer can start one another and share the filter number kept in
 * the registry. Several helpers read m_bAnimation, so the entry points refresh it from the
 * document first.
 */
#include "commands/FileCt.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <unistd.h>

#include "Libraries/General/RegistryKey.h"
#include "commands/DocumentOpener.h"
#include "commands/DocumentViewSite.h"
#include "document/CrestollDoc.h"
#include "document/Frame.h"
#include "document/ImageInfo.h"
#include "document/Layer.h"
#include "document/Preferences.h"
#include "document/Progress.h"
#include "interchange/core/AnimationFrameRender.h"
#include "interchange/core/ExportRules.h"
#include "interchange/core/HtmlPage.h"
#include "interchange/filters/Filter.h"
#include "interchange/filters/FilterLeadTools.h"
#include "interchange/filters/FilterList.h"
#include "interchange/ui/ExportOptionsDialog.h"
#include "interchange/ui/FileDialogs.h"
#include "platform/framework/MessageBox.h"
#include "platform/framework/SafeFile.h"
#include "platform/imagingkit/KitBitmapList.h"
#include "platform/imagingkit/KitFile.h"
#include "platform/resources/ResourceStringTable.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/TUIHelp.h"
#include "platform/ui/TUIMDIFrameWnd.h"
#include "raster/LockedLTB.h"
#include "shell/FrameParts.h"
#include "shell/PreferencesPages.h"
#include "shell/ShellFactories.h"
#include "shell/StartupWizard.h"
#include "shell/TWAINSourceDialog.h"
#include "shell/TWAINSourceManager.h"

IMPLEMENT_DYNAMIC(CFileCt, CBaseCt)

namespace {

// Built during static initialisation, so the factory is known before a main frame asks for its
// controllers; nothing here refers to the object by name.
const ControllerRegistration kRegistration("CFileCt", [](CMainFrame* frame) -> std::unique_ptr<CBaseCt> {
    return std::make_unique<CFileCt>(FrameBroadcast(frame));
});

const char kDirectories[] = "Directories";
const char kOpenDir[] = "OpenDir";
const char kImportExport[] = "Import/Export";
const char kLastGraphicExport[] = "LastGraphicExport";
const char kShowFilterOptions[] = "Show Filter Options";

// May be null, so the callers here test it before use and then fall back to a default or skip the
// write.
CRegistryKey* UserKey() { return GetRegistryKey(0); }

// Values pass through an unsigned DWORD. A default of -1 goes in as 0xFFFFFFFF and is cast back to
// -1, which callers can tell from a real filter number because those start at 1.
int ReadInt(const char* section, const char* name, int def)
{
    return UserKey() ? int(UserKey()->ReadDwordDefault(section, name, DWORD(def))) : def;
}

void WriteInt(const char* section, const char* name, int value)
{
    if (UserKey())
        UserKey()->WriteDword(section, name, DWORD(value));
}

// Qt keeps override cursors on a stack, so each push needs exactly one pop. Tying the pair to a
// scope keeps it balanced on early returns too.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Turns a string ID into a filter result code to reuse the filter messages. Two IDs have a code of
// their own; any other, such as IDS_ERROR_CONVERTING, is shown as FILTER_FAILED.
void Report(unsigned id, const char* path = "")
{
    int result = id == IDS_FILTER_NOT_FOUND ? FILTER_UNSUPPORTED
                 : id == IDS_FILE_DOES_NOT_EXIST ? FILTER_FILE_MISSING
                                                 : FILTER_FAILED;
    AfxMessageBox(GetFilterResultMessage(result, path));
}

// Null when there is no main frame or when it is not a widget.
QWidget* MainWidget() { return dynamic_cast<QWidget*>(CBaseCt::GetMainFrame()); }

// A failed export names the file and, when the write failed, the system's
// reason; a replacement the user declined needs no message.
void ReportExportFailure(int result, const CString& path)
{
    // The failure record outlives the write that set it. ExportPicture therefore clears it just
    // before writing; otherwise an errno from an earlier save would be reported for this export.
    const int error = SafeFileLastFailure().error;
    if (error == ECANCELED)
        return;
    // A specific result code brings its own text. If there is none for the code, the general
    // failure text is used so that the box is not empty.
    if (result != FILTER_FAILED) {
        const CString message = GetFilterResultMessage(result, path.GetString());
        AfxMessageBox(message.IsEmpty() ? GetFilterResultMessage(FILTER_FAILED, "") : message);
        return;
    }
    // A non-zero errno means the system refused a file operation, so the message speaks of saving;
    // zero means no such refusal was recorded, so it speaks of converting.
    constexpr unsigned kIdsErrorSaving = 437;
    const std::string what = LoadResourceString(error ? kIdsErrorSaving : IDS_ERROR_CONVERTING);
    AfxMessageBox(CString(SafeFileFailureMessage(path.GetString(), what)), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

CFileCt::CFileCt(TUIBroadcast* pFrame)
{
    RegisterWith(pFrame);
    MapCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    MapCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    MapCommand(ID_FILE_SAVE_ORIGINAL, [this] { OnFileSaveOriginal(); });
    MapCommand(ID_FILE_SAVE_ORIGINAL_AS, [this] { OnFileSaveOriginalAs(); });
    MapCommand(ID_FILE_EXPORT, [this] { OnFileExport(); });
    MapCommand(ID_FILE_EXPORT_OPTIMIZER, [this] { OnFileExportOptimizer(); });
    // The button passes FALSE where the menu command passes TRUE, so the sheet opened from here
    // comes without its own Export button.
    MapCommand(ID_EXPORT_OPTIMIZER_BUTTON, [this] { ExportOptimizer(FALSE); });
    MapCommand(ID_FILE_PREFERENCES, [this] { OnPreferences(); });
    MapCommand(ID_FILE_SELECT_SOURCE, [this] { OnSelectSource(); });
    MapCommand(ID_FILE_ACQUIRE, [this] { OnAcquire(); });
    MapCommand(ID_FILE_PREVIEW_IN_BROWSER, [this] { OnPreviewInBrowser(); });
    MapCommand(ID_FILE_PRINT, [this] { OnFilePrint(); });
    MapCommand(ID_FILE_PRINT_DIRECT, [this] { OnFilePrintDirect(); });
    MapCommand(ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });

    auto always = [](CCmdUI* ui) { ui->Enable(TRUE); };
    // The handlers look the active document up on each call instead of capturing it, so the menu
    // follows whichever document is in front.
    auto withDocument = [](CCmdUI* ui) { ui->Enable(GetActiveDocument() != nullptr); };
    MapUpdateCommandUI(ID_FILE_NEW, always);
    MapUpdateCommandUI(ID_FILE_OPEN, always);
    // Both Save Original commands need a document whose native format value is 0; any other value,
    // or no document, greys them out.
    auto original = [](CCmdUI* ui) {
        CCrestollDoc* doc = GetActiveDocument();
        ui->Enable(doc && doc->GetNativeFormat() == 0);
    };
    MapUpdateCommandUI(ID_FILE_SAVE_ORIGINAL, original);
    MapUpdateCommandUI(ID_FILE_SAVE_ORIGINAL_AS, original);
    MapUpdateCommandUI(ID_FILE_EXPORT, withDocument);
    MapUpdateCommandUI(ID_FILE_EXPORT_OPTIMIZER, withDocument);
    MapUpdateCommandUI(ID_EXPORT_OPTIMIZER_BUTTON, withDocument);
    MapUpdateCommandUI(ID_FILE_PREVIEW_IN_BROWSER, withDocument);
    MapUpdateCommandUI(ID_FILE_PRINT, withDocument);
    MapUpdateCommandUI(ID_FILE_PRINT_DIRECT, withDocument);
    MapUpdateCommandUI(ID_FILE_PRINT_PREVIEW, withDocument);
    MapUpdateCommandUI(ID_FILE_PREFERENCES, always);
    // Scanning depends on the TWAIN session and not on a document, since it creates documents of
    // its own.
    auto scanning = [](CCmdUI* ui) { ui->Enable(HasTWAINSession()); };
    MapUpdateCommandUI(ID_FILE_SELECT_SOURCE, scanning);
    MapUpdateCommandUI(ID_FILE_ACQUIRE, scanning);
}

void CFileCt::OnFilePrint()
{
    if (CDocumentViewSite* view = GetActiveDocumentViewSite())
        view->Print();
}

void CFileCt::OnFilePrintDirect()
{
    if (CDocumentViewSite* view = GetActiveDocumentViewSite())
        view->PrintDirect();
}

void CFileCt::OnFilePrintPreview()
{
    if (CDocumentViewSite* view = GetActiveDocumentViewSite())
        view->PrintPreview();
}

CFileCt::~CFileCt()
{
    // An empty name must not reach QDir, which takes an empty path for the working directory and
    // would then delete that. With a name set, the folder goes together with the previews written
    // during the session.
    if (!m_strPreviewFolder.empty())
        QDir(QString::fromStdString(m_strPreviewFolder)).removeRecursively();
}

// --- New, Open, Save Original ---------------------------------------------

void CFileCt::OnFileNew()
{
    // The wizard ends with OK only when it has set the new picture up.
    if (GetPreferences()->GetStartupWizard()) {
        CStartupWizard wizard(MainWidget());
        // Leaving the wizard any other way returns before the opener is called, so no document is
        // made.
        if (wizard.DoModal() != IDOK)
            return;
    }
    if (CDocumentOpener* app = GetDocumentOpener())
        app->OnFileNew();
}

void CFileCt::OnFileOpen()
{
    CFilePreviewDialog dlg(MainWidget(), TRUE);
    dlg.setFileMode(QFileDialog::ExistingFiles);
    if (dlg.DoModal() != IDOK)
        return;
    const QStringList files = dlg.GetPathNames();
    if (files.isEmpty())
        return;
    CDocumentOpener* app = GetDocumentOpener();
    {
        // The inner block limits the wait cursor to the reading itself.
        WaitCursor wait;
        SetProgressText("Reading Files");
        for (int i = 0; i < files.size(); ++i) {
            if (app)
                app->OpenDocumentFile(files[i]);
            // Sent after the file was handled and counted from 1: with three files the steps are
            // 1, 2 and 3 of 3, so the last one reaches the full count.
            SendProgressMessage(WPARAM(i + 1), LPARAM(files.size()));
        }
        EndProgress();
    }
    // Remembers the folder of the last chosen file, whether or not that file could be opened.
    // files.last() is valid because an empty list returned earlier.
    if (UserKey())
        UserKey()->WriteString(kDirectories, kOpenDir, QFileInfo(files.last()).absolutePath().toUtf8().constData());
}

void CFileCt::OnFileSaveOriginal()
{
    CCrestollDoc* doc = GetActiveDocument();
    // The modified flag is cleared only when the filter reports success, so a failed save leaves
    // the document marked as changed.
    if (doc && doc->SaveThroughFilter(doc->GetPathName()))
        doc->SetModifiedFlag(FALSE);
}

void CFileCt::OnFileSaveOriginalAs()
{
    CCrestollDoc* doc = GetActiveDocument();
    if (!doc)
        return;
    CFileSaveOriginalDialog dlg(MainWidget(), doc->GetPathName());
    // completeBaseName drops just the last suffix, so "photo.final.jpg" is offered as
    // "photo.final". The cut to 259 counts QString units and comes before the UTF-8 conversion, so
    // the byte length can be larger.
    dlg.SetFileName(QFileInfo(QString::fromUtf8(doc->GetPathName().GetString())).completeBaseName().left(259).toUtf8().constData());
    if (dlg.DoModal() != IDOK)
        return;
    const CString path = GetFileNameWithFilterExtension(&dlg);
    // The document takes on the new path only after the write succeeded; after a failure it keeps
    // its old path and its modified flag.
    if (doc->SaveThroughFilter(path)) {
        doc->SetPathName(path, TRUE);
        doc->SetModifiedFlag(FALSE);
    }
}

// --- Export ---------------------------------------------------------------

void CFileCt::OnFileExport() { Export(TRUE); }

void CFileCt::OnFileExportOptimizer() { ExportOptimizer(TRUE); }

// Answers 0 for "no imaging-kit format", and also when the list or the filter is missing. Callers
// must not treat two zeros as the same format.
int CFileCt::KitCodeOf(int nFilter) const
{
    CFilterList* list = GetFilterList();
    CFilter* filter = list ? list->GetExportFilter(nFilter) : nullptr;
    if (!filter)
        return 0;
    // The built-in PNG writer carries no kit code of its own, and the other
    // built-in and library filters (the metafiles) have none at all: their
    // descriptor's number is no imaging-kit format.
    if (filter->GetTypeLetter() == '-' && filter->GetFormatNumber() == 5)
        return KIT_FORMAT_PNG;
    return filter->GetTypeLetter() == 'L' ? filter->GetKitCode() : 0;
}

// Settles the file name of an export in this order: an animation gets the GIF extension, a typed
// extension that fits the chosen format is kept, a filter without a kit code uses its own
// extension, and the rest use that of nFormat. It relies on m_bAnimation being up to date.
CString CFileCt::ExportTarget(int nFilter, const CString& path, int nFormat) const
{
    if (m_bAnimation)
        return WithFormatExtension(path, EXPORT_ANIMATED_GIF);
    CFilterList* list = GetFilterList();
    CFilter* chosen = list ? list->GetExportFilter(nFilter) : nullptr;
    if (!chosen)
        return WithFormatExtension(path, nFormat);
    // A name that already carries an extension of the chosen format (jpeg
    // for JPEG, tiff for TIFF) is written as typed.
    const int typed = list->FindExportFilter(path.GetString());
    if (typed >= 0) {
        CFilter* named = list->GetExportFilter(typed);
        const int kit = KitCodeOf(nFilter);
        // Three ways to fit: the very same filter, another filter with the same non-zero kit code,
        // or, for filters without a code, the same extension in any case. The test for zero
        // matters because unrelated filters without a code would otherwise compare equal.
        if (typed == nFilter || (kit != 0 && KitCodeOf(typed) == kit) ||
            (kit == 0 && named->GetExtension().CompareNoCase(chosen->GetExtension()) == 0))
            return path;
    }
    if (KitCodeOf(nFilter) == 0) {
        // Formats outside the export-format table are named by their own
        // descriptor.
        std::string extension = chosen->GetExtension().GetString();
        // std::tolower is undefined for negative values, which a plain char above 127 can be, so
        // the cast to unsigned char comes first.
        for (char& c : extension)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return WithExtension(path, extension);
    }
    return WithFormatExtension(path, nFormat);
}

// Shows the Export dialog and writes what was chosen. The loop repeats only when the dialog was
// closed to open the Optimizer; a cancel, an error or a finished export returns.
void CFileCt::Export(BOOL bOfferOptimizer)
{
    CCrestollDoc* doc = GetActiveDocument();
    CFilterList* list = GetFilterList();
    if (!doc || !list)
        return;
    m_bAnimation = doc->IsAnimation();
    if (UserKey())
        UserKey()->WriteDword(kImportExport, kShowFilterOptions, doc->HasImageMaps() ? 1 : 0);
    // Read before the dialog runs, because an animation has to put the old number back afterwards.
    // If nothing was stored, the -1 written back is still out of range for ExportOptimizer, which
    // then falls back to JPEG.
    const int last = ReadInt(kImportExport, kLastGraphicExport, -1);

    BOOL offer = bOfferOptimizer;
    for (;;) {
        CExportDialog dlg(MainWidget(), doc->HasSliceGuides(), m_bAnimation ? CExportDlg::KIND_ANIMATION : CExportDlg::KIND_PICTURE,
                          offer);
        dlg.SetPicture(doc->GetPathName(), doc->GetTitle());
        const INT_PTR result = dlg.DoModal();
        // An animation never changes the remembered format.
        if (m_bAnimation)
            WriteInt(kImportExport, kLastGraphicExport, last);
        if (result != IDOK) {
            // A result other than IDOK has two meanings: with m_bOptimizer set the user asked for
            // the Optimizer, without it the dialog was cancelled.
            if (!dlg.m_bOptimizer)
                return;
            ExportOptimizer(FALSE);
            // The dialog that comes back no longer offers the Optimizer.
            offer = FALSE;
            continue;
        }
        // The dialog counts filters from 1 and the list from 0, so index 1 becomes 0, and an index
        // of 0 becomes -1, which the range check below catches. An animation ignores the dialog's
        // filter and looks one up by a made-up GIF name.
        int filter = m_bAnimation ? list->FindExportFilter("file.gif") : dlg.m_nFilterIndex - 1;
        if (filter < 0 || filter >= list->GetExportFilterCount()) {
            Report(IDS_FILTER_NOT_FOUND);
            return;
        }
        const CString path = GetExportPathAndFilter(&dlg, nullptr);
        const BOOL slices = dlg.m_bCreateSlices && doc->HasSliceGuides() && !m_bAnimation;
        // Asking for slices implies a page. If the document has no slice guides, the page is still
        // written, but around the single picture.
        const BOOL html = dlg.m_bCreateHtml || dlg.m_bCreateSlices;
        CString written = path;
        int ok;
        {
            WaitCursor wait;
            if (slices) {
                ok = ExportSlices(filter, path, FALSE);
                // ExportSlices gives back no file name, so the name the page is derived from is
                // worked out here with the same option steps ExportPicture uses. Both must stay
                // alike, or the page would be built on a different extension than the slices
                // carry.
                ExportOptions o;
                o.Reset();
                LoadExportOptions(o);
                SetExportFormat(KitCodeOf(filter), o);
                written = ExportTarget(filter, path, o.nFormat);
            } else {
                ok = ExportPicture(filter, path, FALSE, CRect(0, 0, 0, 0), &written);
            }
        }
        // A page is written just for GIF and JPEG; other formats are exported without one even if
        // it was ticked.
        const int kit = KitCodeOf(filter);
        if (ok && html && (kit == KIT_FORMAT_GIF || kit == KIT_FORMAT_JPEG))
            WriteHtmlPage(written, slices, FALSE);
        return;
    }
}

// Flattens the document and runs the sheet on the result. IDCANCEL also stands for "no document"
// and "flattening failed"; in those cases no sheet was shown.
INT_PTR CFileCt::RunOptimizerSheet(ExportOptions& options, BOOL bShowExport)
{
    CCrestollDoc* doc = GetActiveDocument();
    if (!doc)
        return IDCANCEL;
    WaitCursor wait;
    // The sheet receives a raw pointer to this layer, so it has to stay alive until DoModal
    // returns.
    std::unique_ptr<CLayer> flat = doc->MergeVisibleToNewLayer(true);
    if (!flat) {
        Report(IDS_ERROR_CONVERTING);
        return IDCANCEL;
    }
    options.nWidth = doc->GetWidth();
    options.nHeight = doc->GetHeight();
    CExportOptionsDialog sheet("Export Optimizer", &options, MainWidget(), 0, doc, bShowExport);
    sheet.SetSourceBitmap(flat.get());
    // Takes the wait cursor off while the user works in the sheet. It is pushed again afterwards
    // because the destructor of wait will pop one, and the count must match.
    QApplication::restoreOverrideCursor();
    const INT_PTR result = sheet.DoModal();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    flat.reset();
    // The settings are copied back only if the sheet was not cancelled; the width and height set
    // above stay in options either way.
    if (result != IDCANCEL)
        sheet.GetOptions(options);
    return result;
}

// Picks the filter, runs the sheet with its options and stores the outcome. An animation is tied
// to GIF and leaves the remembered filter number alone.
INT_PTR CFileCt::ExportOptimizer(BOOL bFromMenu)
{
    CCrestollDoc* doc = GetActiveDocument();
    CFilterList* list = GetFilterList();
    if (!doc || !list)
        return IDCANCEL;
    m_bAnimation = doc->IsAnimation();
    const int last = ReadInt(kImportExport, kLastGraphicExport, -1);
    int filter;
    if (m_bAnimation) {
        filter = list->FindExportFilter("file.gif");
        if (filter < 0) {
            Report(IDS_FILTER_NOT_FOUND);
            return IDCANCEL;
        }
    } else if (last >= 1 && last <= list->GetExportFilterCount()) {
        // The stored number counts from 1, so 3 means filter index 2. The test above admits 1 up
        // to the filter count, which keeps the index within the list even when filters have been
        // removed since.
        filter = last - 1;
    } else {
        // Nothing (or nothing valid) remembered: the JPEG filter, as the
        // Export dialog chooses.
        filter = std::max(list->FindExportFilter("file.jpg"), 0);
        // With no JPEG filter the negative answer is raised to index 0, which is stored as 1.
        WriteInt(kImportExport, kLastGraphicExport, filter + 1);
    }
    ExportOptions options;
    options.Reset();
    // The order matters: defaults first, then the stored general options, then the format with its
    // own section on top.
    LoadExportOptions(options);
    SetExportFormat(KitCodeOf(filter), options);

    const INT_PTR result = RunOptimizerSheet(options, bFromMenu);
    if (result == IDCANCEL)
        return result;
    // Has to come before the call to Export below, because ExportPicture loads its options from
    // the store and would otherwise miss what was just chosen.
    SaveExportOptions(options);
    if (const ExportFormatInfo* info = GetExportFormatInfo(options.nFormat)) {
        // The format may have been changed in the sheet. A made-up name with the new extension
        // finds the matching filter, so the remembered number follows the change.
        const int chosen = list->FindExportFilter((CString("name.") + info->pszExtension).GetString());
        if (chosen >= 0 && !m_bAnimation)
            WriteInt(kImportExport, kLastGraphicExport, chosen + 1);
    }
    // Passes FALSE so that the Export dialog does not offer the Optimizer again, which would nest
    // the two.
    if (result == CExportOptionsDialog::ID_EXPORT)
        Export(FALSE);
    return result;
}

// Replaces the last extension or adds one. A dot counts only after the last slash: "/a.b/pic" with
// "gif" becomes "/a.b/pic.gif", and "/a/pic.old.png" becomes "/a/pic.old.gif".
CString CFileCt::WithExtension(const CString& path, const std::string& extension)
{
    const std::string p = path.GetString();
    const size_t slash = p.rfind('/');
    const size_t dot = p.rfind('.');
    const std::string stem = (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ? p.substr(0, dot) : p;
    return CString(stem + "." + extension);
}

// A format index without a table entry leaves the path as it is.
CString CFileCt::WithFormatExtension(const CString& path, int nFormat)
{
    const ExportFormatInfo* info = GetExportFormatInfo(nFormat);
    return info ? WithExtension(path, info->pszExtension) : path;
}

// Does the actual export for one picture or one slice and shows its own error messages, so callers
// just need to stop on 0. Cancelling the options sheet also gives 0, without a message.
int CFileCt::ExportPicture(int nFilter, const CString& path, BOOL bOptions, const CRect& area, CString* pWritten)
{
    CCrestollDoc* doc = GetActiveDocument();
    CFilterList* list = GetFilterList();
    CFilter* filter = list ? list->GetExportFilter(nFilter) : nullptr;
    if (!doc || !filter) {
        Report(IDS_FILTER_NOT_FOUND);
        return 0;
    }
    // Refreshed before SetExportFormat and ExportTarget, since both depend on it.
    m_bAnimation = doc->IsAnimation();
    ExportOptions options;
    options.Reset();
    LoadExportOptions(options);
    const int kit = KitCodeOf(nFilter);
    SetExportFormat(kit, options);

    const int number = filter->GetFormatNumber();
    if (bOptions && (number == 5 || (number == 3 && (kit == 2 || kit == 6 || kit == 10)))) {
        if (RunOptimizerSheet(options, FALSE) == IDCANCEL)
            return 0;
        SaveExportOptions(options);
    }

    // Worked out after the sheet, which may have changed nFormat.
    const CString target = ExportTarget(nFilter, path, options.nFormat);
    // Set before anything is written, so a caller may rely on it only together with a non-zero
    // result.
    if (pWritten)
        *pWritten = target;

    if (m_bAnimation) {
        // ExportAnimatedGif writes the loop count and transparency into the record it is given, so
        // it gets a copy.
        ExportOptions copy = options;
        SafeFileClearLastFailure();
        if (!ExportAnimatedGif(target, copy)) {
            ReportExportFailure(FILTER_FAILED, target);
            return 0;
        }
        return 1;
    }

    // The area is cut to the canvas; nothing left is an error, never an
    // empty picture.
    CRect rect = area;
    const CRect canvas(0, 0, doc->GetWidth(), doc->GetHeight());
    // An all-zero area stands for the whole canvas, which is why ExportSlices must not pass an
    // empty cell on.
    if (rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0)
        rect = canvas;
    CRect clipped;
    // On a canvas of 100 by 80 the area (90,70)-(120,90) is cut to (90,70)-(100,80), while
    // (100,0)-(120,20) leaves nothing and ends in the error.
    if (!clipped.IntersectRect(rect, canvas)) {
        Report(IDS_ERROR_CONVERTING);
        return 0;
    }
    // PNG is flattened with transparency regardless of the option, GIF and TIF only when the
    // option asks for it, and other formats without it.
    const bool transparent = options.nFormat == EXPORT_PNG ||
                             ((options.nFormat == EXPORT_GIF || options.nFormat == EXPORT_TIF) && options.bTransparent);
    std::unique_ptr<LockedLTB> picture;
    {
        // The flattened layer lives just for this block. Only the copied region is kept, so the
        // two are not both in memory while the filter writes.
        std::unique_ptr<CLayer> flat = doc->MergeVisibleToNewLayer(transparent);
        if (flat && flat->GetImage())
            picture = flat->GetImage()->CopyRegion(clipped);
    }
    if (!picture) {
        Report(IDS_ERROR_CONVERTING);
        return 0;
    }
    options.nResolution = doc->GetResolution();
    filter->SetProgressMessage(kProgressMessage);
    SetProgressText("Exporting Picture");
    KitBitmap bitmap;
    picture->GetBitmapHandle(bitmap);
    // The colours are still those of the file the picture was opened from.
    bitmap.iccProfile = doc->GetImageInfo()->m_iccProfile;
    // Every filter takes the whole record: the PNG writer needs the depth and
    // resolution besides its own block.
    // A PNG is flattened with its transparency, which a palette PNG keeps as
    // its transparent entry.
    if (options.nFormat == EXPORT_PNG)
        options.bTransparent = 1;
    SafeFileClearLastFailure();
    const int result = list->Export(target.GetString(), &bitmap, nFilter, 0, &options);
    EndProgress();
    // Freed before the result is looked at, so a failed export releases the bitmap as well.
    KitFreeBitmap(bitmap);
    // FILTER_CANCELLED is not treated as a failure: it returns 1 and shows no message.
    if (result == FILTER_OK || result == FILTER_CANCELLED)
        return 1;
    ReportExportFailure(result, target);
    return 0;
}

// Renders the frames in order into a list and writes them as one GIF. It shows no message and does
// not touch m_bAnimation; both are left to the caller. A document without frames gives 0.
int CFileCt::ExportAnimatedGif(const CString& path, ExportOptions& options)
{
    CCrestollDoc* doc = GetActiveDocument();
    if (!doc || doc->GetFrameCount() == 0)
        return 0;
    // Without a fixed loop the count stored in the document is ignored and -1 is passed instead.
    options.nLoopCount = doc->IsFixedLoop() ? doc->GetLoopCount() : -1;
    options.bTransparent = 1;
    KitBitmapList frames;
    for (int i = 0; i < doc->GetFrameCount(); ++i) {
        CFrame* frame = doc->GetFrame(i);
        std::unique_ptr<CLayer> layer = RenderAnimationFrame(frame);
        if (!layer)
            return 0;
        KitBitmap bitmap;
        if (KitCopyBitmap(bitmap, layer->GetImage()->kitBitmap) != KIT_SUCCESS)
            return 0;
        // The bitmap is a copy by now, so the rendered layer can go before the next frame is
        // rendered.
        layer.reset();
        // Translates the document's disposal value to the GIF method: 1 becomes 2 (restore to
        // background), 2 becomes 3 (restore to previous), and other values become 0 (unspecified).
        const int disposal = frame->GetDisposal() == 1 ? 2 : frame->GetDisposal() == 2 ? 3 : 0;
        if (KitListAppendMove(frames, std::move(bitmap), frame->GetDelay(), disposal) != KIT_SUCCESS)
            return 0;
    }
    CFilterLeadTools writer;
    const int result = writer.SaveAnimatedGif(path.GetString(), frames, 0, &options);
    KitListDestroy(frames);
    return result;
}

// The leading "::" is needed here and in the wrappers below: without it the name would find the
// member itself, which would call itself without end.
void CFileCt::LoadExportOptions(ExportOptions& options) { ::LoadExportOptions(options); }

void CFileCt::SaveExportOptions(const ExportOptions& options) { ::SaveExportOptions(options); }

void CFileCt::LoadFormatOptions(ExportOptions& options, const char* pszSection)
{
    ::LoadFormatOptions(options, pszSection);
}

// Expects options to hold the general settings already. If the rule does not accept the kit code,
// the format's stored section is not loaded.
void CFileCt::SetExportFormat(int nKitCode, ExportOptions& options)
{
    if (!ApplyExportFormatRule(nKitCode, options, m_bAnimation))
        return;
    const ExportFormatInfo* info = GetExportFormatInfo(options.nFormat);
    if (info && info->pszSection)
        LoadFormatOptions(options, info->pszSection);
}

// --- Slices and the page --------------------------------------------------

CString CFileCt::NameSliceFile(const CString& path, int nRow, int nColumn)
{
    return CString(::NameSliceFile(path.GetString(), nRow, nColumn));
}

// Exports the grid row by row, so 2 rows and 3 columns give up to six files. The first failure
// ends it with 0, and files already written stay on disk. The result is also 0 if no cell has an
// area.
int CFileCt::ExportSlices(int nFilter, const CString& path, BOOL bOptions)
{
    CCrestollDoc* doc = GetActiveDocument();
    if (!doc)
        return 0;
    int result = 0;
    for (int i = 0; i < GetSliceRowCount(*doc); ++i)
        for (int j = 0; j < GetSliceColumnCount(*doc); ++j) {
            const CRect cell = GetSliceRect(*doc, i, j);
            // A cell without area is no picture (an all-zero area would be
            // the whole canvas).
            if (cell.IsRectEmpty())
                continue;
            result = ExportPicture(nFilter, NameSliceFile(path, i, j), bOptions, cell);
            // Cleared after the first exported cell, so the options sheet is shown once at most
            // and the other slices use the settings saved from it.
            bOptions = FALSE;
            if (!result)
                return 0;
        }
    return result;
}

BOOL CFileCt::WriteHtmlPage(const CString& path, BOOL bSlicesExported, BOOL bPreview)
{
    CCrestollDoc* doc = GetActiveDocument();
    if (!doc)
        return FALSE;
    // An animation is written as one picture, never as slices.
    const bool table = (bPreview || bSlicesExported) && !m_bAnimation;
    const std::string text = BuildHtmlPage(*doc, path.GetString(), table, bPreview != FALSE);
    // The page's name is derived from the picture's. OnPreviewInBrowser calls HtmlPagePath on the
    // same path to find the page again.
    if (!WriteTextFileAtomically(HtmlPagePath(path.GetString()), text)) {
        Report(IDS_ERROR_CONVERTING);
        return FALSE;
    }
    return TRUE;
}

std::unique_ptr<CLayer> CFileCt::RenderAnimationFrame(CFrame* pFrame)
{
    CCrestollDoc* doc = GetActiveDocument();
    if (!doc || !pFrame)
        return nullptr;
    return ::RenderAnimationFrame(*doc, *pFrame);
}

// --- Preview in Browser ---------------------------------------------------

const std::string& CFileCt::GetPreviewFolder()
{
    // Made once and then reused. mkdtemp fills in the X's inside the string and creates the
    // folder; if it fails the member stays empty, so the next preview tries again. A TMPDIR that
    // is set but empty counts as unset.
    if (m_strPreviewFolder.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/lumarbo-previewXXXXXX";
        if (mkdtemp(name.data()))
            m_strPreviewFolder = name;
    }
    return m_strPreviewFolder;
}

void CFileCt::OnPreviewInBrowser()
{
    CCrestollDoc* doc = GetActiveDocument();
    CFilterList* list = GetFilterList();
    if (!doc || !list)
        return;
    // Must be set here: ExportAnimatedGif is called directly and does not set it, yet
    // WriteHtmlPage reads it.
    m_bAnimation = doc->IsAnimation();
    const std::string& folder = GetPreviewFolder();
    if (folder.empty()) {
        Report(IDS_ERROR_CONVERTING);
        return;
    }
    std::string base = folder + "/previewXXXXXX";
    // Reserves a unique base name by creating an empty file; only the name is wanted, so the
    // descriptor is closed at once. If the name becomes "previewAb12Cd", the picture goes to
    // "previewAb12Cd.jpg" beside it, and the empty file keeps the base from being handed out
    // again.
    const int fd = mkstemp(base.data());
    if (fd < 0) {
        Report(IDS_ERROR_CONVERTING);
        return;
    }
    ::close(fd);
    const CString path(base + (m_bAnimation ? ".gif" : ".jpg"));
    CString written = path;
    BOOL slices = FALSE;
    int ok = 0;
    {
        WaitCursor wait;
        if (m_bAnimation) {
            // An animation is previewed with the defaults, whereas a still picture uses the stored
            // options that ExportPicture loads.
            ExportOptions options;
            options.Reset();
            ok = ExportAnimatedGif(path, options);
            if (!ok)
                Report(IDS_ERROR_CONVERTING);
        } else {
            const int filter = list->FindExportFilter(path.GetString());
            if (filter < 0) {
                Report(IDS_FILTER_NOT_FOUND);
                return;
            }
            slices = doc->HasSliceGuides();
            // With slices, written keeps the unsliced path, from which the page takes its name.
            ok = slices ? ExportSlices(filter, path, FALSE)
                        : ExportPicture(filter, path, FALSE, CRect(0, 0, 0, 0), &written);
        }
    }
    // The page is attempted only after the export succeeded.
    if (!ok || !WriteHtmlPage(written, slices, TRUE))
        return;
    const std::string pagePath = HtmlPagePath(written.GetString());
    if (TUIHelp::ShowInBrowser(QUrl::fromLocalFile(QString::fromStdString(pagePath))))
        return;
    // The page is there all the same: say where, so it can be opened by hand.
    AfxMessageBox(CString(("Unable to Preview in Browser.\n\nNo program to show web pages was found. The page was "
                           "written to:\n" +
                           pagePath)
                              .c_str()),
                  MB_ICONEXCLAMATION);
}

// --- Preferences and scanning ----------------------------------------------

void CFileCt::OnPreferences() { RunPreferences(MainWidget()); }

void CFileCt::OnSelectSource()
{
    CSelectTWAINSourceDialog dlg(MainWidget());
    dlg.DoModal();
}

void CFileCt::OnAcquire()
{
    CTWAINSourceManager* manager = CTWAINSourceManager::Instance();
    // A failed or cancelled acquisition ends here, before any document is made.
    if (!manager || !manager->Acquire(MainWidget()))
        return;
    CDocumentOpener* app = GetDocumentOpener();
    if (!app)
        return;
    // Each picture becomes its own document; the manager keeps the
    // originals for the next acquisition to free.
    for (LockedLTB* acquired = manager->GetFirstAcquired(); acquired; acquired = manager->GetNextAcquired()) {
        auto picture = acquired->CopyRegion(CRect(0, 0, acquired->GetWidth(), acquired->GetHeight()));
        // A picture that could not be copied is skipped, and the remaining ones still open.
        if (picture)
            app->NewDocumentFromBitmap(std::move(picture), false);
    }
}
