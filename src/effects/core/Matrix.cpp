/*
 * Keeps matrix elements in one row-major vector and builds general algebra and 2D transforms on
 * it. New shapes go through Reshape, which allocates zeros within the size limits or leaves the
 * matrix empty, so later code tests IsEmpty. Operations with an output matrix compute into a local
 * and then hand it over, so the output may also be an operand. Inversion runs from Determinant
 * through Cofactors and Transpose, and the incremental transform builders multiply a fresh step in
 * front of the existing matrix.
 */
#include "effects/core/Matrix.h"

#include "platform/common/TCFF.h"
#include "platform/framework/Archive.h"

#include <cmath>
#include <utility>

IMPLEMENT_SERIAL(CMatrix, CObject, VERSIONABLE_SCHEMA | 10)

namespace {

bool ShapeFits(int nColumns, int nRows)
{
    // Each side is limited before the product is formed, so the int multiplication cannot
    // overflow; 64 x 64 gives exactly 4096 and still fits.
    return nColumns > 0 && nRows > 0 && nColumns <= CMatrix::nMaxDimension && nRows <= CMatrix::nMaxDimension &&
           nColumns * nRows <= CMatrix::nMaxElements;
}

// Small matrices use the cofactor expansion along row 0, whose rounding the
// stored transforms were made with; larger ones fall back to elimination so
// that the cost stays polynomial.
constexpr int nMaxExpansion = 6;

// Recurses on the matrix left after removing row 0 and one column, down to 1 x 1. For rows (1, 2)
// and (3, 4) it gives 1 * 4 - 2 * 3 = -2. The caller must keep n within 1..nMaxExpansion, which
// sizes the local buffer.
double ExpansionDeterminant(const double* a, int n)
{
    if (n == 1)
        return a[0];
    double minor[nMaxExpansion * nMaxExpansion];
    double sum = 0.0;
    for (int c = 0; c < n; ++c) {
        int k = 0;
        for (int r = 1; r < n; ++r)
            for (int cc = 0; cc < n; ++cc)
                if (cc != c)
                    minor[k++] = a[r * n + cc];
        const double sign = (c & 1) ? -1.0 : 1.0;
        sum += sign * a[c] * ExpansionDeterminant(minor, n - 1);
    }
    return sum;
}

// Reduces the matrix to triangular form and multiplies the pivots. The elements are taken by value
// because the elimination overwrites them.
double EliminationDeterminant(std::vector<double> a, int n)
{
    double det = 1.0;
    for (int c = 0; c < n; ++c) {
        int pivot = c;
        // Picking the largest remaining entry of the column as pivot limits rounding error and
        // avoids dividing by zero while a nonzero entry exists.
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(a[r * n + c]) > std::fabs(a[pivot * n + c]))
                pivot = r;
        if (a[pivot * n + c] == 0.0)
            return 0.0;
        if (pivot != c) {
            for (int k = 0; k < n; ++k)
                std::swap(a[c * n + k], a[pivot * n + k]);
            // Exchanging two rows flips the sign of the determinant.
            det = -det;
        }
        const double p = a[c * n + c];
        det *= p;
        // Subtracting a multiple of the pivot row leaves the determinant unchanged, so only pivots
        // and swaps count.
        for (int r = c + 1; r < n; ++r) {
            const double f = a[r * n + c] / p;
            for (int k = c; k < n; ++k)
                a[r * n + k] -= f * a[c * n + k];
        }
    }
    return det;
}

} // namespace

CMatrix::CMatrix() = default;

CMatrix::CMatrix(int nColumns, int nRows)
{
    Reshape(nColumns, nRows);
}

CMatrix::CMatrix(const CMatrix& other) : CObject(other), m_nColumns(other.m_nColumns), m_nRows(other.m_nRows), m_data(other.m_data) {}

CMatrix& CMatrix::operator=(const CMatrix& other)
{
    Assign(other);
    return *this;
}

CMatrix::~CMatrix() = default;

void CMatrix::Reshape(int nColumns, int nRows)
{
    if (!ShapeFits(nColumns, nRows)) {
        Free();
        return;
    }
    m_nColumns = nColumns;
    m_nRows = nRows;
    m_data.assign(size_t(nColumns) * size_t(nRows), 0.0);
}

