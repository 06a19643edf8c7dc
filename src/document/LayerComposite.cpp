// Compositing one layer (and its effects) onto another.
#include <algorithm>

#include "Libraries/Geometry/LtGeneral.h"
#include "document/Layer.h"
#include "document/LayerEffectCalls.h"
#include "document/LayerPixels.h"
#include "raster/Blit.h"
#include "raster/Composite.h"
#include "raster/LockedLTB.h"
#include "raster/Selection.h"

namespace {

// Sets a surface's clip for one kernel call and puts the old one back.
class ScopedClip {
public:
    // The swap hands back the clip it replaces, so m_old is filled by the same call that installs
    // the new one. Clips are surface-relative: shift a document rectangle by minus the layer's
    // position before passing it in.
    ScopedClip(RasterSurface* surface, const CRect& clip)
        : m_surface(surface), m_old(SwapSurfaceClip(surface, LayerPixels::ToRaster(clip)))
    {
    }
    ~ScopedClip() { SwapSurfaceClip(m_surface, m_old); }
    // A copy would put the old clip back a second time, possibly after a later call had set
    // another one.
    ScopedClip(const ScopedClip&) = delete;
    ScopedClip& operator=(const ScopedClip&) = delete;

private:
    RasterSurface* m_surface;
    RasterRect m_old;
};

// Works on its own copy of the rectangle, so one document overlap can be shifted separately for
// destination, source and mask.
CRect Shifted(CRect rect, int dx, int dy)
{
    rect.OffsetRect(dx, dy);
    return rect;
}

// Percentages outside 0..100 only come from damaged records; the kernels
// take alpha 0..255.
int ClampPercent(int percent)
{
    return std::clamp(percent, 0, 100);
}

// Integer division truncates: 50 percent gives 12750 / 100 = 127, and 100 percent gives exactly
// 255.
int PercentTo255(int percent)
{
    return ClampPercent(percent) * 255 / 100;
}

// An effect layer's alpha: the effect's opacity scaled by its layer's.
int EffectAlpha(int effectPercent, int layerPercent)
{
    // Both percentages are clamped before they are multiplied, and the cast drops the fraction: 50
    // and 50 give 63.75, so alpha 63.
    return int(ClampPercent(effectPercent) * 2.55 * ClampPercent(layerPercent) * 0.01);
}

// Document -> document mapping of the transform in the raster engine's form
// from dstOrigin-relative pixels to srcOrigin-relative ones.
Affine2D ToSurfaceMatrix(const CLtGeneral& t, CPoint dstOrigin, CPoint srcOrigin)
{
    const double m11 = t.GetM11(), m12 = t.GetM12(), m21 = t.GetM21(), m22 = t.GetM22();
    // A destination pixel p stands for document point p + dstOrigin; the transform maps that to a
    // source document point, and subtracting srcOrigin makes it a source pixel. With scale 2, no
    // translation, dstOrigin.x 10 and srcOrigin.x 5, dx is 20 - 5 = 15, so pixel 3 (document 13,
    // mapped to 26) reads source pixel 21 = 2 * 3 + 15.
    const double dx = m11 * dstOrigin.x + m12 * dstOrigin.y + t.GetDx() - srcOrigin.x;
    const double dy = m21 * dstOrigin.x + m22 * dstOrigin.y + t.GetDy() - srcOrigin.y;
    Affine2D matrix;
    matrix.Set(float(m11), float(m21), float(dx), float(m12), float(m22), float(dy));
    return matrix;
}

}  // namespace

void CLayer::Composite(CLayer* source, bool blend)
{
    CompositeLimited(source, blend, nullptr);
}

void CLayer::CompositeRegion(int x, int y, CLayer* source, int width, int height, bool blend)
{
    // The limit is in document coordinates, not relative to either layer, and it cuts the source's
    // effects as well as its image.
    const CRect limit(x, y, x + width, y + height);
    CompositeLimited(source, blend, &limit);
}

