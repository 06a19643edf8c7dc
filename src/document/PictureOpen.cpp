// Opening pictures: native documents, single pictures through the imaging kit
// or the graphic-filter registry, and multi-page or animated files as one
// layer and one frame per page.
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
#include "interchange/filters/FilterList.h"
#include "platform/common/TCFFStorage.h"
#include "platform/framework/Exception.h"
#include "platform/framework/MessageBox.h"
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

bool OpenNative(CCrestollDoc& doc, LPCTSTR path);
bool OpenSinglePicture(CCrestollDoc& doc, LPCTSTR path, const std::string& ext);

}  // namespace

BOOL CCrestollDoc::OnOpenDocument(LPCTSTR path)
{
    if (!path)
        return CDocument::OnOpenDocument(path);

    m_pImageInfo->ClearLoadedBitmap();
    m_pImageInfo->m_fileInfo = KitFileInfo();
    const int infoResult = KitGetFileInfo(path, m_pImageInfo->m_fileInfo);
    if (infoResult == KIT_FILE_NOT_FOUND) {
        NativeFormat::ReportSaveLoadFailure(path, false, "The file does not exist.");
        return FALSE;
    }

    const std::string ext = LowerExtension(path);
    if (ext == "gif" && IsGifSupportInstalled() == 0)
        return FALSE;

    if (ext == "vkp") {
        if (!OpenNative(*this, path))
            return FALSE;
    } else {
        if (infoResult < 0) {
            NativeFormat::ReportSaveLoadFailure(path, false, "The file is not a picture that can be read.");
            return FALSE;
        }
        if (m_pImageInfo->m_fileInfo.pageCount > 1) {
            if (!CDocument::OnNewDocument())
                return FALSE;
            m_bAnimation = true;
            if (!ImportMultiPage(path, m_pImageInfo->m_fileInfo.pageCount)) {
                DeleteContents();
                NativeFormat::ReportSaveLoadFailure(path, false, "The pages of the file could not be read.");
                return FALSE;
            }
            m_nNativeFormat = 0;
        } else {
            if (!CDocument::OnNewDocument())
                return FALSE;
            if (!OpenSinglePicture(*this, path, ext))
                return FALSE;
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
        NativeFormat::ReportSaveLoadFailure(path, false, "The picture could not be read.");
        return false;
    }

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
    KitBitmapList list;
    if (KitLoadFileList(path, list, 0, KIT_ORDER_BGR) != KIT_SUCCESS || list.Count() == 0)
        return false;
    KitFileInfo info;
    if (KitGetFileInfo(path, info) != KIT_SUCCESS)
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
    for (int i = 0; i < pages; ++i) {
        const KitListItem& page = list.items[size_t(i)];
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
            if (i == 0) {
                std::fill(work.begin(), work.end(), 0u);
            } else {
                const KitBitmap& previous = m_layers[m_layers.size() - 2]->GetImage()->kitBitmap;
                for (int y = 0; y < height; ++y) {
                    const uint8_t* in = previous.Row(y);
                    uint32_t* out = &work[size_t(y) * size_t(width)];
                    std::memcpy(out, in, size_t(width) * 4);
                    if (previous.colourOrder == KIT_ORDER_RGB)
                        for (int x = 0; x < width; ++x)
                            out[x] = (out[x] & 0xFF00FF00u) | (out[x] >> 16 & 0xFF) | (out[x] & 0xFF) << 16;
                }
            }
        }
    }

    SetCurrentFrame(GetFrame(0));
    SelectLayer(0);
    m_pSelection = NewCanvasSelection(m_nWidth, m_nHeight);
    return true;
}
