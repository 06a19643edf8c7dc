/*
 * Serves Photo CD picture packs and disc overviews through handles, which are the addresses of
 * Photo and Overview objects owned by the library object. Opening a photo only checks the pack's
 * header; setters then record resolution, format, palette and transform, and pixels are decoded
 * when PCDloadImage or PCDgetBlock first needs them. Both calls share that decoded picture until
 * the resolution, format or palette changes. An overview works from the folder beside the given
 * path, and an item must be selected before its name or thumbnail can be fetched.
 */
#include "interchange/filters/PcdLibrary.h"

#include <magick/api.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <strings.h>

#include "Libraries/WindowsObjects/GlobalMemory.h"
#include "platform/imagingkit/KitBitmap.h"
#include "platform/imagingkit/KitColour.h"

namespace {

constexpr size_t kSector = 0x800;

struct PackInfo {
    bool valid = false;
    int rotate = 0;          // quarter turns the disc asks for
    int maxResolution = 2;   // the largest index stored (base, 4base, 16base)
};

// Reads the picture pack's header: its signature and the attribute byte
// with the turn and the largest stored resolution.
PackInfo ReadPackInfo(const char* pszPath)
{
    PackInfo info;
    FILE* f = std::fopen(pszPath, "rb");
    if (!f)
        return info;
    std::vector<uint8_t> header(3 * kSector);
    const size_t n = std::fread(header.data(), 1, header.size(), f);
    std::fclose(f);
    // A file shorter than three sectors is refused along with one lacking the signature, so the
    // attribute byte read below really came from the file.
    if (n < header.size() || std::memcmp(header.data() + kSector, "PCD_IPI", 7) != 0)
        return info;
    info.valid = true;
    const uint8_t attributes = header[0xE02];
    // Bits 0-1 hold the turn and bits 2-3 the extra resolutions, capped at 2 so that the index
    // never exceeds 4. For example 0x09 gives rotate 1 and maxResolution 4; 0x00 gives 0 and 2.
    info.rotate = attributes & 3;
    info.maxResolution = 2 + std::min(2, (attributes >> 2) & 3);
    return info;
}

// Each index step doubles both sides, and an odd number of quarter turns swaps them: index 2 is
// 768 by 512, or 512 by 768 when nRotate is 1.
void SizeOf(int nResolution, int nRotate, int& width, int& height)
{
    width = 192 << nResolution;
    height = 128 << nResolution;
    if (nRotate & 1)
        std::swap(width, height);
}

// DecodePack calls this each time; call_once keeps the set-up to a single run even with several
// threads.
void EnsureMagick()
{
    static std::once_flag once;
    std::call_once(once, [] { InitializeMagick(nullptr); });
}

// Decodes one resolution (0-based index) of a picture pack into 24-bit rows,
// blue first, top row first.
bool DecodePack(const std::string& path, int nResolution, KitBitmap& out)
{
    EnsureMagick();
    ExceptionInfo exception;
    GetExceptionInfo(&exception);
    ImageInfo* info = CloneImageInfo(nullptr);
    bool ok = false;
    if (info) {
        // The PCD: prefix names the reader explicitly, so the format is not guessed from the
        // file's name or content.
        std::snprintf(info->filename, MaxTextExtent, "PCD:%s", path.c_str());
        info->subimage = unsigned(nResolution + 1);
        info->subrange = 1;
        Image* image = ReadImage(info, &exception);
        if (image) {
            const int w = int(image->columns), h = int(image->rows);
            if (KitCreateBitmap(out, w, h, 24) == KIT_SUCCESS) {
                std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 3);
                if (DispatchImage(image, 0, 0, image->columns, image->rows, "BGR", CharPixel, pixels.data(),
                                  &exception)) {
                    for (int y = 0; y < h; ++y)
                        std::memcpy(out.Row(y), pixels.data() + size_t(y) * size_t(w) * 3, size_t(w) * 3);
                    ok = true;
                }
            }
            DestroyImageList(image);
        }
        DestroyImageInfo(info);
    }
    DestroyExceptionInfo(&exception);
    return ok;
}

