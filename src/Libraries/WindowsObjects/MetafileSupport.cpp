/*
 * Converts between the forms that metafile records use and those of Qt and CString: packed DIBs to
 * and from QImage, and Windows-1252 or UTF-16 text to and from UTF-8. MetaDibToImage relies on
 * MetaDibInfoSize to find where the pixels start and to refuse a header or colour table that does
 * not fit. The two readers of record text go through a QString and share ToUtf8, which also
 * spreads character advances over the UTF-8 bytes. The functions keep no state between calls.
 */
#include "Libraries/WindowsObjects/MetafileSupport.h"

#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiConstants.h"

#include <QString>

#include <cstring>

namespace {

// Windows-1252 characters 0x80 to 0x9F (0 where the code page has none).
const char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Outside 0x80 to 0x9F the code page and Unicode agree, so the byte is the character. Byte 0x80
// gives U+20AC, and the unassigned 0x81 gives a question mark.
char16_t AnsiChar(unsigned char c)
{
    if (c >= 0x80 && c < 0xA0)
        return kCp1252High[c - 0x80] ? kCp1252High[c - 0x80] : u'?';
    return char16_t(c);
}

int Utf8Length(char16_t c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
}

// Appends one UTF-16 unit's UTF-8 bytes and its advance on the first byte.
template <typename Dx>
CString ToUtf8(const QString& text, const Dx* dx, size_t n, std::vector<int>* pDxOut)
{
    QByteArray utf8 = text.toUtf8();
    if (pDxOut) {
        // Without dx the list stays empty instead of being filled with zeros.
        pDxOut->clear();
        if (dx) {
            // Surrogate pairs: the pair's two advances go to its first byte.
            for (qsizetype i = 0, k = 0; i < text.size() && size_t(k) < n; ++i, ++k) {
                char16_t c = text.at(i).unicode();
                int bytes = Utf8Length(c);
                int a = int(dx[k]);
                // Utf8Length would count 3 for half a pair, but a pair takes 4 bytes together.
                // Advances 5 and 3 give 8, 0, 0, 0, so the width of the run is kept.
                if (QChar::isHighSurrogate(c) && i + 1 < text.size()) {
                    bytes = 4;
                    ++i;
                    if (size_t(k + 1) < n)
                        a += int(dx[++k]);
                }
                pDxOut->push_back(a);
                for (int b = 1; b < bytes; ++b)
                    pDxOut->push_back(0);
            }
            // Leaves one entry per UTF-8 byte, with zeros where the advances ran out.
            pDxOut->resize(size_t(utf8.size()), 0);
        }
    }
    return CString(std::string(utf8.constData(), size_t(utf8.size())));
}

}  // namespace

// Returns the offset of the pixels in a packed DIB, or 0 to refuse it. An 8-bit DIB with biClrUsed
// 0 has 256 colours: 40 + 1024 = 1064.
size_t MetaDibInfoSize(const BYTE* p, size_t avail)
{
    if (!p || avail < sizeof(BITMAPINFOHEADER))
        return 0;
    BITMAPINFOHEADER h;
    std::memcpy(&h, p, sizeof h);
    if (h.biSize < 40 || h.biSize > avail)
        return 0;
    uint64_t colours = h.biClrUsed;
    if (!colours && h.biBitCount <= 8)
        colours = uint64_t(1) << h.biBitCount;
    if (h.biBitCount > 8 && h.biClrUsed > 256)
        return 0;
    // Summed in 64 bits, so a huge biClrUsed cannot wrap round to a small size that seems to fit.
    uint64_t size = uint64_t(h.biSize) + colours * 4;
    // Three 4-byte colour masks follow a 40-byte header; larger headers hold the masks themselves.
    if (h.biCompression == BI_BITFIELDS && h.biSize == 40)
        size += 12;
    return size <= avail ? size_t(size) : 0;
}

