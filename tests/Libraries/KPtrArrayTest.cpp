/*
 * Exercises CKPtrArray, which deletes the objects it still points to, and the helper functions
 * that sort and search a plain block of pointers. Tracked writes its id to a shared log when
 * destroyed, so the log shows which objects were deleted and in what order. The tests use it to
 * separate calls that delete from calls that only drop pointers.
 */
#include "KArrayTestSupport.h"

#include "Libraries/Collections/KPtrArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Holds a reference to the log, so the log must be declared before the objects and outlive them.
struct Tracked {
    Tracked(std::vector<int>& log, int id) : log(log), id(id) {}
    virtual ~Tracked() { log.push_back(id); }
    std::vector<int>& log;
    int id;
};

struct Item {
    int key;
    int tag;
};

// Receives the stored pointers themselves, not the addresses of their slots. The subtraction
// relies on the small keys used here.
int CompareItems(const void* a, const void* b)
{
    return static_cast<const Item*>(a)->key - static_cast<const Item*>(b)->key;
}

}  // namespace

TEST(KPtrArray, DeleteRangeDeletesLastFirstAndClosesTheGap)
{
    std::vector<int> log;
    CKPtrArray<Tracked> a;
    for (int i = 0; i < 5; ++i)
        a.Add(i == 2 ? nullptr : new Tracked(log, i));
    // The result counts slots, including the null one, so it is 3 although only two objects are
    // deleted.
    EXPECT_EQ(a.DeleteRange(1, 3), 3);
    EXPECT_EQ(log, (std::vector<int>{3, 1}));  // null entry skipped
    ASSERT_EQ(a.GetSize(), 2);
    EXPECT_EQ(a[0]->id, 0);
    EXPECT_EQ(a[1]->id, 4);
    // Only two entries are left, so a range of 2 from index 1 runs past the end. It must be
    // refused before anything is deleted.
    EXPECT_THROW(a.DeleteRange(1, 2), CKAssertException);
    EXPECT_EQ(log.size(), 2u);
}

TEST(KPtrArray, DestructorDeletesWhatIsLeft)
{
    std::vector<int> log;
    // Lives on the stack, so the array must release it before its destructor runs.
    Tracked kept(log, 9);
    {
        CKPtrArray<Tracked> a;
        a.Add(new Tracked(log, 1));
        a.Add(&kept);
        a.RemoveAt(1);  // lets go without deleting
    }
    EXPECT_EQ(log, (std::vector<int>{1}));
}

TEST(KPtrArray, SerializeCount)
{
    std::vector<int> log;
    CKPtrArray<Tracked> a;
    a.Add(new Tracked(log, 1));
    a.Add(new Tracked(log, 2));
    EXPECT_EQ(StoreBytes([&](CArchive& ar) { a.SerializeCount(ar, TRUE); }), Hex("02000000"));

    // Loading with the flag set deletes the old objects, last first, then makes 3 null slots for
    // the caller to fill. Only the count is consumed; the three spare bytes are left unread.
    LoadBytes(Hex("03000000 000000"), [&](CArchive& ar) { a.SerializeCount(ar, TRUE); });
    EXPECT_EQ(log, (std::vector<int>{2, 1}));
    ASSERT_EQ(a.GetSize(), 3);
    EXPECT_EQ(a[2], nullptr);

    // Without the delete flag the pointers are only dropped.
    Tracked kept(log, 7);
    a.SetAt(0, &kept);
    LoadBytes(Hex("00000000"), [&](CArchive& ar) { a.SerializeCount(ar, FALSE); });
    EXPECT_EQ(a.GetSize(), 0);
    EXPECT_EQ(log.size(), 2u);

    // The first count is -1; the second is 0x10000000 with a single byte behind it.
    for (const char* hex : {"FFFFFFFF", "00000010 00"}) {
        EXPECT_THROW(LoadBytes(Hex(hex), [&](CArchive& ar) { a.SerializeCount(ar, TRUE); }), CArchiveException)
            << hex;
    }
}

TEST(PtrArrayHelpers, StableSortAndIndexOf)
{
    Item items[] = {{3, 0}, {1, 1}, {2, 2}, {1, 3}, {0, 4}};
    void* block[5];
    for (int i = 0; i < 5; ++i)
        block[i] = &items[i];
    PtrArrayInsertionSort(block, 5, CompareItems);
    std::vector<int> tags;
    for (void* p : block)
        tags.push_back(static_cast<Item*>(p)->tag);
    // Keys 3, 1, 2, 1, 0 sort to 0, 1, 1, 2, 3, and tags 1 and 3 keep their order.
    EXPECT_EQ(tags, (std::vector<int>{4, 1, 3, 2, 0}));

    // The search compares addresses: the item with key 2 now sits at position 3.
    EXPECT_EQ(PtrArrayIndexOf(block, 5, &items[2]), 3);
    EXPECT_EQ(PtrArrayIndexOf(block, 5, &tags), -1);
    EXPECT_EQ(PtrArrayIndexOf(block, 0, &items[0]), -1);
}
