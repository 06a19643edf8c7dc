// Resamplers: read a source bitmap at fractional positions with nearest-
// neighbour, bilinear or bicubic interpolation. Samples are only ever read
// from inside the source rectangle (itself limited to the bitmap); anything
// else, and any non-finite position, gives the background.
//
// The source is described by a RasterSurface (8-bit or 32-bit pixels; 32-bit
// pixels are bytes B, G, R, A, returned as the word 0xAARRGGBB). Layer
// bitmaps hand their surface fields over; the surface must outlive the
// resampler.
#pragma once

#include "platform/framework/WinTypes.h"

#include <cstdint>
#include <memory>

struct RasterSurface;

class CReSampler {
public:
    enum Quality { nearestNeighbour = 0, bilinear = 1, bicubic = 2 };

    CReSampler() = default;
    CReSampler(const CReSampler&) = delete;
    CReSampler& operator=(const CReSampler&) = delete;

    virtual BYTE Sample8(double x, double y) const = 0;
    virtual DWORD Sample32(double x, double y) const = 0;
    virtual ~CReSampler();
    // Sets the sampling rectangle from the source rectangle.
    virtual void Prepare() = 0;

    // An 8-bit surface sets the 8-bit source, a 32-bit one the 32-bit
    // source; any other depth leaves no source (every sample is the
    // background). The source rectangle is rect intersected with the
    // surface, or the whole surface when rect is empty. Then Prepare.
    void Attach(const RasterSurface* pSurface, const RECT& rect);
    // Sets the 32-bit background and ends edge extension.
    void SetBackground32(DWORD pixel);
    void SetBackground8(BYTE value);

    const RECT& GetSourceRect() const { return m_source; }
    const RECT& GetSamplingRect() const { return m_sampling; }
    DWORD GetBackground32() const { return m_background32; }
    BYTE GetBackground8() const { return m_background8; }
    bool IsEdgeExtended() const { return m_bEdgeExtend; }

protected:
    // Source pixels; outside the source rectangle the 8-bit background, and
    // for 32 bits the nearest edge pixel made transparent (edge extension)
    // or the 32-bit background.
    BYTE Pixel8(int x, int y) const;
    DWORD Pixel32(int x, int y) const;
    // True when (fx, fy), already integral, lies in the sampling rectangle.
    bool InSampling(double fx, double fy) const;

    const uint8_t* m_pSource8 = nullptr;
    const uint8_t* m_pSource32 = nullptr;
    RECT m_source{0, 0, 0, 0};
    RECT m_sampling{0, 0, 0, 0};
    // Row step in bytes: a row's padding need not be a whole number of
    // pixels.
    std::ptrdiff_t m_nStride = 0;
    DWORD m_background32 = 0;
    BYTE m_background8 = 0;
    bool m_bEdgeExtend = true;
};

class CReSamplerNearestNeighbour : public CReSampler {
public:
    BYTE Sample8(double x, double y) const override;
    DWORD Sample32(double x, double y) const override;
    void Prepare() override;
};

class CReSamplerBilinearInterpolate : public CReSampler {
public:
    BYTE Sample8(double x, double y) const override;
    DWORD Sample32(double x, double y) const override;
    void Prepare() override;
};

class CReSamplerBicubicInterpolate : public CReSampler {
public:
    BYTE Sample8(double x, double y) const override;
    DWORD Sample32(double x, double y) const override;
    void Prepare() override;

    // Keys' cubic convolution weights of the pixels at offsets -1, 0, 1, 2
    // for the fraction t.
    static void GetWeights(double t, double a, double w[4]);

    float m_a = -0.5f;
};

// 0 nearest neighbour, 1 bilinear, 2 bicubic; null for another code. With a
// surface the resampler is attached at once.
std::unique_ptr<CReSampler> CreateReSampler(int quality, const RasterSurface* pSource, const RECT& rect);
