#include "interchange/core/ExportPreview.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "Libraries/WindowsObjects/PngFile.h"
#include "interchange/core/ExportRules.h"
#include "interchange/filters/FilterLeadTools.h"
#include "platform/imagingkit/KitFile.h"
#include "platform/imagingkit/KitImageProcessing.h"

namespace {

constexpr int kMacPaintWidth = 576;
constexpr int kMacPaintHeight = 720;

bool KeepsTransparency(const ExportOptions& o)
{
    return o.nFormat == EXPORT_PNG || (o.nFormat == EXPORT_GIF && o.bTransparent == 1) ||
           (o.nFormat == EXPORT_TIF && o.bTransparent == 1);
}

// Panes of fewer bytes are prepared on the calling thread, where starting
// the others would cost more than the rows.
constexpr size_t kParallelFromBytes = size_t(1) << 20;

bool LargePane(const KitBitmap& bitmap)
{
    return size_t(bitmap.bytesPerLine) * size_t(std::max(bitmap.height, 0)) >= kParallelFromBytes;
}

// (source x alpha + white x (255 - alpha)) / 255 per channel, then opaque.
// Every pixel stands alone, so large panes go to all cores.
void FlattenOverWhite(KitBitmap& bitmap)
{
#pragma omp parallel for schedule(static) if (LargePane(bitmap))
    for (int y = 0; y < bitmap.height; ++y) {
        uint8_t* p = bitmap.Row(y);
        for (int x = 0; x < bitmap.width; ++x, p += 4) {
            const int alpha = p[3];
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t((p[c] * alpha + 255 * (255 - alpha)) / 255);
            p[3] = 255;
        }
    }
}

// The preview's colour reduction: the export's, with the colour count only
// for a still GIF and the bits that count needs.
bool ReduceForPreview(KitBitmap& bitmap, const ExportOptions& o, bool animation)
{
    if (o.nFormat == EXPORT_MAC && (bitmap.width != kMacPaintWidth || bitmap.height != kMacPaintHeight) &&
        KitResize(bitmap, kMacPaintWidth, kMacPaintHeight, 0) != KIT_SUCCESS)
        return false;
    if (o.nBitDepth >= 24)
        return true;
    ExportOptions reduce = o;
    const bool stillGif = o.nFormat == EXPORT_GIF && !animation;
    reduce.nNumColours = stillGif ? o.nNumColours : 0;
    reduce.nBitDepth = GetEstimateBits(o, animation);
    // As the export: only GIF and PNG palettes keep a transparent entry.
    if (o.nFormat != EXPORT_GIF && o.nFormat != EXPORT_ANIMATED_GIF && o.nFormat != EXPORT_PNG)
        reduce.bTransparent = 0;
    return CFilterLeadTools::ReduceColours(bitmap, reduce) != 0;
}

std::string TempFolder()
{
    const char* dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
}

// A private temporary file removed when the estimate ends, however it ends.
class TempFile {
public:
    TempFile()
    {
        std::string name = TempFolder() + "/LumarboXXXXXX";
        const int fd = mkstemp(name.data());
        if (fd >= 0) {
            ::close(fd);
            m_path = name;
        }
    }
    ~TempFile()
    {
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

bool WritePngEstimate(const std::string& path, const KitBitmap& source, const ExportOptions& o)
{
    if (source.bitsPerPixel != 32 || source.IsEmpty())
        return false;
    // The writer reads rows a stride apart: top-down rows are handed over
    // where they lie, bottom-up ones are first put in order.
    const size_t line = size_t(source.width) * 4;
    const uint8_t* first = source.Row(0);
    size_t stride = size_t(source.bytesPerLine);
    std::vector<uint8_t> rows;
    if (source.viewPerspective != KIT_TOP_DOWN && source.height > 1) {
        rows.resize(line * size_t(source.height));
#pragma omp parallel for schedule(static) if (LargePane(source))
        for (int y = 0; y < source.height; ++y)
            std::copy_n(source.Row(y), line, rows.data() + size_t(y) * line);
        first = rows.data();
        stride = line;
    }
    PngImage image;
    image.pPixels = first;
    image.nWidth = source.width;
    image.nHeight = source.height;
    image.nChannelOrder = source.colourOrder == KIT_ORDER_BGR ? 1 : 0;
    image.nStride = stride;
    image.nResolution = o.nResolution;
    CPngFile writer;
    return writer.WritePng(path.c_str(), image, &o.png) != FALSE;
}

}  // namespace

int64_t EstimateFileSize(KitBitmap& pane, const KitBitmap& source, const ExportOptions& o, bool animation,
                         int frameCount, const EstimateProgress& progress)
{
    TempFile temp;
    if (temp.Path().empty())
        return -1;
    const int height = pane.height;
    if (progress)
        progress(0, height);
    bool written = false;
    if (o.nFormat == EXPORT_PNG) {
        written = WritePngEstimate(temp.Path(), source, o);
    } else {
        int flags = 0;
        const int format = GetEstimateKitFormat(o, &flags);
        KitSaveOptions save;
        save.interlaced = (flags & 0x10) != 0;
        if (format == KIT_FORMAT_JPEG)
            save.quality = CFilterLeadTools::GetJpegQualityFactor(o.nQuality);
        int bits = GetEstimateBits(o, animation);
        if (format == KIT_FORMAT_JPEG)
            bits = 24;
        written = KitSaveFile(temp.Path(), pane, format, bits, save) == KIT_SUCCESS;
    }
    if (progress)
        progress(height, height);
    if (!written)
        return -1;
    KitFileInfo info;
    if (KitGetFileInfo(temp.Path(), info) != KIT_SUCCESS)
        return -1;
    if (o.nFormat == EXPORT_JPG) {
        KitBitmap reloaded;
        if (KitLoadFile(temp.Path(), reloaded, 24, KIT_ORDER_BGR) != KIT_SUCCESS)
            return -1;
        pane = std::move(reloaded);
    }
    const int64_t frames = animation ? std::max(frameCount, 1) : 1;
    return int64_t(info.fileSize) * frames;
}

bool ReducePanePreviewColours(KitBitmap& bitmap, const ExportOptions& o, bool animation)
{
    return o.nFormat == EXPORT_JPG || o.nFormat == EXPORT_PNG || ReduceForPreview(bitmap, o, animation);
}

int64_t RenderPanePreview(const KitBitmap& source, const ExportOptions& o, bool animation, int frameCount,
                          KitBitmap& pane, const EstimateProgress& progress)
{
    if (KitCopyBitmap(pane, source) != KIT_SUCCESS)
        return -1;
    // A transparent pane keeps its alpha for the reduction and the painter.
    if (!KeepsTransparency(o)) {
        if (pane.bitsPerPixel == 32)
            FlattenOverWhite(pane);
        pane.hasTransparentColour = false;
    }
    if (o.nFormat != EXPORT_JPG && o.nFormat != EXPORT_PNG && !ReduceForPreview(pane, o, animation))
        return -1;
    return EstimateFileSize(pane, source, o, animation, frameCount, progress);
}
