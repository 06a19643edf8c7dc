#include "effects/core/ImageKernelEffects.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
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

// Row loops of the custom kernel. Each output row reads its taps through
// one pointer per tap (the tap's row of the window, moved by its column),
// and writes n bytes. Compiled twice where it helps, so that machines with
// AVX2 use it; integer sums and exact quotients give the same bytes on
// every path.
using Int32x8 = int32_t __attribute__((vector_size(32)));
using Int32x4 = int32_t __attribute__((vector_size(16)));
using Bytes8 = uint8_t __attribute__((vector_size(8)));
using Bytes4 = uint8_t __attribute__((vector_size(4)));
using Double4 = double __attribute__((vector_size(32)));

// Sums per block of a row (16 KiB of them).
constexpr size_t kSumBlock = 4096;

// Below this magnitude every sum and divisor is exact in single precision,
// and the rounded single quotient truncates to the integer quotient: the
// gap from |s / d| up to the next integer is at least 1 / |d|, more than
// half a unit in the last place of a quotient under 2^24 / |d|.
constexpr int64_t kFloatExact = int64_t(1) << 24;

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

// The byte of one sum, in exact integers: what every vector path gives.
inline uint8_t DivideOne(int64_t sum, int64_t divisor, int64_t bias)
{
    return uint8_t(std::clamp<int64_t>(sum / divisor + bias, 0, 255));
}

#if defined(__GNUC__) && defined(__x86_64__)
#define LUMARBO_CUSTOM_AVX2 1
// The whole filter of eight bytes at a time in registers: every tap is
// added before the quotient is taken, so no sums go through memory. The
// same integer sums, double quotient, bias and clamp as DivideRow.
__attribute__((target("avx2")))
void FilterRowAvx2(uint8_t* dst, const uint8_t* const* src, const int32_t* weights, size_t taps, double divisor,
                   double bias, size_t n)
{
    const __m256d d = _mm256_set1_pd(divisor);
    const __m256d b = _mm256_set1_pd(bias);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d top = _mm256_set1_pd(255.0);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i acc = _mm256_setzero_si256();
        for (size_t t = 0; t < taps; ++t) {
            const __m256i v = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src[t] + i)));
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
            sum += weights[t] * int32_t(src[t][i]);
        dst[i] = DivideOne(sum, int64_t(divisor), int64_t(bias));
    }
}

// Eight bytes widened to 32-bit lanes.
__attribute__((target("avx2"), always_inline)) inline __m256i Load8(const uint8_t* p)
{
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

// clamp(trunc(s / d) + b, 0, 255) per lane, for sums exact in singles.
__attribute__((target("avx2"), always_inline)) inline __m256i QuotientBytes(__m256i s, __m256 d, __m256i b)
{
    const __m256i q = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(s), d));
    return _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(q, b), _mm256_setzero_si256()), _mm256_set1_epi32(255));
}

