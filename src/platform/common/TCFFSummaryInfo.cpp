/*
 * Converts a document's summary values to and from the bytes of an OLE property set. ToBytes lays
 * out a header, one section with a table of ids and offsets, and then the values, filling in
 * offsets and the section size once they are known. FromBytes walks the same layout through a
 * bounds-checked Reader. The thumbnail travels as a bitmap that two helpers build and parse.
 * ReadFromStorage and WriteToStorage move the bytes through a named stream of the storage.
 */
#include "platform/common/TCFFSummaryInfo.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/common/TCFFStorage.h"
#include "platform/framework/Exception.h"
#include "platform/framework/TextEncoding.h"

namespace {

// Property identifiers and types of the summary-information set.
constexpr DWORD kPidCodePage = 1;
constexpr DWORD kPidTitle = 2;
constexpr DWORD kPidLastAuthor = 8;
constexpr DWORD kPidRevNumber = 9;
constexpr DWORD kPidLastSaveTime = 13;
constexpr DWORD kPidPageCount = 14;
constexpr DWORD kPidThumbnail = 17;

constexpr WORD kVtI2 = 2;
constexpr WORD kVtI4 = 3;
constexpr WORD kVtLpstr = 0x1E;
constexpr WORD kVtLpwstr = 0x1F;
constexpr WORD kVtFiletime = 0x40;
constexpr WORD kVtCf = 0x47;

constexpr int kCodePageUnicode = 1200;
constexpr int kCodePageUtf8 = 65001;

constexpr DWORD kClipboardWindows = 0xFFFFFFFFu;
constexpr DWORD kClipboardDib = 8;

// F29F85E0-4FF9-1068-AB91-08002B27B3D9 in its stored byte order.
constexpr BYTE kFmtIdSummary[16] = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                    0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};

// 100-nanosecond steps between 1601-01-01 and 1970-01-01.
constexpr long long kFileTimeEpoch = 116444736000000000LL;

[[noreturn]] void Corrupt() { AfxThrowArchiveException(CArchiveException::badIndex, "\005SummaryInformation"); }

// Appends values in the machine's own byte order, which is the stored order on a little-endian
// host. Set32 overwrites bytes already appended and does not grow the buffer, so a placeholder
// must be written first.
class Writer {
public:
    std::vector<BYTE> bytes;

    void Put16(WORD v) { Put(&v, 2); }
    void Put32(DWORD v) { Put(&v, 4); }
    void Put64(unsigned long long v) { Put(&v, 8); }
    void Put(const void* p, size_t n)
    {
        const BYTE* b = static_cast<const BYTE*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    // Aligns to the start of the buffer, not of the section. Both agree because the section starts
    // at byte 48, itself a multiple of four.
    void Pad4()
    {
        while (bytes.size() % 4)
            bytes.push_back(0);
    }
    void Set32(size_t at, DWORD v) { std::memcpy(bytes.data() + at, &v, 4); }
};

// Bounds-checked little-endian reads within [0, size).
class Reader {
public:
    Reader(const BYTE* data, size_t size) : m_data(data), m_size(size) {}

