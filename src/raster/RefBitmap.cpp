/*
 * Ties a stored path to the reference counts of the shared bitmap table. Construction adds a
 * reference, destruction releases one, and Assign, SetPath and loading in Serialize move it from
 * the old path to the new. The table is addressed by path, so the old path must be released before
 * the member changes. The image itself stays in the table, and GetBitmap looks it up on each call.
 */
#include "raster/RefBitmap.h"

#include "platform/framework/Archive.h"
#include "raster/BitmapTable.h"

IMPLEMENT_SERIAL(CRefBitmap, CObject, 0)

CRefBitmap::CRefBitmap()
{
    GetBitmapTable().AddRef(path);
}

CRefBitmap::CRefBitmap(const CRefBitmap& other) : CObject(other), path(other.path)
{
    GetBitmapTable().AddRef(path);
}

CRefBitmap& CRefBitmap::operator=(const CRefBitmap& other)
{
    Assign(other);
    return *this;
}

CRefBitmap::~CRefBitmap()
{
    GetBitmapTable().Release(path);
}

void CRefBitmap::Assign(const CRefBitmap& other)
{
    const CString newPath = other.path;  // other may be this object
    GetBitmapTable().Release(path);
    path = newPath;
    GetBitmapTable().AddRef(path);
}

bool CRefBitmap::IsEqual(const CRefBitmap& other) const
{
    return path == other.path;
}

bool CRefBitmap::Load()
{
    if (!GetBitmapTable().LoadEntry(path)) {
        GetBitmapTable().Release(path);
        path.Empty();
    }
    return true;
}

void CRefBitmap::Unload()
{
    GetBitmapTable().UnloadEntry(path);
}

LockedBitmap* CRefBitmap::GetBitmap() const
{
    return GetBitmapTable().GetBitmap(path);
}

void CRefBitmap::SetPath(const CString& newPath)
{
    // newPath may be the very string GetPath returned, so its text is taken before path is
    // touched.
    const CString copy = newPath;
    GetBitmapTable().Release(path);
    path = copy;
    GetBitmapTable().AddRef(path);
}

void CRefBitmap::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << path;
        return;
    }
    CString newPath;
    ar >> newPath;  // read first: a short archive leaves the reference as it was
    GetBitmapTable().Release(path);
    path = newPath;
    GetBitmapTable().AddRef(path);
}
