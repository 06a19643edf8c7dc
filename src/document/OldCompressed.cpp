/*
 * Packs a document into one compressed record and unpacks it again. Saving runs SaveFrom, which
 * serializes the document into memory and compresses the bytes, and then Serialize, which writes
 * the record out; loading runs Serialize first and LoadInto second. The method and level codes
 * kept in the record pick the compressor through CreateOldCompressor. The buffers come from malloc
 * and are released with free, so new and delete must not be mixed in.
 */
#include "document/OldCompressed.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/framework/Archive.h"
#include "platform/framework/MemFile.h"

IMPLEMENT_DYNAMIC(COldCompressor, CObject)
IMPLEMENT_DYNAMIC(COldCompressorNone, COldCompressor)
IMPLEMENT_DYNAMIC(COldCompressorZLib, COldCompressor)
IMPLEMENT_SERIAL(COldCompressed, CObject, 10 | VERSIONABLE_SCHEMA)

namespace {

BYTE* CopyBytes(const BYTE* source, UINT length)
{
    if (!source || length == 0)
        return nullptr;
    BYTE* copy = static_cast<BYTE*>(std::malloc(length));
    if (copy)
        std::memcpy(copy, source, length);
    return copy;
}

// Deflate never expands beyond about 1032 to 1, so a larger claim is damage.
bool PlausibleExpansion(long long compressed, long long expanded)
{
    // The 64 spare bytes leave room for tiny inputs: 10 compressed bytes may claim up to 10394,
    // and 100 up to 103364. The long long arguments keep the product from overflowing.
    return expanded <= compressed * 1033 + 64;
}

}  // namespace

BYTE* COldCompressorNone::Compress(const BYTE* source, UINT& length)
{
    BYTE* copy = CopyBytes(source, length);
    if (!copy)
        length = 0;
    return copy;
}

BYTE* COldCompressorNone::Expand(const BYTE* source, UINT sourceLength, UINT expandedLength)
{
    return sourceLength == expandedLength ? CopyBytes(source, sourceLength) : nullptr;
}

int COldCompressorZLib::ZLibLevel(int levelCode)
{
    if (levelCode == 2)
        return 5;
    if (levelCode >= 3 && levelCode <= 11)
        return levelCode - 2;
    // Level 0 makes zlib store the data uncompressed, so an unknown code still gives a stream that
    // Expand can read.
    return 0;
}

BYTE* COldCompressorZLib::Compress(const BYTE* source, UINT& length)
{
    if (!source || length == 0) {
        length = 0;
        return nullptr;
    }
    // Data that does not shrink comes out slightly larger, hence the margin: 1000 bytes get a
    // buffer of 1132. compress2 takes the capacity in and puts the real size back into it.
    uLongf capacity = uLongf(length * 11u / 10u + 32u);
    BYTE* out = static_cast<BYTE*>(std::malloc(capacity));
    if (!out || compress2(out, &capacity, source, length, ZLibLevel(m_nLevel)) != Z_OK) {
        std::free(out);
        length = 0;
        return nullptr;
    }
    length = UINT(capacity);
    // A failed realloc leaves the old block valid, so the larger buffer is then returned as it is.
    BYTE* shrunk = static_cast<BYTE*>(std::realloc(out, capacity ? capacity : 1));
    return shrunk ? shrunk : out;
}

BYTE* COldCompressorZLib::Expand(const BYTE* source, UINT sourceLength, UINT expandedLength)
{
    if (!source || sourceLength == 0 || expandedLength == 0)
        return nullptr;
    BYTE* out = static_cast<BYTE*>(std::malloc(expandedLength));
    if (!out)
        return nullptr;
    uLongf produced = expandedLength;
    // A stream longer than the buffer fails in uncompress; a shorter one succeeds with fewer
    // bytes, which the second test catches.
    if (uncompress(out, &produced, source, sourceLength) != Z_OK || produced != expandedLength) {
        std::free(out);
        return nullptr;
    }
    return out;
}

