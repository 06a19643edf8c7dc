/*
 * Tests the parts stored inside a document file: summary properties, compressed objects and
 * previews. Most tests store a part to bytes, load those bytes into a fresh object and compare the
 * two. Others change chosen bytes first and expect a CArchiveException, either while loading or,
 * for damage inside deflated data, when the object is expanded. Two serializable classes provide
 * the objects to compress, one with many small values and one with a single large shared block.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "ArchiveBytes.h"
#include "platform/common/TCCompressedObject.h"
#include "platform/common/TCFFPreview.h"
#include "platform/common/TCFFSummaryInfo.h"

// A stored object for the compression round trips.
class CCompressTestBlob : public CObject {
    // Expand is not told which class to create, so the class has to be found from the stored data;
    // the serial macros register it for that.
    DECLARE_SERIAL(CCompressTestBlob)
public:
    std::vector<int> values;
    // The document pointer the archive carried, kept to show that the one passed to Expand reaches
    // Serialize.
    CObject* seenDocument = nullptr;

    void Serialize(CArchive& ar) override
    {
        seenDocument = ar.m_pDocument;
        if (ar.IsStoring()) {
            ar << int(values.size());
            for (int v : values)
                ar << v;
        } else {
            int n = 0;
            ar >> n;
            // Checks for n values of 4 bytes each before the vector grows, so a false count is
            // refused without a large allocation.
            ar.EnsureAvailable(ULONGLONG(n), 4);
            values.resize(size_t(n));
            for (int& v : values)
                ar >> v;
        }
    }
};
IMPLEMENT_SERIAL(CCompressTestBlob, CObject, 1)

// A stored object with a large block that never changes once made, as the
// undo differences' tiles are: compression shares it rather than copying.
class CSharedBlockBlob : public CObject {
    DECLARE_SERIAL(CSharedBlockBlob)
public:
    std::shared_ptr<BYTE[]> block;
    UINT size = 0;
    // Stored after the block, so it comes back wrong if the block is read with the wrong length.
    int tail = 0;

    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            // The size goes first because ReadBlock needs it to know how much to take.
            ar << size;
            TCSharedBytesFile::WriteBlock(ar, block, size);
            ar << tail;
        } else {
            ar >> size;
            block = TCSharedBytesFile::ReadBlock(ar, size);
            ar >> tail;
        }
    }
};
IMPLEMENT_SERIAL(CSharedBlockBlob, CObject, 1)

namespace {

TEST(TCFFSummaryInfoTest, UnicodeTextsAndValuesSurviveTheStoredForm)
{
    TCFFSummaryInfo info;
    info.SetTitle("Été à Zürich — 夏.vkp");
    info.SetLastAuthor("Zoë");
    info.SetRevNumber(41);
    info.SetNumberOfPages(1);
    info.SetSaveTime(time_t(1700000000));
    auto* thumb = new TCBitmap(3, 5);
    // Marks the first pixel of the last row, which would turn up elsewhere if rows were stored or
    // read upside down. Its alpha is set to 0xFF so that the colour comes back unblended.
    thumb->GetKitBitmap().Row(4)[1] = 0x77;
    thumb->GetKitBitmap().Row(4)[3] = 0xFF;
    info.SetThumbNail(thumb);

    const std::vector<BYTE> bytes = info.ToBytes();
    TCFFSummaryInfo back;
    back.FromBytes(bytes);
    EXPECT_EQ(back.GetTitle(), "Été à Zürich — 夏.vkp");
    EXPECT_EQ(back.GetLastAuthor(), "Zoë");
    EXPECT_EQ(back.GetRevNumber(), 41);
    EXPECT_EQ(back.GetNumberOfPages(), 1);
    EXPECT_EQ(back.GetSaveTime(), time_t(1700000000));
    ASSERT_NE(back.GetThumbNail(), nullptr);
    EXPECT_EQ(back.GetThumbNail()->GetHeight(), 5);
    EXPECT_EQ(back.GetThumbNail()->GetKitBitmap().Row(4)[1], 0x77);
    // Transparent thumbnail pixels are shown on white.
    EXPECT_EQ(back.GetThumbNail()->GetKitBitmap().Row(0)[1], 0xFF);

    // Without a thumbnail none is read back.
    info.SetThumbNail(nullptr);
    // The same object is loaded again while it still holds a thumbnail, so this also shows that
    // loading drops the old one.
    back.FromBytes(info.ToBytes());
    EXPECT_EQ(back.GetThumbNail(), nullptr);
}

TEST(TCFFSummaryInfoTest, DamagedPropertySetsThrow)
{
    TCFFSummaryInfo info;
    info.SetTitle("pic.vkp");
    const std::vector<BYTE> good = info.ToBytes();

    std::vector<BYTE> badOrder = good;
    badOrder[0] = 0;
    std::vector<BYTE> hugeSection = good;
    const DWORD huge = 0x7FFFFFF0;
    // The section starts at byte 48 with its own size, which now claims nearly 2 GB.
    std::memcpy(hugeSection.data() + 48, &huge, 4);
    std::vector<BYTE> badOffset = good;
    // Past the section's size and count (8), the first id and offset pair (8) and the second id
    // (4), which makes byte 68.
    std::memcpy(badOffset.data() + 48 + 8 + 8 + 4, &huge, 4);  // second property's offset

    // Besides the three altered sets, an empty one and one cut at 30 bytes, before the section at
    // 48 begins, must be refused.
    for (const auto& bytes : {std::vector<BYTE>(), std::vector<BYTE>(good.begin(), good.begin() + 30), badOrder,
                              hugeSection, badOffset}) {
        TCFFSummaryInfo back;
        EXPECT_THROW(back.FromBytes(bytes), CArchiveException);
    }
}

TEST(TCCompressedObjectTest, KeepsAnObjectCompressedAndExpandsCopies)
{
    CCompressTestBlob blob;
    // The values repeat every 17 integers, or 68 bytes, so real compression gets well below a
    // tenth of the size.
    for (int i = 0; i < 5000; ++i)
        blob.values.push_back(i % 17);
    // Serves just as an address to recognise later; its contents are not used.
    CCompressTestBlob document;

    for (int level : {1, 3, 11}) {
        TCCompressedObject packed(TCCompressedObject::methodZLib, level);
        packed.Compress(&blob, &document);
        // Level 1 is expected to keep the bytes at their full size, while levels 3 and 11 must
        // shrink them.
        if (level == 1)
            EXPECT_EQ(packed.GetCompressedSize(), packed.GetExpandedSize());
        else
            EXPECT_LT(packed.GetCompressedSize(), packed.GetExpandedSize() / 10);

        // Through its own stored form, too.
        TCCompressedObject stored;
        LoadBytes(StoreBytes([&](CArchive& ar) { packed.Serialize(ar); }),
                  [&](CArchive& ar) { stored.Serialize(ar); });
        EXPECT_EQ(stored.GetCompressedSize(), packed.GetCompressedSize());

        // Expand makes a new object that the caller owns.
        std::unique_ptr<CObject> copy(stored.Expand(&document));
        auto* back = dynamic_cast<CCompressTestBlob*>(copy.get());
        ASSERT_NE(back, nullptr) << level;
        EXPECT_EQ(back->values, blob.values);
        EXPECT_EQ(back->seenDocument, &document);
    }
}

TEST(TCCompressedObjectTest, DamagedBytesAreArchiveErrors)
{
    CCompressTestBlob blob;
    blob.values.assign(300, 9);
    TCCompressedObject packed(TCCompressedObject::methodZLib, 8);
    packed.Compress(&blob, nullptr);
    std::vector<BYTE> bytes = StoreBytes([&](CArchive& ar) { packed.Serialize(ar); });

    std::vector<BYTE> flipped = bytes;
    flipped[24] ^= 0xFF;  // inside the deflated bytes
    TCCompressedObject damaged;
    // Loading takes the deflated bytes as they are, so the damage shows when they are expanded and
    // not here.
    LoadBytes(flipped, [&](CArchive& ar) { damaged.Serialize(ar); });
    EXPECT_THROW(std::unique_ptr<CObject>(damaged.Expand(nullptr)), CArchiveException);

    // A compressed size beyond the stream is refused before reading.
    std::vector<BYTE> tooLong = bytes;
    const UINT huge = 0x40000000;
    // The compressed size is stored at byte 16, and the expanded size just before it at byte 12.
    std::memcpy(tooLong.data() + 16, &huge, 4);
    TCCompressedObject truncated;
    EXPECT_THROW(LoadBytes(tooLong, [&](CArchive& ar) { truncated.Serialize(ar); }), CArchiveException);

    // An expanded size no deflate stream of this length can reach is
    // refused before anything is allocated, and the object is left as it was.
    std::vector<BYTE> inflated = bytes;
    const UINT twoGigabytes = 0x7FFF0020;
    std::memcpy(inflated.data() + 12, &twoGigabytes, 4);
    const UINT expandedBefore = packed.GetExpandedSize();
    // Loads into packed itself, which already holds an object, to show that a refused load changes
    // neither its size nor its data.
    EXPECT_THROW(LoadBytes(inflated, [&](CArchive& ar) { packed.Serialize(ar); }), CArchiveException);
    EXPECT_EQ(packed.GetExpandedSize(), expandedBefore);
    std::unique_ptr<CObject> still(packed.Expand(nullptr));
    EXPECT_NE(dynamic_cast<CCompressTestBlob*>(still.get()), nullptr);

    // An object that was never given anything to compress expands to null and does not throw.
    EXPECT_EQ(TCCompressedObject().Expand(nullptr), nullptr);
}

TEST(TCCompressedObjectTest, ObjectsOverManyPiecesComeBackByteForByte)
{
    // Three and a bit pieces of photo-like bytes, between two small values.
    CSharedBlockBlob blob;
    blob.size = UINT(TCCompressedObject::kPieceBytes * 3 + 1001);
    blob.block.reset(new BYTE[blob.size]);
    // A fixed seed gives the same bytes on each run.
    uint32_t seed = 7;
    for (UINT i = 0; i < blob.size; ++i) {
        seed = seed * 1103515245u + 12345u;
        // A slow ramp plus noise from the top three bits of the seed: at i = 8000 the byte is 2
        // plus 0 to 7, so 2 to 9.
        blob.block[i] = BYTE(i / 4000 + (seed >> 29));
    }
    blob.tail = 0x1234567;
    const auto expectSame = [&](const TCCompressedObject& packed) {
        std::unique_ptr<CObject> copy(packed.Expand(nullptr));
        auto* back = dynamic_cast<CSharedBlockBlob*>(copy.get());
        ASSERT_NE(back, nullptr);
        // The sizes must match before memcmp, or it could read past the shorter block. A failed
        // ASSERT leaves just this lambda, and the test goes on.
        ASSERT_EQ(back->size, blob.size);
        EXPECT_EQ(std::memcmp(back->block.get(), blob.block.get(), blob.size), 0);
        EXPECT_EQ(back->tail, blob.tail);
    };
    for (int level : {1, 3, 11}) {
        SCOPED_TRACE(level);
        TCCompressedObject packed(TCCompressedObject::methodZLib, level);
        packed.Compress(&blob, nullptr);
        // Three random bits a byte: at best 3/8 of the size.
        if (level > 1) {
            // Allows 60 percent where the noise alone needs 37.5, leaving room for coding
            // overhead.
            EXPECT_LT(packed.GetCompressedSize(), blob.size * 6 / 10);
        }
        expectSame(packed);
        TCCompressedObject stored;
        LoadBytes(StoreBytes([&](CArchive& ar) { packed.Serialize(ar); }), [&](CArchive& ar) { stored.Serialize(ar); });
        expectSame(stored);
    }

    // Compressed in two halves, as a worker thread does it: the object may
    // go meanwhile, and a cancelled run leaves nothing to take.
    TCCompressedObject packed(TCCompressedObject::methodZLib, 7);
    std::unique_ptr<TCCompressedObject::Pending> pending = packed.Prepare(&blob, nullptr);
    // Set before Run starts, so the cancelled result does not depend on timing.
    const std::atomic<bool> cancel{true};
    EXPECT_FALSE(pending->Run(&cancel));
    // The cancelled run is thrown away and the work prepared afresh.
    pending = packed.Prepare(&blob, nullptr);
    std::thread worker([&] { EXPECT_TRUE(pending->Run()); });
    // The worker must be done before Finish takes over its results on this thread.
    worker.join();
    packed.Finish(*pending);
    expectSame(packed);

    // A byte changed inside a later piece is found.
    std::vector<BYTE> bytes = StoreBytes([&](CArchive& ar) { packed.Serialize(ar); });
    // XOR with a non-zero value changes the byte whatever it held.
    bytes[bytes.size() - 100] ^= 0x55;
    TCCompressedObject damaged;
    LoadBytes(bytes, [&](CArchive& ar) { damaged.Serialize(ar); });
    EXPECT_THROW(std::unique_ptr<CObject>(damaged.Expand(nullptr)), CArchiveException);
}

TEST(TCFFPreviewTest, PixelsLargerThanTheirDeflatedBytesCanHoldAreRefused)
{
    // 32768 x 2049 pixels (256 MB) said to be in 15 deflated bytes.
    const std::vector<BYTE> bytes = {0x00, 0x80, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x0f, 0x00, 0x00, 0x00,
                                     0x78, 0x9c, 0x13, 0x50, 0x30, 0xf8, 0x2f, 0x40, 0x45, 0x0c, 0x00, 0x3a,
                                     0x80, 0x1b, 0x6d};
    // At four bytes a pixel the claim is 268,566,528 bytes. Deflate expands data by about 1032
    // times at most, so 15 bytes could give some 15 KB.
    TCFFBitmapPreview preview;
    EXPECT_THROW(LoadBytes(bytes, [&](CArchive& ar) { preview.Serialize(ar); }), CArchiveException);
}

TEST(TCFFPreviewTest, ImageListKeepsFramesWithDelayAndDisposal)
{
    auto* list = new KitBitmapList;
    list->loop = 0;
    for (int i = 0; i < 3; ++i) {
        KitBitmap frame;
        ASSERT_EQ(KitCreateBitmap(frame, 10, 6, 24), KIT_SUCCESS);
        // In a 24-bit row, byte 3 starts the second pixel. The values 1, 41 and 81 tell the frames
        // apart, so a mixed-up order would show.
        frame.Row(2)[3] = BYTE(i * 40 + 1);
        // Delays of 100 to 102 and disposals of 0 to 2 differ for each frame as well.
        ASSERT_EQ(KitListAppendMove(*list, std::move(frame), 100 + i, i % 4), KIT_SUCCESS);
    }
    TCFFLTImageListPreview preview;
    preview.SetBitmapList(list);
    // Handing over the list it already owns keeps it.
    preview.SetBitmapList(list);
    ASSERT_EQ(preview.GetBitmapList(), list);
    ASSERT_EQ(preview.GetBitmapList()->Count(), 3);

    TCFFLTImageListPreview back;
    LoadBytes(StoreBytes([&](CArchive& ar) { preview.Serialize(ar); }), [&](CArchive& ar) { back.Serialize(ar); });
    ASSERT_NE(back.GetBitmapList(), nullptr);
    ASSERT_EQ(back.GetBitmapList()->Count(), 3);
    EXPECT_EQ(back.GetBitmapList()->loop, 0);
    EXPECT_EQ(back.GetWidth(), 10);
    for (int i = 0; i < 3; ++i) {
        // With 32 bits a pixel, the second pixel starts at byte 4 and has its alpha at byte 7.
        const KitListItem& item = back.GetBitmapList()->items[size_t(i)];
        EXPECT_EQ(item.delay, 100 + i);
        EXPECT_EQ(item.disposal, i % 4);
        // 24-bit frames come back as 32 bits, opaque.
        EXPECT_EQ(item.bitmap.Row(2)[4], BYTE(i * 40 + 1));
        EXPECT_EQ(item.bitmap.Row(2)[7], 0xFF);
    }

    // A frame count beyond the stream fails before anything is allocated.
    std::vector<BYTE> lying = StoreBytes([](CArchive& ar) { ar << int(1000000) << int(0) << int(1) << int(1); });
    // The stream claims a million frames but holds 16 bytes in total.
    TCFFLTImageListPreview bad;
    EXPECT_THROW(LoadBytes(lying, [&](CArchive& ar) { bad.Serialize(ar); }), CArchiveException);
}

}  // namespace
