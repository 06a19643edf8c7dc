// Saving pictures: the native file, Save Original through the graphic
// filters, the Save and Save As commands and the save-modified prompt.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>

#include "Libraries/General/RegistryKey.h"
#include "document/CrestollDoc.h"
#include "document/FrameRender.h"
#include "document/FrameSaveList.h"
#include "document/ImageInfo.h"
#include "document/Layer.h"
#include "document/ModelHost.h"
#include "document/NativeFormat.h"
#include "document/Progress.h"
#include "document/SaveAsPrompt.h"
#include "interchange/filters/ExportOptions.h"
#include "interchange/filters/FilterBuiltIn.h"
#include "interchange/filters/FilterLeadTools.h"
#include "interchange/filters/FilterList.h"
#include "platform/common/TCFFSafeSave.h"
#include "platform/common/TCFFStorage.h"
#include "platform/common/TCFFSummaryInfo.h"
#include "platform/framework/Archive.h"
#include "platform/framework/Exception.h"
#include "platform/framework/MessageBox.h"
#include "platform/imagingkit/KitBitmapList.h"
#include "platform/imagingkit/KitFile.h"
#include "platform/resources/ResourceStringTable.h"
#include "raster/LockedLTB.h"

namespace {

constexpr unsigned kIdsFilterNotFound = 215;
constexpr unsigned kIdsErrorSaving = 437;
constexpr unsigned kIdsAlsoSaveNative = 438;
constexpr unsigned kIdsSavingOriginal = 523;

constexpr const char* kDirectoriesSection = "Directories";
constexpr const char* kSaveDirValue = "SaveDir";
constexpr const char* kNativeExtension = ".vkp";

CString g_lastFailure;

// A failed filter save names the file and, when the write failed, why; a
// replacement the user declined needs no message.
void ReportFilterSaveFailure(const char* path)
{
    if (SafeFileLastFailure().error == ECANCELED)
        return;
    const std::string text = SafeFileFailureMessage(path, LoadResourceString(kIdsErrorSaving));
    AfxMessageBox(CString(text), MB_OK | MB_ICONEXCLAMATION);
}

// For a document without a path, the file dialog starts in the folder last
// saved into, and the folder chosen is remembered.
class SaveDirScope {
public:
    explicit SaveDirScope(const CCrestollDoc& doc) : m_bActive(doc.GetPathName().IsEmpty())
    {
        if (!m_bActive)
            return;
        if (const CRegistryKey* key = GetRegistryKey(0)) {
            CString folder;
            if (key->ReadString(kDirectoriesSection, kSaveDirValue, folder) && !folder.IsEmpty()) {
                struct stat info {};
                if (stat(folder.GetString(), &info) == 0 && S_ISDIR(info.st_mode) && chdir(folder.GetString()) != 0) {
                    // The folder went away meanwhile: the dialog starts where it is.
                }
            }
        }
    }
    ~SaveDirScope()
    {
        if (!m_bActive)
            return;
        char buffer[4096];
        if (!getcwd(buffer, sizeof buffer))
            return;
        if (const CRegistryKey* key = GetRegistryKey(0))
            key->WriteString(kDirectoriesSection, kSaveDirValue, buffer);
    }
    SaveDirScope(const SaveDirScope&) = delete;
    SaveDirScope& operator=(const SaveDirScope&) = delete;

private:
    bool m_bActive;
};

bool HasExtension(const CString& path)
{
    const int dot = path.ReverseFind('.');
    const int slash = path.ReverseFind('/');
    return dot > slash + 1;
}

CString WithoutExtension(const CString& path)
{
    return HasExtension(path) ? path.Left(path.ReverseFind('.')) : path;
}

CString ExtensionOf(const CString& path)
{
    return HasExtension(path) ? path.Mid(path.ReverseFind('.') + 1) : CString();
}

// True when the extension names a picture type the program reads or
// writes: a file of that name would be taken for such a picture.
bool IsPictureExtension(const CString& extension)
{
    static const char* const kKnown[] = {"bmp", "dib", "gif", "jpg", "jpeg", "jpe", "png", "tif", "tiff",
                                         "tga", "pcx", "ras", "pct", "pict", "psd", "eps", "mac", "img",
                                         "msp", "wpg", "wmf", "emf", "pcd", "fpx"};
    for (const char* known : kKnown)
        if (extension.CompareNoCase(known) == 0)
            return true;
    CreateFilterList();
    if (const CFilterList* filters = GetFilterList()) {
        for (const CFilterList::FilterArray* array : {&filters->GetImportFilters(), &filters->GetExportFilters()})
            for (const auto& filter : *array)
                if (filter->GetExtension().CompareNoCase(extension) == 0)
                    return true;
    }
    return false;
}

// The name a native save writes under: the native extension is added to a
// name without it. A name of another picture type is refused with the
// reason in `why`, since the file would be taken for such a picture.
bool NativeSaveName(CString& path, CString& why)
{
    const CString extension = ExtensionOf(path);
    if (extension.CompareNoCase(kNativeExtension + 1) == 0)
        return true;
    if (!extension.IsEmpty() && IsPictureExtension(extension)) {
        const int slash = path.ReverseFind('/');
        const CString name = slash >= 0 ? path.Mid(slash + 1) : path;
        CString upper = extension;
        upper.MakeUpper();
        why.Format("\"%s\" is the name of a %s picture, but Save As writes a Lumarbo document, which picture "
                   "programs cannot open.\nChoose a name ending in %s.",
                   name.GetString(), upper.GetString(), kNativeExtension);
        return false;
    }
    path += kNativeExtension;
    return true;
}

// Kit formats that differ only in compression count as one.
int FormatFamily(int format)
{
    switch (format) {
    case KIT_FORMAT_BMP_RLE:
        return KIT_FORMAT_BMP;
    case KIT_FORMAT_TIFF_LZW:
    case KIT_FORMAT_TIFF_CMYK:
    case KIT_FORMAT_TIFF_CMYK_LZW:
    case KIT_FORMAT_TIFF_PACKBITS:
    case KIT_FORMAT_TIFF_CMYK_PACKBITS:
        return KIT_FORMAT_TIFF;
    default:
        return format;
    }
}

// The kit format a filter writes, -1 when it writes none of them.
int WrittenFormat(const CFilter& filter)
{
    if (filter.GetTypeLetter() == 'L')
        return FormatFamily(filter.GetKitCode());
    if (filter.GetTypeLetter() == '-') {
        if (filter.GetFormatNumber() == BUILTIN_BMP)
            return KIT_FORMAT_BMP;
        if (filter.GetFormatNumber() == BUILTIN_PNG)
            return KIT_FORMAT_PNG;
    }
    return -1;
}

// The export options' compression for a file's own: 1 run-length or LZW,
// 2 PackBits (TIFF), 0 none.
int CarriedCompression(const KitFileInfo& file)
{
    switch (file.compression) {
    case KIT_COMPRESSION_NONE:
        return 0;
    case KIT_COMPRESSION_PACKBITS:
        return FormatFamily(file.format) == KIT_FORMAT_TIFF ? 2 : 1;
    default:
        return 1;
    }
}

bool IsGifPath(const char* path)
{
    const char* dot = std::strrchr(path, '.');
    return dot && strcasecmp(dot, ".gif") == 0;
}

// The frames of an animation as full pictures, for an animated export.
bool BuildFrameList(CCrestollDoc& doc, KitBitmapList& list)
{
    list.width = doc.GetWidth();
    list.height = doc.GetHeight();
    for (int i = 0; i < doc.GetFrameCount(); ++i) {
        CFrame* frame = doc.GetFrame(i);
        // With its transparency, as File > Export writes it.
        std::unique_ptr<CLayer> composite = RenderFramePicture(doc, *frame);
        if (!composite || !composite->GetImage())
            return false;
        KitBitmap bitmap;
        if (KitCopyBitmap(bitmap, composite->GetImage()->kitBitmap) != KIT_SUCCESS)
            return false;
        // Every frame is a whole picture: each replaces the last.
        KitListAppendMove(list, std::move(bitmap), frame->GetDelay(), KIT_DISPOSAL_BACKGROUND);
    }
    return list.Count() > 0;
}

}  // namespace