// A packed DIB (header, palette, pixels when given) in a global block.
HGLOBAL MakeDib(const KitBitmap& bitmap, bool bPixels)
{
    const int colours = bitmap.bitsPerPixel <= 8 ? int(bitmap.palette.size()) : 0;
    const size_t rowBytes = size_t(bitmap.width) * size_t(bitmap.bitsPerPixel) / 8;
    // DIB rows end on a 4-byte boundary: 5 pixels of 24 bits take 15 bytes and are stored as 16.
    const size_t stride = (rowBytes + 3) & ~size_t(3);
    const size_t imageBytes = stride * size_t(bitmap.height);
    const size_t size = sizeof(BITMAPINFOHEADER) + size_t(colours) * 4 + (bPixels ? imageBytes : 0);
    HGLOBAL h = GlobalAlloc(GHND, size);
    auto* p = static_cast<uint8_t*>(GlobalLock(h));
    if (!p)
        return nullptr;
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = bitmap.width;
    header.biHeight = bitmap.height;
    header.biPlanes = 1;
    header.biBitCount = WORD(bitmap.bitsPerPixel);
    header.biSizeImage = DWORD(bPixels ? imageBytes : 0);
    header.biClrUsed = DWORD(colours);
    std::memcpy(p, &header, sizeof header);
    for (int i = 0; i < colours; ++i) {
        const KitRGBQuad& q = bitmap.palette[size_t(i)];
        uint8_t* e = p + sizeof header + size_t(i) * 4;
        e[0] = q.blue;
        e[1] = q.green;
        e[2] = q.red;
        e[3] = 0;
    }
    if (bPixels) {
        uint8_t* bits = p + sizeof header + size_t(colours) * 4;
        // A positive biHeight means bottom-up storage, so picture row 0 lands in the last stored
        // row.
        for (int y = 0; y < bitmap.height; ++y)
            std::memcpy(bits + size_t(bitmap.height - 1 - y) * stride, bitmap.Row(y), rowBytes);
    }
    GlobalUnlock(h);
    return h;
}

}  // namespace

// Goes on after a match that differs in case, because an exact spelling found later wins. An empty
// dir means the current folder, and a folder that cannot be opened yields name unchanged.
std::string FindNameIgnoringCase(const std::string& dir, const std::string& name)
{
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return name;
    std::string found = name;
    while (dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            if (found == name)
                break;
        }
    }
    closedir(d);
    return found;
}

// State of one open photo: the caller's settings, and a decoded picture tagged with the resolution
// and format it was made for. The starting index 2 is one that ReadPackInfo admits for any valid
// pack.
struct PcdLibrary::Photo {
    std::string path;
    PackInfo pack;
    int resolution = 2;
    int format = PCD_FORMAT_RGB;
    int transform = 0;
    PcdProgressProc progress = nullptr;
    intptr_t progressData = 0;
    std::vector<KitRGBQuad> palette;   // set with PCDsetPalette
    // The decoded picture in the current resolution and format.
    KitBitmap picture;
    int decodedResolution = -1;
    int decodedFormat = -1;

    // Brings picture in line with the settings, reusing it when both tags match. The work is done
    // on a local bitmap, so an error leaves the earlier picture and its tags intact. The transform
    // takes no part, since PCDgetBlock applies it while copying.
    int16_t Decode()
    {
        if (decodedResolution == resolution && decodedFormat == format && !picture.IsEmpty())
            return 0;
        KitBitmap bitmap;
        if (!DecodePack(path, resolution, bitmap))
            return PCD_ERROR_READ;
        int rc = KIT_SUCCESS;
        if (format == PCD_FORMAT_GREY)
            rc = KitGrayScale(bitmap);
        else if (format == PCD_FORMAT_PALETTE && !palette.empty())
            rc = KitColourResolution(bitmap, 8, KIT_CRF_FIXED_PALETTE | KIT_CRF_FLOYD_STEINBERG, palette,
                                     int(palette.size()));
        else if (format == PCD_FORMAT_PALETTE)
            rc = KitColourResolution(bitmap, 8, KIT_CRF_OPTIMIZED_PALETTE | KIT_CRF_FLOYD_STEINBERG, {}, 256);
        if (rc != KIT_SUCCESS)
            return PCD_ERROR_MEMORY;
        // MakeDib takes the colour table from this vector. Left empty, it would yield a 40-byte
        // DIB with biClrUsed 0, which ConvertToBmp reads as 256 colours, and the 1064 bytes it
        // then expects would fail its size check.
        if (bitmap.bitsPerPixel == 8 && bitmap.palette.empty())
            bitmap.palette = KitGreyPalette(8);
        picture = std::move(bitmap);
        decodedResolution = resolution;
        decodedFormat = format;
        return 0;
    }
};

