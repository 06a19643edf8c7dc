/*
 * Forwards the layer code's calls to the effect object, so that layer code can do without the full
 * effect class. Ownership crosses here as CEffectPtr: Clone and Read release the pointer they were
 * given and wrap it anew. Process also spreads its rectangle into four edges.
 */
#include "document/LayerEffectCalls.h"

#include "document/ReadOwnedObject.h"
#include "effects/core/ImageInsertFilter.h"
#include "platform/framework/Exception.h"
#include "platform/framework/Archive.h"

namespace LayerEffects {

void Delete(ImageInsertFilter* effect)
{
    // Needs the complete class, hence the include above: deleting a merely declared class could
    // skip its destructor.
    delete effect;
}

CEffectPtr Clone(const ImageInsertFilter& effect)
{
    CEffectPtr clone(effect.Clone().release());
    // A failed copy becomes a memory exception, so callers get no null clone.
    if (!clone)
        AfxThrowMemoryException();
    return clone;
}

CString GetName(const ImageInsertFilter& effect)
{
    return effect.GetName();
}

bool IsAbove(const ImageInsertFilter& effect)
{
    return effect.IsAbove();
}

CRect GetExtent(const ImageInsertFilter& effect, const CRect& rect)
{
    return effect.GetExtent(rect);
}

// The offsets are computed (and kept) by the effect itself.
int GetOffsetX(const ImageInsertFilter& effect)
{
    return const_cast<ImageInsertFilter&>(effect).GetOffsetX();
}

int GetOffsetY(const ImageInsertFilter& effect)
{
    return const_cast<ImageInsertFilter&>(effect).GetOffsetY();
}

int GetOpacity(const ImageInsertFilter& effect)
{
    return effect.GetOpacity();
}

void Process(ImageInsertFilter& effect, const CRect& rect, LockedBitmap* target)
{
    effect.Process(rect.left, rect.top, rect.right, rect.bottom, target);
}

void Write(CArchive& ar, const ImageInsertFilter& effect)
{
    ar.WriteObject(&effect);
}

CEffectPtr Read(CArchive& ar)
{
    return CEffectPtr(ReadOwnedObject<ImageInsertFilter>(ar).release());
}

}  // namespace LayerEffects