bool MetaDibToImage(const BYTE* p, size_t avail, QImage& out)
{
    size_t cbInfo = MetaDibInfoSize(p, avail);
    if (!cbInfo)
        return false;
    const auto* info = reinterpret_cast<const BITMAPINFO*>(p);
    GdiDibInfo di;
    if (!GdiReadDibInfo(info, cbInfo, DIB_RGB_COLORS, di))
        return false;
    QImage rows;
    if (!GdiDecodeDibRows(info, cbInfo, DIB_RGB_COLORS, p + cbInfo, avail - cbInfo, di.height, rows))
        return false;
    // A bottom-up DIB stores its last row first, while QImage starts at the top. The caller's
    // image is untouched if decoding fails.
    out = di.bottomUp ? rows.mirrored(false, true) : rows;
    return !out.isNull();
}

std::vector<BYTE> MetaImageToDib(const QImage& image)
{
    QImage img = image.convertToFormat(QImage::Format_RGB32);
    const int w = img.width(), h = img.height();
    // Rows of 4-byte pixels already end on the 4-byte boundary a DIB needs, so there is no
    // padding.
    std::vector<BYTE> dib(sizeof(BITMAPINFOHEADER) + size_t(w) * size_t(h) * 4);
    BITMAPINFOHEADER bh{};
    bh.biSize = sizeof bh;
    bh.biWidth = w;
    bh.biHeight = h;
    bh.biPlanes = 1;
    bh.biBitCount = 32;
    bh.biCompression = BI_RGB;
    bh.biSizeImage = DWORD(size_t(w) * size_t(h) * 4);
    std::memcpy(dib.data(), &bh, sizeof bh);
    BYTE* bits = dib.data() + sizeof bh;
    for (int y = 0; y < h; ++y) {
        // A positive biHeight means bottom-up, so output row 0 comes from the image's last line.
        const auto* src = reinterpret_cast<const uint32_t*>(img.constScanLine(h - 1 - y));
        for (int x = 0; x < w; ++x) {
            uint32_t v = src[x] & 0x00FFFFFF;  // bytes B, G, R, 0
            std::memcpy(bits + (size_t(y) * size_t(w) + size_t(x)) * 4, &v, 4);
        }
    }
    return dib;
}

CString MetaAnsiToUtf8(const char* p, size_t n, const int16_t* dx, std::vector<int>* pDxOut)
{
    QString text;
    text.reserve(qsizetype(n));
    // One byte makes one UTF-16 unit, which keeps dx[i] in step with character i.
    for (size_t i = 0; i < n; ++i)
        text.append(QChar(AnsiChar(static_cast<unsigned char>(p[i]))));
    return ToUtf8(text, dx, n, pDxOut);
}

CString MetaUtf16ToUtf8(const uint16_t* p, size_t n, const uint32_t* dx, std::vector<int>* pDxOut)
{
    std::u16string s(n, u'\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = char16_t(p[i]);
    QString text = QString::fromUtf16(s.data(), qsizetype(n));
    return ToUtf8(text, dx, n, pDxOut);
}

std::string MetaUtf8ToAnsi(const CString& str)
{
    QString text = QString::fromUtf8(str.GetString(), str.GetLength());
    std::string out;
    for (QChar qc : text) {
        char16_t c = qc.unicode();
        // Zero is handled here, so the zero entries of the table cannot match in the search below.
        if (c < 0x80 || (c >= 0xA0 && c < 0x100)) {
            out.push_back(char(c));
            continue;
        }
        char mapped = '?';
        for (int i = 0; i < 32; ++i)
            if (kCp1252High[i] == c)
                mapped = char(0x80 + i);
        // A surrogate pair has no match in the table; skipping its low half gives one question
        // mark instead of two.
        if (!qc.isLowSurrogate())
            out.push_back(mapped);
    }
    return out;
}

std::u16string MetaUtf8ToUtf16(const CString& str)
{
    QString text = QString::fromUtf8(str.GetString(), str.GetLength());
    // Copies by length, so embedded zeros survive and the result does not depend on the local
    // QString.
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}