// The same filter when every sum and the divisor lie below 2^24: single
// quotients, eight at a time (half the divisions of the double path),
// 32 bytes per step. The bias is cut to +-2^25 beforehand: a quotient under
// 2^24 plus a bias past that clamps to the same byte.
__attribute__((target("avx2")))
void FilterRowFloatAvx2(uint8_t* dst, const uint8_t* const* src, const int32_t* weights, size_t taps,
                        int32_t divisor, int32_t bias, size_t n, const uint8_t* next)
{
    const __m256 d = _mm256_set1_ps(float(divisor));
    const __m256i b = _mm256_set1_epi32(bias);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        if (next && (i & 63) == 0)
            _mm_prefetch(reinterpret_cast<const char*>(next + i), _MM_HINT_T0);
        __m256i a0 = _mm256_setzero_si256(), a1 = a0, a2 = a0, a3 = a0;
        for (size_t t = 0; t < taps; ++t) {
            const uint8_t* p = src[t] + i;
            __m256i v0 = Load8(p), v1 = Load8(p + 8), v2 = Load8(p + 16), v3 = Load8(p + 24);
            if (weights[t] != 1) {
                const __m256i w = _mm256_set1_epi32(weights[t]);
                v0 = _mm256_mullo_epi32(v0, w);
                v1 = _mm256_mullo_epi32(v1, w);
                v2 = _mm256_mullo_epi32(v2, w);
                v3 = _mm256_mullo_epi32(v3, w);
            }
            a0 = _mm256_add_epi32(a0, v0);
            a1 = _mm256_add_epi32(a1, v1);
            a2 = _mm256_add_epi32(a2, v2);
            a3 = _mm256_add_epi32(a3, v3);
        }
        // Both packs work within 128-bit halves; the permute puts the
        // four-byte groups back in order.
        const __m256i lo = _mm256_packus_epi32(QuotientBytes(a0, d, b), QuotientBytes(a1, d, b));
        const __m256i hi = _mm256_packus_epi32(QuotientBytes(a2, d, b), QuotientBytes(a3, d, b));
        const __m256i out = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(lo, hi), order);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
    }
    for (; i + 8 <= n; i += 8) {
        __m256i acc = _mm256_setzero_si256();
        for (size_t t = 0; t < taps; ++t)
            acc = _mm256_add_epi32(acc, _mm256_mullo_epi32(Load8(src[t] + i), _mm256_set1_epi32(weights[t])));
        const __m256i words = _mm256_packus_epi32(QuotientBytes(acc, d, b), zero);
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(words, zero), order);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), _mm256_castsi256_si128(bytes));
    }
    for (; i < n; ++i) {
        int32_t sum = 0;
        for (size_t t = 0; t < taps; ++t)
            sum += weights[t] * int32_t(src[t][i]);
        dst[i] = DivideOne(sum, divisor, bias);
    }
}
#endif

}  // namespace

