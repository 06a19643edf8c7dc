#include "raster/CompositeRowAvx2.h"

#if defined(LUMARBO_COMPOSITE_AVX2)

#include <immintrin.h>

#include <cstring>

// No FMA: products and sums are rounded one at a time, as the error bound
// below assumes.
#pragma GCC push_options
#pragma GCC target("avx2")

namespace {

// The float lanes below stay within 2e-4 of the exact quotients (about 11
// float roundings of at most 255 * 2^-24 each: e, 1 - e, a and their
// products only move the weights of a mix of d and s, whose result they
// cannot move by more than 255 times their own error). A byte is decided in
// float when x + 0.5 (the alpha: 255 * r) is more than this from every
// integer; the double form, far closer still, then truncates to the same
// byte. Lanes nearer a boundary are done by the double form itself.
constexpr float kMargin = 1.0f / 1024;

inline __m256i Channel(__m256i px, int shift)
{
    return _mm256_and_si256(_mm256_srli_epi32(px, shift), _mm256_set1_epi32(0xFF));
}

inline __m256i Masks(const uint8_t* m)
{
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(m)));
}

// trunc(255 * r) limited to 255, the new alpha, by the double form's own
// steps for eight pixels of weight numerators n, source alphas S and
// destination alphas A: for the pixels whose 255 * r is too near an integer
// for the float lanes, as it is exactly whenever the weights make it whole.
inline __m256i ExactAlphas(__m256i n, __m256i S, __m256i A, double denominator, const UnitTable& unit)
{
    const __m256d one = _mm256_set1_pd(1.0), full = _mm256_set1_pd(255.0);
    __m128i half[2];
    for (int h = 0; h < 2; ++h) {
        const __m128i nh = h ? _mm256_extracti128_si256(n, 1) : _mm256_castsi256_si128(n);
        const __m128i sh = h ? _mm256_extracti128_si256(S, 1) : _mm256_castsi256_si128(S);
        const __m128i ah = h ? _mm256_extracti128_si256(A, 1) : _mm256_castsi256_si128(A);
        const __m256d w = _mm256_div_pd(_mm256_cvtepi32_pd(nh), _mm256_set1_pd(denominator));
        const __m256d e = _mm256_mul_pd(w, _mm256_i32gather_pd(unit.v, sh, 8));
        const __m256d a = _mm256_i32gather_pd(unit.v, ah, 8);
        const __m256d r = _mm256_add_pd(a, _mm256_mul_pd(e, _mm256_sub_pd(one, a)));
        half[h] = _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_mul_pd(full, r), full));
    }
    return _mm256_set_m128i(half[1], half[0]);
}

