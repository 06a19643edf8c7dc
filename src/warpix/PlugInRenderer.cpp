/*
 * Fills a scratch buffer by asking the filter for the source of each block's first pixel, then
 * copies the buffer over the image. Reading from the image while writing elsewhere keeps already
 * distorted pixels from being sampled again. SetImage has to succeed before Render can draw, and
 * the filter must have been given the same image size, since Prepare uses the filter's own.
 */
#include "warpix/PlugInRenderer.h"

#include "warpix/PlugInDib.h"
#include "warpix/PlugInFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

// A transformed position far outside any image, or not a number at all, is
// held to a range whose conversion to int is defined.
int ToSourceCoordinate(float v)
{
    constexpr float limit = 1073741824.0f; // 2^30
    // NaN is not less than 0, so it goes to the upper limit like positive infinity.
    if (!std::isfinite(v))
        return v < 0 ? -int(limit) : int(limit);
    if (v > limit)
        v = limit;
    else if (v < -limit)
        v = -limit;
    return int(v); // truncates toward zero
}

} // namespace

bool PlugInRenderer::SetImage(BITMAPINFOHEADER* dib)
{
    // Everything is reset first and filled in only after the allocation, so a null DIB or a
    // failure leaves a state that Render skips.
    m_scratch.clear();
    m_scratch.shrink_to_fit();
    m_image = nullptr;
    m_pixels = nullptr;
    m_pixelCount = 0;
    m_width = m_height = 0;
    if (!dib)
        return true;
    const int w = std::max(0, warpix::DibWidth(dib));
    const int h = warpix::DibHeight(dib);
    const int64_t count = int64_t(w) * int64_t(h);
    try {
        m_scratch.assign(size_t(count), 0u);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    m_image = dib;
    m_pixels = warpix::DibPixels(dib);
    m_width = w;
    m_height = h;
    m_pixelCount = count;
    return true;
}

void PlugInRenderer::Render(PlugInFilter& filter, int step, int left, int top, int right, int bottom)
{
    filter.Prepare();
    const int W = m_width;
    const int H = m_height;
    if (!m_pixels || W <= 0 || H <= 0)
        return;
    if (step < 1)
        step = 1;
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, W);
    bottom = std::min(bottom, H);

    uint32_t* scratch = m_scratch.data();
    for (int y = top; y < bottom; y += step) {
        // Blocks at the far edge are cut to the image: with H = 10 and step 4 they have 4, 4 and 2
        // rows.
        const int rows = std::min(step, H - y);
        for (int x = left; x < right; x += step) {
            float fx = float(x);
            float fy = float(y);
            filter.Transform(fx, fy);
            int sx = ToSourceCoordinate(fx);
            int sy = ToSourceCoordinate(fy);
            bool outside = false;
            switch (m_edgeMode) {
            case Repeat:
                sx = std::clamp(sx, 0, W - 1);
                sy = std::clamp(sy, 0, H - 1);
                break;
            case Wrap:
                // The remainder keeps the sign of sx: -3 % 10 is -3, and adding W gives 7.
                sx %= W;
                if (sx < 0)
                    sx += W;
                sy %= H;
                if (sy < 0)
                    sy += H;
                break;
            // Any mode other than Repeat and Wrap ends here and uses the fill colour.
            default:
                outside = sx < 0 || sx >= W || sy < 0 || sy >= H;
                break;
            }
            // Row 0 is the last row in memory, so reading and writing both mirror y with H - 1.
            const uint32_t value = outside ? m_fillColour : m_pixels[int64_t(sx) + int64_t(H - 1 - sy) * W];
            const int cols = std::min(step, W - x);
            for (int j = 0; j < rows; ++j) {
                uint32_t* dst = scratch + int64_t(x) + int64_t(H - 1 - (y + j)) * W;
                for (int i = 0; i < cols; ++i)
                    dst[i] = value;
            }
        }
    }
    // The whole buffer is copied, so pixels outside the rectangle become zero or what an earlier
    // Render left there.
    std::memcpy(m_pixels, scratch, size_t(m_pixelCount) * sizeof(uint32_t));
}
