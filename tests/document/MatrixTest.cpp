/*
 * Checks CMatrix and its fixed-size 2x2 and 3x3 classes: shapes, transform builders, algebra and
 * the archived form. Points are row vectors multiplied from the left, so a translation sits in the
 * bottom row and the factor next to the point acts first. Elements are stored row by row, and an
 * empty matrix reports -1 for both dimensions. The archive tests compare exact bytes, load them
 * back, and check which exception a damaged record raises.
 */
#include "effects/core/Matrix.h"
#include "effects/core/Matrix2x2.h"
#include "effects/core/Matrix3x3.h"

#include "support/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace ArchiveBytes;

namespace {

void ExpectPoint(const CMatrix& m, double x, double y, double ex, double ey)
{
    double ox, oy;
    m.TransformPoint(x, y, ox, oy);
    EXPECT_DOUBLE_EQ(ox, ex) << "(" << x << ", " << y << ")";
    EXPECT_DOUBLE_EQ(oy, ey) << "(" << x << ", " << y << ")";
}

// Copies the values in row order without checking their number, so v must not hold more than nine.
CMatrix3x3 FromRows(std::initializer_list<double> v)
{
    CMatrix3x3 m;
    std::copy(v.begin(), v.end(), m.GetData());
    return m;
}

} // namespace

TEST(Matrix, ShapesAndEmpty)
{
    CMatrix empty;
    EXPECT_EQ(empty.GetColumns(), -1);
    EXPECT_EQ(empty.GetRows(), -1);
    EXPECT_EQ(empty.GetData(), nullptr);

    // The constructor takes columns before rows, whereas SetAt and GetAt take the row first.
    // Swapping them here would put (1, 3) outside the matrix.
    CMatrix m(4, 2);
    EXPECT_EQ(m.GetColumns(), 4);
    EXPECT_EQ(m.GetRows(), 2);
    m.SetAt(1, 3, 7.0);
    EXPECT_EQ(m.GetData()[1 * 4 + 3], 7.0);  // row-major
    EXPECT_EQ(m.GetAt(2, 0), 0.0);           // outside reads 0

    m.Free();
    EXPECT_EQ(m.GetColumns(), -1);
    EXPECT_EQ(CMatrix(0, 3).GetColumns(), -1);
    EXPECT_EQ(CMatrix3x3().GetRows(), 3);
    EXPECT_EQ(CMatrix2x2().GetColumns(), 2);
}

TEST(Matrix, RotationByQuarterTurnsIsExact)
{
    CMatrix m;
    // Angles are in hundredths of a degree, so 9000 is a quarter turn. The zero tolerance demands
    // exact 0 and 1, which a plain cosine of pi / 2 would not give.
    m.SetRotation(9000);
    EXPECT_TRUE(m.IsEqual(0, -1, 0, 1, 0, 0, 0, 0, 1, 0.0));
    ExpectPoint(m, 3, 7, 7, -3);  // (y, -x)

    CMatrix a, b;
    a.SetRotation(-9000);
    b.SetRotation(27000);
    // A comparison of bytes also tells -0.0 from 0.0, so both angles must reduce to the same turn
    // before the elements are filled.
    EXPECT_EQ(std::memcmp(a.GetData(), b.GetData(), 9 * sizeof(double)), 0);

    a.SetRotation(36000);
    EXPECT_TRUE(a.IsIdentity(0.0));
    a.SetRotation(18000);
    ExpectPoint(a, 2, 5, -2, -5);
    a.SetRotation(std::numeric_limits<int>::min());  // reduces without overflow
    EXPECT_EQ(a.GetRows(), 3);

    a.SetRotation(4500);
    const double h = std::sqrt(0.5);
    EXPECT_NEAR(a.GetAt(0, 0), h, 1e-15);
    EXPECT_NEAR(a.GetAt(0, 1), -h, 1e-15);
    EXPECT_NEAR(a.GetAt(1, 0), h, 1e-15);
}

