/*
 * Makes, measures, checks and converts packed DIBs. Bytes from elsewhere go through ReadLayout,
 * which checks header and sizes before anything is copied; a DIB already in canonical form is kept
 * or copied as it is, and others are rewritten behind a 40-byte BI_RGB header. The pointer
 * accessors rest on that form, since they look for the colour table 40 bytes in and for the rows
 * right after it. Each DIB made here sits in a GlobalAlloc block that stays locked while its
 * pointer is in use, and FreeDib goes back from pointer to handle to release it.
 */
#include "Libraries/WindowsObjects/PackedDib.h"

#include "Libraries/WindowsObjects/GlobalMemory.h"
#include "Libraries/WindowsObjects/StandardPalette.h"
#include "platform/gdi/GdiObjects.h"

#include <QImage>

#include <cstring>
#include <unordered_map>

namespace {

// The accessors use this as the fixed offset of the colour table, whatever biSize says, so a DIB
// with a longer header has to pass through DibFromBytes first.
constexpr size_t kHeaderSize = sizeof(BITMAPINFOHEADER);

// Widens to 64 bits before negating, because the lowest 32-bit LONG has no positive counterpart. A
// top-down height of -200 gives 200 rows.
size_t AbsHeight(LONG h)
{
    return h < 0 ? size_t(-int64_t(h)) : size_t(h);
}

bool IsDepth(int bpp)
{
    return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

// The 16 colours of a 4-bit device palette.
const RGBQUAD kVgaColours[16] = {
    {0, 0, 0, 0},       {0, 0, 128, 0},   {0, 128, 0, 0},   {0, 128, 128, 0},
    {128, 0, 0, 0},     {128, 0, 128, 0}, {128, 128, 0, 0}, {192, 192, 192, 0},
    {128, 128, 128, 0}, {0, 0, 255, 0},   {0, 255, 0, 0},   {0, 255, 255, 0},
    {255, 0, 0, 0},     {255, 0, 255, 0}, {255, 255, 0, 0}, {255, 255, 255, 0},
};

// What a header asks of the bytes after it; false when it is not usable.
struct DibLayout {
    // biSize as found, which may exceed 40; DibFromBytes skips this many bytes of the source.
    size_t headerSize = 0;
    size_t maskBytes = 0;   // bit-field masks after a 40-byte header
    // Counted in entries of 4 bytes each, not in bytes.
    size_t colours = 0;
    size_t stride = 0;
    size_t rows = 0;
    size_t total = 0;       // header + masks + colours + rows as found
};

// m holds the red, green and blue masks in that order. At 16 bits only 5-5-5 passes, since that is
// how BI_RGB reads such pixels; 5-6-5 rows relabelled as BI_RGB would show wrong colours.
bool StandardMasks(int bpp, const DWORD* m)
{
    if (bpp == 32)
        return m[0] == 0x00FF0000u && m[1] == 0x0000FF00u && m[2] == 0x000000FFu;
    if (bpp == 16)
        return m[0] == 0x7C00u && m[1] == 0x03E0u && m[2] == 0x001Fu;
    return false;
}

// Each field is read only after the bytes holding it are known to exist. A refusal can leave out
// partly filled, so use it only when the result is true.
bool ReadLayout(const BYTE* p, size_t n, DibLayout& out)
{
    if (!p || n < kHeaderSize)
        return false;
    BITMAPINFOHEADER bih;
    // Copied instead of cast, because p may point anywhere in a buffer and need not be aligned for
    // the struct.
    std::memcpy(&bih, p, kHeaderSize);
    if (bih.biSize < kHeaderSize || bih.biSize > n || bih.biPlanes != 1 || !IsDepth(bih.biBitCount))
        return false;
    if (bih.biWidth <= 0 || bih.biHeight == 0 || bih.biHeight == LONG(0x80000000))
        return false;
    out.headerSize = bih.biSize;
    if (bih.biCompression == BI_BITFIELDS) {
        // Only the layouts that equal plain pixels: they are rewritten as such.
        DWORD masks[3];
        // A header of 52 bytes or more holds the three masks itself at offset 40. A 40-byte header
        // is followed by them, and those 12 bytes then count towards the total.
        if (bih.biSize >= kHeaderSize + 12) {
            std::memcpy(masks, p + kHeaderSize, 12);
        } else {
            if (n < kHeaderSize + 12)
                return false;
            std::memcpy(masks, p + kHeaderSize, 12);
            out.maskBytes = 12;
        }
        if (!StandardMasks(bih.biBitCount, masks))
            return false;
    } else if (bih.biCompression != BI_RGB) {
        return false;
    }
    // Below 16 bits the table may not hold more entries than a pixel can name, such as 16 at 4
    // bits. From 16 bits on it is optional, with up to 256 entries.
    size_t maxColours = bih.biBitCount < 16 ? (size_t(1) << bih.biBitCount) : 256;
    out.colours = bih.biClrUsed ? bih.biClrUsed : (bih.biBitCount < 16 ? maxColours : 0);
    if (out.colours > maxColours)
        return false;
    out.stride = DibStrideFor(bih.biWidth, bih.biBitCount);
    out.rows = AbsHeight(bih.biHeight);
    // Each term is below 2^37, so the sum cannot wrap.
    unsigned __int128 total = (unsigned __int128)out.stride * out.rows + out.headerSize + out.maskBytes +
                              out.colours * 4;
    // Bytes left over after the rows are accepted; rows that are cut short are not.
    if (total > n || total > kMaxDibBytes)
        return false;
    out.total = size_t(total);
    return true;
}

// Expects a layout that ReadLayout has filled. A shortened colour table still counts as canonical,
// because the accessors follow biClrUsed.
bool IsCanonical(const BYTE* p, const DibLayout& layout)
{
    BITMAPINFOHEADER bih;
    std::memcpy(&bih, p, kHeaderSize);
    return layout.headerSize == kHeaderSize && bih.biCompression == BI_RGB;
}

}  // namespace

// Rounds the bits of a row up to whole 32-bit words. Width 5 at 24 bits is 120 bits, (120 + 31) /
// 32 is 4 words, so 15 bytes of pixels take 16.
size_t DibStrideFor(LONG nWidth, int nBitsPerPixel)
{
    if (nWidth <= 0 || nBitsPerPixel <= 0)
        return 0;
    return ((size_t(nBitsPerPixel) * size_t(nWidth) + 31) / 32) * 4;
}

size_t DibStride(const BITMAPINFOHEADER* pDib)
{
    return DibStrideFor(pDib->biWidth, pDib->biBitCount);
}

DWORD DibColourCount(const BITMAPINFOHEADER* pDib)
{
    if (pDib->biClrUsed)
        return pDib->biClrUsed;
    return pDib->biBitCount < 16 ? DWORD(1) << pDib->biBitCount : 0;
}

size_t DibPaletteSize(const BITMAPINFOHEADER* pDib)
{
    return size_t(DibColourCount(pDib)) * sizeof(RGBQUAD);
}

// Assumes a full table, 4 << 8 = 1024 bytes at 8 bits, where DibPaletteSize follows biClrUsed and
// can be smaller.
size_t DibPaletteSizeFor(int nBitsPerPixel)
{
    return nBitsPerPixel < 16 ? sizeof(RGBQUAD) << nBitsPerPixel : 0;
}

RGBQUAD* DibColours(BITMAPINFOHEADER* pDib)
{
    return reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(pDib) + kHeaderSize);
}

