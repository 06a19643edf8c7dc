/*
 * Blurs a rectangle of a four-byte or one-byte bitmap in one of four ways: radial, zoom, motion or
 * fragment. Process clips the rectangle and normalises the settings into a BlurRun, RunBlur reads
 * the unchanged source and writes into a duplicate, and Process copies the rectangle back. For
 * each pixel a Sampler gathers positions and stores their average. The blur type is one value
 * shared by all instances, so cloning and interpolation carry only intensity and angle. The sine
 * and cosine tables are also shared and are built on first use.
 */
#include "effects/core/ImageSpecialBlurFilter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "Libraries/General/AngleFunctions.h"
#include "platform/framework/OperationCancel.h"
#include "raster/LockedBitmap.h"

IMPLEMENT_DYNAMIC(ImageSpecialBlurFilter, ImageFilter)

namespace {

constexpr int kTenths = 3600;

// Entry i holds the value for i tenths of a degree, so 900 is 90 degrees.
struct TrigTables {
    std::array<float, kTenths> sine{};
    std::array<float, kTenths> cosine{};
    TrigTables()
    {
        for (int i = 0; i < kTenths; ++i) {
            const double radians = double(i) * 0.1 * 3.14159265358979323846 / 180.0;
            sine[size_t(i)] = float(std::sin(radians));
            cosine[size_t(i)] = float(std::cos(radians));
        }
    }
};

// A function-local static is built once, on the first call, so callers in other files do not
// depend on initialisation order.
const TrigTables& Tables()
{
    static const TrigTables tables;
    return tables;
}

int& SharedBlurType()
{
    static int type = ImageSpecialBlurFilter::kRadial;
    return type;
}

// Truncates to a tenth of a degree: 45.67 gives 456. Results outside the table, 360 degrees
// included, fall back to entry 0.
int TableIndex(float degrees)
{
    int i = int(degrees * 10.0f);
    if (i >= kTenths || i < 0)
        i = 0;
    return i;
}

// The blur of one pixel, summing each of the N bytes separately; positions
// outside the bitmap are skipped.
template <int N>
class Sampler {
public:
    Sampler(const uint8_t* pixels, ptrdiff_t stride, int width, int height)
        : m_pixels(pixels), m_stride(stride), m_width(width), m_height(height)
    {
    }

    // Begins a new pixel and must come before Add and Store. It does no bounds test, so the
    // position must lie on the bitmap, and the weight must not be 0 because Store divides by the
    // count.
    void Start(int x, int y, int weight)
    {
        const uint8_t* p = At(x, y);
        for (int c = 0; c < N; ++c)
            m_sum[c] = unsigned(p[c]) * unsigned(weight);
        m_count = unsigned(weight);
    }

    void Add(int x, int y)
    {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height)
            return;
        const uint8_t* p = At(x, y);
        for (int c = 0; c < N; ++c)
            m_sum[c] += p[c];
        ++m_count;
    }

    // The weighted mean: a start of 100 with weight 3 plus samples of 60 and 40 gives 400 / 5 =
    // 80.
    void Store(uint8_t* out) const
    {
        for (int c = 0; c < N; ++c)
            out[c] = uint8_t(m_sum[c] / m_count);
    }

private:
    const uint8_t* At(int x, int y) const { return m_pixels + ptrdiff_t(y) * m_stride + ptrdiff_t(x) * N; }

    const uint8_t* m_pixels;
    ptrdiff_t m_stride;
    int m_width, m_height;
    unsigned m_sum[N] = {};
    unsigned m_count = 0;
};

// Holds settings that Process has already normalised: intensity clamped, angle 0 to 359, and a
// non-empty rectangle inside the bitmap. RunBlur relies on this and does not check again.
struct BlurRun {
    int type;
    int intensity;
    int angle;
    int left, top, right, bottom;
};

