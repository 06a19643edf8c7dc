/*
 * Checks how bitmap references share, count and release entries in the table behind
 * GetBitmapTable(), and how references and tables pass through archives. Setting a path registers
 * an entry without an image; loading fills the image in for every holder of that path. The fixture
 * empties the shared table and writes a small BMP before each of its tests, then clears both away,
 * so counts and slots start afresh. The last test needs neither and works on a local table.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support/ArchiveBytes.h"
#include "raster/BitmapTable.h"
#include "raster/FillBitmap.h"
#include "raster/LockedLTB.h"
#include "raster/RefBitmap.h"

namespace {

using ArchiveBytes::Hex;

// A 2 x 1 24-bit BMP: blue then red.
void WriteTinyBmp(const std::string& path)
{
    // Rows are padded to four bytes: two pixels take 6 bytes and 2 of padding, so the file is 54 +
    // 8 = 62 (3e) bytes long. Pixels are stored blue first.
    const auto bytes = Hex(
        "42 4d 3e000000 0000 0000 36000000"
        "28000000 02000000 01000000 0100 1800 00000000 08000000 130b0000 130b0000 00000000 00000000"
        "ff0000 0000ff 0000");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

class BitmapTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetBitmapTable().RemoveAll();
        // The process id keeps test processes running side by side out of each other's folder.
        dir_ = std::filesystem::temp_directory_path() / ("lumarbo-bitmaps-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "texture.bmp").string();
        WriteTinyBmp(path_);
    }
    void TearDown() override
    {
        GetBitmapTable().RemoveAll();
        std::filesystem::remove_all(dir_);
    }
    // Gives null both for an unknown path and for a slot that has been emptied.
    CBitmapTableEntry* Entry(const CString& path) const
    {
        const int i = GetBitmapTable().Find(path);
        return i >= 0 ? GetBitmapTable().GetAt(i) : nullptr;
    }

    std::filesystem::path dir_;
    std::string path_;
};

TEST_F(BitmapTableTest, FillsWithOnePathShareOneEntryAndImage)
{
    auto first = std::make_unique<WinRXFillBitmap>();
    auto second = std::make_unique<WinRXFillBitmap>();
    const auto other = std::make_unique<WinRXFillBitmap>();
    first->bitmap.SetPath(path_.c_str());
    other->bitmap.SetPath("elsewhere.bmp");  // a later slot that must keep its index
    second->bitmap.SetPath(path_.c_str());
    EXPECT_TRUE(first->LoadBitmap());
    EXPECT_TRUE(second->PrepareBitmap());

    CBitmapTableEntry* entry = Entry(path_.c_str());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->refCount, 2);
    ASSERT_NE(first->GetBitmap(), nullptr);
    EXPECT_EQ(first->GetBitmap(), second->GetBitmap());
    EXPECT_EQ(first->GetBitmap()->GetWidth(), 2);
    EXPECT_TRUE(first->UsesBitmap(second->bitmap));

    const int slot = GetBitmapTable().Find(path_.c_str());
    const int otherSlot = GetBitmapTable().Find("elsewhere.bmp");
    first.reset();
    EXPECT_NE(second->GetBitmap(), nullptr);
    EXPECT_EQ(Entry(path_.c_str())->refCount, 1);
    second.reset();
    // The slot is emptied, not erased: erasing it would move "elsewhere.bmp", registered after it,
    // down by one.
    EXPECT_EQ(GetBitmapTable().GetAt(slot), nullptr);
    EXPECT_EQ(GetBitmapTable().Find("elsewhere.bmp"), otherSlot);
}

TEST_F(BitmapTableTest, SelfAssignmentOfTheOnlyHolderRecreatesTheEntry)
{
    CRefBitmap ref;
    ref.SetPath(path_.c_str());
    ASSERT_TRUE(ref.Load());
    ASSERT_NE(ref.GetBitmap(), nullptr);
    const int before = GetBitmapTable().Find(path_.c_str());
    // Releasing the only reference empties the old slot and drops its image before the same path
    // is registered again.
    ref.Assign(ref);
    EXPECT_EQ(ref.GetPath(), CString(path_.c_str()));
    EXPECT_EQ(Entry(path_.c_str())->refCount, 1);
    EXPECT_GT(GetBitmapTable().Find(path_.c_str()), before);  // appended anew
    EXPECT_EQ(Entry(path_.c_str())->bitmap, nullptr);         // to be loaded again
    ref.Load();
    EXPECT_NE(ref.GetBitmap(), nullptr);
    // Unloading drops the image only; the reference still counts.
    ref.Unload();
    EXPECT_EQ(Entry(path_.c_str())->bitmap, nullptr);
    EXPECT_EQ(Entry(path_.c_str())->refCount, 1);
}

TEST_F(BitmapTableTest, MissingFileClearsThePathButLoadingSucceeds)
{
    WinRXFillBitmap fill;
    fill.bitmap.SetPath((dir_ / "missing.bmp").c_str());
    // True does not promise an image, so callers still have to test GetBitmap() for null.
    EXPECT_TRUE(fill.LoadBitmap());
    EXPECT_TRUE(fill.bitmap.GetPath().IsEmpty());
    EXPECT_EQ(GetBitmapTable().Find((dir_ / "missing.bmp").c_str()), -1);
    // Slot 0 is empty after RemoveAll: no fallback image, nothing to paint.
    EXPECT_EQ(fill.GetBitmap(), nullptr);
}

TEST_F(BitmapTableTest, ReadingAReferenceMovesItsCount)
{
    CRefBitmap ref;
    ref.SetPath("a.bmp");
    // The string is a length byte, 05, and its characters; the result is the number of bytes left
    // unread.
    const size_t left = ArchiveBytes::SerializeFromBytes(ref, Hex("05 62 2e 62 6d 70"));  // "b.bmp"
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(ref.GetPath(), CString("b.bmp"));
    EXPECT_EQ(GetBitmapTable().Find("a.bmp"), -1);
    EXPECT_EQ(Entry("b.bmp")->refCount, 1);
    EXPECT_EQ(ArchiveBytes::ToHex(ArchiveBytes::SerializeToBytes(ref)), "05 62 2e 62 6d 70");
}

TEST_F(BitmapTableTest, TableArchiveSkipsImagelessSlotsAndCopiesImages)
{
    CRefBitmap loaded, unloaded;
    loaded.SetPath(path_.c_str());
    unloaded.SetPath("never-loaded.bmp");
    ASSERT_TRUE(loaded.Load());

    CBitmapTableEntry bare("x");
    EXPECT_THROW(ArchiveBytes::SerializeToBytes(bare), CArchiveException);

    const auto bytes = ArchiveBytes::SerializeToBytes(GetBitmapTable());
    CBitmapTable copy;
    EXPECT_EQ(ArchiveBytes::SerializeFromBytes(copy, bytes), 0u);
    // Empty slots are kept in the copy, so the sizes agree although one path is lost.
    ASSERT_EQ(copy.GetSize(), GetBitmapTable().GetSize());
    EXPECT_EQ(copy.Find("never-loaded.bmp"), -1);  // written as an empty slot
    const int i = copy.Find(path_.c_str());
    ASSERT_GE(i, 0);
    ASSERT_NE(copy.GetAt(i)->bitmap, nullptr);
    EXPECT_EQ(copy.GetAt(i)->bitmap->GetPixel(1, 0), GetBitmapTable().GetBitmap(path_.c_str())->GetPixel(1, 0));

    CBitmapTable assigned;
    assigned.Assign(GetBitmapTable());
    // No reference holds the copied entry, so its count is 0 while the source entry has 1.
    EXPECT_EQ(assigned.GetAt(assigned.Find(path_.c_str()))->refCount, 0);
    EXPECT_NE(assigned.GetBitmap(path_.c_str()), GetBitmapTable().GetBitmap(path_.c_str()));  // a duplicate
}

TEST(BitmapTableArchive, RejectsBackReferencesAndOversizedCounts)
{
    CBitmapTable table;
    // Two slots: a new entry, then a reference back to it.
    auto entry = std::make_unique<CBitmapTableEntry>("p");
    // Without an image the entry itself would already throw when stored, as the bare one above
    // does.
    entry->bitmap = std::make_unique<LockedLTB>(1, 2);
    ASSERT_TRUE(entry->bitmap->Create(1, 1, 32, true));
    auto one = ArchiveBytes::Store([&](CArchive& ar) {
        ar.WriteCount(2);
        ar << static_cast<const CObject*>(entry.get());
        // CArchive writes an object it has already stored as an index to the first copy, not as a
        // second object.
        ar << static_cast<const CObject*>(entry.get());
    });
    EXPECT_THROW(ArchiveBytes::SerializeFromBytes(table, one), CArchiveException);
    // A count word of ffff means that a 32-bit count follows, here 7fffffff, with only two bytes
    // of data behind it.
    EXPECT_THROW(ArchiveBytes::SerializeFromBytes(table, Hex("ffff ffffff7f 0000")), CArchiveException);
}

} // namespace
