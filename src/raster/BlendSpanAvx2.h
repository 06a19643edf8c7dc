// AVX2 form of the slowest blend modes (the colour modes and those that
// divide per channel) for eight pixels at a time over
// opaque (or protected) destinations, the same formulas as the four-pixel
// SSE2 form. Functions here are compiled for AVX2 whatever the build's
// baseline; callers check CpuHasAvx2() first. Internal to the raster engine.
#pragma once

#include <cstdint>
#include <cstring>

#include "raster/BlendSpanSse2.h"
#include "raster/CpuFeatures.h"

#if defined(LUMARBO_BLEND_SSE2) && defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define LUMARBO_BLEND_AVX2 1

namespace blendkernels {

inline bool& CpuHasAvx2()
{
    return rastercpu::HasAvx2();
}

template <int Mode>
constexpr bool kHasAvx2Span = kHasSse2Colour<Mode> || Mode == kBlendDodge || Mode == kBlendBurn
                             || Mode == kBlendSoftLight;

}  // namespace blendkernels

#pragma GCC push_options
#pragma GCC target("avx2")

namespace blendkernels {

namespace lanes8 {
using VF = float __attribute__((vector_size(32)));
using VI = int32_t __attribute__((vector_size(32)));
constexpr int kLanes = 8;
[[gnu::always_inline]] inline VF Trunc(VF v)
{
    return reinterpret_cast<VF>(_mm256_round_ps(reinterpret_cast<__m256>(v), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
}
#include "raster/BlendLanes.inc"
}  // namespace lanes8

// True when all eight destination alphas are 255.
inline bool EightOpaque(const uint8_t* d)
{
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    const __m256i ones = _mm256_cmpeq_epi32(dv, dv);
    return _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_or_si256(dv, _mm256_srli_epi32(ones, 8)), ones)) == -1;
}

// Blends eight source pixels s (and mask bytes m, when HasMask) into eight
// destination pixels whose alpha is 255 (or protected).
template <int Mode, bool HasMask>
inline void BlendEightOpaque(uint8_t* d, const uint8_t* s, const uint8_t* m, int opacity)
{
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    // Effective alpha per pixel: opacity * A / 255 (* mask / 255); x / 255
    // is (x * 0x8081) >> 23 for x below 2^16.
    const __m256i div255 = _mm256_set1_epi16(static_cast<short>(0x8081));
    __m256i a32 = _mm256_srli_epi16(
        _mm256_mulhi_epu16(_mm256_mullo_epi16(_mm256_srli_epi32(sv, 24), _mm256_set1_epi32(opacity)), div255), 7);
    if constexpr (HasMask) {
        const __m256i m32 = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(m)));
        a32 = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_mullo_epi16(a32, m32), div255), 7);
    }
    // Pixels with effective alpha 0 are left alone.
    if (_mm256_testz_si256(a32, a32))
        return;
    if constexpr (kHasSse2Colour<Mode>)
        lanes8::BlendColourOpaque<Mode>(d, reinterpret_cast<lanes8::VI>(sv), reinterpret_cast<lanes8::VI>(a32));
    else
        lanes8::BlendDivideOpaque<Mode>(d, reinterpret_cast<lanes8::VI>(sv), reinterpret_cast<lanes8::VI>(a32));
}

}  // namespace blendkernels

#pragma GCC pop_options

#else
namespace blendkernels {
template <int Mode>
constexpr bool kHasAvx2Span = false;
}
#endif