    DWORD Get32(size_t at) const
    {
        Need(at, 4);
        DWORD v;
        std::memcpy(&v, m_data + at, 4);
        return v;
    }
    WORD Get16(size_t at) const
    {
        Need(at, 2);
        WORD v;
        std::memcpy(&v, m_data + at, 2);
        return v;
    }
    const BYTE* Bytes(size_t at, size_t n) const
    {
        Need(at, n);
        return m_data + at;
    }
    void Need(size_t at, size_t n) const
    {
        // Subtracting instead of adding keeps a huge n from wrapping round: with size 100 and at
        // 96, n may be at most 4.
        if (at > m_size || n > m_size - at)
            Corrupt();
    }
    size_t Size() const { return m_size; }

private:
    const BYTE* m_data;
    size_t m_size;
};

void PutString(Writer& w, const CString& text)
{
    const std::u16string units = Utf16FromUtf8(text.View());
    // An Lpstr is read in the set's code page. ToBytes declares that as 1200, so the text goes out
    // as UTF-16.
    w.Put16(kVtLpstr);
    w.Put16(0);
    // The count is in bytes and includes the two-byte terminator: "Plan" stores 10, then 8 bytes
    // of text, 2 of terminator and 2 of padding.
    w.Put32(DWORD((units.size() + 1) * 2));
    w.Put(units.data(), units.size() * 2);
    w.Put16(0);
    w.Pad4();
}

// A device-independent bitmap of the thumbnail: 24 bits, bottom row first,
// on white where the bitmap is transparent.
std::vector<BYTE> ThumbnailDib(const KitBitmap& bitmap)
{
    const int width = bitmap.width, height = bitmap.height;
    // Rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    std::vector<BYTE> dib(40 + stride * size_t(height), 0);
    // The positive height marks the rows as stored bottom up. The fourth word packs two 16-bit
    // fields, one plane in the low half and 24 bits per pixel in the high half.
    const DWORD header[10] = {40, DWORD(width), DWORD(height), 1 | (24u << 16), 0, DWORD(stride * size_t(height)),
                              3780, 3780, 0, 0};
    std::memcpy(dib.data(), header, 40);
    std::vector<BYTE> row(size_t(width) * 4);
    for (int y = 0; y < height; ++y) {
        // On a failed conversion the result is empty, and ToBytes then leaves the thumbnail
        // property out.
        if (KitConvertBuffer(row.data(), 32, KIT_ORDER_BGR, {}, bitmap.Row(y), bitmap.bitsPerPixel,
                             bitmap.colourOrder, bitmap.palette, width) != KIT_SUCCESS)
            return {};
        BYTE* out = dib.data() + 40 + stride * size_t(height - 1 - y);
        const bool alpha = bitmap.bitsPerPixel == 32;
        for (int x = 0; x < width; ++x) {
            const BYTE* p = row.data() + size_t(x) * 4;
            const unsigned a = alpha ? p[3] : 255;
            // Blends each colour over white: a colour of 100 at alpha 128 gives (12800 + 32385) /
            // 255 = 177, and alpha 0 gives 255.
            for (int c = 0; c < 3; ++c)
                out[size_t(x) * 3 + size_t(c)] = BYTE((p[c] * a + 255 * (255 - a)) / 255);
        }
    }
    return dib;
}

// Reads a 24- or 32-bit uncompressed DIB; null for any other kind.
TCBitmap* ThumbnailFromDib(const BYTE* data, size_t size)
{
    // Data shorter than the 20 header bytes read here throws through Corrupt, whereas a complete
    // header of an unsupported kind gives null.
    Reader r(data, size);
    const DWORD headerSize = r.Get32(0);
    const int width = int(r.Get32(4));
    const int rawHeight = int(r.Get32(8));
    const WORD bits = r.Get16(14);
    const DWORD compression = r.Get32(16);
    // INT32_MIN is turned away because its negation does not fit an int. With headerSize at most
    // size, the subtraction further down cannot wrap.
    if (headerSize < 40 || headerSize > size || (bits != 24 && bits != 32) || compression != 0 ||
        rawHeight == INT32_MIN)
        return nullptr;
    const int height = rawHeight < 0 ? -rawHeight : rawHeight;
    if (KitCheckDimensions(width, height, 32) != KIT_SUCCESS)
        return nullptr;
    const size_t stride = (size_t(width) * bits / 8 + 3) & ~size_t(3);
    if ((size - headerSize) / stride < size_t(height))
        return nullptr;
    auto bitmap = std::make_unique<TCBitmap>(width, height);
    if (bitmap->IsEmpty())
        return nullptr;
    KitBitmap& kit = bitmap->GetKitBitmap();
    for (int y = 0; y < height; ++y) {
        // A negative height means the top row is stored first. Otherwise the order is reversed:
        // with height 3, row 0 comes from stored row 2.
        const int stored = rawHeight < 0 ? y : height - 1 - y;
        const BYTE* in = data + headerSize + stride * size_t(stored);
        BYTE* out = kit.Row(y);
        for (int x = 0; x < width; ++x) {
            const BYTE* p = in + size_t(x) * (bits / 8);
            out[x * 4] = p[0];
            out[x * 4 + 1] = p[1];
            out[x * 4 + 2] = p[2];
            // The fourth byte of a 32-bit source pixel is ignored, so the result is opaque.
            out[x * 4 + 3] = 255;
        }
    }
    // Ownership passes to the caller; FromBytes puts the pointer into m_pThumbNail.
    return bitmap.release();
}

// `at` is the place of the value's type word, with the count 4 bytes and the text 8 bytes further
// on. The result is UTF-8 and ends at the first zero or at the count, whichever comes first.
CString ReadString(const Reader& r, size_t at, WORD type, int codePage)
{
    const DWORD count = r.Get32(at + 4);
    if (type == kVtLpwstr || codePage == kCodePageUnicode) {
        // Lpwstr counts characters, a Unicode Lpstr counts bytes.
        const size_t bytes = type == kVtLpwstr ? size_t(count) * 2 : size_t(count);
        const BYTE* p = r.Bytes(at + 8, bytes);
        // The bytes are copied into a string of units because nothing aligns them in the file. An
        // odd last byte is dropped.
        std::u16string units(bytes / 2, u'\0');
        std::memcpy(units.data(), p, units.size() * 2);
        units.resize(std::char_traits<char16_t>::length(units.c_str()));
        return CString(Utf8FromUtf16(units).c_str());
    }
    // strnlen keeps the scan within the checked bytes when no terminator is stored.
    const BYTE* p = r.Bytes(at + 8, count);
    std::string text(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), count));
    // Code pages other than UTF-8 and 1200 are all decoded as Windows-1252.
    return CString(codePage == kCodePageUtf8 ? text.c_str() : Utf8FromCp1252(text).c_str());
}

}  // namespace

