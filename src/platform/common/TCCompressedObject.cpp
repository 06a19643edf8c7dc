/*
 * Archives an object into memory, compresses the bytes in separate pieces and rebuilds the object
 * from them. Prepare writes the object through a CArchive into a TCSharedBytesFile, whose list of
 * pieces moves into a Pending; Run deflates that on several threads, and Finish moves the result
 * into the TCCompressedObject. Expand goes the other way: Inflate restores one contiguous buffer,
 * and a SharedMemFile over it feeds the loading archive. Large blocks can pass through both
 * directions without a copy by sharing ownership of the memory, so such a block must not change
 * while a Pending still refers to it.
 */
#include "platform/common/TCCompressedObject.h"

#include <libdeflate.h>
#include <omp.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/framework/Archive.h"
#include "platform/framework/Exception.h"
#include "platform/framework/MemFile.h"

IMPLEMENT_SERIAL(TCCompressedObject, CObject, 1)

namespace {

// Writes in the machine's own byte order, so the piece table is only readable on machines of the
// same order.
void PutU32(BYTE* at, uint32_t value)
{
    std::memcpy(at, &value, 4);
}

uint32_t GetU32(const BYTE* at)
{
    uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

// Levels 1-9 onto the fast half of libdeflate's scale: it compresses better
// than zlib at each of them, and the user waits for none of it.
int DeflateLevel(int level)
{
    // Level 3 gives 1, the default level 8 gives d = 6 and 1 + 25 / 8 = 4, and level 11 gives 1 +
    // 40 / 8 = 6. Levels outside 3 to 11 are clamped to the ends.
    const int d = std::clamp(level - 2, 1, 9);
    return 1 + (d - 1) * 5 / 8;
}

// A piece's bytes gathered for the compressor.
struct Buffer {
    std::unique_ptr<BYTE[]> bytes;
    // Made with nothrow because an exception must not leave the parallel region where Run creates
    // it; Run tests for null instead.
    explicit Buffer(size_t size) : bytes(new (std::nothrow) BYTE[size]) {}
};

// The expanded bytes of a compressed object as a file. Blocks read through
// TCSharedBytesFile::ReadBlock share the bytes instead of copying them.
class SharedMemFile : public CMemFile {
public:
    // The base class is initialised first, so bytes.get() is read before the pointer is moved into
    // m_bytes.
    SharedMemFile(std::shared_ptr<BYTE[]> bytes, UINT size) : CMemFile(bytes.get(), size, 0), m_bytes(std::move(bytes))
    {
    }
    std::shared_ptr<BYTE[]> Take(UINT size)
    {
        const ULONGLONG at = GetPosition();
        if (at + size > GetLength())
            AfxThrowArchiveException(CArchiveException::endOfFile);
        Seek(LONGLONG(size), current);
        // Points into the buffer but shares ownership of all of it: one small block still in use
        // keeps the whole expanded buffer alive after the file is gone.
        return std::shared_ptr<BYTE[]>(m_bytes, m_bytes.get() + at);
    }

private:
    std::shared_ptr<BYTE[]> m_bytes;
};

}  // namespace

// --- TCSharedBytesFile

TCSharedBytesFile::~TCSharedBytesFile() = default;

void TCSharedBytesFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    const auto* p = static_cast<const BYTE*>(lpBuf);
    m_own.insert(m_own.end(), p, p + nCount);
    m_nSize += nCount;
}

void TCSharedBytesFile::WriteShared(std::shared_ptr<const BYTE[]> block, size_t size)
{
    if (size == 0)
        return;
    // Bytes copied earlier must become a piece first, or they would end up behind this block.
    CloseOwnPiece();
    Piece piece;
    piece.data = block.get();
    piece.keep = std::move(block);
    piece.size = size;
    m_pieces.push_back(std::move(piece));
    m_nSize += size;
}

void TCSharedBytesFile::CloseOwnPiece()
{
    if (m_own.empty())
        return;
    // Moving the vector keeps its buffer in place, so nothing is copied. The keep pointer made
    // below aliases that buffer while owning the vector, which gives copied and shared pieces the
    // same type.
    auto owned = std::make_shared<std::vector<BYTE>>(std::move(m_own));
    m_own.clear();
    Piece piece;
    piece.data = owned->data();
    piece.size = owned->size();
    piece.keep = std::shared_ptr<const BYTE[]>(owned, owned->data());
    m_pieces.push_back(std::move(piece));
}

