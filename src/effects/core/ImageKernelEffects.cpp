#include "effects/core/ImageKernelEffects.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <omp.h>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include "Libraries/General/RegistryKey.h"
#include "platform/framework/OperationCancel.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObjects.h"
#include "raster/BlurKernels.h"
#include "raster/LockedLTB.h"

IMPLEMENT_DYNAMIC(ImageCustomFilter, ImageKernelFilter)
IMPLEMENT_DYNAMIC(ImageDiffuseGlowFilter, ImageKernelFilter)
IMPLEMENT_DYNAMIC(ImageGaussianFilter, ImageKernelFilter)

namespace {

constexpr const char* kSection = "User Filters";
// The button-shadow colour of the classic dialog scheme.
constexpr COLORREF kButtonShadow = 0x808080;

// atoi that saturates instead of overflowing.
int ParseInt(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        v = std::min<long long>(v * 10 + (text[i] - '0'), 1LL << 40);
    if (negative)
        v = -v;
    return int(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

}  // namespace

// --- Custom kernel.

ImageCustomFilter::ImageCustomFilter()
{
    m_strName = "Custom Filter";
    m_nHelpContext = 32;
    LoadLibrary();
}

ImageCustomFilter::~ImageCustomFilter() { SaveLibrary(); }

bool ImageCustomFilter::ParseRecord(const CString& text, ImageCustomKernel& kernel)
{
    std::vector<std::string> fields;
    std::string all = text.GetString();
    size_t start = 0;
    for (size_t pos; (pos = all.find('~', start)) != std::string::npos; start = pos + 1)
        fields.push_back(all.substr(start, pos - start));
    if (start < all.size())
        fields.push_back(all.substr(start));
    if (fields.empty() || fields[0].empty())
        return false;
    kernel = ImageCustomKernel{};
    kernel.name = fields[0].c_str();
    kernel.divisor = fields.size() > 1 ? ParseInt(fields[1]) : 0;
    kernel.bias = fields.size() > 2 ? ParseInt(fields[2]) : 0;
    // Stored row by row from the top, left to right within a row.
    for (int i = 0; i < 49; ++i) {
        const size_t f = size_t(3 + i);
        const int value = f < fields.size() ? ParseInt(fields[f]) : 0;
        kernel.Weight(i % 7 - 3, i / 7 - 3) = std::clamp(value, kMinWeight, kMaxWeight);
    }
    return true;
}

CString ImageCustomFilter::FormatRecord(const ImageCustomKernel& kernel)
{
    std::string name = kernel.name.GetString();
    // A "~" would split the record when it is read back.
    std::replace(name.begin(), name.end(), '~', '-');
    std::string text = name + "~" + std::to_string(kernel.divisor) + "~" + std::to_string(kernel.bias) + "~";
    ImageCustomKernel copy = kernel;
    for (int i = 0; i < 49; ++i)
        text += std::to_string(copy.Weight(i % 7 - 3, i / 7 - 3)) + "~";
    return CString(text.c_str());
}

void ImageCustomFilter::LoadLibrary()
{
    m_kernels.clear();
    m_pCurrent = nullptr;
    CRegistryKey* key = GetRegistryKey(0);
    if (!key)
        return;
    DWORD count = 0;
    if (!key->ReadDword(kSection, "Count", count))
        return;
    for (DWORD i = 0; i < count; ++i) {
        CString text;
        if (!key->ReadString(kSection, std::to_string(i).c_str(), text))
            break;
        ImageCustomKernel kernel;
        if (ParseRecord(text, kernel))
            m_kernels.push_back(kernel);
    }
}

void ImageCustomFilter::SaveLibrary() const
{
    CRegistryKey* key = GetRegistryKey(0);
    if (!key)
        return;
    key->WriteDword(kSection, "Count", DWORD(m_kernels.size()));
    unsigned i = 0;
    for (const ImageCustomKernel& kernel : m_kernels)
        key->WriteString(kSection, std::to_string(i++).c_str(), FormatRecord(kernel).GetString());
}

bool ImageCustomFilter::NameUsed(const CString& name) const
{
    return std::any_of(m_kernels.begin(), m_kernels.end(),
                       [&](const ImageCustomKernel& k) { return std::string(k.name.GetString()) == name.GetString(); });
}

ImageCustomKernel* ImageCustomFilter::FindKernel(const CString& name)
{
    for (ImageCustomKernel& k : m_kernels)
        if (std::string(k.name.GetString()) == name.GetString())
            return &k;
    return nullptr;
}

ImageCustomKernel* ImageCustomFilter::AddKernel(const CString& name)
{
    m_kernels.push_back(ImageCustomKernel{});
    m_kernels.back().name = name;
    return &m_kernels.back();
}

void ImageCustomFilter::RemoveKernel(const CString& name)
{
    for (auto it = m_kernels.begin(); it != m_kernels.end(); ++it)
        if (std::string(it->name.GetString()) == name.GetString()) {
            if (m_pCurrent == &*it)
                m_pCurrent = nullptr;
            m_kernels.erase(it);
            return;
        }
}

CString ImageCustomFilter::NextUntitledName() const
{
    for (int i = 1;; ++i) {
        CString name(("Untitled " + std::to_string(i)).c_str());
        if (!NameUsed(name))
            return name;
    }
}

CString ImageCustomFilter::UniqueName(const CString& name) const
{
    if (!NameUsed(name))
        return name;
    for (int i = 1;; ++i) {
        CString candidate((std::string(name.GetString()) + " " + std::to_string(i)).c_str());
        if (!NameUsed(candidate))
            return candidate;
    }
}

namespace {

// Row loops of the custom kernel, compiled twice so that machines with AVX2
// use it; integer sums and exact double quotients give the same bytes
// either way.
using Int32x8 = int32_t __attribute__((vector_size(32)));
using Int32x4 = int32_t __attribute__((vector_size(16)));
using Bytes8 = uint8_t __attribute__((vector_size(8)));
using Bytes4 = uint8_t __attribute__((vector_size(4)));
using Double4 = double __attribute__((vector_size(32)));

// Sums per block of a row (16 KiB of them).
constexpr size_t kSumBlock = 4096;

__attribute__((target_clones("avx2", "default")))
void AddTapRow(int32_t* sum, const uint8_t* src, int32_t w, size_t n)
{
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        Bytes8 b;
        Int32x8 acc;
        std::memcpy(&b, src + i, sizeof b);
        std::memcpy(&acc, sum + i, sizeof acc);
        acc += w * __builtin_convertvector(b, Int32x8);
        std::memcpy(sum + i, &acc, sizeof acc);
    }
    for (; i < n; ++i)
        sum[i] += w * int32_t(src[i]);
}

// dst = clamp(trunc(sum / divisor) + bias, 0, 255). The quotient of two
// 32-bit integers truncates exactly in doubles and fits 32 bits; adding the
// bias and clamping stay exact in doubles too.
__attribute__((target_clones("avx2", "default")))
void DivideRow(uint8_t* dst, const int32_t* sum, double divisor, double bias, size_t n)
{
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        Int32x4 s;
        std::memcpy(&s, sum + i, sizeof s);
        const Int32x4 q = __builtin_convertvector(__builtin_convertvector(s, Double4) / divisor, Int32x4);
        Double4 v = __builtin_convertvector(q, Double4) + bias;
        v = v < 0.0 ? Double4{} : v;
        v = v > 255.0 ? Double4{} + 255.0 : v;
        const Bytes4 out = __builtin_convertvector(__builtin_convertvector(v, Int32x4), Bytes4);
        std::memcpy(dst + i, &out, sizeof out);
    }
    for (; i < n; ++i) {
        const int32_t q = int32_t(double(sum[i]) / divisor);
        dst[i] = uint8_t(std::clamp(int64_t(q) + int64_t(bias), int64_t(0), int64_t(255)));
    }
}

#if defined(__GNUC__) && defined(__x86_64__)
#define LUMARBO_CUSTOM_AVX2 1
// The whole filter of eight bytes at a time in registers: every tap is
// added before the quotient is taken, so no sums go through memory. The
// same integer sums, double quotient, bias and clamp as DivideRow.
__attribute__((target("avx2")))
void FilterRowAvx2(uint8_t* dst, const uint8_t* centre, const ptrdiff_t* offsets, const int32_t* weights,
                   size_t taps, double divisor, double bias, size_t n)
{
    const __m256d d = _mm256_set1_pd(divisor);
    const __m256d b = _mm256_set1_pd(bias);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d top = _mm256_set1_pd(255.0);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i acc = _mm256_setzero_si256();
        for (size_t t = 0; t < taps; ++t) {
            const __m256i v = _mm256_cvtepu8_epi32(
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(centre + offsets[t] + ptrdiff_t(i))));
            acc = _mm256_add_epi32(acc, weights[t] == 1 ? v : _mm256_mullo_epi32(v, _mm256_set1_epi32(weights[t])));
        }
        __m128i half[2];
        for (int k = 0; k < 2; ++k) {
            const __m256d s = _mm256_cvtepi32_pd(k == 0 ? _mm256_castsi256_si128(acc) : _mm256_extracti128_si256(acc, 1));
            const __m128i q = _mm256_cvttpd_epi32(_mm256_div_pd(s, d));
            __m256d v = _mm256_add_pd(_mm256_cvtepi32_pd(q), b);
            v = _mm256_min_pd(_mm256_max_pd(v, zero), top);
            half[k] = _mm256_cvttpd_epi32(v);
        }
        const __m128i words = _mm_packus_epi32(half[0], half[1]);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(words, words));
    }
    for (; i < n; ++i) {
        int32_t sum = 0;
        for (size_t t = 0; t < taps; ++t)
            sum += weights[t] * int32_t(centre[offsets[t] + ptrdiff_t(i)]);
        const int32_t q = int32_t(double(sum) / divisor);
        dst[i] = uint8_t(std::clamp(int64_t(q) + int64_t(bias), int64_t(0), int64_t(255)));
    }
}
#endif

}  // namespace

