/*
 * Reads and writes pictures with the program's own classes, chosen by the format number from the
 * descriptor. Import tries picture classes until one accepts the file. ExportBitmap takes over a
 * raster bitmap and writes it as BMP, as PNG by way of a PngImage description, or as a metafile
 * recorded around one bitmap. ExportObject instead lets an existing picture save itself. The
 * PngImage only points at pixels, palette and profile, so their buffers must live until the file
 * is written.
 */
#include "interchange/filters/FilterBuiltIn.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "Libraries/WindowsObjects/DIBitmap.h"
#include "Libraries/WindowsObjects/PngFile.h"
#include "interchange/filters/ExportOptions.h"
#include "interchange/filters/FilterLeadTools.h"
#include "platform/gdi/DC.h"
#include "platform/imagingkit/KitColour.h"
#include "platform/imagingkit/KitDib.h"
#include "platform/imagingkit/KitBitmap.h"
#include "platform/imagingkit/KitFile.h"

namespace {

// Loads the file into a new picture of the class; null when the class is
// missing or the file is not of its kind.
CGdiFile* LoadAs(const char* pszClass, const char* pszPath)
{
    // The unique_ptr deletes the picture when loading fails; release hands it to the caller on
    // success.
    std::unique_ptr<CGdiFile> picture(CreatePictureByClassName(pszClass));
    if (!picture || !picture->LoadFromFile(pszPath))
        return nullptr;
    return picture.release();
}

// Rows of the bitmap as 32-bit pixels, top row first: a top-down 32-bit
// bitmap is written from its own rows; other depths are converted to blue,
// green, red, alpha over the cores.
bool ToPngPixels(const KitBitmap& bitmap, std::vector<BYTE>& pixels, PngImage& image)
{
    if (bitmap.IsEmpty() || bitmap.width <= 0 || bitmap.height <= 0)
        return false;
    image.nWidth = bitmap.width;
    image.nHeight = bitmap.height;
    // No copy is made here: the image points into the bitmap's own memory, so the bitmap must stay
    // alive and unchanged until the PNG is written.
    if (bitmap.bitsPerPixel == 32 && bitmap.viewPerspective == KIT_TOP_DOWN) {
        image.pPixels = bitmap.pixels;
        image.nStride = size_t(bitmap.bytesPerLine);
        image.nChannelOrder = bitmap.colourOrder == KIT_ORDER_BGR ? 1 : 0;
        return true;
    }
    const size_t row = size_t(bitmap.width) * 4;
    pixels.resize(row * size_t(bitmap.height));
    // A parallel loop cannot be left by return, so the outcome of each row is combined into ok and
    // tested after the loop. Each pass writes only its own row of the buffer.
    bool ok = true;
#pragma omp parallel for schedule(static) reduction(&& : ok)
    for (int y = 0; y < bitmap.height; ++y) {
        ok = KitConvertBuffer(pixels.data() + row * size_t(y), 32, KIT_ORDER_BGR, {}, bitmap.Row(y),
                              bitmap.bitsPerPixel, bitmap.colourOrder, bitmap.palette, bitmap.width) == KIT_SUCCESS &&
             ok;
    }
    if (!ok)
        return false;
    image.pPixels = pixels.data();
    image.nChannelOrder = 1;
    return true;
}

// Rows of palette indexes as the kit holds them (1, 4 or 8 bits, most
// significant first), top row first, with the palette.
bool ToPngIndexes(const KitBitmap& bitmap, std::vector<BYTE>& pixels, std::vector<RGBQUAD>& palette,
                  PngImage& image)
{
    if (bitmap.IsEmpty() || bitmap.bitsPerPixel > 8 || bitmap.palette.empty())
        return false;
    // Rounds up to whole bytes: 13 pixels of 4 bits are 52 bits, and (52 + 7) / 8 gives 7 bytes.
    const size_t row = (size_t(bitmap.width) * size_t(bitmap.bitsPerPixel) + 7) / 8;
    pixels.resize(row * size_t(bitmap.height));
    // Copying row by row leaves out any padding between the bitmap's lines, so the buffer is
    // packed at the stride given below.
    for (int y = 0; y < bitmap.height; ++y)
        std::memcpy(pixels.data() + row * size_t(y), bitmap.Row(y), row);
    // No more entries than the depth can address: at 4 bits at most 16 are taken, even from a
    // palette of 256.
    const size_t colours = std::min(bitmap.palette.size(), size_t(1) << bitmap.bitsPerPixel);
    palette.resize(colours);
    for (size_t i = 0; i < colours; ++i) {
        const KitRGBQuad& q = bitmap.palette[i];
        palette[i] = RGBQUAD{q.blue, q.green, q.red, 0};
    }
    image.pPixels = pixels.data();
    image.nWidth = bitmap.width;
    image.nHeight = bitmap.height;
    image.nBitsPerPixel = bitmap.bitsPerPixel;
    image.nStride = row;
    image.pPalette = palette.data();
    image.nColours = int(colours);
    // The high byte tells whether the value is a palette index or a colour; only an index can be
    // passed on, and it lies in the low byte.
    if (bitmap.hasTransparentColour && (bitmap.transparentColour & 0xFF000000u) == KIT_PALETTE_INDEX)
        image.nTransparentIndex = int(bitmap.transparentColour & 0xFF);
    return true;
}

int ExportPng(const char* pszPath, KitBitmap& bitmap, const ExportOptions& options)
{
    std::vector<BYTE> pixels;
    std::vector<RGBQUAD> palette;
    PngImage image;
    // Copied before the reduction below works on the bitmap. The image keeps only a pointer to
    // this copy, which lasts until WritePng returns.
    const std::vector<uint8_t> profile = bitmap.iccProfile;
    bool ready;
    // Depths 1 to 8 give a palette PNG, and the colours must be reduced before the indexes are
    // gathered. Other values, such as 0 or 24, take the 32-bit way.
    if (options.nBitDepth >= 1 && options.nBitDepth <= 8) {
        ready = CFilterLeadTools::ReduceColours(bitmap, options) && ToPngIndexes(bitmap, pixels, palette, image);
    } else {
        ready = ToPngPixels(bitmap, pixels, image);
    }
    if (!ready)
        return FILTER_FAILED;
    image.nResolution = options.nResolution;
    image.pIccProfile = &profile;
    CPngFile png;
    return png.WritePng(pszPath, image, &options.png) ? FILTER_OK : FILTER_FAILED;
}

// A metafile holding the picture as one device-independent bitmap, one
// picture pixel to a unit of the frame at the options' resolution. Windows
// metafiles keep coordinates in 16 bits.
int ExportMetafile(const char* pszPath, KitBitmap& bitmap, int nFormat, const ExportOptions& options)
{
    const bool enhanced = nFormat == BUILTIN_EMF;
    // The largest signed 16-bit coordinate is 32767, so a bitmap 40000 pixels wide is refused for
    // a Windows metafile but may go into an enhanced one.
    if (!enhanced && (bitmap.width > 0x7FFF || bitmap.height > 0x7FFF))
        return FILTER_FAILED;
    // At 24 bits the packed bitmap has no colour table, so its pixels start right after the
    // header, which the StretchDIBits call below relies on.
    if (bitmap.bitsPerPixel != 24 && KitColourResolution(bitmap, 24, KIT_CRF_BYTE_ORDER_BGR) != KIT_SUCCESS)
        return FILTER_FAILED;
    std::vector<uint8_t> dib;
    if (KitToPackedDib(bitmap, dib) != KIT_SUCCESS || dib.size() < sizeof(BITMAPINFOHEADER))
        return FILTER_FAILED;
    std::unique_ptr<CGdiFile> picture(CreatePictureByClassName(enhanced ? "CEnhMetafile" : "CMetafile"));
    if (!picture)
        return FILTER_FAILED;
    const int resolution = options.nResolution > 0 ? options.nResolution : 96;
    const int width = bitmap.width, height = bitmap.height;
    CDC* pDC = picture->BeginRecord(CRect(0, 0, width, height), resolution, nullptr, nullptr);
    if (!pDC)
        return FILTER_FAILED;
    // GDI ignores window extents in the fixed mapping modes, so the mode has to be changed before
    // SetWindowExt is called.
    if (!enhanced)
        pDC->SetMapMode(MM_ANISOTROPIC);
    pDC->SetWindowOrg(0, 0);
    pDC->SetWindowExt(width, height);
    constexpr size_t header = sizeof(BITMAPINFOHEADER);
    pDC->StretchDIBits(0, 0, width, height, 0, 0, width, height, dib.data() + header, dib.size() - header,
                       reinterpret_cast<const BITMAPINFO*>(dib.data()), header, DIB_RGB_COLORS, SRCCOPY);
    if (!picture->EndRecord(pDC))
        return FILTER_FAILED;
    return picture->SaveToFile(pszPath, nFormat == BUILTIN_PLACEABLE_WMF ? 1 : 0, nullptr) ? FILTER_OK
                                                                                            : FILTER_FAILED;
}

}  // namespace

