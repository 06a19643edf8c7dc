/*
 * Exercises plane transforms through their common base and the concrete kinds: general matrix,
 * rotation, scale, shear and translation. The same input is often sent through a special class and
 * through the matrix made from it, and the results must agree, including rounding and saturation
 * at the integer limits. Composition, inversion and decomposition are checked as ways from one
 * form to another. The last part saves kinds to an archive, compares the bytes with fixtures and
 * loads them back, which needs the classes to be registered by name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "support/ArchiveBytes.h"
#include "tamsk2d/T2DArrayPoint.h"
#include "tamsk2d/T2DLtGeneral.h"
#include "tamsk2d/T2DLtRotate.h"
#include "tamsk2d/T2DLtScale.h"
#include "tamsk2d/T2DLtShear.h"
#include "tamsk2d/T2DLtTranslate.h"
#include "tamsk2d/Tamsk2D.h"

namespace {

// Maps a run of one point, with source and target being the same array. Runs need their own check
// because their rounding can differ from that of a single point.
CPoint RunOne(const T2DLtBase& t, CPoint p)
{
    POINT run[1] = {p};
    t.ApplyTo(run, run, 1);
    return CPoint(run[0]);
}

} // namespace

TEST(T2DTransform, TranslationRoundsPointsAndRunsDifferently)
{
    // Halves round away from zero, so 0.5 becomes 1 and -0.5 becomes -1.
    const T2DLtTranslate t(0.5, -0.5);
    EXPECT_EQ(t.ApplyTo(CPoint(0, 0)), CPoint(1, -1));
    EXPECT_EQ(RunOne(t, CPoint(0, 0)), CPoint(1, -1));
    // One point rounds x + dx as a whole; a run rounds the offset first.
    EXPECT_EQ(t.ApplyTo(CPoint(-1, 0)), CPoint(-1, -1));
    // The offset 0.5 becomes 1 before it is added, so -1 ends at 0, where the single point gave
    // -0.5 and then -1.
    EXPECT_EQ(RunOne(t, CPoint(-1, 0)), CPoint(0, -1));
    // The general matrix with the same offset maps runs point by point.
    EXPECT_EQ(RunOne(T2DLtGeneral(t), CPoint(-1, 0)), CPoint(-1, -1));
    // The sum would pass the largest integer and is held there instead of wrapping to a negative
    // value.
    EXPECT_EQ(RunOne(T2DLtTranslate(3, 0), CPoint(INT_MAX - 1, 0)), CPoint(INT_MAX, 0));
}

TEST(T2DTransform, ScaleRotationAndShearMapPoints)
{
    // Angles are hundredths of a degree, so 9000 is a quarter turn. The shear in x gives 2 + 0.5 x
    // 3 = 3.5, which rounds to 4. The factor 1e30 leaves the integer range, and the result stops
    // at its limits.
    struct Case {
        std::shared_ptr<T2DLtBase> t;
        CPoint in, out;
    } cases[] = {
        {std::make_shared<T2DLtScale>(0, 0), {123, -45}, {0, 0}},
        {std::make_shared<T2DLtScale>(1, 1), {123, -45}, {123, -45}},
        {std::make_shared<T2DLtScale>(1.5f, -0.5f), {5, 5}, {8, -3}},
        {std::make_shared<T2DLtRotate>(TCAngle(9000)), {1, 0}, {0, -1}},
        {std::make_shared<T2DLtRotate>(TCAngle(9000)), {0, 1}, {1, 0}},
        {std::make_shared<T2DLtRotate>(TCAngle(18000)), {3, 4}, {-3, -4}},
        {std::make_shared<T2DLtShearX>(0.5f), {2, 3}, {4, 3}},
        {std::make_shared<T2DLtShearY>(-0.5f), {3, 2}, {3, 1}},
        {std::make_shared<T2DLtScale>(1e30f, 1e30f), {2, -2}, {INT_MAX, INT_MIN}},
    };
    // Each case goes through the single point, the run and the equivalent matrix, all with the
    // same expected result.
    for (const Case& c : cases) {
        EXPECT_EQ(c.t->ApplyTo(c.in), c.out) << c.t->GetRuntimeClass()->m_lpszClassName;
        EXPECT_EQ(RunOne(*c.t, c.in), c.out) << c.t->GetRuntimeClass()->m_lpszClassName;
        EXPECT_EQ(T2DLtGeneral(*c.t).ApplyTo(c.in), c.out);
    }

    // A count of zero or below must leave the array alone.
    POINT untouched[1] = {{7, 7}};
    T2DLtScale(2, 2).ApplyTo(untouched, untouched, 0);
    T2DLtRotate(TCAngle(4500)).ApplyTo(untouched, untouched, -1);
    EXPECT_EQ(CPoint(untouched[0]), CPoint(7, 7));
}

TEST(T2DTransform, FixedAndDoublePoints)
{
    const T2DLtScale s(2, 3);
    // The products are 3.0 and -1.5, and the second rounds away from zero to -2.
    EXPECT_EQ(s.ApplyTo(T2DFPoint{0x18000, -0x8000}), CPoint(3, -2));  // (1.5, -0.5) -> (3, -1.5)
    const DPoint d = T2DLtTranslate(0.25, 0.5).ApplyTo(DPoint{1.0, 2.0});
    EXPECT_EQ(d, (DPoint{1.25, 2.5}));

    T2DArrayFPoint in(2);
    in[0] = T2DFPoint{0x10000, 0x10001};
    in[1] = T2DFPoint{-0x10001, 3};
    T2DArrayFPoint out;
    // The empty target is resized to match the source. 0x10001 is 65537, half of it is 32768.5,
    // and the fraction is dropped towards zero: 0x8000, or -0x8000 for the negative one.
    T2DLtScale(0.5f, 0.5f).ApplyTo(&out, &in);
    ASSERT_EQ(out.GetSize(), 2);
    EXPECT_EQ(out[0], (T2DFPoint{0x8000, 0x8000}));  // truncated, not rounded
    EXPECT_EQ(out[1], (T2DFPoint{-0x8000, 1}));
    T2DLtScale().ApplyTo(&out, &in);
    EXPECT_TRUE(out == in);
}

TEST(T2DTransform, Rectangles)
{
    const CRect r(0, 0, 10, 10);
    // The left edge stays 0 and the right becomes -10, so code that expects left below right must
    // normalise the result itself.
    EXPECT_EQ(T2DLtScale(-1, 1).ApplyTo(r), CRect(0, 0, -10, 10));  // not normalised
    EXPECT_EQ(T2DLtGeneral(T2DLtScale(-1, 1)).ApplyTo(r), CRect(0, 0, -10, 10));
    // Corners (0,0) (7,-7) (14,0) (7,7) after rounding.
    EXPECT_EQ(T2DLtRotate(TCAngle(4500)).ApplyTo(r), CRect(0, -7, 14, 7));
    // A turned rectangle is replaced by the upright box around its four corners.
    EXPECT_EQ(T2DLtGeneral(T2DLtRotate(TCAngle(4500))).ApplyTo(r), CRect(0, -7, 14, 7));
    // The edges are rounded after the shift: 0 + 2.5 becomes 3 and 10 + 2.5 becomes 13, which
    // keeps the width.
    EXPECT_EQ(T2DLtTranslate(2.5, -1).ApplyTo(r), CRect(3, -1, 13, 9));
    EXPECT_EQ(T2DLtGeneral().ApplyTo(r), r);

    // Builds the matrix that maps the second rectangle onto the first: 200 / 100 across and 100 /
    // 100 down.
    const T2DLtGeneral fit(CRect(0, 0, 200, 100), CRect(0, 0, 100, 100));
    EXPECT_EQ(fit.GetM11(), 2.0f);
    EXPECT_EQ(fit.GetM22(), 1.0f);
    // The source has no width, so a factor of 1 replaces the division by zero. The height still
    // gives 40 / 20 = 2.
    const T2DLtGeneral flat(CRect(10, 20, 30, 60), CRect(5, 5, 5, 25));
    EXPECT_EQ(flat.GetM11(), 1.0f);
    EXPECT_EQ(flat.GetM22(), 2.0f);
    EXPECT_EQ(flat.ApplyTo(CRect(5, 5, 5, 25)), CRect(10, 20, 10, 60));

    T2DArrayPoint quad;
    T2DLtTranslate(1, 2).ApplyTo(&quad, CRect(0, 0, 3, 4));
    // Four corners and the first again, which closes the polygon. Index 2 is the far corner (3, 4)
    // moved by (1, 2).
    ASSERT_EQ(quad.GetSize(), 5);
    EXPECT_EQ(quad[2], CPoint(4, 6));
    EXPECT_TRUE(quad.IsClosed());
}

TEST(T2DTransform, SizesAndLengths)
{
    // 40 and not 30, so the length is measured along the y axis.
    EXPECT_EQ(T2DLtScale(3, 4).ApplyTo(10), 40);
    EXPECT_EQ(T2DLtRotate(TCAngle(9000)).ApplyTo(10), 10);
    EXPECT_EQ(T2DLtRotate(TCAngle(4500)).ApplyTo(10), 10);  // (7, 7) -> sqrt(98)
    // A length comes from a distance, so the sign of the factors is lost.
    EXPECT_EQ(T2DLtScale(-2, -2).ApplyTo(10), 20);
    // A size has no position, so the translation does not touch it.
    EXPECT_EQ(T2DLtTranslate(100.5, 7).ApplyTo(CSize(3, 4)), CSize(3, 4));
    // The rows give 2 + 1 and 0 + 3, and the offsets 50 and -8 play no part.
    EXPECT_EQ(T2DLtGeneral(2, 1, 50, 0, 3, -8).ApplyTo(CSize(1, 1)), CSize(3, 3));
    // The double overload does add the offset: 2 x 1.25 + 0.5.
    EXPECT_EQ(T2DLtGeneral(1, 0, 0, 0, 2, 0.5).ApplyTo(1.25), 3.0);
}

TEST(T2DTransform, CompositionAppliesTheOperandAfter)
{
    T2DLtGeneral a;
    a += T2DLtTranslate(5, 0);
    a += T2DLtScale(2, 2);
    // (1 + 5) x 2 = 12. In the opposite order the result would be 2 + 5 = 7.
    EXPECT_EQ(a.ApplyTo(CPoint(1, 1)), CPoint(12, 2));

    // Every special overload agrees with the general composition.
    const T2DLtGeneral start(1.5f, 0.25f, 3, -0.5f, 2, -7);
    std::shared_ptr<T2DLtBase> ops[] = {
        std::make_shared<T2DLtTranslate>(2.5, -4), std::make_shared<T2DLtScale>(-2.0f, 0.5f),
        std::make_shared<T2DLtShearX>(0.75f),      std::make_shared<T2DLtShearY>(-0.25f),
        std::make_shared<T2DLtRotate>(TCAngle(9000)),
    };
    for (const auto& op : ops) {
        T2DLtGeneral special(start);
        // The overload is picked from the static type, so the cast is what reaches the special
        // version.
        if (auto* t = dynamic_cast<T2DLtTranslate*>(op.get()))
            special += *t;
        else if (auto* s = dynamic_cast<T2DLtScale*>(op.get()))
            special += *s;
        else if (auto* x = dynamic_cast<T2DLtShearX*>(op.get()))
            special += *x;
        else if (auto* y = dynamic_cast<T2DLtShearY*>(op.get()))
            special += *y;
        else
            special += *dynamic_cast<T2DLtRotate*>(op.get());
        T2DLtGeneral general(start);
        // The cast to the base forces the general overload for the same operand.
        general += static_cast<const T2DLtBase&>(*op);
        EXPECT_TRUE(special == general) << op->GetRuntimeClass()->m_lpszClassName;
        const DPoint direct = general.ApplyTo(DPoint{17, -23});
        const DPoint stepwise = op->ApplyTo(start.ApplyTo(DPoint{17, -23}));
        // The factors are floats, so the two ways round differently and agree only within a
        // tolerance.
        EXPECT_NEAR(direct.x, stepwise.x, 1e-4);
        EXPECT_NEAR(direct.y, stepwise.y, 1e-4);
    }

    T2DLtGeneral unchanged(start);
    // Adding an identity of either kind must leave the matrix exactly equal, with no rounding
    // introduced.
    unchanged += T2DLtRotate();
    unchanged += T2DLtGeneral();
    EXPECT_TRUE(unchanged == start);

    T2DLtRotate r(TCAngle(30000));
    r += T2DLtRotate(TCAngle(9000));
    // Angles simply add up and are not brought back below a full turn of 36000.
    EXPECT_EQ(r.GetAngle().Get(), 39000);
    T2DLtScale s(2, 3);
    s += T2DLtScale(0.5f, 2);
    EXPECT_TRUE(s == T2DLtScale(1, 6));
}

TEST(T2DTransform, Inverses)
{
    EXPECT_EQ(T2DLtRotate().GetInverse().GetAngle().Get(), 0);
    // The inverse is kept positive: 36000 - 9000. For the angle 0 above it stays 0 and does not
    // become 36000.
    EXPECT_EQ(T2DLtRotate(TCAngle(9000)).GetInverse().GetAngle().Get(), 27000);
    EXPECT_TRUE(T2DLtShearX(0.5f).GetInverse() == T2DLtShearX(-0.5f));
    EXPECT_TRUE(T2DLtTranslate(1, -2).GetInverse() == T2DLtTranslate(-1, 2));
    EXPECT_TRUE(T2DLtScale(2, 4).GetInverse() == T2DLtScale(0.5f, 0.25f));

    std::shared_ptr<T2DLtBase> kinds[] = {
        std::make_shared<T2DLtGeneral>(2.0f, 1.0f, 30, -1.0f, 3.0f, -12),
        std::make_shared<T2DLtRotate>(TCAngle(3000)),
        std::make_shared<T2DLtScale>(4.0f, -0.5f),
        std::make_shared<T2DLtShearX>(0.5f),
        std::make_shared<T2DLtShearY>(-2.0f),
        std::make_shared<T2DLtTranslate>(10.0, -20.0),
    };
    for (const auto& t : kinds) {
        ASSERT_TRUE(t->HasInverse());
        T2DLtGeneral round(*t);
        // Applying the inverse after the transform should lead back to the start. Rounding to
        // whole points hides the small float errors.
        round += t->GetInverseAsGeneral();
        const CPoint p(1234, -567);
        EXPECT_EQ(round.ApplyTo(p), p) << t->GetRuntimeClass()->m_lpszClassName;
    }
}

TEST(T2DTransform, SingularInverseStaysIdentity)
{
    // Besides a zero determinant, such as 1 x 4 - 2 x 2, this covers values that fail later: the
    // inverse of 1e-40 is too big for a float, and in the fourth case the offset 1e308 times 1e30
    // is too big for a double.
    struct Case {
        T2DLtGeneral m;
    } cases[] = {
        {T2DLtGeneral(0, 0, 5, 0, 0, 5)},
        {T2DLtGeneral(1, 2, 0, 2, 4, 0)},                  // rows in proportion
        {T2DLtGeneral(1e-40f, 0, 0, 0, 1e-40f, 0)},         // inverse overflows a float
        {T2DLtGeneral(1, 0, 1e308, 0, 1e-30f, 1e308)},
        {T2DLtGeneral(NAN, 0, 0, 0, 1, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.m.HasInverse());
        // Starts from a matrix that is not the identity, so the failing call has to write the
        // identity itself.
        T2DLtGeneral inverse(3, 3, 3, 3, 3, 3);
        EXPECT_FALSE(c.m.GetInverse(inverse));
        EXPECT_TRUE(inverse.IsIdentity());
        EXPECT_TRUE(c.m.GetInverse().IsIdentity());
        EXPECT_TRUE(c.m.GetInverseAsGeneral().IsIdentity());
    }
    // One zero factor is enough to lose an axis, even though the other could be inverted.
    EXPECT_FALSE(T2DLtScale(0, 2).HasInverse());
    EXPECT_TRUE(T2DLtScale(0, 2).GetInverse().IsIdentity());
    EXPECT_TRUE(T2DLtScale(0, 2).GetInverseAsGeneral().IsIdentity());

    T2DLtGeneral fromPoints;
    // The second source point has the same x as the first, so the source has no extent along that
    // axis and no mapping exists.
    EXPECT_FALSE(fromPoints.Set(POINT{0, 0}, POINT{0, 5}, POINT{0, 5}, POINT{1, 1}, POINT{2, 2}, POINT{3, 3}));
    EXPECT_TRUE(fromPoints.IsIdentity());
}

TEST(T2DTransform, ThreePointMapping)
{
    T2DLtGeneral m;
    // Of the second source point just x is used, and of the third just y, which is why 999 and
    // -999 have no effect. The corners are (10, 10), (20, 10) and (10, 30), giving x' = 10 - y and
    // y' = x - 10.
    ASSERT_TRUE(m.Set(POINT{10, 10}, POINT{20, 999}, POINT{-999, 30}, POINT{0, 0}, POINT{0, 10}, POINT{-20, 0}));
    EXPECT_EQ(m.ApplyTo(CPoint(10, 10)), CPoint(0, 0));
    EXPECT_EQ(m.ApplyTo(CPoint(20, 10)), CPoint(0, 10));
    EXPECT_EQ(m.ApplyTo(CPoint(10, 30)), CPoint(-20, 0));
    // The axis-only mappings ignore the cross terms.
    EXPECT_EQ(m.ApplyToX(4), 10);
    // The factor of y in y' is 0, so what remains is the offset -10.
    EXPECT_EQ(m.ApplyToY(4), -10);
}

TEST(T2DTransform, Decompose)
{
    double tx, ty, sx, sy, rotation, shear;
    T2DLtGeneral().Decompose(tx, ty, sx, sy, rotation, shear);
    EXPECT_EQ(tx, 0);
    EXPECT_EQ(ty, 0);
    EXPECT_EQ(sx, 1);
    EXPECT_EQ(sy, 1);
    EXPECT_EQ(rotation, 0);
    EXPECT_EQ(shear, 0);

    T2DLtGeneral rotated(T2DLtRotate(TCAngle(3000)));
    rotated.Decompose(tx, ty, sx, sy, rotation, shear);
    // Here the angle comes back in degrees, while the rotation object below holds hundredths,
    // 3000.
    EXPECT_NEAR(rotation, 30, 1e-5);
    EXPECT_NEAR(shear, 0, 1e-5);
    EXPECT_EQ(rotated.GetRotation().GetAngle().Get(), 3000);

    // Rotation, then scale, then translation come back as parts.
    T2DLtGeneral m(T2DLtRotate(TCAngle(4500)));
    m += T2DLtScale(2, 3);
    m += T2DLtTranslate(7, -9);
    T2DLtTranslate t;
    T2DLtScale s;
    T2DLtRotate r;
    T2DLtShearX h;
    m.Decompose(t, s, r, h);
    EXPECT_TRUE(t == T2DLtTranslate(7, -9));
    // The angle survives in whole hundredths, so it can be compared exactly, unlike the factors
    // below.
    EXPECT_EQ(r.GetAngle().Get(), 4500);
    EXPECT_NEAR(s.GetRx(), 2, 1e-6);
    EXPECT_NEAR(s.GetRy(), 3, 1e-6);
    EXPECT_NEAR(h.Get(), 0, 1e-6);
    EXPECT_TRUE(m.GetTranslation() == t);

    // A mirror is a negated scale, not a half-turn shear.
    T2DLtGeneral(-1, 0, 0, 0, -1, 0).Decompose(tx, ty, sx, sy, rotation, shear);
    EXPECT_EQ(shear, 0);

    // A zero row gives no NaN.
    T2DLtGeneral(0, 0, 0, 0, 1, 0).Decompose(tx, ty, sx, sy, rotation, shear);
    // A row of length zero has no direction, and dividing by that length would produce NaN.
    EXPECT_FALSE(std::isnan(rotation) || std::isnan(shear));
}

TEST(T2DTransform, IdentityTests)
{
    EXPECT_TRUE(T2DLtGeneral().IsIdentity());
    // The test is exact: even an offset of 1e-9 counts.
    EXPECT_FALSE(T2DLtGeneral(1, 0, 0, 0, 1, 1e-9).IsIdentity());
    EXPECT_TRUE(T2DLtRotate().IsIdentity());
    // The stored angle decides, so a full turn is not an identity although it maps points onto
    // themselves.
    EXPECT_FALSE(T2DLtRotate(TCAngle(36000)).IsIdentity());
    EXPECT_TRUE(T2DLtRotate(TCAngle(9000)).IsRotateOrShear());
    EXPECT_FALSE(T2DLtScale(-1, 1).IsRotateOrShear());
    T2DLtGeneral g(2, 3, 4, 5, 6, 7);
    g.SetToIdentity();
    EXPECT_TRUE(g.IsIdentity());
    // Different kinds are compared by the mapping they stand for, not by their class.
    EXPECT_TRUE(T2DLtGeneral(T2DLtShearX(0.5f)) == T2DLtShearX(0.5f));
    EXPECT_TRUE(T2DLtGeneral(T2DLtShearX(0.5f)) != T2DLtShearY(0.5f));
}

// ---------------------------------------------------------------------------
// Archives

TEST(T2DTransformArchive, LibraryRegistersItsClasses)
{
    EXPECT_TRUE(Tamsk2D::IsAttached());
    for (const char* name : {"T2DLtGeneral", "T2DLtRotate", "T2DLtScale", "T2DLtShearX", "T2DLtShearY",
                             "T2DLtTranslate"}) {
        // Lookup by name is what lets an archive create an object whose class is known just from
        // the stream.
        const CRuntimeClass* c = CRuntimeClass::FromName(name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_EQ(c->m_wSchema, 1u);
        EXPECT_TRUE(c->IsDerivedFrom(RUNTIME_CLASS(T2DLtBase)));
    }
    // The base cannot be created from a stream, so it must not count as serializable.
    EXPECT_FALSE(RUNTIME_CLASS(T2DLtBase)->IsSerializable());
}

TEST(T2DTransformArchive, EveryKindMatchesItsFixtureAndRoundTrips)
{
    struct Case {
        std::shared_ptr<T2DLtBase> t;
        const char* hex;
    } cases[] = {
        {std::make_shared<T2DLtGeneral>(2.0f, 0.5f, -3.25, -0.5f, 1.5f, 100.0),
         "FF FF 01 00 0C 00 54 32 44 4C 74 47 65 6E 65 72 61 6C 00 00 00 40 00 00 00 3F 00 00 00 00 00 00 0A C0 "
         "00 00 00 BF 00 00 C0 3F 00 00 00 00 00 00 59 40"},
        {std::make_shared<T2DLtRotate>(TCAngle(9000)),
         "FF FF 01 00 0B 00 54 32 44 4C 74 52 6F 74 61 74 65 28 23 00 00"},
        {std::make_shared<T2DLtScale>(2.0f, -0.5f),
         "FF FF 01 00 0A 00 54 32 44 4C 74 53 63 61 6C 65 00 00 00 40 00 00 00 BF"},
        {std::make_shared<T2DLtShearX>(0.25f), "FF FF 01 00 0B 00 54 32 44 4C 74 53 68 65 61 72 58 00 00 80 3E"},
        {std::make_shared<T2DLtShearY>(-1.5f), "FF FF 01 00 0B 00 54 32 44 4C 74 53 68 65 61 72 59 00 00 C0 BF"},
        {std::make_shared<T2DLtTranslate>(5.0, -2.5),
         "FF FF 01 00 0E 00 54 32 44 4C 74 54 72 61 6E 73 6C 61 74 65 00 00 00 00 00 00 14 40 00 00 00 00 00 00 "
         "04 C0"},
    };
    for (const Case& c : cases) {
        const char* name = c.t->GetRuntimeClass()->m_lpszClassName;
        const auto bytes = ArchiveBytes::SaveObject(c.t.get());
        // The fixture is parsed and printed again, so its spacing and line breaks do not matter,
        // and a mismatch appears as readable hex.
        EXPECT_EQ(ArchiveBytes::ToHex(bytes), ArchiveBytes::ToHex(ArchiveBytes::Hex(c.hex))) << name;

        // Starts at 1 so that the check for 0 fails unless the load sets it. Unread bytes would
        // mean that saving and loading disagree about the length.
        size_t left = 1;
        const std::unique_ptr<T2DLtBase> loaded = ArchiveBytes::LoadObject<T2DLtBase>(bytes, &left);
        ASSERT_NE(loaded, nullptr) << name;
        EXPECT_EQ(left, 0u) << name;
        // The object is loaded through the base, so this confirms that the right kind was created.
        EXPECT_STREQ(loaded->GetRuntimeClass()->m_lpszClassName, name);
        EXPECT_TRUE(*loaded == *c.t) << name;
    }
}

TEST(T2DTransformArchive, BadRecordsAreRefused)
{
    // An angle of a full turn or more is reported as a bad schema, and a record that ends too soon
    // as the end of the file.
    struct Case {
        const char* what;
        const char* hex;
        int cause;
    } cases[] = {
        {"full-turn rotation", "FF FF 01 00 0B 00 54 32 44 4C 74 52 6F 74 61 74 65 A0 8C 00 00",
         CArchiveException::badSchema},
        {"rotation past a turn", "FF FF 01 00 0B 00 54 32 44 4C 74 52 6F 74 61 74 65 FF FF FF 7F",
         CArchiveException::badSchema},
        {"short translation",
         "FF FF 01 00 0E 00 54 32 44 4C 74 54 72 61 6E 73 6C 61 74 65 00 00 00 00 00 00 14 40",
         CArchiveException::endOfFile},
        {"short matrix", "FF FF 01 00 0C 00 54 32 44 4C 74 47 65 6E 65 72 61 6C 00 00 00 40 00 00 00 3F",
         CArchiveException::endOfFile},
        {"short scale", "FF FF 01 00 0A 00 54 32 44 4C 74 53 63 61 6C 65 00 00 00 40",
         CArchiveException::endOfFile},
        {"short shear", "FF FF 01 00 0B 00 54 32 44 4C 74 53 68 65 61 72 59 00 00",
         CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        T2DLtBase* loaded = nullptr;
        try {
            ArchiveBytes::Load(ArchiveBytes::Hex(c.hex), [&](CArchive& ar) { ar >> loaded; });
            // Reached when a bad record is accepted, in which case the object is freed before the
            // failure is noted.
            delete loaded;
            ADD_FAILURE() << c.what << " loaded";
        } catch (CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause) << c.what;
        }
    }

    // The largest stored angle below a full turn still loads.
    const std::unique_ptr<T2DLtBase> loaded = ArchiveBytes::LoadObject<T2DLtBase>(
        ArchiveBytes::Hex("FF FF 01 00 0B 00 54 32 44 4C 74 52 6F 74 61 74 65 9F 8C 00 00"));
    ASSERT_NE(loaded, nullptr);
    // 35999 is one hundredth of a degree below the first refused value, 36000. The cast relies on
    // the stream having named a rotation.
    EXPECT_EQ(static_cast<T2DLtRotate*>(loaded.get())->GetAngle().Get(), 35999);
}
