// ImageSpecialBlurFilter: four blurs that average each pixel with samples
// along a path: radial (turning about the picture's centre), zoom (towards
// the centre), motion (along one direction) and fragment (four offset
// copies). The blur type is one process-wide choice, so the next dialog
// opens with the last one used.
#pragma once

#include "effects/core/ImageFilter.h"

class ImageSpecialBlurFilter : public ImageFilter {
    DECLARE_DYNAMIC(ImageSpecialBlurFilter)
public:
    enum BlurType : int { kRadial = 0, kZoom = 1, kMotion = 2, kFragment = 3 };
    // The tables hold -40..39 degrees: the intensity never goes past them.
    static constexpr int kMaxIntensity = 40;

    ImageSpecialBlurFilter();

    std::unique_ptr<ImageFilter> Interpolate(const ImageFilter* end, float t) const override;
    void Process(int left, int top, int right, int bottom, LockedBitmap* bitmap) override;

    static int GetBlurType();
    static void SetBlurType(int type);

    // Sine and cosine of i tenths of a degree, i = 0..3599.
    static float Sin10(int index);
    static float Cos10(int index);

    int m_nIntensity = 0;
    int m_nAngle = 0;  // degrees, motion only

protected:
    ImageFilter* CloneFilter() const override;
};
