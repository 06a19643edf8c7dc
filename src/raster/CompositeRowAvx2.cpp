#include "raster/CompositeRowAvx2.h"

#if defined(LUMARBO_COMPOSITE_AVX2)

#include <immintrin.h>

#include <cstring>

// No FMA: products and sums are rounded one at a time, as the error bound
// below assumes.
#pragma GCC push_options
#pragma GCC target("avx2")

namespace {

// Each byte is found by scaling its value x + 0.5 (for the alpha: 255 * r)
// by 2048 and adding 2^23, where a float's last place is 1: the sum's bits
// hold an integer q, the byte is q >> 11 and the low 11 bits tell how far the
// value lies from the byte's ends. The float lanes keep within 2.5e-4 of the
// exact value, half a unit of q (a dozen roundings of at most 2^-24 each: e,
// 1 - e, a and the quotient only move the weights of a mix of d and s,
// which moves the result by at most 255 times their error), and q rounds by
// another half unit. So where q's low bits are at least 2 from a byte's end
// the exact value lies inside that byte by far more than the double form's
// error, and the double form truncates to the same byte. Pixels nearer an end
// are done by the double form itself.
constexpr int kScaleBits = 11;
constexpr int kScaleInt = 1 << kScaleBits;
constexpr float kScale = kScaleInt;
constexpr float kMagic = 8388608.0f;  // 2^23

// The float's bits, 0x4B000000 + q, for q = scaled + offset rounded.
inline __m256i Quantise(__m256 scaled, float offset = 0)
{
    return _mm256_castps_si256(_mm256_add_ps(scaled, _mm256_set1_ps(kMagic + offset)));
}

// Non-zero where q is at least 2 from both ends of its byte.
inline __m256i Clearance(__m256i q)
{
    return _mm256_and_si256(_mm256_add_epi32(q, _mm256_set1_epi32(2)), _mm256_set1_epi32(kScaleInt - 4));
}

inline __m256i Decided(__m256i clearance)
{
    return _mm256_xor_si256(_mm256_cmpeq_epi32(clearance, _mm256_setzero_si256()), _mm256_set1_epi32(-1));
}

// Byte c of every pixel, alone in its lane.
inline __m256i ChannelOf(__m256i px, int c)
{
    if (c == 0)
        return _mm256_and_si256(px, _mm256_set1_epi32(0xFF));
    const char z = -1;
    return _mm256_shuffle_epi8(px, _mm256_setr_epi8(char(c), z, z, z, char(4 + c), z, z, z, char(8 + c), z, z, z,
                                                    char(12 + c), z, z, z, char(c), z, z, z, char(4 + c), z, z, z,
                                                    char(8 + c), z, z, z, char(12 + c), z, z, z));
}

inline __m256i Masks(const uint8_t* m)
{
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(m)));
}

inline bool All(__m256i lanes)
{
    return _mm256_testc_si256(lanes, _mm256_set1_epi32(-1));
}

// Colour bytes d + (s - d) * share + 0.5 (share scaled by 2048) for the three
// channels, and the least clearance of the three. The d + 0.5 part goes
// straight into the bits of 2^23 + 2048 * (d + 0.5), exactly.
inline __m256i MixColours(__m256i dv, __m256i sv, __m256 share, __m256i& clearance)
{
    __m256i mixed[3];
    clearance = _mm256_set1_epi32(-1);
    for (int c = 0; c < 3; ++c) {
        const __m256i dc = ChannelOf(dv, c), sc = ChannelOf(sv, c);
        const __m256 base = _mm256_castsi256_ps(
            _mm256_or_si256(_mm256_slli_epi32(dc, kScaleBits), _mm256_set1_epi32(0x4B000000 + kScaleInt / 2)));
        const __m256i q = _mm256_castps_si256(
            _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(sc, dc)), share), base));
        clearance = _mm256_min_epu32(clearance, Clearance(q));
        mixed[c] = q;
    }
    // Bits 11..18 of each q into bytes 0, 1 and 2; byte 3 is left 0.
    const __m256i low = _mm256_blendv_epi8(_mm256_srli_epi32(mixed[0], kScaleBits),
                                           _mm256_srli_epi32(mixed[1], kScaleBits - 8), _mm256_set1_epi32(0xFF00));
    return _mm256_blendv_epi8(low, _mm256_slli_epi32(mixed[2], 16 - kScaleBits), _mm256_set1_epi32(0xFF0000));
}

