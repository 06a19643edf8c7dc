/*
 * Exercises the value arrays CArrayLong, CArrayShort, CArrayPoint and the bare CKArrayB template:
 * growth, insertion and removal, sorting, and the archived form. Invalid indexes and sizes take
 * two routes. Most go to the fatal report, which ScriptedFatalReports answers and records so the
 * test can go on, while a negative size raises CKAssertException. The archive tests write through
 * StoreBytes and read through LoadBytes, comparing against bytes spelled out with Hex, so they pin
 * the stored layout and not just a round trip.
 */
#include "KArrayTestSupport.h"

#include "Libraries/Collections/ArrayLong.h"
#include "Libraries/Collections/ArrayPoint.h"
#include "Libraries/Collections/ArrayShort.h"
#include "Libraries/Collections/KArray.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Copies the elements out so that one comparison covers both count and contents, and a failure
// prints the whole list.
std::vector<LONG> Values(const CKArrayB<LONG>& a)
{
    return std::vector<LONG>(a.begin(), a.end());
}

}  // namespace

TEST(KArray, GrowthMarginAndExactSetSize)
{
    CArrayLong a;
    a.Add(LONG(1));
    EXPECT_EQ(a.GetAllocSize(), 11);  // 1 + 1/8 + 10

    CArrayLong b;
    std::vector<LONG> hundred(100, 7);
    b.InsertArrayAt(0, hundred.data(), 100);
    // The margin is an eighth of the new count plus 10, with the division rounded down: 100 + 12 +
    // 10 = 122.
    EXPECT_EQ(b.GetAllocSize(), 122);

    CArrayLong c;
    // An explicit size gets no margin, so the block holds exactly the count asked for.
    c.SetSize(100);
    EXPECT_EQ(c.GetAllocSize(), 100);
    EXPECT_EQ(c.GetSize(), 100);
}

TEST(KArray, AllocSizeAndRemoveAll)
{
    CArrayLong a(5);
    a.SetAllocSize(2);
    EXPECT_EQ(a.GetAllocSize(), 5);  // never below the count
    a.SetAllocSize(40);
    EXPECT_EQ(a.GetAllocSize(), 40);
    // RemoveAll gives the block back as well, unlike RemoveAt, which keeps the allocation.
    // Pointers from GetData must not be used after it.
    a.RemoveAll();
    EXPECT_EQ(a.GetAllocSize(), 0);
    EXPECT_EQ(a.GetSize(), 0);
    EXPECT_EQ(a.GetData(), nullptr);
}

TEST(KArray, InsertRemoveAndEdges)
{
    CArrayLong a;
    LONG v[] = {1, 2, 3};
    a.InsertArrayAt(0, v, 3);
    a.InsertAt(3, LONG(9));        // index = count appends
    a.InsertAt(1, LONG(5), 2);     // two copies
    EXPECT_EQ(Values(a), (std::vector<LONG>{1, 5, 5, 2, 3, 9}));
    // Takes out three elements from index 1, here 5, 5 and 2, and moves 3 and 9 down.
    a.RemoveAt(1, 3);
    EXPECT_EQ(Values(a), (std::vector<LONG>{1, 3, 9}));
    int alloc = a.GetAllocSize();
    a.RemoveAt(a.GetSize(), 0);    // valid, changes nothing
    EXPECT_EQ(Values(a), (std::vector<LONG>{1, 3, 9}));
    EXPECT_EQ(a.GetAllocSize(), alloc);  // removal never shrinks
}

