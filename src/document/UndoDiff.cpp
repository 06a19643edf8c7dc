// CUndoDiff: pixel changes kept as the XOR of each layer's bitmaps before
// and after. A difference is only ever taken between bitmaps of the same
// size at the same place: the layer is brought to the recorded rectangle
// first, and where the sizes cannot be matched the whole before-image is
// kept instead.
#include <cstring>

#include "document/CrestollDoc.h"
#include "document/Preferences.h"
#include "document/UndoArchive.h"
#include "document/UndoEvents.h"
#include "document/UpdateHints.h"
#include "raster/LockedLTB.h"

IMPLEMENT_SERIAL(CUndoDiffDetail, CObject, VERSIONABLE_SCHEMA | 10)
IMPLEMENT_SERIAL(CUndoDiff, CUndoEvent, VERSIONABLE_SCHEMA | 10)

namespace {

bool SameBitmap(const LockedBitmap* a, const LockedBitmap* b)
{
    if (!a || !b)
        return a == b;
    return a->GetWidth() == b->GetWidth() && a->GetHeight() == b->GetHeight() &&
           a->surface.bitsPerPixel == b->surface.bitsPerPixel && a->GetByteSize() == b->GetByteSize() &&
           a->pixels && b->pixels;
}

// Both layers cover the same rectangle with bitmaps of identical layout.
bool SameLayout(const CLayer& a, const CLayer& b)
{
    return a.GetRect() == b.GetRect() && a.GetImage() && SameBitmap(a.GetImage(), b.GetImage()) &&
           SameBitmap(a.GetMask(), b.GetMask());
}

void XorBytes(uint8_t* target, const uint8_t* source, size_t bytes)
{
    size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        uint64_t t, s;
        std::memcpy(&t, target + i, 8);
        std::memcpy(&s, source + i, 8);
        t ^= s;
        std::memcpy(target + i, &t, 8);
    }
    for (; i < bytes; ++i)
        target[i] ^= source[i];
}

// target ^= source over image and mask; the layouts must be the same.
void XorLayer(CLayer& target, const CLayer& source)
{
    XorBytes(target.GetImage()->pixels, source.GetImage()->pixels, size_t(source.GetImage()->GetByteSize()));
    if (target.GetMask() && source.GetMask())
        XorBytes(target.GetMask()->pixels, source.GetMask()->pixels, size_t(source.GetMask()->GetByteSize()));
}

// Moves and resizes the layer, pixels kept in place, onto the clone's
// rectangle. True when the layouts then match.
bool BringToRect(CLayer& layer, const CLayer& clone)
{
    if (layer.GetRect() != clone.GetRect()) {
        const CPoint at = layer.GetPosition();
        const CPoint to = clone.GetPosition();
        if (!layer.Resize(clone.GetSize(), false, at.x - to.x, at.y - to.y, 0, 0, GetPreferences()->GetBackColour()))
            return false;
        layer.SetPosition(to);
    }
    return SameLayout(layer, clone);
}

}  // namespace

CUndoDiffDetail::~CUndoDiffDetail() = default;

void CUndoDiffDetail::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int(10) << m_nLayerIndex << m_nState << BYTE(m_bFull ? 1 : 0);
        UndoArchive::WriteLayer(ar, m_pClone.get());
    } else {
        int version = 0;
        BYTE full = 0;
        ar >> version >> m_nLayerIndex >> m_nState >> full;
        m_bFull = full != 0;
        m_pClone = UndoArchive::ReadLayer(ar);
    }
}

CUndoDiff::~CUndoDiff() = default;

CUndoDiffDetail* CUndoDiff::Find(int index) const
{
    for (const auto& detail : m_details)
        if (detail->m_nLayerIndex == index)
            return detail.get();
    return nullptr;
}

