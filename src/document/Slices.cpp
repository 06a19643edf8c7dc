/*
 * Keeps the guides as a plain array of positions, finds the one near a device point and stores
 * them. FindGuide takes the array in its current order, so where guides lie close together, Sort
 * can change which one is hit.
 */
#include "document/Slices.h"

#include "Libraries/Collections/SerializeHelpers.h"
#include "Libraries/Geometry/LtBase.h"
#include "platform/common/TCFF.h"

IMPLEMENT_SERIAL(CSlices, CArrayLong, VERSIONABLE_SCHEMA | CSlices::nSchema)

CSlices::CSlices(const CKArrayB<LONG>& positions, int orientation) : m_nOrientation(orientation)
{
    Copy(positions);
}

int CSlices::GetMemorySize() const
{
    return GetSize() * 4 + 44;
}

void CSlices::Sort()
{
    CKArrayG::Sort(CompareLongs);
}

int CSlices::FindGuide(int x, int y, int tolerance, const CLtBase& docToDevice) const
{
    const RECT& area = m_rcHitArea;
    if (x < area.left || x >= area.right || y < area.top || y >= area.bottom)
        return -1;
    const bool vertical = m_nOrientation == kVertical;
    const long long p = vertical ? x : y;
    for (int i = 0; i < GetSize(); ++i) {
        const LONG position = GetAt(i);
        const long long d = vertical ? docToDevice.MapPoint(position, 0).x : docToDevice.MapPoint(0, position).y;
        // The range is half open: p = 100 and tolerance 3 accept d from 97 to 102, and tolerance 0
        // accepts nothing.
        if (p - tolerance <= d && d < p + tolerance)
            return i;
    }
    return -1;
}

void CSlices::Serialize(CArchive& ar)
{
    int schema = nSchema;
    TCFF::SerializeSchema(ar, schema);
    CKArrayG::Serialize(ar);
    if (ar.IsLoading() && GetSize() > kMaxGuides)
        ar.ThrowException(CArchiveException::genericException);
    int orientation = m_nOrientation;
    ar.IsStoring() ? void(ar << orientation) : void(ar >> orientation);
    // Checked while still in the local, so a rejected value never reaches m_nOrientation; the
    // positions have been replaced by then.
    if (ar.IsLoading() && orientation != kHorizontal && orientation != kVertical)
        ar.ThrowException(CArchiveException::genericException);
    m_nOrientation = orientation;
    SerializeRect16(ar, &m_rcHitArea);
}
