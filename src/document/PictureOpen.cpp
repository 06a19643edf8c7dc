// Opening pictures: native documents, single pictures through the imaging kit
// or the graphic-filter registry, and multi-page or animated files as one
// layer and one frame per page.
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Libraries/WindowsObjects/DIBitmap.h"
#include "Libraries/WindowsObjects/EnhMetafile.h"
#include "Libraries/WindowsObjects/Metafile.h"
#include "Libraries/WindowsObjects/GdiFile.h"
#include "Libraries/WindowsObjects/PackedDib.h"
#include "document/AppServices.h"
#include "document/CrestollDoc.h"
#include "document/ImageInfo.h"
#include "document/Layer.h"
#include "document/NativeFormat.h"
#include "document/Preferences.h"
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
constexpr unsigned kIdsLoadingDocument = 557;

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

// Paints one page onto a work surface whose top left corner lies at
// (originX, originY) of the canvas: every pixel but the page's transparent
// one becomes opaque (32-bit pages keep their alpha).
void PaintPage(std::vector<uint32_t>& work, int width, int height, const KitListItem& page, int originX, int originY)
{
    const KitBitmap& bitmap = page.bitmap;
    std::vector<uint8_t> row(size_t(bitmap.width) * 4);
    const bool palette = bitmap.bitsPerPixel <= 8;
    const bool byIndex = bitmap.hasTransparentColour && (bitmap.transparentColour & KIT_PALETTE_INDEX);
    const bool byColour = bitmap.hasTransparentColour && !byIndex;
    const int transparentIndex = byIndex ? int(bitmap.transparentColour & 0xFF) : -1;
    const int bits = bitmap.bitsPerPixel;
    for (int y = 0; y < bitmap.height; ++y) {
        const int dy = page.top + y - originY;
        if (dy < 0 || dy >= height)
            continue;
        const uint8_t* src = bitmap.Row(y);
        KitConvertBuffer(row.data(), 32, KIT_ORDER_BGR, {}, src, bits, bitmap.colourOrder, bitmap.palette,
                         bitmap.width);
        for (int x = 0; x < bitmap.width; ++x) {
            const int dx = page.left + x - originX;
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
// save would write the blank remainder over the file; so does one read whole
// from a file whose header contradicts it.
void WarnIfIncomplete(const char* path, const KitLoadReport& report)
{
    if (!report.incomplete && !report.warning)
        return;
    CString text(path);
    text += report.incomplete
                ? "\nThe picture is incomplete: only part of it could be read, and the rest is left blank."
                : "\nThe picture was read, but its file is damaged:";
    if (!report.message.empty())
        text += CString("\n") + CString(report.message.c_str());
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// "1,234,567": sizes in messages are read by people.
std::string Grouped(int64_t value)
{
    std::string digits = std::to_string(value);
    for (int at = int(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(size_t(at), ",");
    return digits;
}

std::string Bytes(int64_t bytes)
{
    char text[64];
    if (bytes >= (int64_t(1) << 30))
        std::snprintf(text, sizeof text, "%.1f GB", double(bytes) / double(int64_t(1) << 30));
    else if (bytes >= (int64_t(10) << 20))
        std::snprintf(text, sizeof text, "%.0f MB", double(bytes) / double(1 << 20));
    else
        std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / double(1 << 20));
    return text;
}

std::string Sides(int64_t width, int64_t height)
{
    return Grouped(width) + " \u00d7 " + Grouped(height) + " pixels";
}

// Null when the kit can hold a bitmap of this size, else why not.
std::string SizeRefusal(int64_t width, int64_t height)
{
    if (KitCheckDimensions(width, height, 32) == KIT_SUCCESS)
        return {};
    return "The picture is too large to open: " + Sides(width, height) + "; the limit is " +
           Grouped(KIT_MAX_PIXELS) + " pixels in all and " + Grouped(KIT_MAX_SIDE) + " on a side.";
}

// How the pages of a multi-page or animated file become layers and frames.
// Each page's layer covers only the page's own rectangle on the canvas; a
// frame shows the layers of the pages still on screen by the disposals
// before it. Where a page's "restore background" cuts into a layer that
// stays, the next page's layer holds the whole picture over the rectangle
// it needs instead, and later frames build on that one.
//
// Pages that stay on screen pile up, and every frame would list the whole
// pile: thousands of small pages would cost each frame thousands of
// entries. So a page that stays may take in the layers on top of the pile
// (pairs of equal weight, as a binary counter carries), when its larger
// layer costs less than the entries it spares the frames still to come;
// each page's pixels are then copied only a few times, and a frame lists
// only a few layers.
struct PlannedPage {
    CRect rect;                  // the layer's place on the canvas
    std::vector<int> underneath; // composite pages: the layers it copies first
    std::vector<CRect> clears;   // ... and the rectangles it then clears
    bool composite = false;
};

// Memory a frame's entry, a layer and a frame take besides their pixels:
// the budget weighs what opening really allocates.
constexpr int64_t kEntryBytes = 64;
constexpr int64_t kLayerBytes = 1024;
constexpr int64_t kFrameBytes = 256;

class PagePlanner {
public:
    struct Shown {
        int page;
        CRect rect;
        int64_t weight;  // pages whose pixels the layer holds
    };

    PagePlanner(const KitPageLayout& layout, bool animation) : m_layout(layout), m_bAnimation(animation)
    {
        m_width = layout.width;
        m_height = layout.height;
        if (m_width <= 0 || m_height <= 0) {
            // Pages without a logical screen: the canvas holds the largest.
            for (const KitPageInfo& page : layout.pages) {
                m_width = std::max(m_width, page.left + page.width);
                m_height = std::max(m_height, page.top + page.height);
            }
        }
    }

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // What page i's layer holds and where; call Place after each.
    PlannedPage Next(int i)
    {
        const KitPageInfo& info = m_layout.pages[size_t(i)];
        const CRect canvas(0, 0, m_width, m_height);
        m_own = CRect(info.left, info.top, info.left + info.width, info.top + info.height);
        m_own.IntersectRect(m_own, canvas);
        m_page = i;
        if (info.disposal == KIT_DISPOSAL_PREVIOUS) {
            m_before = m_shown;
            m_beforeClears = m_clears;
        }
        PlannedPage page;
        // A page wholly off the screen still gets its (empty) layer.
        page.rect = m_own.IsRectEmpty() ? CRect(0, 0, 1, 1) : m_own;
        m_weight = 1;
        if (!m_bAnimation) {
            // Every page of a document is a picture of its own.
            m_shown.clear();
            m_clears.clear();
        }
        if (!m_clears.empty()) {
            page.composite = true;
            page.clears = m_clears;
            for (const Shown& below : m_shown) {
                page.underneath.push_back(below.page);
                page.rect.UnionRect(page.rect, below.rect);
                m_weight += below.weight;
            }
            m_shown.clear();
            m_clears.clear();
        } else if (m_bAnimation && info.disposal != KIT_DISPOSAL_BACKGROUND &&
                   info.disposal != KIT_DISPOSAL_PREVIOUS) {
            const int64_t own = Area(page.rect);
            const int64_t remaining = int64_t(m_layout.pages.size()) - i;
            size_t taken = 0;
            while (taken < m_shown.size()) {
                const Shown& top = m_shown[m_shown.size() - 1 - taken];
                if (top.weight > m_weight)
                    break;
                CRect merged;
                merged.UnionRect(page.rect, top.rect);
                const int64_t cost = (Area(merged) - own) * 4;
                if (cost > int64_t(taken + 1) * kEntryBytes * remaining)
                    break;
                page.rect = merged;
                m_weight += top.weight;
                ++taken;
            }
            if (taken > 0) {
                page.composite = true;
                for (size_t k = m_shown.size() - taken; k < m_shown.size(); ++k)
                    page.underneath.push_back(m_shown[k].page);
                m_shown.resize(m_shown.size() - taken);
            }
        }
        m_rect = page.rect;
        m_bytes += Area(page.rect) * 4 + kLayerBytes + kFrameBytes;
        m_bytes += int64_t(info.width) * info.height * (m_bAnimation ? 1 : 4) + int64_t(sizeof(KitListItem)) + 1024;
        if (Area(page.rect) > Area(m_largest))
            m_largest = page.rect;
        return page;
    }

    // Puts the page's layer on screen (opaque: it hides the layers wholly
    // under it) and applies the page's disposal; the layers the page's
    // frame shows are Shown() in between.
    void Place(bool opaque)
    {
        if (opaque)
            m_shown.erase(std::remove_if(m_shown.begin(), m_shown.end(),
                                         [&](const Shown& below) {
                                             CRect common;
                                             return common.IntersectRect(below.rect, m_rect) &&
                                                    common == below.rect;
                                         }),
                          m_shown.end());
        m_shown.push_back(Shown{m_page, m_rect, m_weight});
        m_bytes += int64_t(m_shown.size()) * kEntryBytes;
    }

    void Dispose()
    {
        if (!m_bAnimation)
            return;
        const int disposal = m_layout.pages[size_t(m_page)].disposal;
        if (disposal == KIT_DISPOSAL_BACKGROUND && !m_own.IsRectEmpty()) {
            std::vector<Shown> kept;
            bool cut = false;
            for (const Shown& layer : m_shown) {
                CRect common;
                if (!common.IntersectRect(layer.rect, m_own)) {
                    kept.push_back(layer);
                } else if (common != layer.rect) {
                    kept.push_back(layer);
                    cut = true;
                }
            }
            m_shown = std::move(kept);
            if (cut)
                m_clears.push_back(m_own);
        } else if (disposal == KIT_DISPOSAL_PREVIOUS) {
            m_shown = std::move(m_before);
            m_clears = std::move(m_beforeClears);
        }
    }

    const std::vector<Shown>& GetShown() const { return m_shown; }
    // Memory the pages planned so far need: layers, decoded pages, frames.
    int64_t Bytes() const { return m_bytes; }
    const CRect& Largest() const { return m_largest; }

private:
    static int64_t Area(const CRect& r) { return int64_t(r.Width()) * r.Height(); }

    const KitPageLayout& m_layout;
    bool m_bAnimation;
    int m_width = 0;
    int m_height = 0;
    std::vector<Shown> m_shown;  // bottom first
    std::vector<CRect> m_clears;
    std::vector<Shown> m_before;
    std::vector<CRect> m_beforeClears;
    int m_page = -1;
    CRect m_own;
    CRect m_rect;
    int64_t m_weight = 1;
    int64_t m_bytes = 0;
    CRect m_largest;
};

// Null when the file's pages fit the kit and the memory the preferences
// allow, else why not. The plan is walked as the import walks it, without
// pixels: no page counts as hiding another.
std::string PagesRefusal(const KitPageLayout& layout, bool animation, int64_t budget)
{
    PagePlanner planner(layout, animation);
    std::string refusal = SizeRefusal(planner.Width(), planner.Height());
    if (!refusal.empty())
        return refusal;
    for (int i = 0; i < int(layout.pages.size()); ++i) {
        planner.Next(i);
        planner.Place(false);
        planner.Dispose();
    }
    if (planner.Bytes() <= budget)
        return {};
    // The frames' size: the largest layer they make.
    const CRect& largest = planner.Largest();
    const std::string frames = "its " + Grouped(int64_t(layout.pages.size())) + " frames of up to " +
                               Sides(largest.Width(), largest.Height());
    return "The picture is too large to open: " + frames + " would need " + Bytes(planner.Bytes()) +
           " of memory; the limit is " + Bytes(budget) + " (set in the preferences).";
}

std::string OpenSizeRefusal(const char* path, const KitFileInfo& info)
{
    const int64_t budget = GetPreferences()->GetPictureMemoryBudget();
    if (info.pageCount <= 1) {
        std::string refusal = SizeRefusal(info.width, info.height);
        if (refusal.empty() && int64_t(info.width) * info.height * 4 > budget)
            refusal = "The picture is too large to open: " + Sides(info.width, info.height) + " would need " +
                      Bytes(int64_t(info.width) * info.height * 4) + " of memory; the limit is " + Bytes(budget) +
                      " (set in the preferences).";
        return refusal;
    }
    KitPageLayout layout;
    if (KitGetFilePages(path, layout) != KIT_SUCCESS || layout.pages.empty())
        return {};  // the load itself says what is wrong
    return PagesRefusal(layout, info.format == KIT_FORMAT_GIF, budget);
}

bool IsMetafileType(uint16_t type)
{
    return type == FILETYPE_WMF_PLACEABLE || type == FILETYPE_WMF || type == FILETYPE_EMF;
}

bool OpenNative(CCrestollDoc& doc, LPCTSTR path);
bool OpenSinglePicture(CCrestollDoc& doc, LPCTSTR path, const std::string& ext);
bool OpenMetafile(CCrestollDoc& doc, LPCTSTR path, uint16_t type, KitLoadReport& report);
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
        if (!CDocument::OnNewDocument() || !OpenMetafile(*this, path, fileType, loadReport))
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
            // Refused before anything is decoded, with the reason.
            const std::string refusal = OpenSizeRefusal(path, m_pImageInfo->m_fileInfo);
            if (!refusal.empty()) {
                NativeFormat::ReportSaveLoadFailure(path, false, refusal.c_str());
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

// A cut or damaged document: said so, with its name, before the
// compound-file library's own words.
CString DamagedDocument(LPCTSTR path, const CString& detail)
{
    const char* slash = std::strrchr(path, '/');
    CString text("The document \"");
    text += CString(slash ? slash + 1 : path);
    text += "\" is damaged or incomplete.";
    if (!detail.IsEmpty())
        text += CString("\n") + detail;
    return text;
}

bool OpenNative(CCrestollDoc& doc, LPCTSTR path)
{
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        const char* slash = std::strrchr(path, '/');
        CString text("\"");
        text += CString(slash ? slash + 1 : path);
        text += "\" is a folder, not a document.";
        NativeFormat::ReportSaveLoadFailure(path, false, text);
        return false;
    }
    // A file that cannot be opened at all is not damaged: the library's
    // words say why (missing, not allowed).
    if (std::FILE* probe = std::fopen(path, "rb")) {
        std::fclose(probe);
    } else {
        CString error;
        TCFFRootStorage::OpenForRead(path, &error);
        NativeFormat::ReportSaveLoadFailure(path, false, error);
        return false;
    }
    CString error;
    std::unique_ptr<TCFFRootStorage> root = TCFFRootStorage::OpenForRead(path, &error);
    if (!root) {
        NativeFormat::ReportSaveLoadFailure(path, false, DamagedDocument(path, error));
        return false;
    }
    doc.DeleteContents();
    CString failure;
    bool memory = false;
    try {
        doc.LoadFromStorage(root.get());
        doc.SetNativeFormat(1);
        return true;
    } catch (const CMemoryException& e) {
        failure = e.GetErrorMessage();
        memory = true;
    } catch (const std::bad_alloc&) {
        failure = CMemoryException().GetErrorMessage();
        memory = true;
    } catch (const CException& e) {
        failure = e.GetErrorMessage();
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // Nothing of a partial read stays behind, so nothing can be saved over
    // the file.
    doc.DeleteContents();
    NativeFormat::ReportSaveLoadFailure(path, false, memory ? failure : DamagedDocument(path, failure));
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

// True when the file ended before the metafile's end record.
bool IsCutMetafile(const CGdiFile& picture)
{
    if (const auto* wmf = dynamic_cast<const CMetafile*>(&picture))
        return IsMetaFileCut(wmf->GetHandle());
    if (const auto* emf = dynamic_cast<const CEnhMetafile*>(&picture))
        return IsEnhMetaFileCut(emf->GetHandle());
    return false;
}

// Draws the metafile at the screen's resolution onto a transparent layer.
// A cut file opens with what its records draw, and the report says so.
bool OpenMetafile(CCrestollDoc& doc, LPCTSTR path, uint16_t type, KitLoadReport& report)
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
    if (IsCutMetafile(*picture)) {
        report.incomplete = true;
        report.message = "The file ends before the metafile's last record.";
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

namespace {

// A layer's pixels as blue, green, red, alpha words, row by row.
std::vector<uint32_t> LayerPixels(const CLayer& layer)
{
    const KitBitmap& bitmap = layer.GetImage()->kitBitmap;
    std::vector<uint32_t> pixels(size_t(bitmap.width) * size_t(bitmap.height));
    for (int y = 0; y < bitmap.height; ++y) {
        uint32_t* out = &pixels[size_t(y) * size_t(bitmap.width)];
        std::memcpy(out, bitmap.Row(y), size_t(bitmap.width) * 4);
        if (bitmap.colourOrder == KIT_ORDER_RGB)
            for (int x = 0; x < bitmap.width; ++x)
                out[x] = (out[x] & 0xFF00FF00u) | (out[x] >> 16 & 0xFF) | (out[x] & 0xFF) << 16;
    }
    return pixels;
}

}  // namespace

bool CCrestollDoc::ImportMultiPage(LPCTSTR path, int pages)
{
    // Pages load at their own depth, so that true-colour pages of a TIFF
    // keep their colours.
    // The list is read last, so that the kit's load report is the list's.
    KitFileInfo info;
    KitPageLayout layout;
    if (KitGetFileInfo(path, info) != KIT_SUCCESS || KitGetFilePages(path, layout) != KIT_SUCCESS)
        return false;
    const bool animation = info.format == KIT_FORMAT_GIF;
    if (!PagesRefusal(layout, animation, GetPreferences()->GetPictureMemoryBudget()).empty())
        return false;
    KitBitmapList list;
    if (KitLoadFileList(path, list, 0, KIT_ORDER_BGR) != KIT_SUCCESS || list.Count() == 0 ||
        list.Count() != int(layout.pages.size()))
        return false;
    pages = list.Count();
    m_pImageInfo->m_iccProfile = list.items[0].bitmap.iccProfile;

    PagePlanner planner(layout, animation);
    m_nWidth = planner.Width();
    m_nHeight = planner.Height();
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

    // Long imports show their progress, short ones do not flash it.
    const auto start = std::chrono::steady_clock::now();
    bool progress = false;
    struct ProgressEnd {
        bool& shown;
        ~ProgressEnd()
        {
            if (shown)
                EndProgress();
        }
    } progressEnd{progress};

    std::vector<CLayer*> made;
    made.reserve(size_t(pages));
    const CFrame* previous = nullptr;
    std::vector<int> shownBefore;  // the pages the last frame lists
    for (int i = 0; i < pages; ++i) {
        if ((i & 63) == 0 && pages > 64) {
            if (!progress && std::chrono::steady_clock::now() - start > std::chrono::milliseconds(500)) {
                SetProgressText(LoadResourceString(kIdsLoadingDocument).c_str());
                progress = true;
            }
            if (progress)
                SendProgressMessage(WPARAM(i), pages);
        }
        KitListItem& page = list.items[size_t(i)];
        const PlannedPage planned = planner.Next(i);
        const CRect& rect = planned.rect;
        const int w = rect.Width();
        std::vector<uint32_t> work(size_t(w) * size_t(rect.Height()), 0);
        if (planned.composite) {
            for (int j : planned.underneath) {
                const CLayer& under = *made[size_t(j)];
                const std::vector<uint32_t> pixels = LayerPixels(under);
                const CRect r = under.GetRect();
                for (int y = 0; y < r.Height(); ++y)
                    for (int x = 0; x < r.Width(); ++x) {
                        const uint32_t p = pixels[size_t(y) * size_t(r.Width()) + size_t(x)];
                        if (p >> 24)
                            work[size_t(r.top + y - rect.top) * size_t(w) + size_t(r.left + x - rect.left)] = p;
                    }
            }
            for (const CRect& clear : planned.clears) {
                CRect c;
                if (!c.IntersectRect(clear, rect))
                    continue;
                for (int y = c.top; y < c.bottom; ++y)
                    for (int x = c.left; x < c.right; ++x)
                        work[size_t(y - rect.top) * size_t(w) + size_t(x - rect.left)] = 0;
            }
        }
        // The page, placed relative to its layer and clipped to it.
        PaintPage(work, w, rect.Height(), page, rect.left, rect.top);
        const int delay = page.delay;
        // The decoded page is not needed any more.
        page.bitmap = KitBitmap();

        auto layer = std::make_unique<CLayer>();
        if (!layer->CreateBitmap(w, rect.Height(), true))
            return false;
        KitBitmap& bitmap = layer->GetImage()->kitBitmap;
        for (int y = 0; y < rect.Height(); ++y)
            PutRow(bitmap, y, &work[size_t(y) * size_t(w)]);
        layer->SetPosition(rect.TopLeft());
        CString name;
        name.Format("Frame %i of %i", i + 1, pages);
        layer->SetName(name);
        layer->SetBlendMode(0);
        layer->SetOpacity(100);
        layer->SetVisible(i == 0);
        const bool opaque = std::all_of(work.begin(), work.end(), [](uint32_t p) { return (p >> 24) == 255; });
        made.push_back(AddLayer(std::move(layer)));

        // Layers wholly under an opaque later one are left out: they would
        // not show.
        planner.Place(opaque);
        const std::vector<PagePlanner::Shown>& shown = planner.GetShown();
        // A frame that only adds its page to the last one's copies it: no
        // search for what it lists already.
        bool adds = previous && shown.size() == shownBefore.size() + 1;
        for (size_t k = 0; adds && k < shownBefore.size(); ++k)
            adds = shown[k].page == shownBefore[k];
        std::unique_ptr<CFrame> frame = adds ? previous->Duplicate() : std::make_unique<CFrame>();
        for (size_t k = adds ? shown.size() - 1 : 0; k < shown.size(); ++k)
            frame->IncludeLayer(made[size_t(shown[k].page)]->GetId(), shown[k].rect.left, shown[k].rect.top, 100);
        frame->SetDelay(delay);
        previous = AddFrame(std::move(frame));
        shownBefore.clear();
        for (const PagePlanner::Shown& layer : shown)
            shownBefore.push_back(layer.page);
        planner.Dispose();
    }

    SetCurrentFrame(GetFrame(0));
    SelectLayer(0);
    m_pSelection = NewCanvasSelection(m_nWidth, m_nHeight);
    return true;
}
