#include "Libraries/WindowsObjects/MetafileHandles.h"

#include "Libraries/WindowsObjects/SafeSave.h"

#include <cstdio>
#include <cstring>

struct GdiMetafileData {
    std::vector<BYTE> bytes;
};

struct GdiEnhMetafileData {
    std::vector<BYTE> bytes;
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

// The metafile's length is its header's size field; the records must
// fill it up to the end record, each at least 3 words long.
static size_t MetaFileLength(const BYTE* p, size_t n)
{
    if (!p || n < sizeof(METAHEADER))
        return 0;
    METAHEADER h;
    std::memcpy(&h, p, sizeof h);
    if ((h.mtType != 1 && h.mtType != 2) || (h.mtVersion != 0x0100 && h.mtVersion != 0x0300))
        return 0;
    uint64_t headerBytes = uint64_t(h.mtHeaderSize) * 2;
    uint64_t total = uint64_t(h.mtSize) * 2;
    if (headerBytes < sizeof(METAHEADER) || total < headerBytes || total > n || total > kMaxMetafileBytes)
        return 0;
    uint64_t pos = headerBytes;
    while (total - pos >= 6) {
        uint64_t size = uint64_t(Read32(p + pos)) * 2;
        uint16_t function = Read16(p + pos + 4);
        if (size < 6 || size > total - pos)
            return 0;
        pos += size;
        if (function == 0)
            break;
    }
    return size_t(total);
}

bool IsValidMetaFileBytes(const BYTE* p, size_t n)
{
    return MetaFileLength(p, n) != 0;
}

bool IsValidEnhMetaFileBytes(const BYTE* p, size_t n)
{
    if (!p || n < sizeof(ENHMETAHEADER) || n > kMaxMetafileBytes)
        return false;
    ENHMETAHEADER h;
    std::memcpy(&h, p, sizeof h);
    if (h.iType != 1 || h.dSignature != ENHMETA_SIGNATURE || h.nSize < sizeof h || h.nSize > n ||
        h.nBytes < h.nSize || h.nBytes > n)
        return false;
    uint64_t pos = 0;
    const uint64_t total = h.nBytes;
    while (total - pos >= 8) {
        uint32_t type = Read32(p + pos);
        uint64_t size = Read32(p + pos + 4);
        if (size < 8 || (size & 3) || size > total - pos)
            return false;
        pos += size;
        if (type == 14)  // end of file
            break;
    }
    return true;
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

HMETAFILE SetMetaFileBitsEx(UINT nSize, const BYTE* lpData)
{
    size_t length = MetaFileLength(lpData, nSize);
    if (!length)
        return nullptr;
    return MakeMetaFileHandle(std::vector<BYTE>(lpData, lpData + length));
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
    if (!IsValidEnhMetaFileBytes(lpData, nSize))
        return nullptr;
    ENHMETAHEADER h;
    std::memcpy(&h, lpData, sizeof h);
    return MakeEnhMetaFileHandle(std::vector<BYTE>(lpData, lpData + h.nBytes));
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
