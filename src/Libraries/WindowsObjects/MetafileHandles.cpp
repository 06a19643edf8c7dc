#include "Libraries/WindowsObjects/MetafileHandles.h"

#include "Libraries/WindowsObjects/SafeSave.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

// cut: the bytes ended before the end record, which was added.
struct GdiMetafileData {
    std::vector<BYTE> bytes;
    bool cut = false;
};

struct GdiEnhMetafileData {
    std::vector<BYTE> bytes;
    bool cut = false;
};

namespace {

// Larger metafiles are refused rather than read into memory.
constexpr size_t kMaxMetafileBytes = size_t(1) << 30;

uint32_t Read32(const BYTE* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

uint16_t Read16(const BYTE* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

bool WriteFileBytes(LPCTSTR lpszFile, const std::vector<BYTE>& bytes)
{
    SafeSaveFile file;
    if (!SafeSaveOpen(file, lpszFile))
        return false;
    if (!SafeSaveWrite(file, bytes.data(), bytes.size())) {
        SafeSaveAbandon(file);
        return false;
    }
    return SafeSaveCommit(file);
}

}  // namespace

// The records a metafile's bytes hold: the bytes to keep (header and the
// records up to the end record) and whether they still need an end record.
struct MetaExtent {
    size_t length = 0;  // 0: not a metafile
    bool addEnd = false;
};

// The header's size field gives the length when the bytes hold it; the
// records must then fill it up to the end record, each at least 3 words
// long. Some writers count bytes they did not write (a placeable header,
// for one): a size field larger than the bytes is not believed, and the
// records present are kept up to the end record or the last whole record.
static MetaExtent MetaFileExtent(const BYTE* p, size_t n)
{
    MetaExtent none;
    if (!p || n < sizeof(METAHEADER))
        return none;
    METAHEADER h;
    std::memcpy(&h, p, sizeof h);
    if ((h.mtType != 1 && h.mtType != 2) || (h.mtVersion != 0x0100 && h.mtVersion != 0x0300))
        return none;
    uint64_t headerBytes = uint64_t(h.mtHeaderSize) * 2;
    uint64_t total = uint64_t(h.mtSize) * 2;
    const bool sizeBelieved = total <= n;
    if (!sizeBelieved)
        total = std::min<uint64_t>(n, kMaxMetafileBytes) & ~uint64_t(1);
    if (headerBytes < sizeof(METAHEADER) || total < headerBytes || total > kMaxMetafileBytes)
        return none;
    uint64_t pos = headerBytes;
    bool ended = false;
    while (total - pos >= 6) {
        uint64_t size = uint64_t(Read32(p + pos)) * 2;
        uint16_t function = Read16(p + pos + 4);
        if (size < 6 || size > total - pos) {
            if (sizeBelieved)
                return none;
            break;
        }
        pos += size;
        if (function == 0) {
            ended = true;
            break;
        }
    }
    if (sizeBelieved)
        return MetaExtent{size_t(total), false};
    return MetaExtent{size_t(pos), !ended};
}

bool IsValidMetaFileBytes(const BYTE* p, size_t n)
{
    MetaExtent e = MetaFileExtent(p, n);
    return e.length != 0 && !e.addEnd && Read32(p + 6) * uint64_t(2) == e.length;
}

// Walks the EMF records within the first total bytes. Strict: every
// record must fit (the header's byte count is the length). Otherwise the
// walk stops at the end-of-file record or the last whole record.
static MetaExtent WalkEnhRecords(const BYTE* p, uint64_t total, bool strict, uint32_t& records)
{
    uint64_t pos = 0;
    records = 0;
    bool ended = false;
    while (total - pos >= 8) {
        uint32_t type = Read32(p + pos);
        uint64_t size = Read32(p + pos + 4);
        if (size < 8 || (size & 3) || size > total - pos) {
            if (strict || pos == 0)
                return MetaExtent{};
            break;
        }
        pos += size;
        ++records;
        if (type == 14) {  // end of file
            ended = true;
            break;
        }
    }
    if (strict)
        return MetaExtent{size_t(total), false};
    return MetaExtent{size_t(pos), !ended};
}

// The header's byte count is believed when the records fill it. Some
// writers miscount by a few bytes: then the records present are kept up to
// the end-of-file record or the last whole record, unless the count
// matched the bytes given (a record running past the end is damage).
static MetaExtent EnhMetaFileExtent(const BYTE* p, size_t n, bool& repaired, uint32_t& records)
{
    repaired = false;
    if (!p || n < sizeof(ENHMETAHEADER) || n > kMaxMetafileBytes)
        return MetaExtent{};
    ENHMETAHEADER h;
    std::memcpy(&h, p, sizeof h);
    if (h.iType != 1 || h.dSignature != ENHMETA_SIGNATURE || h.nSize < sizeof h || h.nSize > n)
        return MetaExtent{};
    if (h.nBytes >= h.nSize && h.nBytes <= n) {
        MetaExtent e = WalkEnhRecords(p, h.nBytes, true, records);
        if (e.length || h.nBytes == n)
            return e;
    }
    repaired = true;
    return WalkEnhRecords(p, n, false, records);
}

bool IsValidEnhMetaFileBytes(const BYTE* p, size_t n)
{
    bool repaired = false;
    uint32_t records = 0;
    return EnhMetaFileExtent(p, n, repaired, records).length != 0 && !repaired;
}

HMETAFILE MakeMetaFileHandle(std::vector<BYTE> bytes)
{
    auto* h = new GdiMetafileData;
    h->bytes = std::move(bytes);
    return h;
}

HENHMETAFILE MakeEnhMetaFileHandle(std::vector<BYTE> bytes)
{
    auto* h = new GdiEnhMetafileData;
    h->bytes = std::move(bytes);
    return h;
}

const std::vector<BYTE>* GetMetaFileBytes(HMETAFILE hMF)
{
    return hMF ? &hMF->bytes : nullptr;
}

const std::vector<BYTE>* GetEnhMetaFileBytes(HENHMETAFILE hEMF)
{
    return hEMF ? &hEMF->bytes : nullptr;
}

bool IsMetaFileCut(HMETAFILE hMF)
{
    return hMF && hMF->cut;
}

bool IsEnhMetaFileCut(HENHMETAFILE hEMF)
{
    return hEMF && hEMF->cut;
}

HMETAFILE SetMetaFileBitsEx(UINT nSize, const BYTE* lpData)
{
    MetaExtent e = MetaFileExtent(lpData, nSize);
    if (!e.length)
        return nullptr;
    std::vector<BYTE> bytes(lpData, lpData + e.length);
    if (e.addEnd)
        bytes.insert(bytes.end(), {3, 0, 0, 0, 0, 0});
    // The kept copy states its own length, so it saves and plays as read.
    const DWORD words = DWORD(bytes.size() / 2);
    std::memcpy(bytes.data() + 6, &words, 4);
    HMETAFILE h = MakeMetaFileHandle(std::move(bytes));
    h->cut = e.addEnd;
    return h;
}

UINT GetMetaFileBitsEx(HMETAFILE hMF, UINT nSize, LPVOID lpData)
{
    if (!hMF)
        return 0;
    UINT size = UINT(hMF->bytes.size());
    if (!lpData)
        return size;
    if (nSize < size)
        return 0;
    std::memcpy(lpData, hMF->bytes.data(), size);
    return size;
}

HMETAFILE CopyMetaFile(HMETAFILE hMF, LPCTSTR lpszFile)
{
    if (!hMF)
        return nullptr;
    if (lpszFile && !WriteFileBytes(lpszFile, hMF->bytes))
        return nullptr;
    return MakeMetaFileHandle(hMF->bytes);
}

BOOL DeleteMetaFile(HMETAFILE hMF)
{
    if (!hMF)
        return FALSE;
    delete hMF;
    return TRUE;
}

HENHMETAFILE SetEnhMetaFileBits(UINT nSize, const BYTE* lpData)
{
    uint32_t records = 0;
    bool repaired = false;
    MetaExtent e = EnhMetaFileExtent(lpData, nSize, repaired, records);
    if (!e.length)
        return nullptr;
    std::vector<BYTE> bytes(lpData, lpData + e.length);
    if (!repaired)
        return MakeEnhMetaFileHandle(std::move(bytes));
    if (e.addEnd) {
        // EMR_EOF: no palette entries, offset 16, size 20.
        const uint32_t eof[5] = {14, 20, 0, 16, 20};
        const BYTE* q = reinterpret_cast<const BYTE*>(eof);
        bytes.insert(bytes.end(), q, q + sizeof eof);
        ++records;
    }
    // The header's counts are made to match the records kept.
    const uint32_t nBytes = uint32_t(bytes.size());
    std::memcpy(bytes.data() + offsetof(ENHMETAHEADER, nBytes), &nBytes, 4);
    std::memcpy(bytes.data() + offsetof(ENHMETAHEADER, nRecords), &records, 4);
    HENHMETAFILE h = MakeEnhMetaFileHandle(std::move(bytes));
    h->cut = e.addEnd;
    return h;
}

HENHMETAFILE GetEnhMetaFile(LPCTSTR lpszPath)
{
    if (!lpszPath)
        return nullptr;
    FILE* fp = std::fopen(lpszPath, "rb");
    if (!fp)
        return nullptr;
    std::vector<BYTE> bytes;
    bool ok = std::fseek(fp, 0, SEEK_END) == 0;
    long length = ok ? std::ftell(fp) : -1;
    if (length < long(sizeof(ENHMETAHEADER)) || size_t(length) > kMaxMetafileBytes ||
        std::fseek(fp, 0, SEEK_SET) != 0) {
        std::fclose(fp);
        return nullptr;
    }
    bytes.resize(size_t(length));
    size_t got = std::fread(bytes.data(), 1, bytes.size(), fp);
    std::fclose(fp);
    if (got != bytes.size())
        return nullptr;
    return SetEnhMetaFileBits(UINT(bytes.size()), bytes.data());
}

UINT GetEnhMetaFileBits(HENHMETAFILE hEMF, UINT nSize, LPBYTE lpData)
{
    if (!hEMF)
        return 0;
    UINT size = UINT(hEMF->bytes.size());
    if (!lpData)
        return size;
    if (nSize < size)
        return 0;
    std::memcpy(lpData, hEMF->bytes.data(), size);
    return size;
}

UINT GetEnhMetaFileHeader(HENHMETAFILE hEMF, UINT nSize, ENHMETAHEADER* lpHeader)
{
    if (!hEMF)
        return 0;
    if (!lpHeader)
        return sizeof(ENHMETAHEADER);
    UINT n = nSize < sizeof(ENHMETAHEADER) ? nSize : UINT(sizeof(ENHMETAHEADER));
    std::memcpy(lpHeader, hEMF->bytes.data(), n);
    return n;
}

HENHMETAFILE CopyEnhMetaFile(HENHMETAFILE hEMF, LPCTSTR lpszFile)
{
    if (!hEMF)
        return nullptr;
    if (lpszFile && !WriteFileBytes(lpszFile, hEMF->bytes))
        return nullptr;
    return MakeEnhMetaFileHandle(hEMF->bytes);
}

BOOL DeleteEnhMetaFile(HENHMETAFILE hEMF)
{
    if (!hEMF)
        return FALSE;
    delete hEMF;
    return TRUE;
}