struct PcdLibrary::Overview {
    std::string imagesDir;
    std::vector<std::string> names;
    int selected = 0;   // 1-based, 0 none
};

// Defined here because destroying the unique_ptr members needs Photo and Overview as complete
// types, and the header only declares them.
PcdLibrary::PcdLibrary() = default;
PcdLibrary::~PcdLibrary() = default;

// Compares addresses without following h, so a null or unknown handle simply gives nullptr.
PcdLibrary::Photo* PcdLibrary::FindPhoto(PcdHandle h) const
{
    for (const auto& p : m_photos)
        if (p.get() == h)
            return p.get();
    return nullptr;
}

PcdLibrary::Overview* PcdLibrary::FindOverview(PcdHandle h) const
{
    for (const auto& o : m_overviews)
        if (o.get() == h)
            return o.get();
    return nullptr;
}

// The out handle is cleared before the header is read, so a failed open leaves it null. The
// address stays good until PCDclose, because a growing vector moves the unique_ptrs and not the
// objects.
int16_t PcdLibrary::PCDopen(const char* pszPath, PcdHandle* pPhoto)
{
    if (!pPhoto || !pszPath)
        return PCD_ERROR_PARAMETER;
    *pPhoto = nullptr;
    const PackInfo pack = ReadPackInfo(pszPath);
    if (!pack.valid)
        return PCD_ERROR_OPEN;
    auto photo = std::make_unique<Photo>();
    photo->path = pszPath;
    photo->pack = pack;
    *pPhoto = photo.get();
    m_photos.push_back(std::move(photo));
    return 0;
}

int16_t PcdLibrary::PCDclose(PcdHandle hPhoto)
{
    auto it = std::find_if(m_photos.begin(), m_photos.end(), [&](const auto& p) { return p.get() == hPhoto; });
    if (it == m_photos.end())
        return PCD_ERROR_PARAMETER;
    m_photos.erase(it);
    return 0;
}

int16_t PcdLibrary::PCDgetSize(PcdHandle hPhoto, PcdRect* pRect)
{
    Photo* photo = FindPhoto(hPhoto);
    if (!photo || !pRect)
        return PCD_ERROR_PARAMETER;
    int w, h;
    SizeOf(photo->resolution, photo->pack.rotate, w, h);
    *pRect = PcdRect{0, 0, int16_t(h), int16_t(w)};
    return 0;
}

int16_t PcdLibrary::PCDgetFormat(PcdHandle hPhoto, int* pFormat)
{
    Photo* photo = FindPhoto(hPhoto);
    if (!photo || !pFormat)
        return PCD_ERROR_PARAMETER;
    *pFormat = photo->format;
    return 0;
}

int16_t PcdLibrary::PCDgetTransform(PcdHandle hPhoto, int* pTransform)
{
    Photo* photo = FindPhoto(hPhoto);
    if (!photo || !pTransform)
        return PCD_ERROR_PARAMETER;
    *pTransform = photo->transform;
    return 0;
}

int16_t PcdLibrary::PCDsetTransform(PcdHandle hPhoto, int nTransform)
{
    Photo* photo = FindPhoto(hPhoto);
    if (!photo)
        return PCD_ERROR_PARAMETER;
    photo->transform = nTransform;
    return 0;
}