double CMatrix::GetAt(int nRow, int nColumn) const
{
    if (nRow < 0 || nRow >= m_nRows || nColumn < 0 || nColumn >= m_nColumns)
        return 0.0;
    return m_data[size_t(nRow) * m_nColumns + nColumn];
}

void CMatrix::SetAt(int nRow, int nColumn, double value)
{
    if (nRow < 0 || nRow >= m_nRows || nColumn < 0 || nColumn >= m_nColumns)
        return;
    m_data[size_t(nRow) * m_nColumns + nColumn] = value;
}

void CMatrix::Assign(const CMatrix& other)
{
    if (this == &other)
        return;
    m_nColumns = other.m_nColumns;
    m_nRows = other.m_nRows;
    m_data = other.m_data;
}

void CMatrix::Free()
{
    m_nColumns = -1;
    m_nRows = -1;
    m_data.clear();
    m_data.shrink_to_fit();
}

void CMatrix::SetIdentity()
{
    std::fill(m_data.begin(), m_data.end(), 0.0);
    // An empty matrix has -1 rows, so the loop does not run; a non-square one stops at its shorter
    // side.
    for (int i = 0; i < m_nRows && i < m_nColumns; ++i)
        m_data[size_t(i) * m_nColumns + i] = 1.0;
}

void CMatrix::ScaleAll(double factor)
{
    for (double& v : m_data)
        v *= factor;
}

void CMatrix::Multiply(CMatrix& result, const CMatrix& A, const CMatrix& B)
{
    // Two empty matrices would pass the shape comparison with -1 on both sides, hence the separate
    // tests.
    if (A.IsEmpty() || B.IsEmpty() || A.m_nColumns != B.m_nRows) {
        result.Free();
        return;
    }
    // Kept apart from result, since PreMultiply and PostMultiply pass the same object as operand
    // and result.
    CMatrix product(B.m_nColumns, A.m_nRows);
    for (int r = 0; r < A.m_nRows; ++r)
        for (int c = 0; c < B.m_nColumns; ++c) {
            double sum = 0.0;
            for (int k = 0; k < A.m_nColumns; ++k)
                sum += A.m_data[size_t(r) * A.m_nColumns + k] * B.m_data[size_t(k) * B.m_nColumns + c];
            product.m_data[size_t(r) * product.m_nColumns + c] = sum;
        }
    result.m_nColumns = product.m_nColumns;
    result.m_nRows = product.m_nRows;
    result.m_data = std::move(product.m_data);
}

void CMatrix::PreMultiply(const CMatrix& M)
{
    Multiply(*this, M, *this);
}

void CMatrix::PostMultiply(const CMatrix& M)
{
    Multiply(*this, *this, M);
}

void CMatrix::TransformPoint(double x, double y, double& outX, double& outY) const
{
    if (m_nRows != 3 || m_nColumns < 2) {
        outX = x;
        outY = y;
        return;
    }
    // Row 2 holds the translation, so it is added unscaled: an identity with (5, 7) in that row
    // takes (1, 2) to (6, 9).
    const double* m = m_data.data();
    const int n = m_nColumns;
    outX = x * m[0] + y * m[n] + m[2 * n];
    outY = x * m[1] + y * m[n + 1] + m[2 * n + 1];
}

bool CMatrix::IsEqual(const double expected[9], double tolerance) const
{
    if (m_nRows != 3 || m_nColumns != 3)
        return false;
    for (int i = 0; i < 9; ++i) {
        if (expected[i] == dAny)
            continue;
        // Written so that a NaN element never passes.
        if (!(std::fabs(m_data[i] - expected[i]) <= tolerance))
            return false;
    }
    return true;
}

bool CMatrix::IsEqual(double e00, double e01, double e02, double e10, double e11, double e12, double e20,
                      double e21, double e22, double tolerance) const
{
    const double expected[9] = {e00, e01, e02, e10, e11, e12, e20, e21, e22};
    return IsEqual(expected, tolerance);
}

