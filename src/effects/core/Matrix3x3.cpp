/*
 * Starts the matrix as 3 x 3 zeros and throws when loading another shape, even an empty one.
 */
#include "effects/core/Matrix3x3.h"

#include "platform/framework/Archive.h"

IMPLEMENT_SERIAL(CMatrix3x3, CMatrix, VERSIONABLE_SCHEMA | 10)

CMatrix3x3::CMatrix3x3() : CMatrix(3, 3) {}

void CMatrix3x3::CheckLoadedShape(CArchive& ar, int nColumns, int nRows) const
{
    if (nColumns != 3 || nRows != 3)
        ar.ThrowException(CArchiveException::badSchema);
}
