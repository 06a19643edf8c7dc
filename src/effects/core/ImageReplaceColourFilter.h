// ImageReplaceColourFilter: shifts the hue, saturation and lightness of the
// pixels whose hue lies in the selected hue ranges, or shows those pixels
// white on black. The effect keeps its own copy of the ranges (the range
// bar's, in bar pixels with the bar's width and value range) and tests a
// hue against them the way the bar does.
#pragma once

#include <cstdint>
#include <vector>

#include "effects/core/ImageFilter.h"

class ImageReplaceColourFilter : public ImageFilter {
    DECLARE_DYNAMIC(ImageReplaceColourFilter)
public:
    // A hue without a value: grey pixels.
    static constexpr float kNoHue = -200.0f;

    struct HueRange {
        int s;
        int e;
    };

    ImageReplaceColourFilter();

    void Process(int left, int top, int right, int bottom, LockedBitmap* bitmap) override;
    // The pick's rubber line, in the preview window's coordinates.
    void DrawOverlay(CDC* dc, int originX, int originY, float zoom) override;
    void SetRubberLine(bool shown, CPoint from = CPoint(), CPoint to = CPoint());

    // The ranges as the bar holds them: pixel spans of a bar `width` pixels
    // wide showing the values valueMin..valueMax.
    void SetHueRanges(std::vector<HueRange> ranges, int width, int valueMin, int valueMax);
    // True when a range covers hue v, widened by the tolerance.
    bool HitTestRange(float v, float tolerance) const;

    // Hue 0..360 (or kNoHue), saturation and lightness 0..1.
    static void RgbToHsl(uint32_t pixel, float& h, float& s, float& l);
    // The colour as a pixel value: blue in the low byte, then green and red;
    // the fourth byte 0.
    static uint32_t HslToPixel(float h, float s, float l);

    // The hues of the pixels along the line from `from` to `to` (layer
    // coordinates; points off the bitmap skipped), widened by 3 degrees on
    // each side and held to 0..360. False when no pixel on the line has a
    // hue: there is no range to add.
    static bool PickHueRange(const LockedBitmap& image, CPoint from, CPoint to, int& low, int& high);

    int m_nHue = 0;
    int m_nSaturation = 0;
    int m_nLightness = 0;
    int m_nTolerance = 0;
    bool m_bShowSelected = false;

protected:
    ImageFilter* CloneFilter() const override;

private:
    std::vector<HueRange> m_ranges;
    int m_nBarWidth = 0;
    int m_nValueMin = 0;
    int m_nValueMax = 360;
    bool m_bRubberLine = false;
    CPoint m_lineFrom;
    CPoint m_lineTo;
};
