/*
 * Checks the cells of a sliced image and the grid that holds them: copying, memory sizes and
 * archive records. A grid is stored as a count of rows, each row being a record with its own count
 * of cells, and the expected bytes serve both storing and loading. Records with bad counts,
 * repeated cells or null cells must raise a given archive error and leave the grid as it was.
 */
#include "document/ImageSlice.h"

#include "support/ArchiveBytes.h"

#include <gtest/gtest.h>

using namespace ArchiveBytes;

TEST(ImageSlice, CopyAndSizes)
{
    CImageSlice cell;
    cell.m_strLink = "http://x";
    cell.m_strAltText = "alt";
    CImageSlice copy;
    copy.Copy(cell);
    EXPECT_EQ(copy.GetURL(), CString("http://x"));
    EXPECT_EQ(copy.m_strAltText, CString("alt"));
    EXPECT_EQ(copy.GetMemorySize(), 8 + 3 + 10);

    CImageSliceMatrix grid(1, 1);
    EXPECT_TRUE(grid.IsGrid(1, 1));
    EXPECT_FALSE(grid.IsGrid(1, 2));
    EXPECT_FALSE(grid.IsGrid(2, 1));
    EXPECT_EQ(grid.GetMemorySize(), 4 + 4 + 10);
    grid.GetCell(0, 0)->Copy(cell);
    // The cell's share rises from 10 to 8 + 3 + 10 = 21 with its two strings.
    EXPECT_EQ(grid.GetMemorySize(), 4 + 4 + 21);

    CImageSliceMatrix big(3, 2);
    EXPECT_TRUE(big.IsGrid(3, 2));
    EXPECT_NE(big.GetCell(2, 1), big.GetCell(2, 0));
}

TEST(ImageSliceMatrix, RecordRoundTrip)
{
    CImageSliceMatrix grid(2, 2);
    // Row comes before column: cell (1, 0) is the first cell of the second row in the bytes below.
    grid.GetCell(1, 0)->m_strLink = "a";
    grid.GetCell(1, 0)->m_strAltText = "b";

    const auto bytes = Concat({Hex("0b000000 02000000"),
                               // Row 0: the class record on first use, then references.
                               Hex("0b000000 02000000 ffff 0b00 0b00"), Text("CImageSlice"),
                               Hex("0b000000 00 00 | 0180 0b000000 00 00"),
                               Hex("0b000000 02000000 | 0180 0b000000 01 61 01 62 | 0180 0b000000 00 00")});
    EXPECT_EQ(ToHex(Store([&](CArchive& ar) { grid.Serialize(ar); })), ToHex(bytes));

    // Starting from another size shows that loading replaces the grid's dimensions.
    CImageSliceMatrix loaded(1, 1);
    EXPECT_EQ(Load(bytes, [&](CArchive& ar) { loaded.Serialize(ar); }), 0u);
    ASSERT_TRUE(loaded.IsGrid(2, 2));
    EXPECT_EQ(loaded.GetCell(1, 0)->GetURL(), CString("a"));
    EXPECT_EQ(loaded.GetCell(1, 0)->m_strAltText, CString("b"));
    EXPECT_TRUE(loaded.GetCell(0, 1)->GetURL().IsEmpty());

    // Serialized directly, a cell writes only its body, without a class tag.
    EXPECT_EQ(ToHex(SerializeToBytes(*grid.GetCell(1, 0))), "0b 00 00 00 01 61 01 62");
}

TEST(ImageSliceMatrix, DamagedRecordsAreArchiveErrors)
{
    // The class takes archive index 1 and this cell index 2, so 0200 in the cases below names the
    // same cell again.
    const auto firstCell = Concat({Hex("ffff 0b00 0b00"), Text("CImageSlice"), Hex("0b000000 00 00")});
    struct Case {
        std::vector<BYTE> bytes;
        int cause;
    };
    // The second record claims 0x7fffffff rows but holds one, the third five cells but holds one.
    const Case bad[] = {
        {Hex("0b000000 ffffffff"), CArchiveException::genericException},
        {Hex("0b000000 ffffff7f 0b000000 00000000"), CArchiveException::endOfFile},
        {Concat({Hex("0b000000 01000000 0b000000 05000000"), firstCell}), CArchiveException::endOfFile},
        // One cell object in two rows, and twice in one row.
        {Concat({Hex("0b000000 02000000 0b000000 01000000"), firstCell, Hex("0b000000 01000000 0200")}),
         CArchiveException::badIndex},
        {Concat({Hex("0b000000 01000000 0b000000 02000000"), firstCell, Hex("0200")}), CArchiveException::badIndex},
        // A null cell.
        {Hex("0b000000 01000000 0b000000 01000000 0000"), CArchiveException::genericException},
    };
    for (const Case& c : bad) {
        CImageSliceMatrix grid(1, 1);
        try {
            Load(c.bytes, [&](CArchive& ar) { grid.Serialize(ar); });
            ADD_FAILURE() << "loaded " << ToHex(c.bytes);
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause) << ToHex(c.bytes);
        }
        EXPECT_TRUE(grid.IsGrid(1, 1));
    }
}