const RGBQUAD* DibColours(const BITMAPINFOHEADER* pDib)
{
    return reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(pDib) + kHeaderSize);
}

// The result depends on biBitCount and biClrUsed, so both must be set before the rows are written;
// changing either afterwards moves the start of the rows.
BYTE* DibBits(BITMAPINFOHEADER* pDib)
{
    return reinterpret_cast<BYTE*>(pDib) + kHeaderSize + DibPaletteSize(pDib);
}

const BYTE* DibBits(const BITMAPINFOHEADER* pDib)
{
    return reinterpret_cast<const BYTE*>(pDib) + kHeaderSize + DibPaletteSize(pDib);
}

size_t DibImageSize(const BITMAPINFOHEADER* pDib)
{
    return DibStride(pDib) * AbsHeight(pDib->biHeight);
}

size_t DibTotalSize(const BITMAPINFOHEADER* pDib)
{
    return DibImageSize(pDib) + DibPaletteSize(pDib) + kHeaderSize;
}

size_t DibSizeFor(LONG nWidth, LONG nHeight, int nBitsPerPixel)
{
    return DibStrideFor(nWidth, nBitsPerPixel) * AbsHeight(nHeight) + DibPaletteSizeFor(nBitsPerPixel) +
           kHeaderSize;
}

