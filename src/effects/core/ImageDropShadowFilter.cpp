#include "effects/core/ImageDropShadowFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/framework/Archive.h"
#include "raster/BlurKernels.h"
#include "raster/LockedBitmap.h"

IMPLEMENT_SERIAL(ImageDropShadowFilter, ImageInsertFilter, 0)

namespace {

constexpr int kHelpContext = 70;

// The shadow's bell-shaped weights over 2 * blur + 1 taps. Their centre is
// c / 2, so the taps are not symmetric about the middle one.
std::vector<int64_t> ShadowWeights(int blur)
{
    const int c = 2 * blur + 1;
    std::vector<int64_t> weights;
    if (c <= 0)
        return weights;
    const float a = float(c) * 0.5f;
    const double k = double(kFeatherExponent);
    const double denom = 1.0 - std::exp(-k);
    weights.resize(size_t(c));
    for (int i = 0; i < c; ++i) {
        const double t = double((float(i) - a) / a);
        const double v = (1.0 - (1.0 - std::exp(-k * (t * t))) / denom) * 0.918 * 255.0;
        weights[size_t(i)] = v > 0 ? int64_t(v) : 0;
    }
    return weights;
}

}  // namespace

ImageDropShadowFilter::ImageDropShadowFilter()
{
    SetNameFromString(kNameId);
    m_bLive = true;
    m_nHelpContext = kHelpContext;
    m_nOpacity = 75;
    m_nDistance = 5;
    m_nAngle = 315;
}

ImageDropShadowFilter::~ImageDropShadowFilter() = default;

void ImageDropShadowFilter::Serialize(CArchive& ar)
{
    ImageInsertFilter::Serialize(ar);
    // The name is not stored: a loaded effect keeps the one its constructor
    // took from the string table.
    if (ar.IsStoring()) {
        ar << m_nAngle << m_nDistance << m_nOpacity << m_nBlur << m_crColour;
    } else {
        ar >> m_nAngle >> m_nDistance >> m_nOpacity >> m_nBlur >> m_crColour;
        CheckStoredValues(ar, m_nBlur);
    }
}

void ImageDropShadowFilter::Process(int, int, int, int, LockedBitmap* bitmap)
{
    // The shadow is written as colour and alpha: only a 32-bit effect layer
    // can hold it.
    if (!bitmap || !bitmap->pixels || bitmap->surface.bitsPerPixel != 32)
        return;
    const int w = bitmap->GetWidth();
    const int h = bitmap->GetHeight();
    if (w <= 0 || h <= 0)
        return;
    const std::vector<int64_t> weights = ShadowWeights(m_nBlur);
    int64_t sum = 0;
    for (int64_t v : weights)
        sum += v;
    if (sum == 0)
        return;

    const int64_t n = int64_t(w) * h;
    const int64_t c = int64_t(weights.size());
    const int64_t b = m_nBlur;
    const ptrdiff_t stride = GetSurfaceStride(&bitmap->surface);
    uint8_t* const base = bitmap->pixels;
    auto pixel = [&](int64_t i) { return base + (i / w) * stride + (i % w) * 4; };

    std::vector<uint8_t> alpha(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i)
        alpha[size_t(i)] = pixel(i)[3];

    // Horizontal pass in memory order: the window runs on into the
    // neighbouring row at row ends, and is clamped at the bitmap's ends.
    {
        std::vector<uint8_t> padded(size_t(n + c - 1));
        for (int64_t k = 0; k < n + c - 1; ++k)
            padded[size_t(k)] = alpha[size_t(std::clamp<int64_t>(k - b, 0, n - 1))];
        for (int64_t i = 0; i < n; ++i) {
            const uint8_t* p = padded.data() + i;
            int64_t acc = 0;
            for (int64_t q = 0; q < c; ++q)
                acc += int64_t(p[q]) * weights[size_t(q)];
            alpha[size_t(i)] = uint8_t(acc / sum);
        }
    }

    // Vertical pass per column; taps above the first row or below the last
    // clamp to the first or last pixel of the bitmap.
    ShowProgress(w);
    {
        std::vector<uint8_t> column(size_t(h + c - 1));
        std::vector<uint8_t> result(static_cast<size_t>(n));
        for (int x = 0; x < w; ++x) {
            for (int64_t r = -b; r < h + b; ++r) {
                const int64_t e = std::clamp<int64_t>(x + r * w, 0, n - 1);
                column[size_t(r + b)] = alpha[size_t(e)];
            }
            for (int y = 0; y < h; ++y) {
                const uint8_t* p = column.data() + y;
                int64_t acc = 0;
                for (int64_t q = 0; q < c; ++q)
                    acc += int64_t(p[q]) * weights[size_t(q)];
                result[size_t(x + int64_t(y) * w)] = uint8_t(acc / sum);
            }
            SetProgress(x);
        }
        alpha.swap(result);
    }

    const uint8_t blue = uint8_t((m_crColour >> 16) & 0xFF);
    const uint8_t green = uint8_t((m_crColour >> 8) & 0xFF);
    const uint8_t red = uint8_t(m_crColour & 0xFF);
    for (int64_t i = 0; i < n; ++i) {
        uint8_t* p = pixel(i);
        p[0] = blue;
        p[1] = green;
        p[2] = red;
        p[3] = alpha[size_t(i)];
    }
    EndProgress();
}

bool ImageDropShadowFilter::IsAboveLayer() const { return false; }

CRect ImageDropShadowFilter::GetEffectRect(const CRect& layerRect) const
{
    CRect r = layerRect;
    r.InflateRect(2 * m_nBlur, 2 * m_nBlur);
    return r;
}

int ImageDropShadowFilter::ComputeOffsetX()
{
    const double angle = double(360 - m_nAngle) * kDegreesToRadians;
    m_nOffsetX = int(std::cos(angle) * double(m_nDistance)) - 2 * m_nBlur;
    return m_nOffsetX;
}

int ImageDropShadowFilter::ComputeOffsetY()
{
    const double angle = double(360 - m_nAngle) * kDegreesToRadians;
    m_nOffsetY = int(std::sin(angle) * double(m_nDistance)) - 2 * m_nBlur;
    return m_nOffsetY;
}

bool ImageDropShadowFilter::IsEnabled() const { return m_pOwner ? m_pOwner->GetApplyEffect() : true; }

ImageDropShadowFilter* ImageDropShadowFilter::CloneFilter() const
{
    auto clone = new ImageDropShadowFilter;
    CopyInsertFieldsTo(*clone);
    clone->m_nBlur = m_nBlur;
    clone->m_crColour = m_crColour;
    return clone;
}