bool CMatrix::IsAffine(double tolerance) const
{
    // Only the third column is compared; the six other elements may hold anything, NaN excepted.
    return IsEqual(dAny, dAny, 0.0, dAny, dAny, 0.0, dAny, dAny, 1.0, tolerance);
}

bool CMatrix::IsIdentity(double tolerance) const
{
    return IsEqual(1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, tolerance);
}

void CMatrix::SetTranslation(double tx, double ty)
{
    Reshape(3, 3);
    SetIdentity();
    m_data[6] = tx;
    m_data[7] = ty;
}

void CMatrix::SetScale(double sx, double sy)
{
    Reshape(3, 3);
    SetIdentity();
    m_data[0] = sx;
    m_data[4] = sy;
}

void CMatrix::SetRotation(int angle)
{
    Reshape(3, 3);
    SetIdentity();
    // Reduce in 64 bits so that INT_MIN cannot overflow.
    long long a = (long long)angle % 36000;
    // The remainder keeps the sign of the angle: -9000 becomes 27000, so negative quarter turns
    // also reach the exact cases.
    if (a < 0)
        a += 36000;
    double c, s;
    if (a == 9000) {
        c = 0.0;
        s = 1.0;
    } else if (a == 18000) {
        c = -1.0;
        s = 0.0;
    } else if (a == 27000) {
        c = 0.0;
        s = -1.0;
    } else {
        // The last factor is 1 / 18000, turning hundredths of a degree into radians: 4500 gives pi
        // / 4.
        const double theta = double(a) * 3.141592653589793 * 0.00005555555555555556;
        c = std::cos(theta);
        s = std::sin(theta);
        m_data[0] = c;
        m_data[1] = -s;
        m_data[3] = s;
        m_data[4] = c;
        return;
    }
    // The quarter turns get exact elements, without negative zeros.
    m_data[0] = c;
    m_data[1] = s == 0.0 ? 0.0 : -s;
    m_data[3] = s;
    m_data[4] = c;
}

namespace {

// The pre-multiplying builders need a 3 x 3 matrix to act on; any other
// shape starts over from the identity.
void EnsureTransform(CMatrix& m)
{
    if (m.GetColumns() != 3 || m.GetRows() != 3) {
        m.SetTranslation(0.0, 0.0);
    }
}

} // namespace

// Because the new step goes in front, calls act on a point in reverse order: after
// SetTranslation(10, 0) and Scale(2, 2), the point (1, 1) is first scaled to (2, 2) and then moved
// to (12, 2).
void CMatrix::Translate(double tx, double ty)
{
    EnsureTransform(*this);
    CMatrix t;
    t.SetTranslation(tx, ty);
    PreMultiply(t);
}

void CMatrix::Scale(double sx, double sy)
{
    EnsureTransform(*this);
    CMatrix t;
    t.SetScale(sx, sy);
    PreMultiply(t);
}

void CMatrix::Rotate(int angle)
{
    EnsureTransform(*this);
    CMatrix t;
    t.SetRotation(angle);
    PreMultiply(t);
}

// Read from the last call to the first: shift the mirror line to zero, negate, shift back. With x
// = 10, a point at 3 goes to -7, 7 and then 17.
void CMatrix::SetFlipHorizontal(double x)
{
    SetTranslation(x, 0.0);
    Scale(-1.0, 1.0);
    Translate(-x, 0.0);
}

void CMatrix::SetFlipVertical(double y)
{
    SetTranslation(0.0, y);
    Scale(1.0, -1.0);
    Translate(0.0, -y);
}

void CMatrix::CheckLoadedShape(CArchive& ar, int nColumns, int nRows) const
{
    // Non-positive sizes pass here because they stand for a stored empty matrix; derived classes
    // may be stricter.
    if (nColumns > 0 && nRows > 0 && !ShapeFits(nColumns, nRows))
        ar.ThrowException(CArchiveException::genericException);
}