BITMAPINFOHEADER* AllocDib(LONG nWidth, LONG nHeight, int nBitsPerPixel)
{
    if (nWidth <= 0 || nHeight == 0 || nHeight == LONG(0x80000000) || !IsDepth(nBitsPerPixel))
        return nullptr;
    // Summed in 128 bits and compared with the limit before it is narrowed to size_t.
    unsigned __int128 total = (unsigned __int128)DibStrideFor(nWidth, nBitsPerPixel) * AbsHeight(nHeight) +
                              DibPaletteSizeFor(nBitsPerPixel) + kHeaderSize;
    if (total > kMaxDibBytes)
        return nullptr;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size_t(total));
    if (!h)
        return nullptr;
    auto* p = static_cast<BITMAPINFOHEADER*>(GlobalLock(h));
    // Colours and rows are left uninitialised, so the caller has to write them as well as the
    // header.
    std::memset(p, 0, kHeaderSize);
    return p;
}

// Sized from the header of pDib, so a shortened colour table keeps its size; nothing is copied
// from it.
BITMAPINFOHEADER* AllocDibLike(const BITMAPINFOHEADER* pDib)
{
    if (!pDib)
        return nullptr;
    size_t total = DibTotalSize(pDib);
    if (total > kMaxDibBytes)
        return nullptr;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, total);
    if (!h)
        return nullptr;
    auto* p = static_cast<BITMAPINFOHEADER*>(GlobalLock(h));
    std::memset(p, 0, kHeaderSize);
    return p;
}

// A null pDib makes AllocDibLike return null, so it is never read here.
BITMAPINFOHEADER* CopyDib(const BITMAPINFOHEADER* pDib)
{
    BITMAPINFOHEADER* p = AllocDibLike(pDib);
    if (p)
        std::memcpy(p, pDib, DibTotalSize(pDib));
    return p;
}

// pDib must be the start of its block, as GlobalLock gave it, for GlobalHandle to find the handle.
void FreeDib(BITMAPINFOHEADER* pDib)
{
    if (!pDib)
        return;
    HGLOBAL h = GlobalHandle(pDib);
    GlobalUnlock(h);
    GlobalFree(h);
}

HGLOBAL DibHandle(const BITMAPINFOHEADER* pDib)
{
    return GlobalHandle(pDib);
}

// Size of the allocation, which can be larger than DibTotalSize, for instance when an adopted
// block had bytes after its rows.
size_t DibBlockSize(const BITMAPINFOHEADER* pDib)
{
    return pDib ? GlobalSize(GlobalHandle(pDib)) : 0;
}

bool DibIsAcceptable(const void* p, size_t nBytes)
{
    DibLayout layout;
    return ReadLayout(static_cast<const BYTE*>(p), nBytes, layout);
}