int16_t PcdLibrary::PCDsetProgress(PcdHandle hPhoto, PcdProgressProc pProc, intptr_t nData)
{
    Photo* photo = FindPhoto(hPhoto);
    if (!photo)
        return PCD_ERROR_PARAMETER;
    photo->progress = pProc;
    photo->progressData = nData;
    return 0;
}

int16_t PcdLibrary::PCDgetProgress(PcdHandle hPhoto, PcdProgressProc* pProc, intptr_t* pData)
{
    Photo* photo = FindPhoto(hPhoto);
    if (!photo || !pProc || !pData)
        return PCD_ERROR_PARAMETER;
    *pProc = photo->progress;
    *pData = photo->progressData;
    return 0;
}

// A value other than grey or palette falls back to true colour instead of failing. Decode notices
// the change on the next use.
int16_t PcdLibrary::PCDsetFormat(PcdHandle hPhoto, int nFormat)
{
    Photo* photo = FindPhoto(hPhoto);
    if (!photo)
        return PCD_ERROR_PARAMETER;
    photo->format = nFormat == PCD_FORMAT_GREY || nFormat == PCD_FORMAT_PALETTE ? nFormat : PCD_FORMAT_RGB;
    return 0;
}

// The block is read as 4-byte entries, blue first, the layout PCDcreatePalette writes, and its
// size alone sets the number of colours: 64 bytes give 16. The entries are copied, so the handle
// may be freed afterwards.
int16_t PcdLibrary::PCDsetPalette(PcdHandle hPhoto, HGLOBAL hPalette)
{
    Photo* photo = FindPhoto(hPhoto);
    const size_t size = GlobalSize(hPalette);
    if (!photo || size < 4 || size % 4 != 0)
        return PCD_ERROR_PARAMETER;
    const auto* p = static_cast<const uint8_t*>(GlobalLock(hPalette));
    photo->palette.assign(size / 4, KitRGBQuad{});
    for (size_t i = 0; i < photo->palette.size(); ++i)
        photo->palette[i] = KitRGBQuad{p[i * 4], p[i * 4 + 1], p[i * 4 + 2], 0};
    GlobalUnlock(hPalette);
    // A new palette changes neither resolution nor format, so the tag is spoiled to make Decode
    // run again instead of returning the picture made with the old colours.
    photo->decodedFormat = -1;
    return 0;
}

// The rectangle must be non-empty and lie inside the picture. nRowBytes may exceed the width of a
// row but not fall below it; bytes beyond the pixels are left untouched.
int16_t PcdLibrary::PCDgetBlock(PcdHandle hPhoto, const PcdRect* pRect, uint8_t* pBuffer, long nRowBytes)
{
    Photo* photo = FindPhoto(hPhoto);
    if (!photo || !pRect || !pBuffer)
        return PCD_ERROR_PARAMETER;
    if (int16_t rc = photo->Decode())
        return rc;
    const KitBitmap& pic = photo->picture;
    const int top = pRect->r0, left = pRect->r1, bottom = pRect->r2, right = pRect->r3;
    const int bytesPerPixel = pic.bitsPerPixel / 8;
    if (top < 0 || left < 0 || bottom > pic.height || right > pic.width || top >= bottom || left >= right ||
        nRowBytes < long(right - left) * bytesPerPixel)
        return PCD_ERROR_PARAMETER;
    const int rows = bottom - top;
    for (int i = 0; i < rows; ++i) {
        // The rectangle's last row goes first, as in a DIB.
        const int y = bottom - 1 - i;
        // With height 512, rows 0 to 128 and bit 0 set, y runs from 127 down to 0 and source from
        // 384 up to 511. The rectangle then counts from the bottom of the picture, which
        // ConvertToBmp allows for.
        const int source = (photo->transform & 1) ? pic.height - 1 - y : y;
        std::memcpy(pBuffer + size_t(i) * size_t(nRowBytes), pic.Row(source) + size_t(left) * size_t(bytesPerPixel),
                    size_t(right - left) * size_t(bytesPerPixel));
    }
    // Called once, after the whole block is copied, with done equal to total; finer steps come
    // from asking for smaller blocks.
    if (photo->progress)
        photo->progress(rows, rows, photo->progressData);
    return 0;
}

