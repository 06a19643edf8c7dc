/*
 * Turns a bitmap into the bytes of four simple picture formats and reads three of them back.
 * WritePictureFile picks an encoder, which fetches rows through RowBgra as 32-bit pixels, or
 * through MonochromeRows for the black-and-white formats, and builds the whole file in memory
 * before the destination is opened. ReadPictureFile loads a file whole and hands it to
 * ReadPictureMemory, whose decoders fill a local bitmap and move it to the caller as their last
 * step, so a failed read leaves the caller's bitmap as it was. Between the two sides packed rows
 * use a set bit for black, whatever the file format stores.
 */
#include "interchange/filters/PictureWriters.h"

#include <algorithm>
#include <string_view>
#include <cstdio>
#include <vector>

#include "Libraries/WindowsObjects/SafeSave.h"
#include "platform/imagingkit/KitFile.h"

namespace {

constexpr int kMacPaintWidth = 576;
constexpr int kMacPaintHeight = 720;
constexpr size_t kMacPaintHeader = 512;
// The readers take their bitmap size from the file's header, so Make32 compares the pixel count
// with this limit: 2^28 pixels at four bytes each come to 1 GiB.
constexpr int64_t kMaxReadPixels = int64_t(1) << 28;

// Just the low 16 bits are kept, which is why the encoders with 16-bit size fields refuse larger
// pictures before writing a header.
void PutBe16(std::vector<uint8_t>& v, unsigned x) { v.push_back(uint8_t(x >> 8)); v.push_back(uint8_t(x)); }
void PutBe32(std::vector<uint8_t>& v, uint32_t x) { PutBe16(v, x >> 16); PutBe16(v, x & 0xFFFF); }
void PutLe16(std::vector<uint8_t>& v, unsigned x) { v.push_back(uint8_t(x)); v.push_back(uint8_t(x >> 8)); }
// These getters do no bounds check; a caller has to compare its offset with the data size first.
unsigned Be16(const uint8_t* p) { return unsigned(p[0]) << 8 | p[1]; }
uint32_t Be32(const uint8_t* p) { return uint32_t(Be16(p)) << 16 | Be16(p + 2); }
unsigned Le16(const uint8_t* p) { return unsigned(p[1]) << 8 | p[0]; }

// The picture as rows of 32-bit blue, green, red, alpha.
bool RowBgra(const KitBitmap& bitmap, int y, std::vector<uint8_t>& row)
{
    row.resize(size_t(bitmap.width) * 4);
    return KitConvertBuffer(row.data(), 32, KIT_ORDER_BGR, {}, bitmap.Row(y), bitmap.bitsPerPixel,
                            bitmap.colourOrder, bitmap.palette, bitmap.width) == KIT_SUCCESS;
}

bool IsDark(const uint8_t* bgra)
{
    // The weights add up to 1000, so the luma is compared in thousandths without rounding: grey
    // 127 gives 127000 and is dark, grey 128 gives 128000 and is not. Alpha plays no part, so a
    // transparent black pixel also counts as dark.
    return bgra[2] * 299 + bgra[1] * 587 + bgra[0] * 114 < 128 * 1000;
}

// Rows of packed bits, most significant first, bit set for black; rows are
// (width + 7) / 8 bytes, the picture placed at the top left of a
// width x height field (pixels outside the bitmap stay white).
bool MonochromeRows(const KitBitmap& bitmap, int width, int height, std::vector<std::vector<uint8_t>>& rows)
{
    // Every row starts out white, so pixels beyond the bitmap and the padding bits of the last
    // byte need no further work. A width of 100 gives 13 bytes, the last with four padding bits.
    rows.assign(size_t(height), std::vector<uint8_t>(size_t(width + 7) / 8, 0));
    std::vector<uint8_t> row;
    for (int y = 0; y < std::min(height, bitmap.height); ++y) {
        if (!RowBgra(bitmap, y, row))
            return false;
        // Pixel x lands in byte x / 8, counted from the top bit: x = 10 sets 0x20 in byte 1.
        for (int x = 0; x < std::min(width, bitmap.width); ++x)
            if (IsDark(&row[size_t(x) * 4]))
                rows[size_t(y)][size_t(x) >> 3] |= uint8_t(0x80 >> (x & 7));
    }
    return true;
}

// Appends the run-length coding of one row to the output. Each packet is a count byte followed by
// either one repeated byte or a stretch of literal bytes, and neither kind covers more than 128
// input bytes.
void PackBits(const std::vector<uint8_t>& in, std::vector<uint8_t>& out)
{
    size_t i = 0;
    while (i < in.size()) {
        size_t run = 1;
        while (i + run < in.size() && run < 128 && in[i + run] == in[i])
            ++run;
        // A repeat count is stored as 257 minus the length: a run of 2 becomes 255, the longest
        // run of 128 becomes 129. Literal counts stay in 0 to 127, so the two kinds cannot be
        // confused.
        if (run >= 2) {
            out.push_back(uint8_t(257 - run));
            out.push_back(in[i]);
            i += run;
            continue;
        }
        size_t start = i;
        size_t n = 0;
        // The literal stretch stops in front of a byte that equals its successor, leaving that
        // pair for the run branch. For 1 2 3 3 it takes 1 and 2, and the next pass packs the two
        // threes.
        while (i < in.size() && n < 128 && !(i + 1 < in.size() && in[i + 1] == in[i])) {
            ++i;
            ++n;
        }
        if (n == 0) {  // a single byte before a run
            ++i;
            n = 1;
        }
        out.push_back(uint8_t(n - 1));
        out.insert(out.end(), in.begin() + long(start), in.begin() + long(start + n));
    }
}

// The format has one fixed page size, so a larger picture is cropped at the right and bottom and a
// smaller one is filled up with white.
bool EncodeMacPaint(const KitBitmap& bitmap, std::vector<uint8_t>& out)
{
    std::vector<std::vector<uint8_t>> rows;
    if (!MonochromeRows(bitmap, kMacPaintWidth, kMacPaintHeight, rows))
        return false;
    out.assign(kMacPaintHeader, 0);
    out[3] = 2;  // version 2: the 38 patterns follow (all white)
    // Each row is packed on its own, so no packet crosses a row boundary. A row is 576 / 8 = 72
    // bytes, and an all-white one shrinks to the two bytes 185 and 0.
    for (const auto& row : rows)
        PackBits(row, out);
    return true;
}

bool EncodeMsp(const KitBitmap& bitmap, std::vector<uint8_t>& out)
{
    if (bitmap.width > 0xFFFF || bitmap.height > 0xFFFF)
        return false;
    std::vector<std::vector<uint8_t>> rows;
    if (!MonochromeRows(bitmap, bitmap.width, bitmap.height, rows))
        return false;
    const unsigned w = unsigned(bitmap.width), h = unsigned(bitmap.height);
    const unsigned words[12] = {0x6144, 0x4D6E, w, h, w, h, w, h, 0, 0, 0, 0};
    // The checksum is the exclusive or of the twelve words before it, so it has to be gathered
    // while they are written and follow them directly.
    unsigned checksum = 0;
    for (unsigned word : words) {
        PutLe16(out, word);
        checksum ^= word;
    }
    PutLe16(out, checksum);
    // Three zero words bring the header to 16 words, the 32 bytes after which ReadMsp expects the
    // pixels.
    for (int i = 0; i < 3; ++i)
        PutLe16(out, 0);
    // Paint stores white as 1.
    for (const auto& row : rows)
        for (uint8_t b : row)
            out.push_back(uint8_t(~b));
    return true;
}

bool EncodeGemImg(const KitBitmap& bitmap, std::vector<uint8_t>& out)
{
    if (bitmap.width > 0x7FFF || bitmap.height > 0x7FFF)
        return false;
    std::vector<std::vector<uint8_t>> rows;
    if (!MonochromeRows(bitmap, bitmap.width, bitmap.height, rows))
        return false;
    // Pixel size in thousandths of a millimetre: 300 dpi gives 84. The clamp prevents a division
    // by zero for an unset resolution and keeps the result within 1 to 25400, which fits the
    // 16-bit field.
    const auto micrometres = [](int dpi) { return unsigned(25400 / std::clamp(dpi, 1, 25400)); };
    PutBe16(out, 1);  // version
    PutBe16(out, 8);  // header words
    PutBe16(out, 1);  // planes
    PutBe16(out, 2);  // pattern length
    PutBe16(out, micrometres(bitmap.xResolution));
    PutBe16(out, micrometres(bitmap.yResolution));
    PutBe16(out, unsigned(bitmap.width));
    PutBe16(out, unsigned(bitmap.height));
    // Each row as bit strings of at most 255 bytes.
    for (const auto& row : rows) {
        // The length of a bit string is a single byte, so a long row is split: 300 bytes become
        // strings of 255 and 45. A string never runs on into the next row.
        for (size_t i = 0; i < row.size(); i += 255) {
            const size_t n = std::min<size_t>(255, row.size() - i);
            out.push_back(0x80);
            out.push_back(uint8_t(n));
            out.insert(out.end(), row.begin() + long(i), row.begin() + long(i + n));
        }
    }
    return true;
}

// Alpha is written as a fourth channel just for 32-bit bitmaps; the other depths get three
// channels.
bool EncodePsd(const KitBitmap& bitmap, std::vector<uint8_t>& out)
{
    const bool alpha = bitmap.bitsPerPixel == 32;
    const unsigned channels = alpha ? 4 : 3;
    const char sig[] = {'8', 'B', 'P', 'S'};
    out.insert(out.end(), sig, sig + 4);
    PutBe16(out, 1);
    out.insert(out.end(), 6, 0);
    PutBe16(out, channels);
    PutBe32(out, uint32_t(bitmap.height));
    PutBe32(out, uint32_t(bitmap.width));
    PutBe16(out, 8);  // bits per channel
    PutBe16(out, 3);  // RGB
    PutBe32(out, 0);  // colour mode data
    PutBe32(out, 0);  // image resources
    PutBe32(out, 0);  // layers and masks
    PutBe16(out, 0);  // raw image data
    // The file stores whole planes one after another, not interleaved pixels. The output is sized
    // once, so each source row can be scattered to its place in every plane: channel c of row y
    // starts at base + plane * c + y * width.
    const size_t plane = size_t(bitmap.width) * size_t(bitmap.height);
    const size_t base = out.size();
    out.resize(base + plane * channels);
    static const int kOrder[4] = {2, 1, 0, 3};  // red, green, blue, alpha from blue-first pixels
    std::vector<uint8_t> row;
    for (int y = 0; y < bitmap.height; ++y) {
        if (!RowBgra(bitmap, y, row))
            return false;
        for (unsigned c = 0; c < channels; ++c) {
            uint8_t* dst = out.data() + base + plane * c + size_t(y) * size_t(bitmap.width);
            for (int x = 0; x < bitmap.width; ++x)
                dst[x] = row[size_t(x) * 4 + size_t(kOrder[c])];
        }
    }
    return true;
}

int Make32(KitBitmap& bitmap, int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0 || width * height > kMaxReadPixels)
        return KIT_INVALID_DIMENSIONS;
    return KitCreateBitmap(bitmap, int(width), int(height), 32);
}