std::vector<TCSharedBytesFile::Piece> TCSharedBytesFile::TakePieces()
{
    CloseOwnPiece();
    m_nSize = 0;
    return std::move(m_pieces);
}

ULONGLONG TCSharedBytesFile::Seek(LONGLONG lOff, UINT nFrom)
{
    // Written front to back only.
    const LONGLONG base = nFrom == begin ? 0 : LONGLONG(m_nSize);
    // Only a seek to the present end passes: with 100 bytes written, offset 100 from begin or
    // offset 0 from elsewhere. Anything else would need pieces already closed to be rewritten.
    if (base + lOff != LONGLONG(m_nSize))
        AfxThrowFileException(CFileException::badSeek);
    return m_nSize;
}

void TCSharedBytesFile::SetLength(ULONGLONG dwNewLen)
{
    if (dwNewLen != m_nSize)
        AfxThrowFileException(CFileException::badSeek);
}

void TCSharedBytesFile::WriteBlock(CArchive& ar, const std::shared_ptr<const BYTE[]>& block, UINT size)
{
    if (auto* file = dynamic_cast<TCSharedBytesFile*>(ar.GetFile())) {
        // Bytes still in the archive's buffer belong before the block, so they must reach the file
        // first.
        ar.Flush();
        file->WriteShared(block, size);
    } else {
        ar.Write(block.get(), size);
    }
}

std::shared_ptr<BYTE[]> TCSharedBytesFile::ReadBlock(CArchive& ar, UINT size)
{
    if (auto* file = dynamic_cast<SharedMemFile*>(ar.GetFile())) {
        // Hands back what the archive read ahead, so the file stands here.
        ar.Flush();
        return file->Take(size);
    }
    ar.EnsureAvailable(size);
    std::shared_ptr<BYTE[]> block(new BYTE[size]);
    if (ar.Read(block.get(), size) != size)
        AfxThrowArchiveException(CArchiveException::endOfFile);
    return block;
}

// --- Pending

TCCompressedObject::Pending::~Pending() = default;

void TCCompressedObject::Pending::Gather(size_t at, size_t count, BYTE* out) const
{
    // Finds the last piece that starts at or before the offset. With starts 0, 100 and 300, offset
    // 150 gives index 1 and 50 bytes into that piece. Empty writes never make a piece, so the
    // starts strictly increase and each pass of the loop copies something.
    size_t i = size_t(std::upper_bound(m_starts.begin(), m_starts.end(), at) - m_starts.begin()) - 1;
    while (count > 0) {
        const TCSharedBytesFile::Piece& piece = m_pieces[i];
        const size_t from = at - m_starts[i];
        const size_t n = std::min(count, piece.size - from);
        std::memcpy(out, piece.data + from, n);
        out += n;
        at += n;
        count -= n;
        ++i;
    }
}

