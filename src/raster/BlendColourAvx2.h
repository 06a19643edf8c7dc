// AVX2 form of Hue, Saturation, Color and Lightness sixteen pixels at a
// time, giving the bytes of BlendOne. The channels are held as 16-bit planes
// (sixteen values per instruction where float lanes hold eight), worked
// through the plane arithmetic of BlendPlanes.inc. Internal to the
// raster engine; callers check CpuHasAvx2() first.
#pragma once

#include "raster/BlendPlanesAvx2.h"

#if defined(LUMARBO_BLEND_AVX2)

#pragma GCC push_options
#pragma GCC target("avx2")

namespace blendkernels {

template <int Mode>
constexpr bool kColourSixteen = kHasSse2Colour<Mode>;

// Sixteen source pixels (two groups of eight, effective alphas a0 and a1)
// into sixteen destination pixels dv0, dv1 at d whose alpha is 255 (or
// protected; see planes16::ColourOverOpaque).
template <int Mode>
[[gnu::always_inline]] inline void ColourSixteenOpaque(uint8_t* d, __m256i sv0, __m256i sv1, __m256i dv0,
                                                       __m256i dv1, __m256i a0, __m256i a1)
{
    __m256i out0, out1;
    planes16::ColourOverOpaque<Mode>(ToPlanes(dv0, dv1), ToPlanes(sv0, sv1), dv0, dv1, a0, a1, out0, out1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), out0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 32), out1);
}

// The colour a mode mixes into sixteen destination pixels dv0, dv1 of any
// alpha from sixteen source pixels sv0, sv1 (kept with it), and the lanes
// a grey destination leaves alone.
struct ColourValues {
    __m256i r, g, b, keep, sv0, sv1;
};

template <int Mode>
[[gnu::always_inline]] inline void ColourSixteenValue(ColourValues& x, __m256i sv0, __m256i sv1, __m256i dv0,
                                                      __m256i dv1)
{
    using namespace planes16;
    const Planes D = ToPlanes(dv0, dv1), S = ToPlanes(sv0, sv1);
    x.keep = _mm256_setzero_si256();
    ColourValue<Mode>(D, S, x.keep, x.r, x.g, x.b);
    x.sv0 = sv0;
    x.sv1 = sv1;
}

// Lays the values r, g, b a mode mixes in over sixteen destination pixels
// dv0, dv1 at d (see planes16::Lay).
template <int Mode>
[[gnu::always_inline]] inline void LaySixteen(uint8_t* d, const Planes& D, const Planes& S, __m256i r, __m256i g,
                                              __m256i b, __m256i keep, __m256i sv0, __m256i sv1, __m256i dv0,
                                              __m256i dv1, __m256i a0, __m256i a1)
{
    __m256i out0, out1;
    planes16::Lay<Mode>(D, S, r, g, b, keep, sv0, sv1, dv0, dv1, a0, a1, out0, out1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), out0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 32), out1);
}

// Lays the values x over the pixels they were worked out for, at d.
template <int Mode>
[[gnu::always_inline]] inline void ColourSixteenCover(uint8_t* d, const ColourValues& x, __m256i sv0, __m256i sv1,
                                                      __m256i dv0, __m256i dv1, __m256i a0, __m256i a1)
{
    LaySixteen<Mode>(d, ToPlanes(dv0, dv1), ToPlanes(sv0, sv1), x.r, x.g, x.b, x.keep, sv0, sv1, dv0, dv1, a0, a1);
}

// Sixteen source pixels s (and mask bytes m, when HasMask) into sixteen
// destination pixels d through a mode's sixteen-pixel forms, each called
// with the two groups' destination and source pixels and effective alphas:
// opaque over opaque (or protected) destinations, any over the others.
// Clear groups have a shorter way of their own.
template <int Mode, bool Keep, bool HasMask, typename Opaque, typename Any>
[[gnu::always_inline]] inline void BlendSixteenPlanes(uint8_t* d, const uint8_t* s, const uint8_t* m, int opacity,
                                                      Opaque opaque, Any any)
{
    const __m256i sv0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    const __m256i sv1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 32));
    const __m256i a0 = NormalAlphaEight<HasMask>(sv0, m, opacity);
    const __m256i a1 = NormalAlphaEight<HasMask>(sv1, HasMask ? m + 8 : m, opacity);
    const __m256i some = _mm256_or_si256(a0, a1);
    if (_mm256_testz_si256(some, some))
        return;
    const __m256i dv0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    const __m256i dv1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 32));
    const __m256i alphaBytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    if (Keep || _mm256_testc_si256(_mm256_and_si256(dv0, dv1), alphaBytes)) {
        opaque(dv0, dv1, sv0, sv1, a0, a1);
        return;
    }
    if (_mm256_testz_si256(dv0, alphaBytes) || _mm256_testz_si256(dv1, alphaBytes)) {
        BlendEightAnyLoaded<Mode>(d, dv0, sv0, a0);
        BlendEightAnyLoaded<Mode>(d + 32, dv1, sv1, a1);
        return;
    }
    any(dv0, dv1, sv0, sv1, a0, a1);
}