TEST(KArray, SourcesInsideTheArrayAreCopiedFirst)
{
    // Each insert needs to reallocate, so a source read from the old block
    // after the move would be freed memory or shifted elements.
    CArrayLong a;
    LONG v[] = {10, 20, 30};
    a.InsertArrayAt(0, v, 3);
    // Trims the block to the count, so the insert below has no spare room and must move to a new
    // block while its source, 20 and 30, still lies in the old one.
    a.SetAllocSize(3);
    a.InsertArrayAt(0, a.GetData() + 1, 2);
    EXPECT_EQ(Values(a), (std::vector<LONG>{20, 30, 10, 20, 30}));

    a.SetAllocSize(a.GetSize());
    // Passes an element of the array itself by address or reference, with the block full again.
    // The value 20 has to survive the reallocation that makes room for it.
    a.Add(a.GetData()[0]);
    EXPECT_EQ(a[5], 20);

    a.SetAllocSize(a.GetSize());
    // The array is now 20, 30, 10, 20, 30, 20, so index 2 holds 10. Both copies must be 10, even
    // though inserting at 0 shifts what index 2 refers to.
    a.InsertAt(0, a.GetData()[2], 2);
    EXPECT_EQ(Values(a), (std::vector<LONG>{10, 10, 20, 30, 10, 20, 30, 20}));

    CArrayLong b;
    b.Add(LONG(4));
    // Copying onto itself must not empty the array before its elements have been read.
    b.Copy(b);
    EXPECT_EQ(Values(b), (std::vector<LONG>{4}));
}

TEST(KArray, BoundsErrorsReportAndLeaveTheArrayAlone)
{
    // With Ignore as the answer, the failing calls return to the test, which can then check that
    // they changed nothing.
    ScriptedFatalReports reports(IDIGNORE);
    CArrayLong a;
    a.Add(LONG(1));
    a.InsertAt(5, LONG(2));
    // The index is rejected before the null source matters, and the report shows the index and the
    // count asked for.
    a.InsertArrayAt(-1, static_cast<const LONG*>(nullptr), 1);
    a.RemoveAt(0, 2);
    // The maximum count is itself out of range: a request must stay below 536870911.
    a.SetAllocSize(a.GetMaxCount());
    EXPECT_EQ(Values(a), (std::vector<LONG>{1}));
    // Still the margin left by the single Add, so the refused calls did not reallocate either.
    EXPECT_EQ(a.GetAllocSize(), 11);
    ASSERT_EQ(reports.messages.size(), 4u);
    // A report names the runtime class and the method, then the arguments, with the current count
    // in parentheses. For SetAllocSize the parentheses hold the maximum count instead.
    EXPECT_EQ(reports.messages[0], "CArrayLong: InsertAt 5,1 (1)\n");
    EXPECT_EQ(reports.messages[1], "CArrayLong: InsertArrayAt -1,1 (1)\n");
    EXPECT_EQ(reports.messages[2], "CArrayLong: RemoveAt 0,2 (1)\n");
    EXPECT_EQ(reports.messages[3], "CArrayLong: SetAllocSize 536870911 (536870911)\n");
    EXPECT_EQ(reports.types[0], UINT(MB_ABORTRETRYIGNORE | MB_ICONSTOP | MB_TASKMODAL | MB_SETFOREGROUND));

    // A bare CKArrayB has no runtime class of its own, so its reports carry the name CKArrayG.
    CKArrayB<short> plain;
    plain.RemoveAt(1, 1);
    EXPECT_EQ(reports.messages.back(), "CKArrayG: RemoveAt 1,1 (0)\n");

    // Room that cannot be had: nothing is written past the block.
    CArrayLong big;
    // 0x7fffffff elements of 4 bytes come to almost 8 GB, far above the maximum count. The array
    // must stay empty instead of filling a block that was never obtained.
    big.InsertAt(0, LONG(1), 0x7fffffff);
    EXPECT_EQ(big.GetSize(), 0);
}

TEST(KArray, NegativeSizeAndBrokenInvariantsRaiseTheAssertion)
{
    CArrayLong a;
    try {
        a.SetSize(-1);
        FAIL();
    } catch (CKAssertException& e) {
        // The assertion carries a source name, which tells it apart from one raised elsewhere. The
        // array must still pass AssertValid after the throw.
        EXPECT_STREQ(e.m_pszSource, "Collections\\Array");
    }
    EXPECT_NO_THROW(a.AssertValid());
}

