/*
 * Exercises the plane transforms CLtGeneral, CLtRotate, CLtScale and CLtTranslate through their
 * common base CLtBase. Coordinates are integers and coefficients are floating point, so much of
 * the checking concerns where truncation happens, which differs between mapping one point and
 * mapping a run. Further tests cover composition order, inverses and the identity that replaces a
 * missing one. The archive tests pin the stored bytes and require a failed load to leave the
 * transform unchanged.
 */
#include "KArrayTestSupport.h"

#include "Libraries/Geometry/LtBase.h"
#include "Libraries/Geometry/LtGeneral.h"
#include "Libraries/Geometry/LtRotate.h"
#include "Libraries/Geometry/LtScale.h"
#include "Libraries/Geometry/LtTranslate.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// The cause of the archive exception the call raises, -1 when none.
int ArchiveCause(const std::function<void()>& call)
{
    // Catches archive exceptions only, so another kind of exception escapes and fails the test
    // instead of passing as a cause.
    try {
        call();
    } catch (CArchiveException& e) {
        return e.m_cause;
    }
    return -1;
}

// The arguments follow the two rows of the matrix: x' = m11 * x + m12 * y + dx and y' = m21 * x +
// m22 * y + dy. Comparison is exact, though 0.0 and -0.0 count as equal.
void ExpectCoefficients(const CLtBase& t, float m11, float m12, double dx, float m21, float m22, double dy)
{
    EXPECT_EQ(t.GetM11(), m11);
    EXPECT_EQ(t.GetM12(), m12);
    EXPECT_EQ(t.GetDx(), dx);
    EXPECT_EQ(t.GetM21(), m21);
    EXPECT_EQ(t.GetM22(), m22);
    EXPECT_EQ(t.GetDy(), dy);
}

std::vector<POINT> MapRun(const CLtBase& t, std::vector<POINT> points)
{
    // Source and destination are the same buffer, so these checks also require that MapPoints can
    // work in place.
    t.MapPoints(points.data(), points.data(), int(points.size()));
    return points;
}

bool Same(const std::vector<POINT>& a, const std::vector<POINT>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].x != b[i].x || a[i].y != b[i].y)
            return false;
    }
    return true;
}

}  // namespace

