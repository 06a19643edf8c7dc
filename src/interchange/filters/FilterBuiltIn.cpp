#include "interchange/filters/FilterBuiltIn.h"

#include <memory>
#include <vector>

#include "Libraries/WindowsObjects/DIBitmap.h"
#include "Libraries/WindowsObjects/PngFile.h"
#include "platform/imagingkit/KitBitmap.h"
#include "platform/imagingkit/KitFile.h"

namespace {

// Loads the file into a new picture of the class; null when the class is
// missing or the file is not of its kind.
CGdiFile* LoadAs(const char* pszClass, const char* pszPath)
{
    std::unique_ptr<CGdiFile> picture(CreatePictureByClassName(pszClass));
    if (!picture || !picture->LoadFromFile(pszPath))
        return nullptr;
    return picture.release();
}

// Rows of the bitmap as 32-bit blue, green, red, alpha, top row first.
bool ToPngPixels(const KitBitmap& bitmap, std::vector<BYTE>& pixels, PngImage& image)
{
    if (bitmap.IsEmpty() || bitmap.width <= 0 || bitmap.height <= 0)
        return false;
    const size_t row = size_t(bitmap.width) * 4;
    pixels.resize(row * size_t(bitmap.height));
    for (int y = 0; y < bitmap.height; ++y) {
        if (KitConvertBuffer(pixels.data() + row * size_t(y), 32, KIT_ORDER_BGR, {}, bitmap.Row(y),
                             bitmap.bitsPerPixel, bitmap.colourOrder, bitmap.palette, bitmap.width) != KIT_SUCCESS)
            return false;
    }
    image.pPixels = pixels.data();
    image.nWidth = bitmap.width;
    image.nHeight = bitmap.height;
    image.nChannelOrder = 1;
    return true;
}

}  // namespace

CGdiFile* CreatePictureByClassName(const char* pszClassName)
{
    CRuntimeClass* pClass = CRuntimeClass::FromName(pszClassName);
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
        if (!picture)
            picture = LoadAs("CEnhMetafile", pszPath);
        break;
    case BUILTIN_BMP: {
        auto bitmap = std::make_unique<CDIBitmap>();
        if (bitmap->LoadFromFile(pszPath))
            picture = bitmap.release();
        break;
    }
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
    int result = FILTER_FAILED;
    if (m_nFormat == BUILTIN_BMP && pBitmap && !pBitmap->IsEmpty()) {
        // The default export list offers "Windows Bitmap": write it as it stands.
        if (KitSaveFile(pszPath, *pBitmap, KIT_FORMAT_BMP, 0) == KIT_SUCCESS)
            result = FILTER_OK;
    } else if (m_nFormat == BUILTIN_PNG && pBitmap) {
        std::vector<BYTE> pixels;
        PngImage image;
        if (ToPngPixels(*pBitmap, pixels, image)) {
            CPngFile png;
            if (png.WritePng(pszPath, image, static_cast<const PngWriteOptions*>(pOptions)))
                result = FILTER_OK;
        }
    }
    if (pBitmap)
        KitFreeBitmap(*pBitmap);
    return result;
}

int CFilterBuiltIn::ExportObject(const char* pszPath, CGdiFile* pPicture, int, const void* pOptions)
{
    if (!pPicture)
        return FILTER_FAILED;
    BOOL saved = FALSE;
    switch (m_nFormat) {
    case BUILTIN_PLACEABLE_WMF:
        saved = pPicture->SaveToFile(pszPath, 1, nullptr);
        break;
    case BUILTIN_WMF:
    case BUILTIN_EMF:
    case BUILTIN_BMP:
        saved = pPicture->SaveToFile(pszPath, 0, nullptr);
        break;
    case BUILTIN_PNG:
        saved = pPicture->SaveToFile(pszPath, 0, pOptions);
        break;
    default:
        return FILTER_FAILED;
    }
    return saved ? FILTER_OK : FILTER_FAILED;
}
