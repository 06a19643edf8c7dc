/*
 * Checks how curves are built, flattened, hit-tested, edited and archived, then repeats the basics
 * for the fixed-point curve. A curve is a list of points with a parallel list of type words: the
 * high hex digit gives the role (1 on the curve, 2 and 3 the controls of a cubic, 4 the control of
 * a quadratic) and the low digit a smoothness flag for controls. Many expected values follow from
 * that pairing, so a change to the type words affects building, reversing, editing and loading
 * alike.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/ArchiveBytes.h"
#include "tamsk2d/T2DCurve.h"
#include "tamsk2d/T2DFCurve.h"
#include "tamsk2d/T2DLtScale.h"
#include "tamsk2d/T2DLtTranslate.h"

namespace {

// The static flatteners take their start from the last point already in the array, so it must not
// be empty when they are called.
T2DArrayPoint Start(CPoint p)
{
    T2DArrayPoint a;
    a.Add(p);
    return a;
}

// A start point and one cubic.
T2DCurve OneCubic(CPoint s, CPoint c1, CPoint c2, CPoint e, int f1 = 1, int f2 = 1)
{
    T2DCurve c;
    c.StartCurve(s);
    c.AddCubic(c1, c2, e, f1, f2);
    return c;
}

// Lists the type words in point order, so a whole structure can be compared in one expectation.
std::vector<WORD> Types(const T2DCurve& c)
{
    std::vector<WORD> t;
    for (int i = 0; i < c.GetPointCount(); ++i)
        t.push_back(c.GetType(i));
    return t;
}

// Turns the outcome of a load into a value: the cause of a thrown archive exception, or none when
// the load succeeds. Other exceptions pass through.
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

TEST(T2DCurve, FixedDepthFlatteningCounts)
{
    T2DArrayPoint out = Start({0, 0});
    // Depth d cuts the curve into 2^d pieces, and the start is already in the array: depth 0 gives
    // 1 + 1 points, depth 3 gives 1 + 8.
    T2DCurve::ExpandCubic(out, {10, 40}, {50, 40}, {60, 0}, 0);
    ASSERT_EQ(out.GetSize(), 2);
    EXPECT_EQ(out[1], CPoint(60, 0));

    out = Start({0, 0});
    T2DCurve::ExpandCubic(out, {10, 40}, {50, 40}, {60, 0}, 3);
    ASSERT_EQ(out.GetSize(), 9);
    EXPECT_EQ(out[8], CPoint(60, 0));
    EXPECT_EQ(out[4], CPoint(30, 30));  // the midpoint (0 + 30 + 150 + 60) / 8, (0 + 120 + 120 + 0) / 8

    out = Start({0, 0});
    T2DCurve::ExpandQuadratic(out, {50, 100}, {100, 0}, 2);
    ASSERT_EQ(out.GetSize(), 5);
    // The middle of a quadratic weighs its control twice: (0 + 2 * 50 + 100) / 4 = 50 and (0 + 2 *
    // 100 + 0) / 4 = 50.
    EXPECT_EQ(out[2], CPoint(50, 50));
    EXPECT_EQ(out[4], CPoint(100, 0));
    EXPECT_EQ(T2DCurve::GetMaxPoints(5), 32);

    // Absurd depths are capped instead of shifting past the int.
    out = Start({0, 0});
    T2DCurve::ExpandCubic(out, {1, 1}, {2, 2}, {3, 3}, 40);
    EXPECT_EQ(out.GetSize(), 1 + (1 << T2DCurve::kMaxDepth));
}

TEST(T2DCurve, CubicDepthAndLineDensity)
{
    const T2DArrayPoint origin = Start({0, 0});
    // Even a cubic without length gets depth 4, which is 16 pieces.
    EXPECT_EQ(T2DCurve::ChooseCubicDepth(origin, {0, 0}, {0, 0}, {0, 0}, 16), 4);
    EXPECT_EQ(T2DCurve::ChooseCubicDepth(origin, {100000, 0}, {100000, 0}, {100000, 0}, 16), 5);  // e = 1
    // The differences between these controls do not fit an int, so the length has to be worked out
    // in a wider type.
    EXPECT_EQ(T2DCurve::ChooseCubicDepth(origin, {INT_MAX, 0}, {INT_MIN, 0}, {INT_MAX, 0}, 16), 10);

    T2DArrayPoint out = Start({0, 0});
    T2DCurve::ExpandLine(out, {500, 0}, 64);
    ASSERT_EQ(out.GetSize(), 2);
    EXPECT_EQ(out[1], CPoint(500, 0));

    out = Start({0, 0});
    // A long line is cut into the 64 pieces asked for, giving 65 points with the start, while the
    // line of 500 above stays whole.
    T2DCurve::ExpandLine(out, {100000, 0}, 64);
    ASSERT_EQ(out.GetSize(), 65);
    EXPECT_EQ(out[1], CPoint(1563, 0));  // 100000 / 64 rounded
    EXPECT_EQ(out[64], CPoint(100000, 0));
}

TEST(T2DCurve, AdaptiveFlatteningRepeatsTheCubicEnd)
{
    // The controls sit at the thirds of a straight line, so even parameter steps land near 30 and
    // 60. The tolerance of 3 leaves the exact split to the flattener.
    const T2DCurve c = OneCubic({0, 0}, {30, 0}, {60, 0}, {90, 0});
    T2DArrayPoint out;
    c.GetPoints(out);
    ASSERT_EQ(out.GetSize(), 5);
    EXPECT_EQ(out[0], CPoint(0, 0));
    EXPECT_NEAR(out[1].x, 30, 3);
    EXPECT_NEAR(out[2].x, 60, 3);
    EXPECT_EQ(out[3], CPoint(90, 0));
    EXPECT_EQ(out[4], CPoint(90, 0));

    // The error limit follows the scale: 0.001 clamps to 70, 1 to 1.
    const T2DCurve arc = OneCubic({0, 0}, {0, 5523}, {4477, 10000}, {10000, 10000});
    T2DArrayPoint coarse, standard, fine;
    const T2DLtScale tiny(0.001f, 0.001f), unit(1, 1);
    arc.ExpandCurve(coarse, &tiny);
    arc.ExpandCurve(standard);
    arc.GetPoints(fine, &unit);
    EXPECT_LT(coarse.GetSize(), standard.GetSize() + 1);
    EXPECT_LE(coarse.GetSize(), standard.GetSize());
    EXPECT_GT(fine.GetSize(), standard.GetSize());
    EXPECT_EQ(fine[fine.GetSize() - 1], CPoint(10000, 10000));

    // With a transform the appended points are mapped, earlier ones not.
    T2DArrayPoint mapped = Start({-1, -1});
    const T2DLtTranslate shift(100, 0);
    c.ExpandApp(mapped, &shift, -1, 0, 64, &unit);
    EXPECT_EQ(mapped[0], CPoint(-1, -1));
    EXPECT_EQ(mapped[1], CPoint(100, 0));
}

TEST(T2DCurve, ExpandClosesAndCleansOnlyWhatItAdds)
{
    T2DCurve square;
    square.StartCurve({0, 0});
    square.AddLine({10, 0});
    square.AddLine({10, 10});
    square.AddLine({0, 10});
    T2DArrayPoint out;
    // Stores the start again as a fifth point and marks the curve closed; Expand must then add no
    // closing point of its own.
    square.AddClose();
    square.Expand(out, nullptr, 4, 0);
    EXPECT_EQ(out.GetSize(), 5);  // the stored closing point, no second one

    T2DCurve open;
    open.StartCurve({0, 0});
    open.AddLine({5, 0});
    open.AddLine({10, 0});
    // Both seed points lie on the same line as the curve, so a clean-up that began at the start of
    // the array would remove (-5, 0) as well.
    out = Start({-7, 0});
    out.Add({-5, 0});
    open.ExpandApp(out, nullptr, 4, 1);
    // (5, 0) is dropped as collinear; (-5, 0) before the call stays.
    ASSERT_EQ(out.GetSize(), 4);
    EXPECT_EQ(out[1], CPoint(-5, 0));
    EXPECT_EQ(out[3], CPoint(10, 0));

    // A cubic chosen by length, then a closing chord.
    T2DCurve drop = OneCubic({0, 0}, {0, 100}, {100, 100}, {100, 0});
    drop.AddClose();
    // Expand replaces the four points left in the array, where ExpandApp would add to them. Depth
    // -1 lets the curve choose: 16 pieces here, plus the start and the closing point.
    drop.Expand(out, nullptr, -1, 0);
    EXPECT_EQ(out.GetSize(), 1 + 16 + 1);
    // The box follows the curve and not its controls: the cubic peaks at (0 + 3 * 100 + 3 * 100 +
    // 0) / 8 = 75, although the controls lie at 100.
    EXPECT_EQ(drop.GetBBox(), TCRect(0, 0, 100, 75));
    EXPECT_EQ(T2DCurve().GetBBox(), TCRect(0, 0, 0, 0));
}

TEST(T2DCurve, BuildingReverseAndCompare)
{
    T2DCurve c;
    c.AddClose();  // nothing to close
    EXPECT_TRUE(c.IsEmpty());
    EXPECT_FALSE(c.IsClosed());

    c = OneCubic({0, 0}, {1, 1}, {2, 1}, {3, 0}, 3, 2);
    c.AddQuadratic({4, 4}, {5, 0});
    // The flags 3 and 2 given to OneCubic end up in the low digits of 0x23 and 0x32.
    EXPECT_EQ(Types(c), (std::vector<WORD>{0x10, 0x23, 0x32, 0x10, 0x40, 0x10}));
    EXPECT_EQ(c.GetOnCurveCount(), 3);

    T2DCurve r(c);
    r.Reverse();
    EXPECT_EQ(r.GetPoint(0), CPoint(5, 0));
    // Reversing swaps the roles of a cubic's two controls, but each flag stays with its point:
    // 0x32 becomes 0x22 and 0x23 becomes 0x33.
    EXPECT_EQ(Types(r), (std::vector<WORD>{0x10, 0x40, 0x10, 0x22, 0x33, 0x10}));
    EXPECT_NE(r, c);
    r.Reverse();
    EXPECT_EQ(r, c);

    T2DCurve twice(c);
    // Adding a curve to itself reads from the arrays that are growing, so the count to copy must
    // be fixed before the first point is added.
    twice.AddCurve(twice);
    EXPECT_EQ(twice.GetPointCount(), 12);
    twice.ReInit();
    EXPECT_TRUE(twice.IsEmpty());
}

TEST(T2DCurve, HitTest)
{
    T2DCurve line;
    line.StartCurve({0, 0});
    line.AddLine({10, 10});
    CPoint nearest;
    int node = 7;
    double t = 0;
    EXPECT_TRUE(line.HitTest(&nearest, &node, &t, {5, 5}, 2));
    EXPECT_EQ(nearest, CPoint(5, 5));
    EXPECT_EQ(node, 0);
    EXPECT_DOUBLE_EQ(t, 0.5);
    EXPECT_TRUE(line.HitTest({5, 5}, 2));

    // Squared distance 8 from the line: within tolerance 3 (9), not 2 (4).
    EXPECT_TRUE(line.HitTest({7, 3}, 3));
    EXPECT_FALSE(line.HitTest({7, 3}, 2));
    // A miss overwrites the outputs instead of leaving the earlier hit in them, so callers can
    // test node for -1.
    EXPECT_FALSE(line.HitTest(&nearest, &node, &t, {7, 3}, 2));
    EXPECT_EQ(node, -1);
    EXPECT_EQ(t, -1);
    EXPECT_EQ(nearest, CPoint(0, 0));

    // The two comparisons differ exactly at the tolerance: d = 4.
    T2DCurve axis;
    axis.StartCurve({0, 0});
    axis.AddLine({100, 0});
    EXPECT_TRUE(axis.HitTest({50, 2}, 2));                      // d = 4 <= 4
    EXPECT_FALSE(axis.HitTest(nullptr, nullptr, nullptr, {50, 2}, 2));  // 4 is not below 4

    // A cubic is found on its second segment; its node is the one it starts at.
    T2DCurve path = OneCubic({0, 0}, {0, 0}, {0, 0}, {0, 100});
    path.AddCubic({0, 100}, {100, 100}, {100, 100});
    EXPECT_TRUE(path.HitTest(&nearest, &node, &t, {50, 100}, 3));
    // Indexes 1 and 2 are the controls of the first cubic, so the second one starts at index 3.
    EXPECT_EQ(node, 3);
    EXPECT_GT(t, 0.5);

    // Coordinates far apart do not overflow the squared lengths.
    T2DCurve far;
    // The line spans nearly 2^32, so its squared length is close to 2^64 and does not fit a signed
    // 64-bit integer.
    far.StartCurve({INT_MIN + 1, 0});
    far.AddLine({INT_MAX, 0});
    EXPECT_TRUE(far.HitTest({0, 1}, 2));
    EXPECT_FALSE(far.HitTest({0, 100}, 2));
    T2DCurve diagonal;
    // With both spans at 2^32 - 1 the squared length nears 2^65, too large even for an unsigned
    // 64-bit integer.
    diagonal.StartCurve({INT_MIN, INT_MIN});
    diagonal.AddLine({INT_MAX, INT_MAX});
    EXPECT_TRUE(diagonal.HitTest({INT_MAX - 1, INT_MAX - 1}, 1));
    // The point is 50 off the diagonal along one axis, about 35 from the line, and so well outside
    // a tolerance of 2.
    EXPECT_FALSE(diagonal.HitTest({INT_MAX - 100, INT_MAX - 50}, 2));
    T2DCurve single;
    single.StartCurve({0, 0});
    // One point makes no segment, so even its own position is not a hit.
    EXPECT_FALSE(single.HitTest({0, 0}, 5));
}

TEST(T2DCurve, SetPointMovesControlsByFlag)
{
    T2DCurve c = OneCubic({0, 0}, {10, 0}, {20, 10}, {30, 10});
    c.AddCubic({40, 10}, {50, 0}, {60, 0}, 3, 1);
    // Index 4 has flag 3, so its partner across node 3 becomes the mirror image: 2 * (30, 10) -
    // (35, 5) = (25, 15).
    c.SetPoint(4, {35, 5});  // mirrored across (30, 10)
    EXPECT_EQ(c.GetPoint(2), CPoint(25, 15));

    // Keeps the role of first control and changes the flag from 3 to 2: the partner now follows
    // the direction but keeps its own distance.
    c.SetType(4, 0x22);
    c.SetPoint(4, {30, 20});  // aligned, keeping the partner's distance
    EXPECT_EQ(c.GetPoint(2), CPoint(30, 3));  // |(25, 15) - (30, 10)| = 7.07 below the node

    // The node moves by (1, 1) and so do the controls at 2 and 4; index 1 belongs to the node at
    // the other end and stays.
    c.SetPoint(3, {31, 11});  // the node takes both controls along
    EXPECT_EQ(c.GetPoint(2), CPoint(31, 4));
    EXPECT_EQ(c.GetPoint(4), CPoint(31, 21));
    EXPECT_EQ(c.GetPoint(1), CPoint(10, 0));

    // On a closed curve the seam moves both its copies and both neighbours.
    T2DCurve loop = OneCubic({0, 0}, {10, -10}, {20, -10}, {30, 0});
    loop.AddCubic({20, 10}, {10, 10}, {0, 0}, 1, 3);
    // The last cubic already ends on the start, so index 6 serves as the second copy of the seam.
    loop.AddClose();
    loop.SetPoint(0, {1, 1});
    EXPECT_EQ(loop.GetPoint(6), CPoint(1, 1));
    EXPECT_EQ(loop.GetPoint(1), CPoint(11, -9));
    EXPECT_EQ(loop.GetPoint(5), CPoint(11, 11));
    // The mirror image across the seam at (1, 1) is 2 * (1, 1) - (-9, 11) = (11, -9).
    loop.SetPoint(5, {-9, 11});  // flag 3 mirrors index 1 across the seam
    EXPECT_EQ(loop.GetPoint(1), CPoint(11, -9));
}

TEST(T2DCurve, ChangeOnCurveTypeTurnsLinesIntoCubics)
{
    T2DCurve c;
    c.StartCurve({0, 0});
    c.AddLine({100, 0});
    c.AddLine({100, 100});
    // Returns the node's new index: two controls are inserted before it, so 1 becomes 3. Callers
    // must go on with the returned index.
    EXPECT_EQ(c.ChangeOnCurveType(1, 3), 3);
    EXPECT_EQ(Types(c), (std::vector<WORD>{0x10, 0x21, 0x33, 0x10, 0x23, 0x31, 0x10}));
    // The new controls sit 30 and 60 percent along the old line, not at its thirds.
    EXPECT_EQ(c.GetPoint(1), CPoint(30, 0));
    EXPECT_EQ(c.GetPoint(2), CPoint(60, 0));
    EXPECT_EQ(c.GetPoint(4), CPoint(140, 0));  // mirrored from (60, 0)
    EXPECT_EQ(c.GetPoint(5), CPoint(100, 60));

    // The end of an open curve converts its one segment.
    EXPECT_EQ(c.ChangeOnCurveType(6, 2), 6);
    EXPECT_EQ(c.GetPointCount(), 7);  // already a cubic: only the flag changes
    EXPECT_EQ(c.GetType(5), 0x32);

    T2DCurve q;
    q.StartCurve({0, 0});
    q.AddQuadratic({5, 5}, {10, 0});
    q.AddLine({20, 0});
    // A node that ends a quadratic keeps its index, and the line after it is not converted either:
    // the count stays at 4.
    EXPECT_EQ(q.ChangeOnCurveType(2, 3), 2);
    EXPECT_EQ(q.GetPointCount(), 4);
}

TEST(T2DCurve, NeighboursAndIndexWalk)
{
    T2DCurve c;
    c.StartCurve({0, 0});
    c.AddCubic({30, 0}, {60, 0}, {100, 0}, 1, 3);
    c.AddCubic({140, 0}, {100, 60}, {100, 100}, 3, 1);
    T2DCurve out;
    T2DArrayInt idx;
    // Copies the segments around a point into out, while idx gives for each copied point its index
    // in the source curve. The first node of an open curve has one segment, hence four points.
    c.GetNeighbors(out, idx, 0);
    ASSERT_EQ(idx.GetSize(), 4);
    EXPECT_EQ(idx[3], 3);
    EXPECT_EQ(out.GetType(2), 0x33);
    c.GetNeighbors(out, idx, 4);  // the control after the middle node
    EXPECT_EQ(idx.GetSize(), 7);
    EXPECT_EQ(out, c);
    EXPECT_EQ(c.GetNextIndex(6), -1);
    EXPECT_EQ(c.GetPrevIndex(0), -1);

    T2DCurve tri;
    tri.StartCurve({0, 0});
    tri.AddLine({10, 0});
    tri.AddLine({0, 10});
    tri.AddClose();
    EXPECT_EQ(tri.GetNextIndex(2), 0);  // the closing point is skipped
    // Index 3 lies on the same spot as index 0, so the walk from it goes on to 1 and not to 0.
    EXPECT_EQ(tri.GetNextIndex(3), 1);
    EXPECT_EQ(tri.GetPrevIndex(0), 2);
    tri.GetNeighbors(out, idx, 0, 1);  // small closed curve: all of it
    ASSERT_EQ(idx.GetSize(), 4);
    // The closing copy is reported under the index of the start, so both stand for one node.
    EXPECT_EQ(idx[3], 0);
    EXPECT_EQ(out.GetPoint(3), CPoint(0, 0));
}

TEST(T2DCurve, ArchiveRoundTripAgainstFixture)
{
    T2DCurve c;
    c.StartCurve({1, 2});
    c.AddCubic({3, 4}, {5, 6}, {-1, 0}, 3, 2);
    c.AddClose();
    // Each list is led by its count: five points, the last being the start that AddClose repeated,
    // then five type words, then the closed flag.
    const auto body = ArchiveBytes::Hex(
        "05 00 | 01000000 02000000 | 03000000 04000000 | 05000000 06000000 | ffffffff 00000000"
        " | 01000000 02000000"
        " | 05 00 | 1000 2300 3200 1000 1000 | 01000000");
    EXPECT_EQ(ArchiveBytes::ToHex(ArchiveBytes::SerializeToBytes(c)), ArchiveBytes::ToHex(body));

    // A stored object has the class tag, schema and name length in front of its name and body; the
    // 8 matches the letters of T2DCurve.
    const auto object = ArchiveBytes::Concat({ArchiveBytes::Hex("ffff 0100 0800"), ArchiveBytes::Text("T2DCurve"), body});
    EXPECT_EQ(ArchiveBytes::SaveObject(&c), object);
    size_t left = 99;
    const auto loaded = ArchiveBytes::LoadObject<T2DCurve>(object, &left);
    ASSERT_TRUE(loaded);
    // Nothing may be left over, which shows that the load read exactly what the save wrote.
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(*loaded, c);
}

TEST(T2DCurve, LoadingRefusesBadTypeRuns)
{
    struct Case {
        const char* name;
        const char* hex;
        int cause;
    } cases[] = {
        {"fewer types than points", "02 00 00000000 00000000 01000000 01000000 | 01 00 1000 | 00000000",
         CArchiveException::badIndex},
        {"cubic without its second control", "03 00 00000000 00000000 01000000 01000000 02000000 02000000"
                                             " | 03 00 1000 2000 1000 | 00000000",
         CArchiveException::badIndex},
        {"cubic cut short", "02 00 00000000 00000000 01000000 01000000 | 02 00 1000 2000 | 00000000",
         CArchiveException::badIndex},
        {"starts with a control", "01 00 00000000 00000000 | 01 00 4000 | 00000000", CArchiveException::badIndex},
        {"quadratic without an end", "02 00 00000000 00000000 01000000 01000000 | 02 00 1000 4000 | 00000000",
         CArchiveException::badIndex},
        {"unknown role", "02 00 00000000 00000000 01000000 01000000 | 02 00 1000 5000 | 00000000",
         CArchiveException::badIndex},
        {"type count past the end", "00 00 | ffff ffffff00 | 00000000", CArchiveException::endOfFile},
        {"no closed flag", "00 00 | 00 00", CArchiveException::endOfFile},
    };
    for (const Case& k : cases) {
        // The curve starts out filled, so a load that replaced its points before checking the
        // types would show up in the comparison below.
        T2DCurve c = OneCubic({9, 9}, {9, 9}, {9, 9}, {9, 9});
        const T2DCurve before(c);
        EXPECT_EQ(LoadCause(ArchiveBytes::Hex(k.hex), c), k.cause) << k.name;
        EXPECT_EQ(c, before) << k.name;  // a refused load leaves the curve as it was
    }
    T2DCurve empty;
    // Zero points with zero types is a valid curve, so the checks must not insist on a starting
    // node.
    EXPECT_EQ(LoadCause(ArchiveBytes::Hex("00 00 | 00 00 | 00000000"), empty), CArchiveException::none);
}

TEST(T2DFCurve, FlattensAndRoundsFixedPoints)
{
    // Values carry 16 fraction bits, so 0x10000 is 1. Halves round away from zero on both sides,
    // and 0x17fff, just under 1.5, rounds down.
    EXPECT_EQ(T2DFCurve::Round(0x18000), 2);    // 1.5
    EXPECT_EQ(T2DFCurve::Round(-0x18000), -2);  // -1.5
    EXPECT_EQ(T2DFCurve::Round(0x17fff), 1);

    T2DFCurve c;
    c.StartCurve({0, 0});
    c.AddCubic({0, 100 << 16}, {100 << 16, 100 << 16}, {100 << 16, 0});
    c.AddClose();
    T2DFCurve closedAgain(c);
    // Closing a closed curve again must add no second closing point.
    closedAgain.AddClose();
    EXPECT_EQ(closedAgain, c);
    T2DArrayPoint out;
    c.Expand(out, 3, 0);
    // The start, 2^3 = 8 pieces of the cubic and the closing point; index 4 is therefore the
    // cubic's middle.
    ASSERT_EQ(out.GetSize(), 1 + 8 + 1);
    EXPECT_EQ(out[4], CPoint(50, 75));
    EXPECT_EQ(out[9], CPoint(0, 0));
    c.Expand(out, 0, 0);  // depth 0: the chord
    EXPECT_EQ(out.GetSize(), 3);

    T2DFCurve shifted(c);
    shifted.Transform(T2DLtTranslate(0.5, 0));
    // Half a unit is 0x8000, so the shift survives here where whole-number points would lose it.
    EXPECT_EQ(shifted.GetPoint(0), (T2DFPoint{0x8000, 0}));
    shifted.Reverse();
    // The closing point leads after reversal, so the first control is at index 2 and not 1; it was
    // the second control, 0x31, before.
    EXPECT_EQ(shifted.GetType(2), 0x21);
}