TEST(LtTransform, ConversionsTruncateTowardZeroAndSaturate)
{
    struct Case {
        double value;
        int expected;
    } cases[] = {{0.5, 0},      {-0.5, 0},           {2.9, 2},        {-2.9, -2},
                 {1e30, INT_MAX}, {-1e30, INT_MIN}, {2147483647.5, INT_MAX}, {-2147483648.5, INT_MIN},
                 {std::numeric_limits<double>::infinity(), INT_MAX},
                 {-std::numeric_limits<double>::infinity(), INT_MIN},
                 {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const Case& c : cases)
        EXPECT_EQ(TruncateToInt(c.value), c.expected) << c.value;

    CLtGeneral half(0.5f, 0.0f, 0.0, 0.0f, 0.5f, 0.0);
    // 1.5 becomes 1 and -1.5 becomes -1; rounding down would give -2 for the second.
    EXPECT_EQ(half.MapPoint(3, -3), CPoint(1, -1));
    EXPECT_EQ(half.MapX(3), 1);
    EXPECT_EQ(half.MapX(-3), -1);
    // A run of points takes the axis-only path and truncates the same way.
    EXPECT_TRUE(Same(MapRun(half, {{3, 3}, {-3, -3}, {1, -1}}), {{1, 1}, {-1, -1}, {0, 0}}));

    CLtGeneral halfOffset(1.0f, 0.0f, 0.5, 0.0f, 1.0f, -0.5);
    // Offsets of 0.5 and -0.5 both truncate to 0.
    EXPECT_EQ(halfOffset.MapPoint(0, 0), CPoint(0, 0));

    // 5 * 1e10 is far outside the int range and must stop at the limit instead of wrapping, while
    // 0 stays 0 however large the factor.
    CLtScale huge(1e10f, -1e10f);
    EXPECT_TRUE(Same(MapRun(huge, {{5, 5}, {-5, 0}}), {{INT_MAX, INT_MIN}, {INT_MIN, 0}}));
    // Adding 10 to INT_MAX, or -10 to INT_MIN, must saturate both for one point and for a run.
    EXPECT_EQ(CLtTranslate(10, -10).MapPoint(INT_MAX, INT_MIN), CPoint(INT_MAX, INT_MIN));
    EXPECT_TRUE(Same(MapRun(CLtTranslate(10, -10), {{INT_MAX, INT_MIN}, {0, 0}}), {{INT_MAX, INT_MIN}, {10, -10}}));
}

TEST(LtTransform, TranslateAndScaleRuns)
{
    // Offsets are truncated before they are added to a run.
    EXPECT_TRUE(Same(MapRun(CLtTranslate(0.7, -0.7), {{1, 1}, {-4, 9}}), {{1, 1}, {-4, 9}}));
    // 2.9 is cut to 2 and -2.9 to -2, so (1, 1) goes to (3, -1).
    EXPECT_TRUE(Same(MapRun(CLtTranslate(2.9, -2.9), {{1, 1}, {-4, 9}}), {{3, -1}, {-2, 7}}));
    // The one-point slot truncates x + dx as a whole: -1 + 0.5 gives 0.
    EXPECT_EQ(CLtTranslate(0.5, 0).MapPoint(-1, 0), CPoint(0, 0));
    // In a run the offset 0.5 becomes 0 first, so -1 stays -1. Replacing a run with single calls,
    // or the reverse, can therefore move points by one.
    EXPECT_TRUE(Same(MapRun(CLtTranslate(0.5, 0), {{-1, 0}, {-1, 0}}), {{-1, 0}, {-1, 0}}));

    // Two zero factors leave a run as it was, while a single zero factor, as on the next line,
    // collapses its own axis to 0.
    EXPECT_TRUE(Same(MapRun(CLtScale(0, 0), {{5, 5}, {-7, 3}}), {{5, 5}, {-7, 3}}));
    EXPECT_TRUE(Same(MapRun(CLtScale(0, 2), {{5, 5}, {-7, 3}}), {{0, 10}, {0, 6}}));
    EXPECT_TRUE(Same(MapRun(CLtScale(1.5f, -0.5f), {{3, 3}, {-3, -3}}), {{4, -1}, {-4, 1}}));

    // Separate destination; a count of 0 or less touches nothing.
    POINT source[2] = {{1, 2}, {3, 4}};
    // The 9s show whether a destination point was written.
    POINT destination[2] = {{9, 9}, {9, 9}};
    CLtScale(2, 3).MapPoints(destination, source, 2);
    EXPECT_EQ(CPoint(destination[1]), CPoint(6, 12));
    CLtScale(2, 3).MapPoints(destination, source, 0);
    CLtGeneral(2, 1, 0, 1, 2, 0).MapPoints(destination, source, -1);
    EXPECT_EQ(CPoint(destination[0]), CPoint(2, 6));
}

TEST(LtTransform, RectangleMapping)
{
    CRect square(0, 0, 10, 10);
    // A negative scale is not normalised.
    EXPECT_EQ(CLtScale(-1, 1).MapRect(square), CRect(0, 0, -10, 10));
    EXPECT_EQ(CLtGeneral(-1, 0, 0, 0, 1, 0).MapRect(square), CRect(0, 0, -10, 10));
    // Edges are truncated after the offset is added: 10 - 1.5 = 8.5 gives a bottom of 8. Cutting
    // the offset to -1 first would give 9.
    EXPECT_EQ(CLtTranslate(2.5, -1.5).MapRect(square), CRect(2, -1, 12, 8));
    EXPECT_EQ(CLtGeneral().MapRect(square), square);

    // A rotation gives the bounding box of the mapped corners.
    CRect turned = CLtRotate(4500).MapRect(square);
    // At 45 degrees x' is about 0.707 * (x + y) and y' about 0.707 * (y - x). Corner (10, 10)
    // gives the right edge 14, while (10, 0) and (0, 10) give top -7 and bottom 7.
    EXPECT_EQ(turned.left, 0);
    EXPECT_EQ(turned.top, -7);
    EXPECT_EQ(turned.right, 14);
    EXPECT_EQ(turned.bottom, 7);
    EXPECT_EQ(CLtGeneral(CLtRotate(4500)).MapRect(square), turned);
}

TEST(LtTransform, RotationUsesTheSineTable)
{
    // Angles are in hundredths of a degree, so 9000 is a quarter turn and 36000 a full one.
    CLtRotate quarter(9000);
    EXPECT_EQ(quarter.MapPoint(100, 0), CPoint(0, -100));
    EXPECT_EQ(quarter.MapPoint(0, 100), CPoint(100, 0));
    EXPECT_TRUE(Same(MapRun(quarter, {{100, 0}, {0, 100}}), {{0, -100}, {100, 0}}));
    // The zeros must be exact. A cosine computed from a rounded pi / 2 would leave a tiny
    // remainder, and a mapped 100 could then truncate to 99.
    ExpectCoefficients(quarter, 0.0f, 1.0f, 0.0, -1.0f, 0.0f, 0.0);

    CLtGeneral inverse;
    EXPECT_TRUE(quarter.GetInverse(inverse));
    // The inverse turns by the rest of the circle: 36000 - 9000 = 27000. IsEqual compares across
    // kinds, so a general matrix can equal a rotation.
    EXPECT_TRUE(inverse.IsEqual(CLtRotate(27000)));
    EXPECT_TRUE(CLtRotate(0).IsIdentity());
    EXPECT_TRUE(CLtRotate(0).GetInverse(inverse));
    EXPECT_TRUE(inverse.IsIdentity());

    // Any angle is kept normalised.
    EXPECT_EQ(CLtRotate(-9000).GetAngle(), 27000);
    // Whole turns are added or removed until the angle lies in 0..35999: 36100 - 36000 = 100.
    EXPECT_EQ(CLtRotate(36100).GetAngle(), 100);
    // A half turn has no cross terms and maps rectangles edge by edge.
    EXPECT_FALSE(CLtRotate(18000).HasRotation());
    // The far edges land at -10 and are not swapped, as with a negative scale.
    EXPECT_EQ(CLtRotate(18000).MapRect(CRect(0, 0, 10, 10)), CRect(0, 0, -10, -10));
}

TEST(LtTransform, CompositionAppliesTheOperandAfterwards)
{
    CLtGeneral t;
    t.Translate(CLtTranslate(5, 0));
    t.Scale(CLtScale(2, 2));
    // The translation acts first: (1 + 5) * 2 = 12, and y is 1 * 2 = 2.
    EXPECT_EQ(t.MapPoint(1, 1), CPoint(12, 2));

    CLtGeneral c;
    c.Concatenate(CLtTranslate(5, 0));
    c.Concatenate(CLtScale(2, 2));
    EXPECT_TRUE(c.IsEqual(t));

    CLtGeneral scaleFirst(CLtScale(2, 2));
    scaleFirst.Concatenate(CLtTranslate(5, 0));
    // In the opposite order the offset is not scaled: 1 * 2 + 5 = 7.
    EXPECT_EQ(scaleFirst.MapPoint(1, 1), CPoint(7, 2));

    // Rotation after translation: (1, 0) -> (11, 0) -> (0, -11).
    CLtGeneral r(CLtTranslate(10, 0));
    r.Concatenate(CLtRotate(9000));
    EXPECT_EQ(r.MapPoint(1, 0), CPoint(0, -11));

    // Composing with itself squares the matrix.
    CLtGeneral self(2, 0, 3, 0, 1, 0);
    // The operand is also the target, so its coefficients must be read before the result
    // overwrites them. Applying 2x + 3 twice gives 4x + 9.
    self.Concatenate(self);
    ExpectCoefficients(self, 4, 0, 9, 0, 1, 0);

    // The identity changes nothing, bit for bit.
    CLtGeneral odd(0.1f, 0.2f, 0.3, 0.4f, 0.5f, 0.6);
    // Values such as 0.1 have no exact binary form, so an extra rounding step would be likely to
    // show.
    CLtGeneral before(odd);
    odd.Concatenate(CLtGeneral());
    odd.Scale(CLtScale());
    EXPECT_TRUE(odd.IsEqual(before));
}

TEST(LtTransform, InverseOrIdentity)
{
    CLtGeneral t(2, 0, 10, 0, 4, -8);
    CLtGeneral inverse;
    ASSERT_TRUE(t.IsInvertible());
    ASSERT_TRUE(t.Invert(inverse));
    // Undoes 2x + 10 as 0.5x - 5 and 4y - 8 as 0.25y + 2.
    ExpectCoefficients(inverse, 0.5f, -0.0f, -5, -0.0f, 0.25f, 2);
    // (7, -3) maps to (24, -20), and the inverse brings it back without loss because these values
    // are exact.
    EXPECT_EQ(inverse.MapPoint(t.MapPoint(7, -3).x, t.MapPoint(7, -3).y), CPoint(7, -3));

    CLtTranslate move(3.5, -1);
    EXPECT_TRUE(move.GetInverse(inverse));
    ExpectCoefficients(inverse, 1, 0, -3.5, 0, 1, 1);
    EXPECT_TRUE(CLtScale(2, -4).GetInverse(inverse));
    ExpectCoefficients(inverse, 0.5f, 0, 0, 0, -0.25f, 0);

    // Without an inverse the identity stands in and the answer says so.
    struct Singular {
        const char* name;
        std::unique_ptr<CLtBase> t;
    };
    // A nonzero determinant is not enough. The inverse of 1e-40 is 1e40, above the float limit of
    // about 3.4e38, and 1e300 / 1e-20 is 1e320, beyond a double.
    Singular cases[] = {
        {"zero matrix", std::make_unique<CLtGeneral>(0, 0, 5, 0, 0, 5)},
        {"parallel rows", std::make_unique<CLtGeneral>(1, 2, 0, 2, 4, 0)},
        {"inverse beyond float", std::make_unique<CLtGeneral>(1e-40f, 0, 0, 0, 1, 0)},
        {"inverse offset beyond double", std::make_unique<CLtGeneral>(1e-20f, 0, 1e300, 0, 1e-20f, 0)},
        {"zero x factor", std::make_unique<CLtScale>(0, 1)},
        {"zero y factor", std::make_unique<CLtScale>(3, 0)},
    };
    for (const Singular& c : cases) {
        // Starts with values unlike the identity, so the last check proves that a failed
        // GetInverse wrote its output.
        CLtGeneral out(7, 7, 7, 7, 7, 7);
        EXPECT_FALSE(c.t->IsInvertible()) << c.name;
        EXPECT_FALSE(c.t->GetInverse(out)) << c.name;
        EXPECT_TRUE(out.IsIdentity()) << c.name;
    }
}

TEST(LtTransform, RectMappingDeltasAndLengths)
{
    // The first rectangle is the destination and the second the source: a width of 100 becomes
    // 200, so the x factor is 2.
    CLtGeneral fit(CRect(0, 0, 200, 100), CRect(0, 0, 100, 100));
    ExpectCoefficients(fit, 2, 0, 0, 0, 1, 0);
    CLtGeneral flat(CRect(10, 20, 30, 60), CRect(5, 5, 5, 15));
    // The source has no width to divide by, so x keeps factor 1 and only moves by 10 - 5 = 5. In
    // y, 40 / 10 gives 4 and 20 - 5 * 4 gives offset 0.
    ExpectCoefficients(flat, 1, 0, 5, 0, 4, 0);
    EXPECT_EQ(flat.MapRect(CRect(5, 5, 5, 15)), CRect(10, 20, 10, 60));

    // Deltas cancel the translation; lengths are taken along y.
    CLtGeneral general(3, 0, 100, 0, 4, -50);
    EXPECT_EQ(general.MapDelta(2, 5), CSize(6, 20));
    EXPECT_EQ(CLtScale(3, 4).MapLength(10), 40);
    // A length has no sign, so the factor -4 still gives 40.
    EXPECT_EQ(CLtScale(3, -4).MapLength(10), 40);
    EXPECT_EQ(CLtRotate(9000).MapLength(10), 10);
    // The vector (0, 10) maps to (10, 10), whose length 14.14 truncates to 14.
    EXPECT_EQ(CLtGeneral(1, 1, 0, 0, 1, 0).MapLength(10), 14);  // (10, 10)
}

TEST(LtTransform, EqualityAndIdentity)
{
    EXPECT_TRUE(CLtGeneral().IsEqual(CLtScale()));
    // Equality looks at the coefficients and not at the class, so different kinds can be equal.
    EXPECT_TRUE(CLtGeneral(2, 0, 0, 0, 3, 0).IsEqual(CLtScale(2, 3)));
    EXPECT_FALSE(CLtGeneral(2, 0, 0, 0, 3, 0.5).IsEqual(CLtScale(2, 3)));
    EXPECT_TRUE(CLtGeneral(1, 0, 4, 0, 1, 5).IsEqual(CLtTranslate(4, 5)));

    CLtGeneral g(2, 1, 3, 1, 2, 3);
    g.SetIdentity();
    EXPECT_TRUE(g.IsIdentity());
    CLtScale s(2, 2);
    s.SetIdentity();
    EXPECT_TRUE(s.IsIdentity());
    CLtTranslate t(1, 0);
    t.SetIdentity();
    EXPECT_TRUE(t.IsIdentity());
    CLtRotate r(100);
    r.SetIdentity();
    EXPECT_TRUE(r.IsIdentity());
    EXPECT_NO_THROW(CLtRotate(35999).AssertValid());
}

// Each kind through the archive as an object: class record (schema 1) and body.
TEST(LtTransform, ArchiveFormatsAndRoundTrips)
{
    struct Case {
        std::unique_ptr<CLtBase> t;
        const char* hex;
    };
    // The body follows the class record. The general form stores row by row, with 4-byte factors
    // and an 8-byte offset closing the row. The rotation stores just its angle in two bytes, low
    // byte first: 2823 is 0x2328, or 9000.
    Case cases[] = {
        {std::make_unique<CLtGeneral>(2.0f, 0.5f, 10.0, -1.0f, 1.0f, -3.5),
         "FFFF 0100 0A00 434C7447656E6572616C"
         "00000040 0000003F 0000000000002440 000080BF 0000803F 0000000000000CC0"},
        {std::make_unique<CLtScale>(2.0f, -0.5f), "FFFF 0100 0800 434C745363616C65 00000040 000000BF"},
        {std::make_unique<CLtTranslate>(1.5, -2.0),
         "FFFF 0100 0C00 434C745472616E736C617465 000000000000F83F 00000000000000C0"},
        {std::make_unique<CLtRotate>(9000), "FFFF 0100 0900 434C74526F74617465 2823"},
    };
    for (const Case& c : cases) {
        const char* name = c.t->GetRuntimeClass()->m_lpszClassName;
        // Writing through the object pointer is what adds the class record; calling Serialize
        // directly would store the body alone.
        std::vector<BYTE> bytes = StoreBytes([&](CArchive& ar) { ar << static_cast<const CObject*>(c.t.get()); });
        EXPECT_EQ(bytes, Hex(c.hex)) << name;

        // The base class is not serializable itself: read any object, then check its kind.
        CObject* object = nullptr;
        LoadBytes(bytes, [&](CArchive& ar) { object = ar.ReadObject(nullptr); });
        // Takes ownership before the checks, so the loaded object is freed even when an assertion
        // leaves the test early.
        std::unique_ptr<CObject> owner(object);
        CLtBase* loaded = DYNAMIC_DOWNCAST(CLtBase, object);
        ASSERT_NE(loaded, nullptr) << name;
        // IsEqual ignores the kind, so the class needs a check of its own.
        EXPECT_EQ(loaded->GetRuntimeClass(), c.t->GetRuntimeClass()) << name;
        EXPECT_TRUE(loaded->IsEqual(*c.t)) << name;
    }
}

TEST(LtTransform, DamagedArchivesAreRefused)
{
    // A rotation angle outside 0..35999.
    for (const char* angle : {"A08C", "FFFF"}) {
        // The stored angles are 36000, one past the end, and 65535. The old angle 100 must survive
        // both.
        CLtRotate r(100);
        EXPECT_EQ(ArchiveCause([&] { LoadBytes(Hex(angle), [&](CArchive& ar) { r.Serialize(ar); }); }),
                  CArchiveException::badSchema)
            << angle;
        EXPECT_EQ(r.GetAngle(), 100);
    }
    CLtRotate last;
    LoadBytes(Hex("9F8C"), [&](CArchive& ar) { last.Serialize(ar); });
    EXPECT_EQ(last.GetAngle(), 35999);

    // Bodies cut short leave the transform as it was.
    CLtGeneral g(3, 0, 1, 0, 3, 1);
    EXPECT_EQ(ArchiveCause([&] {
                  // The last offset has only 4 of its 8 bytes. The earlier values are readable, so
                  // they must not be assigned until the whole body has been read.
                  LoadBytes(Hex("00000040 0000003F 0000000000002440 000080BF 0000803F 00000000"),
                            [&](CArchive& ar) { g.Serialize(ar); });
              }),
              CArchiveException::endOfFile);
    ExpectCoefficients(g, 3, 0, 1, 0, 3, 1);
    CLtScale s(5, 6);
    EXPECT_EQ(ArchiveCause([&] { LoadBytes(Hex("00000040 0000"), [&](CArchive& ar) { s.Serialize(ar); }); }),
              CArchiveException::endOfFile);
    EXPECT_TRUE(s.IsEqual(CLtScale(5, 6)));
    CLtTranslate t(1, 2);
    EXPECT_EQ(ArchiveCause([&] {
                  LoadBytes(Hex("000000000000F83F 0000"), [&](CArchive& ar) { t.Serialize(ar); });
              }),
              CArchiveException::endOfFile);
    EXPECT_TRUE(t.IsEqual(CLtTranslate(1, 2)));
    CLtRotate r;
    EXPECT_EQ(ArchiveCause([&] { LoadBytes(Hex("28"), [&](CArchive& ar) { r.Serialize(ar); }); }),
              CArchiveException::endOfFile);

    // An object of another kind where a transform is expected.
    CLtScale* scale = nullptr;
    // The record names CLtRotate while the pointer asks for a CLtScale, so the class check refuses
    // it.
    EXPECT_EQ(ArchiveCause([&] {
                  LoadBytes(Hex("FFFF 0100 0900 434C74526F74617465 2823"), [&](CArchive& ar) { ar >> scale; });
              }),
              CArchiveException::badClass);
}