// Monochrome rows (bit set = black) into a 32-bit bitmap.
void PutMonoRow(KitBitmap& bitmap, int y, const uint8_t* bits)
{
    uint8_t* d = bitmap.Row(y);
    for (int x = 0; x < bitmap.width; ++x) {
        const uint8_t v = (bits[x >> 3] & (0x80 >> (x & 7))) ? 0 : 255;
        d[x * 4] = d[x * 4 + 1] = d[x * 4 + 2] = v;
        d[x * 4 + 3] = 255;
    }
}

// The bytes are inverted on the way in, because the file holds white as 1 while PutMonoRow takes a
// set bit as black.
int ReadMsp(const uint8_t* data, size_t size, KitBitmap& out)
{
    if (size < 32 || Le16(data) != 0x6144 || Le16(data + 2) != 0x4D6E)
        return KIT_INVALID_FORMAT;
    const int64_t w = Le16(data + 4), h = Le16(data + 6);
    const size_t stride = size_t(w + 7) / 8;
    // The size test comes before the bitmap is created and covers all rows, so the loop below can
    // index the data without further checks.
    if (w <= 0 || h <= 0 || 32 + stride * size_t(h) > size)
        return KIT_INVALID_FORMAT;
    KitBitmap b;
    int rc = Make32(b, w, h);
    if (rc != KIT_SUCCESS)
        return rc;
    std::vector<uint8_t> row(stride);
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = data + 32 + stride * size_t(y);
        for (size_t i = 0; i < stride; ++i)
            row[i] = uint8_t(~s[i]);
        PutMonoRow(b, y, row.data());
    }
    out = std::move(b);
    return KIT_SUCCESS;
}