TEST(KArray, SortIsStableAndUsesOneSpareSlot)
{
    // CompareLongs reads the LONG at the start of an element, so key has to stay the first member.
    // The tag records the original position and shows whether equal keys kept their order.
    struct Pair {
        LONG key;
        LONG tag;
    };
    CKArrayB<Pair> a;
    Pair v[] = {{3, 0}, {1, 1}, {2, 2}, {1, 3}};
    a.InsertArrayAt(0, v, 4);
    // Leaves no free slot, so the growth from 4 to 5 below can only come from Sort, which needs
    // one element of working room.
    a.SetAllocSize(4);
    a.Sort(CompareLongs);  // compares the leading key
    EXPECT_EQ(a.GetAllocSize(), 5);
    LONG keys[4], tags[4];
    for (int i = 0; i < 4; ++i) {
        keys[i] = a[i].key;
        tags[i] = a[i].tag;
    }
    EXPECT_EQ(std::vector<LONG>(keys, keys + 4), (std::vector<LONG>{1, 1, 2, 3}));
    // The two entries with key 1 came in with tags 1 and 3 and must leave in that order.
    EXPECT_EQ(std::vector<LONG>(tags, tags + 4), (std::vector<LONG>{1, 3, 2, 0}));

    CArrayLong b;
    LONG w[] = {5, -2, 9, 0, -2, 7, 1};
    b.InsertArrayAt(0, w, 7);
    b.Sort(CompareLongs);
    EXPECT_EQ(Values(b), (std::vector<LONG>{-2, -2, 0, 1, 5, 7, 9}));
}

TEST(KArray, NewElementsZeroedExceptPoints)
{
    CArrayLong longs;
    CArrayShort shorts(3);
    // Reserves 4 elements while the count stays 0, then fills those 16 bytes with a pattern.
    // SetSize must clear the memory it takes into use, since a fresh block could be zero by
    // chance.
    longs.SetAllocSize(4);
    std::memset(longs.GetData(), 0xAB, 16);
    longs.SetSize(4);
    EXPECT_EQ(Values(longs), (std::vector<LONG>{0, 0, 0, 0}));
    EXPECT_EQ(shorts[2], 0);

    CArrayPoint points;
    points.SetAllocSize(2);
    std::memset(static_cast<void*>(points.GetData()), 0xAB, 16);
    points.SetSize(2);
    // Points taken into use keep whatever the block held, so code that grows a CArrayPoint has to
    // set the new elements itself.
    EXPECT_EQ(DWORD(points[1].x), 0xABABABABu);

    CArrayPoint copy(points);
    EXPECT_EQ(copy.GetSize(), 2);
    EXPECT_EQ(copy[0], points[0]);
}

TEST(KArray, RuntimeClasses)
{
    CArrayLong l;
    CKArrayB<LONG> plain;
    EXPECT_STREQ(GetRuntimeClassName(&l), "CArrayLong");
    EXPECT_STREQ(GetRuntimeClassName(&plain), "CKArrayG");
    EXPECT_TRUE(l.IsSerializable());
    EXPECT_EQ(RUNTIME_CLASS(CArrayPoint)->m_wSchema, 0u);
    EXPECT_TRUE(RUNTIME_CLASS(CArrayShort)->IsDerivedFrom(RUNTIME_CLASS(CKArrayG)));
    // Element version 0 is the default for the typed arrays. The bare template starts at -1, and
    // storing it in that state raises the assertion, as the StoredForms test shows.
    EXPECT_EQ(l.GetElementVersion(), 0);
    EXPECT_EQ(plain.GetElementVersion(), -1);
}

