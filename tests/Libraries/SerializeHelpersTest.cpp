/*
 * Checks how the serialize helpers lay values out as bytes, which version numbers they accept, and
 * what happens when the input ends early. Each helper works in both directions on the same
 * pointer, and the archive's mode decides which.
 */
#include "KArrayTestSupport.h"

#include "Libraries/Collections/SerializeHelpers.h"

#include <gtest/gtest.h>

TEST(SerializeHelpers, StoredForms)
{
    int i = -2, b = 0x1FF, v = 12;
    DWORD d = 0xA1B2C3D4;
    RECT r{1, -2, 300, 0x01020304};
    auto bytes = StoreBytes([&](CArchive& ar) {
        SerializeInt(ar, &i);
        SerializeDword(ar, &d);
        SerializeRect16(ar, &r);
        SerializeByte(ar, &b);
        SerializeVersionByte(ar, &v);
    });
    // Values are stored low byte first. The rectangle takes four full 32-bit fields, so 0x01020304
    // survives, while 0x1FF is cut to its low byte FF.
    EXPECT_EQ(bytes, Hex("FEFFFFFF D4C3B2A1 01000000 FEFFFFFF 2C010000 04030201 FF 0C"));

    // v2 starts at 12 because the version helper reads its argument as the newest version the
    // caller accepts, then replaces it with the loaded one.
    int i2 = 0, b2 = 0, v2 = 12;
    DWORD d2 = 0;
    RECT r2{};
    LoadBytes(bytes, [&](CArchive& ar) {
        SerializeInt(ar, &i2);
        SerializeDword(ar, &d2);
        SerializeRect16(ar, &r2);
        SerializeByte(ar, &b2);
        SerializeVersionByte(ar, &v2);
    });
    EXPECT_EQ(i2, -2);
    EXPECT_EQ(d2, 0xA1B2C3D4u);
    EXPECT_EQ(r2.right, 300);
    EXPECT_EQ(r2.bottom, 0x01020304);
    EXPECT_EQ(b2, -1);  // the byte 0xFF loads as -1
    EXPECT_EQ(v2, 12);
}

TEST(SerializeHelpers, VersionByteRule)
{
    struct Case {
        UINT schema;
        const char* hex;
        int current;
        bool accepted;
        int version;
        size_t consumed;
    };
    // Schema 10 or an unknown schema means a version byte follows. Schemas 0 to 2 are themselves
    // the version, and 3 and 11 are refused without reading.
    const Case cases[] = {
        {10, "0C", 12, true, 12, 1},        // the byte is the version
        {10, "0C", 13, true, 12, 1},
        {10, "0C", 11, false, 0, 1},        // newer than the caller knows
        {UINT(-1), "0A", 10, true, 10, 1},  // no schema known: read the byte
        {10, "09", 12, false, 0, 1},        // below 10
        {10, "FF", 12, false, 0, 1},        // -1
        {1, "0C", 12, true, 1, 0},          // the schema is the version, no byte
        {0, "", 12, true, 0, 0},
        {2, "", 12, true, 2, 0},
        {3, "0C", 12, false, 0, 0},
        {11, "0C", 12, false, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> bytes = Hex(c.hex);
        CMemFile file(bytes.data(), UINT(bytes.size()));
        CArchive ar(&file, CArchive::load);
        ar.SetObjectSchema(c.schema);
        int version = c.current;
        try {
            SerializeVersionByte(ar, &version);
            EXPECT_TRUE(c.accepted) << c.schema << " " << c.hex;
            EXPECT_EQ(version, c.version) << c.schema << " " << c.hex;
        } catch (CArchiveException& e) {
            EXPECT_FALSE(c.accepted) << c.schema << " " << c.hex;
            EXPECT_EQ(e.m_cause, int(CArchiveException::badSchema));
            EXPECT_EQ(e.m_strFileName, "Unknown");
            // A refused version leaves the caller's variable as it was.
            EXPECT_EQ(version, c.current);
        }
        // The caller can still ask for the schema.
        EXPECT_EQ(ar.GetObjectSchema(), c.schema);
        // A refused byte still counts as read, so "0C" against 11 leaves nothing.
        EXPECT_EQ(ar.GetBytesLeft(), bytes.size() - c.consumed) << c.schema << " " << c.hex;
    }
}

TEST(SerializeHelpers, ShortInputIsEndOfFile)
{
    RECT r{};
    try {
        // Eight bytes fill only two of the four fields, so the third read hits the end.
        LoadBytes(Hex("01000000 02000000"), [&](CArchive& ar) { SerializeRect16(ar, &r); });
        FAIL();
    } catch (CArchiveException& e) {
        EXPECT_EQ(e.m_cause, int(CArchiveException::endOfFile));
    }
}
