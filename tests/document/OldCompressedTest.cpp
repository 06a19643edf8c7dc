/*
 * Saves objects into COldCompressed records and checks what comes back, along with the compressors
 * that do the packing. A small serializable document is packed with SaveFrom, written through a
 * CArchive over a CMemFile, read into a second record and unpacked with LoadInto. Records
 * assembled by hand supply sizes, methods and bytes that do not fit together. Refusal is expected
 * at two stages: impossible sizes throw while the record itself is read, other damage only when
 * the body is unpacked.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "document/OldCompressed.h"
#include "platform/framework/Archive.h"
#include "platform/framework/MemFile.h"

// Stands for the document whose body the record holds.
class COldBodyDoc : public CObject {
    DECLARE_SERIAL(COldBodyDoc)
public:
    int width = 0;
    std::vector<int> rows;

    // Loading reads in the order storing wrote: width, row count, then the rows.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << width << int(rows.size());
            for (int r : rows)
                ar << r;
        } else {
            int n = 0;
            ar >> width >> n;
            // Must come before the resize, because n comes from the stream and decides how much is
            // allocated. A negative n turns into a huge ULONGLONG here. 4 is the size of one
            // stored row.
            ar.EnsureAvailable(ULONGLONG(n), 4);
            rows.resize(size_t(n));
            for (int& r : rows)
                ar >> r;
        }
    }
};
IMPLEMENT_SERIAL(COldBodyDoc, CObject, 1)

namespace {

std::vector<BYTE> Store(COldCompressed& record)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    record.Serialize(ar);
    // Closing flushes what the archive still buffers, so it has to precede GetBytes.
    ar.Close();
    return file.GetBytes();
}

// Takes the bytes by value because CMemFile wants a writable pointer, and the copy outlives the
// archive that reads it. What Serialize throws reaches the caller.
void Load(COldCompressed& record, std::vector<BYTE> bytes)
{
    CMemFile file(bytes.data(), UINT(bytes.size()), 0);
    CArchive ar(&file, CArchive::load);
    record.Serialize(ar);
}

// A record written by hand: version, sizes, bytes, method, level.
std::vector<BYTE> Record(int uncompressed, const std::vector<BYTE>& data, WORD method, WORD level)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    // The third number is the true length of data; a test that needs a false one has to patch it
    // afterwards, at byte 8.
    ar << int(10) << uncompressed << int(data.size());
    ar.Write(data.data(), UINT(data.size()));
    ar << method << level;
    ar.Close();
    return file.GetBytes();
}

COldBodyDoc SampleDoc()
{
    COldBodyDoc doc;
    doc.width = 320;
    // The short repeating pattern packs well, which the size check in the round trip relies on.
    for (int i = 0; i < 2000; ++i)
        doc.rows.push_back(i % 13);
    return doc;
}

TEST(OldCompressedTest, LevelCodesAndCompressors)
{
    // Pairs of code and zlib level. Codes 3 to 11 give the code less 2, so 10 gives 8; code 2
    // gives 5, and codes outside 2 to 11 give 0.
    const int expected[][2] = {{0, 0}, {1, 0}, {2, 5}, {3, 1}, {4, 2}, {7, 5}, {10, 8}, {11, 9}, {12, 0}, {-1, 0}};
    for (const auto& [code, level] : expected)
        EXPECT_EQ(COldCompressorZLib::ZLibLevel(code), level) << code;

    // none expects the plain copy compressor, exists expects a compressor at all. Method 2 depends
    // on its level: level 1 gives the plain copy, level 0 a real compressor.
    struct Case {
        int method, level;
        bool none;
        bool exists;
    } cases[] = {{1, 5, true, true}, {2, 1, true, true}, {2, 0, false, true}, {3, 11, false, true},
                 {0, 5, false, false}, {4, 5, false, false}};
    for (const Case& c : cases) {
        auto compressor = CreateOldCompressor(c.method, c.level);
        ASSERT_EQ(compressor != nullptr, c.exists) << c.method << "/" << c.level;
        if (!compressor)
            continue;
        EXPECT_EQ(dynamic_cast<COldCompressorNone*>(compressor.get()) != nullptr, c.none);
        // A compressor reports what it resolved to, not what was asked for: method 2 at level 0
        // reports method 3, and method 1 at level 5 reports level 1.
        EXPECT_EQ(compressor->GetMethod(), c.none ? 1 : 3);
        EXPECT_EQ(compressor->GetLevel(), c.none ? 1 : c.level);
    }
}

TEST(OldCompressedTest, RecordRoundTripLoadsTheBody)
{
    for (int method : {1, 3}) {
        COldBodyDoc doc = SampleDoc();
        COldCompressed record;
        record.SaveFrom(&doc, method, 9);
        if (method == 3) {
            EXPECT_LT(record.GetCompressedSize(), record.GetUncompressedSize() / 4);
        }

        std::vector<BYTE> bytes = Store(record);
        int head[3];
        std::memcpy(head, bytes.data(), sizeof head);
        EXPECT_EQ(head[0], 10);
        EXPECT_EQ(head[1], record.GetUncompressedSize());
        EXPECT_EQ(head[2], record.GetCompressedSize());
        // Three ints make the 12 bytes in front, the two WORDs for method and level the 4 behind.
        ASSERT_EQ(bytes.size(), 12u + size_t(record.GetCompressedSize()) + 4u);

        COldCompressed read;
        Load(read, bytes);
        EXPECT_EQ(read.GetMethod(), method);
        COldBodyDoc loaded;
        EXPECT_TRUE(read.LoadInto(&loaded));
        EXPECT_EQ(loaded.width, 320);
        EXPECT_EQ(loaded.rows, doc.rows);
    }
}

TEST(OldCompressedTest, PlainCopyNeedsEqualSizes)
{
    COldBodyDoc doc = SampleDoc();
    COldCompressed plain;
    plain.SaveFrom(&doc, 1, 1);
    // Method 1 stores the body uncompressed, so these bytes can go into handmade records as they
    // are.
    std::vector<BYTE> body(plain.GetData(), plain.GetData() + plain.GetCompressedSize());

    COldCompressed equal;
    Load(equal, Record(int(body.size()), body, 1, 7));
    COldBodyDoc loaded;
    EXPECT_TRUE(equal.LoadInto(&loaded));
    EXPECT_EQ(loaded.rows.size(), 2000u);

    COldCompressed unequal;
    // One byte more is claimed than is there. Reading the record still succeeds; only LoadInto
    // compares the sizes.
    Load(unequal, Record(int(body.size()) + 1, body, 1, 7));
    EXPECT_THROW(unequal.LoadInto(&loaded), CArchiveException);
}

TEST(OldCompressedTest, EmptyOrDamagedRecords)
{
    COldBodyDoc doc = SampleDoc();
    COldCompressed good;
    good.SaveFrom(&doc, 3, 6);
    std::vector<BYTE> data(good.GetData(), good.GetData() + good.GetCompressedSize());
    COldBodyDoc target;

    // Nothing stored: nothing loaded.
    COldCompressed empty;
    // Either size being zero counts as empty, even with data present, and gives FALSE instead of
    // an exception.
    Load(empty, Record(0, data, 3, 6));
    EXPECT_FALSE(empty.LoadInto(&target));
    Load(empty, Record(100, {}, 3, 6));
    EXPECT_FALSE(empty.LoadInto(&target));

    std::vector<BYTE> flipped = data;
    // XOR with a nonzero value is certain to change the byte.
    flipped[flipped.size() / 2] ^= 0x5A;
    std::vector<BYTE> cut(data.begin(), data.begin() + long(data.size() / 2));
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
    } damaged[] = {
        {"unknown method", Record(good.GetUncompressedSize(), data, 9, 6)},
        {"corrupt bytes", Record(good.GetUncompressedSize(), flipped, 3, 6)},
        {"truncated bytes", Record(good.GetUncompressedSize(), cut, 3, 6)},
        {"size too small", Record(good.GetUncompressedSize() - 1, data, 3, 6)},
        {"size implausible", Record(0x3FFFFFFF, data, 3, 6)},
    };
    for (const Case& c : damaged) {
        COldCompressed record;
        // Stands outside the expectation on purpose: each of these records has to read without
        // throwing, even the one claiming 0x3FFFFFFF bytes, and fail only in LoadInto.
        Load(record, c.bytes);
        EXPECT_THROW(record.LoadInto(&target), CArchiveException) << c.what;
    }

    // Sizes the stream cannot hold are refused before allocating.
    for (const auto& bytes : {Record(-5, data, 3, 6), Record(0x7FFFFFFF, data, 3, 6)}) {
        COldCompressed record;
        EXPECT_THROW(Load(record, bytes), CArchiveException);
    }
    std::vector<BYTE> lying = Record(100, data, 3, 6);
    const int huge = 0x7FFFFFF0;
    // Offset 8 is the compressed size, after version and uncompressed size. It now claims far more
    // bytes than follow.
    std::memcpy(lying.data() + 8, &huge, 4);
    COldCompressed record;
    EXPECT_THROW(Load(record, lying), CArchiveException);
    // A refused record must not be left holding a buffer.
    EXPECT_EQ(record.GetData(), nullptr);
}

TEST(OldCompressedTest, BodyOfAnotherClassIsRefused)
{
    COldBodyDoc doc = SampleDoc();
    COldCompressed record;
    record.SaveFrom(&doc, 3, 6);
    // CMemFile is a CObject too, so the call compiles and the mismatch can only be caught at run
    // time.
    CMemFile other;  // not a COldBodyDoc
    EXPECT_THROW(record.LoadInto(&other), CArchiveException);
}

}  // namespace