TEST(KArraySerialize, StoredForms)
{
    CArrayLong a;
    a.Add(LONG(5));
    a.Add(LONG(7));
    // Version 0 writes no marker: a 4-byte count, low byte first, then the elements.
    EXPECT_EQ(StoreBytes([&](CArchive& ar) { a.Serialize(ar); }), Hex("02000000 05000000 07000000"));

    a.SetElementVersion(3);
    // A version above 0 is stored negated ahead of the count: 3 becomes -3, or FDFFFFFF. A reader
    // can tell the two forms apart because a count is never negative.
    EXPECT_EQ(StoreBytes([&](CArchive& ar) { a.Serialize(ar); }), Hex("FDFFFFFF 02000000 05000000 07000000"));

    CArrayShort s;
    s.Add(SHORT(-2));
    EXPECT_EQ(StoreBytes([&](CArchive& ar) { s.Serialize(ar); }), Hex("01000000 FEFF"));

    CArrayPoint p;
    p.Add(CPoint(1, -1));
    EXPECT_EQ(StoreBytes([&](CArchive& ar) { p.Serialize(ar); }), Hex("01000000 01000000 FFFFFFFF"));

    CKArrayB<LONG> unversioned;
    EXPECT_THROW(StoreBytes([&](CArchive& ar) { unversioned.Serialize(ar); }), CKAssertException);
}

TEST(KArraySerialize, LoadsVersionsAndRejectsTheWrongOne)
{
    CArrayLong a;
    LoadBytes(Hex("FDFFFFFF 02000000 05000000 07000000"), [&](CArchive& ar) {
        // The expected version must be set before loading. Serialize compares it with the marker
        // and does not adopt the stored one.
        a.SetElementVersion(3);
        a.Serialize(ar);
    });
    EXPECT_EQ(Values(a), (std::vector<LONG>{5, 7}));

    CArrayLong b;
    b.SetElementVersion(2);
    try {
        LoadBytes(Hex("FDFFFFFF 02000000 05000000 07000000"), [&](CArchive& ar) { b.Serialize(ar); });
        FAIL();
    } catch (CArchiveException& e) {
        EXPECT_EQ(e.m_cause, int(CArchiveException::badSchema));
    }
    // An empty array is accepted with any version.
    LoadBytes(Hex("FDFFFFFF 00000000"), [&](CArchive& ar) { b.Serialize(ar); });
    EXPECT_EQ(b.GetSize(), 0);

    CArrayLong c;
    c.Add(LONG(1));
    // No marker means version 0, which matches the default. Loading replaces the old element 1
    // with 0x2A, or 42, instead of appending.
    LoadBytes(Hex("01000000 2A000000"), [&](CArchive& ar) { c.Serialize(ar); });
    EXPECT_EQ(Values(c), (std::vector<LONG>{42}));
}

TEST(KArraySerialize, DamagedCountsThrowArchiveExceptions)
{
    ScriptedFatalReports reports(IDABORT);  // a fatal report would end the test
    struct Case {
        const char* hex;
        int cause;
    };
    const Case cases[] = {
        {"FFFFFFFF FFFFFFFF", CArchiveException::genericException},         // negative count
        {"00000020", CArchiveException::genericException},                  // 0x20000000 >= max count
        {"FFFFFF1F", CArchiveException::genericException},                  // just below 2^29: at max
        {"00000010", CArchiveException::endOfFile},                         // more than is left
        {"03000000 01000000 02000000", CArchiveException::endOfFile},       // one element short
        {"FFFFFFFF", CArchiveException::endOfFile},                         // marker without count
    };
    for (const Case& c : cases) {
        CArrayLong a;
        // Version 1 matches the marker FFFFFFFF, which is -1, so the cases starting with it get
        // past the version check and fail on the count.
        a.SetElementVersion(1);
        try {
            LoadBytes(Hex(c.hex), [&](CArchive& ar) { a.Serialize(ar); });
            ADD_FAILURE() << c.hex;
        } catch (CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause) << c.hex;
        }
    }
    // Bad counts in a file must be caught before they reach the array's own range checks, which
    // would raise a fatal report instead of an exception the caller can handle.
    EXPECT_TRUE(reports.messages.empty());
}
