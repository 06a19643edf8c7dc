/*
 * Reads a picture at fractional positions by nearest, bilinear or bicubic sampling, for 8-bit and
 * 32-bit pixels. CreateReSampler picks the class; Attach records the pixels and the readable
 * rectangle and calls Prepare, which sets the range of base pixels worth sampling. Each Sample
 * call turns its position into a base pixel, returns the background if that lies outside the
 * range, and otherwise blends neighbours fetched through Pixel8 or Pixel32, which answer for
 * pixels beyond the rectangle. The sampler keeps a pointer to the surface's pixels, so these must
 * outlive its use.
 */
#include "effects/core/ReSampler.h"

#include "raster/RasterSurface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Written as !(v > 0.0) so that NaN also gives 0. The limits matter for bicubic sums, which can
// leave the 0 to 255 range.
BYTE ToByte(double v)
{
    v = std::nearbyint(v);
    if (!(v > 0.0))
        return 0;
    if (v > 255.0)
        return 255;
    return BYTE(v);
}

// Channel 0 is the lowest byte: for 0x11223344, k = 1 gives 0x33.
DWORD ChannelOf(DWORD p, int k)
{
    return (p >> (8 * k)) & 0xFF;
}

} // namespace

CReSampler::~CReSampler() = default;

// Everything is cleared first, so a surface that is refused leaves an empty source and each sample
// returns the background. Prepare runs in either case, to keep the sampling range in step with the
// source.
void CReSampler::Attach(const RasterSurface* pSurface, const RECT& rect)
{
    m_pSource8 = nullptr;
    m_pSource32 = nullptr;
    m_source = RECT{0, 0, 0, 0};
    m_nStride = 0;
    if (pSurface && pSurface->pixels && pSurface->width > 0 && pSurface->height > 0 && pSurface->rowPadding >= 0 &&
        (pSurface->bitsPerPixel == 8 || pSurface->bitsPerPixel == 32)) {
        const int bytes = pSurface->bitsPerPixel / 8;
        // Bytes from one row to the next: a 32-bit surface 10 wide with no padding gives 40. Only
        // the pointer matching the depth is set, so reading at the other depth yields the
        // background.
        m_nStride = std::ptrdiff_t(pSurface->width) * bytes + pSurface->rowPadding;
        (bytes == 1 ? m_pSource8 : m_pSource32) = pSurface->pixels;
        // An empty or inverted rectangle means the whole surface. One that is not empty but lies
        // wholly outside the surface ends as an empty source instead.
        if (rect.right <= rect.left || rect.bottom <= rect.top) {
            m_source = RECT{0, 0, pSurface->width, pSurface->height};
        } else {
            m_source.left = std::max<LONG>(rect.left, 0);
            m_source.top = std::max<LONG>(rect.top, 0);
            m_source.right = std::min<LONG>(rect.right, pSurface->width);
            m_source.bottom = std::min<LONG>(rect.bottom, pSurface->height);
            if (m_source.right <= m_source.left || m_source.bottom <= m_source.top)
                m_source = RECT{0, 0, 0, 0};
        }
    }
    Prepare();
}

// Choosing a background also turns edge extension off; otherwise Pixel32 would go on repeating the
// border pixels in its place.
void CReSampler::SetBackground32(DWORD pixel)
{
    m_background32 = pixel;
    m_bEdgeExtend = false;
}

void CReSampler::SetBackground8(BYTE value)
{
    m_background8 = value;
}

bool CReSampler::InSampling(double fx, double fy) const
{
    // Comparing as doubles first keeps NaN, infinities and huge values away
    // from the integer conversion.
    return fx >= double(m_sampling.left) && fx < double(m_sampling.right) && fy >= double(m_sampling.top) &&
           fy < double(m_sampling.bottom);
}

// Outside the source rectangle this gives the background; edge extension applies to 32-bit pixels
// only.
BYTE CReSampler::Pixel8(int x, int y) const
{
    if (!m_pSource8 || x < m_source.left || x >= m_source.right || y < m_source.top || y >= m_source.bottom)
        return m_background8;
    return m_pSource8[std::ptrdiff_t(y) * m_nStride + x];
}

