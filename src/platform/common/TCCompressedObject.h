// An object kept as its archived bytes, compressed: undo steps shrink their
// events this way while idle and expand them again when they are applied.
//
// The bytes are deflated in independent pieces of kPieceBytes, so that the
// pieces of a photo-sized layer compress and expand on every core, and so
// that a compression can run away from the user-interface thread: Prepare
// archives the object (blocks its writers share are only referenced, not
// copied), Pending::Run compresses on any thread, Finish takes the result.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/framework/File.h"
#include "platform/framework/Object.h"
#include "platform/framework/WinTypes.h"

class CArchive;

// The file an object is archived into for compression. Writers of large
// blocks that never change once made hand them over with WriteShared (the
// file keeps a reference instead of a copy); everything else is copied.
class TCSharedBytesFile : public CFile {
public:
    struct Piece {
        std::shared_ptr<const BYTE[]> keep;  // holds the bytes alive
        const BYTE* data = nullptr;
        size_t size = 0;
    };

    TCSharedBytesFile() = default;
    ~TCSharedBytesFile() override;

    void Write(const void* lpBuf, UINT nCount) override;
    void WriteShared(std::shared_ptr<const BYTE[]> block, size_t size);
    UINT Read(void*, UINT) override { return 0; }
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    ULONGLONG GetPosition() const override { return m_nSize; }
    ULONGLONG GetLength() const override { return m_nSize; }
    void SetLength(ULONGLONG) override;
    void Flush() override {}
    void Close() override {}
    void Abort() override {}

    // The bytes written, in order; the last copied piece is closed first.
    std::vector<Piece> TakePieces();
    size_t GetSize() const { return m_nSize; }

    // Writes the block to the archive: as a shared block when the archive
    // stores into a TCSharedBytesFile, as plain bytes otherwise.
    static void WriteBlock(CArchive& ar, const std::shared_ptr<const BYTE[]>& block, UINT size);
    // Reads a block that stays as it is: a part of the expanded bytes when
    // the archive loads from a compressed object, a new block otherwise.
    // Throws a CArchiveException when fewer bytes remain.
    static std::shared_ptr<BYTE[]> ReadBlock(CArchive& ar, UINT size);

private:
    void CloseOwnPiece();

    std::vector<Piece> m_pieces;
    std::vector<BYTE> m_own;  // copied bytes not yet made a piece
    size_t m_nSize = 0;
};

class TCCompressedObject : public CObject {
    DECLARE_SERIAL(TCCompressedObject)
public:
    // Methods: 1 keeps the bytes as they are, 2 and 3 deflate. Levels 3 to 11
    // are the compression levels 1 to 9 (2 and below store plainly).
    enum { methodNone = 1, methodZLib = 3 };
    // Bytes deflated on their own (each piece a zlib stream, checked on
    // expansion).
    static constexpr size_t kPieceBytes = size_t(256) << 10;

    // An object's archived bytes on their way to compression. Run touches
    // only what the pending holds, so any thread may run it; the object it
    // came from may change or go meanwhile.
    class Pending {
    public:
        ~Pending();
        // Bytes archived.
        size_t GetSize() const { return m_nSize; }
        // Compresses every piece (on every core); false when cancel was set
        // before the end. Throws CMemoryException when memory runs out.
        bool Run(const std::atomic<bool>* cancel = nullptr);
        bool IsDone() const { return m_bDone; }

    private:
        friend class TCCompressedObject;
        Pending() = default;
        // Copies the bytes [at, at + count) of the archive into out.
        void Gather(size_t at, size_t count, BYTE* out) const;

        bool m_bDeflate = false;
        int m_nDeflateLevel = 0;
        std::vector<TCSharedBytesFile::Piece> m_pieces;
        std::vector<size_t> m_starts;  // offset of each piece
        size_t m_nSize = 0;
        std::vector<BYTE> m_data;  // the result, as the object keeps it
        bool m_bDone = false;
    };

    TCCompressedObject(int method = methodZLib, int level = 8);
    ~TCCompressedObject() override;

    // Archives the object (as an object record, with `document` as the
    // archive's document) and keeps the bytes compressed. Throws on failure.
    void Compress(const CObject* object, CObject* document);
    // The first half of Compress: archives the object now. Throws on
    // failure (a CArchiveException when it is too large).
    std::unique_ptr<Pending> Prepare(const CObject* object, CObject* document) const;
    // The second half: takes the bytes of a pending that ran to its end.
    void Finish(Pending& pending);
    // A new copy of the object, or null when nothing is held. Damaged bytes
    // throw a CArchiveException.
    CObject* Expand(CObject* document) const;

    bool IsEmpty() const { return m_nExpandedSize == 0; }
    int GetMethod() const { return m_nMethod; }
    int GetLevel() const { return m_nLevel; }
    UINT GetCompressedSize() const { return UINT(m_data.size()); }
    UINT GetExpandedSize() const { return m_nExpandedSize; }

    // Stored: version, method, level, expanded size, compressed size, bytes.
    // From version 2 the bytes are the piece size, the piece count, each
    // piece's compressed size and the pieces; version 1 held one zlib
    // stream.
    void Serialize(CArchive& ar) override;

    // Largest object held (its archived bytes).
    static constexpr UINT kMaxExpandedSize = 0x7FFFFFFFu;

    // Deflate cannot expand more than about 1032 to 1: a larger stated size
    // comes from damaged bytes and must not be allocated.
    static constexpr bool CanInflateTo(uint64_t compressedSize, uint64_t expandedSize)
    {
        return expandedSize <= (compressedSize + 64) * 1032;
    }

private:
    bool Deflates() const;
    // The archived bytes back from the stored form.
    std::unique_ptr<BYTE[]> Inflate() const;

    int m_nMethod;
    int m_nLevel;
    int m_nVersion = 2;
    UINT m_nExpandedSize = 0;
    std::vector<BYTE> m_data;
};