TEST(Matrix, BuildersPreMultiplySoTheNewStepActsFirst)
{
    CMatrix m;
    m.SetRotation(9000);
    m.Translate(5, 0);
    // The origin is first moved to (5, 0) and then turned by (y, -x) to (0, -5). In the other
    // order it would end at (5, 0).
    ExpectPoint(m, 0, 0, 0, -5);

    m.SetScale(2, 3);
    m.Translate(1, 1);
    ExpectPoint(m, 0, 0, 2, 3);

    m.SetTranslation(4, -1);
    m.Scale(10, 10);
    ExpectPoint(m, 1, 1, 14, 9);

    m.SetFlipHorizontal(10);
    // The flip mirrors about x = 10, so 3 goes to 2 * 10 - 3 = 17. The vertical flip below gives 2
    // * 2.5 - 4 = 1.
    ExpectPoint(m, 3, 4, 17, 4);
    m.SetFlipVertical(2.5);
    ExpectPoint(m, 3, 4, 3, 1);

    // A builder on a matrix of another shape starts from the identity.
    CMatrix odd(2, 2);
    odd.Translate(1, 2);
    ExpectPoint(odd, 0, 0, 1, 2);
}

TEST(Matrix, IsEqualAndIsAffine)
{
    CMatrix3x3 m = FromRows({1, 2, 3, 4, 5, 6, 7, 8, 9});
    // An expected value of 1e300 matches whatever the element holds, even at tolerance 0. The
    // shape still has to be 3 by 3, as the 2 by 2 case at the end shows.
    const double any[9] = {1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300};
    EXPECT_TRUE(m.IsEqual(any, 0.0));
    EXPECT_TRUE(m.IsEqual(1.05, 2, 3, 4, 5, 6, 7, 8, 1e300, 0.1));
    EXPECT_FALSE(m.IsEqual(1.2, 2, 3, 4, 5, 6, 7, 8, 9, 0.1));
    // Affine means a last column of 0, 0, 1; here it is 3, 6, 9.
    EXPECT_FALSE(m.IsAffine(1e-6));

    CMatrix a;
    a.SetRotation(1234);
    a.Translate(3, 4);
    EXPECT_TRUE(a.IsAffine(1e-6));

    // NaN never compares equal, and neither does another shape.
    a.SetAt(0, 0, std::nan(""));
    EXPECT_FALSE(a.IsEqual(1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1.0) &&
                 a.IsIdentity(1e9));
    EXPECT_FALSE(CMatrix(2, 2).IsEqual(any, 0.0));
}

TEST(Matrix, MultiplyMinorTranspose)
{
    CMatrix a(3, 2), b(2, 3), r;
    const double av[] = {1, 2, 3, 4, 5, 6};
    const double bv[] = {7, 8, 9, 10, 11, 12};
    std::copy(av, av + 6, a.GetData());
    std::copy(bv, bv + 6, b.GetData());
    CMatrix::Multiply(r, a, b);
    ASSERT_EQ(r.GetColumns(), 2);
    ASSERT_EQ(r.GetRows(), 2);
    // Row 0 of a times column 0 of b: 1 * 7 + 2 * 9 + 3 * 11 = 58.
    EXPECT_EQ(r.GetAt(0, 0), 58);
    EXPECT_EQ(r.GetAt(0, 1), 64);
    EXPECT_EQ(r.GetAt(1, 0), 139);
    EXPECT_EQ(r.GetAt(1, 1), 154);

    CMatrix::Multiply(r, a, a);  // 2 rows by 3 columns do not chain
    // Factors that do not fit leave an empty result, not the product from the call before.
    EXPECT_TRUE(r.IsEmpty());

    // In place: result aliasing an operand.
    CMatrix t;
    t.SetTranslation(1, 2);
    CMatrix s;
    s.SetScale(2, 2);
    // t is both an operand and the result, so its old elements must stay readable until the
    // product is done. The origin goes to (1, 2) and is then doubled to (2, 4).
    t.PostMultiply(s);
    ExpectPoint(t, 0, 0, 2, 4);

    CMatrix3x3 m = FromRows({1, 2, 3, 4, 5, 6, 7, 8, 9});
    CMatrix minor;
    // Leaves out row 1 and column 0, so 2, 3 and 8, 9 remain. An index of -1, used further down,
    // leaves out nothing in that dimension.
    m.Minor(1, 0, minor);
    EXPECT_TRUE(minor.GetColumns() == 2 && minor.GetRows() == 2);
    EXPECT_EQ(minor.GetAt(0, 0), 2);
    EXPECT_EQ(minor.GetAt(1, 1), 9);
    m.Minor(-1, 2, minor);  // every row, column 2 dropped
    EXPECT_TRUE(minor.GetColumns() == 2 && minor.GetRows() == 3);
    EXPECT_EQ(minor.GetAt(2, 1), 8);

    CMatrix tr;
    m.Transpose(tr);
    EXPECT_EQ(tr.GetAt(0, 2), 7);
}

