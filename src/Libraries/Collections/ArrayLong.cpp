/*
 * Constructors delegate to the default one, setting the element version before they size or copy.
 */
#include "Libraries/Collections/ArrayLong.h"

IMPLEMENT_SERIAL(CArrayLong, CKArrayG, 0)

CArrayLong::CArrayLong()
{
    m_nElementVersion = 0;
}

CArrayLong::CArrayLong(int count) : CArrayLong()
{
    SetSize(count);
}

CArrayLong::CArrayLong(const CKArrayB<LONG>& other) : CArrayLong()
{
    Copy(other);
}