int ReadGemImg(const uint8_t* data, size_t size, KitBitmap& out)
{
    if (size < 16)
        return KIT_INVALID_FORMAT;
    const size_t headerBytes = size_t(Be16(data + 2)) * 2;
    const unsigned planes = Be16(data + 4), pattern = Be16(data + 6);
    const int64_t w = Be16(data + 12), h = Be16(data + 14);
    // The size fields read above reach up to byte 16, so a shorter header is refused. A longer one
    // is accepted, and decoding starts after its stated length.
    if (planes != 1 || headerBytes < 16 || headerBytes > size || pattern < 1 || pattern > 8)
        return KIT_INVALID_FORMAT;
    KitBitmap b;
    int rc = Make32(b, w, h);
    if (rc != KIT_SUCCESS)
        return rc;
    const size_t stride = size_t(w + 7) / 8;
    std::vector<uint8_t> row(stride);
    size_t p = headerBytes;
    int y = 0;
    while (y < h) {
        size_t filled = 0;
        int repeat = 1;
        // Codes are read until the row is full. A run or string that reaches past the end of the
        // row is cut there and its surplus dropped, not carried into the next row.
        while (filled < stride) {
            if (p >= size)
                return KIT_INVALID_FORMAT;
            const uint8_t op = data[p++];
            if (op == 0) {
                if (p + 1 > size)
                    return KIT_INVALID_FORMAT;
                if (data[p] == 0) {  // vertical replication: 00 00 FF n
                    if (p + 3 > size || data[p + 1] != 0xFF)
                        return KIT_INVALID_FORMAT;
                    // The count belongs to the row now being filled: 00 00 FF 03 followed by the
                    // codes of one row draws that row three times.
                    repeat = data[p + 2];
                    p += 3;
                    continue;
                }
                const size_t n = data[p++];  // pattern run
                if (p + pattern > size)
                    return KIT_INVALID_FORMAT;
                for (size_t k = 0; k < n; ++k)
                    for (size_t j = 0; j < pattern && filled < stride; ++j)
                        row[filled++] = data[p + j];
                // The pattern bytes are skipped even if the row was full before all repeats were
                // copied, so that the next code is read from the right place.
                p += pattern;
            } else if (op == 0x80) {
                if (p >= size)
                    return KIT_INVALID_FORMAT;
                const size_t n = data[p++];
                if (p + n > size)
                    return KIT_INVALID_FORMAT;
                for (size_t k = 0; k < n && filled < stride; ++k)
                    row[filled++] = data[p + k];
                p += n;
            } else {  // solid run: high bit black, low seven bits the count
                // For example, 0x83 gives three black bytes and 0x05 five white ones.
                const uint8_t v = (op & 0x80) ? 0xFF : 0x00;
                for (size_t k = 0; k < size_t(op & 0x7F) && filled < stride; ++k)
                    row[filled++] = v;
            }
        }
        // A stored count of 0 still draws one row, without which the outer loop would not advance.
        // The test on y stops a count that reaches below the picture.
        for (int r = 0; r < std::max(repeat, 1) && y < h; ++r)
            PutMonoRow(b, y++, row.data());
    }
    out = std::move(b);
    return KIT_SUCCESS;
}