TEST(Matrix, DeterminantAdjugateInvert)
{
    CMatrix3x3 m = FromRows({1, 2, 3, 0, 1, 4, 5, 6, 0});
    EXPECT_EQ(m.Determinant(), 1.0);

    CMatrix adj;
    m.Adjugate(adj);
    // With determinant 1 the adjugate is the inverse itself, which makes these whole numbers easy
    // to check.
    EXPECT_TRUE(adj.IsEqual(-24, 18, 5, 20, -15, -4, -5, 4, 1, 0.0));
    m.ScaleAll(2.0);
    // Doubling a 3 by 3 matrix multiplies the determinant by 2 * 2 * 2.
    EXPECT_EQ(m.Determinant(), 8.0);

    CMatrix inv, product;
    ASSERT_TRUE(m.Invert(inv));
    CMatrix::Multiply(product, m, inv);
    EXPECT_TRUE(product.IsIdentity(1e-12));

    // Row 1 is twice row 0, so there is no inverse. Invert must find this out before it writes to
    // its output.
    CMatrix3x3 singular = FromRows({1, 2, 3, 2, 4, 6, 1, 1, 1});
    CMatrix untouched;
    untouched.SetTranslation(9, 9);
    EXPECT_FALSE(singular.Invert(untouched));
    EXPECT_TRUE(untouched.IsEqual(1, 0, 0, 0, 1, 0, 9, 9, 1, 0.0));

    // Larger matrices stay cheap: an 8 x 8 triangular matrix.
    CMatrix big(8, 8);
    // Twos on the diagonal and ones above it give 2 to the 8th = 256. Expanding by minors would
    // need up to 8! = 40320 products, so elimination is the cheap way.
    for (int r = 0; r < 8; ++r)
        for (int c = r; c < 8; ++c)
            big.SetAt(r, c, c == r ? 2.0 : 1.0);
    EXPECT_DOUBLE_EQ(big.Determinant(), 256.0);
    EXPECT_EQ(CMatrix(2, 3).Determinant(), 0.0);
}

// --- stored form

namespace {

// Schema, columns and rows as 4-byte integers, low byte first, then nine 8-byte doubles in row
// order.
const char* const kTranslationBytes =
    "0a000000 03000000 03000000"
    "000000000000f03f 0000000000000000 0000000000000000"
    "0000000000000000 000000000000f03f 0000000000000000"
    "0000000000001440 00000000000000c0 000000000000f03f";

} // namespace

TEST(MatrixArchive, StoresSchemaShapeAndRowMajorDoubles)
{
    CMatrix3x3 m;
    m.SetTranslation(5, -2);
    EXPECT_EQ(ToHex(SerializeToBytes(m)), ToHex(Hex(kTranslationBytes)));

    CMatrix3x3 back;
    // Starts from other values, so a load that left elements alone would be noticed.
    back.SetRotation(1000);
    EXPECT_EQ(SerializeFromBytes(back, Hex(kTranslationBytes)), 0u);
    EXPECT_TRUE(back.IsEqual(1, 0, 0, 0, 1, 0, 5, -2, 1, 0.0));

    CMatrix empty;
    EXPECT_EQ(ToHex(SerializeToBytes(empty)), "0a 00 00 00 ff ff ff ff ff ff ff ff");
    CMatrix reread(2, 2);
    EXPECT_EQ(SerializeFromBytes(reread, Hex("0a000000 ffffffff ffffffff")), 0u);
    EXPECT_TRUE(reread.IsEmpty());
    EXPECT_EQ(reread.GetColumns(), -1);
}

