// Reading objects that the reader will own. An archive may answer an object
// read with a reference to an object it has already handed out; a list that
// took ownership of both would delete it twice. Owners therefore accept only
// a new object record (or the null object) and treat a reference as damage.
#pragma once

#include "platform/framework/Archive.h"

#include <memory>

// Throws CArchiveException unless count is a plausible number of stored
// objects: not negative, and each takes at least the two bytes of its tag.
inline void CheckLoadedObjectCount(CArchive& ar, long long count)
{
    if (count < 0)
        ar.ThrowException(CArchiveException::genericException);
    ar.EnsureAvailable(ULONGLONG(count), 2);
}

// Reads a new T (or null for the null object). A reference to an object
// read earlier is rejected with badIndex.
template <class T>
    requires std::derived_from<T, CObject>
std::unique_ptr<T> ReadOwnedObject(CArchive& ar)
{
    UINT nSchema = 0;
    DWORD obTag = 0;
    CRuntimeClass* pClass = ar.ReadClass(T::GetThisClass(), &nSchema, &obTag);
    if (!pClass) {
        if (obTag != 0)
            ar.ThrowException(CArchiveException::badIndex);
        return nullptr;
    }
    std::unique_ptr<CObject> pObject(pClass->CreateObject());
    T* pTyped = dynamic_cast<T*>(pObject.get());
    if (!pTyped)
        ar.ThrowException(CArchiveException::badClass);
    // Entered in the archive's map as a new object would be, so that later
    // references keep their numbering; after a failure the archive is given
    // up with the load anyway.
    ar.MapObject(pObject.get());
    ar.SetObjectSchema(nSchema);
    pObject->Serialize(ar);
    ar.SetObjectSchema(UINT(-1));
    pObject.release();
    return std::unique_ptr<T>(pTyped);
}