void CMatrix::Serialize(CArchive& ar)
{
    int schema = nSchema;
    TCFF::SerializeSchema(ar, schema);
    if (ar.IsStoring()) {
        ar << m_nColumns << m_nRows;
        for (double v : m_data)
            ar << v;
        return;
    }
    if (schema != nSchema)
        return;
    // Emptied before reading, so a stored empty matrix, or a failure further on, does not leave
    // the old elements behind.
    Free();
    int nColumns = 0;
    int nRows = 0;
    ar >> nColumns >> nRows;
    CheckLoadedShape(ar, nColumns, nRows);
    if (nColumns <= 0 || nRows <= 0)
        return;  // stored empty
    // The byte count is checked before Reshape allocates, so a truncated archive is refused early.
    ar.EnsureAvailable(ULONGLONG(nColumns) * ULONGLONG(nRows), sizeof(double));
    Reshape(nColumns, nRows);
    for (double& v : m_data)
        ar >> v;
}

void CMatrix::Minor(int nRow, int nColumn, CMatrix& out) const
{
    // An index outside the shape removes nothing, so -1 keeps all rows or columns. Removing the
    // only row or column yields an empty matrix.
    const int rows = m_nRows - (nRow >= 0 && nRow < m_nRows ? 1 : 0);
    const int columns = m_nColumns - (nColumn >= 0 && nColumn < m_nColumns ? 1 : 0);
    CMatrix m(columns, rows);
    size_t k = 0;
    if (!m.IsEmpty()) {
        for (int r = 0; r < m_nRows; ++r) {
            if (r == nRow)
                continue;
            for (int c = 0; c < m_nColumns; ++c)
                if (c != nColumn)
                    m.m_data[k++] = m_data[size_t(r) * m_nColumns + c];
        }
    }
    out.m_nColumns = m.m_nColumns;
    out.m_nRows = m.m_nRows;
    out.m_data = std::move(m.m_data);
}

void CMatrix::Transpose(CMatrix& out) const
{
    // The constructor takes columns first, so passing rows then columns swaps the shape.
    CMatrix t(m_nRows, m_nColumns);
    if (!t.IsEmpty())
        for (int r = 0; r < m_nRows; ++r)
            for (int c = 0; c < m_nColumns; ++c)
                t.m_data[size_t(c) * t.m_nColumns + r] = m_data[size_t(r) * m_nColumns + c];
    out.m_nColumns = t.m_nColumns;
    out.m_nRows = t.m_nRows;
    out.m_data = std::move(t.m_data);
}

void CMatrix::Cofactors(CMatrix& out) const
{
    if (IsEmpty() || m_nColumns != m_nRows) {
        out.Free();
        return;
    }
    CMatrix result(m_nColumns, m_nRows);
    if (m_nRows == 1) {
        // The minor of a 1 x 1 matrix is empty and its determinant would come back as 0, so the
        // cofactor 1 is set directly.
        result.m_data[0] = 1.0;
    } else {
        CMatrix minor;
        for (int r = 0; r < m_nRows; ++r)
            for (int c = 0; c < m_nColumns; ++c) {
                Minor(r, c, minor);
                const double sign = ((r + c) & 1) ? -1.0 : 1.0;
                result.m_data[size_t(r) * m_nColumns + c] = sign * minor.Determinant();
            }
    }
    out.m_nColumns = result.m_nColumns;
    out.m_nRows = result.m_nRows;
    out.m_data = std::move(result.m_data);
}

void CMatrix::Adjugate(CMatrix& out) const
{
    CMatrix cofactors;
    Cofactors(cofactors);
    cofactors.Transpose(out);
}

bool CMatrix::Invert(CMatrix& out) const
{
    const double d = Determinant();
    // Only an exact zero counts as singular. For a diagonal of 2 and 4 the determinant is 8, the
    // adjugate diagonal is 4 and 2, and the inverse holds 0.5 and 0.25.
    if (d == 0.0 || IsEmpty() || m_nColumns != m_nRows)
        return false;
    CMatrix adjugate;
    Adjugate(adjugate);
    adjugate.ScaleAll(1.0 / d);
    out.Assign(adjugate);
    return true;
}

double CMatrix::Determinant() const
{
    if (IsEmpty() || m_nColumns != m_nRows)
        return 0.0;
    if (m_nRows <= nMaxExpansion)
        return ExpansionDeterminant(m_data.data(), m_nRows);
    return EliminationDeterminant(m_data, m_nRows);
}
