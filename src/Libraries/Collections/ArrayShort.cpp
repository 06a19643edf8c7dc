/*
 * The sizing and copying constructors run the default one first, which sets the element version.
 */
#include "Libraries/Collections/ArrayShort.h"

IMPLEMENT_SERIAL(CArrayShort, CKArrayG, 0)

CArrayShort::CArrayShort()
{
    m_nElementVersion = 0;
}

CArrayShort::CArrayShort(int count) : CArrayShort()
{
    SetSize(count);
}

CArrayShort::CArrayShort(const CKArrayB<SHORT>& other) : CArrayShort()
{
    Copy(other);
}