int ReadPsd(const uint8_t* data, size_t size, KitBitmap& out)
{
    if (size < 26 || std::string_view(reinterpret_cast<const char*>(data), 4) != "8BPS" || Be16(data + 4) != 1)
        return KIT_INVALID_FORMAT;
    const unsigned channels = Be16(data + 12);
    const int64_t h = Be32(data + 14), w = Be32(data + 18);
    if (Be16(data + 22) != 8 || Be16(data + 24) != 3 || channels < 3 || channels > 56)
        return KIT_UNSUPPORTED;
    size_t p = 26;
    // The three sections are skipped by their length fields. The length is compared with what
    // remains after the field itself, before p moves.
    for (int section = 0; section < 3; ++section) {  // colour data, resources, layers
        if (p + 4 > size)
            return KIT_INVALID_FORMAT;
        const uint64_t length = Be32(data + p);
        if (length > size - p - 4)
            return KIT_INVALID_FORMAT;
        p += 4 + size_t(length);
    }
    if (p + 2 > size || Be16(data + p) != 0)
        return KIT_UNSUPPORTED;  // compressed channels
    p += 2;
    KitBitmap b;
    int rc = Make32(b, w, h);
    if (rc != KIT_SUCCESS)
        return rc;
    const size_t plane = size_t(w) * size_t(h);
    // Channels after the fourth are ignored. As the planes follow each other in order, the extra
    // ones need not even be present for the size test.
    const unsigned used = std::min(channels, 4u);
    if (plane * used > size - p)
        return KIT_INVALID_FORMAT;
    static const int kOrder[4] = {2, 1, 0, 3};
    for (int y = 0; y < h; ++y) {
        uint8_t* d = b.Row(y);
        for (int x = 0; x < w; ++x) {
            // Alpha starts opaque, and a fourth channel overwrites it in the loop below.
            d[x * 4 + 3] = 255;
            for (unsigned c = 0; c < used; ++c)
                d[x * 4 + kOrder[c]] = data[p + plane * c + size_t(y) * size_t(w) + size_t(x)];
        }
    }
    out = std::move(b);
    return KIT_SUCCESS;
}

}  // namespace

