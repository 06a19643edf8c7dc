/*
 * Implements four geometric warps as small point mappings: each takes a point in layer coordinates
 * and rewrites it in place as the point to sample from. Setup has to run first, because it moves
 * the centre from document to layer coordinates and derives the factors MapPoint uses. MapPoint
 * then displaces the point, turns it about the centre through table lookups, or does both, and
 * only reads the shared fields. Interpolate clones the start and blends its centre, angle,
 * intensity and third parameter towards the end.
 */
#include "effects/core/ImageDistortions.h"

#include <cmath>
#include <cstdlib>

#include "document/Layer.h"
#include "raster/LockedLTB.h"

IMPLEMENT_DYNAMIC(ImagePinchPunchDistortFilter, ImageDistortFilter)
IMPLEMENT_DYNAMIC(ImageRippleDistortFilter, ImageDistortFilter)
IMPLEMENT_DYNAMIC(ImageTwirlDistortFilter, ImageDistortFilter)
IMPLEMENT_DYNAMIC(ImageWaveDistortFilter, ImageDistortFilter)

namespace {

// An angle in hundredths of the table's unit (tenths of a degree turn per
// unit), reduced before the conversion so that no angle overflows.
int64_t HundredthsIndex(float angle)
{
    const double v = double(angle) * 100.0;
    if (!std::isfinite(v))
        return 0;
    // fmod keeps the sign of the angle, so a remainder of -1 has to be moved up to kTableSize - 1
    // to land in the table.
    int64_t i = int64_t(std::fmod(v, double(ImageDistortFilter::kTableSize)));
    if (i < 0)
        i += ImageDistortFilter::kTableSize;
    return i;
}

// The distance of (x, y) from the centre, through whole-pixel differences.
float WholeDistance(float x, float y, float cx, float cy)
{
    // Dropping the fractions makes the distance move in steps: offsets of 3.9 and -4.2 count as 3
    // and 4 and give exactly 5.
    const double dx = std::fabs(std::trunc(double(x) - double(cx)));
    const double dy = std::fabs(std::trunc(double(y) - double(cy)));
    return float(std::sqrt(dy * dy + dx * dx));
}

template <class T>
std::unique_ptr<ImageFilter> InterpolateWarp(const T& start, const ImageFilter* end, float t, bool truncatedSteps)
{
    const auto* other = dynamic_cast<const T*>(end);
    if (!other)
        return nullptr;
    std::unique_ptr<ImageFilter> copy = start.Clone();
    auto* result = static_cast<T*>(copy.get());
    const CPoint a = start.GetCentre();
    const CPoint b = other->GetCentre();
    result->SetCentre(InterpolateValue(int(a.x), int(b.x), t), InterpolateValue(int(a.y), int(b.y), t));
    // From 10 to 25 at t = 50 the step is 7.5: the truncated form gives 17, the other 17.5.
    auto mix = [&](float from, float to) {
        // The twirl steps in whole units, its step truncated like an integer one.
        if (truncatedSteps)
            return from + float(std::trunc((double(to) - double(from)) * double(t) / 100.0));
        return InterpolateValue(from, to, t);
    };
    result->SetAngle(mix(start.GetAngle(), other->GetAngle()));
    result->SetIntensity(mix(start.GetIntensity(), other->GetIntensity()));
    result->SetThirdParameter(mix(start.GetThirdParameter(), other->GetThirdParameter()));
    return copy;
}

}  // namespace

// Centre relative to the source layer and its distance from the layer's
// top-left corner; shared by every warp.
#define LUMARBO_WARP_SETUP()                                                                        \
    do {                                                                                            \
        const CPoint pos = m_pSourceLayer ? m_pSourceLayer->GetPosition() : CPoint(0, 0);           \
        m_fCentreX = float(m_nCentreX - pos.x);                                                     \
        m_fCentreY = float(m_nCentreY - pos.y);                                                     \
        m_fRadius = std::sqrt(m_fCentreX * m_fCentreX + m_fCentreY * m_fCentreY);                   \
    } while (0)

namespace {
void Rotate(float& x, float& y, float cx, float cy, int64_t index)
{
    const float s = ImageDistortFilter::SinMilliDegrees(index);
    const float c = ImageDistortFilter::CosMilliDegrees(index);
    // Both offsets are read before x is overwritten, since the new y still needs the old x.
    const float dx = x - cx;
    const float dy = y - cy;
    x = cx + dx * c - dy * s;
    y = cy + dx * s + dy * c;
}
}  // namespace

// --- Pinch/punch.

ImagePinchPunchDistortFilter::ImagePinchPunchDistortFilter()
{
    m_strName = "Pinch/Punch Filter";
    m_nHelpContext = 97;
    m_nGridStep = 4;
}

ImageFilter* ImagePinchPunchDistortFilter::CloneFilter() const
{
    auto* copy = new ImagePinchPunchDistortFilter;
    CopyDistortFieldsTo(*copy);
    return copy;
}

std::unique_ptr<ImageFilter> ImagePinchPunchDistortFilter::Interpolate(const ImageFilter* end, float t) const
{
    return InterpolateWarp(*this, end, t, false);
}

void ImagePinchPunchDistortFilter::Setup()
{
    LUMARBO_WARP_SETUP();
    const LockedLTB* image = m_pSourceLayer ? m_pSourceLayer->GetImage() : nullptr;
    const int w = image ? image->GetWidth() : 0;
    const int h = image ? image->GetHeight() : 0;
    // Stretches the width over 180 degrees, so the sine in MapPoint is 0 at the edges and 1
    // halfway: at width 200 the factor is 0.9 and x = 100 gives 90. Without an image it is 0 and
    // the displacement vanishes.
    m_fScaleX = w > 0 ? 180.0f / float(w) : 0.0f;
    m_fScaleY = h > 0 ? 180.0f / float(h) : 0.0f;
}