template <int N>
void RunBlur(const BlurRun& run, const uint8_t* source, ptrdiff_t stride, uint8_t* dest, ptrdiff_t destStride, int width,
             int height)
{
    const TrigTables& trig = Tables();
    const int j = run.intensity;
    const int cx = width / 2;
    const int cy = height / 2;

    // Radial: offset x sin and cos of the 80 whole degrees -40..39, for
    // every offset a pixel can have from the centre; the angles of one
    // offset lie side by side, as each pixel reads them.
    const int reach = std::max(width, height);
    const int turns = 2 * j;
    std::vector<float> offCos, offSin;
    if (run.type == ImageSpecialBlurFilter::kRadial && j > 0) {
        offCos.resize(size_t(2 * reach + 1) * size_t(turns));
        offSin.resize(offCos.size());
        for (int k = -j; k < j; ++k) {
            // Negative angles wrap into the table: -5 degrees is -50, which becomes 3550.
            const int index = ((k * 10) % kTenths + kTenths) % kTenths;
            const float c = trig.cosine[size_t(index)];
            const float s = trig.sine[size_t(index)];
            for (int o = -reach; o <= reach; ++o) {
                // One row per offset and one column per angle. With reach 100 and 20 angles,
                // offset -3 at 2 degrees sits at 97 * 20 + 12 = 1952.
                const size_t at = size_t(o + reach) * size_t(turns) + size_t(k + j);
                offCos[at] = float(o) * c;
                offSin[at] = float(o) * s;
            }
        }
    }
    // Motion has one direction for the whole picture, so its index is looked up once.
    const int motionIndex = TableIndex(float(run.angle));

    Sampler<N> sampler(source, stride, width, height);
    ImageFilter::SetProgress(0);
    for (int y = run.top; y < run.bottom; ++y) {
        // Cancelling leaves the remaining rows of the duplicate as they were copied, so the rows
        // already blurred are kept and the others stay unblurred.
        if (OperationCancelPoint())
            break;
        uint8_t* out = dest + ptrdiff_t(y) * destStride;
        const int dy = y - cy;
        for (int x = run.left; x < run.right; ++x) {
            const int dx = x - cx;
            switch (run.type) {
            case ImageSpecialBlurFilter::kRadial: {
                sampler.Start(x, y, 1);
                // At intensity 0 the offset tables are empty and must not be indexed; the pixel is
                // stored as it is.
                if (turns == 0)
                    break;
                const float* cosX = &offCos[size_t(dx + reach) * size_t(turns)];
                const float* sinX = &offSin[size_t(dx + reach) * size_t(turns)];
                const float* cosY = &offCos[size_t(dy + reach) * size_t(turns)];
                const float* sinY = &offSin[size_t(dy + reach) * size_t(turns)];
                // Rotates the pixel's offset about the centre by each angle: x cos - y sin and x
                // sin + y cos, put together from the precomputed products.
                for (int k = 0; k < turns; ++k)
                    sampler.Add(int(cosX[k] - sinY[k] + float(cx)), int(sinX[k] + cosY[k] + float(cy)));
                break;
            }
            case ImageSpecialBlurFilter::kZoom:
            case ImageSpecialBlurFilter::kMotion: {
                // The pixel counts three times, and again at w = 0 when the loop runs, which keeps
                // its own colour prominent.
                sampler.Start(x, y, 3);
                const float d = std::sqrt(float(dx) * float(dx) + float(dy) * float(dy));
                // The path is no longer than the distance to the centre less one. With intensity
                // 40, a pixel 25 away gets 24 and one 100 away gets 40; at the centre itself the
                // length is -1 and the loop does not run.
                const int length = d - 1.0f <= float(j) ? int(d - 1.0f) : j;
                const bool zoom = run.type == ImageSpecialBlurFilter::kZoom;
                const int index = zoom ? TableIndex(AngleFromPoints(float(x), float(y), float(cx), float(cy)))
                                       : motionIndex;
                const float c = trig.cosine[size_t(index)];
                const float s = trig.sine[size_t(index)];
                // Zoom moves in half pixels, so it takes twice as many samples for the same length
                // and can hit a position more than once.
                const float step = zoom ? 0.5f : 1.0f;
                for (float w = 0.0f; w < float(length); w += step)
                    sampler.Add(x - int(w * c), y - int(w * s));
                break;
            }
            default:  // fragment
                // Averages the corners of a square with side j that has this pixel as its corner;
                // corners off the bitmap are left out of the mean.
                sampler.Start(x, y, 1);
                sampler.Add(x, y + j);
                sampler.Add(x + j, y);
                sampler.Add(x + j, y + j);
                break;
            }
            sampler.Store(out + ptrdiff_t(x) * N);
        }
        ImageFilter::SetProgress(y - run.top);
    }
}

}  // namespace