// Paints in stacking order: the effects that are not above the image, the image itself, then the
// effects above it. Each kernel call reads and writes only inside the clips set here, so both
// clips must describe the same document area.
void CLayer::CompositeLimited(CLayer* source, bool blend, const CRect* limit)
{
    if (!source || !m_pImage)
        return;
    for (int i = 0; i < source->GetEffectCount(); ++i)
        if (!LayerEffects::IsAbove(*source->m_effects[size_t(i)]))
            CompositeEffectLimited(i, source, blend, limit);

    CRect overlap;
    if (!overlap.IntersectRect(GetRect(false), source->GetRect(false)))
        return;
    if (limit && !overlap.IntersectRect(overlap, *limit))
        return;
    if (source->m_pImage) {
        // The same overlap gets two sets of coordinates: document x 30 to 50 is 10 to 30 in a
        // source placed at 20, but 30 to 50 in a destination placed at 0.
        const CRect srcClip = Shifted(overlap, -source->m_nX, -source->m_nY);
        ScopedClip dstScope(&m_pImage->surface, Shifted(overlap, -m_nX, -m_nY));
        ScopedClip srcScope(&source->m_pImage->surface, srcClip);
        RasterSurface* mask = nullptr;
        if (source->m_bMaskEnabled && source->m_pMask)
            mask = &source->m_pMask->surface;
        RasterRect oldMaskClip{};
        // The mask has the image's size and layer-relative coordinates, so the image's clip fits
        // it unchanged. It is swapped by hand because there may be no mask, while ScopedClip
        // always needs a surface.
        if (mask)
            oldMaskClip = SwapSurfaceClip(mask, LayerPixels::ToRaster(srcClip));
        const int opacity = PercentTo255(source->m_nOpacity);
        // Only the blending path uses the source's blend mode and this layer's transparency
        // protection; the other path takes just opacity and mask.
        if (blend)
            BlitSurface(&m_pImage->surface, &source->m_pImage->surface, opacity, mask, source->m_nBlendMode,
                        IsProtectTransparency() ? 1 : 0);
        else
            CompositeAlpha32(&m_pImage->surface, &source->m_pImage->surface, opacity, mask);
        // The mask belongs to the source layer, so its clip has to be restored here or later
        // drawing through it would stay confined to this overlap.
        if (mask)
            SwapSurfaceClip(mask, oldMaskClip);
    }

    for (int i = 0; i < source->GetEffectCount(); ++i)
        if (LayerEffects::IsAbove(*source->m_effects[size_t(i)]))
            CompositeEffectLimited(i, source, blend, limit);
}

void CLayer::CompositeEffect(int index, CLayer* source, bool blend)
{
    CompositeEffectLimited(index, source, blend, nullptr);
}

void CLayer::CompositeEffectLimited(int index, CLayer* source, bool blend, const CRect* limit)
{
    // Checks everything itself because CompositeEffect passes its caller's index and source
    // straight through.
    if (!source || !m_pImage || index < 0 || index >= source->GetEffectCount())
        return;
    ImageInsertFilter& effect = *source->m_effects[size_t(index)];
    // Effects and effect layers are parallel lists, so one index serves both. An effect layer
    // without a bitmap draws nothing.
    CLayer* effectLayer = source->m_effectLayers[size_t(index)].get();
    if (!effectLayer || !effectLayer->m_pImage)
        return;
    // The effect bitmap is placed by the source's position plus the effect's own offset. With the
    // source at x 100 and an offset of -8 it starts at document x 92, so document x 100 is its
    // column 8.
    const int x = source->m_nX + LayerEffects::GetOffsetX(effect);
    const int y = source->m_nY + LayerEffects::GetOffsetY(effect);
    const CRect effectRect(x, y, x + effectLayer->m_nWidth, y + effectLayer->m_nHeight);
    CRect overlap;
    if (!overlap.IntersectRect(GetRect(false), effectRect))
        return;
    if (limit && !overlap.IntersectRect(overlap, *limit))
        return;
    ScopedClip dstScope(&m_pImage->surface, Shifted(overlap, -m_nX, -m_nY));
    ScopedClip srcScope(&effectLayer->m_pImage->surface, Shifted(overlap, -x, -y));
    const int alpha = EffectAlpha(LayerEffects::GetOpacity(effect), source->m_nOpacity);
    if (blend)
        BlitSurface(&m_pImage->surface, &effectLayer->m_pImage->surface, alpha, nullptr, m_nBlendMode,
                    IsProtectTransparency() ? 1 : 0);
    else
        CompositeAlpha32(&m_pImage->surface, &effectLayer->m_pImage->surface, alpha, nullptr);
}

