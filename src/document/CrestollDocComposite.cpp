// Composites of the document's layers and the screen drawing.
#include "document/CrestollDoc.h"
#include "document/Layer.h"

void CCrestollDoc::DrawComposite(CDC*, const CRect*, const CLtGeneral&, bool) {}

void CCrestollDoc::DrawAnimationComposite(CDC*, const CRect*, const CLtGeneral&, bool) {}

std::unique_ptr<CLayer> CCrestollDoc::FlattenToNewLayer()
{
    return nullptr;
}

std::unique_ptr<CLayer> CCrestollDoc::MergeVisibleToNewLayer(bool)
{
    return nullptr;
}

void CCrestollDoc::CompositeVisibleInto(CLayer*) {}

uint32_t CCrestollDoc::HitTestVisible(CPoint)
{
    return 0;
}

LockedBitmap* CCrestollDoc::GetEditBitmap(bool, bool& owned)
{
    owned = false;
    return nullptr;
}

std::unique_ptr<CLayer> CCrestollDoc::CompositeFrame(CFrame*)
{
    return nullptr;
}
