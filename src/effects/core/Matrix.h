// CMatrix: a dense matrix of doubles, row-major. The 2D transforms follow the
// row-vector convention: a point is (x, y, 1) multiplied on the left,
// p' = p x M, so the translation sits in row 2 and an affine transform has
// (0, 0, 1) as its third column.
#pragma once

#include "platform/framework/Object.h"

#include <vector>

class CArchive;

class CMatrix : public CObject {
    DECLARE_SERIAL(CMatrix)
public:
    // Stored matrices larger than this are refused: the operations here are
    // meant for small transforms, and cofactor expansion grows factorially.
    static constexpr int nMaxDimension = 64;
    static constexpr int nMaxElements = 4096;
    static constexpr int nSchema = 10;

    // An empty matrix: shape -1 x -1, no data.
    CMatrix();
    // Allocates nColumns x nRows elements, zeroed; a non-positive or
    // oversized shape gives an empty matrix.
    CMatrix(int nColumns, int nRows);
    CMatrix(const CMatrix& other);
    CMatrix& operator=(const CMatrix& other);
    ~CMatrix() override;

    int GetColumns() const { return m_nColumns; }
    int GetRows() const { return m_nRows; }
    bool IsEmpty() const { return m_data.empty(); }
    // Row-major elements (null for an empty matrix).
    double* GetData() { return m_data.empty() ? nullptr : m_data.data(); }
    const double* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }
    // Element access; reading outside the shape gives 0, writing there is
    // ignored.
    double GetAt(int nRow, int nColumn) const;
    void SetAt(int nRow, int nColumn, double value);

    void Assign(const CMatrix& other);
    void Free();
    // Zeroes and puts 1 on the diagonal (any shape).
    void SetIdentity();
    void ScaleAll(double factor);

    // result = A x B (A's rows by B's columns). Mismatched or empty shapes
    // leave result empty. result may be A or B.
    static void Multiply(CMatrix& result, const CMatrix& A, const CMatrix& B);
    // this = M x this.
    void PreMultiply(const CMatrix& M);
    // this = this x M.
    void PostMultiply(const CMatrix& M);

    // (x, y, 1) x M, first two components, no homogeneous divide. A matrix
    // without 3 rows and at least 2 columns leaves the point as it is.
    void TransformPoint(double x, double y, double& outX, double& outY) const;

    // Compares a 3 x 3 matrix with nine row-major values; 1e300 matches
    // anything. Any other shape, or a NaN element, compares unequal.
    static constexpr double dAny = 1e300;
    bool IsEqual(const double expected[9], double tolerance) const;
    bool IsEqual(double e00, double e01, double e02, double e10, double e11, double e12, double e20,
                 double e21, double e22, double tolerance) const;
    bool IsAffine(double tolerance) const;
    bool IsIdentity(double tolerance) const;

    // 3 x 3 transform builders. The Set forms start from the identity (and
    // reshape the matrix to 3 x 3); the others pre-multiply, so the new
    // step acts on points before the existing transform.
    void SetTranslation(double tx, double ty);
    void Translate(double tx, double ty);
    void SetScale(double sx, double sy);
    void Scale(double sx, double sy);
    // Angles in hundredths of a degree.
    void SetRotation(int angle);
    void Rotate(int angle);
    // Mirror about the vertical line X = x: p' = (2x - px, py).
    void SetFlipHorizontal(double x);
    // Mirror about the horizontal line Y = y: p' = (px, 2y - py).
    void SetFlipVertical(double y);

    // Schema word, 32-bit columns and rows, then the doubles row-major when
    // both are positive. Loading checks the shape and the bytes left first.
    void Serialize(CArchive& ar) override;

    // The matrix without row nRow (when >= 0) and column nColumn (when >= 0).
    virtual void Minor(int nRow, int nColumn, CMatrix& out) const;
    // Transposed cofactors.
    virtual void Adjugate(CMatrix& out) const;
    virtual void Transpose(CMatrix& out) const;
    virtual void Cofactors(CMatrix& out) const;
    // out = adjugate / determinant; false (out unchanged) when singular.
    virtual bool Invert(CMatrix& out) const;
    // 0 for an empty or non-square matrix.
    virtual double Determinant() const;

protected:
    // Gives the matrix the shape, zeroing the elements (empty when the shape
    // is not positive).
    void Reshape(int nColumns, int nRows);
    // Loading: throws unless the stored shape is acceptable for this class.
    virtual void CheckLoadedShape(CArchive& ar, int nColumns, int nRows) const;

    int m_nColumns = -1;
    int m_nRows = -1;
    std::vector<double> m_data;
};
