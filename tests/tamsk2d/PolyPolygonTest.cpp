/*
 * Tests the containers that hold several runs of points: polygons with a count for each run,
 * outlines that own polygons with a closed flag, and curves that expand into polygons. Three
 * themes recur: who owns the parts after adding and copying, what happens when a container is
 * added to itself or transformed in place, and which archive error a damaged stream raises.
 * Streams are written as hex so that the byte layout is fixed by the tests and not merely by a
 * round trip.
 */
#include <gtest/gtest.h>

#include "support/ArchiveBytes.h"
#include "tamsk2d/T2DLtScale.h"
#include "tamsk2d/T2DLtTranslate.h"
#include "tamsk2d/T2DOutline.h"
#include "tamsk2d/T2DPolyCurve.h"
#include "tamsk2d/T2DPolyPolygon.h"

namespace {

T2DArrayPoint Points(std::initializer_list<CPoint> pts)
{
    T2DArrayPoint a;
    for (const CPoint& p : pts)
        a.Add(p);
    return a;
}

// Returns a new polygon of five points, the last repeating the first. The outline it is added to
// takes ownership, so the tests never delete it.
T2DPolyPolygon* Square(int x, int y, int size)
{
    return new T2DPolyPolygon(Points({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}, {x, y}}));
}

// Turns the outcome of a load into a value that a table can hold: the cause of the archive
// exception, or none when the load succeeds. Other exceptions pass through and fail the test.
int LoadCause(const std::vector<BYTE>& bytes, CObject& object)
{
    try {
        ArchiveBytes::SerializeFromBytes(object, bytes);
    } catch (CArchiveException& e) {
        return e.m_cause;
    }
    return CArchiveException::none;
}

} // namespace

TEST(T2DPolyPolygon, BuildingClosedAndBox)
{
    T2DPolyPolygon pp;
    EXPECT_FALSE(pp.IsClosed());
    pp = Points({{0, 0}, {10, 0}, {10, 10}, {0, 0}});
    EXPECT_TRUE(pp.IsClosed());
    pp += Points({{20, 20}, {30, 20}});
    // One open run is enough to make the whole polygon count as open.
    EXPECT_FALSE(pp.IsClosed());
    EXPECT_EQ(pp.GetPolyCount(), 2);
    EXPECT_EQ(pp.GetCount(1), 2);
    EXPECT_EQ(pp.GetBBox(), TCRect(0, 0, 30, 20));
    // Adding an object to itself must read its runs as they were before the call: 6 points in 2
    // runs become 12 in 4.
    pp += pp;
    EXPECT_EQ(pp.GetPoints().GetSize(), 12);
    EXPECT_EQ(pp.GetPolyCount(), 4);
    pp.RemoveAll();
    EXPECT_TRUE(pp.IsEmpty());
    EXPECT_EQ(pp.GetPolyCount(), 0);
}

TEST(T2DPolyPolygon, ArchiveFixtureAndCountChecks)
{
    T2DPolyPolygon pp(Points({{1, 2}, {3, 4}}));
    pp += Points({{-1, 5}});
    // The run counts come first and the points after them, each array led by a 2-byte length. Bars
    // and spaces only group the digits.
    const auto body = ArchiveBytes::Hex("02 00 | 02000000 01000000 | 03 00 | 01000000 02000000 03000000 04000000"
                                        " ffffffff 05000000");
    EXPECT_EQ(ArchiveBytes::SerializeToBytes(pp), body);
    // An object is preceded by its class record: the new-class mark ffff, schema 1, the name
    // length 0e00 (14) and the name.
    const auto object =
        ArchiveBytes::Concat({ArchiveBytes::Hex("ffff 0100 0e00"), ArchiveBytes::Text("T2DPolyPolygon"), body});
    EXPECT_EQ(ArchiveBytes::SaveObject(&pp), object);
    const auto loaded = ArchiveBytes::LoadObject<T2DPolyPolygon>(object);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetPoints(), pp.GetPoints());
    EXPECT_EQ(loaded->GetPolyCount(), 2);

    // The negative case adds up, 3 + -1 = 2 points, so comparing the sum alone would accept it;
    // each count needs its own check. In the last case ffff announces a 4-byte length, here
    // 0x10000000, with almost nothing behind it.
    struct Case {
        const char* name;
        const char* hex;
        int cause;
    } cases[] = {
        {"negative count", "02 00 | 03000000 ffffffff | 02 00 | 00000000 00000000 01000000 01000000",
         CArchiveException::badIndex},
        {"counts short of the points", "01 00 | 01000000 | 02 00 | 00000000 00000000 01000000 01000000",
         CArchiveException::badIndex},
        {"counts beyond the points", "01 00 | 03000000 | 02 00 | 00000000 00000000 01000000 01000000",
         CArchiveException::badIndex},
        {"count array past the end", "ffff 00000010 | 00", CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        T2DPolyPolygon target(pp);
        EXPECT_EQ(LoadCause(ArchiveBytes::Hex(c.hex), target), c.cause) << c.name;
        // A refused load leaves the points of the target as they were.
        EXPECT_EQ(target.GetPoints(), pp.GetPoints()) << c.name;
    }
}

