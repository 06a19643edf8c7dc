// Opening pictures: native documents, single pictures through the imaging kit
// or the graphic-filter registry, and multi-page or animated files as one
// layer and one frame per page.
#include <QImage>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "Libraries/WindowsObjects/DIBitmap.h"
#include "Libraries/WindowsObjects/GdiFile.h"
#include "Libraries/WindowsObjects/PackedDib.h"
#include "document/AppServices.h"
#include "document/CrestollDoc.h"
#include "document/ImageInfo.h"
#include "document/Layer.h"
#include "document/NativeFormat.h"
#include "document/Progress.h"
#include "document/UpdateHints.h"
#include "interchange/filters/FileTypeDetector.h"
#include "interchange/filters/FilterBuiltIn.h"
#include "interchange/filters/FilterList.h"
#include "platform/common/TCFFStorage.h"
#include "platform/framework/Exception.h"
#include "platform/framework/MessageBox.h"
#include "platform/gdi/ImageDC.h"
#include "platform/imagingkit/KitFile.h"
#include "platform/resources/ResourceStringTable.h"
#include "raster/LockedLTB.h"
#include "raster/Selection.h"

namespace {

constexpr unsigned kIdsFilterNotFound = 215;
constexpr unsigned kIdsErrorConverting = 216;
constexpr unsigned kIdsBackground = 246;
constexpr unsigned kIdsLayerName = 247;
constexpr unsigned kIdsImportingPhotoCD = 540;

CString DocString(unsigned id)
{
    return CString(LoadResourceString(id).c_str());
}

std::string LowerExtension(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    const char* dot = std::strrchr(path, '.');
    if (!dot || (slash && dot < slash))
        return {};
    std::string ext(dot + 1);
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// Writes a row of B, G, R, A pixels into a 32-bit kit bitmap of either
// colour order.
void PutRow(KitBitmap& bitmap, int y, const uint32_t* row)
{
    uint8_t* out = bitmap.Row(y);
    std::memcpy(out, row, size_t(bitmap.width) * 4);
    if (bitmap.colourOrder == KIT_ORDER_RGB)
        for (int x = 0; x < bitmap.width; ++x)
            std::swap(out[x * 4], out[x * 4 + 2]);
}

// Paints one page onto the work surface at its offset: every pixel but the
// page's transparent one becomes opaque (32-bit pages keep their alpha).
void PaintPage(std::vector<uint32_t>& work, int width, int height, const KitListItem& page)
{
    const KitBitmap& bitmap = page.bitmap;
    std::vector<uint8_t> row(size_t(bitmap.width) * 4);
    const bool palette = bitmap.bitsPerPixel <= 8;
    const bool byIndex = bitmap.hasTransparentColour && (bitmap.transparentColour & KIT_PALETTE_INDEX);
    const bool byColour = bitmap.hasTransparentColour && !byIndex;
    const int transparentIndex = byIndex ? int(bitmap.transparentColour & 0xFF) : -1;
    const int bits = bitmap.bitsPerPixel;
    for (int y = 0; y < bitmap.height; ++y) {
        const int dy = page.top + y;
        if (dy < 0 || dy >= height)
            continue;
        const uint8_t* src = bitmap.Row(y);
        KitConvertBuffer(row.data(), 32, KIT_ORDER_BGR, {}, src, bits, bitmap.colourOrder, bitmap.palette,
                         bitmap.width);
        for (int x = 0; x < bitmap.width; ++x) {
            const int dx = page.left + x;
            if (dx < 0 || dx >= width)
                continue;
            if (palette && transparentIndex >= 0) {
                int index = 0;
                if (bits == 8)
                    index = src[x];
                else if (bits == 4)
                    index = (src[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
                else if (bits == 1)
                    index = (src[x / 8] >> (7 - x % 8)) & 1;
                if (index == transparentIndex)
                    continue;
            }
            const uint8_t* p = &row[size_t(x) * 4];
            uint32_t pixel = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
            if (byColour && (pixel & 0xFFFFFF) == ((bitmap.transparentColour & 0xFF) << 16 |
                                                   (bitmap.transparentColour & 0xFF00) |
                                                   (bitmap.transparentColour >> 16 & 0xFF)))
                continue;
            const uint8_t alpha = bits == 32 ? p[3] : 255;
            work[size_t(dy) * size_t(width) + size_t(dx)] = pixel | uint32_t(alpha) << 24;
        }
    }
}

// The reason a picture was refused: the codec's own words when it gave
// some, else what the kit's result code says.
CString RefusalReason(const char* plain, int kitResult)
{
    const std::string& words = KitLastLoadReport().message;
    if (!words.empty()) {
        CString text(plain);
        text += CString("\n") + CString(words.c_str());
        return text;
    }
    switch (kitResult) {
    case KIT_INVALID_DIMENSIONS:
        return CString("The picture is too large or has no pixels.");
    case KIT_UNSUPPORTED:
        return CString("The picture uses a variant of its format that cannot be read.");
    case KIT_NO_MEMORY:
        return CString("Not enough memory for the picture.");
    default:
        return CString(plain);
    }
}

// A picture that decoded only in part opens, but the user is told, since a
// save would write the blank remainder over the file.
void WarnIfIncomplete(const char* path, const KitLoadReport& report)
{
    if (!report.incomplete)
        return;
    CString text(path);
    text += "\nThe picture is incomplete: only part of it could be read, and the rest is left blank.";
    if (!report.message.empty())
        text += CString("\n") + CString(report.message.c_str());
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

bool IsMetafileType(uint16_t type)
{
    return type == FILETYPE_WMF_PLACEABLE || type == FILETYPE_WMF || type == FILETYPE_EMF;
}

bool OpenNative(CCrestollDoc& doc, LPCTSTR path);
bool OpenSinglePicture(CCrestollDoc& doc, LPCTSTR path, const std::string& ext);
bool OpenMetafile(CCrestollDoc& doc, LPCTSTR path, uint16_t type);
// Makes the loaded layer the document's picture.
bool FinishSinglePicture(CCrestollDoc& doc, std::unique_ptr<CLayer> layer);

}  // namespace

BOOL CCrestollDoc::OnOpenDocument(LPCTSTR path)
{
    if (!path)
        return CDocument::OnOpenDocument(path);

    m_pImageInfo->ClearLoadedBitmap();
    m_pImageInfo->m_fileInfo = KitFileInfo();
    const std::string ext = LowerExtension(path);
    // Metafiles, known by what they hold, are read by the built-in filter;
    // the imaging kit is not asked (it reads no EMF, and its WMF reader is
    // not the one the program draws with).
    const uint16_t fileType = ext == "vkp" ? uint16_t(FILETYPE_UNKNOWN) : DetectFileTypeOfFile(path);
    KitLoadReport loadReport;

    if (IsMetafileType(fileType)) {
        if (!CDocument::OnNewDocument() || !OpenMetafile(*this, path, fileType))
            return FALSE;
    } else {
        const int infoResult = KitGetFileInfo(path, m_pImageInfo->m_fileInfo);
        if (infoResult == KIT_FILE_NOT_FOUND) {
            NativeFormat::ReportSaveLoadFailure(path, false, "The file does not exist.");
            return FALSE;
        }

        if (ext == "gif" && IsGifSupportInstalled() == 0)
            return FALSE;

        if (ext == "vkp") {
            if (!OpenNative(*this, path))
                return FALSE;
        } else {
            if (infoResult < 0) {
                NativeFormat::ReportSaveLoadFailure(
                    path, false, RefusalReason("The file is not a picture that can be read.", infoResult));
                return FALSE;
            }
            if (m_pImageInfo->m_fileInfo.pageCount > 1) {
                if (!CDocument::OnNewDocument())
                    return FALSE;
                m_bAnimation = true;
                if (!ImportMultiPage(path, m_pImageInfo->m_fileInfo.pageCount)) {
                    DeleteContents();
                    NativeFormat::ReportSaveLoadFailure(
                        path, false, RefusalReason("The pages of the file could not be read.", KIT_FAILURE));
                    return FALSE;
                }
                m_nNativeFormat = 0;
            } else {
                if (!CDocument::OnNewDocument())
                    return FALSE;
                if (!OpenSinglePicture(*this, path, ext))
                    return FALSE;
            }
            // Both ways end with the kit's load of the pixels.
            loadReport = KitLastLoadReport();
        }
    }

    // A document must have a layer to paint on.
    if (!m_pCurrentLayer) {
        auto layer = std::make_unique<CLayer>();
        if (!layer->CreateBitmap(m_nWidth, m_nHeight, true)) {
            DeleteContents();
            NativeFormat::ReportSaveLoadFailure(path, false, "Not enough memory for the picture.");
            return FALSE;
        }
        layer->SetName(DocString(kIdsBackground));
        layer->SetBlendMode(0);
        layer->SetOpacity(100);
        m_pSelection = NewCanvasSelection(m_nWidth, m_nHeight);
        AddLayer(std::move(layer));
    }
    if (m_bAnimation)
        SelectFrame(0);
    for (const auto& layer : m_layers)
        if (layer.get() != m_pCurrentLayer)
            ShrinkLayerToContent(layer.get());
    BeginUndoGroup();
    UpdateAllViewsAndItems(0);
    UpdateAllViewsAndItems(kHintPixels);
    EndUndoGroup();
    UpdateAllViews(nullptr, kHintNewDocument, nullptr);
    SetModifiedFlag(FALSE);
    WarnIfIncomplete(path, loadReport);
    return TRUE;
}

namespace {

bool OpenNative(CCrestollDoc& doc, LPCTSTR path)
{
    CString error;
    std::unique_ptr<TCFFRootStorage> root = TCFFRootStorage::OpenForRead(path, &error);
    if (!root) {
        NativeFormat::ReportSaveLoadFailure(path, false, error);
        return false;
    }
    doc.DeleteContents();
    CString failure;
    if (TCFFRunGuarded(failure, [&] { doc.LoadFromStorage(root.get()); })) {
        doc.SetNativeFormat(1);
        return true;
    }
    // Nothing of a partial read stays behind, so nothing can be saved over
    // the file.
    doc.DeleteContents();
    NativeFormat::ReportSaveLoadFailure(path, false, failure);
    return false;
}

bool OpenSinglePicture(CCrestollDoc& doc, LPCTSTR path, const std::string& ext)
{
    auto layer = std::make_unique<CLayer>();
    if (ext == "pcd") {
        CFilterList* filters = GetFilterList();
        const int index = filters ? filters->FindImportFilter(path) : -1;
        if (index < 0) {
            AfxMessageBox(kIdsFilterNotFound);
            return false;
        }
        filters->GetImportFilter(index)->SetProgressMessage(kProgressMessage);
        SetProgressText(LoadResourceString(kIdsImportingPhotoCD).c_str());
        CGdiFile* picture = nullptr;
        int flag = 0;
        const int result = filters->Import(path, &picture, 0, &flag);
        EndProgress();
        std::unique_ptr<CGdiFile> owned(picture);
        if (result == FILTER_UNSUPPORTED) {
            AfxMessageBox(kIdsFilterNotFound);
            return false;
        }
        if (result == FILTER_FAILED) {
            AfxMessageBox(kIdsErrorConverting);
            return false;
        }
        if (result == FILTER_CANCELLED)
            return false;
        const CDIBitmap* dib = dynamic_cast<const CDIBitmap*>(owned.get());
        auto bitmap = std::make_unique<LockedLTB>(1, 2);
        if (!dib || !dib->GetDib() || !bitmap->SetFromDIB(dib->GetDib(), DibTotalSize(dib->GetDib()))) {
            NativeFormat::ReportSaveLoadFailure(path, false, "The picture could not be converted.");
            return false;
        }
        layer->AttachBitmap(std::move(bitmap), false);
    } else if (!layer->LoadFromFile(path)) {
        NativeFormat::ReportSaveLoadFailure(path, false, RefusalReason("The picture could not be read.", KIT_FAILURE));
        return false;
    }
    return FinishSinglePicture(doc, std::move(layer));
}

// Draws the metafile at the screen's resolution onto a transparent layer.
bool OpenMetafile(CCrestollDoc& doc, LPCTSTR path, uint16_t type)
{
    constexpr int kDpi = 96;
    CFilterBuiltIn filter;
    filter.Init(type == FILETYPE_EMF ? "Windows Enhanced Metafile" : "Windows Metafile",
                type == FILETYPE_EMF ? "-,-,EMF,2,2,V" : "-,-,WMF,1,1,V");
    CGdiFile* read = nullptr;
    int flag = 0;
    const int result = filter.Import(path, &read, 0, &flag);
    std::unique_ptr<CGdiFile> picture(read);
    if (result != FILTER_OK || !picture || !picture->IsValid()) {
        NativeFormat::ReportSaveLoadFailure(path, false, "The metafile could not be read.");
        return false;
    }
    const CRect bounds = picture->GetBoundsAt(kDpi);
    const int64_t width = int64_t(bounds.right) - bounds.left;
    const int64_t height = int64_t(bounds.bottom) - bounds.top;
    if (width <= 0 || height <= 0 || KitCheckDimensions(width, height, 32) != KIT_SUCCESS) {
        NativeFormat::ReportSaveLoadFailure(path, false, "The metafile's size is empty or too large.");
        return false;
    }
    auto layer = std::make_unique<CLayer>();
    QImage image(int(width), int(height), QImage::Format_ARGB32);
    if (image.isNull() || !layer->CreateBitmap(int(width), int(height), true)) {
        NativeFormat::ReportSaveLoadFailure(path, false, "Not enough memory for the picture.");
        return false;
    }
    image.fill(0);
    try {
        CImageDC dc(&image, kDpi);
        picture->Draw(&dc, CRect(0, 0, int(width), int(height)));
    } catch (const CException&) {
        NativeFormat::ReportSaveLoadFailure(path, false, "The metafile could not be drawn.");
        return false;
    }
    KitBitmap& bitmap = layer->GetImage()->kitBitmap;
    for (int y = 0; y < int(height); ++y)
        PutRow(bitmap, y, reinterpret_cast<const uint32_t*>(image.constScanLine(y)));
    bitmap.xResolution = bitmap.yResolution = kDpi;

    KitFileInfo& info = doc.GetImageInfo()->m_fileInfo;
    info = KitFileInfo();
    info.format = type == FILETYPE_EMF ? 0 : KIT_FORMAT_WMF;
    info.width = int(width);
    info.height = int(height);
    info.bitsPerPixel = 32;
    info.hasAlpha = true;
    info.pageCount = 1;
    info.xResolution = info.yResolution = kDpi;
    return FinishSinglePicture(doc, std::move(layer));
}

bool FinishSinglePicture(CCrestollDoc& doc, std::unique_ptr<CLayer> layer)
{

    const bool transparent = layer->IsTransparent();
    if (transparent) {
        CString name;
        name.Format(DocString(kIdsLayerName), 1);
        layer->SetName(name);
    } else {
        layer->SetName(DocString(kIdsBackground));
    }
    layer->SetBlendMode(0);
    layer->SetOpacity(100);
    const LockedLTB* image = layer->GetImage();
    doc.SetSize(image->GetWidth(), image->GetHeight());
    doc.SetResolution(image->GetXResolution());
    doc.SetBackgroundKind(CCrestollDoc::kBackgroundColour);
    CImageInfo* info = doc.GetImageInfo();
    info->SetLoadedBitmap(image->kitBitmap);
    if (info->m_fileInfo.format == KIT_FORMAT_PSD)
        info->m_fileInfo.bitsPerPixel = std::min(info->m_fileInfo.bitsPerPixel, 24);
    doc.AddLayer(std::move(layer));
    doc.SetSelection(CCrestollDoc::NewCanvasSelection(doc.GetWidth(), doc.GetHeight()));
    doc.SetNativeFormat(0);
    return true;
}

}  // namespace

bool CCrestollDoc::ImportMultiPage(LPCTSTR path, int pages)
{
    // Pages load at their own depth, so that true-colour pages of a TIFF
    // keep their colours.
    // The list is read last, so that the kit's load report is the list's.
    KitFileInfo info;
    if (KitGetFileInfo(path, info) != KIT_SUCCESS)
        return false;
    KitBitmapList list;
    if (KitLoadFileList(path, list, 0, KIT_ORDER_BGR) != KIT_SUCCESS || list.Count() == 0)
        return false;
    pages = list.Count();

    int width = list.width > 0 ? list.width : info.width;
    int height = list.height > 0 ? list.height : info.height;
    if (list.width <= 0 || list.height <= 0) {
        // Pages of a multi-page file without a logical screen: the canvas
        // holds the largest page.
        for (const KitListItem& page : list.items) {
            width = std::max(width, page.left + page.bitmap.width);
            height = std::max(height, page.top + page.bitmap.height);
        }
    }
    if (KitCheckDimensions(width, height, 32) != KIT_SUCCESS)
        return false;
    m_nWidth = width;
    m_nHeight = height;
    m_nResolution = list.items[0].bitmap.xResolution > 0 ? list.items[0].bitmap.xResolution : 96;
    m_nBackground = kBackgroundTransparent;

    // The file's loop: 0 repeats endlessly; no setting plays once.
    const int loop = list.loop != KIT_LOOP_NONE ? list.loop : info.loop;
    if (loop == 0) {
        m_bFixedLoop = false;
        m_nLoopCount = -1;
    } else {
        m_bFixedLoop = true;
        m_nLoopCount = loop > 0 ? loop : 1;
    }

    std::vector<uint32_t> work(size_t(width) * size_t(height), 0);
    // The canvas as it was before a page that restores it afterwards.
    std::vector<uint32_t> beforePage;
    for (int i = 0; i < pages; ++i) {
        const KitListItem& page = list.items[size_t(i)];
        if (page.disposal == KIT_DISPOSAL_PREVIOUS)
            beforePage = work;
        PaintPage(work, width, height, page);

        auto layer = std::make_unique<CLayer>();
        if (!layer->CreateBitmap(width, height, true))
            return false;
        KitBitmap& bitmap = layer->GetImage()->kitBitmap;
        for (int y = 0; y < height; ++y)
            PutRow(bitmap, y, &work[size_t(y) * size_t(width)]);
        CString name;
        name.Format("Frame %i of %i", i + 1, pages);
        layer->SetName(name);
        layer->SetBlendMode(0);
        layer->SetOpacity(100);
        layer->SetVisible(i == 0);
        CLayer* added = AddLayer(std::move(layer));

        auto frame = std::make_unique<CFrame>();
        frame->IncludeLayer(added->GetId(), 0, 0, 100);
        frame->SetDelay(page.delay);
        AddFrame(std::move(frame));

        if (page.disposal == KIT_DISPOSAL_BACKGROUND) {
            for (int y = std::max(0, page.top); y < std::min(height, page.top + page.bitmap.height); ++y)
                for (int x = std::max(0, page.left); x < std::min(width, page.left + page.bitmap.width); ++x)
                    work[size_t(y) * size_t(width) + size_t(x)] = 0;
        } else if (page.disposal == KIT_DISPOSAL_PREVIOUS) {
            // Not the previous layer: after two such pages in a row that
            // still holds what the page before them drew.
            work.swap(beforePage);
        }
    }

    SetCurrentFrame(GetFrame(0));
    SelectLayer(0);
    m_pSelection = NewCanvasSelection(m_nWidth, m_nHeight);
    return true;
}
