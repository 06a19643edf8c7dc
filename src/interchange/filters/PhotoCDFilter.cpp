/*
 * Imports a Photo CD picture by converting it to a temporary BMP file and loading that as a
 * CDIBitmap. Import opens the pack, takes resolution and colour mode from the options dialog,
 * records them in the PcdLibrary and hands over to ConvertToBmp, which reads the picture in bands
 * and writes them out. The settings must be complete before ConvertToBmp runs, since it reads size
 * and progress routine back from the library. Progress travels from PCDgetBlock through
 * BandProgressProc to ImportProgressProc.
 */
#include "interchange/filters/PhotoCDFilter.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>
#include <algorithm>
#include <strings.h>
#include <unistd.h>

#include "Libraries/WindowsObjects/DIBitmap.h"
#include "Libraries/WindowsObjects/GlobalMemory.h"
#include "interchange/filters/FilterLeadTools.h"

namespace {

// Progress of one conversion, passed on to the routine the caller set.
struct BandProgress {
    PcdProgressProc previous = nullptr;
    intptr_t previousData = 0;
    // The extra 10 keeps the share below 100 while rows are being read: 512 rows give at most
    // 51200 / 522 = 98, and ConvertToBmp sends the final 100 itself.
    long total = 0;       // image rows + 10
    long bandRows = 0;    // rows of the band being read
    long rowsDone = 0;
    long last = -1;       // last percentage passed on
};

// Turns progress within one band into progress over the picture, and passes on only a rising
// percentage. With 512 rows and bands of 217, finishing the second band gives (217 + 217) * 100 /
// 522 = 83. The zero checks keep the divisions valid.
int16_t BandProgressProc(long nDone, long nTotal, intptr_t nData)
{
    auto* p = reinterpret_cast<BandProgress*>(nData);
    if (!p || nTotal == 0 || p->total == 0)
        return 0;
    const long percent = long((int64_t(p->bandRows) * nDone / nTotal + p->rowsDone) * 100 / p->total);
    if (percent > p->last) {
        p->last = percent;
        if (p->previous)
            return p->previous(percent, 100, p->previousData);
    }
    return 0;
}

int16_t ImportProgressProc(long nDone, long nTotal, intptr_t)
{
    ReportFilterProgress(nDone, nTotal);
    return 0;
}

void PutWord(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void PutDword(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// The 16-colour table as a Windows palette record: version, count, then
// (red, green, blue, flags) entries.
std::vector<uint8_t> SixteenColourLogPalette()
{
    const std::vector<KitRGBQuad>& colours = CFilterLeadTools::SixteenColourPalette();
    std::vector<uint8_t> table(4 + colours.size() * 4);
    PutWord(table.data(), 0x300);
    PutWord(table.data() + 2, uint16_t(colours.size()));
    for (size_t i = 0; i < colours.size(); ++i) {
        table[4 + i * 4] = colours[i].red;
        table[5 + i * 4] = colours[i].green;
        table[6 + i * 4] = colours[i].blue;
    }
    return table;
}

bool IsOverviewName(const char* pszPath)
{
    const char* slash = std::strrchr(pszPath, '/');
    return strcasecmp(slash ? slash + 1 : pszPath, "Overview.pcd") == 0;
}

}  // namespace

// Toggles bit 0, the row mirror that PCDgetBlock looks at: 0 becomes 1 and 7 becomes 6. A value
// outside 0 to 7 gives 7.
int CPhotoCDFilter::PartnerTransform(int nTransform)
{
    return nTransform >= 0 && nTransform <= 7 ? nTransform ^ 1 : 7;
}

// Both palette modes share one format; 16 colours differs by the palette Import sets beforehand.
int CPhotoCDFilter::FormatOfColourMode(int nMode)
{
    switch (nMode) {
    case PCD_256_COLOURS:
    case PCD_16_COLOURS:
        return PCD_FORMAT_PALETTE;
    case PCD_GREY_SCALE:
        return PCD_FORMAT_GREY;
    default:
        return PCD_FORMAT_RGB;
    }
}

std::unique_ptr<PcdLibrary> CPhotoCDFilter::LoadLibrary()
{
    return std::make_unique<PcdLibrary>();
}

// Gives null instead of throwing, which is what lets ConvertToBmp retry with a smaller band.
std::unique_ptr<uint8_t[]> CPhotoCDFilter::AllocateBand(size_t nBytes)
{
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[nBytes]);
}

bool CPhotoCDFilter::RunOptionsDialog(PcdLibrary*, PcdHandle, int*, int*)
{
    return false;
}

bool CPhotoCDFilter::RunGalleryDialog(PcdLibrary*, const char*, CString*)
{
    return false;
}

int CPhotoCDFilter::ExportBitmap(const char*, KitBitmap*, int, const void*)
{
    return FILTER_UNSUPPORTED;
}

int CPhotoCDFilter::ExportObject(const char*, CGdiFile*, int, const void*)
{
    return FILTER_UNSUPPORTED;
}

int CPhotoCDFilter::Import(const char* pszPath, CGdiFile** ppPicture, int, int*)
{
    if (ppPicture)
        *ppPicture = nullptr;
    std::unique_ptr<PcdLibrary> library = LoadLibrary();
    if (!library)
        return FILTER_UNSUPPORTED;

    std::string path = pszPath ? pszPath : "";
    if (IsOverviewName(path.c_str())) {
        CString name;
        if (!RunGalleryDialog(library.get(), path.c_str(), &name))
            return FILTER_CANCELLED;
        const size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
        const std::string images = folder + "/" + FindNameIgnoringCase(folder, "IMAGES");
        path = images + "/" + FindNameIgnoringCase(images, name.GetString());
    }

    PcdHandle photo = nullptr;
    if (library->PCDopen(path.c_str(), &photo) != 0)
        return FILTER_FAILED;

    // From here on the photo is open, so no branch returns early and each reaches PCDclose.
    int result = FILTER_FAILED;
    int resolution = 0, mode = PCD_TRUE_COLOUR;
    if (!RunOptionsDialog(library.get(), photo, &resolution, &mode)) {
        result = FILTER_CANCELLED;
    } else {
        library->PCDsetAllowance(500000);
        library->PCDsetResolution(photo, resolution);
        HGLOBAL palette = nullptr;
        if (mode == PCD_16_COLOURS) {
            const std::vector<uint8_t> table = SixteenColourLogPalette();
            // Starting two bytes in passes over the version word, leaving the count first as
            // PCDcreatePalette expects. The palette must be set before decoding, or Decode would
            // choose up to 256 colours of its own.
            library->PCDcreatePalette(table.data() + 2, -1, 4, 16, 0, 3, 3, 2, 1, 1, 1, &palette);
            library->PCDsetPalette(photo, palette);
        }
        library->PCDsetFormat(photo, FormatOfColourMode(mode));
        SendFilterProgress(GetProgressMessage(), 0, 100);
        library->PCDsetProgress(photo, ImportProgressProc, 0);

        const char* tmpdir = std::getenv("TMPDIR");
        const std::string tempTemplate = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/LumarboPcdXXXXXX";
        // mkstemp overwrites the six X characters in place, so it needs a writable,
        // null-terminated buffer.
        std::vector<char> name(tempTemplate.begin(), tempTemplate.end());
        name.push_back('\0');
        const int fd = mkstemp(name.data());
        if (fd >= 0) {
            close(fd);
            result = ConvertToBmp(*library, photo, nullptr, "BMP", name.data());
            if (result == FILTER_OK) {
                auto bitmap = std::make_unique<CDIBitmap>();
                // Ownership passes to the caller only when loading worked and there is a place to
                // put the picture; otherwise the unique_ptr frees the bitmap.
                if (bitmap->LoadFromFile(name.data()) && ppPicture)
                    *ppPicture = bitmap.release();
                else
                    result = FILTER_FAILED;
            }
            unlink(name.data());
        }
        if (palette)
            GlobalFree(palette);
    }
    library->PCDclose(photo);
    return result;
}

// Returns 0, a library error as received, 5 when writing fails, or errno (2 if unset) when the
// file cannot be opened. Once the file is open, later steps are skipped as soon as result is set,
// so the clean-up at the end runs on each path.
int16_t CPhotoCDFilter::ConvertToBmp(PcdLibrary& library, PcdHandle hPhoto, const PcdRect* pRect, const char*,
                                     const char* pszPath)
{
    errno = 0;
    FILE* file = std::fopen(pszPath, "wb");
    if (!file)
        return errno ? int16_t(errno) : int16_t(2);

    PcdRect full;
    library.PCDgetSize(hPhoto, &full);
    const PcdRect rect = pRect ? *pRect : full;

    int format = 0, transform = 0;
    library.PCDgetFormat(hPhoto, &format);
    library.PCDgetTransform(hPhoto, &transform);
    // The mirrored order lets bands be read from the picture's bottom upwards, the order in which
    // a BMP stores its rows.
    library.PCDsetTransform(hPhoto, PartnerTransform(transform));

    int16_t result = 0;
    HGLOBAL dib = nullptr;
    BITMAPINFOHEADER* header = nullptr;
    std::unique_ptr<uint8_t[]> band;
    BandProgress progress;
    bool progressInstalled = false;

    static int s_nLoadWord = 0;
    result = library.PCDloadImage(hPhoto, &s_nLoadWord, &dib);
    if (result == 0) {
        header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
        if (!header || GlobalSize(dib) < sizeof(BITMAPINFOHEADER))
            result = PCD_ERROR_MEMORY;
    }
    if (result == 0) {
        const int width = rect.r3 - rect.r1;
        const int height = rect.r2 - rect.r0;
        header->biWidth = width;
        header->biHeight = height;
        const int64_t rowBytes = int64_t(width) * header->biBitCount / 8;
        // Rows are stored padded to 4 bytes, as every BMP reader expects.
        const int64_t fileRowBytes = (rowBytes + 3) & ~int64_t(3);
        header->biSizeImage = DWORD(fileRowBytes * height);
        // A biClrUsed of 0 means the full table, 256 entries at 8 bits. infoSize is then 40 + 1024
        // = 1064, and the pixels start at 1078 in the file.
        const uint32_t colours =
            header->biBitCount <= 8 ? (header->biClrUsed ? header->biClrUsed : 1u << header->biBitCount) : 0;
        const uint32_t infoSize = header->biSize + colours * 4;
        if (width <= 0 || height <= 0 || rowBytes <= 0 || GlobalSize(dib) < infoSize)
            result = PCD_ERROR_PARAMETER;

        if (result == 0) {
            uint8_t fileHeader[14];
            fileHeader[0] = 'B';
            fileHeader[1] = 'M';
            PutDword(fileHeader + 2, header->biSizeImage + infoSize + 14);
            PutWord(fileHeader + 6, 0);
            PutWord(fileHeader + 8, 0);
            PutDword(fileHeader + 10, infoSize + 14);
            if (std::fwrite(fileHeader, 1, 14, file) != 14 || std::fwrite(header, 1, infoSize, file) != infoSize)
                result = 5;
        }

        long bandHeight = 0;
        if (result == 0) {
            long allowance = 0;
            library.PCDgetAllowance(&allowance);
            // A row larger than the allowance is still read, one at a time.
            bandHeight = std::max<long>(1, long(allowance / rowBytes));
            // 768 pixels of 24 bits take 2304 bytes, so an allowance of 500000 gives bands of 217
            // rows. When memory is short the height is halved, down to a single row, before giving
            // up.
            bandHeight = std::min<long>(bandHeight, height);
            while (bandHeight >= 1 && !(band = AllocateBand(size_t(bandHeight * rowBytes))))
                bandHeight /= 2;
            if (!band)
                result = PCD_ERROR_MEMORY;
        }

        if (result == 0) {
            PcdProgressProc previous = nullptr;
            intptr_t previousData = 0;
            library.PCDgetProgress(hPhoto, &previous, &previousData);
            if (previous) {
                progress.previous = previous;
                progress.previousData = previousData;
                progress.total = height + 10;
                library.PCDsetProgress(hPhoto, BandProgressProc, reinterpret_cast<intptr_t>(&progress));
                progressInstalled = true;
            }

            // Rows come from the library in the partner transform's order.
            const int16_t first = int16_t(full.r2 - rect.r2 - full.r0);
            // With a height of 512, picture rows 100 to 300 become 212 to 412 counted from the
            // bottom.
            const int16_t last = int16_t(full.r2 - rect.r0 - full.r0);
            for (long y = first; y < last && result == 0;) {
                // Bands end on multiples of bandHeight: with 217, that range is read as 212 to
                // 217, then 217 to 412.
                const long end = std::min<long>((y / bandHeight + 1) * bandHeight, last);
                const PcdRect bandRect{int16_t(y), rect.r1, int16_t(end), rect.r3};
                progress.bandRows = end - y;
                result = library.PCDgetBlock(hPhoto, &bandRect, band.get(), long(rowBytes));
                if (result != 0)
                    break;
                static const uint8_t kPad[3] = {0, 0, 0};
                const size_t pad = size_t(fileRowBytes - rowBytes);
                // PCDgetBlock puts the band's last row first, so going backwards restores
                // ascending y; with the rows mirrored, the lowest picture row is written first.
                for (long row = end - y - 1; row >= 0; --row) {
                    if (std::fwrite(band.get() + row * rowBytes, 1, size_t(rowBytes), file) != size_t(rowBytes) ||
                        (pad && std::fwrite(kPad, 1, pad, file) != pad)) {
                        result = 5;
                        break;
                    }
                }
                progress.rowsDone += end - y;
                y = end;
            }
        }
    }

    if (progressInstalled) {
        // Brings the caller's display to 100 even after an error. The earlier routine must then be
        // restored, because the installed data points at the local progress, which ends with this
        // call.
        if (progress.last < 100 && progress.previous)
            progress.previous(100, 100, progress.previousData);
        library.PCDsetProgress(hPhoto, progress.previous, progress.previousData);
    }
    library.PCDsetTransform(hPhoto, transform);
    band.reset();
    if (header)
        GlobalUnlock(dib);
    if (dib)
        library.PCDfreeBitmap(dib);
    // Buffered data may reach the disk only here, so a failing close counts as a write error
    // unless an earlier error is already held.
    if (std::fclose(file) != 0 && result == 0)
        result = 5;
    return result;
}
