// The compressed document body of older native files: one record whose bytes
// expand to an archive holding the document's class record and its body.
// The compressors are kept as the classes those files were written with.
#pragma once

#include <memory>

#include "platform/framework/Object.h"
#include "platform/framework/WinTypes.h"

class COldCompressor : public CObject {
    DECLARE_DYNAMIC(COldCompressor)
public:
    ~COldCompressor() override = default;

    // Both return a new malloc'd buffer that the caller frees, or null.
    // Compress replaces `length` by the compressed size (0 on failure).
    virtual BYTE* Compress(const BYTE* source, UINT& length) = 0;
    virtual BYTE* Expand(const BYTE* source, UINT sourceLength, UINT expandedLength) = 0;

    int GetMethod() const { return m_nMethod; }
    int GetLevel() const { return m_nLevel; }

protected:
    COldCompressor(int method, int level) : m_nMethod(method), m_nLevel(level) {}

    int m_nMethod;
    int m_nLevel;
};

// Copies the bytes.
class COldCompressorNone : public COldCompressor {
    DECLARE_DYNAMIC(COldCompressorNone)
public:
    COldCompressorNone() : COldCompressor(1, 1) {}
    BYTE* Compress(const BYTE* source, UINT& length) override;
    // Only a copy of the same size.
    BYTE* Expand(const BYTE* source, UINT sourceLength, UINT expandedLength) override;
};

class COldCompressorZLib : public COldCompressor {
    DECLARE_DYNAMIC(COldCompressorZLib)
public:
    explicit COldCompressorZLib(int level) : COldCompressor(3, level) {}
    BYTE* Compress(const BYTE* source, UINT& length) override;
    // Null unless the data inflates to exactly expandedLength bytes.
    BYTE* Expand(const BYTE* source, UINT sourceLength, UINT expandedLength) override;

    // The deflate level of a level code: 2 -> 5, 3..11 -> 1..9, others 0.
    static int ZLibLevel(int levelCode);
};

// Method 1 or level 1: the copying compressor; methods 2 and 3: deflate with
// the level code; null for any other method.
std::unique_ptr<COldCompressor> CreateOldCompressor(int method, int level);

class COldCompressed : public CObject {
    DECLARE_SERIAL(COldCompressed)
public:
    COldCompressed() = default;
    ~COldCompressed() override;
    COldCompressed(const COldCompressed&) = delete;
    COldCompressed& operator=(const COldCompressed&) = delete;

    // Record: int32 version (10), int32 expanded size, int32 compressed size
    // n, n bytes, 16-bit method, 16-bit level. Sizes are checked against the
    // archive and kMaxExpandedSize before anything is allocated.
    void Serialize(CArchive& ar) override;

    void Clear();

    // Expands the body into the document (its class record, then its
    // Serialize). False when the record holds nothing. Damaged data (an
    // unknown method, sizes that cannot match, bytes that do not expand, a
    // body that does not read) throws a CArchiveException.
    bool LoadInto(CObject* document);

    // The record of the document's class record and body, compressed with
    // (method, level). Throws when it cannot be made.
    void SaveFrom(CObject* document, int method, int level);

    const BYTE* GetData() const { return m_pData; }
    int GetCompressedSize() const { return m_nCompressedSize; }
    int GetUncompressedSize() const { return m_nUncompressedSize; }
    int GetMethod() const { return m_nMethod; }
    int GetLevel() const { return m_nLevel; }

    // Largest expanded body accepted.
    static constexpr int kMaxExpandedSize = 1 << 30;

private:
    BYTE* m_pData = nullptr;
    int m_nCompressedSize = 0;
    int m_nUncompressedSize = 0;
    int m_nMethod = 0;
    int m_nLevel = 0;
};