// Weight numerators are exact in int32 and in float (below 2^24).
template <bool Keep, bool Mask1, bool Two>
void Row(uint8_t* d, const uint8_t* s, const uint8_t* m1, const uint8_t* m2, int width, int opacity,
         const UnitTable& unit)
{
    constexpr int kDenominator = Two ? kTwoMasksWeightDenominator : kOneMaskWeightDenominator;
    const __m256 eScale = _mm256_set1_ps(static_cast<float>(1.0 / (255.0 * kDenominator)));
    const __m256 one = _mm256_set1_ps(1.0f), inv255 = _mm256_set1_ps(1.0f / 255.0f);
    const __m256 halfLow = _mm256_set1_ps(0.5f - kMargin), halfHigh = _mm256_set1_ps(0.5f + kMargin);
    const __m256 margin = _mm256_set1_ps(kMargin), full255 = _mm256_set1_ps(255.0f);
    const __m256i zero = _mm256_setzero_si256(), ones = _mm256_set1_epi32(-1);
    const __m256i byte255 = _mm256_set1_epi32(255), alphaBits = _mm256_set1_epi32(int32_t(0xFF000000u));
    const __m256i opv = _mm256_set1_epi32(opacity), fullWeight = _mm256_set1_epi32(kDenominator);
    int x = 0;
    for (; x + 8 <= width; x += 8, d += 32, s += 32) {
        __m256i n = _mm256_mullo_epi32(Mask1 ? Masks(m1 + x) : byte255, opv);
        if constexpr (Two)
            n = _mm256_mullo_epi32(n, Masks(m2 + x));
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        const __m256i S = _mm256_srli_epi32(sv, 24), A = _mm256_srli_epi32(dv, 24);
        const __m256i clearSource = _mm256_cmpeq_epi32(S, zero);
        // Pixels of weight 0 keep their bytes, and so do those under a clear
        // source (e = 0): r = a leaves colour and alpha as they are, but for
        // an empty pixel without keepAlpha (r = 0), whose colour becomes 0.
        const __m256i emptyDst = Keep ? zero : _mm256_cmpeq_epi32(A, zero);
        const __m256i leave = _mm256_or_si256(_mm256_cmpeq_epi32(n, zero), _mm256_andnot_si256(emptyDst, clearSource));
        if (_mm256_testc_si256(leave, ones))
            continue;
        // Opaque destinations mix by the protected formula, alpha left.
        const __m256i guarded = Keep ? ones : _mm256_cmpeq_epi32(A, byte255);

        const __m256 e = _mm256_mul_ps(_mm256_cvtepi32_ps(n), _mm256_mul_ps(_mm256_cvtepi32_ps(S), eScale));
        const __m256 f = _mm256_sub_ps(one, e);
        // The destination's share d * a * f over r = a * f + e; a = 1 makes it
        // the protected d * f + s * e.
        __m256 p = f, reciprocal = one, r = one;
        if constexpr (!Keep) {
            const __m256 a = _mm256_blendv_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(A), inv255), one,
                                              _mm256_castsi256_ps(guarded));
            p = _mm256_mul_ps(a, f);
            r = _mm256_add_ps(p, e);
            reciprocal = _mm256_div_ps(one, r);
        }
        __m256i out = zero, decided = ones;
        for (int c = 0; c < 3; ++c) {
            __m256 mix = _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(Channel(dv, 8 * c)), p),
                                       _mm256_mul_ps(_mm256_cvtepi32_ps(Channel(sv, 8 * c)), e));
            if constexpr (!Keep)
                mix = _mm256_mul_ps(mix, reciprocal);
            const __m256i low = _mm256_cvttps_epi32(_mm256_add_ps(mix, halfLow));
            const __m256i high = _mm256_cvttps_epi32(_mm256_add_ps(mix, halfHigh));
            decided = _mm256_and_si256(decided, _mm256_cmpeq_epi32(low, high));
            out = _mm256_or_si256(out, _mm256_slli_epi32(low, 8 * c));
        }
        __m256i copySource = zero, zeroed = zero;
        if constexpr (Keep) {
            out = _mm256_or_si256(out, _mm256_and_si256(dv, alphaBits));
        } else {
            // Where the double form is exact without any rounding to decide:
            // full weight over an empty pixel (r = e) or of an opaque source
            // (e = 1, r = 1) gives the source pixel; a clear source over an
            // empty pixel gives 0.
            copySource = _mm256_and_si256(_mm256_cmpeq_epi32(n, fullWeight),
                                          _mm256_or_si256(emptyDst, _mm256_cmpeq_epi32(S, byte255)));
            zeroed = _mm256_and_si256(emptyDst, clearSource);
            const __m256i settled = _mm256_or_si256(_mm256_or_si256(leave, copySource), _mm256_or_si256(zeroed, guarded));
            const __m256 na = _mm256_mul_ps(r, full255);
            __m256i low = _mm256_cvttps_epi32(_mm256_sub_ps(na, margin));
            const __m256i high = _mm256_cvttps_epi32(_mm256_add_ps(na, margin));
            const __m256i alphaDecided = _mm256_or_si256(settled, _mm256_cmpeq_epi32(low, high));
            if (!_mm256_testc_si256(alphaDecided, ones))
                low = _mm256_blendv_epi8(ExactAlphas(n, S, A, kDenominator, unit), low, alphaDecided);
            out = _mm256_or_si256(out, _mm256_blendv_epi8(_mm256_slli_epi32(low, 24), _mm256_and_si256(dv, alphaBits),
                                                          guarded));
            out = _mm256_blendv_epi8(out, sv, copySource);
            out = _mm256_andnot_si256(zeroed, out);
        }
        out = _mm256_blendv_epi8(out, dv, leave);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), out);
        const __m256i undecided =
            _mm256_andnot_si256(_mm256_or_si256(_mm256_or_si256(leave, copySource), _mm256_or_si256(zeroed, decided)),
                                ones);
        if (int redo = _mm256_movemask_ps(_mm256_castsi256_ps(undecided))) {
            alignas(32) uint8_t before[32];
            alignas(32) int32_t numerators[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(before), dv);
            _mm256_store_si256(reinterpret_cast<__m256i*>(numerators), n);
            for (; redo; redo &= redo - 1) {
                const int k = __builtin_ctz(redo);
                std::memcpy(d + 4 * k, before + 4 * k, 4);
                CompositeOnePixel(d + 4 * k, s + 4 * k, static_cast<double>(numerators[k]) / kDenominator, Keep, unit);
            }
        }
    }
    for (; x < width; ++x, d += 4, s += 4) {
        const int n = opacity * (Mask1 ? m1[x] : 255) * (Two ? m2[x] : 1);
        if (n != 0)
            CompositeOnePixel(d, s, static_cast<double>(n) / kDenominator, Keep, unit);
    }
}

template <bool Keep>
void RowMasks(uint8_t* d, const uint8_t* s, const uint8_t* m1, const uint8_t* m2, int width, int opacity,
              const UnitTable& unit)
{
    if (m2)
        Row<Keep, true, true>(d, s, m1, m2, width, opacity, unit);
    else if (m1)
        Row<Keep, true, false>(d, s, m1, m2, width, opacity, unit);
    else
        Row<Keep, false, false>(d, s, m1, m2, width, opacity, unit);
}

}  // namespace

void CompositeRow32Avx2(uint8_t* d, const uint8_t* s, const uint8_t* mask1, const uint8_t* mask2, int width,
                        int opacity, bool keep, const UnitTable& unit)
{
    if (keep)
        RowMasks<true>(d, s, mask1, mask2, width, opacity, unit);
    else
        RowMasks<false>(d, s, mask1, mask2, width, opacity, unit);
}

#pragma GCC pop_options

#endif
