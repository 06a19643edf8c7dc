#include "document/LayerEffectCalls.h"

#include "platform/framework/Archive.h"
#include "platform/framework/Exception.h"

namespace LayerEffects {

void Delete(ImageInsertFilter*) {}

CEffectPtr Clone(const ImageInsertFilter&)
{
    return nullptr;
}

CString GetName(const ImageInsertFilter&)
{
    return CString();
}

bool IsAbove(const ImageInsertFilter&)
{
    return false;
}

CRect GetExtent(const ImageInsertFilter&, const CRect& rect)
{
    return rect;
}

int GetOffsetX(const ImageInsertFilter&)
{
    return 0;
}

int GetOffsetY(const ImageInsertFilter&)
{
    return 0;
}

int GetOpacity(const ImageInsertFilter&)
{
    return 75;
}

void Process(ImageInsertFilter&, const CRect&, LockedBitmap*) {}

void Write(CArchive& ar, const ImageInsertFilter&)
{
    ar.WriteObject(nullptr);
}

CEffectPtr Read(CArchive& ar)
{
    if (ar.ReadObject(nullptr))
        ar.ThrowException(CArchiveException::badClass);
    return nullptr;
}

}  // namespace LayerEffects
