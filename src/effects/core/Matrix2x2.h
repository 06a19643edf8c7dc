#pragma once

#include "effects/core/Matrix.h"

// A 2 x 2 matrix. Stores itself as a CMatrix and only accepts a 2 x 2 shape
// when loading.
class CMatrix2x2 : public CMatrix {
    DECLARE_SERIAL(CMatrix2x2)
public:
    CMatrix2x2();
    CMatrix2x2(const CMatrix2x2&) = default;
    CMatrix2x2& operator=(const CMatrix2x2&) = default;

protected:
    void CheckLoadedShape(CArchive& ar, int nColumns, int nRows) const override;
};