int16_t PcdLibrary::PCDgetAllowance(long* pBytes)
{
    if (!pBytes)
        return PCD_ERROR_PARAMETER;
    *pBytes = m_nAllowance;
    return 0;
}

int16_t PcdLibrary::PCDsetAllowance(long nBytes)
{
    m_nAllowance = nBytes;
    return 0;
}

// Decodes in full although no pixels are returned, since an optimised palette exists only after
// reduction. The picture stays cached, so PCDgetBlock with the same settings does not decode
// again.
int16_t PcdLibrary::PCDloadImage(PcdHandle hPhoto, int*, HGLOBAL* phDib)
{
    Photo* photo = FindPhoto(hPhoto);
    if (!photo || !phDib)
        return PCD_ERROR_PARAMETER;
    *phDib = nullptr;
    if (int16_t rc = photo->Decode())
        return rc;
    *phDib = MakeDib(photo->picture, false);
    return *phDib ? 0 : PCD_ERROR_MEMORY;
}

int16_t PcdLibrary::PCDgetResolution(PcdHandle hPhoto, int* pResolution)
{
    Photo* photo = FindPhoto(hPhoto);
    if (!photo || !pResolution)
        return PCD_ERROR_PARAMETER;
    *pResolution = photo->resolution;
    return 0;
}

// Indexes run without gaps from 0, so the mask is a run of ones: maxResolution 4 gives 31 and a
// count of 5, maxResolution 2 gives 7 and 3.
int16_t PcdLibrary::PCDgetCount(PcdHandle hPhoto, uint32_t* pMask, int* pCount)
{
    Photo* photo = FindPhoto(hPhoto);
    if (!photo || !pMask || !pCount)
        return PCD_ERROR_PARAMETER;
    *pMask = (1u << (photo->pack.maxResolution + 1)) - 1;
    *pCount = photo->pack.maxResolution + 1;
    return 0;
}

int16_t PcdLibrary::PCDlistResolution(int nResolution, int* pWidth, int* pHeight)
{
    if (nResolution < 0 || nResolution >= PCD_RESOLUTION_COUNT || !pWidth || !pHeight)
        return PCD_ERROR_PARAMETER;
    SizeOf(nResolution, 0, *pWidth, *pHeight);
    return 0;
}

// An index above the pack's largest is refused and the earlier one kept. Decoding waits for the
// next use.
int16_t PcdLibrary::PCDsetResolution(PcdHandle hPhoto, int nResolution)
{
    Photo* photo = FindPhoto(hPhoto);
    if (!photo || nResolution < 0 || nResolution > photo->pack.maxResolution)
        return PCD_ERROR_PARAMETER;
    photo->resolution = nResolution;
    return 0;
}

int16_t PcdLibrary::PCDcreatePalette(const uint8_t* pTable, int, int, int nColours, int, int, int, int, int, int,
                                     int, HGLOBAL* phPalette)
{
    if (!pTable || !phPalette)
        return PCD_ERROR_PARAMETER;
    *phPalette = nullptr;
    // The count is stored low byte first, and the smaller of it and nColours is used; a result
    // outside 1 to 256 is refused before anything is allocated.
    const int stored = pTable[0] | (pTable[1] << 8);
    const int count = std::min(stored, nColours);
    if (count <= 0 || count > 256)
        return PCD_ERROR_PARAMETER;
    HGLOBAL h = GlobalAlloc(GHND, size_t(count) * 4);
    auto* p = static_cast<uint8_t*>(GlobalLock(h));
    if (!p)
        return PCD_ERROR_MEMORY;
    // Entries come red first; the palette is kept blue first.
    for (int i = 0; i < count; ++i) {
        const uint8_t* e = pTable + 2 + i * 4;
        p[i * 4] = e[2];
        p[i * 4 + 1] = e[1];
        p[i * 4 + 2] = e[0];
    }
    GlobalUnlock(h);
    *phPalette = h;
    return 0;
}

