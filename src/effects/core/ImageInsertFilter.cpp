/*
 * Holds the shared behaviour of effects that sit in a layer's effect list rather than changing its
 * pixels. Apply swaps a clone of the effect into the document's current layer for preview, or just
 * takes the old one out on commit. Derived effects supply their own enabled test, extent and
 * cloning, and reuse the offsets, field copy and load check.
 */
#include "effects/core/ImageInsertFilter.h"

#include <cmath>

#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "document/UpdateHints.h"
#include "platform/framework/Archive.h"
#include "platform/framework/Exception.h"

IMPLEMENT_SERIAL(ImageInsertFilter, ImageFilter, 0)

ImageInsertFilter::ImageInsertFilter() = default;
ImageInsertFilter::~ImageInsertFilter() = default;

bool ImageInsertFilter::NeedsUndoDiff() const { return false; }

// The rectangle is ignored, since the effect covers the layer as a whole. The result is a copy of
// the source layer, or null without a document or source layer.
std::unique_ptr<CLayer> ImageInsertFilter::Apply(int, int, int, int, bool commit)
{
    ImageFilterWaitCursor wait;
    CCrestollDoc* doc = m_pDocument;
    if (!doc || !m_pSourceLayer)
        return nullptr;
    std::unique_ptr<CLayer> result = CloneLayer(*m_pSourceLayer);

    // Everything this effect contributes is taken before the layer drops its
    // effects of this name: a caller may have handed in one of them.
    const CString name = GetName();
    std::unique_ptr<ImageInsertFilter> preview;
    if (!commit && IsEnabled())
        preview = Clone();

    if (CLayer* current = doc->GetCurrentLayer()) {
        // Runs on commit too, and before the add, so repeated previews don't stack up effects of
        // the same name.
        current->RemoveEffect(name, true);
        if (preview) {
            current->AddEffect(CEffectPtr(preview.release()));
            current->RenderEffects();
        }
    }
    if (!commit) {
        doc->BeginUndoGroup();
        doc->UpdateAllViewsAndItems(kHintPixels);
        doc->EndUndoGroup();
    }
    return result;
}

bool ImageInsertFilter::IsAboveLayer() const { return true; }

CRect ImageInsertFilter::GetEffectRect(const CRect& layerRect) const { return layerRect; }

int ImageInsertFilter::ComputeOffsetX()
{
    // The cast truncates toward zero: distance 10 at 315 degrees gives 7.07, stored as 7, and
    // ComputeOffsetY gives -7.
    m_nOffsetX = int(std::cos(double(m_nAngle) * kDegreesToRadians) * double(m_nDistance));
    return m_nOffsetX;
}

int ImageInsertFilter::ComputeOffsetY()
{
    m_nOffsetY = int(std::sin(double(m_nAngle) * kDegreesToRadians) * double(m_nDistance));
    return m_nOffsetY;
}

// While this is false, a preview only removes the effect, so a derived class must override it to
// be shown.
bool ImageInsertFilter::IsEnabled() const { return false; }

ImageInsertFilter* ImageInsertFilter::CloneFilter() const
{
    auto clone = new ImageInsertFilter;
    CopyInsertFieldsTo(*clone);
    return clone;
}

// CopyTargetTo carries only the target, owner and current-layer-only flag, so the name and the
// rest are copied here.
void ImageInsertFilter::CopyInsertFieldsTo(ImageInsertFilter& other) const
{
    CopyTargetTo(other);
    other.m_strName = m_strName;
    other.m_bLive = m_bLive;
    other.m_nHelpContext = m_nHelpContext;
    other.m_nOpacity = m_nOpacity;
    other.m_nDistance = m_nDistance;
    other.m_nOffsetX = m_nOffsetX;
    other.m_nOffsetY = m_nOffsetY;
    other.m_nAngle = m_nAngle;
}

// Call after the distance and angle are loaded. Limits are inclusive: a blur of 100 passes, 101
// throws.
void ImageInsertFilter::CheckStoredValues(CArchive& ar, int blur) const
{
    // Stored values size the effect layer; beyond these limits they could
    // only come from a damaged file and would overflow its rectangle.
    if (blur < 0 || blur > kMaxStoredBlur || m_nDistance < -kMaxStoredDistance || m_nDistance > kMaxStoredDistance ||
        m_nAngle < -kMaxStoredAngle || m_nAngle > kMaxStoredAngle)
        ar.ThrowException(CArchiveException::badSchema);
}
