// Opening pictures: native documents, single pictures through the imaging kit
// or the graphic-filter registry, and multi-page or animated files as one
// layer and one frame per page.
#include <QImage>

#include <algorithm>
#include <cctype>
#include <cstdio>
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
struct PlannedPage {
    CRect rect;                  // the layer's place on the canvas
    std::vector<int> shown;      // the pages whose layers the frame shows, bottom first
    std::vector<int> underneath; // composite pages: the layers it copies first
    std::vector<CRect> clears;   // ... and the rectangles it then clears
    bool composite = false;
};

struct PagePlan {
    int width = 0;
    int height = 0;
    std::vector<PlannedPage> pages;
    int64_t bytes = 0;  // layers and decoded pages together
};

PagePlan PlanPages(const KitPageLayout& layout, bool animation)
{
    PagePlan plan;
    plan.width = layout.width;
    plan.height = layout.height;
    if (plan.width <= 0 || plan.height <= 0) {
        // Pages without a logical screen: the canvas holds the largest.
        for (const KitPageInfo& page : layout.pages) {
            plan.width = std::max(plan.width, page.left + page.width);
            plan.height = std::max(plan.height, page.top + page.height);
        }
    }
    const CRect canvas(0, 0, plan.width, plan.height);
    struct State {
        std::vector<int> shown;
        std::vector<CRect> clears;
    } state;
    for (size_t i = 0; i < layout.pages.size(); ++i) {
        const KitPageInfo& info = layout.pages[i];
        const State before = state;
        CRect own(info.left, info.top, info.left + info.width, info.top + info.height);
        own.IntersectRect(own, canvas);
        PlannedPage page;
        // A page wholly off the screen still gets its (empty) layer.
        page.rect = own.IsRectEmpty() ? CRect(0, 0, 1, 1) : own;
        if (!animation)
            state = State();  // every page of a document is a picture of its own
        if (!state.clears.empty()) {
            page.composite = true;
            page.underneath = state.shown;
            page.clears = state.clears;
            for (int j : state.shown)
                page.rect.UnionRect(page.rect, plan.pages[size_t(j)].rect);
            state = State();
        }
        state.shown.push_back(int(i));
        page.shown = state.shown;
        plan.bytes += int64_t(page.rect.Width()) * page.rect.Height() * 4;
        plan.bytes += int64_t(info.width) * info.height * (animation ? 1 : 4);
        plan.pages.push_back(page);
        if (!animation)
            continue;
        if (info.disposal == KIT_DISPOSAL_BACKGROUND && !own.IsRectEmpty()) {
            std::vector<int> kept;
            bool cut = false;
            for (int j : state.shown) {
                const CRect& r = j == int(i) ? page.rect : plan.pages[size_t(j)].rect;
                CRect common;
                if (!common.IntersectRect(r, own)) {
                    kept.push_back(j);
                } else if (common != r) {
                    kept.push_back(j);
                    cut = true;
                }
            }
            state.shown = kept;
            if (cut)
                state.clears.push_back(own);
        } else if (info.disposal == KIT_DISPOSAL_PREVIOUS) {
            state = before;
        }
    }
    return plan;
}

// Null when the file's pages fit the kit and the memory the preferences
// allow, else why not.
std::string PagesRefusal(const PagePlan& plan, int64_t budget)
{
    std::string refusal = SizeRefusal(plan.width, plan.height);
    if (!refusal.empty())
        return refusal;
    if (plan.bytes <= budget)
        return {};
    // The frames' size: the largest layer they make.
    CRect largest;
    for (const PlannedPage& page : plan.pages)
        if (int64_t(page.rect.Width()) * page.rect.Height() > int64_t(largest.Width()) * largest.Height())
            largest = page.rect;
    const std::string frames = "its " + Grouped(int64_t(plan.pages.size())) + " frames of up to " +
                               Sides(largest.Width(), largest.Height());
    return "The picture is too large to open: " + frames + " would need " + Bytes(plan.bytes) +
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
    return PagesRefusal(PlanPages(layout, info.format == KIT_FORMAT_GIF), budget);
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
    const PagePlan plan = PlanPages(layout, animation);
    if (!PagesRefusal(plan, GetPreferences()->GetPictureMemoryBudget()).empty())
        return false;
    KitBitmapList list;
    if (KitLoadFileList(path, list, 0, KIT_ORDER_BGR) != KIT_SUCCESS || list.Count() == 0 ||
        list.Count() != int(plan.pages.size()))
        return false;
    pages = list.Count();
    m_pImageInfo->m_iccProfile = list.items[0].bitmap.iccProfile;

    const int width = plan.width;
    const int height = plan.height;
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

    std::vector<CLayer*> made;
    std::vector<bool> opaque;
    for (int i = 0; i < pages; ++i) {
        const KitListItem& page = list.items[size_t(i)];
        const PlannedPage& planned = plan.pages[size_t(i)];
        const CRect& rect = planned.rect;
        const int w = rect.Width();
        std::vector<uint32_t> work(size_t(w) * size_t(rect.Height()), 0);
        if (planned.composite) {
            for (int j : planned.underneath) {
                const CLayer& under = *made[size_t(j)];
                const std::vector<uint32_t> pixels = LayerPixels(under);
                const CRect& r = plan.pages[size_t(j)].rect;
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
        opaque.push_back(std::all_of(work.begin(), work.end(), [](uint32_t p) { return (p >> 24) == 255; }));
        made.push_back(AddLayer(std::move(layer)));

        // Layers wholly under an opaque later one in the frame are left out:
        // they would not show.
        auto frame = std::make_unique<CFrame>();
        for (size_t k = 0; k < planned.shown.size(); ++k) {
            const int j = planned.shown[k];
            const CRect& r = plan.pages[size_t(j)].rect;
            bool hidden = false;
            for (size_t m = k + 1; m < planned.shown.size() && !hidden; ++m) {
                const int above = planned.shown[m];
                CRect common;
                hidden = opaque[size_t(above)] && common.IntersectRect(r, plan.pages[size_t(above)].rect) && common == r;
            }
            if (!hidden)
                frame->IncludeLayer(made[size_t(j)]->GetId(), r.left, r.top, 100);
        }
        frame->SetDelay(page.delay);
        AddFrame(std::move(frame));
    }

    SetCurrentFrame(GetFrame(0));
    SelectLayer(0);
    m_pSelection = NewCanvasSelection(m_nWidth, m_nHeight);
    return true;
}