int16_t PcdLibrary::PCDfreeBitmap(HGLOBAL hDib)
{
    return GlobalFree(hDib) ? PCD_ERROR_PARAMETER : 0;
}

// The file named by pszPath is never opened; only its folder matters. /cd/overview.pcd leads to
// /cd/IMAGES in whatever case the disc spells it. A missing folder is an open error, whereas one
// without packs opens with a count of 0.
int16_t PcdLibrary::PCDOopen(const char* pszPath, PcdHandle* pOverview)
{
    if (!pszPath || !pOverview)
        return PCD_ERROR_PARAMETER;
    *pOverview = nullptr;
    std::string folder = pszPath;
    const size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
    auto overview = std::make_unique<Overview>();
    overview->imagesDir = folder + "/" + FindNameIgnoringCase(folder, "IMAGES");
    DIR* d = opendir(overview->imagesDir.c_str());
    if (!d)
        return PCD_ERROR_OPEN;
    while (dirent* e = readdir(d)) {
        const size_t n = std::strlen(e->d_name);
        if (n > 4 && strcasecmp(e->d_name + n - 4, ".pcd") == 0)
            overview->names.emplace_back(e->d_name);
    }
    closedir(d);
    // readdir gives no particular order, and the item numbers are positions in this list, so it is
    // sorted before the handle is given out.
    std::sort(overview->names.begin(), overview->names.end(),
              [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    *pOverview = overview.get();
    m_overviews.push_back(std::move(overview));
    return 0;
}

int16_t PcdLibrary::PCDOclose(PcdHandle hOverview)
{
    auto it = std::find_if(m_overviews.begin(), m_overviews.end(),
                           [&](const auto& o) { return o.get() == hOverview; });
    if (it == m_overviews.end())
        return PCD_ERROR_PARAMETER;
    m_overviews.erase(it);
    return 0;
}

int16_t PcdLibrary::PCDOgetCount(PcdHandle hOverview, int16_t* pCount)
{
    Overview* overview = FindOverview(hOverview);
    if (!overview || !pCount)
        return PCD_ERROR_PARAMETER;
    *pCount = int16_t(std::min<size_t>(overview->names.size(), INT16_MAX));
    return 0;
}

int16_t PcdLibrary::PCDOsetSelect(PcdHandle hOverview, int nItem)
{
    Overview* overview = FindOverview(hOverview);
    if (!overview || nItem < 1 || size_t(nItem) > overview->names.size())
        return PCD_ERROR_PARAMETER;
    overview->selected = nItem;
    return 0;
}

// Unlike PCDloadImage, this includes the pixels. Each call decodes index 0 afresh, since an
// Overview keeps no picture.
int16_t PcdLibrary::PCDOloadImage(PcdHandle hOverview, HGLOBAL* phDib)
{
    Overview* overview = FindOverview(hOverview);
    if (!overview || !phDib || overview->selected < 1)
        return PCD_ERROR_PARAMETER;
    *phDib = nullptr;
    KitBitmap thumbnail;
    if (!DecodePack(overview->imagesDir + "/" + overview->names[size_t(overview->selected - 1)], 0, thumbnail))
        return PCD_ERROR_READ;
    *phDib = MakeDib(thumbnail, true);
    return *phDib ? 0 : PCD_ERROR_MEMORY;
}

int16_t PcdLibrary::PCDOgetFriend(PcdHandle hOverview, CString* pName)
{
    Overview* overview = FindOverview(hOverview);
    if (!overview || !pName || overview->selected < 1)
        return PCD_ERROR_PARAMETER;
    *pName = overview->names[size_t(overview->selected - 1)].c_str();
    return 0;
}

int16_t PcdLibrary::PCDOsetResolution(PcdHandle hOverview, int)
{
    return FindOverview(hOverview) ? 0 : PCD_ERROR_PARAMETER;
}

int16_t PcdLibrary::PCDOsetFormat(PcdHandle hOverview, int)
{
    return FindOverview(hOverview) ? 0 : PCD_ERROR_PARAMETER;
}