// Follows the same stacking order as CompositeLimited. The selection restricts and masks the image
// only; the effects go through CompositeEffect, which sets no limit.
void CLayer::CompositeThroughSelection(CLayer* source, const CSelection* selection, bool withEffects)
{
    if (!source || !m_pImage)
        return;
    if (withEffects)
        for (int i = 0; i < source->GetEffectCount(); ++i)
            if (!LayerEffects::IsAbove(*source->m_effects[size_t(i)]))
                CompositeEffect(i, source, true);

    CRect overlap;
    // A flag rather than an early return, so that the effects above the image are still drawn when
    // the image has no overlap.
    bool any = overlap.IntersectRect(GetRect(false), source->GetRect(false)) != FALSE;
    RasterSurface selectionMask{};
    // A null or empty selection means no restriction: the whole overlap is composited.
    const bool useSelection = selection && !selection->IsEmpty();
    if (any && useSelection) {
        const CRect bounds = selection->GetBoundsRect();
        any = overlap.IntersectRect(overlap, bounds) != FALSE;
        selection->GetMaskSurface(&selectionMask);
        // The mask surface starts at the corner of the selection's bounds, hence the shift by that
        // corner. The clip is set on a local descriptor, so nothing has to be restored.
        selectionMask.clip = LayerPixels::ToRaster(Shifted(overlap, -bounds.left, -bounds.top));
    }
    if (any && source->m_pImage) {
        ScopedClip dstScope(&m_pImage->surface, Shifted(overlap, -m_nX, -m_nY));
        ScopedClip srcScope(&source->m_pImage->surface, Shifted(overlap, -source->m_nX, -source->m_nY));
        // The descriptor starts zeroed, so pixels stays null unless a selection filled it, and the
        // kernel then gets no mask.
        CompositeThroughMask(&m_pImage->surface, &source->m_pImage->surface,
                             selectionMask.pixels ? &selectionMask : nullptr, PercentTo255(source->m_nOpacity),
                             source->m_nBlendMode);
    }

    if (withEffects)
        for (int i = 0; i < source->GetEffectCount(); ++i)
            if (LayerEffects::IsAbove(*source->m_effects[size_t(i)]))
                CompositeEffect(i, source, true);
}

void CLayer::CompositeTransformed(CLayer* source, const CLtGeneral& transform)
{
    if (!source || !m_pImage)
        return;
    for (int i = 0; i < source->GetEffectCount(); ++i)
        if (!LayerEffects::IsAbove(*source->m_effects[size_t(i)]))
            CompositeEffectTransformed(i, source, transform);

    if (source->m_pImage) {
        const Affine2D matrix = ToSurfaceMatrix(transform, GetPosition(), source->GetPosition());
        // Both clips span their whole bitmaps, since under a general transform the overlap of the
        // two layer rectangles does not tell which pixels meet.
        ScopedClip dstScope(&m_pImage->surface, CRect(0, 0, m_nWidth, m_nHeight));
        ScopedClip srcScope(&source->m_pImage->surface, CRect(0, 0, source->m_nWidth, source->m_nHeight));
        const RasterSurface* mask =
            source->m_bMaskEnabled && source->m_pMask ? &source->m_pMask->surface : nullptr;
        BlitTransformed(&m_pImage->surface, &source->m_pImage->surface, matrix, PercentTo255(source->m_nOpacity),
                        mask, source->m_nBlendMode, IsProtectTransparency() ? 1 : 0);
    }

    for (int i = 0; i < source->GetEffectCount(); ++i)
        if (LayerEffects::IsAbove(*source->m_effects[size_t(i)]))
            CompositeEffectTransformed(i, source, transform);
}

// Relies on CompositeTransformed for a valid index, a non-null source and an image in this layer;
// it checks only the effect layer.
void CLayer::CompositeEffectTransformed(int index, CLayer* source, const CLtGeneral& transform)
{
    ImageInsertFilter& effect = *source->m_effects[size_t(index)];
    CLayer* effectLayer = source->m_effectLayers[size_t(index)].get();
    if (!effectLayer || !effectLayer->m_pImage)
        return;
    const CPoint origin(source->m_nX + LayerEffects::GetOffsetX(effect),
                        source->m_nY + LayerEffects::GetOffsetY(effect));
    // The transform is the one used for the image; only the source origin differs, moved by the
    // effect's offset, which keeps the effect aligned with its image.
    const Affine2D matrix = ToSurfaceMatrix(transform, GetPosition(), origin);
    ScopedClip dstScope(&m_pImage->surface, CRect(0, 0, m_nWidth, m_nHeight));
    ScopedClip srcScope(&effectLayer->m_pImage->surface, CRect(0, 0, effectLayer->m_nWidth, effectLayer->m_nHeight));
    BlitTransformed(&m_pImage->surface, &effectLayer->m_pImage->surface, matrix,
                    EffectAlpha(LayerEffects::GetOpacity(effect), source->m_nOpacity), nullptr, m_nBlendMode,
                    IsProtectTransparency() ? 1 : 0);
}
