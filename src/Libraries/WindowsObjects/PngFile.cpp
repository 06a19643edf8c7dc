/*
 * Exports a picture as a PNG file. SaveToFile asks the source for its current image and hands it
 * to WritePng, which checks it, translates the export choices into KitPngWriter settings and
 * supplies a callback that produces one row at a time. The encoded bytes go to a SafeSaveFile,
 * which is committed only after writing and flushing have both succeeded; when either fails, a
 * message is shown and the file abandoned. BeginRecord only notes size and resolution, as there is
 * nothing to draw into.
 */
#include "Libraries/WindowsObjects/PngFile.h"

#include "Libraries/WindowsObjects/SafeSave.h"
#include "platform/framework/MessageBox.h"
#include "platform/framework/String.h"

#include "platform/imagingkit/KitBitmap.h"
#include "platform/imagingkit/KitPngWriter.h"

#include <png.h>
#include <zlib.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

IMPLEMENT_SERIAL(CPngFile, CGdiFile, 1)

namespace {

// The palette entry nearest a grey level, for the background chunk of a
// palette picture.
png_byte NearestEntry(const PngImage& image, int grey)
{
    // Starting from INT_MAX lets the first entry win, and ties keep the lower index. WritePng has
    // already limited nColours to 1..256, so the index fits a png_byte.
    int best = 0, bestD = INT_MAX;
    for (int i = 0; i < image.nColours; ++i) {
        const RGBQUAD& q = image.pPalette[i];
        const int dr = q.rgbRed - grey, dg = q.rgbGreen - grey, db = q.rgbBlue - grey;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return png_byte(best);
}

// Messages in libpng's words, as its own writer gave them.
void ShowPngMessage(const char* text, UINT nIcon)
{
    AfxMessageBox(CString(text ? text : ""), MB_OK | nIcon);
}

// Whether every pixel of 32-bit rows is opaque.
bool AllOpaque(const BYTE* pixels, size_t stride, int width, int height)
{
    for (int y = 0; y < height; ++y) {
        const BYTE* row = pixels + stride * size_t(y);
        // ANDing the alpha bytes leaves 255 only if each of them is 255, so one test per row is
        // enough.
        BYTE all = 255;
        for (int x = 0; x < width; ++x)
            all &= row[size_t(x) * 4 + 3];
        if (all != 255)
            return false;
    }
    return true;
}

}  // namespace

// Choice 0 gives the bit of the none filter, which is not the same as the empty mask 0 returned
// for an unknown choice.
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

// Z_DEFAULT_COMPRESSION is -1 and kPngLevelNotSet is -2, so WritePng can tell both from a real
// level by their sign.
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
    // libpng ignores the pointer argument here, so null will do.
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
    // The image only points at pixels, palette and profile, so the source must keep them alive
    // until WritePng returns.
    PngImage image;
    if (!m_pSource || !m_pSource->GetPngImage(image))
        return FALSE;
    return WritePng(lpszPath, image, static_cast<const PngWriteOptions*>(pOptions));
}

// Takes ownership; a source set earlier is destroyed.
void CPngFile::SetSource(std::unique_ptr<CPngSource> pSource)
{
    m_pSource = std::move(pSource);
}

