#pragma once
// Inverse-mapping renderer: asks a filter where each sample comes from and
// fetches that source pixel (nearest, no interpolation) into a scratch buffer
// that finally replaces the image's pixels.

#include "platform/framework/WinTypes.h"

#include <cstdint>
#include <vector>

class PlugInFilter;

class PlugInRenderer {
public:
    enum EdgeMode { Repeat = 0, Wrap = 1, Fill = 2 };

    // Frees the previous scratch buffer and allocates a zeroed one of W x H
    // words. Returns false (and holds no image) when it cannot be allocated.
    bool SetImage(BITMAPINFOHEADER* dib);
    void SetEdgeMode(int mode) { m_edgeMode = mode; }
    void SetFillColour(uint32_t colour) { m_fillColour = colour; }
    int GetEdgeMode() const { return m_edgeMode; }
    uint32_t GetFillColour() const { return m_fillColour; }

    // Renders over (left, top, right, bottom) of the plug-in's coordinates
    // (y counts from the last row of the pixel memory), blocks of step x step.
    void Render(PlugInFilter& filter, int step, int left, int top, int right, int bottom);

private:
    BITMAPINFOHEADER* m_image = nullptr;
    uint32_t* m_pixels = nullptr;
    std::vector<uint32_t> m_scratch;
    int64_t m_pixelCount = 0;
    int m_width = 0;
    int m_height = 0;
    int m_edgeMode = Repeat;
    uint32_t m_fillColour = 0;
};
