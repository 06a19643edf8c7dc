// The colour adjustments: hue/saturation/lightness, brightness and
// contrast, threshold (the three preview live in the document view), gamma
// correction, and the fade of an animation frame's layer.
#pragma once

#include "effects/core/ImageDynamicUpdateFilter.h"

class ImageAdjustHSVFilter : public ImageDynamicUpdateFilter {
    DECLARE_DYNAMIC(ImageAdjustHSVFilter)
public:
    ImageAdjustHSVFilter();
    std::unique_ptr<ImageFilter> Interpolate(const ImageFilter* end, float t) const override;
    void Process(int left, int top, int right, int bottom, LockedBitmap* bitmap) override;

    // The hue shift in 255ths of a turn as the imaging kit takes it: negative
    // shifts wrap within the turn, so -90 turns back by 90 degrees.
    static int KitHue(int hueShift);
    // The hue that colorize gives every pixel, in degrees 0..359.
    static int ColorizeHue(int hueShift);

    int m_nHue = 0;
    int m_nSaturation = 0;
    int m_nLightness = 0;
    bool m_bColorize = false;

protected:
    ImageFilter* CloneFilter() const override;
};

class ImageBrightnessAndContrastFilter : public ImageDynamicUpdateFilter {
    DECLARE_DYNAMIC(ImageBrightnessAndContrastFilter)
public:
    ImageBrightnessAndContrastFilter();
    std::unique_ptr<ImageFilter> Interpolate(const ImageFilter* end, float t) const override;
    void Process(int left, int top, int right, int bottom, LockedBitmap* bitmap) override;

    int m_nBrightness = 0;
    int m_nContrast = 0;

protected:
    ImageFilter* CloneFilter() const override;
};

class ImageThresholdFilter : public ImageDynamicUpdateFilter {
    DECLARE_DYNAMIC(ImageThresholdFilter)
public:
    ImageThresholdFilter();
    void Process(int left, int top, int right, int bottom, LockedBitmap* bitmap) override;

    int m_nThreshold = 128;

protected:
    ImageFilter* CloneFilter() const override;
};

class ImageGammaFilter : public ImageFilter {
    DECLARE_DYNAMIC(ImageGammaFilter)
public:
    ImageGammaFilter();
    std::unique_ptr<ImageFilter> Interpolate(const ImageFilter* end, float t) const override;
    void Process(int left, int top, int right, int bottom, LockedBitmap* bitmap) override;

    // Entry i of the correction table for gamma g.
    static void BuildTable(float gamma, uint8_t table[256]);

    float m_fRed = 1.0f;
    float m_fGreen = 1.0f;
    float m_fBlue = 1.0f;

protected:
    ImageFilter* CloneFilter() const override;
};

class ImageFadeFilter : public ImageFilter {
    DECLARE_DYNAMIC(ImageFadeFilter)
public:
    ImageFadeFilter();
    std::unique_ptr<ImageFilter> Interpolate(const ImageFilter* end, float t) const override;
    bool ModifiesPixels() const override;
    std::unique_ptr<CLayer> Apply(int left, int top, int right, int bottom, bool commit) override;
    void ApplyToFrameEntry(CFrameEntry* entry) const override;

    float m_fOpacity = 100.0f;

protected:
    ImageFilter* CloneFilter() const override;
};

class CCrestollDoc;
class CLayer;

// Negative Image on a whole layer without a selection: the colour bytes
// inverted, alpha kept, in one pass over the pixels that also makes the
// step's difference, recorded under the step name with its hint. False,
// with nothing changed, when it cannot run so (undo off, an image that is
// not 32-bit, a region set on it): the command then takes its usual way.
bool ApplyNegativeImage(CCrestollDoc* document, CLayer* layer, const char* stepName);