TCFFSummaryInfo::TCFFSummaryInfo() = default;
TCFFSummaryInfo::~TCFFSummaryInfo() = default;

void TCFFSummaryInfo::Reset()
{
    m_nRevNumber = 0;
    m_nNumberOfPages = 0;
    m_saveTime = 0;
    m_strLastAuthor.Empty();
    m_strTitle.Empty();
    m_pThumbNail.reset();
}

void TCFFSummaryInfo::SetLastAuthor()
{
    CString name;
    if (const passwd* pw = getpwuid(getuid())) {
        // The full name is the first field of the comment.
        std::string gecos = pw->pw_gecos ? pw->pw_gecos : "";
        // Without a comma find gives npos, and the whole text is kept.
        gecos = gecos.substr(0, gecos.find(','));
        name = gecos.empty() ? pw->pw_name : gecos.c_str();
    }
    // Reached with an empty name when the user has no password entry or the entry yields no name.
    // If USER is unset too, the author stays empty.
    if (name.IsEmpty()) {
        const char* user = std::getenv("USER");
        name = user ? user : "";
    }
    m_strLastAuthor = name;
}

std::vector<BYTE> TCFFSummaryInfo::ToBytes() const
{
    Writer w;
    w.Put16(0xFFFE);  // byte order
    w.Put16(0);       // version
    w.Put32(0x00020006);  // written on a 32-bit-compatible system
    for (int i = 0; i < 16; ++i)
        w.Put(&"\0"[0], 1);  // class id
    w.Put32(1);
    w.Put(kFmtIdSummary, 16);
    // The section's offset: 28 bytes of header plus one 20-byte entry of format id and offset.
    w.Put32(48);

    std::vector<BYTE> thumbnail;
    if (m_pThumbNail && !m_pThumbNail->IsEmpty())
        thumbnail = ThumbnailDib(m_pThumbNail->GetKitBitmap());

    // The count, the table and the values are all produced from this list, so a new property needs
    // its id here and a case in the switch below.
    std::vector<DWORD> ids = {kPidCodePage, kPidTitle, kPidLastAuthor, kPidRevNumber, kPidLastSaveTime, kPidPageCount};
    if (!thumbnail.empty())
        ids.push_back(kPidThumbnail);

    const size_t section = w.bytes.size();
    w.Put32(0);  // section size, set below
    w.Put32(DWORD(ids.size()));
    const size_t table = w.bytes.size();
    for (size_t i = 0; i < ids.size(); ++i) {
        w.Put32(ids[i]);
        w.Put32(0);
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        // Offsets count from the section's start, not the file's: with six properties the first
        // value lies at 8 + 6 * 8 = 56.
        w.Set32(table + i * 8 + 4, DWORD(w.bytes.size() - section));
        switch (ids[i]) {
        case kPidCodePage:
            w.Put16(kVtI2);
            w.Put16(0);
            w.Put16(WORD(kCodePageUnicode));
            w.Put16(0);
            break;
        case kPidTitle:
            PutString(w, m_strTitle);
            break;
        case kPidLastAuthor:
            PutString(w, m_strLastAuthor);
            break;
        case kPidRevNumber:
            PutString(w, CString(std::to_string(m_nRevNumber).c_str()));
            break;
        case kPidLastSaveTime:
            w.Put16(kVtFiletime);
            w.Put16(0);
            // Seconds become 100-nanosecond steps counted from 1601: a save time of 1 gives
            // 116444736010000000. Zero or less means no time and is stored as 0, which FromBytes
            // reads back as 0.
            w.Put64(m_saveTime > 0 ? (unsigned long long)(m_saveTime) * 10000000ULL + kFileTimeEpoch : 0);
            break;
        case kPidPageCount:
            w.Put16(kVtI4);
            w.Put16(0);
            w.Put32(DWORD(m_nNumberOfPages));
            break;
        case kPidThumbnail:
            w.Put16(kVtCf);
            w.Put16(0);
            w.Put32(DWORD(8 + thumbnail.size()));  // format, clipboard kind and data
            w.Put32(kClipboardWindows);
            w.Put32(kClipboardDib);
            w.Put(thumbnail.data(), thumbnail.size());
            w.Pad4();
            break;
        }
    }
    // The size includes its own four bytes, as FromBytes measures the section from this word.
    w.Set32(section, DWORD(w.bytes.size() - section));
    return w.bytes;
}

