// The four warps of the distortion family: pinch/punch, ripple, twirl and
// wave. Each maps a destination point to the source point to sample.
#pragma once

#include "effects/core/ImageDistortFilter.h"

// Setup has to run before MapPoint, and again whenever the layer, its position or size, or the
// centre changes, since MapPoint works from the stored results.
class ImagePinchPunchDistortFilter : public ImageDistortFilter {
    DECLARE_DYNAMIC(ImagePinchPunchDistortFilter)
public:
    ImagePinchPunchDistortFilter();
    // Null when end is null or of another class; t is a percentage, so 50 is halfway.
    std::unique_ptr<ImageFilter> Interpolate(const ImageFilter* end, float t) const override;
    void Setup() override;
    void MapPoint(float& x, float& y) override;

protected:
    ImageFilter* CloneFilter() const override;
};

// MapPoint runs on several threads at once, so it keeps its per-point angle in a local and must
// not write members.
class ImageRippleDistortFilter : public ImageDistortFilter {
    DECLARE_DYNAMIC(ImageRippleDistortFilter)
public:
    ImageRippleDistortFilter();
    std::unique_ptr<ImageFilter> Interpolate(const ImageFilter* end, float t) const override;
    void Setup() override;
    void MapPoint(float& x, float& y) override;

protected:
    ImageFilter* CloneFilter() const override;
    float m_fTheta = 0.0f;
};

class ImageTwirlDistortFilter : public ImageDistortFilter {
    DECLARE_DYNAMIC(ImageTwirlDistortFilter)
public:
    ImageTwirlDistortFilter();
    std::unique_ptr<ImageFilter> Interpolate(const ImageFilter* end, float t) const override;
    void Setup() override;
    void MapPoint(float& x, float& y) override;

protected:
    ImageFilter* CloneFilter() const override;
};

// Of the four, this one alone reads the third parameter in its mapping, as the density of its
// waves.
class ImageWaveDistortFilter : public ImageDistortFilter {
    DECLARE_DYNAMIC(ImageWaveDistortFilter)
public:
    ImageWaveDistortFilter();
    std::unique_ptr<ImageFilter> Interpolate(const ImageFilter* end, float t) const override;
    void Setup() override;
    void MapPoint(float& x, float& y) override;

protected:
    ImageFilter* CloneFilter() const override;
};