// Must agree with the switch in WritePictureFile; a format added to one has to be added to the
// other.
bool IsOwnPictureWriterFormat(int nFormat)
{
    return nFormat == KIT_FORMAT_MACPAINT || nFormat == KIT_FORMAT_MSP || nFormat == KIT_FORMAT_GEM_IMG ||
           nFormat == KIT_FORMAT_PSD;
}

bool IsOwnPictureReaderFormat(int nFormat)
{
    return nFormat == KIT_FORMAT_MSP || nFormat == KIT_FORMAT_GEM_IMG || nFormat == KIT_FORMAT_PSD;
}

int WritePictureFile(const char* pszPath, const KitBitmap& bitmap, int nFormat)
{
    if (!pszPath || bitmap.IsEmpty())
        return KIT_INVALID_PARAMETER;
    std::vector<uint8_t> bytes;
    bool ok = false;
    switch (nFormat) {
    case KIT_FORMAT_MACPAINT: ok = EncodeMacPaint(bitmap, bytes); break;
    case KIT_FORMAT_MSP: ok = EncodeMsp(bitmap, bytes); break;
    case KIT_FORMAT_GEM_IMG: ok = EncodeGemImg(bitmap, bytes); break;
    case KIT_FORMAT_PSD: ok = EncodePsd(bitmap, bytes); break;
    default: return KIT_UNSUPPORTED;
    }
    // The encoders report just success or failure, so a row that could not be converted comes back
    // under the same code as a picture too large for the format.
    if (!ok)
        return KIT_INVALID_DIMENSIONS;
    SafeSaveFile file;
    if (!SafeSaveOpen(file, pszPath))
        return KIT_FILE_WRITE;
    SafeSaveWrite(file, bytes.data(), bytes.size());
    return SafeSaveCommit(file) ? KIT_SUCCESS : KIT_FILE_WRITE;
}

int ReadPictureMemory(const uint8_t* data, size_t size, int nFormat, KitBitmap& bitmap)
{
    if (!data)
        return KIT_INVALID_PARAMETER;
    switch (nFormat) {
    case KIT_FORMAT_MSP: return ReadMsp(data, size, bitmap);
    case KIT_FORMAT_GEM_IMG: return ReadGemImg(data, size, bitmap);
    case KIT_FORMAT_PSD: return ReadPsd(data, size, bitmap);
    default: return KIT_UNSUPPORTED;
    }
}

int ReadPictureFile(const char* pszPath, int nFormat, KitBitmap& bitmap)
{
    std::FILE* f = pszPath ? std::fopen(pszPath, "rb") : nullptr;
    if (!f)
        return KIT_FILE_NOT_FOUND;
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    // The read loop ends on an error just as on the end of the file, so the error flag tells them
    // apart, and it has to be fetched before the file is closed.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed)
        return KIT_FILE_READ;
    return ReadPictureMemory(bytes.data(), bytes.size(), nFormat, bitmap);
}