bool TCCompressedObject::Pending::Run(const std::atomic<bool>* cancel)
{
    if (m_bDone)
        return true;
    if (!m_bDeflate) {
        std::vector<BYTE> data(m_nSize);
        Gather(0, m_nSize, data.data());
        m_data = std::move(data);
        m_pieces.clear();
        m_bDone = true;
        return true;
    }
    // Rounds up: 600000 bytes make 3 pieces, the last one 600000 - 524288 = 75712 bytes long. An
    // empty archive makes none, and the result is then just the 8-byte header.
    const int64_t count = int64_t((m_nSize + kPieceBytes - 1) / kPieceBytes);
    std::vector<std::vector<BYTE>> out(static_cast<size_t>(count));
    std::atomic<bool> failed{false};
    std::atomic<bool> stopped{false};
#pragma omp parallel if (count > 1)
    {
        // Each thread has its own compressor and input buffer, since neither can be used by two
        // threads at once.
        libdeflate_compressor* compressor = libdeflate_alloc_compressor(m_nDeflateLevel);
        Buffer in(kPieceBytes);
        if (!compressor || !in.bytes)
            failed = true;
#pragma omp for schedule(dynamic)
        for (int64_t i = 0; i < count; ++i) {
            // An OpenMP loop cannot be left with break, so the remaining turns are skipped. A
            // thread whose own allocation failed sees its flag here and never touches the null
            // pointers.
            if (failed.load(std::memory_order_relaxed) || stopped.load(std::memory_order_relaxed))
                continue;
            if (cancel && cancel->load(std::memory_order_relaxed)) {
                stopped = true;
                continue;
            }
            const size_t at = size_t(i) * kPieceBytes;
            const size_t n = std::min(kPieceBytes, m_nSize - at);
            // An exception must be caught inside the parallel region; it is reported through the
            // flag and thrown again as a memory exception afterwards.
            try {
                Gather(at, n, in.bytes.get());
                std::vector<BYTE>& piece = out[size_t(i)];
                piece.resize(libdeflate_zlib_compress_bound(compressor, n));
                const size_t got = libdeflate_zlib_compress(compressor, in.bytes.get(), n, piece.data(), piece.size());
                if (got == 0)
                    failed = true;
                piece.resize(got);
            } catch (...) {
                failed = true;
            }
        }
        if (compressor)
            libdeflate_free_compressor(compressor);
    }
    if (failed)
        AfxThrowMemoryException();
    // The source pieces are still held and m_bDone is still false, so a cancelled pending can be
    // run again, from the start.
    if (stopped)
        return false;
    // Layout: piece size, count, one 4-byte length per piece, then the streams. Three pieces put
    // the first stream at 8 + 3 * 4 = 20. The order follows the index, whichever thread finished
    // first.
    size_t total = 8 + size_t(count) * 4;
    for (const auto& piece : out)
        total += piece.size();
    std::vector<BYTE> data(total);
    PutU32(data.data(), uint32_t(kPieceBytes));
    PutU32(data.data() + 4, uint32_t(count));
    size_t at = 8 + size_t(count) * 4;
    for (int64_t i = 0; i < count; ++i) {
        const auto& piece = out[size_t(i)];
        PutU32(data.data() + 8 + size_t(i) * 4, uint32_t(piece.size()));
        std::memcpy(data.data() + at, piece.data(), piece.size());
        at += piece.size();
    }
    m_data = std::move(data);
    // The shared blocks are no longer needed.
    m_pieces.clear();
    m_bDone = true;
    return true;
}

// --- TCCompressedObject

TCCompressedObject::TCCompressedObject(int method, int level) : m_nMethod(method), m_nLevel(level) {}

TCCompressedObject::~TCCompressedObject() = default;

// Both Prepare and Inflate rely on this test to tell deflated from plain bytes, so changing it
// would make records stored earlier unreadable.
bool TCCompressedObject::Deflates() const { return (m_nMethod == 2 || m_nMethod == 3) && m_nLevel > 1; }

std::unique_ptr<TCCompressedObject::Pending> TCCompressedObject::Prepare(const CObject* object,
                                                                         CObject* document) const
{
    std::unique_ptr<Pending> pending(new Pending());
    // The settings are copied so that Run never has to look at this object from another thread.
    pending->m_bDeflate = Deflates();
    pending->m_nDeflateLevel = DeflateLevel(m_nLevel);
    if (!object)
        return pending;
    TCSharedBytesFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.m_pDocument = document;
        ar << object;
        ar.Close();
    }
    if (file.GetSize() > kMaxExpandedSize)
        AfxThrowMemoryException();
    // The size must be read before TakePieces, which sets the file's size back to 0.
    pending->m_nSize = file.GetSize();
    pending->m_pieces = file.TakePieces();
    size_t at = 0;
    for (const auto& piece : pending->m_pieces) {
        pending->m_starts.push_back(at);
        at += piece.size;
    }
    return pending;
}

void TCCompressedObject::Finish(Pending& pending)
{
    // Returns at once when the pending has already run; otherwise the compression happens here, on
    // the calling thread's time. The result is moved out, so a pending can be finished only once.
    if (!pending.Run())
        AfxThrowMemoryException();
    m_data = std::move(pending.m_data);
    m_nExpandedSize = UINT(pending.m_nSize);
    m_nVersion = 2;
}

void TCCompressedObject::Compress(const CObject* object, CObject* document)
{
    // Cleared first, so a failure while archiving or compressing leaves this object empty instead
    // of holding the old bytes.
    m_data.clear();
    m_nExpandedSize = 0;
    std::unique_ptr<Pending> pending = Prepare(object, document);
    Finish(*pending);
}

