// CUndoDiff: pixel changes kept as the XOR of each layer's bitmaps before
// and after, held only where it is not zero (CUndoPixelDiff). A difference
// is only ever taken between bitmaps of the same size at the same place: the
// layer is brought to the recorded rectangle first, and where the sizes
// cannot be matched the whole before-image is kept instead. Changed pixels
// left fully transparent are also kept whole: a switch of current layer may
// have replaced the colours under them, and the difference only turns the
// bytes it was taken from into the other state.
#include <cstring>

#include "document/CrestollDoc.h"
#include "document/Preferences.h"
#include "document/UndoArchive.h"
#include "document/UndoBitmapCache.h"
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

// Moves and resizes the layer, pixels kept in place, onto the rectangle.
bool MoveToRect(CLayer& layer, const CRect& rect)
{
    if (layer.GetRect() == rect)
        return true;
    const CPoint at = layer.GetPosition();
    const CPoint to = rect.TopLeft();
    if (!layer.Resize(rect.Size(), false, at.x - to.x, at.y - to.y, 0, 0, GetPreferences()->GetBackColour()))
        return false;
    layer.SetPosition(to);
    return layer.GetRect() == rect;
}

std::unique_ptr<LockedLTB> TinyBitmap(int bitsPerPixel)
{
    auto bitmap = std::make_unique<LockedLTB>(1, 2);
    if (!bitmap->Create(1, 1, bitsPerPixel, true))
        AfxThrowMemoryException();
    return bitmap;
}

// The layer's properties (effects included) on 1 x 1 bitmaps: what the
// layer copies back besides its pixels, in a form that archives as a layer.
std::unique_ptr<CLayer> MakeShell(CLayer& layer)
{
    const bool hasMask = layer.GetMask() != nullptr;
    std::unique_ptr<CLayer> shell = layer.CloneWithoutBitmaps();
    if (!shell)
        return nullptr;
    const bool transparent = shell->IsTransparent();
    shell->AttachBitmap(TinyBitmap(32), true);
    shell->SetFlag(CLayer::kFlagTransparent, transparent);
    if (hasMask)
        shell->ReplaceBitmap(TinyBitmap(8), CLayer::kPlaneMask);
    return shell;
}

// The layer takes the shell's properties and keeps the given bitmaps.
void TakeProperties(CLayer& layer, const CLayer& shell, std::unique_ptr<LockedLTB> image,
                    std::unique_ptr<LockedLTB> mask)
{
    const bool transparent = shell.IsTransparent();
    layer.Copy(shell);
    layer.AttachBitmap(std::move(image), true);
    layer.SetFlag(CLayer::kFlagTransparent, transparent);
    layer.ReplaceBitmap(std::move(mask), CLayer::kPlaneMask);
}

// CloneLayer, with the bitmaps copied into kept ones where possible.
std::unique_ptr<CLayer> CloneForUndo(CLayer& layer)
{
    std::unique_ptr<LockedLTB> image = UndoBitmapCache::Duplicate(layer.GetImage());
    std::unique_ptr<LockedLTB> mask = UndoBitmapCache::Duplicate(layer.GetMask());
    if (!image)
        return CloneLayer(layer);
    std::unique_ptr<CLayer> clone = layer.CloneWithoutBitmaps();
    if (clone) {
        // The clone holds the layer's size already; only the bitmaps go in.
        clone->ReplaceBitmap(std::move(image), CLayer::kPlaneImage);
        clone->ReplaceBitmap(std::move(mask), CLayer::kPlaneMask);
    }
    return clone;
}

// The clone's bitmaps go back to the cache.
void RecycleBitmaps(CLayer& clone)
{
    UndoBitmapCache::Recycle(clone.ReplaceBitmap(nullptr, CLayer::kPlaneImage));
    UndoBitmapCache::Recycle(clone.ReplaceBitmap(nullptr, CLayer::kPlaneMask));
}

}  // namespace

CUndoDiffDetail::~CUndoDiffDetail() = default;