void ImageCustomFilter::Process(int left, int top, int right, int bottom, LockedBitmap* bitmap)
{
    if (!m_pCurrent || !bitmap)
        return;
    m_nBorder = 14;
    if (!MakePaddedBitmap(bitmap))
        return;
    LockedLTB* padded = GetPaddedBitmap();
    const int pw = padded->GetWidth();
    const int ph = padded->GetHeight();
    CRect work = GetPaddedRect(CRect(left, top, right, bottom));
    work.left = std::max(work.left, 3);
    work.top = std::max(work.top, 3);
    work.right = std::min(work.right, pw - 3);
    work.bottom = std::min(work.bottom, ph - 3);
    const ImageCustomKernel kernel = *m_pCurrent;
    if (kernel.divisor == 0 || work.IsRectEmpty()) {
        CopyBackFromPadded();
        return;
    }
    const int bytes = padded->surface.bitsPerPixel / 8;
    const ptrdiff_t stride = GetSurfaceStride(&padded->surface);
    // Results go straight to the picture; the padded copy keeps the source.
    // Only the part of the work inside the picture is kept, so only that is
    // computed.
    const int border = m_nBorder;
    const int keepLeft = std::max<int>(work.left, border);
    const int keepRight = std::min<int>(work.right, border + bitmap->GetWidth());
    const int keepTop = std::max<int>(work.top, border);
    const int keepBottom = std::min<int>(work.bottom, border + bitmap->GetHeight());
    const ptrdiff_t targetStride = GetSurfaceStride(&bitmap->surface);
    // Only the taps with a weight count; rows are summed whole, tap by tap.
    struct Tap {
        ptrdiff_t offset;
        int weight;
    };
    std::vector<Tap> taps;
    int64_t reach = 0;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
            if (const int w = kernel.weights[size_t((dx + 3) * 7 + (dy + 3))]) {
                taps.push_back({dy * stride + dx * bytes, w});
                reach += std::abs(int64_t(w));
            }
    std::vector<ptrdiff_t> offsets;
    std::vector<int32_t> weights;
    for (const Tap& tap : taps) {
        offsets.push_back(tap.offset);
        weights.push_back(tap.weight);
    }
#ifdef LUMARBO_CUSTOM_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
#else
    constexpr bool avx2 = false;
#endif
    const size_t n = size_t(std::max(keepRight - keepLeft, 0)) * size_t(bytes);
    ShowProgress(work.Height());
    // 32-bit sums whenever no sum can overflow them; a double quotient of two
    // 32-bit integers truncates to the integer quotient exactly.
    const bool narrow = reach * 255 <= INT32_MAX;
    auto filterRow = [&](int y, int32_t* sum32, int64_t* sum64) {
        if (y < keepTop || y >= keepBottom || n == 0)
            return;
        const uint8_t* centre = padded->pixels + y * stride + keepLeft * bytes;
        uint8_t* dst = bitmap->pixels + (y - border) * targetStride + ptrdiff_t(keepLeft - border) * bytes;
#ifdef LUMARBO_CUSTOM_AVX2
        if (narrow && avx2) {
            FilterRowAvx2(dst, centre, offsets.data(), weights.data(), taps.size(), double(kernel.divisor),
                          double(kernel.bias), n);
            return;
        }
#endif
        if (narrow) {
            // A block of sums at a time, small enough to stay in the first
            // cache while every tap is added to it.
            for (size_t b = 0; b < n; b += kSumBlock) {
                const size_t len = std::min(kSumBlock, n - b);
                std::fill(sum32, sum32 + len, 0);
                for (const Tap& tap : taps)
                    AddTapRow(sum32, centre + tap.offset + b, tap.weight, len);
                DivideRow(dst + b, sum32, double(kernel.divisor), double(kernel.bias), len);
            }
            return;
        }
        std::fill(sum64, sum64 + n, 0);
        for (const Tap& tap : taps) {
            const uint8_t* src = centre + tap.offset;
            const int64_t w = tap.weight;
            for (size_t i = 0; i < n; ++i)
                sum64[i] += w * src[i];
        }
        for (size_t i = 0; i < n; ++i)
            dst[i] = uint8_t(std::clamp<long long>(sum64[i] / kernel.divisor + kernel.bias, 0, 255));
    };
    // Rows go to the cores in small chunks dealt out in turn, so all threads
    // move down the picture together; this thread reports the rows it has
    // reached, the same values whatever the timing. Small pictures (the
    // previews) stay on this thread, where starting the others costs more.
    const bool split = int64_t(work.Height()) * int64_t(n) >= (int64_t(1) << 20);
#pragma omp parallel if (split)
    {
        std::vector<int32_t> sum32(narrow ? std::min(n, kSumBlock) : 0);
        std::vector<int64_t> sum64(narrow ? 0 : n);
        const bool reporter = omp_get_thread_num() == 0;
#pragma omp for schedule(static, 4)
        for (int y = work.top; y < work.bottom; ++y) {
            // A stopped run skips its remaining rows; the caller drops them.
            if (OperationCancelPoint())
                continue;
            filterRow(y, sum32.data(), sum64.data());
            if (reporter)
                SetProgress(y - work.top + 1);
        }
    }
    // The padded copy stays for the next run of the same size.
    EndProgress();
}