std::unique_ptr<COldCompressor> CreateOldCompressor(int method, int level)
{
    // Level 1 overrides the method, so (3, 1) also copies; this test must stay ahead of the
    // deflate one.
    if (method == 1 || level == 1)
        return std::unique_ptr<COldCompressor>(new (std::nothrow) COldCompressorNone);
    if (method == 2 || method == 3)
        return std::unique_ptr<COldCompressor>(new (std::nothrow) COldCompressorZLib(level));
    return nullptr;
}

COldCompressed::~COldCompressed() { Clear(); }

void COldCompressed::Clear()
{
    std::free(m_pData);
    m_pData = nullptr;
    m_nCompressedSize = 0;
    m_nUncompressedSize = 0;
}

void COldCompressed::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int(10) << m_nUncompressedSize << m_nCompressedSize;
        if (m_nCompressedSize > 0)
            ar.Write(m_pData, UINT(m_nCompressedSize));
        ar << WORD(m_nMethod) << WORD(m_nLevel);
        return;
    }
    int version = 0, uncompressed = 0, compressed = 0;
    ar >> version >> uncompressed >> compressed;
    Clear();
    if (uncompressed < 0 || compressed < 0 || uncompressed > kMaxExpandedSize)
        ar.ThrowException(CArchiveException::badIndex);
    // The bytes and the two 16-bit codes must still be there.
    ar.EnsureAvailable(ULONGLONG(compressed) + 4);
    if (compressed > 0) {
        m_pData = static_cast<BYTE*>(std::malloc(size_t(compressed)));
        if (!m_pData)
            AfxThrowMemoryException();
        ar.Read(m_pData, UINT(compressed));
    }
    // Set after the read: if that throws, both sizes are still 0 from Clear and LoadInto finds
    // nothing to expand.
    m_nCompressedSize = compressed;
    m_nUncompressedSize = uncompressed;
    WORD method = 0, level = 0;
    ar >> method >> level;
    m_nMethod = method;
    m_nLevel = level;
}

bool COldCompressed::LoadInto(CObject* document)
{
    if (!m_pData || m_nCompressedSize == 0 || m_nUncompressedSize == 0 || !document)
        return false;
    std::unique_ptr<COldCompressor> compressor = CreateOldCompressor(m_nMethod, m_nLevel);
    if (!compressor)
        AfxThrowArchiveException(CArchiveException::badSchema);
    if (m_nUncompressedSize > kMaxExpandedSize || !PlausibleExpansion(m_nCompressedSize, m_nUncompressedSize))
        AfxThrowArchiveException(CArchiveException::badIndex);
    BYTE* expanded = compressor->Expand(m_pData, UINT(m_nCompressedSize), UINT(m_nUncompressedSize));
    if (!expanded)
        AfxThrowArchiveException(CArchiveException::genericException);
    // The file takes the malloc'd buffer over and frees it.
    CMemFile file(expanded, UINT(m_nUncompressedSize), 1024);
    CArchive ar(&file, CArchive::load, 4096);
    ar.m_pDocument = document;
    ar.ReadClass(document->GetRuntimeClass());
    // This reads straight into the caller's document, so a throw here can leave it partly filled.
    document->Serialize(ar);
    ar.Close();
    return true;
}

void COldCompressed::SaveFrom(CObject* document, int method, int level)
{
    Clear();
    std::unique_ptr<COldCompressor> compressor = CreateOldCompressor(method, level);
    if (!compressor || !document)
        AfxThrowArchiveException(CArchiveException::badSchema);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.m_pDocument = document;
        ar.WriteClass(document->GetRuntimeClass());
        document->Serialize(ar);
        // Closing flushes the archive's buffer into the file; the bytes must not be fetched before
        // that.
        ar.Close();
    }
    const std::vector<BYTE> body = file.GetBytes();
    if (body.size() > size_t(kMaxExpandedSize))
        AfxThrowMemoryException();
    UINT length = UINT(body.size());
    m_pData = compressor->Compress(body.data(), length);
    if (!m_pData)
        AfxThrowMemoryException();
    m_nCompressedSize = int(length);
    m_nUncompressedSize = int(body.size());
    // The codes come from the compressor, not the arguments: a request for (2, 7) is recorded as
    // (3, 7), and (3, 1) as (1, 1).
    m_nMethod = compressor->GetMethod();
    m_nLevel = compressor->GetLevel();
}