void CUndoDiff::RecordBefore(CLayer* layer)
{
    if (!m_pDocument || !layer)
        return;
    const int index = m_pDocument->GetLayerIndex(layer);
    CUndoDiffDetail* detail = Find(index);
    if (!detail) {
        auto fresh = std::make_unique<CUndoDiffDetail>();
        fresh->m_nLayerIndex = index;
        fresh->m_pClone = CloneLayer(*layer);
        detail = fresh.get();
        m_details.push_back(std::move(fresh));
    } else if (detail->m_nState == CUndoDiffDetail::kAfter && !detail->m_bFull) {
        // Recorded again in the same event: turn the difference back into
        // the state before the first change.
        if (BringToRect(*layer, *detail->m_pClone))
            XorLayer(*detail->m_pClone, *layer);
        else
            detail->m_bFull = true;  // cannot happen short of memory; keeps the newer state
    }
    // A detail still in its before state, or a full one, already holds the
    // state before the first change.
    detail->m_nState = CUndoDiffDetail::kBefore;
}

void CUndoDiff::RecordAfter(CLayer* layer)
{
    if (!m_pDocument || !layer)
        return;
    CUndoDiffDetail* detail = Find(m_pDocument->GetLayerIndex(layer));
    if (!detail || !detail->m_pClone)
        return;
    if (detail->m_nState != CUndoDiffDetail::kAfter || detail->m_bFull) {
        if (!detail->m_bFull && SameLayout(*layer, *detail->m_pClone))
            XorLayer(*detail->m_pClone, *layer);
        else
            detail->m_bFull = true;
    }
    detail->m_nState = CUndoDiffDetail::kAfter;
}

std::unique_ptr<CUndoEvent> CUndoDiff::Apply()
{
    auto inverse = MakeInverse<CUndoDiff>(kUndoDiff);
    if (!m_pDocument)
        return inverse;
    bool failed = false;
    std::vector<CLayer*> restored;
    for (auto& detail : m_details) {
        const int index = detail->m_nLayerIndex;
        if (index < 0 || index >= m_pDocument->GetLayerCount() || !detail->m_pClone) {
            failed = true;
            continue;
        }
        CLayer* layer = m_pDocument->GetLayer(index);
        CLayer& clone = *detail->m_pClone;
        if (detail->m_bFull) {
            if (inverse)
                inverse->RecordBefore(layer);
            layer->Copy(clone);
        } else {
            if (!BringToRect(*layer, clone)) {
                failed = true;
                continue;
            }
            if (inverse)
                inverse->RecordBefore(layer);
            XorLayer(clone, *layer);
            // The clone now holds the pixels before the change: hand them
            // over with the clone's other properties.
            std::unique_ptr<LockedLTB> image = clone.ReplaceBitmap(nullptr, CLayer::kPlaneImage);
            std::unique_ptr<LockedLTB> mask = clone.ReplaceBitmap(nullptr, CLayer::kPlaneMask);
            layer->Copy(clone);
            layer->ReplaceBitmap(std::move(image), CLayer::kPlaneImage);
            layer->ReplaceBitmap(std::move(mask), CLayer::kPlaneMask);
        }
        if (inverse)
            inverse->RecordAfter(layer);
        if (layer != m_pDocument->GetCurrentLayer())
            m_pDocument->ShrinkLayerToContent(layer);
        restored.push_back(layer);
    }
    m_details.clear();
    for (CLayer* layer : restored)
        if (layer->GetEffectCount() > 0)
            layer->RenderEffects();
    m_pDocument->UpdateAllViewsAndItems(kHintPixels);
    m_pDocument->UpdateAllViewsAndItems(kHintOperationDone);
    // A detail that could not be put back leaves the redo side unusable.
    return failed ? nullptr : std::move(inverse);
}

int CUndoDiff::GetSize() const
{
    int size = 40;
    for (const auto& detail : m_details)
        size += 16 + (detail->m_pClone ? detail->m_pClone->GetMemorySize() : 0);
    return size;
}

void CUndoDiff::Serialize(CArchive& ar)
{
    CUndoEvent::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int(10) << int(m_details.size());
        for (const auto& detail : m_details)
            ar.WriteObject(detail.get());
    } else {
        int version = 0;
        ar >> version;
        const int count = UndoArchive::ReadCount(ar, 2);
        m_details.clear();
        for (int i = 0; i < count; ++i) {
            auto detail = ReadOwnedObject<CUndoDiffDetail>(ar);
            if (!detail)
                ar.ThrowException(CArchiveException::genericException);
            m_details.push_back(std::move(detail));
        }
    }
}