void TCFFSummaryInfo::FromBytes(const std::vector<BYTE>& bytes)
{
    Reset();
    const Reader file(bytes.data(), bytes.size());
    if (file.Get16(0) != 0xFFFE)
        Corrupt();
    const DWORD sets = file.Get32(24);
    // The read at 24 has proved that 28 bytes exist, so the subtraction cannot wrap. Each set
    // entry takes 20 bytes: a 48-byte file can announce one set, not two.
    if (sets > (bytes.size() - 28) / 20)
        Corrupt();
    for (DWORD s = 0; s < sets; ++s) {
        // Sets of other formats are passed over, and the first summary set ends the search.
        // Without one, the values stay at the defaults from Reset.
        if (std::memcmp(file.Bytes(28 + s * 20, 16), kFmtIdSummary, 16) != 0)
            continue;
        const DWORD offset = file.Get32(28 + s * 20 + 16);
        const DWORD sectionSize = file.Get32(offset);
        // Once the section is known to fit, r is limited to it, so the offsets in its table are
        // relative to the section and cannot reach outside.
        file.Need(offset, sectionSize);
        const Reader r(bytes.data() + offset, sectionSize);
        const DWORD count = r.Get32(4);
        // Reading the count has proved sectionSize to be at least 8, so this cannot wrap either. A
        // table entry takes 8 bytes.
        if (count > (sectionSize - 8) / 8)
            Corrupt();
        // Holds when the set names no code page.
        int codePage = 1252;
        for (int pass = 0; pass < 2; ++pass) {
            // The code page first, since the strings depend on it.
            for (DWORD i = 0; i < count; ++i) {
                const DWORD id = r.Get32(8 + i * 8);
                const size_t at = r.Get32(8 + i * 8 + 4);
                // Pass 0 lets through only the code page and pass 1 only the rest, so the code
                // page applies to every string wherever it stands in the table.
                if ((pass == 0) != (id == kPidCodePage))
                    continue;
                const WORD type = r.Get16(at);
                switch (id) {
                case kPidCodePage:
                    // The value is read as an unsigned word, so 65001 stays positive and matches
                    // kCodePageUtf8.
                    if (type == kVtI2)
                        codePage = r.Get16(at + 4);
                    break;
                case kPidTitle:
                case kPidLastAuthor:
                case kPidRevNumber:
                    if (type == kVtLpstr || type == kVtLpwstr) {
                        const CString text = ReadString(r, at, type, codePage);
                        if (id == kPidTitle)
                            m_strTitle = text;
                        else if (id == kPidLastAuthor)
                            m_strLastAuthor = text;
                        else
                            m_nRevNumber = std::atoi(text.GetString());
                    }
                    break;
                case kPidLastSaveTime:
                    if (type == kVtFiletime) {
                        // The time is stored as two 32-bit halves, the low one first.
                        const unsigned long long ft = (unsigned long long)(r.Get32(at + 8)) << 32 | r.Get32(at + 4);
                        // Comparing first keeps the unsigned subtraction from wrapping for times
                        // before 1970, which become 0. Fractions of a second are dropped.
                        m_saveTime = ft > (unsigned long long)kFileTimeEpoch
                                         ? time_t((ft - (unsigned long long)kFileTimeEpoch) / 10000000ULL)
                                         : 0;
                    }
                    break;
                case kPidPageCount:
                    if (type == kVtI4)
                        m_nNumberOfPages = int(r.Get32(at + 4));
                    break;
                case kPidThumbnail:
                    if (type == kVtCf) {
                        const DWORD size = r.Get32(at + 4);
                        r.Need(at + 8, size);
                        // The size counts the two clipboard words before the bitmap, hence the 8
                        // taken off. Other clipboard kinds leave the thumbnail null.
                        if (size >= 8 && r.Get32(at + 8) == kClipboardWindows && r.Get32(at + 12) == kClipboardDib)
                            m_pThumbNail.reset(ThumbnailFromDib(r.Bytes(at + 16, size - 8), size - 8));
                    }
                    break;
                default:
                    break;
                }
            }
        }
        return;
    }
}

void TCFFSummaryInfo::ReadFromStorage(TCFFStorage& storage)
{
    std::vector<BYTE> bytes;
    if (!storage.ReadStream(kStreamName, bytes, kMaxStreamBytes)) {
        Reset();
        return;
    }
    FromBytes(bytes);
}

void TCFFSummaryInfo::WriteToStorage(TCFFStorage& storage)
{
    // The whole set is built before the storage is touched, so an exception while building it
    // leaves the stream unwritten.
    const std::vector<BYTE> bytes = ToBytes();
    storage.WriteStream(kStreamName, bytes.data(), bytes.size());
}
