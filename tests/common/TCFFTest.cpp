/*
 * Checks that schema numbers and booleans each take four bytes in an archive, low byte first, and
 * that one function handles both storing and loading, depending on the archive's direction.
 */
#include <gtest/gtest.h>

#include "ArchiveBytes.h"
#include "platform/common/TCFF.h"

TEST(TCFF, SchemaTravelsAsA32BitInteger)
{
    int schema = 14;
    EXPECT_EQ(StoreBytes([&](CArchive& ar) { TCFF::SerializeSchema(ar, schema); }),
              (std::vector<BYTE>{0x0E, 0x00, 0x00, 0x00}));
    EXPECT_EQ(schema, 14);

    int loaded = 20;
    // Starts at a value other than 19, so the check proves that the loaded schema is also
    // returned.
    int returned = 0;
    LoadBytes({0x13, 0x00, 0x00, 0x00}, [&](CArchive& ar) { returned = TCFF::SerializeSchema(ar, loaded); });
    EXPECT_EQ(loaded, 19);
    EXPECT_EQ(returned, 19);
}

TEST(TCFF, BooleansTravelAs32BitIntegers)
{
    bool on = true, off = false;
    EXPECT_EQ(StoreBytes([&](CArchive& ar) {
                  TCFF::SerializeAsBool(ar, on);
                  TCFF::SerializeAsBool(ar, off);
              }),
              (std::vector<BYTE>{1, 0, 0, 0, 0, 0, 0, 0}));

    BOOL five = 5;  // any non-zero BOOL is stored as 1
    EXPECT_EQ(StoreBytes([&](CArchive& ar) { TCFF::SerializeAsBool(ar, five); }), (std::vector<BYTE>{1, 0, 0, 0}));

    bool a = false;
    BOOL b = FALSE;
    // The second value is 256, whose low byte is zero: reading one byte would give false. Both 5
    // and 256 have to come back as plain true.
    LoadBytes({0x05, 0, 0, 0, 0x00, 0x01, 0, 0}, [&](CArchive& ar) {
        TCFF::SerializeAsBool(ar, a);
        TCFF::SerializeAsBool(ar, b);
    });
    EXPECT_TRUE(a);
    EXPECT_EQ(b, TRUE);
}

TEST(TCFF, ShortInputRaisesTheArchiveException)
{
    int schema = 0;
    // Two of the four bytes are there, so the read must throw instead of returning half a number.
    EXPECT_THROW(LoadBytes({0x0E, 0x00}, [&](CArchive& ar) { TCFF::SerializeSchema(ar, schema); }),
                 CArchiveException);
}
