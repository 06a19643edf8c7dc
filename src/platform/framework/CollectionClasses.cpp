/*
 * Defines the runtime class data of the concrete array classes; CUIntArray and CPtrArray are
 * declared dynamic only, and their Serialize throws whether storing or loading.
 */
#include "platform/framework/PtrArray.h"
#include "platform/framework/ValueArrays.h"

IMPLEMENT_SERIAL(CByteArray, CObject, 0)
IMPLEMENT_SERIAL(CWordArray, CObject, 0)
IMPLEMENT_SERIAL(CDWordArray, CObject, 0)
IMPLEMENT_DYNAMIC(CUIntArray, CObject)
IMPLEMENT_SERIAL(CStringArray, CObject, 0)
IMPLEMENT_DYNAMIC(CPtrArray, CObject)
IMPLEMENT_SERIAL(CObArray, CObject, 0)

void CUIntArray::Serialize(CArchive&)
{
    AfxThrowNotSupportedException();
}

void CPtrArray::Serialize(CArchive&)
{
    AfxThrowNotSupportedException();
}