DWORD CReSampler::Pixel32(int x, int y) const
{
    // An empty source must leave here, because the clamping below needs a lower bound no greater
    // than the upper.
    if (!m_pSource32 || m_source.right <= m_source.left || m_source.bottom <= m_source.top)
        return m_background32;
    const bool inside = x >= m_source.left && x < m_source.right && y >= m_source.top && y < m_source.bottom;
    if (!inside) {
        if (!m_bEdgeExtend)
            return m_background32;
        x = std::clamp<int>(x, m_source.left, m_source.right - 1);
        y = std::clamp<int>(y, m_source.top, m_source.bottom - 1);
    }
    DWORD p;
    // Copied bytewise because the row padding may leave a pixel at an address not aligned for a
    // DWORD.
    std::memcpy(&p, m_pSource32 + std::ptrdiff_t(y) * m_nStride + std::ptrdiff_t(x) * 4, 4);
    // A repeated edge pixel keeps its colour bytes but has its top byte cleared. Bilinear sampling
    // halfway between 0xFF102030 and its repeat thus gives a top byte of 128 with the colour
    // unchanged, a soft border.
    return inside ? p : (p & 0x00FFFFFFu);
}

// --- nearest neighbour

void CReSamplerNearestNeighbour::Prepare()
{
    m_sampling = m_source;
}

// The position is rounded before the range test, so -0.4 still reads column 0 while -0.6 falls
// outside a source starting at 0.
BYTE CReSamplerNearestNeighbour::Sample8(double x, double y) const
{
    const double rx = std::nearbyint(x);
    const double ry = std::nearbyint(y);
    if (!InSampling(rx, ry))
        return m_background8;
    return Pixel8(int(rx), int(ry));
}

DWORD CReSamplerNearestNeighbour::Sample32(double x, double y) const
{
    const double rx = std::nearbyint(x);
    const double ry = std::nearbyint(y);
    if (!InSampling(rx, ry))
        return m_background32;
    return Pixel32(int(rx), int(ry));
}

// --- bilinear

void CReSamplerBilinearInterpolate::Prepare()
{
    m_sampling = m_source;
    // The base pixel's right and lower neighbours are read too, so a base one before the source
    // still touches it. For columns 0 to 9 the bases run from -1 to 9. An empty source is not
    // widened, so nothing passes the range test.
    if (m_source.right > m_source.left && m_source.bottom > m_source.top) {
        m_sampling.left -= 1;
        m_sampling.top -= 1;
    }
}

namespace {

// The usual four-corner weighting, multiplied out. With fx 0.25, fy 0.5 and values 0, 100, 200,
// 100 it gives 0 + 25 + 100 - 25 = 100.
double Bilinear(double fx, double fy, double p00, double p10, double p01, double p11)
{
    return p00 + fx * (p10 - p00) + fy * (p01 - p00) + fx * fy * (p00 + p11 - p01 - p10);
}

} // namespace

BYTE CReSamplerBilinearInterpolate::Sample8(double x, double y) const
{
    const double fx0 = std::floor(x);
    const double fy0 = std::floor(y);
    if (!InSampling(fx0, fy0))
        return m_background8;
    const int ix = int(fx0);
    const int iy = int(fy0);
    const double fx = x - fx0;
    const double fy = y - fy0;
    return ToByte(Bilinear(fx, fy, Pixel8(ix, iy), Pixel8(ix + 1, iy), Pixel8(ix, iy + 1), Pixel8(ix + 1, iy + 1)));
}

DWORD CReSamplerBilinearInterpolate::Sample32(double x, double y) const
{
    const double fx0 = std::floor(x);
    const double fy0 = std::floor(y);
    if (!InSampling(fx0, fy0))
        return m_background32;
    const int ix = int(fx0);
    const int iy = int(fy0);
    const double fx = x - fx0;
    const double fy = y - fy0;
    const DWORD p00 = Pixel32(ix, iy), p10 = Pixel32(ix + 1, iy);
    const DWORD p01 = Pixel32(ix, iy + 1), p11 = Pixel32(ix + 1, iy + 1);
    DWORD result = 0;
    // The four bytes are blended independently, the top byte like the others; colours are not
    // weighted by it.
    for (int k = 0; k < 4; ++k) {
        const BYTE v = ToByte(Bilinear(fx, fy, ChannelOf(p00, k), ChannelOf(p10, k), ChannelOf(p01, k),
                                       ChannelOf(p11, k)));
        result |= DWORD(v) << (8 * k);
    }
    return result;
}

