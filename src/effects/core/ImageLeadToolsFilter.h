// ImageLeadToolsFilter: the eight effects the imaging kit computes on the
// layer's bitmap (blur, emboss, noise, median, mosaic, posterize, sharpen,
// solarize), chosen by an effect type 0 to 7.
#pragma once

#include "effects/core/ImageFilter.h"

class ImageLeadToolsFilter : public ImageFilter {
    DECLARE_DYNAMIC(ImageLeadToolsFilter)
public:
    enum Type { Blur = 0, Emboss, Noise, Median, Mosaic, Posterize, Sharpen, Solarize, TypeCount };

    explicit ImageLeadToolsFilter(int type = Blur);

    CString GetName() const override;
    std::unique_ptr<ImageFilter> Interpolate(const ImageFilter* end, float t) const override;
    // A kit failure leaves the layer as it was and answers null, so the
    // host reports it and records nothing.
    std::unique_ptr<CLayer> Apply(int left, int top, int right, int bottom, bool commit) override;
    void Process(int left, int top, int right, int bottom, LockedBitmap* bitmap) override;

    // One direction (0 north, clockwise to 7) for every emboss effect.
    static int GetEmbossDirection();
    static void SetEmbossDirection(int direction);
    // The kit's result of the last run (KIT_SUCCESS or a failure code).
    int GetKitResult() const { return m_nKitResult; }

    int m_nType = Blur;
    int m_nIntensity = 0;
    int m_nSecondValue = 0;  // noise: 0 all channels, 1 red, 2 green, 3 blue

protected:
    ImageFilter* CloneFilter() const override;

private:
    int m_nKitResult = 1;
};
