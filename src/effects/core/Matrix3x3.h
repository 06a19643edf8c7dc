#pragma once

#include "effects/core/Matrix.h"

// A 3 x 3 matrix: the 2D projective and affine transforms. Stores itself as
// a CMatrix and only accepts a 3 x 3 shape when loading.
class CMatrix3x3 : public CMatrix {
    DECLARE_SERIAL(CMatrix3x3)
public:
    CMatrix3x3();
    CMatrix3x3(const CMatrix3x3&) = default;
    CMatrix3x3& operator=(const CMatrix3x3&) = default;

protected:
    void CheckLoadedShape(CArchive& ar, int nColumns, int nRows) const override;
};
