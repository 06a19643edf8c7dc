/*
 * Checks how a list of guide positions along one axis is searched, sorted and stored. Guides are
 * held in document units; FindGuide maps them through a view transform, compares them with a
 * device point and gives the index of the guide found or -1. The record tests compare exact bytes,
 * so a changed field order or width shows up here before it makes saved files unreadable.
 */
#include "document/Slices.h"

#include "Libraries/Geometry/LtScale.h"
#include "Libraries/Geometry/LtTranslate.h"
#include "support/ArchiveBytes.h"

#include <gtest/gtest.h>

using namespace ArchiveBytes;

TEST(Slices, FindGuideTolerance)
{
    CSlices vertical(CSlices::kVertical);
    vertical.Add(LONG(10));
    vertical.Add(LONG(50));
    const CLtScale zoom(2.0f, 1.0f);  // 50 lands on device x = 100
    // At tolerance 3, x = 103 gives the window [100, 106), which still holds 100, while x = 97
    // gives [94, 100), which just misses it.
    for (int x = 94; x <= 106; ++x) {
        const int expected = (x >= 98 && x <= 103) ? 1 : -1;
        EXPECT_EQ(vertical.FindGuide(x, 0, 3, zoom), expected) << x;
    }
    EXPECT_EQ(vertical.FindGuide(20, 0, 3, zoom), 0);

    // Horizontal guides compare the mapped y with the point's y.
    CSlices horizontal(CSlices::kHorizontal);
    horizontal.Add(LONG(30));
    const CLtTranslate shift(0, 5);
    // The window [p - tolerance, p + tolerance) reaches one pixel further
    // to the right of the guide than to its left.
    EXPECT_EQ(horizontal.FindGuide(1000, 35, 1, shift), 0);
    // The guide maps to 30 + 5 = 35. Point 36 searches [35, 37) and finds it; point 34 searches
    // [33, 35) and does not.
    EXPECT_EQ(horizontal.FindGuide(1000, 36, 1, shift), 0);
    EXPECT_EQ(horizontal.FindGuide(1000, 34, 1, shift), -1);
    EXPECT_EQ(horizontal.FindGuide(1000, 37, 1, shift), -1);

    // Outside the hit area nothing is found.
    vertical.SetHitArea(CRect(0, 0, 200, 40));
    // The bottom edge of the hit area is exclusive: y = 39 is inside, y = 40 is not.
    EXPECT_EQ(vertical.FindGuide(100, 39, 3, zoom), 1);
    EXPECT_EQ(vertical.FindGuide(100, 40, 3, zoom), -1);
    EXPECT_EQ(vertical.FindGuide(100, -1, 3, zoom), -1);
}

TEST(Slices, SortAndSize)
{
    CArrayLong positions;
    for (LONG v : {40, -5, 12, 12, 7})
        positions.Add(v);
    CSlices guides(positions, CSlices::kVertical);
    EXPECT_EQ(guides.GetOrientation(), CSlices::kVertical);
    guides.Sort();
    // Equal positions are kept: both 12s survive sorting.
    EXPECT_EQ(std::vector<LONG>(guides.begin(), guides.end()), (std::vector<LONG>{-5, 7, 12, 12, 40}));
    EXPECT_EQ(guides.GetMemorySize(), 5 * 4 + 44);
    EXPECT_EQ(CSlices().GetMemorySize(), 44);
    EXPECT_EQ(CSlices().GetHitArea(), CRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX));
}

TEST(Slices, RecordRoundTrip)
{
    CSlices guides(CSlices::kVertical);
    guides.Add(LONG(10));
    guides.Add(LONG(20));
    // The archive's class header comes first: new-class tag, schema 11, name length 7 and the
    // name. The record follows: schema, count 2, the positions, orientation, then the four edges
    // of the hit area.
    const auto bytes = Concat({Hex("ffff 0b00 0700"), Text("CSlices"),
                               Hex("0b000000 02000000 0a000000 14000000 01000000"
                                   "00000080 00000080 ffffff7f ffffff7f")});
    EXPECT_EQ(ToHex(SaveObject(&guides)), ToHex(bytes));

    auto loaded = LoadObject<CSlices>(bytes);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetOrientation(), CSlices::kVertical);
    EXPECT_EQ(std::vector<LONG>(loaded->begin(), loaded->end()), (std::vector<LONG>{10, 20}));
    EXPECT_EQ(loaded->GetHitArea(), CRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX));

    CSlices empty;
    EXPECT_EQ(ToHex(SerializeToBytes(empty)),
              ToHex(Hex("0b000000 00000000 00000000 00000080 00000080 ffffff7f ffffff7f")));
}

TEST(Slices, DamagedRecordsAreArchiveErrors)
{
    // All values are little-endian. The second record announces 16 positions but holds one;
    // feffffff is a count of -2.
    const char* const bad[] = {
        // Orientation 2.
        "0b000000 00000000 02000000 00000000 00000000 00000000 00000000",
        // More positions than the record holds, and a negative count.
        "0b000000 10000000 00000000",
        "0b000000 feffffff 00000000",
        // Cut short inside the hit area.
        "0b000000 00000000 00000000 00000000",
    };
    for (const char* hex : bad) {
        CSlices guides;
        EXPECT_THROW(SerializeFromBytes(guides, Hex(hex)), CArchiveException) << hex;
    }
    // More guides than any picture can use.
    std::string many = "0b000000 01000100";
    // The count above is 65537 and has to match kMaxGuides + 1. Each position takes eight hex
    // digits, so the record is complete and the limit, not a lack of data, causes the error.
    many += std::string(size_t(CSlices::kMaxGuides + 1) * 8, '0');
    many += "00000000 00000000 00000000 00000000 00000000";
    CSlices guides;
    EXPECT_THROW(SerializeFromBytes(guides, Hex(many)), CArchiveException);
}
