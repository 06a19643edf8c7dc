#include "raster/RowsOnWhite.h"

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include "raster/CpuFeatures.h"

namespace {

// Both rows are written pixel by pixel as the Normal blend kernels write
// them (integer division by 255 truncating):
//   a = opacity x alpha / 255 (alpha itself at full opacity);
//   over opaque white each colour becomes (s a + 255 (255 - a)) / 255, which
//   is 255 - (a (255 - s) + 254) / 255, and the pixel stays opaque;
//   over clear white the pixel keeps its colour with alpha a, and stays
//   clear white where a is 0.
// In 16-bit lanes x / 255 is (x + 1 + ((x + 1) >> 8)) >> 8 for x up to
// 255 x 255 + 254.

void FlattenTail(uint8_t* out, const uint8_t* s, int count, uint32_t opacity)
{
    for (int x = 0; x < count; ++x, s += 4, out += 4) {
        const uint32_t a = opacity * s[3] / 255;
        const uint32_t w = 255 * (255 - a);
        out[0] = uint8_t((s[0] * a + w) / 255);
        out[1] = uint8_t((s[1] * a + w) / 255);
        out[2] = uint8_t((s[2] * a + w) / 255);
        out[3] = 255;
    }
}

void ClearTail(uint8_t* out, const uint8_t* s, int count, uint32_t opacity)
{
    for (int x = 0; x < count; ++x, s += 4, out += 4) {
        const uint32_t a = opacity * s[3] / 255;
        out[0] = a ? s[0] : 255;
        out[1] = a ? s[1] : 255;
        out[2] = a ? s[2] : 255;
        out[3] = uint8_t(a);
    }
}

#if defined(__SSE2__)
#define LUMARBO_COPY_SIMD 1

// One body for 128- and 256-bit registers: V names the register type and
// the intrinsics come in through the Ops structure.
struct Sse2Ops {
    using V = __m128i;
    static V Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
    static void Store(uint8_t* p, V v) { _mm_storeu_si128(reinterpret_cast<V*>(p), v); }
    static V Zero() { return _mm_setzero_si128(); }
    static V Set16(int v) { return _mm_set1_epi16(int16_t(v)); }
    static V Set32(uint32_t v) { return _mm_set1_epi32(int32_t(v)); }
    static V Lo(V p) { return _mm_unpacklo_epi8(p, Zero()); }
    static V Hi(V p) { return _mm_unpackhi_epi8(p, Zero()); }
    static V Pack(V a, V b) { return _mm_packus_epi16(a, b); }
    static V Add(V a, V b) { return _mm_add_epi16(a, b); }
    static V Sub(V a, V b) { return _mm_sub_epi16(a, b); }
    static V Mul(V a, V b) { return _mm_mullo_epi16(a, b); }
    static V Shr8(V a) { return _mm_srli_epi16(a, 8); }
    static V Xor(V a, V b) { return _mm_xor_si128(a, b); }
    static V Or(V a, V b) { return _mm_or_si128(a, b); }
    static V And(V a, V b) { return _mm_and_si128(a, b); }
    static V AndNot(V a, V b) { return _mm_andnot_si128(a, b); }
    static V Eq32(V a, V b) { return _mm_cmpeq_epi32(a, b); }
    static V Alphas(V p) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(p, 0xFF), 0xFF); }
};

namespace sse2rows {
#include "raster/RowsOnWhite.inc"
}  // namespace sse2rows

#if defined(__GNUC__) && defined(__x86_64__)
#define LUMARBO_COPY_AVX2 1
#pragma GCC push_options
#pragma GCC target("avx2")
struct Avx2Ops {
    using V = __m256i;
    static V Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
    static void Store(uint8_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
    static V Zero() { return _mm256_setzero_si256(); }
    static V Set16(int v) { return _mm256_set1_epi16(int16_t(v)); }
    static V Set32(uint32_t v) { return _mm256_set1_epi32(int32_t(v)); }
    // Within each 128-bit half, as the packing undoes it.
    static V Lo(V p) { return _mm256_unpacklo_epi8(p, Zero()); }
    static V Hi(V p) { return _mm256_unpackhi_epi8(p, Zero()); }
    static V Pack(V a, V b) { return _mm256_packus_epi16(a, b); }
    static V Add(V a, V b) { return _mm256_add_epi16(a, b); }
    static V Sub(V a, V b) { return _mm256_sub_epi16(a, b); }
    static V Mul(V a, V b) { return _mm256_mullo_epi16(a, b); }
    static V Shr8(V a) { return _mm256_srli_epi16(a, 8); }
    static V Xor(V a, V b) { return _mm256_xor_si256(a, b); }
    static V Or(V a, V b) { return _mm256_or_si256(a, b); }
    static V And(V a, V b) { return _mm256_and_si256(a, b); }
    static V AndNot(V a, V b) { return _mm256_andnot_si256(a, b); }
    static V Eq32(V a, V b) { return _mm256_cmpeq_epi32(a, b); }
    static V Alphas(V p) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(p, 0xFF), 0xFF); }
};

namespace avx2rows {
#include "raster/RowsOnWhite.inc"
}  // namespace avx2rows

int FlattenAvx2(uint8_t* out, const uint8_t* s, int width, uint32_t opacity)
{
    return avx2rows::FlattenSimd<Avx2Ops>(out, s, width, opacity);
}

int ClearAvx2(uint8_t* out, const uint8_t* s, int width, uint32_t opacity)
{
    return avx2rows::ClearSimd<Avx2Ops>(out, s, width, opacity);
}
#pragma GCC pop_options

#endif
#endif

}  // namespace

void FlattenRowOnWhite(uint8_t* out, const uint8_t* s, int width, uint32_t opacity)
{
    int x = 0;
#if defined(LUMARBO_COPY_AVX2)
    if (rastercpu::HasAvx2())
        x = FlattenAvx2(out, s, width, opacity);
#endif
#if defined(LUMARBO_COPY_SIMD)
    x += sse2rows::FlattenSimd<Sse2Ops>(out + ptrdiff_t(x) * 4, s + ptrdiff_t(x) * 4, width - x, opacity);
#endif
    FlattenTail(out + ptrdiff_t(x) * 4, s + ptrdiff_t(x) * 4, width - x, opacity);
}

void RowOnClearWhite(uint8_t* out, const uint8_t* s, int width, uint32_t opacity)
{
    int x = 0;
#if defined(LUMARBO_COPY_AVX2)
    if (rastercpu::HasAvx2())
        x = ClearAvx2(out, s, width, opacity);
#endif
#if defined(LUMARBO_COPY_SIMD)
    x += sse2rows::ClearSimd<Sse2Ops>(out + ptrdiff_t(x) * 4, s + ptrdiff_t(x) * 4, width - x, opacity);
#endif
    ClearTail(out + ptrdiff_t(x) * 4, s + ptrdiff_t(x) * 4, width - x, opacity);
}