std::unique_ptr<BYTE[]> TCCompressedObject::Inflate() const
{
    const auto damaged = [] { AfxThrowArchiveException(CArchiveException::genericException); };
    // Left unwritten: every byte comes from the stored form, and the pieces
    // fault in their own pages on the cores that expand them.
    std::unique_ptr<BYTE[]> raw(new (std::nothrow) BYTE[m_nExpandedSize]);
    if (!raw)
        AfxThrowMemoryException();
    if (!Deflates()) {
        if (m_data.size() != m_nExpandedSize)
            damaged();
        std::memcpy(raw.get(), m_data.data(), m_data.size());
        return raw;
    }
    if (!CanInflateTo(m_data.size(), m_nExpandedSize))
        damaged();
    // Version 1 data is a single zlib stream without a piece table.
    if (m_nVersion < 2) {
        uLongf size = m_nExpandedSize;
        if (uncompress(raw.get(), &size, m_data.data(), uLong(m_data.size())) != Z_OK || size != m_nExpandedSize)
            damaged();
        return raw;
    }
    // The piece table: piece size, count, each piece's compressed size.
    if (m_data.size() < 8)
        damaged();
    const size_t pieceBytes = GetU32(m_data.data());
    const size_t count = GetU32(m_data.data() + 4);
    // The count must match the expanded size, and its table must fit in the data, before starts is
    // allocated and the table is read.
    if (pieceBytes == 0 || count != (size_t(m_nExpandedSize) + pieceBytes - 1) / pieceBytes ||
        count > (m_data.size() - 8) / 4)
        damaged();
    std::vector<size_t> starts(count + 1);
    starts[0] = 8 + count * 4;
    for (size_t i = 0; i < count; ++i) {
        starts[i + 1] = starts[i] + GetU32(m_data.data() + 8 + i * 4);
        // Checked at each step, so no stream can reach past the end of the data; the test after
        // the loop also refuses leftover bytes.
        if (starts[i + 1] > m_data.size())
            damaged();
    }
    if (starts[count] != m_data.size())
        damaged();
    std::atomic<bool> failed{false};
#pragma omp parallel if (count > 1)
    {
        libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
        if (!decompressor)
            failed = true;
#pragma omp for schedule(dynamic)
        for (int64_t i = 0; i < int64_t(count); ++i) {
            if (failed.load(std::memory_order_relaxed))
                continue;
            const size_t at = size_t(i) * pieceBytes;
            // The expected length is known for each piece, so one that expands to fewer bytes is
            // treated as damaged, and no piece can write into its neighbour's range.
            const size_t n = std::min(pieceBytes, size_t(m_nExpandedSize) - at);
            size_t got = 0;
            if (libdeflate_zlib_decompress(decompressor, m_data.data() + starts[size_t(i)],
                                           starts[size_t(i) + 1] - starts[size_t(i)], raw.get() + at, n,
                                           &got) != LIBDEFLATE_SUCCESS ||
                got != n)
                failed = true;
        }
        if (decompressor)
            libdeflate_free_decompressor(decompressor);
    }
    if (failed)
        damaged();
    return raw;
}

CObject* TCCompressedObject::Expand(CObject* document) const
{
    if (m_nExpandedSize == 0)
        return nullptr;
    // The buffer becomes shared here so that blocks the object takes through ReadBlock can outlive
    // this file.
    SharedMemFile file(std::shared_ptr<BYTE[]>(Inflate().release()), m_nExpandedSize);
    CArchive ar(&file, CArchive::load);
    ar.m_pDocument = document;
    CObject* object = ar.ReadObject(nullptr);
    ar.Close();
    return object;
}

void TCCompressedObject::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The version is written as held: an object loaded as version 1 and not compressed again
        // is stored as version 1, matching its bytes.
        ar << m_nVersion << m_nMethod << m_nLevel << m_nExpandedSize << UINT(m_data.size());
        ar.Write(m_data.data(), UINT(m_data.size()));
        return;
    }
    // Read into locals: a damaged record leaves the object as it was.
    int version = 0, method = 0, level = 0;
    UINT expanded = 0, compressed = 0;
    ar >> version >> method >> level >> expanded >> compressed;
    // The stated sizes are checked before anything is allocated; the contents themselves are only
    // verified when Inflate runs.
    if (expanded > kMaxExpandedSize || !CanInflateTo(compressed, expanded) || version < 1 || version > 2)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    ar.EnsureAvailable(compressed);
    std::vector<BYTE> data(compressed);
    ar.Read(data.data(), compressed);
    m_nVersion = version;
    m_nMethod = method;
    m_nLevel = level;
    m_data = std::move(data);
    m_nExpandedSize = expanded;
}