// --- Diffuse glow.

ImageDiffuseGlowFilter::ImageDiffuseGlowFilter()
{
    m_strName = "Diffuse Glow Filter";
    m_nHelpContext = 101;
}

ImageFilter* ImageDiffuseGlowFilter::CloneFilter() const
{
    auto* copy = new ImageDiffuseGlowFilter;
    copy->m_nIntensity = m_nIntensity;
    copy->m_nTolerance = m_nTolerance;
    CopyTargetTo(*copy);
    return copy;
}

void ImageDiffuseGlowFilter::Process(int left, int top, int right, int bottom, LockedBitmap* bitmap)
{
    // The blur's weights divide by the radius: no intensity, no glow.
    if (m_nIntensity <= 0 || !bitmap || bitmap->surface.bitsPerPixel != 32)
        return;
    ImageFilterWaitCursor wait;
    ShowProgress(100);
    m_nBorder = 2 * m_nIntensity;
    if (!MakePaddedBitmap(bitmap)) {
        EndProgress();
        return;
    }
    LockedLTB* padded = GetPaddedBitmap();
    const int pw = padded->GetWidth();
    const int ph = padded->GetHeight();
    CRect area = GetPaddedRect(CRect(left, top, right, bottom));
    area.IntersectRect(area, CRect(0, 0, pw, ph));
    const ptrdiff_t stride = GetSurfaceStride(&padded->surface);
    std::vector<uint8_t> plane(size_t(pw) * size_t(ph), 0);
    const int floor = 255 - m_nTolerance;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const uint8_t* p = padded->pixels + y * stride + x * 4;
            if (p[0] > floor && p[1] > floor && p[2] > floor)
                plane[size_t(y) * size_t(pw) + size_t(x)] = uint8_t((p[0] + p[1] + p[2]) / 3);
        }
    BlurPlaneCircular(plane.data(), area.left, area.top, area.right, area.bottom, pw, ph, m_nIntensity,
                      &ImageFilter::ProgressCallback, 1.953f);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            uint8_t* p = padded->pixels + y * stride + x * 4;
            const int add = plane[size_t(y) * size_t(pw) + size_t(x)];
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(std::min(255, p[c] + add));
        }
    CopyBackFromPadded();
    EndProgress();
}