BITMAPINFOHEADER* DibFromBytes(const void* pv, size_t nBytes)
{
    const BYTE* p = static_cast<const BYTE*>(pv);
    DibLayout layout;
    if (!ReadLayout(p, nBytes, layout))
        return nullptr;
    // Only layout.total bytes are copied, so whatever follows the rows is dropped.
    if (IsCanonical(p, layout)) {
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, layout.total);
        if (!h)
            return nullptr;
        void* out = GlobalLock(h);
        std::memcpy(out, p, layout.total);
        return static_cast<BITMAPINFOHEADER*>(out);
    }
    BITMAPINFOHEADER bih;
    std::memcpy(&bih, p, kHeaderSize);
    bih.biSize = kHeaderSize;
    bih.biCompression = BI_RGB;
    bih.biClrUsed = DWORD(layout.colours);
    // A full table is recorded as 0, which DibColourCount turns back into the same number. At 4
    // bits a count of 16 becomes 0, while 10 stays 10.
    if (bih.biBitCount < 16 && layout.colours == (size_t(1) << bih.biBitCount))
        bih.biClrUsed = 0;
    bih.biSizeImage = DWORD(layout.stride * layout.rows);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, kHeaderSize + layout.colours * 4 + layout.stride * layout.rows);
    if (!h)
        return nullptr;
    auto* out = static_cast<BITMAPINFOHEADER*>(GlobalLock(h));
    // Has to go in before the rows, because DibBits reads the depth and colour count from it.
    std::memcpy(out, &bih, kHeaderSize);
    // Colours and rows close up behind the new header: with a 124-byte header the table moves from
    // offset 124 to 40.
    const BYTE* src = p + layout.headerSize + layout.maskBytes;
    std::memcpy(DibColours(out), src, layout.colours * 4);
    std::memcpy(DibBits(out), src + layout.colours * 4, layout.stride * layout.rows);
    return out;
}

BITMAPINFOHEADER* AdoptDibBlock(HGLOBAL hMem)
{
    size_t n = GlobalSize(hMem);
    auto* p = static_cast<BYTE*>(GlobalLock(hMem));
    if (!p)
        return nullptr;
    DibLayout layout;
    if (!ReadLayout(p, n, layout)) {
        GlobalUnlock(hMem);
        return nullptr;
    }
    // The lock taken above is kept here, since the returned pointer depends on it; the other paths
    // release it.
    if (IsCanonical(p, layout))
        return reinterpret_cast<BITMAPINFOHEADER*>(p);
    BITMAPINFOHEADER* out = DibFromBytes(p, n);
    GlobalUnlock(hMem);
    // The block is freed only once the copy exists, so a failed copy leaves the caller its data.
    if (out)
        GlobalFree(hMem);
    return out;
}