TEST(T2DOutline, OwnershipSizeAndBox)
{
    T2DOutline outline;
    EXPECT_EQ(outline.GetBBox(), TCRect(0, 0, 0, 0));
    outline.Add(Square(0, 0, 10), true);
    outline.Add(Square(20, 5, 10), false);
    outline.Add(new T2DPolyPolygon(Points({{100, 100}, {200, 100}})), false);  // a flat box is ignored
    EXPECT_EQ(outline.GetBBox(), TCRect(0, 0, 30, 15));
    // The flat polygon is left out of the box but its points still count: 5 + 5 + 2 = 12.
    EXPECT_EQ(outline.GetPointCount(), 12);

    {
        T2DOutline copy(outline);
        // Copying duplicates the polygons. Shared pointers would be deleted twice, once by the
        // copy at the end of this block and once by the original.
        EXPECT_NE(copy.GetAt(0), outline.GetAt(0));
        EXPECT_TRUE(copy.IsClosed(0));
        EXPECT_FALSE(copy.IsClosed(1));
    }
    EXPECT_EQ(outline.GetAt(0)->GetPoints().GetSize(), 5);  // the copy's deletion left these alone

    // Adding an outline to itself appends copies of its three polygons with their flags, so entry
    // 3 matches entry 0 and is closed.
    outline.Add(&outline);
    EXPECT_EQ(outline.GetSize(), 6);
    EXPECT_TRUE(outline.IsClosed(3));
    outline.SetSize(0);
    EXPECT_TRUE(outline.IsEmpty());
    // Growing fills the new entries with empty, open polygons, so GetAt never meets a missing one
    // here.
    outline.SetSize(2);
    EXPECT_EQ(outline.GetSize(), 2);
    EXPECT_TRUE(outline.GetAt(1)->IsEmpty());
    EXPECT_FALSE(outline.IsClosed(1));
    outline.SetIsClosed(1, true);
    EXPECT_TRUE(outline.IsClosed(1));
}

TEST(T2DOutline, TransformsMapOutlinesAndCurves)
{
    T2DOutline src;
    src.Add(Square(0, 0, 10), true);
    src.Add(Square(5, 5, 2), false);
    T2DOutline dst;
    // The target starts with more entries than the source and with other flags, to show that the
    // result takes its size and flags from the source.
    dst.Add(Square(1, 1, 1), false);
    dst.Add(Square(1, 1, 1), false);
    dst.Add(Square(1, 1, 1), false);
    const T2DLtScale scale(2, 3);
    scale.ApplyTo(&dst, &src);
    ASSERT_EQ(dst.GetSize(), 2);
    EXPECT_TRUE(dst.IsClosed(0));
    EXPECT_EQ(dst.GetBBox(), TCRect(0, 0, 20, 30));
    EXPECT_EQ(dst.GetAt(1)->GetPolyCount(), 1);
    // Source and target are the same object, so the points must be mapped where they are without
    // clearing the target first.
    T2DLtTranslate(1, 1).ApplyTo(&dst, &dst);  // in place
    EXPECT_EQ(dst.GetBBox(), TCRect(1, 1, 21, 31));

    T2DCurve curve;
    curve.StartCurve({1, 1});
    curve.AddCubic({2, 2}, {3, 3}, {4, 4});
    T2DCurve mapped;
    scale.ApplyTo(&mapped, &curve);
    // Point 3 is the end of the cubic, (4,4) scaled by 2 and 3. Point types are carried over
    // unchanged.
    EXPECT_EQ(mapped.GetPoint(3), CPoint(8, 12));
    EXPECT_EQ(mapped.GetType(1), curve.GetType(1));
}

