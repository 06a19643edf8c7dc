/*
 * Moves pictures between files and the kit's bitmaps, in both directions. Import loads a file at
 * 32 bits and wraps it as a DIB picture, with a second mask picture for a GIF that has a
 * transparent colour. ExportObject turns a DIB picture back into a 32-bit kit bitmap and hands it
 * to ExportBitmap, which reduces or composes the pixels and then writes them. ReduceColours is the
 * step that still and animated saves share; it has to read the alpha before ComposeOnBackground
 * makes the pixels opaque. The progress message is static, so one setting serves every instance.
 */
#include "interchange/filters/FilterLeadTools.h"

#include <algorithm>
#include <memory>

#include "Libraries/WindowsObjects/DIBitmap.h"
#include "Libraries/WindowsObjects/PackedDib.h"
#include "Libraries/WindowsObjects/StandardPalette.h"
#include "Libraries/WindowsObjects/TransparentBitmap.h"
#include "interchange/filters/PictureWriters.h"
#include "platform/imagingkit/KitBitmapList.h"
#include "platform/imagingkit/KitColour.h"
#include "platform/imagingkit/KitDib.h"
#include "platform/imagingkit/KitFile.h"
#include "platform/imagingkit/KitImageProcessing.h"

UINT CFilterLeadTools::s_nProgressMessage = 0;

