/*
 * Sets the element version before sizing or copying, and replaces the zeroing of new elements with
 * nothing.
 */
#include "Libraries/Collections/ArrayPoint.h"

IMPLEMENT_SERIAL(CArrayPoint, CKArrayG, 0)

CArrayPoint::CArrayPoint()
{
    m_nElementVersion = 0;
}

CArrayPoint::CArrayPoint(int count) : CArrayPoint()
{
    SetSize(count);
}

CArrayPoint::CArrayPoint(const CKArrayB<CPoint>& other) : CArrayPoint()
{
    Copy(other);
}

void CArrayPoint::ZeroElements(void*, int) {}