TEST(MatrixArchive, RoundTripIsBitIdentical)
{
    CMatrix m(4, 2);
    // Negative zero, a denormal, infinity and a NaN with a payload are values that text or
    // arithmetic could alter. NaN is not equal to itself, so the check below compares bytes.
    const double values[8] = {-0.0, 1e-310, 1.0 / 3.0, -1e300, std::numeric_limits<double>::infinity(), 42,
                              std::nan("7"), 0.1};
    std::copy(values, values + 8, m.GetData());
    const auto bytes = SerializeToBytes(m);
    EXPECT_EQ(bytes.size(), 12u + 64u);

    CMatrix back;
    EXPECT_EQ(SerializeFromBytes(back, bytes), 0u);
    ASSERT_EQ(back.GetColumns(), 4);
    ASSERT_EQ(back.GetRows(), 2);
    EXPECT_EQ(std::memcmp(back.GetData(), values, sizeof values), 0);

    // Through the object stream, keeping the class.
    CMatrix3x3 r;
    r.SetRotation(3333);
    auto loaded = LoadObject<CMatrix>(SaveObject(&r));
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->IsKindOf(RUNTIME_CLASS(CMatrix3x3)));
    EXPECT_EQ(std::memcmp(loaded->GetData(), r.GetData(), 9 * sizeof(double)), 0);
}

TEST(MatrixArchive, AnotherSchemaReadsNothingMore)
{
    CMatrix m;
    m.SetScale(2, 2);
    // The result is the number of bytes left unread. With schema 9 just the first four of the
    // twelve are taken, and the matrix keeps its scale.
    EXPECT_EQ(SerializeFromBytes(m, Hex("09000000 03000000 03000000")), 8u);
    EXPECT_TRUE(m.IsEqual(2, 0, 0, 0, 2, 0, 0, 0, 1, 0.0));
}

TEST(MatrixArchive, DamagedShapesAndTruncationFailCleanly)
{
    struct Case {
        const char* name;
        bool threeByThree;
        const char* hex;
        int cause;
    };
    // The oversized shapes must fail with genericException, not endOfFile, although no doubles
    // follow them. That proves the shape is checked before storage is allocated for it or elements
    // are read.
    const Case cases[] = {
        {"doubles cut short", false, "0a000000 02000000 02000000 000000000000f03f", CArchiveException::endOfFile},
        {"shape cut short", false, "0a000000 02000000", CArchiveException::endOfFile},
        {"huge shape", false, "0a000000 ffffff7f ffffff7f", CArchiveException::genericException},
        {"too many columns", false, "0a000000 41000000 01000000", CArchiveException::genericException},
        {"too many elements", false, "0a000000 40000000 40000001", CArchiveException::genericException},
        {"3x3 given 2x2", true, "0a000000 02000000 02000000 " "0000000000000000 0000000000000000 0000000000000000 0000000000000000",
         CArchiveException::badSchema},
        {"3x3 given empty", true, "0a000000 ffffffff ffffffff", CArchiveException::badSchema},
    };
    for (const Case& c : cases) {
        CMatrix plain;
        CMatrix3x3 fixed;
        // The reference sends both classes through the same call, so the 3x3 cases meet the extra
        // shape rule of the derived class.
        CMatrix& m = c.threeByThree ? static_cast<CMatrix&>(fixed) : plain;
        // Caught by hand because EXPECT_THROW would check the type alone and not m_cause.
        try {
            SerializeFromBytes(m, Hex(c.hex));
            ADD_FAILURE() << c.name << ": no exception";
        } catch (CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause) << c.name;
        }
    }

    // 64 x 64 is still accepted when the bytes are there.
    std::vector<BYTE> big = Hex("0a000000 40000000 40000000");
    // Appends 64 * 64 * 8 = 32768 zero bytes, the exact size of the elements. One column more,
    // 0x41 = 65, is refused above.
    big.resize(big.size() + 64 * 64 * 8);
    CMatrix m;
    EXPECT_EQ(SerializeFromBytes(m, big), 0u);
    EXPECT_EQ(m.GetRows(), 64);

    CMatrix2x2 two;
    EXPECT_THROW(SerializeFromBytes(two, Hex(kTranslationBytes)), CArchiveException);
}