void ImageCustomFilter::Process(int left, int top, int right, int bottom, LockedBitmap* bitmap)
{
    if (!m_pCurrent || !bitmap || !bitmap->pixels)
        return;
    const int bpp = bitmap->surface.bitsPerPixel;
    const int64_t w = bitmap->GetWidth();
    const int64_t h = bitmap->GetHeight();
    if ((bpp != 8 && bpp != 32) || w <= 0 || h <= 0)
        return;
    // The rectangle is worked with a margin of 14 pixels (the edge border
    // of the kernel effects), and at most 11 of them past the picture's
    // edges; only the part inside the picture is kept, so only that is
    // computed.
    m_nBorder = 14;
    const int64_t border = m_nBorder;
    const int64_t workLeft = std::max<int64_t>(left, 3) - border;
    const int64_t workTop = std::max<int64_t>(top, 3) - border;
    const int64_t workRight = std::min<int64_t>(int64_t(right) + 2 * border, w + 2 * border - 3) - border;
    const int64_t workBottom = std::min<int64_t>(int64_t(bottom) + 2 * border, h + 2 * border - 3) - border;
    const ImageCustomKernel kernel = *m_pCurrent;
    if (kernel.divisor == 0 || workLeft >= workRight || workTop >= workBottom)
        return;
    const int64_t x0 = std::max<int64_t>(workLeft, 0);
    const int64_t x1 = std::min<int64_t>(workRight, w);
    const int64_t y0 = std::max<int64_t>(workTop, 0);
    const int64_t y1 = std::min<int64_t>(workBottom, h);
    ShowProgress(int(workBottom - workTop));
    if (x0 >= x1 || y0 >= y1) {
        EndProgress();
        return;
    }

    const int64_t bytes = bpp / 8;
    const ptrdiff_t stride = GetSurfaceStride(&bitmap->surface);
    const size_t n = size_t((x1 - x0) * bytes);
    // A window row: the row's kept span with three replicated or
    // neighbouring pixels on each side, on a 64-byte pitch.
    const size_t pitch = (n + size_t(6 * bytes) + 63) & ~size_t(63);
    // Only the taps with a weight count.
    std::vector<size_t> tapRow;
    std::vector<size_t> tapColumn;
    std::vector<int32_t> weights;
    int64_t reach = 0;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
            if (const int weight = kernel.weights[size_t((dx + 3) * 7 + (dy + 3))]) {
                tapRow.push_back(size_t(dy + 3));
                tapColumn.push_back(size_t((dx + 3) * bytes));
                weights.push_back(weight);
                reach += std::abs(int64_t(weight));
            }
    const size_t taps = weights.size();
#ifdef LUMARBO_CUSTOM_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
#else
    constexpr bool avx2 = false;
#endif
    // 32-bit sums whenever no sum can overflow them; a double quotient of two
    // 32-bit integers truncates to the integer quotient exactly, a single
    // one while sums and divisor stay under 2^24.
    const bool narrow = reach * 255 <= INT32_MAX;
    const bool singles = reach * 255 < kFloatExact && std::abs(int64_t(kernel.divisor)) <= kFloatExact;
    const int32_t cutBias = int32_t(std::clamp<int64_t>(kernel.bias, -2 * kFloatExact, 2 * kFloatExact));

    // The picture is written in place, row by row: each chunk of rows keeps
    // a window of the seven source rows around the row it writes, read
    // before they are overwritten. The first and last three rows of every
    // chunk are copied out before any chunk is written, for the chunks
    // beside it. Small pictures (the previews) stay on this thread, where
    // starting the others costs more.
    const int64_t rows = y1 - y0;
    const bool split = rows * int64_t(n) >= (int64_t(1) << 20);
    const int threads = split ? std::max(omp_get_max_threads(), 1) : 1;
    // A few chunks per thread, dealt out as threads come free, so that a
    // core another program holds does not hold up the rest; chunks of at
    // least three rows, so a neighbour's rows are in the chunks beside it.
    const int64_t chunks = threads == 1 ? 1 : std::clamp<int64_t>(rows / 64, 1, std::min<int64_t>(rows / 3, 4 * threads));
    auto chunkStart = [&](int64_t k) { return y0 + k * rows / chunks; };
    const size_t edgeRows = chunks > 1 ? size_t(chunks) * 6 : 0;
    const size_t storeRows = edgeRows + size_t(threads) * 7;
    // Kept between runs: a fresh store would fault in its pages again.
    if (m_nRowStoreBytes < storeRows * pitch) {
        m_nRowStoreBytes = 0;
        m_pRowStore.reset(new (std::nothrow) uint8_t[storeRows * pitch]);
        if (!m_pRowStore) {
            EndProgress();
            return;
        }
        m_nRowStoreBytes = storeRows * pitch;
    }
    uint8_t* const store = m_pRowStore.get();
    const int64_t progressRange = workBottom - workTop;

    // Source row r (clamped to the picture) as a window row.
    auto fillRow = [&](uint8_t* out, int64_t r) {
        const uint8_t* src = bitmap->pixels + std::clamp<int64_t>(r, 0, h - 1) * stride;
        for (int64_t c = x0 - 3; c < x0; ++c)
            std::memcpy(out + (c - x0 + 3) * bytes, src + std::clamp<int64_t>(c, 0, w - 1) * bytes, size_t(bytes));
        std::memcpy(out + 3 * bytes, src + x0 * bytes, n);
        for (int64_t c = x1; c < x1 + 3; ++c)
            std::memcpy(out + (c - x0 + 3) * bytes, src + std::clamp<int64_t>(c, 0, w - 1) * bytes, size_t(bytes));
    };
    // Where chunk k keeps the copy of its row s (one of its first or last
    // three).
    auto edgeRow = [&](int64_t k, int64_t s) {
        const int64_t first = chunkStart(k);
        const int64_t slot = s - first < 3 ? s - first : 3 + s - (chunkStart(k + 1) - 3);
        return store + (size_t(k) * 6 + size_t(slot)) * pitch;
    };
    auto filterRow = [&](uint8_t* dst, const uint8_t* const* window, const uint8_t** tap, int32_t* sum32,
                         int64_t* sum64, const uint8_t* next) {
        for (size_t t = 0; t < taps; ++t)
            tap[t] = window[tapRow[t]] + tapColumn[t];
#ifdef LUMARBO_CUSTOM_AVX2
        if (singles && avx2) {
            FilterRowFloatAvx2(dst, tap, weights.data(), taps, kernel.divisor, cutBias, n, next);
            return;
        }
        if (narrow && avx2) {
            FilterRowAvx2(dst, tap, weights.data(), taps, double(kernel.divisor), double(kernel.bias), n);
            return;
        }
#endif
        if (narrow) {
            // A block of sums at a time, small enough to stay in the first
            // cache while every tap is added to it.
            for (size_t b = 0; b < n; b += kSumBlock) {
                const size_t len = std::min(kSumBlock, n - b);
                std::fill(sum32, sum32 + len, 0);
                for (size_t t = 0; t < taps; ++t)
                    AddTapRow(sum32, tap[t] + b, weights[t], len);
                DivideRow(dst + b, sum32, double(kernel.divisor), double(kernel.bias), len);
            }
            return;
        }
        std::fill(sum64, sum64 + n, 0);
        for (size_t t = 0; t < taps; ++t) {
            const uint8_t* src = tap[t];
            const int64_t weight = weights[t];
            for (size_t i = 0; i < n; ++i)
                sum64[i] += weight * src[i];
        }
        for (size_t i = 0; i < n; ++i)
            dst[i] = DivideOne(sum64[i], kernel.divisor, kernel.bias);
    };

    std::atomic<int64_t> rowsDone{0};
#pragma omp parallel num_threads(threads) if (threads > 1)
    {
        const int me = omp_get_thread_num();
        uint8_t* const ring = store + (edgeRows + size_t(me) * 7) * pitch;
        std::vector<int32_t> sum32(narrow ? std::min(n, kSumBlock) : 0);
        std::vector<int64_t> sum64(narrow ? 0 : n);
        std::vector<const uint8_t*> tap(taps);
        if (chunks > 1) {
#pragma omp for schedule(static)
            for (int64_t k = 0; k < chunks; ++k) {
                const int64_t first = chunkStart(k);
                const int64_t end = chunkStart(k + 1);
                for (int64_t s = first; s < end; ++s)
                    if (s - first < 3 || end - s <= 3)
                        fillRow(edgeRow(k, s), s);
            }
        }
#pragma omp for schedule(dynamic, 1)
        for (int64_t k = 0; k < chunks; ++k) {
            const int64_t first = chunkStart(k);
            const int64_t end = chunkStart(k + 1);
            // Window slot r mod 7 holds source row r: rows of this chunk and
            // rows outside the written ones are read from the picture before
            // this chunk overwrites them; other chunks' rows from their
            // copies.
            const uint8_t* held[7];
            auto load = [&](int64_t r) {
                const int64_t s = std::clamp<int64_t>(r, 0, h - 1);
                const size_t slot = size_t((r + 7) % 7);
                if (s >= y0 && s < y1 && (s < first || s >= end)) {
                    held[slot] = edgeRow(s < first ? k - 1 : k + 1, s);
                } else {
                    fillRow(ring + slot * pitch, r);
                    held[slot] = ring + slot * pitch;
                }
            };
            for (int64_t r = first - 3; r < first + 3; ++r)
                load(r);
            for (int64_t y = first; y < end; ++y) {
                // A stopped run skips its remaining rows; the caller drops
                // them.
                if (OperationCancelPoint())
                    break;
                load(y + 3);
                const uint8_t* window[7];
                for (int64_t i = 0; i < 7; ++i)
                    window[i] = held[(y - 3 + i + 7) % 7];
                // The row the window takes next is fetched while this one
                // is worked.
                const uint8_t* next = y + 1 < end
                                          ? bitmap->pixels + std::clamp<int64_t>(y + 4, 0, h - 1) * stride + x0 * bytes
                                          : nullptr;
                filterRow(bitmap->pixels + y * stride + x0 * bytes, window, tap.data(), sum32.data(), sum64.data(),
                          next);
                const int64_t done = rowsDone.fetch_add(1, std::memory_order_relaxed) + 1;
                if (me == 0)
                    SetProgress(int(done * progressRange / rows));
            }
        }
    }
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