// --- Gaussian blur.

ImageGaussianFilter::ImageGaussianFilter()
{
    m_strName = "Gaussian Blur Filter";
    m_nHelpContext = 98;
}

ImageFilter* ImageGaussianFilter::CloneFilter() const
{
    auto* copy = new ImageGaussianFilter;
    copy->m_nRadius = m_nRadius;
    copy->m_nFalloff = m_nFalloff;
    CopyTargetTo(*copy);
    return copy;
}

void ImageGaussianFilter::Process(int left, int top, int right, int bottom, LockedBitmap* bitmap)
{
    // A radius of 0 blurs nothing (the weights would divide by it).
    if (m_nRadius <= 0 || m_nFalloff <= 0 || !bitmap || bitmap->surface.bitsPerPixel != 32)
        return;
    ShowProgress(100);
    m_nBorder = 2 * m_nRadius;
    if (!MakePaddedBitmap(bitmap)) {
        EndProgress();
        return;
    }
    LockedLTB* padded = GetPaddedBitmap();
    CRect area = GetPaddedRect(CRect(left, top, right, bottom));
    area.IntersectRect(area, CRect(0, 0, padded->GetWidth(), padded->GetHeight()));
    const CRect old = padded->SetClipRect(area);
    padded->GaussianBlur(m_nRadius, &ImageFilter::ProgressCallback, float(m_nFalloff));
    padded->SetClipRect(old);
    CopyBackFromPadded();
    EndProgress();
}