CGdiFile* CreatePictureByClassName(const char* pszClassName)
{
    CRuntimeClass* pClass = CRuntimeClass::FromName(pszClassName);
    // The class check is what makes the static_cast below valid, since any registered class name
    // could be passed in.
    if (!pClass || !pClass->IsDerivedFrom(RUNTIME_CLASS(CGdiFile)))
        return nullptr;
    return static_cast<CGdiFile*>(pClass->CreateObject());
}

int CFilterBuiltIn::Import(const char* pszPath, CGdiFile** ppPicture, int, int*)
{
    if (!ppPicture)
        return FILTER_FAILED;
    *ppPicture = nullptr;
    CGdiFile* picture = nullptr;
    switch (m_nFormat) {
    case BUILTIN_PLACEABLE_WMF:
    case BUILTIN_WMF:
    case BUILTIN_EMF:
        // A file named .wmf may hold an enhanced metafile.
        picture = LoadAs("CMetafile", pszPath);
        // Formats 0, 1 and 2 share both attempts, so even a file of format 2 is first offered to
        // CMetafile and must be refused there to reach CEnhMetafile.
        if (!picture)
            picture = LoadAs("CEnhMetafile", pszPath);
        break;
    case BUILTIN_BMP: {
        auto bitmap = std::make_unique<CDIBitmap>();
        if (bitmap->LoadFromFile(pszPath))
            picture = bitmap.release();
        break;
    }
    // BUILTIN_PNG also ends here, as it is offered for export only; picture stays null and the
    // result is FILTER_FAILED.
    default:
        break;
    }
    if (!picture)
        return FILTER_FAILED;
    *ppPicture = picture;
    return FILTER_OK;
}