ImageSpecialBlurFilter::ImageSpecialBlurFilter()
{
    m_strName = "Blur Effects Filter";
    m_nHelpContext = 98;
    // Builds the shared tables now if no earlier call has, so that a run does not have to.
    Tables();
}

int ImageSpecialBlurFilter::GetBlurType() { return SharedBlurType(); }

// Affects every instance, including filters that already exist. Values outside the known types are
// pulled to the nearest one.
void ImageSpecialBlurFilter::SetBlurType(int type) { SharedBlurType() = std::clamp(type, int(kRadial), int(kFragment)); }

// Takes tenths of a degree and accepts any whole turn or negative angle: -900 reads entry 2700.
float ImageSpecialBlurFilter::Sin10(int index) { return Tables().sine[size_t(((index % kTenths) + kTenths) % kTenths)]; }

float ImageSpecialBlurFilter::Cos10(int index)
{
    return Tables().cosine[size_t(((index % kTenths) + kTenths) % kTenths)];
}

ImageFilter* ImageSpecialBlurFilter::CloneFilter() const
{
    auto* copy = new ImageSpecialBlurFilter;
    CopyTargetTo(*copy);
    copy->m_nIntensity = m_nIntensity;
    copy->m_nAngle = m_nAngle;
    return copy;
}

// Gives null when the end filter is of another class, as there is nothing to blend. Working on a
// clone keeps both ends unchanged.
std::unique_ptr<ImageFilter> ImageSpecialBlurFilter::Interpolate(const ImageFilter* end, float t) const
{
    const auto* other = dynamic_cast<const ImageSpecialBlurFilter*>(end);
    if (!other)
        return nullptr;
    std::unique_ptr<ImageFilter> copy = Clone();
    auto* mid = static_cast<ImageSpecialBlurFilter*>(copy.get());
    mid->m_nIntensity = InterpolateValue(m_nIntensity, other->m_nIntensity, t);
    mid->m_nAngle = InterpolateValue(m_nAngle, other->m_nAngle, t);
    return copy;
}

void ImageSpecialBlurFilter::Process(int left, int top, int right, int bottom, LockedBitmap* bitmap)
{
    if (!bitmap || !bitmap->pixels)
        return;
    const int width = bitmap->GetWidth();
    const int height = bitmap->GetHeight();
    const int bytes = bitmap->surface.bitsPerPixel / 8;
    if (bytes != 4 && bytes != 1)
        return;
    // Clipping comes before the run because Sampler::Start and the row pointers trust the
    // rectangle.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width);
    bottom = std::min(bottom, height);
    if (left >= right || top >= bottom)
        return;

    // The shared type is read once here, so the whole run uses one kind of blur. An angle of -90
    // becomes 270.
    BlurRun run{GetBlurType(), std::clamp(m_nIntensity, 0, kMaxIntensity), ((m_nAngle % 360) + 360) % 360,
                left, top, right, bottom};
    ShowProgress(bottom - top);
    // The blur needs the original neighbours of each pixel; writing in place would feed blurred
    // pixels into later ones.
    std::unique_ptr<LockedBitmap> result = bitmap->Duplicate();
    if (!result || !result->pixels) {
        // ShowProgress has already run, so this exit must close the progress too.
        EndProgress();
        return;
    }
    // The duplicate's stride is taken from its own surface instead of being assumed equal.
    const ptrdiff_t stride = GetSurfaceStride(&bitmap->surface);
    const ptrdiff_t resultStride = GetSurfaceStride(&result->surface);
    if (bytes == 4)
        RunBlur<4>(run, bitmap->pixels, stride, result->pixels, resultStride, width, height);
    else
        RunBlur<1>(run, bitmap->pixels, stride, result->pixels, resultStride, width, height);
    EndProgress();
    // Only the rectangle changed; the rest of the copy equals the bitmap.
    for (int y = top; y < bottom; ++y)
        std::memcpy(bitmap->pixels + ptrdiff_t(y) * stride + ptrdiff_t(left) * bytes,
                    result->pixels + ptrdiff_t(y) * resultStride + ptrdiff_t(left) * bytes,
                    size_t(right - left) * size_t(bytes));
}
