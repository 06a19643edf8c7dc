/*
 * Covers the library of 21 parametric shapes: their defaults, names, hints, outlines and archive
 * bytes. A shape is created by its kind number, its numeric parameters are changed, and its
 * outline or its bytes are compared with what the class should give. A table of archive fixtures
 * is indexed by the same kind number and serves both as the expected output of saving and as input
 * for loading. The library is one shared instance, so a test that changes a prototype has to put
 * it back. The later tests feed damaged or foreign streams and check that a loaded shape stays
 * within the limits of its class.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/ArchiveBytes.h"
#include "platform/resources/ResourceStringTable.h"
#include "tamsk2d/T2DFlexShapes.h"
#include "tamsk2d/T2DFlexShapesLibrary.h"
#include "tamsk2d/T2DLtScale.h"
#include "tamsk2d/T2DOutline.h"
#include "tamsk2d/T2DShapeStrings.h"

namespace {

// Each kind as the library writes it with its defaults: class record, then
// the parameter count and bodies.
struct Fixture {
    // Compared with the name in the runtime class, which is also the name stored in the class
    // record.
    const char* className;
    // Each parameter is a name led by a length byte, then minimum, maximum, value and handle
    // position, 4 bytes each with the low byte first. Bars and spaces are there for the reader and
    // are dropped by ArchiveBytes::Hex.
    const char* hex;
};
// The position in this table is the kind number, so the order must match the library and the names
// table in the test below. Parameters also stand in the order of their index; changing a default,
// a range or a parameter name in a class changes the bytes expected here.
const Fixture kDefaultArchives[] = {
    {"T2DFlexRect",
     "ff ff 00 00 0b 00 54 32 44 46 6c 65 78 52 65 63 74 "
     "01 00 00 00 "
     "11 52 61 64 69 75 73 20 6f 66 20 63 6f 72 6e 65 72 73 | 9c ff ff ff 64 00 00 00 00 00 00 00 00 00 00 00 "},
    {"T2DFlexEllipse",
     "ff ff 00 00 0e 00 54 32 44 46 6c 65 78 45 6c 6c 69 70 73 65 "
     "02 00 00 00 "
     "0e 45 6e 63 6c 6f 73 65 64 20 41 6e 67 6c 65 | 00 00 00 00 68 01 00 00 00 00 00 00 00 00 00 00 "
     "0b 53 74 61 72 74 20 41 6e 67 6c 65 | 00 00 00 00 68 01 00 00 00 00 00 00 02 00 00 00 "},
    {"T2DFlexStar",
     "ff ff 00 00 0b 00 54 32 44 46 6c 65 78 53 74 61 72 "
     "04 00 00 00 "
     "06 50 6f 69 6e 74 73 | 00 00 00 00 1e 00 00 00 01 00 00 00 01 00 00 00 "
     "0c 4d 69 6e 6f 72 20 52 61 64 69 75 73 | 00 00 00 00 e8 03 00 00 e8 03 00 00 02 00 00 00 "
     "0c 49 6e 6e 65 72 20 52 61 64 69 75 73 | 00 00 00 00 e8 03 00 00 2c 01 00 00 00 00 00 00 "
     "05 54 77 69 73 74 | 00 00 00 00 08 07 00 00 84 03 00 00 03 00 00 00 "},
    {"T2DFlexDonut",
     "ff ff 00 00 0c 00 54 32 44 46 6c 65 78 44 6f 6e 75 74 "
     "03 00 00 00 "
     "0e 45 6e 63 6c 6f 73 65 64 20 41 6e 67 6c 65 | 00 00 00 00 10 0e 00 00 8c 0a 00 00 00 00 00 00 "
     "06 52 61 64 69 75 73 | 00 00 00 00 e8 03 00 00 f4 01 00 00 01 00 00 00 "
     "0b 53 74 61 72 74 20 41 6e 67 6c 65 | 00 00 00 00 10 0e 00 00 00 00 00 00 02 00 00 00 "},
    {"T2DFlexPolygon",
     "ff ff 00 00 0e 00 54 32 44 46 6c 65 78 50 6f 6c 79 67 6f 6e "
     "02 00 00 00 "
     "0f 4e 75 6d 62 65 72 20 6f 66 20 73 69 64 65 73 | 03 00 00 00 1e 00 00 00 05 00 00 00 01 00 00 00 "
     "0b 53 74 61 72 74 20 41 6e 67 6c 65 | 00 00 00 00 10 0e 00 00 00 00 00 00 02 00 00 00 "},
    {"T2DFlexSArrow",
     "ff ff 00 00 0d 00 54 32 44 46 6c 65 78 53 41 72 72 6f 77 "
     "03 00 00 00 "
     "0b 53 74 65 6d 20 48 65 69 67 68 74 | 00 00 00 00 e8 03 00 00 2c 01 00 00 00 00 00 00 "
     "0e 53 74 65 6d 20 54 68 69 63 6b 6e 65 73 73 | 00 00 00 00 e8 03 00 00 fa 00 00 00 03 00 00 00 "
     "0a 48 65 61 64 20 49 6e 73 65 74 | 00 00 00 00 e8 03 00 00 f4 01 00 00 02 00 00 00 "},
    {"T2DFlexDArrow",
     "ff ff 00 00 0d 00 54 32 44 46 6c 65 78 44 41 72 72 6f 77 "
     "03 00 00 00 "
     "0b 53 74 65 6d 20 48 65 69 67 68 74 | 00 00 00 00 e8 03 00 00 2c 01 00 00 00 00 00 00 "
     "0e 53 74 65 6d 20 54 68 69 63 6b 6e 65 73 73 | 00 00 00 00 e8 03 00 00 fa 00 00 00 03 00 00 00 "
     "0a 48 65 61 64 20 49 6e 73 65 74 | 00 00 00 00 e8 03 00 00 f4 01 00 00 02 00 00 00 "},
    {"T2DFlexChevron",
     "ff ff 00 00 0e 00 54 32 44 46 6c 65 78 43 68 65 76 72 6f 6e "
     "02 00 00 00 "
     "0b 4c 65 66 74 20 49 6e 64 65 6e 74 | 00 00 00 00 32 00 00 00 00 00 00 00 00 00 00 00 "
     "0c 52 69 67 68 74 20 49 6e 64 65 6e 74 | 00 00 00 00 32 00 00 00 32 00 00 00 02 00 00 00 "},
    {"T2DFlexMoon",
     "ff ff 00 00 0b 00 54 32 44 46 6c 65 78 4d 6f 6f 6e "
     "01 00 00 00 "
     "0a 4d 6f 6f 6e 20 50 68 61 73 65 | 00 00 00 00 e8 03 00 00 2c 01 00 00 03 00 00 00 "},
    {"T2DFlexTear",
     "ff ff 00 00 0b 00 54 32 44 46 6c 65 78 54 65 61 72 "
     "01 00 00 00 "
     "0d 54 61 69 6c 20 50 6f 73 69 74 69 6f 6e | 00 00 00 00 64 00 00 00 0a 00 00 00 01 00 00 00 "},
    {"T2DFlexBadge",
     "ff ff 00 00 0c 00 54 32 44 46 6c 65 78 42 61 64 67 65 "
     "01 00 00 00 "
     "05 53 74 79 6c 65 | 00 00 00 00 04 00 00 00 00 00 00 00 01 00 00 00 "},
    {"T2DFlexHeart",
     "ff ff 00 00 0c 00 54 32 44 46 6c 65 78 48 65 61 72 74 "
     "01 00 00 00 "
     "0d 43 65 6e 74 65 72 20 48 65 69 67 68 74 | 00 00 00 00 e8 03 00 00 c8 00 00 00 00 00 00 00 "},
    {"T2DFlexSpiral",
     "ff ff 00 00 0d 00 54 32 44 46 6c 65 78 53 70 69 72 61 6c "
     "02 00 00 00 "
     "0b 54 6f 74 61 6c 20 54 75 72 6e 73 | 00 00 00 00 24 04 00 00 14 00 00 00 03 00 00 00 "
     "0e 4e 75 6d 62 65 72 20 6f 66 20 61 72 6d 73 | 00 00 00 00 04 00 00 00 01 00 00 00 01 00 00 00 "},
    {"T2DFlexPetal",
     "ff ff 00 00 0c 00 54 32 44 46 6c 65 78 50 65 74 61 6c "
     "04 00 00 00 "
     "06 50 65 74 61 6c 73 | 00 00 00 00 1e 00 00 00 07 00 00 00 01 00 00 00 "
     "0c 49 6e 6e 65 72 20 52 61 64 69 75 73 | 00 00 00 00 e8 03 00 00 2c 01 00 00 00 00 00 00 "
     "11 4f 75 74 65 72 20 50 65 74 61 6c 20 57 69 64 74 68 | 00 00 00 00 e8 03 00 00 f4 01 00 00 02 00 00 00 "
     "11 49 6e 6e 65 72 20 50 65 74 61 6c 20 57 69 64 74 68 | 00 00 00 00 e8 03 00 00 f4 01 00 00 03 00 00 00 "},
    {"T2DFlexZigZag",
     "ff ff 00 00 0d 00 54 32 44 46 6c 65 78 5a 69 67 5a 61 67 "
     "03 00 00 00 "
     "0f 4e 75 6d 62 65 72 20 6f 66 20 70 65 61 6b 73 | 00 00 00 00 1e 00 00 00 03 00 00 00 01 00 00 00 "
     "12 4d 69 6e 69 6d 75 6d 20 54 6f 70 20 48 65 69 67 68 74 | 00 00 00 00 e8 03 00 00 f4 01 00 00 00 00 00 00 "
     "15 4d 61 78 69 6d 75 6d 20 42 6f 74 74 6f 6d 20 48 65 69 67 68 74 | 00 00 00 00 e8 03 00 00 f4 01 00 00 02 00 00 00 "},
    {"T2DFlexWave",
     "ff ff 00 00 0b 00 54 32 44 46 6c 65 78 57 61 76 65 "
     "03 00 00 00 "
     "0f 4e 75 6d 62 65 72 20 6f 66 20 70 65 61 6b 73 | 00 00 00 00 1e 00 00 00 03 00 00 00 01 00 00 00 "
     "12 4d 69 6e 69 6d 75 6d 20 54 6f 70 20 48 65 69 67 68 74 | 00 00 00 00 e8 03 00 00 f4 01 00 00 00 00 00 00 "
     "15 4d 61 78 69 6d 75 6d 20 42 6f 74 74 6f 6d 20 48 65 69 67 68 74 | 00 00 00 00 e8 03 00 00 f4 01 00 00 02 00 00 00 "},
    {"T2DFlexGrill",
     "ff ff 00 00 0c 00 54 32 44 46 6c 65 78 47 72 69 6c 6c "
     "02 00 00 00 "
     "15 4e 75 6d 62 65 72 20 6f 66 20 72 65 70 65 74 69 74 69 6f 6e 73 | 00 00 00 00 14 00 00 00 09 00 00 00 01 00 00 00 "
     "0a 47 72 69 6c 6c 20 54 79 70 65 | 00 00 00 00 08 00 00 00 02 00 00 00 03 00 00 00 "},
    {"T2DFlexSpeech",
     "ff ff 00 00 0d 00 54 32 44 46 6c 65 78 53 70 65 65 63 68 "
     "01 00 00 00 "
     "12 44 69 73 74 61 6e 63 65 20 66 72 6f 6d 20 6c 65 66 74 | 00 00 00 00 e8 03 00 00 c2 01 00 00 03 00 00 00 "},
    {"T2DFlexThought",
     "ff ff 00 00 0e 00 54 32 44 46 6c 65 78 54 68 6f 75 67 68 74 "
     "02 00 00 00 "
     "12 44 69 73 74 61 6e 63 65 20 66 72 6f 6d 20 6c 65 66 74 | 00 00 00 00 e8 03 00 00 2c 01 00 00 03 00 00 00 "
     "10 4e 75 6d 62 65 72 20 6f 66 20 62 75 6c 67 65 73 | 00 00 00 00 0a 00 00 00 03 00 00 00 01 00 00 00 "},
    {"T2DFlexCorner",
     "ff ff 00 00 0d 00 54 32 44 46 6c 65 78 43 6f 72 6e 65 72 "
     "03 00 00 00 "
     "0b 58 2d 54 68 69 63 6b 6e 65 73 73 | 00 00 00 00 e8 03 00 00 f4 01 00 00 01 00 00 00 "
     "0b 59 2d 54 68 69 63 6b 6e 65 73 73 | 00 00 00 00 e8 03 00 00 f4 01 00 00 02 00 00 00 "
     "10 52 61 64 69 75 73 20 6f 66 20 43 6f 72 6e 65 72 | 00 00 00 00 e8 03 00 00 f4 01 00 00 03 00 00 00 "},
    {"T2DFlexTee",
     "ff ff 00 00 0a 00 54 32 44 46 6c 65 78 54 65 65 "
     "03 00 00 00 "
     "0b 58 2d 54 68 69 63 6b 6e 65 73 73 | 00 00 00 00 e8 03 00 00 c8 00 00 00 03 00 00 00 "
     "0b 59 2d 54 68 69 63 6b 6e 65 73 73 | 00 00 00 00 e8 03 00 00 90 01 00 00 01 00 00 00 "
     "10 52 61 64 69 75 73 20 6f 66 20 43 6f 72 6e 65 72 | 00 00 00 00 e8 03 00 00 90 01 00 00 02 00 00 00 "},
};

// Wraps the raw pointer from CreateFlexShape, which belongs to the caller. It is null for a kind
// outside the library, so callers check it or pass a known kind.
std::unique_ptr<T2DFlexShape> Create(int kind)
{
    return std::unique_ptr<T2DFlexShape>(T2DFlexShapesLibrary::Instance()->CreateFlexShape(kind));
}

std::string Hint(const T2DFlexShape& shape, int index)
{
    // The starting text shows whether GetHint wrote anything: an index without a hint leaves it in
    // place.
    CString s("unchanged");
    shape.GetHint(index, &s);
    return s.GetString();
}

// Compares two outlines polygon by polygon: closed flag, points and the length of each run. The
// sizes are asserted first because the loops index both outlines by the size of a; a fatal failure
// leaves only this helper and not the calling test.
void ExpectSameOutline(const T2DOutline& a, const T2DOutline& b)
{
    ASSERT_EQ(a.GetSize(), b.GetSize());
    for (int i = 0; i < a.GetSize(); ++i) {
        EXPECT_EQ(a.IsClosed(i), b.IsClosed(i));
        EXPECT_TRUE(a.GetAt(i)->GetPoints() == b.GetAt(i)->GetPoints());
        ASSERT_EQ(a.GetAt(i)->GetPolyCount(), b.GetAt(i)->GetPolyCount());
        for (int k = 0; k < a.GetAt(i)->GetPolyCount(); ++k)
            EXPECT_EQ(a.GetAt(i)->GetCount(k), b.GetAt(i)->GetCount(k));
    }
}

// Loads one shape from the bytes and reports the cause of the archive exception, or none if it
// loads. The loaded object itself is not looked at.
int LoadCause(const std::vector<BYTE>& bytes)
{
    try {
        ArchiveBytes::LoadObject<T2DFlexShape>(bytes);
    } catch (CArchiveException& e) {
        return e.m_cause;
    }
    return CArchiveException::none;
}

} // namespace

TEST(T2DShapeStrings, RegisterWithoutClashes)
{
    // String ids live in one table shared with other modules, so this also catches an id that is
    // registered twice with different meanings.
    EXPECT_TRUE(ResourceStringTable::Instance().Conflicts().empty());
    // Ids run from 1 to kLastId without gaps, so a text missing anywhere in between shows up as
    // empty.
    for (UINT id = 1; id <= T2DShapeStrings::kLastId; ++id)
        EXPECT_FALSE(T2DShapeStrings::Load(id).IsEmpty()) << id;
    EXPECT_EQ(T2DShapeStrings::Load(17), CString("Enclosed Anglle %d\u00B0"));
}

TEST(T2DFlexShapesLibrary, CreatesEveryKindWithItsDefaults)
{
    T2DFlexShapesLibrary* library = T2DFlexShapesLibrary::Instance();
    // Instance must hand out the same object each time, since the tests below rely on changes to a
    // prototype being visible through it.
    EXPECT_EQ(library, T2DFlexShapesLibrary::Instance());
    ASSERT_EQ(library->GetNumFlexShapes(), 21);
    // In kind order, like the fixtures. These are the display names, which differ from the class
    // names: kind 0 is FlexBox here and T2DFlexRect as a class.
    const char* names[] = {"FlexBox",    "FlexEllipse",  "FlexStar",    "FlexDonut",      "FlexPolygon",
                           "FlexArrow",  "FlexDoubleArrow", "FlexChevron", "FlexMoon",    "FlexTear",
                           "FlexBadge",  "FlexHeart",    "FlexSpiral",  "FlexPetal",      "FlexZigZag",
                           "FlexWave",   "FlexGrill",    "FlexSpeech",  "FlexThought",    "FlexCorner",
                           "FlexTee"};
    for (int kind = 0; kind < 21; ++kind) {
        SCOPED_TRACE(kind);
        // Change the prototype: new shapes still carry the class's defaults.
        auto* proto = const_cast<T2DFlexShape*>(library->GetFlexShape(kind));
        // The prototype belongs to the shared library, so its value is kept here and put back
        // below for the tests that run later.
        const int saved = proto->m_Params[0].m_nValue;
        // The maximum is within range, so a shape copied from the prototype would carry it and
        // fail the byte comparison.
        proto->m_Params[0].SetValue(proto->m_Params[0].GetMax());

        auto shape = Create(kind);
        ASSERT_TRUE(shape);
        EXPECT_STREQ(shape->GetRuntimeClass()->m_lpszClassName, kDefaultArchives[kind].className);
        EXPECT_EQ(shape->GetName(), CString(names[kind]));
        // The archive fixtures hold every default parameter.
        EXPECT_EQ(ArchiveBytes::ToHex(ArchiveBytes::SaveObject(shape.get())),
                  ArchiveBytes::ToHex(ArchiveBytes::Hex(kDefaultArchives[kind].hex)));
        // The new shape has been compared by now, so the prototype can get its own value back.
        proto->m_Params[0].SetValue(saved);
        // And the fixture loads back as a shape of that class with those values.
        auto loaded = ArchiveBytes::LoadObject<T2DFlexShape>(ArchiveBytes::Hex(kDefaultArchives[kind].hex));
        ASSERT_TRUE(loaded);
        // The stream names the class, so loading through the base type must still yield the
        // derived one.
        EXPECT_EQ(loaded->GetRuntimeClass(), shape->GetRuntimeClass());
        ASSERT_EQ(loaded->GetNumParameters(), shape->GetNumParameters());
        for (int i = 0; i < shape->GetNumParameters(); ++i)
            EXPECT_TRUE(loaded->GetParameter(i) == shape->GetParameter(i)) << i;

        // Clone returns a new object that the caller has to delete, hence the unique_ptr.
        std::unique_ptr<T2DFlexShape> clone(shape->Clone());
        EXPECT_EQ(clone->GetRuntimeClass(), shape->GetRuntimeClass());
        EXPECT_EQ(clone->GetNumParameters(), shape->GetNumParameters());
    }
}

TEST(T2DFlexShapesLibrary, KindOutOfRangeGivesNull)
{
    T2DFlexShapesLibrary* library = T2DFlexShapesLibrary::Instance();
    // 21 is the first number past the last kind, which catches a limit that is off by one.
    for (int kind : {-1, 21, 1000}) {
        EXPECT_EQ(library->CreateFlexShape(kind), nullptr);
        EXPECT_EQ(library->GetFlexShape(kind), nullptr);
    }
}

TEST(T2DFlexShapeParam, EqualityAndCopy)
{
    // The arguments are name, minimum, maximum, value and handle position.
    const T2DFlexShapeParam a("Twist", 0, 1800, 900, T2DFlexShapeParam::Handle_Bottom);
    T2DFlexShapeParam b(a);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.GetRange(), 1800);
    // The handle position takes part in equality, so changing it alone makes the two differ.
    b.m_Pos = T2DFlexShapeParam::Handle_Top;
    EXPECT_FALSE(a == b);
    // Only the case of the name differs from a, so names are compared exactly.
    T2DFlexShapeParam c("twist", 0, 1800, 900, T2DFlexShapeParam::Handle_Bottom);
    EXPECT_FALSE(a == c);
    c = a;
    EXPECT_TRUE(a == c);
    // 5000 lies far beyond the maximum of 1800 and is kept. Limits are applied when a shape is
    // loaded, not here, so callers must pass a value within range.
    c.SetValue(5000);  // no range check
    EXPECT_EQ(c.GetValue(), 5000);
}

TEST(T2DFlexShape, ParameterIndexOutOfRangeIsHarmless)
{
    auto star = Create(2);
    const T2DFlexShapeParam before = star->GetParameter(0);
    // A star has four parameters, 0 to 3, so 4 is the first index past the end.
    for (int i : {-1, 4, 100}) {
        // Reading a bad index gives a parameter with an empty name and no range instead of
        // failing.
        EXPECT_EQ(star->GetParameter(i).GetName(), CString());
        EXPECT_EQ(star->GetParameter(i).GetRange(), 0);
        // Writing to a bad index is ignored; the comparison after the loop shows that parameter 0
        // was not hit instead.
        star->SetParameter(i, T2DFlexShapeParam("x", 1, 2, 2, T2DFlexShapeParam::Handle_Top));
    }
    EXPECT_TRUE(star->GetParameter(0) == before);

    // This is a copy: the shape changes only when SetParameter stores it back.
    T2DFlexShapeParam p = star->GetParameter(0);
    p.SetValue(7);
    star->SetParameter(0, p);
    EXPECT_EQ(star->GetParameter(0).GetValue(), 7);
    T2DOutline outline;
    star->GetOutline(&outline);
    // The stored value counts from 3, so 7 means a star of 10 points. Each takes 4 outline points
    // and there is one more at the end, 41 in all.
    EXPECT_EQ(outline.GetAt(0)->GetPoints().GetSize(), (7 + 3) * 4 + 1);
}

TEST(T2DFlexShape, Hints)
{
    struct Case {
        int kind, index, value;
        const char* expected;
    };
    // Hints show a value as the user should read it, which is often not the stored number. The
    // ellipse shows 360 - 90 = 270, the star 1 + 3 = 4 points, the twist (450 - 900) / 10 = -45
    // degrees, the spiral 720 / 360 = 2 turns, the petals 7 + 2 = 9 and the bulges 3 + 5 = 8.
    // Tenths of a percent are cut and not rounded, so 255 reads 25%.
    const Case cases[] = {
        {0, 0, 40, "Corner radius 40%"},
        {0, 3, 40, "Corner radius 40%"},  // the box has one hint for every index
        {1, 0, 90, "Enclosed Anglle 270\u00B0"},
        {1, 1, 45, "Start Angle 45\u00B0"},
        {1, 2, 10, "unchanged"},
        {2, 0, 1, "Number of points 4"},
        {2, 3, 450, "Twist -45\u00B0"},
        {3, 0, 2700, "Enclosed Angle 270\u00B0"},
        {5, 1, 255, "Stem Thickness 25%"},
        {7, 1, 50, "Right Indent 50%"},
        {12, 0, 720, "Total Turns 2.000000"},
        {12, 1, 1, "Number of arms 2"},
        {13, 0, 7, "Petals 9"},
        {13, 1, 300, "Inner Radius: 30%"},
        {15, 2, 500, "Maximum Bottom Height 50"},
        {16, 1, 2, "Grill Type 2"},
        {18, 1, 3, "Number of bulges 8"},
        {20, 2, 400, "Radius of Corner 400"},
        {20, 3, 1000, "unchanged"},
    };
    for (const Case& c : cases) {
        auto shape = Create(c.kind);
        // An index without a parameter of its own sets parameter 0.
        const bool own = c.index >= 0 && c.index < shape->GetNumParameters();
        // This keeps the write inside the parameters in use; for the box it also means that hint 3
        // shows the value set in parameter 0.
        shape->m_Params[own ? c.index : 0].SetValue(c.value);
        EXPECT_EQ(Hint(*shape, c.index), c.expected) << c.kind << " " << c.index;
    }
}

TEST(T2DFlexShape, OutlineFittedToRectangle)
{
    auto box = Create(0);
    T2DOutline outline;
    const CRect rect(100, 50, 300, 150);
    // With a rectangle the outline is scaled and moved to fill it: point 0 lands on its top left
    // corner and point 2 on its bottom right.
    box->GetOutline(&outline, &rect);
    ASSERT_EQ(outline.GetSize(), 1);
    // This refers to points inside outline, and the next GetOutline call rebuilds them, so the
    // later checks fetch the points again.
    const T2DArrayPoint& pts = outline.GetAt(0)->GetPoints();
    ASSERT_EQ(pts.GetSize(), 5);
    EXPECT_EQ(pts[0], CPoint(100, 50));
    EXPECT_EQ(pts[2], CPoint(300, 150));

    // right < left mirrors the shape: the base box's left side lands right.
    const CRect mirrored(300, 50, 100, 150);
    box->GetOutline(&outline, &mirrored);
    // Still one polygon: GetOutline replaces what the outline held and does not add to it.
    EXPECT_EQ(outline.GetSize(), 1);
    EXPECT_EQ(outline.GetAt(0)->GetPoints()[0], CPoint(300, 50));
    EXPECT_EQ(outline.GetAt(0)->GetPoints()[2], CPoint(100, 150));

    // Through a scale, and without a rectangle in shape units.
    box->GetOutline(&outline, T2DLtScale(0.001f, 0.002f));
    // The box spans 50000 shape units each way, so the scale gives 50000 * 0.001 = 50 and 50000 *
    // 0.002 = 100.
    EXPECT_EQ(outline.GetAt(0)->GetPoints()[2], CPoint(50, 100));
    box->GetOutline(&outline);
    EXPECT_EQ(outline.GetAt(0)->GetPoints()[2], CPoint(50000, 50000));
    // A null target is accepted and nothing is written; the check is that the call returns.
    box->GetOutline(nullptr);
}

TEST(T2DFlexShape, EveryKindRoundTripsThroughTheArchive)
{
    for (int kind = 0; kind < 21; ++kind) {
        SCOPED_TRACE(kind);
        auto shape = Create(kind);
        // Values away from the defaults, still in range.
        for (int i = 0; i < shape->GetNumParameters(); ++i) {
            T2DFlexShapeParam& p = shape->m_Params[i];
            // Two thirds of the way up the range, in whole numbers. For the box, which runs from
            // -100 to 100, this is -100 + 400 / 3 = 33.
            p.SetValue(p.GetMin() + (p.GetRange() * 2) / 3);
        }
        // Starts at 1 so that the 0 expected below must have been written by the load. It receives
        // the number of unread bytes, and any left over would mean that saving and loading
        // disagree on the length.
        size_t left = 1;
        auto loaded = ArchiveBytes::LoadObject<T2DFlexShape>(ArchiveBytes::SaveObject(shape.get()), &left);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(loaded->GetRuntimeClass(), shape->GetRuntimeClass());
        ASSERT_EQ(loaded->GetNumParameters(), shape->GetNumParameters());
        for (int i = 0; i < shape->GetNumParameters(); ++i)
            EXPECT_TRUE(loaded->GetParameter(i) == shape->GetParameter(i)) << i;
        // Equal parameters should give equal shapes; comparing the outlines also covers anything
        // the drawing uses besides them.
        T2DOutline a, b;
        shape->GetOutline(&a);
        loaded->GetOutline(&b);
        ExpectSameOutline(a, b);
    }
}

TEST(T2DFlexShape, LoadingKeepsParametersWithinTheirClass)
{
    // A moon whose stored parameter claims another range, side and a value
    // outside it: the class's range and side return, the value is clamped.
    const auto bytes = ArchiveBytes::Hex(
        "ff ff 00 00 0b 00 54 32 44 46 6c 65 78 4d 6f 6f 6e"  // T2DFlexMoon
        "01 00 00 00"
        "0a 4d 6f 6f 6e 20 50 68 61 73 65"  // "Moon Phase"
        "00 00 00 00 | 10 27 00 00 | 88 13 00 00 | 00 00 00 00");  // 0..10000, 5000, left
    auto moon = ArchiveBytes::LoadObject<T2DFlexShape>(bytes);
    ASSERT_TRUE(moon);
    EXPECT_EQ(moon->GetParameter(0).GetMin(), 0);
    EXPECT_EQ(moon->GetParameter(0).GetMax(), 1000);
    // The stored 5000 fits the stored range of 0 to 10000 but not the class's 0 to 1000, so the
    // class range must be restored before clamping.
    EXPECT_EQ(moon->GetParameter(0).GetValue(), 1000);
    EXPECT_EQ(moon->GetParameter(0).GetPos(), T2DFlexShapeParam::Handle_Bottom);

    // A star stored with fewer parameters keeps the defaults of the rest.
    const auto shortStar = ArchiveBytes::Hex(
        "ff ff 00 00 0b 00 54 32 44 46 6c 65 78 53 74 61 72"  // T2DFlexStar
        "01 00 00 00"
        "06 50 6f 69 6e 74 73 | 00 00 00 00 1e 00 00 00 ff ff ff ff 01 00 00 00");  // -1
    auto star = ArchiveBytes::LoadObject<T2DFlexShape>(shortStar);
    ASSERT_TRUE(star);
    // The count comes from the class and not from the stream's 1, otherwise the remaining
    // parameters would be lost.
    EXPECT_EQ(star->GetNumParameters(), 4);
    // -1 is below the minimum and is raised to 0.
    EXPECT_EQ(star->GetParameter(0).GetValue(), 0);
    // 900 is the default twist; it comes from the constructor, as the stream never mentions it.
    EXPECT_EQ(star->GetParameter(3).GetValue(), 900);
}

TEST(T2DFlexShape, ParameterCountOutsideZeroToFourIsAnArchiveError)
{
    // As signed numbers these are 5, -1 and the smallest int. 5 is just past the four parameters a
    // shape can hold, and the negative ones would slip through a test of the upper limit alone.
    for (const char* count : {"05 00 00 00", "ff ff ff ff", "00 00 00 80"}) {
        const auto bytes = ArchiveBytes::Concat(
            {ArchiveBytes::Hex("ff ff 00 00 0b 00 54 32 44 46 6c 65 78 4d 6f 6f 6e"), ArchiveBytes::Hex(count)});
        // Any archive error will do here; the exact cause is not part of the rule.
        EXPECT_NE(LoadCause(bytes), CArchiveException::none) << count;
    }
    // A count of 4 with only one body is a short file, not a crash.
    const auto shortFile = ArchiveBytes::Hex("ff ff 00 00 0b 00 54 32 44 46 6c 65 78 4d 6f 6f 6e 04 00 00 00"
                                             "01 41 | 00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(LoadCause(shortFile), CArchiveException::endOfFile);
}

TEST(T2DFlexShape, BaseClassArchivesItsParametersAsTheyAre)
{
    T2DFlexShape shape;
    // The base class has no parameters of its own, so the count is set by hand; it decides how
    // many entries of m_Params are stored.
    shape.m_nParams = 1;
    // The value 9 lies outside -5..5 on purpose: the base class has no limits to restore, so it
    // must come back as 9.
    shape.m_Params[0] = T2DFlexShapeParam("A", -5, 5, 9, T2DFlexShapeParam::Handle_Right);
    const auto bytes = ArchiveBytes::SaveObject(&shape);
    // The base class writes schema 1 in its record, while the fixtures of the derived kinds carry
    // 0. -5 is stored as fb ff ff ff.
    EXPECT_EQ(ArchiveBytes::ToHex(bytes),
              ArchiveBytes::ToHex(ArchiveBytes::Hex("ff ff 01 00 0c 00 54 32 44 46 6c 65 78 53 68 61 70 65"
                                                    "01 00 00 00 | 01 41 | fb ff ff ff 05 00 00 00 09 00 00 00"
                                                    "02 00 00 00")));
    auto loaded = ArchiveBytes::LoadObject<T2DFlexShape>(bytes);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetNumParameters(), 1);
    EXPECT_TRUE(loaded->GetParameter(0) == shape.m_Params[0]);
    T2DOutline outline;
    loaded->GetOutline(&outline);
    // The base class draws nothing and has no name; both are left to the derived kinds.
    EXPECT_TRUE(outline.IsEmpty());
    EXPECT_EQ(loaded->GetName(), CString());
}