// trunc(255 * r) limited to 255, the new alpha, by the double form's own
// steps for eight pixels of weight numerators n, source alphas S and
// destination alphas A: for the pixels whose 255 * r is too near an integer
// for the float lanes, as it is exactly whenever the weights make it whole.
// Divisions give the same correctly rounded quotients as the tables. Kept out
// of line: it is rare, and inlined it crowds the registers of the common path.
__attribute__((noinline)) __m256i ExactAlphas(__m256 n, __m256i S, __m256i A, double denominator)
{
    const __m256d one = _mm256_set1_pd(1.0), full = _mm256_set1_pd(255.0);
    __m128i half[2];
    for (int h = 0; h < 2; ++h) {
        const __m128 nh = h ? _mm256_extractf128_ps(n, 1) : _mm256_castps256_ps128(n);
        const __m128i sh = h ? _mm256_extracti128_si256(S, 1) : _mm256_castsi256_si128(S);
        const __m128i ah = h ? _mm256_extracti128_si256(A, 1) : _mm256_castsi256_si128(A);
        const __m256d w = _mm256_div_pd(_mm256_cvtps_pd(nh), _mm256_set1_pd(denominator));
        const __m256d e = _mm256_mul_pd(w, _mm256_div_pd(_mm256_cvtepi32_pd(sh), full));
        const __m256d a = _mm256_div_pd(_mm256_cvtepi32_pd(ah), full);
        const __m256d r = _mm256_add_pd(a, _mm256_mul_pd(e, _mm256_sub_pd(one, a)));
        half[h] = _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_mul_pd(full, r), full));
    }
    return _mm256_slli_epi32(_mm256_set_m128i(half[1], half[0]), 24);
}

