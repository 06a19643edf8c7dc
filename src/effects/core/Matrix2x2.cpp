/*
 * Starts the matrix as 2 x 2 zeros and throws when loading another shape, even an empty one.
 */
#include "effects/core/Matrix2x2.h"

#include "platform/framework/Archive.h"

IMPLEMENT_SERIAL(CMatrix2x2, CMatrix, VERSIONABLE_SCHEMA | 10)

CMatrix2x2::CMatrix2x2() : CMatrix(2, 2) {}

void CMatrix2x2::CheckLoadedShape(CArchive& ar, int nColumns, int nRows) const
{
    if (nColumns != 2 || nRows != 2)
        ar.ThrowException(CArchiveException::badSchema);
}