void ImageGaussianFilter::DrawOverlay(CDC* dc, int, int, float)
{
    if (!dc)
        return;
    CRect frame(240, 194, 300, 244);
    frame.DeflateRect(1, 1);
    dc->FillSolidRect(&frame, 0xFFFFFF);
    CPen shadow(0 /* solid */, 1, kButtonShadow);
    CPen* old = dc->SelectObject(&shadow);
    const POINT box[5] = {{frame.left, frame.top}, {frame.right - 1, frame.top}, {frame.right - 1, frame.bottom - 1},
                          {frame.left, frame.bottom - 1}, {frame.left, frame.top}};
    dc->Polyline(box, 5);
    CRect inner = frame;
    inner.DeflateRect(3, 3);
    const int w = inner.Width();
    const int h = inner.Height();
    const double k = m_nFalloff > 0 ? -double(m_nFalloff) : -1.0;
    std::vector<POINT> curve;
    for (int i = 0; i < w; ++i) {
        const double u = std::fabs((double(i) - double(w) / 2.0) / double(w) * 2.0);
        const double v = (1.0 - (1.0 - std::exp(k * u * u)) / (1.0 - std::exp(k))) * double(h);
        curve.push_back(POINT{inner.left + i, inner.bottom - int(v)});
    }
    if (!curve.empty())
        dc->Polyline(curve.data(), int(curve.size()));
    dc->SelectObject(old);
}