void CUndoDiffDetail::Serialize(CArchive& ar)
{
    // The difference is kept in its own tiled layout after the clone: these
    // records only ever go to this run's compressed steps and swap files.
    if (ar.IsStoring()) {
        ar << int(13) << m_nLayerIndex << m_nState << BYTE(m_bFull ? 1 : 0);
        UndoArchive::WriteLayer(ar, m_pClone.get());
        ar << BYTE(m_pDiff ? 1 : 0);
        if (m_pDiff) {
            ar << int(m_rect.left) << int(m_rect.top) << int(m_rect.right) << int(m_rect.bottom);
            m_pDiff->Write(ar);
        }
    } else {
        int version = 0;
        BYTE full = 0;
        ar >> version >> m_nLayerIndex >> m_nState >> full;
        m_bFull = full != 0;
        m_pClone = UndoArchive::ReadLayer(ar);
        m_pDiff.reset();
        BYTE sparse = 0;
        if (version >= 11)
            ar >> sparse;
        // Tiles name the tile whose bytes they share from version 13 on;
        // records are only ever read back by the run that wrote them.
        if (sparse && version < 13)
            ar.ThrowException(CArchiveException::badSchema);
        if (sparse) {
            int left = 0, top = 0, right = 0, bottom = 0;
            ar >> left >> top >> right >> bottom;
            if (right < left || bottom < top)
                ar.ThrowException(CArchiveException::genericException);
            m_rect = CRect(left, top, right, bottom);
            auto diff = std::make_unique<CUndoPixelDiff>();
            diff->Read(ar, version >= 12);
            m_pDiff = std::move(diff);
        }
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
        fresh->m_pClone = CloneForUndo(*layer);
        detail = fresh.get();
        m_details.push_back(std::move(fresh));
    } else if (detail->m_pDiff) {
        // Recorded again in the same event: turn the difference back into
        // the whole layer before the first change.
        if (MoveToRect(*layer, detail->m_rect) && detail->m_pDiff->Matches(layer->GetImage(), layer->GetMask())) {
            std::unique_ptr<LockedLTB> image = UndoBitmapCache::Duplicate(layer->GetImage());
            std::unique_ptr<LockedLTB> mask = UndoBitmapCache::Duplicate(layer->GetMask());
            detail->m_pDiff->Restore(image.get(), mask.get());
            auto before = CloneLayer(*detail->m_pClone);
            if (!before)
                AfxThrowMemoryException();
            TakeProperties(*before, *detail->m_pClone, std::move(image), std::move(mask));
            detail->m_pClone = std::move(before);
            detail->m_pDiff.reset();
        } else {
            // Cannot happen short of memory; keeps the newer state.
            detail->m_pDiff.reset();
            detail->m_pClone = CloneLayer(*layer);
            detail->m_bFull = true;
        }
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
    if (detail->m_nState != CUndoDiffDetail::kAfter && !detail->m_bFull) {
        CLayer& clone = *detail->m_pClone;
        auto diff = std::make_unique<CUndoPixelDiff>();
        std::unique_ptr<CLayer> shell;
        if (SameLayout(*layer, clone) &&
            diff->Build(clone.GetImage(), clone.GetMask(), layer->GetImage(), layer->GetMask()) &&
            (shell = MakeShell(clone))) {
            diff->KeepTransparent(layer->GetImage());
            detail->m_rect = clone.GetRect();
            detail->m_pDiff = std::move(diff);
            RecycleBitmaps(clone);
            detail->m_pClone = std::move(shell);
        } else {
            detail->m_bFull = true;
        }
    }
    detail->m_nState = CUndoDiffDetail::kAfter;
}

bool CUndoDiff::RecordPointwise(CLayer* layer, const std::function<void(uint8_t*, size_t)>& change)
{
    if (!m_pDocument || !layer || !layer->GetImage())
        return false;
    const int index = m_pDocument->GetLayerIndex(layer);
    if (Find(index) || !CUndoPixelPlane::CanBuildInPlace(*layer->GetImage()))
        return false;
    // The properties stay as they are: the shell of now is the one before.
    std::unique_ptr<CLayer> shell = MakeShell(*layer);
    if (!shell)
        return false;
    auto diff = std::make_unique<CUndoPixelDiff>();
    if (!diff->BuildInPlace(layer->GetImage(), layer->GetMask(), change))
        return false;
    auto detail = std::make_unique<CUndoDiffDetail>();
    detail->m_nLayerIndex = index;
    detail->m_nState = CUndoDiffDetail::kAfter;
    detail->m_pClone = std::move(shell);
    detail->m_pDiff = std::move(diff);
    detail->m_rect = layer->GetRect();
    m_details.push_back(std::move(detail));
    return true;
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
        if (detail->m_pDiff) {
            CUndoPixelDiff& diff = *detail->m_pDiff;
            if (!MoveToRect(*layer, detail->m_rect) || !diff.Matches(layer->GetImage(), layer->GetMask())) {
                failed = true;
                continue;
            }
            // The difference turns the pixels back in place; the inverse
            // holds the same difference with the properties of now.
            std::unique_ptr<CLayer> shell = inverse ? MakeShell(*layer) : nullptr;
            diff.Restore(layer->GetImage(), layer->GetMask());
            std::unique_ptr<LockedLTB> image = layer->ReplaceBitmap(nullptr, CLayer::kPlaneImage);
            std::unique_ptr<LockedLTB> mask = layer->ReplaceBitmap(nullptr, CLayer::kPlaneMask);
            TakeProperties(*layer, *detail->m_pClone, std::move(image), std::move(mask));
            if (inverse && shell) {
                auto back = std::make_unique<CUndoDiffDetail>();
                back->m_nLayerIndex = index;
                back->m_nState = CUndoDiffDetail::kAfter;
                back->m_pClone = std::move(shell);
                back->m_pDiff = std::move(detail->m_pDiff);
                back->m_pDiff->KeepTransparent(layer->GetImage());
                back->m_rect = detail->m_rect;
                inverse->m_details.push_back(std::move(back));
            } else if (inverse) {
                inverse.reset();
            }
        } else {
            // A whole before-layer: full, or never recorded after.
            if (inverse)
                inverse->RecordBefore(layer);
            layer->Copy(*detail->m_pClone);
            RecycleBitmaps(*detail->m_pClone);
            if (inverse)
                inverse->RecordAfter(layer);
        }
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

int64_t CUndoDiff::GetSize() const
{
    int64_t size = 40;
    for (const auto& detail : m_details) {
        size += 16;
        if (const CLayer* clone = detail->m_pClone.get()) {
            if (clone->GetImage())
                size += clone->GetImage()->GetByteSize();
            if (clone->GetMask())
                size += clone->GetMask()->GetByteSize();
        }
        if (detail->m_pDiff)
            size += detail->m_pDiff->GetDataSize();
    }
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