TEST(T2DPolyCurve, ExpandCountsArchiveAndClassChecks)
{
    T2DPolyCurve pc;
    EXPECT_FALSE(pc.IsClosed());
    T2DPolyPolygon pp(Points({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}));
    pp += Points({{0, 9}, {1, 9}, {2, 9}, {3, 9}, {4, 9}, {5, 9}, {6, 9}});
    pc.AddCurves(pp);
    ASSERT_EQ(pc.GetSize(), 2);
    T2DPolyPolygon flat;
    // Each curve is appended as a polygon of its own, which keeps the runs of 5 and 7 points
    // apart.
    pc.ExpandApp(flat, nullptr, 4, 0);
    EXPECT_EQ(flat.GetPoints().GetSize(), 12);
    EXPECT_EQ(flat.GetCount(0), 5);
    EXPECT_EQ(flat.GetCount(1), 7);
    EXPECT_EQ(pc.GetBBox(), CRect(0, 0, 6, 9));

    const auto bytes = ArchiveBytes::SerializeToBytes(pc);
    EXPECT_EQ(ArchiveBytes::ToHex(std::vector<BYTE>(bytes.begin(), bytes.begin() + 14)),
              "02 00 00 00 ff ff 01 00 08 00 54 32 44 43");  // count, then a T2DCurve class record
    T2DPolyCurve back;
    // The curve already present must be replaced by the load, otherwise back would hold three
    // curves and differ from pc.
    back.Add(new T2DCurve);
    ArchiveBytes::SerializeFromBytes(back, bytes);
    EXPECT_EQ(back, pc);
    T2DPolyCurve copy(pc);
    // Closing a curve of the copy must not reach pc, so the copy needs curves of its own.
    copy.GetAt(1)->AddClose();
    EXPECT_NE(copy, pc);

    // An entry must be a real curve: another serializable class or a null object is refused as
    // badClass. A count of -1 is a bad index, while a huge positive count simply runs out of data.
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        int cause;
    } cases[] = {
        {"not a curve", ArchiveBytes::Concat({ArchiveBytes::Hex("01000000 ffff 0100 0e00"),
                                              ArchiveBytes::Text("T2DPolyPolygon"), ArchiveBytes::Hex("00 00 00 00")}),
         CArchiveException::badClass},
        {"null curve", ArchiveBytes::Hex("01000000 0000"), CArchiveException::badClass},
        {"one curve twice", ArchiveBytes::Concat({ArchiveBytes::Hex("02000000 ffff 0100 0800"),
                                                  ArchiveBytes::Text("T2DCurve"),
                                                  ArchiveBytes::Hex("00 00 | 00 00 | 00000000 | 0100")}),
         CArchiveException::badIndex},
        {"negative count", ArchiveBytes::Hex("ffffffff"), CArchiveException::badIndex},
        {"count past the end", ArchiveBytes::Hex("00000010 0000"), CArchiveException::endOfFile},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadCause(c.bytes, back), c.cause) << c.name;
}

TEST(T2DPolyFCurve, ExpandMapsOnlyItsOwnPoints)
{
    T2DPolyFCurve glyph;
    auto* contour = new T2DFCurve;
    contour->StartCurve({0, 0});
    // Coordinates are 16.16 fixed point, so 10 << 16 stands for 10 and comes out of the expansion
    // as a plain 10.
    contour->AddLine({10 << 16, 0});
    contour->AddLine({10 << 16, 10 << 16});
    contour->AddClose();
    glyph.Add(contour);
    EXPECT_TRUE(glyph.IsClosed());
    // The point already in the target must not be moved by the transform.
    T2DPolyPolygon out(Points({{-5, -5}}));
    const T2DLtTranslate move(100, 0);
    glyph.ExpandApp(out, &move, 3, 0);
    EXPECT_EQ(out.GetPolyCount(), 2);
    EXPECT_EQ(out.GetCount(1), 4);
    EXPECT_EQ(out.GetPoints()[0], CPoint(-5, -5));
    // Index 0 is the old point and 1 the contour's start, so this is its second point, 10 + 100 =
    // 110.
    EXPECT_EQ(out.GetPoints()[2], CPoint(110, 0));
}