namespace NativeFormat {

void ReportSaveLoadFailure(const char* path, bool saving, const CString& reason)
{
    CString text(saving ? "Failed to save document." : "Failed to open document.");
    if (path && *path)
        text = CString(path) + "\n" + text;
    if (!reason.IsEmpty())
        text += CString("\n") + reason;
    g_lastFailure = text;
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

const CString& GetLastFailure()
{
    return g_lastFailure;
}

}  // namespace NativeFormat

bool AskSaveAsPath(CCrestollDoc& doc, CString& path)
{
    return GetModelHost().AskSaveAsPath(doc, path);
}

BOOL CCrestollDoc::OnSaveDocument(LPCTSTR path)
{
    if (!m_nNativeFormat)
        return SaveThroughFilter(path);
    if (!path || !*path)
        return FALSE;

    CString error;
    TCFFSafeSave file;
    // Our own file is expected as we last saw it; another program's change
    // is asked about before it is replaced.
    const bool own = GetPathName() == path;
    if (!file.Create(path, &error, own ? &m_fileStamp : nullptr)) {
        // A declined question needs no message.
        if (file.GetError() != ECANCELED)
            NativeFormat::ReportSaveLoadFailure(path, true, error);
        return FALSE;
    }
    std::unique_ptr<TCFFRootStorage> root = TCFFRootStorage::CreateForWrite(file.GetFile(), path, &error);
    if (!root) {
        file.Abandon();
        NativeFormat::ReportSaveLoadFailure(path, true, error);
        return FALSE;
    }
    CString failure;
    if (TCFFRunGuarded(failure, [&] {
            SaveToStorage(root.get());
            root->Commit();
            root.reset();
            file.Commit();
        })) {
        if (own)
            m_fileStamp = file.GetStamp();
        SetModifiedFlag(FALSE);
        return TRUE;
    }
    // The old file stays as it was.
    root.reset();
    file.Abandon();
    // A write that failed says why in the system's words.
    if (file.GetError() != 0)
        failure = SafeFileReason(file.GetError());
    NativeFormat::ReportSaveLoadFailure(path, true, failure);
    return FALSE;
}

void CCrestollDoc::SetPathName(LPCTSTR path, BOOL addToRecentList)
{
    if (GetPathName() != (path ? path : ""))
        m_fileStamp = SafeFileStampOf(path);
    TCFFDoc<CDocument>::SetPathName(path, addToRecentList);
}

BOOL CCrestollDoc::SaveModified()
{
    SaveDirScope folder(*this);
    if (!IsModified())
        return TRUE;
    CString prompt;
    const CString name = GetTitle().IsEmpty() ? CString("Untitled") : GetTitle();
    prompt.Format("Save changes to %s?", name.GetString());
    switch (AfxMessageBox(prompt, MB_YESNOCANCEL)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        // The document must really have been saved before it may close.
        if (!GetPathName().IsEmpty())
            return OnSaveDocument(GetPathName());
        OnFileSaveAs();
        return !IsModified();
    default:
        return TRUE;
    }
}

void CCrestollDoc::OnFileSave()
{
    SaveDirScope folder(*this);
    if (!m_nNativeFormat) {
        OnFileSaveAs();
        return;
    }
    if (GetPathName().IsEmpty()) {
        OnFileSaveAs();
        return;
    }
    OnSaveDocument(GetPathName());
}

void CCrestollDoc::OnFileSaveAs()
{
    SaveDirScope folder(*this);
    const CString oldPath = GetPathName();
    const int oldNative = m_nNativeFormat;
    CString proposed;
    if (!oldPath.IsEmpty())
        proposed = m_nNativeFormat ? oldPath : WithoutExtension(oldPath);
    else
        proposed = GetTitle();
    // Save As always writes the native format.
    m_nNativeFormat = 1;
    CString path = proposed;
    bool saved = false;
    if (AskSaveAsPath(*this, path) && !path.IsEmpty()) {
        CString why;
        if (!NativeSaveName(path, why)) {
            AfxMessageBox(why, MB_OK | MB_ICONEXCLAMATION);
        } else {
            saved = OnSaveDocument(path) != FALSE;
            if (saved)
                SetPathName(path, FALSE);
        }
    }
    if (!saved)
        m_nNativeFormat = oldNative;
}

void CCrestollDoc::ReadPngExportOptions(ExportOptions& record)
{
    LoadPngExportOptions(record);
}

BOOL CCrestollDoc::SaveThroughFilter(LPCTSTR path)
{
    if (!path || !*path)
        return FALSE;
    CreateFilterList();
    CFilterList* filters = GetFilterList();
    const int index = filters ? filters->FindExportFilter(path) : -1;
    if (index < 0) {
        AfxMessageBox(kIdsFilterNotFound);
        return FALSE;
    }
    CFilter* filter = filters->GetExportFilter(index);
    const bool own = GetPathName() == path;
    if (own && !SafeFileMayReplace(path, m_fileStamp))
        return FALSE;

    // Features the file format cannot keep: the user decides before anything
    // is flattened, may cancel, and may still keep them in a native file.
    const bool lossy = GetLayerCount() > 1 || GetFrameCount() > 1 || HasSliceGuides() || HasImageMaps();
    int answer = IDNO;
    if (lossy) {
        answer = AfxMessageBox(kIdsAlsoSaveNative, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return FALSE;
    }

    const KitFileInfo& file = m_pImageInfo->m_fileInfo;
    const bool sameFormat = FormatFamily(file.format) == WrittenFormat(*filter);
    bool transparent = false;
    for (const auto& layer : m_layers)
        if (layer->IsVisible() && layer->IsTransparent())
            transparent = true;
    ExportOptions options;
    options.Reset();
    options.nBitDepth = file.bitsPerPixel > 0 ? file.bitsPerPixel : (transparent ? 32 : 24);
    // The document's resolution: it may have been changed since the file was read.
    options.nResolution = m_nResolution > 0 ? m_nResolution : file.xResolution;
    options.nWidth = m_nWidth;
    options.nHeight = m_nHeight;
    options.nPalette = 1;
    options.nDither = 2;
    // Compressed only when the file was, and only from a file of the same
    // format: a JPEG's compression means nothing to a BMP.
    options.nCompression = sameFormat ? CarriedCompression(file) : 0;
    options.nQuality = 100;
    options.bTransparent = m_pImageInfo->m_bHasTransparentColour || transparent ? 1 : 0;
    ReadPngExportOptions(options);
    options.nLoopCount = m_bFixedLoop ? m_nLoopCount : -1;
    // A GIF without a loop setting plays once and opens as a fixed count of
    // 1; it is written back without one, since a setting of 1 plays twice.
    if (m_bFixedLoop && m_nLoopCount == 1 && file.format == KIT_FORMAT_GIF && file.loop == KIT_LOOP_NONE)
        options.nLoopCount = 0;

    int result = FILTER_FAILED;
    SafeFileClearLastFailure();
    filter->SetProgressMessage(kProgressMessage);
    SetProgressText(LoadResourceString(kIdsSavingOriginal).c_str());
    auto* animator = dynamic_cast<CFilterLeadTools*>(filter);
    if (m_bAnimation && GetFrameCount() > 1 && IsGifPath(path) && animator) {
        // Frames that change only part of the canvas are written over that
        // part, as the file had them; others as whole pictures.
        KitBitmapList list;
        if (BuildFrameSaveList(*this, options.bTransparent != 0, list) || BuildFrameList(*this, list))
            result = animator->SaveAnimatedGif(path, list, 0, &options) == 1 ? FILTER_OK : FILTER_FAILED;
    } else {
        std::unique_ptr<CLayer> flat = MergeVisibleToNewLayer(transparent);
        std::unique_ptr<LockedLTB> copy =
            flat && flat->GetImage() ? flat->GetImage()->CopyRegion(CRect(0, 0, m_nWidth, m_nHeight)) : nullptr;
        flat.reset();
        if (copy) {
            KitBitmap bitmap;
            copy->GetBitmapHandle(bitmap);
            bitmap.iccProfile = m_pImageInfo->m_iccProfile;
            // The built-in filters take the whole record too: the PNG writer
            // needs the depth and resolution besides its own block.
            result = filters->Export(path, &bitmap, index, 0, &options);
        }
    }
    EndProgress();

    if (result == FILTER_UNSUPPORTED || result == FILTER_FILE_MISSING) {
        AfxMessageBox(GetFilterResultMessage(result, path));
    } else if (result == FILTER_FAILED) {
        ReportFilterSaveFailure(path);
    }
    const bool ok = result == FILTER_OK;
    if (ok && own)
        m_fileStamp = SafeFileStampOf(path);
    // Until what the format cannot keep is kept somewhere, the document stays
    // modified, so closing still asks.
    if (ok && !lossy)
        SetModifiedFlag(FALSE);
    if (answer == IDYES)
        OnFileSave();
    return ok ? TRUE : FALSE;
}
