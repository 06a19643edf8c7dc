/*
 * Draws a bevel into a 32-bit effect layer and reports where it lies. Process hands the settings
 * to the bitmap, while the rectangle and offset methods work out the placement from the same
 * fields. A new setting also needs a place in Serialize and CloneFilter, or it is lost on loading
 * or copying.
 */
#include "effects/core/ImageBevelFilter.h"

#include <cmath>

#include "platform/framework/Archive.h"
#include "raster/LockedBitmap.h"

IMPLEMENT_SERIAL(ImageBevelFilter, ImageInsertFilter, 0)

namespace {
constexpr int kHelpContext = 70;
}

ImageBevelFilter::ImageBevelFilter()
{
    SetNameFromString(kNameId);
    m_bLive = true;
    m_nHelpContext = kHelpContext;
    m_nOpacity = 75;
    m_nDistance = 0;
    m_nAngle = 315;
}

ImageBevelFilter::~ImageBevelFilter() = default;

void ImageBevelFilter::Serialize(CArchive& ar)
{
    ImageInsertFilter::Serialize(ar);
    if (ar.IsStoring()) {
        // Loading must read in this same order, after the base part; shadow comes before highlight
        // here, the reverse of the Bevel call.
        ar << m_strName << m_nAngle << m_nDistance << m_nOpacity << m_nBlur << m_crShadow << m_crHighlight;
    } else {
        ar >> m_strName >> m_nAngle >> m_nDistance >> m_nOpacity >> m_nBlur >> m_crShadow >> m_crHighlight;
        CheckStoredValues(ar, m_nBlur);
    }
}

void ImageBevelFilter::Process(int, int, int, int, LockedBitmap* bitmap)
{
    // The relief is written as colour and alpha: only a 32-bit effect layer
    // can hold it.
    if (!bitmap || !bitmap->pixels || bitmap->surface.bitsPerPixel != 32)
        return;
    ShowProgress(bitmap->GetHeight());
    // The bitmap is passed to its own method, so the relief replaces its pixels; the rectangle
    // arguments are not used.
    bitmap->Bevel(bitmap, m_nBlur, m_nOpacity, 180 - m_nAngle, m_nDistance, m_crHighlight, m_crShadow,
                  &ImageFilter::ProgressCallback);
    EndProgress();
}

bool ImageBevelFilter::IsAboveLayer() const { return true; }

CRect ImageBevelFilter::GetEffectRect(const CRect& layerRect) const
{
    CRect r = layerRect;
    r.InflateRect(m_nBlur, m_nBlur);
    return r;
}

int ImageBevelFilter::ComputeOffsetX()
{
    const double angle = double(180 - m_nAngle) * kDegreesToRadians;
    // With angle 315, distance 10 and blur 5, the cosine of -135 degrees gives -7.07, cut to -7,
    // so the offset is -12.
    m_nOffsetX = int(std::cos(angle) * double(m_nDistance)) - m_nBlur;
    return m_nOffsetX;
}

int ImageBevelFilter::ComputeOffsetY()
{
    const double angle = double(180 - m_nAngle) * kDegreesToRadians;
    m_nOffsetY = int(std::sin(angle) * double(m_nDistance)) - m_nBlur;
    return m_nOffsetY;
}

bool ImageBevelFilter::IsEnabled() const { return m_pOwner ? m_pOwner->GetApplyEffect() : true; }

ImageBevelFilter* ImageBevelFilter::CloneFilter() const
{
    auto clone = new ImageBevelFilter;
    CopyInsertFieldsTo(*clone);
    clone->m_nBlur = m_nBlur;
    clone->m_crHighlight = m_crHighlight;
    clone->m_crShadow = m_crShadow;
    return clone;
}