void ImagePinchPunchDistortFilter::MapPoint(float& x, float& y)
{
    const float cx = m_fCentreX;
    const float cy = m_fCentreY;
    // Both are divisors below; a centre at 0 in either coordinate leaves the point untouched,
    // unrotated too.
    if (cx == 0.0f || cy == 0.0f)
        return;
    const float r = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
    const float q = m_fIntensity * -0.01f;
    // With the centre at (100, 100) of a 200 by 200 layer and intensity 50, point (150, 100) has r
    // = 50 and q = -0.5, so X is 150 - 12.5 = 137.5. Past r = cx the shift changes sign.
    float X = x + q * (x - cx) * (cx - r) / cx * std::sin(m_fDegToRad * m_fScaleY * y);
    float Y = y + q * (y - cy) * (cy - r) / cy * std::sin(m_fDegToRad * m_fScaleX * x);
    Rotate(X, Y, cx, cy, HundredthsIndex(m_fAngle));
    x = X;
    y = Y;
}

// --- Ripple.

ImageRippleDistortFilter::ImageRippleDistortFilter()
{
    m_strName = "Ripple Filter";
    m_nHelpContext = 97;
    m_nGridStep = 1;
}

ImageFilter* ImageRippleDistortFilter::CloneFilter() const
{
    auto* copy = new ImageRippleDistortFilter;
    CopyDistortFieldsTo(*copy);
    return copy;
}

std::unique_ptr<ImageFilter> ImageRippleDistortFilter::Interpolate(const ImageFilter* end, float t) const
{
    return InterpolateWarp(*this, end, t, false);
}

void ImageRippleDistortFilter::Setup() { LUMARBO_WARP_SETUP(); }

void ImageRippleDistortFilter::MapPoint(float& x, float& y)
{
    // Intensity sets both the swing and the spacing of the rings: at 15 the angle swings by 5
    // either way and the sine repeats every 96 pixels. At 0 the sine is 0 and just m_fAngle is
    // left.
    const float d = WholeDistance(x, y, m_fCentreX, m_fCentreY);
    const float ripples = m_fIntensity;
    // A local angle: grid points are mapped on several threads at once.
    const float theta = m_fAngle + 0.25f * (ripples + 5.0f) * std::sin(ripples * m_fDegToRad * 0.25f * d);
    Rotate(x, y, m_fCentreX, m_fCentreY, HundredthsIndex(theta));
}

// --- Twirl.

ImageTwirlDistortFilter::ImageTwirlDistortFilter()
{
    m_strName = "Twirl Filter";
    m_nHelpContext = 97;
    m_nGridStep = 3;
}

ImageFilter* ImageTwirlDistortFilter::CloneFilter() const
{
    auto* copy = new ImageTwirlDistortFilter;
    CopyDistortFieldsTo(*copy);
    return copy;
}

std::unique_ptr<ImageFilter> ImageTwirlDistortFilter::Interpolate(const ImageFilter* end, float t) const
{
    return InterpolateWarp(*this, end, t, true);
}

void ImageTwirlDistortFilter::Setup() { LUMARBO_WARP_SETUP(); }

void ImageTwirlDistortFilter::MapPoint(float& x, float& y)
{
    // m_fRadius is 0 when the centre lies on the layer's top-left corner, and it divides the
    // distance below.
    if (m_fRadius == 0.0f)
        return;
    const float d = WholeDistance(x, y, m_fCentreX, m_fCentreY);
    // The turn grows in proportion to the distance: at half of m_fRadius an intensity of 20 adds
    // 0.5 * 20 * 10 = 100 to the angle's magnitude.
    const float theta = std::fabs(m_fAngle) + d / m_fRadius * m_fIntensity * 10.0f;
    Rotate(x, y, m_fCentreX, m_fCentreY, MilliDegreesIndex(theta));
}

// --- Wave.

ImageWaveDistortFilter::ImageWaveDistortFilter()
{
    m_strName = "Wave Filter";
    m_nHelpContext = 97;
    m_nGridStep = 1;
}

ImageFilter* ImageWaveDistortFilter::CloneFilter() const
{
    auto* copy = new ImageWaveDistortFilter;
    CopyDistortFieldsTo(*copy);
    return copy;
}

std::unique_ptr<ImageFilter> ImageWaveDistortFilter::Interpolate(const ImageFilter* end, float t) const
{
    return InterpolateWarp(*this, end, t, false);
}

void ImageWaveDistortFilter::Setup() { LUMARBO_WARP_SETUP(); }

void ImageWaveDistortFilter::MapPoint(float& x, float& y)
{
    const float third = 0.33333334f;
    // A third parameter of 3 advances the phase by one degree per pixel, a wave every 360 pixels,
    // and an intensity of 30 shifts a point by up to 10 pixels along each axis.
    const float waves = m_fThird * third;
    const float amount = m_fIntensity * third;
    float X = x + std::sin(waves * (y - m_fCentreX) * m_fDegToRad) * amount;
    float Y = y + std::cos(waves * (x - m_fCentreY) * m_fDegToRad) * amount;
    Rotate(X, Y, m_fCentreX, m_fCentreY, MilliDegreesIndex(std::fabs(m_fAngle)));
    x = X;
    y = Y;
}