// --- bicubic

void CReSamplerBicubicInterpolate::Prepare()
{
    m_sampling = m_source;
    // The kernel reads from one pixel before the base to two after it. For columns 0 to 9, base -2
    // still reaches column 0 and base 10 still reaches column 9, so the range is -2 up to but not
    // including 11.
    if (m_source.right > m_source.left && m_source.bottom > m_source.top) {
        m_sampling.left -= 2;
        m_sampling.top -= 2;
        m_sampling.right += 1;
        m_sampling.bottom += 1;
    }
}

// Cubic convolution weights for the pixels at -1, 0, 1 and 2 from the base, with t in 0 to 1. They
// sum to 1 for any a, so flat areas keep their value, and t = 0 gives 0, 1, 0, 0, the pixel
// itself. With a = -0.5 and t = 0.5 they are -0.0625, 0.5625, 0.5625, -0.0625.
void CReSamplerBicubicInterpolate::GetWeights(double t, double a, double w[4])
{
    const double t2 = t * t;
    const double t3 = t2 * t;
    w[0] = a * (t3 - 2.0 * t2 + t);
    w[1] = (a + 2.0) * t3 - (a + 3.0) * t2 + 1.0;
    w[2] = -(a + 2.0) * t3 + (2.0 * a + 3.0) * t2 - a * t;
    w[3] = a * t2 - a * t3;
}

BYTE CReSamplerBicubicInterpolate::Sample8(double x, double y) const
{
    const double fx0 = std::floor(x);
    const double fy0 = std::floor(y);
    if (!InSampling(fx0, fy0))
        return m_background8;
    const int ix = int(fx0);
    const int iy = int(fy0);
    double wx[4], wy[4];
    GetWeights(x - fx0, m_a, wx);
    GetWeights(y - fy0, m_a, wy);
    // Each row is summed across, then the rows down. Rounding waits for the final total, so no
    // error builds up between the two passes.
    double sum = 0.0;
    for (int j = 0; j < 4; ++j) {
        double row = 0.0;
        for (int i = 0; i < 4; ++i)
            row += wx[i] * Pixel8(ix - 1 + i, iy - 1 + j);
        sum += wy[j] * row;
    }
    return ToByte(sum);
}

DWORD CReSamplerBicubicInterpolate::Sample32(double x, double y) const
{
    const double fx0 = std::floor(x);
    const double fy0 = std::floor(y);
    if (!InSampling(fx0, fy0))
        return m_background32;
    const int ix = int(fx0);
    const int iy = int(fy0);
    double wx[4], wy[4];
    GetWeights(x - fx0, m_a, wx);
    GetWeights(y - fy0, m_a, wy);
    // The 16 pixels are fetched once, ahead of the channel loop, so the bounds checks are not
    // repeated for each channel.
    DWORD p[4][4];
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            p[j][i] = Pixel32(ix - 1 + i, iy - 1 + j);
    DWORD result = 0;
    for (int k = 0; k < 4; ++k) {
        double sum = 0.0;
        for (int j = 0; j < 4; ++j) {
            double row = 0.0;
            for (int i = 0; i < 4; ++i)
                row += wx[i] * double(ChannelOf(p[j][i], k));
            sum += wy[j] * row;
        }
        result |= DWORD(ToByte(sum)) << (8 * k);
    }
    return result;
}

// An unknown quality gives null, which callers must check. Without a source the sampler comes back
// unattached and needs Attach before it can read a picture.
std::unique_ptr<CReSampler> CreateReSampler(int quality, const RasterSurface* pSource, const RECT& rect)
{
    std::unique_ptr<CReSampler> sampler;
    switch (quality) {
    case CReSampler::nearestNeighbour: sampler = std::make_unique<CReSamplerNearestNeighbour>(); break;
    case CReSampler::bilinear: sampler = std::make_unique<CReSamplerBilinearInterpolate>(); break;
    case CReSampler::bicubic: sampler = std::make_unique<CReSamplerBicubicInterpolate>(); break;
    default: return nullptr;
    }
    if (pSource)
        sampler->Attach(pSource, rect);
    return sampler;
}