int CFilterBuiltIn::ExportBitmap(const char* pszPath, KitBitmap* pBitmap, int, const void* pOptions)
{
    // The bitmap is released on this failure too, because the caller is promised an empty one
    // afterwards.
    if (!pBitmap || pBitmap->IsEmpty()) {
        if (pBitmap)
            KitFreeBitmap(*pBitmap);
        return FILTER_FAILED;
    }
    // From here the pixels belong to this function. The cases set result and break instead of
    // returning, so that the one KitFreeBitmap at the end serves them all.
    KitBitmap bitmap = std::move(*pBitmap);
    const ExportOptions defaults;
    const ExportOptions& options = pOptions ? *static_cast<const ExportOptions*>(pOptions) : defaults;
    // Stored in the bitmap for the BMP writer, which is not given the options; the PNG and
    // metafile writers read the resolution from the options themselves. Without a positive value
    // the bitmap keeps its own.
    if (options.nResolution > 0) {
        bitmap.xResolution = options.nResolution;
        bitmap.yResolution = options.nResolution;
    }
    int result = FILTER_FAILED;
    switch (m_nFormat) {
    case BUILTIN_BMP:
        // The default export list offers "Windows Bitmap": write it as it stands.
        if (KitSaveFile(pszPath, bitmap, KIT_FORMAT_BMP, 0) == KIT_SUCCESS)
            result = FILTER_OK;
        break;
    case BUILTIN_PNG:
        result = ExportPng(pszPath, bitmap, options);
        break;
    case BUILTIN_PLACEABLE_WMF:
    case BUILTIN_WMF:
    case BUILTIN_EMF:
        result = ExportMetafile(pszPath, bitmap, m_nFormat, options);
        break;
    default:
        break;
    }
    KitFreeBitmap(bitmap);
    return result;
}

int CFilterBuiltIn::ExportObject(const char* pszPath, CGdiFile* pPicture, int, const void* pOptions)
{
    if (!pPicture)
        return FILTER_FAILED;
    BOOL saved = FALSE;
    // The format number only selects the arguments for SaveToFile. Nothing is converted here, so
    // the caller must pair the picture's class with the format. The picture is not freed and stays
    // with the caller.
    switch (m_nFormat) {
    case BUILTIN_PLACEABLE_WMF:
        saved = pPicture->SaveToFile(pszPath, 1, nullptr);
        break;
    case BUILTIN_WMF:
    case BUILTIN_EMF:
    case BUILTIN_BMP:
        saved = pPicture->SaveToFile(pszPath, 0, nullptr);
        break;
    case BUILTIN_PNG: {
        const auto* options = static_cast<const ExportOptions*>(pOptions);
        saved = pPicture->SaveToFile(pszPath, 0, options ? &options->png : nullptr);
        break;
    }
    default:
        return FILTER_FAILED;
    }
    return saved ? FILTER_OK : FILTER_FAILED;
}
