#include "Libraries/WindowsObjects/PngFile.h"

#include "Libraries/WindowsObjects/SafeSave.h"
#include "platform/framework/MessageBox.h"
#include "platform/framework/String.h"

#include <png.h>
#include <zlib.h>

#include <climits>
#include <cstdint>
#include <csetjmp>
#include <cstdlib>

IMPLEMENT_SERIAL(CPngFile, CGdiFile, 1)

namespace {

// Everything the write needs, as plain data: libpng's error path jumps
// over the frames between its call and the setjmp, so none of them may own
// anything that needs a destructor.
struct PngWriteJob {
    SafeSaveFile file;
    png_structp png;
    png_infop info;
    png_bytep* rows;
    int width;
    int height;
    int interlace;
    int level;
    int filterMask;
    int background;
    bool blueFirst;
    int bitDepth;      // 8 for RGBA, else the palette depth
    int colours;       // palette entries; 0 for RGBA
    png_color palette[256];
    png_byte alpha[256];
    int alphaCount;    // tRNS entries, 0 for none
    bool opaque;       // every pixel opaque: written as RGB without alpha
    png_uint_32 pixelsPerMetre;  // 0: no pHYs
};

// The palette entry nearest a grey level, for the background chunk of a
// palette picture.
png_byte NearestEntry(const PngWriteJob& job, int grey)
{
    int best = 0, bestD = INT_MAX;
    for (int i = 0; i < job.colours; ++i) {
        const int dr = job.palette[i].red - grey, dg = job.palette[i].green - grey, db = job.palette[i].blue - grey;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return png_byte(best);
}

void ShowPngMessage(const char* text, UINT nIcon)
{
    AfxMessageBox(CString(text ? text : ""), MB_OK | nIcon);
}

void PngError(png_structp png, png_const_charp message)
{
    ShowPngMessage(message, MB_ICONSTOP);
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp message)
{
    ShowPngMessage(message, MB_ICONEXCLAMATION);
}

void PngWriteData(png_structp png, png_bytep data, png_size_t length)
{
    auto* file = static_cast<SafeSaveFile*>(png_get_io_ptr(png));
    if (!SafeSaveWrite(*file, data, length))
        png_error(png, "Write error");
}

void PngFlush(png_structp png)
{
    auto* file = static_cast<SafeSaveFile*>(png_get_io_ptr(png));
    if (!SafeSaveFlush(*file))
        png_error(png, "Write error");
}

// The libpng calls, under their error jump. Holds no C++ objects.
bool RunPngWrite(PngWriteJob& job)
{
    if (setjmp(png_jmpbuf(job.png)))
        return false;
    png_set_write_fn(job.png, &job.file, PngWriteData, PngFlush);
    png_set_filter(job.png, PNG_FILTER_TYPE_BASE, job.filterMask);
    if (job.level != kPngLevelNotSet)
        png_set_compression_level(job.png, job.level);
    const bool indexed = job.colours > 0;
    png_set_IHDR(job.png, job.info, png_uint_32(job.width), png_uint_32(job.height), job.bitDepth,
                 indexed ? PNG_COLOR_TYPE_PALETTE : job.opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA,
                 job.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    if (indexed) {
        png_set_PLTE(job.png, job.info, job.palette, job.colours);
        if (job.alphaCount > 0)
            png_set_tRNS(job.png, job.info, job.alpha, job.alphaCount, nullptr);
    }
    if (job.background == 1 || job.background == 2) {
        png_color_16 bkgd;
        png_uint_16 v = job.background == 2 ? 255 : 0;
        // A palette picture names its background by entry.
        bkgd.index = indexed ? NearestEntry(job, v) : 0;
        bkgd.red = bkgd.green = bkgd.blue = bkgd.gray = v;
        png_set_bKGD(job.png, job.info, &bkgd);
    }
    if (job.pixelsPerMetre > 0)
        png_set_pHYs(job.png, job.info, job.pixelsPerMetre, job.pixelsPerMetre, PNG_RESOLUTION_METER);
    png_write_info(job.png, job.info);
    if (job.blueFirst && !indexed)
        png_set_bgr(job.png);
    if (job.opaque && !indexed)
        png_set_filler(job.png, 0, PNG_FILLER_AFTER);  // the rows keep their fourth byte
    png_write_image(job.png, job.rows);
    png_write_end(job.png, nullptr);
    return true;
}

}  // namespace

int PngFilterMask(int nChoice)
{
    switch (nChoice) {
    case 0: return PNG_FILTER_NONE;
    case 1: return PNG_FILTER_SUB;
    case 2: return PNG_FILTER_UP;
    case 3: return PNG_FILTER_AVG;
    case 4: return PNG_FILTER_PAETH;
    case 5: return PNG_ALL_FILTERS;
    default: return 0;
    }
}

int PngCompressionLevel(int nChoice)
{
    switch (nChoice) {
    case 0: return 0;
    case 1: return 1;
    case 2: return Z_DEFAULT_COMPRESSION;
    case 3: return 9;
    default: return kPngLevelNotSet;
    }
}

const char* PngLibraryVersion()
{
    return png_get_libpng_ver(nullptr);
}

CPngFile::CPngFile() = default;
CPngFile::~CPngFile() = default;

CDC* CPngFile::BeginRecord(const CRect& rcFrame, int nResolution, LPCTSTR, LPCTSTR)
{
    m_rcBounds = CRect(0, 0, rcFrame.Width(), rcFrame.Height());
    m_nResolution = nResolution;
    return nullptr;
}

BOOL CPngFile::EndRecord(CDC*)
{
    return TRUE;
}

BOOL CPngFile::SaveToFile(LPCTSTR lpszPath, int, const void* pOptions)
{
    PngImage image;
    if (!m_pSource || !m_pSource->GetPngImage(image))
        return FALSE;
    return WritePng(lpszPath, image, static_cast<const PngWriteOptions*>(pOptions));
}

void CPngFile::SetSource(std::unique_ptr<CPngSource> pSource)
{
    m_pSource = std::move(pSource);
}

BOOL CPngFile::WritePng(LPCTSTR lpszPath, const PngImage& image, const PngWriteOptions* pOptions)
{
    if (!image.pPixels || image.nWidth <= 0 || image.nHeight <= 0 || image.nWidth > INT_MAX / 4)
        return FALSE;
    const bool indexed = image.nBitsPerPixel != 32;
    if (indexed) {
        const int bits = image.nBitsPerPixel;
        if ((bits != 1 && bits != 2 && bits != 4 && bits != 8) || !image.pPalette || image.nColours < 1 ||
            image.nColours > (1 << bits) ||
            image.nStride < (size_t(image.nWidth) * size_t(bits) + 7) / 8)
            return FALSE;
    }
    PngWriteOptions options = pOptions ? *pOptions : PngWriteOptions();

    PngWriteJob job{};
    if (!SafeSaveOpen(job.file, lpszPath))
        return FALSE;
    job.width = image.nWidth;
    job.height = image.nHeight;
    job.interlace = options.nInterlace == 1;
    job.level = PngCompressionLevel(options.nCompression);
    job.filterMask = PngFilterMask(options.nFilter);
    job.background = options.nBackground;
    job.blueFirst = image.nChannelOrder != 0;
    job.bitDepth = indexed ? image.nBitsPerPixel : 8;
    if (indexed) {
        job.colours = image.nColours;
        for (int i = 0; i < image.nColours; ++i)
            job.palette[i] = {image.pPalette[i].rgbRed, image.pPalette[i].rgbGreen, image.pPalette[i].rgbBlue};
        if (image.nTransparentIndex >= 0 && image.nTransparentIndex < image.nColours) {
            // Entries after the transparent one are opaque without saying so.
            job.alphaCount = image.nTransparentIndex + 1;
            for (int i = 0; i < job.alphaCount; ++i)
                job.alpha[i] = 255;
            job.alpha[image.nTransparentIndex] = 0;
        }
    }
    if (image.nResolution > 0)
        job.pixelsPerMetre = png_uint_32((int64_t(image.nResolution) * 10000 + 127) / 254);

    bool ok = false;
    job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (job.png) {
        job.info = png_create_info_struct(job.png);
        job.rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * size_t(job.height)));
        if (job.info && job.rows) {
            const size_t stride = indexed ? image.nStride : image.nStride ? image.nStride : size_t(job.width) * 4;
            for (int i = 0; i < job.height; ++i)
                job.rows[i] = const_cast<png_bytep>(image.pPixels + stride * size_t(i));
            // A picture without any transparency is written as what it is.
            job.opaque = !indexed;
            for (int i = 0; i < job.height && job.opaque; ++i)
                for (int x = 0; x < job.width; ++x)
                    if (job.rows[i][size_t(x) * 4 + 3] != 255) {
                        job.opaque = false;
                        break;
                    }
            ok = RunPngWrite(job);
        }
        png_destroy_write_struct(&job.png, job.info ? &job.info : nullptr);
        std::free(job.rows);
    }
    if (ok)
        return SafeSaveCommit(job.file) ? TRUE : FALSE;
    SafeSaveAbandon(job.file);
    return FALSE;
}