// Weight numerators opacity * m (* m2) are exact in float (below 2^24).
template <bool Keep, bool Mask1, bool Two>
void Row(uint8_t* d, const uint8_t* s, const uint8_t* m1, const uint8_t* m2, int width, int opacity,
         const UnitTable& unit)
{
    constexpr int kDenominator = Two ? kTwoMasksWeightDenominator : kOneMaskWeightDenominator;
    if (opacity == 0)
        return;
    const __m256 opf = _mm256_set1_ps(static_cast<float>(opacity));
    const __m256 unitWeight = _mm256_set1_ps(static_cast<float>(1.0 / (255.0 * kDenominator)));
    const __m256 one = _mm256_set1_ps(1.0f), scale = _mm256_set1_ps(kScale);
    const __m256i zero = _mm256_setzero_si256(), ones = _mm256_set1_epi32(-1);
    const __m256i byte255 = _mm256_set1_epi32(255), alphaBits = _mm256_set1_epi32(int32_t(0xFF000000u));
    int x = 0;
    // Lanes of full weight, looked up only where a whole alpha needs them.
    auto fullWeight = [&]() {
        if (opacity != 255)
            return zero;
        if constexpr (!Mask1)
            return ones;
        __m256i m = Masks(m1 + x);
        if constexpr (Two)
            m = _mm256_and_si256(m, Masks(m2 + x));
        return _mm256_cmpeq_epi32(m, byte255);
    };
    for (; x + 8 <= width; x += 8, d += 32, s += 32) {
        // Weight numerator, and the lanes of weight 0.
        __m256 n = _mm256_mul_ps(opf, _mm256_set1_ps(255.0f));
        __m256i weightless = zero;
        if constexpr (Mask1) {
            const __m256i m = Masks(m1 + x);
            n = _mm256_mul_ps(opf, _mm256_cvtepi32_ps(m));
            weightless = _mm256_cmpeq_epi32(m, zero);
            if constexpr (Two) {
                const __m256i mb = Masks(m2 + x);
                n = _mm256_mul_ps(n, _mm256_cvtepi32_ps(mb));
                weightless = _mm256_or_si256(weightless, _mm256_cmpeq_epi32(mb, zero));
            }
        }
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        const __m256i S = _mm256_srli_epi32(sv, 24), A = _mm256_srli_epi32(dv, 24);
        const __m256i clearSource = _mm256_cmpeq_epi32(S, zero);
        // Pixels of weight 0 keep their bytes, and so do those under a clear
        // source (e = 0): r = a leaves colour and alpha as they are, but for
        // an empty pixel without keepAlpha (r = 0), whose colour becomes 0.
        const __m256i emptyDst = Keep ? zero : _mm256_cmpeq_epi32(A, zero);
        const __m256i leave = _mm256_or_si256(weightless, _mm256_andnot_si256(emptyDst, clearSource));
        if (All(leave))
            continue;
        const __m256i zeroed = _mm256_and_si256(emptyDst, clearSource);
        const __m256i settled = _mm256_or_si256(leave, zeroed);
        // e = n * S / (255 * D), the source's share before the destination alpha.
        const __m256 e = _mm256_mul_ps(n, _mm256_mul_ps(_mm256_cvtepi32_ps(S), unitWeight));
        __m256i out, decided, clearance;
        if (Keep || All(_mm256_cmpeq_epi32(A, byte255))) {
            // Protected, or opaque where the general formula is this one
            // exactly and alpha stays: d + (s - d) * e.
            out = _mm256_or_si256(MixColours(dv, sv, _mm256_mul_ps(e, scale), clearance), _mm256_and_si256(dv, alphaBits));
            decided = Decided(clearance);
        } else if (_mm256_testz_si256(dv, alphaBits)) {
            // Empty: r = e, so the colour is the source's exactly and the
            // alpha is trunc(255 * e), n * S / D.
            decided = ones;
            const __m256i q = Quantise(_mm256_mul_ps(e, _mm256_set1_ps(255.0f * kScale)));
            __m256i alpha = _mm256_slli_epi32(q, 24 - kScaleBits);
            __m256i alphaDecided = _mm256_or_si256(settled, Decided(Clearance(q)));
            if (!All(alphaDecided)) {
                // Full weight makes it S exactly.
                const __m256i full = fullWeight();
                alpha = _mm256_blendv_epi8(alpha, _mm256_slli_epi32(S, 24), full);
                alphaDecided = _mm256_or_si256(alphaDecided, full);
                if constexpr (!Two) {
                    // An opaque source makes it n / 255, whose double form is
                    // exact where it is whole: the nearest integer.
                    const __m256i opaqueSource = _mm256_andnot_si256(alphaDecided, _mm256_cmpeq_epi32(S, byte255));
                    alpha = _mm256_blendv_epi8(
                        alpha, _mm256_slli_epi32(_mm256_add_epi32(q, _mm256_set1_epi32(kScaleInt / 2)), 24 - kScaleBits),
                        opaqueSource);
                    alphaDecided = _mm256_or_si256(alphaDecided, opaqueSource);
                }
                if (!All(alphaDecided))
                    alpha = _mm256_blendv_epi8(ExactAlphas(n, S, A, kDenominator), alpha, alphaDecided);
            }
            out = _mm256_or_si256(_mm256_andnot_si256(alphaBits, sv), _mm256_and_si256(alpha, alphaBits));
        } else {
            // The source's share e over r = a * (1 - e) + e; opaque pixels
            // (a = 1) get the protected mix and keep their alpha.
            const __m256 a = _mm256_mul_ps(_mm256_cvtepi32_ps(A), _mm256_set1_ps(1.0f / 255.0f));
            const __m256 r = _mm256_add_ps(_mm256_mul_ps(a, _mm256_sub_ps(one, e)), e);
            out = MixColours(dv, sv, _mm256_div_ps(_mm256_mul_ps(e, scale), r), clearance);
            // A pixel whose alpha is undecided is done whole by the double
            // form, with its colour.
            const __m256i q = Quantise(_mm256_mul_ps(r, _mm256_set1_ps(255.0f * kScale)));
            const __m256i opaque = _mm256_cmpeq_epi32(A, byte255);
            decided = Decided(_mm256_min_epu32(clearance, _mm256_or_si256(Clearance(q), opaque)));
            // The new alpha is never below the old one; opaque pixels keep 255.
            const __m256i alpha = _mm256_and_si256(_mm256_slli_epi32(q, 24 - kScaleBits), alphaBits);
            out = _mm256_or_si256(out, _mm256_max_epu32(alpha, _mm256_and_si256(dv, alphaBits)));
            if (opacity == 255) {
                // Full weight of an opaque source (e = 1, r = 1) or over an
                // empty pixel (r = e) gives the source pixel exactly, where
                // the alpha is whole.
                const __m256i copy =
                    _mm256_and_si256(fullWeight(), _mm256_or_si256(emptyDst, _mm256_cmpeq_epi32(S, byte255)));
                out = _mm256_blendv_epi8(out, sv, copy);
                decided = _mm256_or_si256(decided, copy);
            }
        }
        out = _mm256_andnot_si256(zeroed, out);
        out = _mm256_blendv_epi8(out, dv, leave);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), out);
        if (int redo = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_andnot_si256(_mm256_or_si256(settled, decided), ones)))) {
            alignas(32) uint8_t before[32];
            _mm256_store_si256(reinterpret_cast<__m256i*>(before), dv);
            for (; redo; redo &= redo - 1) {
                const int k = __builtin_ctz(redo);
                const int numerator = opacity * (Mask1 ? m1[x + k] : 255) * (Two ? m2[x + k] : 1);
                std::memcpy(d + 4 * k, before + 4 * k, 4);
                CompositeOnePixel(d + 4 * k, s + 4 * k, static_cast<double>(numerator) / kDenominator, Keep, unit);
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