// How many blocks of sixteen BlendColourRun takes at most.
constexpr int kColourRunBlocks = 8;

// The blocks over translucent pixels of a run of up to kColourRunBlocks
// blocks of sixteen: where each lies, and its source pixels and effective
// alphas as they were read (the source may lie in the destination's rows,
// which the blocks laid before it change).
struct ColourRunPending {
    alignas(64) __m256i source0[kColourRunBlocks];
    alignas(64) __m256i source1[kColourRunBlocks];
    alignas(64) __m256i alpha0[kColourRunBlocks];
    alignas(64) __m256i alpha1[kColourRunBlocks];
    uint8_t* at[kColourRunBlocks];
    int count = 0;
};

// Hue, Saturation, Color or Lightness for a run of blocks (1 to
// kColourRunBlocks) of sixteen source pixels s (and mask bytes m, when
// HasMask) into sixteen destination pixels d each, but for the blocks over
// translucent pixels, which are added to `pending`, and those over opaque
// ones when `opaque` is given, which are added to it.
template <int Mode, bool Keep, bool HasMask>
[[gnu::always_inline]] inline void SortColourRun(ColourRunPending& pending, ColourRunPending* opaque, uint8_t* d,
                                                 const uint8_t* s, const uint8_t* m, int opacity, int blocks)
{
    auto add = [](ColourRunPending& to, uint8_t* at, __m256i sv0, __m256i sv1, __m256i a0, __m256i a1)
                   __attribute__((always_inline)) {
                       const int k = to.count++;
                       to.source0[k] = sv0;
                       to.source1[k] = sv1;
                       to.alpha0[k] = a0;
                       to.alpha1[k] = a1;
                       to.at[k] = at;
                   };
    for (int j = 0; j < blocks; ++j) {
        uint8_t* dj = d + 64 * j;
        BlendSixteenPlanes<Mode, Keep, HasMask>(
            dj, s + 64 * j, HasMask ? m + 16 * j : m, opacity,
            [&](__m256i dv0, __m256i dv1, __m256i sv0, __m256i sv1, __m256i a0, __m256i a1)
                __attribute__((always_inline)) {
                    if (opaque)
                        add(*opaque, dj, sv0, sv1, a0, a1);
                    else
                        ColourSixteenOpaque<Mode>(dj, sv0, sv1, dv0, dv1, a0, a1);
                },
            [&](__m256i, __m256i, __m256i sv0, __m256i sv1, __m256i a0, __m256i a1)
                __attribute__((always_inline)) { add(pending, dj, sv0, sv1, a0, a1); });
    }
}

// The value and cover of pending block k through the sixteen-pixel form.
template <int Mode>
[[gnu::always_inline]] inline void ColourSixteenValue(ColourValues& x, const ColourRunPending& pending, int k)
{
    const uint8_t* dk = pending.at[k];
    ColourSixteenValue<Mode>(x, pending.source0[k], pending.source1[k],
                             _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dk)),
                             _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dk + 32)));
}

template <int Mode>
[[gnu::always_inline]] inline void ColourSixteenCover(const ColourValues& x, const ColourRunPending& pending, int k)
{
    uint8_t* dk = pending.at[k];
    ColourSixteenCover<Mode>(dk, x, x.sv0, x.sv1, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dk)),
                             _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dk + 32)), pending.alpha0[k],
                             pending.alpha1[k]);
}

// Hue, Saturation, Color or Lightness for a run of blocks (1 to
// kColourRunBlocks) of sixteen pixels. Over translucent pixels the colour
// values of the whole run come first and their covers after: each block's
// chain of dependent steps is long, and a run of independent halves lets
// the processor overlap them. Each block's destination is still in the
// first level of cache for its cover, and no other block writes it.
template <int Mode, bool Keep, bool HasMask>
[[gnu::always_inline]] inline void BlendColourRun(uint8_t* d, const uint8_t* s, const uint8_t* m, int opacity,
                                                  int blocks)
{
    ColourRunPending pending;
    SortColourRun<Mode, Keep, HasMask>(pending, nullptr, d, s, m, opacity, blocks);
    ColourValues values[kColourRunBlocks];
    for (int k = 0; k < pending.count; ++k)
        ColourSixteenValue<Mode>(values[k], pending, k);
    for (int k = 0; k < pending.count; ++k)
        ColourSixteenCover<Mode>(values[k], pending, k);
}

}  // namespace blendkernels

#pragma GCC pop_options

#else
namespace blendkernels {
template <int Mode>
constexpr bool kColourSixteen = false;
}
#endif