BITMAPINFOHEADER* DibFromBitmap(const CBitmap* pBitmap, int nBitsPerPixel, const CPalette* pPalette)
{
    BITMAP bm;
    if (!pBitmap || !pBitmap->GetBitmap(&bm))
        return nullptr;
    const QImage* img = pBitmap->GetImage();
    if (!img || img->isNull())
        return nullptr;
    int depth = bm.bmPlanes * bm.bmBitsPixel;
    // The depth can be lowered but not raised: for an 8-bit bitmap, a request for 24 gives 8, and
    // so does 5, which is no DIB depth.
    if (nBitsPerPixel == 0 || nBitsPerPixel >= depth || !IsDepth(nBitsPerPixel))
        nBitsPerPixel = depth;
    BITMAPINFOHEADER* dib = AllocDib(bm.bmWidth, bm.bmHeight, nBitsPerPixel);
    if (!dib)
        return nullptr;
    // biClrUsed stays 0 from the allocation, so the accessors count the full table that AllocDib
    // made room for.
    dib->biSize = kHeaderSize;
    dib->biWidth = bm.bmWidth;
    dib->biHeight = bm.bmHeight;
    dib->biPlanes = 1;
    dib->biBitCount = WORD(nBitsPerPixel);
    dib->biCompression = BI_RGB;
    dib->biSizeImage = DWORD(DibImageSize(dib));

    // Colour table and a nearest-colour lookup for palette depths.
    RGBQUAD* table = DibColours(dib);
    int nColours = 0;
    if (nBitsPerPixel == 1) {
        table[0] = RGBQUAD{0, 0, 0, 0};
        table[1] = RGBQUAD{255, 255, 255, 0};
        nColours = 2;
    } else if (nBitsPerPixel == 4) {
        std::memcpy(table, kVgaColours, sizeof kVgaColours);
        nColours = 16;
    } else if (nBitsPerPixel == 8) {
        const CPalette* pal = pPalette ? pPalette : GetStandardPalette();
        // Starts out black, which is what any entry the palette does not fill remains.
        std::vector<PALETTEENTRY> entries(256, PALETTEENTRY{0, 0, 0, 0});
        if (pal)
            pal->GetPaletteEntries(0, 256, entries.data());
        for (int i = 0; i < 256; ++i)
            table[i] = RGBQUAD{entries[size_t(i)].peBlue, entries[size_t(i)].peGreen, entries[size_t(i)].peRed, 0};
        nColours = 256;
    }
    // Remembers the index found for each colour, so the table is searched once per distinct colour
    // and not once per pixel.
    std::unordered_map<uint32_t, BYTE> nearest;
    auto lookup = [&](uint32_t rgb) -> BYTE {
        auto it = nearest.find(rgb);
        if (it != nearest.end())
            return it->second;
        int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
        int best = 0;
        long bestDist = -1;
        for (int i = 0; i < nColours; ++i) {
            long dr = r - table[i].rgbRed, dg = g - table[i].rgbGreen, db = b - table[i].rgbBlue;
            long d = dr * dr + dg * dg + db * db;
            // The strict comparison keeps the lowest index on a tie. With the two-colour table,
            // grey 127 goes to black and grey 128 to white.
            if (bestDist < 0 || d < bestDist) {
                bestDist = d;
                best = i;
            }
        }
        nearest.emplace(rgb, BYTE(best));
        return BYTE(best);
    };

    size_t stride = DibStride(dib);
    BYTE* bits = DibBits(dib);
    // The 1-bit and 4-bit cases OR their pixels into the row, so the bytes must start at 0; this
    // also clears the row padding.
    std::memset(bits, 0, DibImageSize(dib));
    for (int y = 0; y < bm.bmHeight; ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(img->constScanLine(y));
        BYTE* row = bits + stride * size_t(bm.bmHeight - 1 - y);  // bottom-up
        for (int x = 0; x < bm.bmWidth; ++x) {
            uint32_t rgb = src[x] & 0xFFFFFFu;
            switch (nBitsPerPixel) {
            case 1:
                // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
                if (lookup(rgb))
                    row[x >> 3] |= BYTE(0x80 >> (x & 7));
                break;
            case 4:
                // Even x takes the high half of the byte, odd x the low half.
                row[x >> 1] |= (x & 1) ? lookup(rgb) : BYTE(lookup(rgb) << 4);
                break;
            case 8:
                row[x] = lookup(rgb);
                break;
            case 16: {
                // Keeps the top 5 bits of each channel. 0xFF8040 gives 31, 16 and 8, so v is
                // 0x7E08, stored as 08 then 7E.
                WORD v = WORD((((rgb >> 19) & 0x1F) << 10) | (((rgb >> 11) & 0x1F) << 5) | ((rgb >> 3) & 0x1F));
                row[2 * x] = BYTE(v);
                row[2 * x + 1] = BYTE(v >> 8);
                break;
            }
            case 24:
                row[3 * x] = BYTE(rgb);
                row[3 * x + 1] = BYTE(rgb >> 8);
                row[3 * x + 2] = BYTE(rgb >> 16);
                break;
            default:
                row[4 * x] = BYTE(rgb);
                row[4 * x + 1] = BYTE(rgb >> 8);
                row[4 * x + 2] = BYTE(rgb >> 16);
                row[4 * x + 3] = 0;
                break;
            }
        }
    }
    return dib;
}

void ClearDibBits(BITMAPINFOHEADER* pDib, size_t nBytes)
{
    BYTE value = 255;
    if (pDib->biBitCount == 4 || pDib->biBitCount == 8) {
        const RGBQUAD* colours = DibColours(pDib);
        int count = int(DibColourCount(pDib));
        int best = 255;
        int bestSum = -1;
        // Runs downwards with a strict comparison so that ties keep the higher index. Black
        // entries are passed over, so an all-black table leaves best at 255.
        for (int i = count - 1; i >= 0; --i) {
            int sum = colours[i].rgbRed + colours[i].rgbGreen + colours[i].rgbBlue;
            if (sum > bestSum && sum > 0) {
                bestSum = sum;
                best = i;
            }
        }
        value = BYTE(best);
        // One byte holds two pixels, so index 7 becomes 0x77; the mask also brings a leftover 255
        // down to 15.
        if (pDib->biBitCount == 4)
            value = BYTE((best & 0x0F) | ((best & 0x0F) << 4));
    }
    // nBytes is used as given, so the caller must keep it within the block.
    std::memset(DibBits(pDib), value, nBytes);
}
