/*
 * Checks device-independent bitmap headers and decodes their rows into an opaque 32-bit QImage.
 * The decoder runs the header check first and relies on it for the bounds of the colour table, the
 * masks and the row stride, so loosening a test there can make the decoder read out of range. Rows
 * come out in storage order; a caller must consult bottomUp to place them.
 */
#include "platform/gdi/Dib.h"

#include "platform/gdi/GdiConstants.h"

#include <cstring>

namespace {

// 2^28 pixels, so 16384 by 16384 just passes; at four bytes each that is 1 GiB of decoded image.
constexpr long long kMaxPixels = 1LL << 28;

// Assembling bytes works at any alignment and gives little-endian order on any host.
DWORD ReadDword(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }

// Shift and width of a contiguous bit-field mask.
void MaskShift(DWORD mask, int& shift, int& bits)
{
    shift = 0;
    bits = 0;
    // A zero mask has no set bit to stop the first loop, so it returns with zero width. A mask of
    // 0x07E0 gives shift 5 and width 6.
    if (!mask)
        return;
    while (!(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    while (mask & 1) {
        mask >>= 1;
        ++bits;
    }
}

// Scales a channel to 8 bits so that full intensity maps to 255. A 5-bit 16 (10000) repeats to
// 1000010000, which is 528, and dropping two bits gives 132. Wider channels lose their low bits,
// and an absent one gives 0.
uint32_t Expand(DWORD v, DWORD mask, int shift, int bits)
{
    if (!bits)
        return 0;
    uint32_t c = (v & mask) >> shift;
    if (bits >= 8)
        return c >> (bits - 8);
    // Replicate the high bits into the low ones.
    uint32_t r = 0;
    int filled = 0;
    while (filled < 8) {
        r = (r << bits) | c;
        filled += bits;
    }
    return r >> (filled - 8);
}

}  // namespace

bool GdiReadDibInfo(const BITMAPINFO* pInfo, size_t cbInfo, UINT iUsage, GdiDibInfo& info)
{
    if (!pInfo || cbInfo < sizeof(BITMAPINFOHEADER) || iUsage != DIB_RGB_COLORS)
        return false;
    const BITMAPINFOHEADER& h = pInfo->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > cbInfo)
        return false;
    // INT32_MIN is refused because negating it below would overflow.
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN || h.biPlanes != 1)
        return false;
    int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if ((long long)h.biWidth * height > kMaxPixels)
        return false;
    int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return false;
    size_t tableBytes = 0;
    if (h.biCompression == BI_RGB) {
        if (bpp <= 8) {
            size_t n = h.biClrUsed ? h.biClrUsed : (1u << bpp);
            // This limit also keeps the decoder's writes inside its 256-entry palette.
            if (n > (1u << bpp))
                return false;
            tableBytes = n * sizeof(RGBQUAD);
        }
    } else if (h.biCompression == BI_BITFIELDS) {
        if (bpp != 16 && bpp != 32)
            return false;
        // The three masks follow a plain header; later headers hold them.
        if (h.biSize == sizeof(BITMAPINFOHEADER))
            tableBytes = 12;
        else if (h.biSize < 52)
            return false;
    } else {
        return false;
    }
    // The decoder reads the colour table or masks straight after this check, so both must lie
    // within cbInfo.
    if ((unsigned long long)h.biSize + tableBytes > cbInfo)
        return false;
    info.width = h.biWidth;
    info.height = height;
    info.bottomUp = h.biHeight > 0;
    info.bitCount = bpp;
    // Rows are padded to four bytes: 5 pixels at 24 bits make 120 bits, which rounds up to 16
    // bytes.
    info.stride = ((size_t(h.biWidth) * size_t(bpp) + 31) / 32) * 4;
    return true;
}

bool GdiDecodeDibRows(const BITMAPINFO* pInfo, size_t cbInfo, UINT iUsage, const void* pBits, size_t cbBits,
                      int nRows, QImage& out)
{
    GdiDibInfo info;
    if (!GdiReadDibInfo(pInfo, cbInfo, iUsage, info) || !pBits || nRows <= 0 || nRows > info.height)
        return false;
    // nRows may be less than the full height, so the buffer need only hold the rows asked for.
    if ((unsigned long long)info.stride * (unsigned long long)nRows > cbBits)
        return false;
    const BITMAPINFOHEADER& h = pInfo->bmiHeader;
    const BYTE* table = reinterpret_cast<const BYTE*>(pInfo) + h.biSize;
    size_t nColors = 0;
    if (info.bitCount <= 8)
        nColors = h.biClrUsed ? h.biClrUsed : (1u << info.bitCount);
    uint32_t palette[256] = {};
    for (size_t i = 0; i < nColors; ++i) {
        const BYTE* q = table + 4 * i;
        palette[i] = 0xFF000000u | uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
    }
    // Without explicit masks, 16-bit pixels are read as 5-5-5 and 32-bit ones as 8-8-8 with the
    // top byte ignored.
    DWORD masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (info.bitCount == 32)
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (h.biCompression == BI_BITFIELDS) {
        // The masks start right after the 40 bytes of the plain header in both layouts, whether
        // appended to it or held inside a longer one.
        const BYTE* m = reinterpret_cast<const BYTE*>(pInfo) + sizeof(BITMAPINFOHEADER);
        for (int i = 0; i < 3; ++i)
            masks[i] = ReadDword(m + 4 * i);
    }
    int shift[3], bits[3];
    for (int i = 0; i < 3; ++i)
        MaskShift(masks[i], shift[i], bits[i]);

    out = QImage(info.width, nRows, QImage::Format_ARGB32);
    if (out.isNull())
        return false;
    const BYTE* src = static_cast<const BYTE*>(pBits);
    for (int y = 0; y < nRows; ++y) {
        const BYTE* row = src + info.stride * size_t(y);
        auto* dst = reinterpret_cast<uint32_t*>(out.scanLine(y));
        for (int x = 0; x < info.width; ++x) {
            uint32_t v = 0;
            switch (info.bitCount) {
            // The leftmost pixel is in the highest bit: x = 9 reads byte 1 shifted by 6. In the
            // 4-bit case, even pixels take the high nibble.
            case 1: v = palette[(row[x >> 3] >> (7 - (x & 7))) & 1]; break;
            case 4: v = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF]; break;
            case 8: v = palette[row[x]]; break;
            case 16:
            case 32: {
                DWORD w = info.bitCount == 16 ? DWORD(row[2 * x] | row[2 * x + 1] << 8) : ReadDword(row + 4 * x);
                v = 0xFF000000u | Expand(w, masks[0], shift[0], bits[0]) << 16 |
                    Expand(w, masks[1], shift[1], bits[1]) << 8 | Expand(w, masks[2], shift[2], bits[2]);
                break;
            }
            case 24: v = 0xFF000000u | uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x]; break;
            }
            // A colour index beyond a short table reads as black.
            dst[x] = v ? v : 0xFF000000u;
        }
    }
    return true;
}