namespace {

constexpr int kMacPaintWidth = 576;
constexpr int kMacPaintHeight = 720;

// A picture holding the packed DIB of a kit bitmap; null when it cannot be made.
CDIBitmap* MakeDibPicture(const KitBitmap& bitmap)
{
    std::vector<uint8_t> dib;
    if (KitToPackedDib(bitmap, dib) != KIT_SUCCESS)
        return nullptr;
    BITMAPINFOHEADER* block = DibFromBytes(dib.data(), dib.size());
    if (!block)
        return nullptr;
    auto picture = std::make_unique<CDIBitmap>();
    // The block is freed here only when the picture did not accept it; after success this function
    // leaves it alone.
    if (!picture->SetFromPackedDib(block, FALSE)) {
        FreeDib(block);
        return nullptr;
    }
    return picture.release();
}

// The mask of a GIF's transparent pixels: white where the picture is
// transparent, black elsewhere.
CDIBitmap* MakeTransparencyMaskPicture(const char* pszPath)
{
    // Depth 0 loads the file at its own depth, so the transparent colour can still be matched
    // against the pixels as the file stores them.
    KitBitmap own;
    if (KitLoadFile(pszPath, own, 0, KIT_ORDER_BGR) != KIT_SUCCESS || !own.hasTransparentColour)
        return nullptr;
    // The pixels of the transparent colour become a region, and the region becomes a bitmap of its
    // own. That bitmap no longer needs the picture, which can then be freed before the mask is
    // filled.
    if (KitSetRegionColour(own, own.transparentColour) != KIT_SUCCESS)
        return nullptr;
    KitBitmap region;
    if (KitGetRegionMask(region, own) != KIT_SUCCESS)
        return nullptr;
    KitBitmap mask;
    if (KitCreateBitmap(mask, own.width, own.height, 24) != KIT_SUCCESS)
        return nullptr;
    mask.xResolution = own.xResolution;
    mask.yResolution = own.yResolution;
    KitFreeBitmap(own);
    // The order matters: the first fill has no region and blackens the whole mask, while the
    // second is held to the region and whitens just the transparent pixels.
    if (KitFillBitmap(mask, 0x000000) != KIT_SUCCESS || KitSetRegionFromMask(mask, region) != KIT_SUCCESS ||
        KitFillBitmap(mask, 0xFFFFFF) != KIT_SUCCESS)
        return nullptr;
    KitFreeRegion(mask);
    return MakeDibPicture(mask);
}

// Expands a 1-bit mask into the 8-bit form regions take.
bool ExpandMask(const KitBitmap& mask, KitBitmap& out)
{
    if (KitCreateBitmap(out, mask.width, mask.height, 8) != KIT_SUCCESS)
        return false;
    for (int y = 0; y < mask.height; ++y) {
        const uint8_t* s = mask.Row(y);
        uint8_t* d = out.Row(y);
        // The leftmost pixel is the highest bit of a byte: x = 10 reads byte 1 with 0x80 >> 2 =
        // 0x20.
        for (int x = 0; x < mask.width; ++x)
            d[x] = (s[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    }
    return true;
}

bool KeepsPaletteTransparency(int nKitCode) { return nKitCode == KIT_FORMAT_GIF || nKitCode == KIT_FORMAT_PNG; }

bool IsMonochromeFormat(int nKitCode)
{
    return nKitCode == KIT_FORMAT_MACPAINT || nKitCode == KIT_FORMAT_MSP || nKitCode == KIT_FORMAT_GEM_IMG;
}

// Pictures of fewer bytes are prepared on the calling thread, where
// starting the others would cost more than the rows.
bool LargePicture(const KitBitmap& bitmap)
{
    // The limit is 1,048,576 bytes, which a 32-bit picture of 512 by 512 just reaches (2048 *
    // 512). A negative height counts as 0, since the cast to size_t would turn it into a huge
    // number.
    return size_t(bitmap.bytesPerLine) * size_t(std::max(bitmap.height, 0)) >= (size_t(1) << 20);
}

// Converts any depth to 24 bits, row by row.
bool ConvertTo24(KitBitmap& bitmap)
{
    // Replaces the bitmap with a 24-bit copy of the same size, colour order and resolution. The
    // ICC profile is not copied, which is why ExportBitmap sets it aside first.
    if (bitmap.bitsPerPixel == 24)
        return true;
    KitBitmap out;
    if (KitCreateBitmap(out, bitmap.width, bitmap.height, 24, bitmap.colourOrder) != KIT_SUCCESS)
        return false;
    out.xResolution = bitmap.xResolution;
    out.yResolution = bitmap.yResolution;
    // Rows convert on their own: large pictures go to all cores.
    bool converted = true;
#pragma omp parallel for schedule(static) reduction(&& : converted) if (LargePicture(bitmap))
    // A parallel loop cannot be left early, so a failed row is noted and the others still run. The
    // reduction gives each thread its own flag and joins them with && at the end.
    for (int y = 0; y < bitmap.height; ++y) {
        if (KitConvertBuffer(out.Row(y), 24, out.colourOrder, {}, bitmap.Row(y), bitmap.bitsPerPixel,
                             bitmap.colourOrder, bitmap.palette, bitmap.width) != KIT_SUCCESS)
            converted = false;
    }
    if (!converted)
        return false;
    // The caller's bitmap is replaced only now, so a failed row leaves it as it was.
    bitmap = std::move(out);
    return true;
}

}  // namespace

void CFilterLeadTools::SetProgressMessage(UINT nMessage)
{
    s_nProgressMessage = nMessage;
}

// The table is built on the first call and kept, so the reference stays valid for later callers.
const std::vector<KitRGBQuad>& CFilterLeadTools::SixteenColourPalette()
{
    // Blue, green, red order as a DIB holds them.
    static const std::vector<KitRGBQuad> palette = {
        {0, 0, 0, 0},       {0, 0, 128, 0},     {0, 128, 0, 0},   {0, 128, 128, 0},
        {128, 0, 0, 0},     {128, 0, 128, 0},   {128, 128, 0, 0}, {192, 192, 192, 0},
        {128, 128, 128, 0}, {0, 0, 255, 0},     {0, 255, 0, 0},   {0, 255, 255, 0},
        {255, 0, 0, 0},     {255, 0, 255, 0},   {255, 255, 0, 0}, {255, 255, 255, 0},
    };
    return palette;
}

int CFilterLeadTools::GetJpegQualityFactor(int nQuality)
{
    // Maps 100 to 2 and 0 to 255, with integer division: 75 gives 25 * 253 / 100 = 63, plus 2 =
    // 65. The quality must lie in 0..100, as 101 would already give 0; ExportBitmap clamps it
    // first.
    return (100 - nQuality) * 253 / 100 + 2;
}

int CFilterLeadTools::BitsForColours(int nColours)
{
    // Counts the shifts that bring the highest index to 0: 16 colours start at 15 and take 4
    // shifts, 17 start at 16 and take 5.
    int bits = 0;
    for (int n = nColours - 1; n > 0; n >>= 1)
        ++bits;
    return bits;
}

int CFilterLeadTools::GetSaveFormat(int nKitCode, const ExportOptions& options)
{
    int format = nKitCode;
    switch (nKitCode) {
    case KIT_FORMAT_TIFF: {
        // CMYK needs a depth of at least 24; a palette TIFF stays a plain one even when bCMYK is
        // set. Compression 1 then picks the LZW variant and 2 the PackBits variant, while other
        // values keep the uncompressed code.
        const bool cmyk = options.nBitDepth >= 24 && options.bCMYK;
        if (cmyk)
            format = KIT_FORMAT_TIFF_CMYK;
        if (options.nCompression == 1)
            format = cmyk ? KIT_FORMAT_TIFF_CMYK_LZW : KIT_FORMAT_TIFF_LZW;
        else if (options.nCompression == 2)
            format = cmyk ? KIT_FORMAT_TIFF_CMYK_PACKBITS : KIT_FORMAT_TIFF_PACKBITS;
        break;
    }
    case KIT_FORMAT_BMP:
        if (options.nCompression == 1)
            format = KIT_FORMAT_BMP_RLE;
        break;
    // Here the kit code itself already says CMYK, so neither the depth nor bCMYK is asked.
    case KIT_FORMAT_TIFF_CMYK:
        if (options.nCompression == 1)
            format = KIT_FORMAT_TIFF_CMYK_LZW;
        else if (options.nCompression == 2)
            format = KIT_FORMAT_TIFF_CMYK_PACKBITS;
        break;
    default:
        break;
    }
    return format;
}

int CFilterLeadTools::GetSaveBitsPerPixel(int nKitCode, const ExportOptions& options)
{
    // A GIF may use depths the kit does not hold in memory: 20 colours at depth 8 ask for 5 bits.
    // With 256 colours the depth option stands.
    if (nKitCode == KIT_FORMAT_GIF && options.nBitDepth < 24 && options.nNumColours < 256)
        return BitsForColours(options.nNumColours);
    return options.nBitDepth;
}

int CFilterLeadTools::BuildTransparencyMask(KitBitmap& mask, const KitBitmap& alpha)
{
    KitBitmap out;
    // The mask goes to the caller only when complete, so -1 leaves the caller's bitmap untouched.
    if (alpha.IsEmpty() || KitCreateBitmap(out, alpha.width, alpha.height, 1) != KIT_SUCCESS)
        return -1;
    out.palette = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    bool any = false;
    for (int y = 0; y < alpha.height; ++y) {
        const uint8_t* a = alpha.Row(y);
        uint8_t* m = out.Row(y);
        for (int x = 0; x < alpha.width; ++x) {
            if (a[x] < kOpaqueFrom) {
                // Bits are only set here, not cleared, so the mask relies on its new rows starting
                // at zero. Index 1 is white in the palette above and stands for transparent.
                m[x >> 3] |= uint8_t(0x80 >> (x & 7));
                any = true;
            }
        }
    }
    mask = std::move(out);
    return any ? 1 : 0;
}

void CFilterLeadTools::ComposeOnBackground(KitBitmap& bitmap)
{
    // Only 32-bit pixels carry an alpha byte; other depths are left as they are.
    if (bitmap.bitsPerPixel != 32)
        return;
#pragma omp parallel for schedule(static) if (LargePicture(bitmap))
    for (int y = 0; y < bitmap.height; ++y) {
        uint8_t* p = bitmap.Row(y);
        for (int x = 0; x < bitmap.width; ++x, p += 4) {
            const int a = p[3];
            if (a == 255)
                continue;
            // Blends each colour byte with white, and the 127 rounds to the nearest value: black
            // at alpha 128 gives (0 + 255 * 127 + 127) / 255 = 127. White is the same in all three
            // bytes, so the colour order does not matter.
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t((p[c] * a + 255 * (255 - a) + 127) / 255);
            // With the alpha now full, a second call on the same bitmap changes nothing.
            p[3] = 255;
        }
    }
}

int CFilterLeadTools::ReduceColours(KitBitmap& bitmap, const ExportOptions& options)
{
    if (bitmap.IsEmpty())
        return 0;
    // The depth gives a first count, a colour count of 1..256 replaces it, and the depth then caps
    // the result: depth 4 with 200 colours ends at 16, depth 8 with 20 colours at 20.
    int colours = options.nBitDepth == 8 ? 256 : options.nBitDepth == 4 ? 16 : 2;
    if (options.nNumColours >= 1 && options.nNumColours <= 256)
        colours = options.nNumColours;
    // A depth below 8 bits cannot number more colours than it holds.
    if (options.nBitDepth >= 1 && options.nBitDepth < 8)
        colours = std::min(colours, 1 << options.nBitDepth);

    // Fully transparent pixels are found before the alpha is dropped; only
    // when there are some does the palette give up an entry for them.
    KitBitmap mask;
    bool reserveTransparent = false;
    // Only 32-bit pixels have alpha to read, so a picture of another depth gets no transparent
    // entry whatever the option says.
    if (options.bTransparent && bitmap.bitsPerPixel == 32) {
        KitBitmap alpha;
        if (KitGetAlphaPlane(alpha, bitmap) != KIT_SUCCESS)
            return 0;
        const int any = BuildTransparencyMask(mask, alpha);
        if (any < 0)
            return 0;
        reserveTransparent = any > 0;
    }
    // A palette keeps no partial alpha: what stays opaque shows as it does
    // over the background, not in its bare colour.
    ComposeOnBackground(bitmap);

    // All 256 entries exist while the palette is filled, so both fixed tables fit whatever the
    // count; it is cut to the count just before the kit gets it.
    std::vector<KitRGBQuad> palette(256);
    int flags = 0;
    if (options.nPalette == 0) {
        // The count is tested before the depth: two colours give black and white even at depth 8.
        if (colours == 2) {
            palette[0] = {0, 0, 0, 0};
            palette[1] = {255, 255, 255, 0};
        } else if (options.nBitDepth == 8) {
            const std::vector<KitRGBQuad>& standard = GetStandardPalette()->GetKitPalette();
            std::copy_n(standard.begin(), std::min<size_t>(256, standard.size()), palette.begin());
        } else if (options.nBitDepth == 4) {
            const std::vector<KitRGBQuad>& sixteen = SixteenColourPalette();
            std::copy(sixteen.begin(), sixteen.end(), palette.begin());
            colours = std::min(colours, 16);
        }
        flags = KIT_CRF_FIXED_PALETTE;
    } else {
        // The picture's own colours, two of them included.
        flags = KIT_CRF_OPTIMIZED_PALETTE;
        // Marked entries are left for the kit to fill from the picture; entries past the count
        // stay unmarked.
        for (int i = 0; i < colours; ++i)
            palette[size_t(i)].reserved = KIT_ENTRY_OPTIMIZE;
    }
    if (options.nDither == 1)
        flags |= KIT_CRF_ORDERED;
    else if (options.nDither == 2)
        flags |= KIT_CRF_FLOYD_STEINBERG;
    // This has to follow both palette branches, or their colours would overwrite the entry. With
    // 16 colours, entry 15 is given up and 15 remain for the picture.
    if (reserveTransparent)
        palette[size_t(colours - 1)] = kTransparentEntry;

    int bits = options.nBitDepth;
    // Below 256 the count decides rather than the depth: 20 colours need 5 bits and are held at 8,
    // and a single colour needs 0 bits and is held at 1.
    if (colours < 256)
        bits = BitsForColours(colours);
    // The kit stores palette pictures at 1, 4 or 8 bits; the file's own depth
    // is chosen when saving.
    const int kitBits = bits <= 1 ? 1 : bits <= 4 ? 4 : bits <= 8 ? 8 : bits;
    palette.resize(size_t(colours));
    if (KitColourResolution(bitmap, kitBits, flags, palette, kitBits <= 8 ? colours : 0) != KIT_SUCCESS)
        return 0;

    if (reserveTransparent && kitBits <= 8) {
        // The flag marks the number as a palette index instead of a colour, so the fill writes the
        // entry itself and no colour match is involved.
        const uint32_t index = KIT_PALETTE_INDEX | uint32_t(colours - 1);
        KitBitmap region;
        // The reduction may have given the transparent pixels any entry. The mask made from the
        // alpha beforehand still knows where they are, and filling that region moves them to the
        // reserved entry.
        if (!ExpandMask(mask, region) || KitSetRegionFromMask(bitmap, region) != KIT_SUCCESS ||
            KitFillBitmap(bitmap, index) != KIT_SUCCESS)
            return 0;
        // The region must go once the fill is done, or it would stay on the bitmap and limit later
        // fills.
        KitFreeRegion(bitmap);
        bitmap.hasTransparentColour = true;
        bitmap.transparentColour = index;
    }
    return 1;
}

int CFilterLeadTools::Import(const char* pszPath, CGdiFile** ppPicture, int, int*)
{
    if (!ppPicture)
        return FILTER_FAILED;
    *ppPicture = nullptr;
    KitFileInfo info;
    KitBitmap bitmap;
    // These formats skip KitGetFileInfo, so the format is set by hand for the GIF test further
    // down.
    if (IsOwnPictureReaderFormat(m_nKitCode)) {
        // Formats no codec library here reads.
        if (ReadPictureFile(pszPath, m_nKitCode, bitmap) != KIT_SUCCESS)
            return FILTER_FAILED;
        info.format = m_nKitCode;
    } else if (KitGetFileInfo(pszPath, info) != KIT_SUCCESS ||
               KitLoadFile(pszPath, bitmap, 32, KIT_ORDER_BGR) != KIT_SUCCESS) {
        return FILTER_FAILED;
    }
    std::unique_ptr<CDIBitmap> image(MakeDibPicture(bitmap));
    if (!image)
        return FILTER_FAILED;
    if (info.format == KIT_FORMAT_GIF && bitmap.hasTransparentColour) {
        // The DIB picture is already made, so the 32-bit pixels are freed before the file is
        // loaded a second time for its mask.
        KitFreeBitmap(bitmap);
        std::unique_ptr<CDIBitmap> mask(MakeTransparencyMaskPicture(pszPath));
        if (!mask)
            return FILTER_FAILED;
        auto picture = std::make_unique<CTransparentBitmap>();
        // Both parts are released to the transparent picture. Up to this point the unique_ptrs
        // free them when a step fails.
        picture->SetImage(image.release());
        picture->SetMask(mask.release());
        *ppPicture = picture.release();
        return FILTER_OK;
    }
    *ppPicture = image.release();
    return FILTER_OK;
}

int CFilterLeadTools::ExportBitmap(const char* pszPath, KitBitmap* pBitmap, int, const void* pOptions)
{
    if (!pBitmap || pBitmap->IsEmpty())
        return FILTER_FAILED;
    // The pixels are taken here, so the caller's bitmap is empty even when a later step fails.
    KitBitmap bitmap = std::move(*pBitmap);
    ExportOptions defaults;
    const ExportOptions& options = pOptions ? *static_cast<const ExportOptions*>(pOptions) : defaults;
    // The conversions below make new bitmaps; the colours keep their profile.
    std::vector<uint8_t> profile = std::move(bitmap.iccProfile);

    // JPEG skips the reduction at any depth option, because it is converted to 24 bits below.
    if (options.nBitDepth < 24 && m_nKitCode != KIT_FORMAT_JPEG) {
        // Black-and-white formats keep black and white, not the picture's
        // two most common colours.
        ExportOptions reduce = options;
        if (IsMonochromeFormat(m_nKitCode))
            reduce.nPalette = 0;
        // Only a GIF or PNG marks a palette entry transparent; any other palette
        // file would show that entry's colour, so its picture is composed on
        // the background instead.
        if (!KeepsPaletteTransparency(m_nKitCode))
            reduce.bTransparent = 0;
        if (!ReduceColours(bitmap, reduce))
            return FILTER_FAILED;
    } else if (GetSaveBitsPerPixel(m_nKitCode, options) < 32) {
        // The alpha is dropped on saving: the picture as it shows.
        ComposeOnBackground(bitmap);
    }

    KitSaveOptions save;
    if (m_nKitCode == KIT_FORMAT_GIF)
        save.interlaced = options.bInterlaced != 0;
    // From here the kit code and the format can differ: TIFF with compression 1 becomes
    // KIT_FORMAT_TIFF_LZW. The options are still judged by the kit code, the writer by the format.
    const int format = GetSaveFormat(m_nKitCode, options);
    if (m_nKitCode == KIT_FORMAT_JPEG) {
        save.quality = GetJpegQualityFactor(std::clamp(options.nQuality, 0, 100));
        if (!ConvertTo24(bitmap))
            return FILTER_FAILED;
    }
    // The format has one page size, so any other picture is stretched to 576 by 720 without
    // keeping its proportions.
    if (m_nKitCode == KIT_FORMAT_MACPAINT && (bitmap.width != kMacPaintWidth || bitmap.height != kMacPaintHeight)) {
        if (KitResize(bitmap, kMacPaintWidth, kMacPaintHeight, 0) != KIT_SUCCESS)
            return FILTER_FAILED;
    }

    // Kept aside because the closing progress message needs it after the bitmap is freed.
    const int height = bitmap.height;
    SendFilterProgress(s_nProgressMessage, 0, height);
    const int bits = GetSaveBitsPerPixel(m_nKitCode, options);
    // Set after the conversions, which carry over the picture's own resolution; 0 keeps that one.
    if (options.nResolution > 0) {
        bitmap.xResolution = options.nResolution;
        bitmap.yResolution = options.nResolution;
    }
    bitmap.iccProfile = std::move(profile);
    int rc;
    if (IsOwnPictureWriterFormat(format))
        rc = WritePictureFile(pszPath, bitmap, format);
    else
        rc = KitSaveFile(pszPath, bitmap, format, bits, save);
    KitFreeBitmap(bitmap);
    if (rc != KIT_SUCCESS)
        return FILTER_FAILED;
    // Sent only after a successful write, so a failed export stops at the opening message.
    SendFilterProgress(s_nProgressMessage, WPARAM(height), height);
    return FILTER_OK;
}

int CFilterLeadTools::ExportObject(const char* pszPath, CGdiFile* pPicture, int nReserved, const void* pOptions)
{
    if (!pPicture)
        return FILTER_FAILED;
    // A transparent picture is exported through its image alone; its mask is not read.
    CDIBitmap* dibPicture = dynamic_cast<CDIBitmap*>(pPicture);
    if (auto* transparent = dynamic_cast<CTransparentBitmap*>(pPicture))
        dibPicture = transparent->GetImage();
    const BITMAPINFOHEADER* dib = dibPicture ? dibPicture->GetDib() : nullptr;
    if (!dib)
        return FILTER_FAILED;
    KitBitmap bitmap;
    // The DIB's own size decides how much may be read.
    const size_t size = DibTotalSize(dib);
    if (size == 0 || KitFromPackedDib(bitmap, reinterpret_cast<const uint8_t*>(dib), size) != KIT_SUCCESS)
        return FILTER_FAILED;
    // ExportBitmap receives 32 bits from here whatever the DIB's depth. The bitmap's palette is
    // needed for the conversion, so the original is replaced only after the last row.
    if (bitmap.bitsPerPixel != 32) {
        KitBitmap wide;
        if (KitCreateBitmap(wide, bitmap.width, bitmap.height, 32) != KIT_SUCCESS)
            return FILTER_FAILED;
        wide.xResolution = bitmap.xResolution;
        wide.yResolution = bitmap.yResolution;
        for (int y = 0; y < bitmap.height; ++y)
            KitConvertBuffer(wide.Row(y), 32, KIT_ORDER_BGR, {}, bitmap.Row(y), bitmap.bitsPerPixel,
                             bitmap.colourOrder, bitmap.palette, bitmap.width);
        bitmap = std::move(wide);
    }
    return ExportBitmap(pszPath, &bitmap, nReserved, pOptions);
}

int CFilterLeadTools::SaveAnimatedGif(const char* pszPath, const KitBitmapList& list, int,
                                      const ExportOptions* pOptions)
{
    if (list.items.empty())
        return 0;
    ExportOptions defaults;
    const ExportOptions& options = pOptions ? *pOptions : defaults;
    KitBitmapList work;
    work.width = list.width;
    work.height = list.height;
    // The repeat count travels in the save options below, not in the list.
    work.loop = KIT_LOOP_NONE;
    for (int i = 0; i < list.Count(); ++i) {
        KitListItem item;
        if (KitListGetItem(list, i, item) != KIT_SUCCESS)
            return 0;
        // Frames of 8 bits or fewer keep their own pixels and palette; only deeper ones are
        // reduced.
        if (item.bitmap.bitsPerPixel > 8 && !ReduceColours(item.bitmap, options))
            return 0;
        // Each frame keeps the disposal it was given.
        if (KitListAppendMove(work, std::move(item.bitmap), item.delay, item.disposal, item.left, item.top) !=
            KIT_SUCCESS)
            return 0;
    }
    KitSaveOptions save;
    // The option's -1 becomes the file's 0 for endless and a count such as 3 is passed as it is,
    // while 0 leaves the save default. ImportAnimation maps the values back.
    if (options.nLoopCount != 0)
        save.loop = options.nLoopCount == -1 ? 0 : options.nLoopCount;
    save.interlaced = options.bInterlaced != 0;
    // The global palette is the same fixed table that ReduceColours uses for this depth. When
    // frames take their own colours, none is set.
    if (options.nPalette == 0) {
        if (options.nBitDepth == 8)
            save.globalPalette = GetStandardPalette()->GetKitPalette();
        else if (options.nBitDepth == 4)
            save.globalPalette = SixteenColourPalette();
    }
    return KitSaveFileList(pszPath, work, KIT_FORMAT_GIF, options.nBitDepth, save) == KIT_SUCCESS ? 1 : 0;
}

int CFilterLeadTools::ImportAnimation(const char* pszPath, KitBitmapList& list, int& nLoopCount)
{
    KitFileInfo info;
    const int rc = KitGetFileInfo(pszPath, info);
    // A missing file has its own result code, so it is tested before the general failure.
    if (rc == KIT_FILE_NOT_FOUND)
        return FILTER_FILE_MISSING;
    // Loading into a local list leaves the caller's list and loop count unchanged on failure.
    KitBitmapList loaded;
    if (rc != KIT_SUCCESS || KitLoadFileList(pszPath, loaded, 0, KIT_ORDER_BGR) != KIT_SUCCESS)
        return FILTER_FAILED;
    // A stored 0 means endless; no loop setting means the animation plays once.
    if (info.loop == KIT_LOOP_NONE)
        nLoopCount = 0;
    else if (info.loop == 0)
        nLoopCount = -1;
    else
        nLoopCount = info.loop;
    list = std::move(loaded);
    return FILTER_OK;
}