BOOL CPngFile::WritePng(LPCTSTR lpszPath, const PngImage& image, const PngWriteOptions* pOptions)
{
    // The width limit keeps width x 4 within an int.
    if (!image.pPixels || image.nWidth <= 0 || image.nHeight <= 0 || image.nWidth > INT_MAX / 4)
        return FALSE;
    const bool indexed = image.nBitsPerPixel != 32;
    if (indexed) {
        const int bits = image.nBitsPerPixel;
        // The stride must cover the packed indexes: 10 pixels at 4 bits are 40 bits, so at least 5
        // bytes.
        if ((bits != 1 && bits != 2 && bits != 4 && bits != 8) || !image.pPalette || image.nColours < 1 ||
            image.nColours > (1 << bits) ||
            image.nStride < (size_t(image.nWidth) * size_t(bits) + 7) / 8)
            return FALSE;
    }
    const PngWriteOptions options = pOptions ? *pOptions : PngWriteOptions();

    // Opened only after the image has passed its checks, so a refused image never gets as far as
    // the file.
    SafeSaveFile file;
    if (!SafeSaveOpen(file, lpszPath))
        return FALSE;
    KitPngWriter w;
    w.width = image.nWidth;
    w.height = image.nHeight;
    w.interlaced = options.nInterlace == 1;
    const int level = PngCompressionLevel(options.nCompression);
    // For the library default and for an unknown choice the writer keeps its own level.
    if (level >= 0)
        w.level = level;
    w.filterMask = PngFilterMask(options.nFilter);
    // Dots per inch divided by 0.0254 in whole numbers, with 127 added to round to nearest: 96
    // gives 960127 / 254 = 3780. The 64-bit product cannot overflow.
    if (image.nResolution > 0)
        w.pixelsPerMetre = uint32_t((int64_t(image.nResolution) * 10000 + 127) / 254);
    if (image.pIccProfile)
        w.iccProfile = *image.pIccProfile;
    // A 32-bit image may leave nStride at 0, which means rows of width x 4 bytes.
    const size_t stride = indexed ? image.nStride : image.nStride ? image.nStride : size_t(image.nWidth) * 4;
    const BYTE* pixels = image.pPixels;
    const bool blueFirst = image.nChannelOrder != 0;
    KitPngWriter::RowSource rows;
    if (indexed) {
        w.colourType = KitPngWriter::kPalette;
        w.bitDepth = image.nBitsPerPixel;
        // RGBQUAD stores blue first, so the channels are picked by name to give the writer red,
        // green, blue.
        for (int i = 0; i < image.nColours; ++i)
            w.palette.insert(w.palette.end(),
                             {image.pPalette[i].rgbRed, image.pPalette[i].rgbGreen, image.pPalette[i].rgbBlue});
        if (image.nTransparentIndex >= 0 && image.nTransparentIndex < image.nColours) {
            // Entries after the transparent one are opaque without saying so.
            w.paletteAlpha.assign(size_t(image.nTransparentIndex) + 1, 255);
            // With transparent index 3 the list is 255, 255, 255, 0.
            w.paletteAlpha[size_t(image.nTransparentIndex)] = 0;
        }
        // Asked for after colour type and depth are set; copying just this many bytes leaves out
        // the source's row padding.
        const size_t rowBytes = w.RowBytes();
        rows = [pixels, stride, rowBytes](int y, uint8_t* row) {
            std::memcpy(row, pixels + stride * size_t(y), rowBytes);
        };
    } else if (AllOpaque(pixels, stride, image.nWidth, image.nHeight)) {
        // A picture without any transparency is written as what it is.
        w.colourType = KitPngWriter::kRgb;
        // Offsets of red and blue within a 4-byte pixel: 2 and 0 when blue comes first, else 0 and
        // 2. Green is at 1 in both orders.
        const int r = blueFirst ? 2 : 0, b = 2 - r, width = image.nWidth;
        rows = [pixels, stride, width, r, b](int y, uint8_t* row) {
            const BYTE* from = pixels + stride * size_t(y);
            for (int x = 0; x < width; ++x, from += 4, row += 3) {
                row[0] = from[r];
                row[1] = from[1];
                row[2] = from[b];
            }
        };
    } else {
        w.colourType = KitPngWriter::kRgba;
        const int r = blueFirst ? 2 : 0, b = 2 - r, width = image.nWidth;
        rows = [pixels, stride, width, r, b](int y, uint8_t* row) {
            const BYTE* from = pixels + stride * size_t(y);
            for (int x = 0; x < width; ++x, from += 4, row += 4) {
                row[0] = from[r];
                row[1] = from[1];
                row[2] = from[b];
                row[3] = from[3];
            }
        };
    }
    if (options.nBackground == 1 || options.nBackground == 2) {
        const uint16_t v = options.nBackground == 2 ? 255 : 0;
        w.hasBackground = true;
        w.background[0] = w.background[1] = w.background[2] = v;
        // A palette picture names its background by entry.
        w.backgroundIndex = indexed ? NearestEntry(image, v) : 0;
    }

    int rc;
    // Running out of memory is turned into a result code, so it reaches the same message and
    // clean-up as other failures.
    try {
        rc = w.Write(rows, [&file](const uint8_t* data, size_t size) { return SafeSaveWrite(file, data, size); });
    } catch (const std::bad_alloc&) {
        rc = KIT_NO_MEMORY;
    }
    // Flushed before the commit, so that a late write error still counts as a failure and the old
    // file is not replaced.
    if (rc == KIT_SUCCESS && !SafeSaveFlush(file))
        rc = KIT_FILE_WRITE;
    switch (rc) {
    case KIT_SUCCESS:
        return SafeSaveCommit(file) ? TRUE : FALSE;
    case KIT_INVALID_DIMENSIONS:
        // The width is tested first, so when both sides are too large only the width is named.
        ShowPngMessage(image.nWidth > KitPngWriter::kMaxSide ? "Image width exceeds user limit in IHDR"
                                                             : "Image height exceeds user limit in IHDR",
                       MB_ICONEXCLAMATION);
        ShowPngMessage("Invalid IHDR data", MB_ICONSTOP);
        break;
    case KIT_NO_MEMORY:
        ShowPngMessage("Insufficient memory", MB_ICONSTOP);
        break;
    case KIT_FILE_WRITE:
        ShowPngMessage("Write error", MB_ICONSTOP);
        break;
    default:
        ShowPngMessage("Invalid IHDR data", MB_ICONSTOP);
        break;
    }
    SafeSaveAbandon(file);
    return FALSE;
}
