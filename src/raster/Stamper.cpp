/*
 * Paints strokes by pressing a brush tip onto a target at regular spacing. MoveTo sets the last
 * position and, except when smudging, places a first stamp; LineTo walks on from there and hands
 * each step to StampAt, which derived stampers replace to clone, erase or smudge. A stamp's
 * rectangle is cut to the target and the mapped selection, then shifted into tip and selection
 * coordinates so that the masks line up. A stroke needs MoveTo before LineTo, since position and
 * stamp count carry over between calls. Plain painting of 32-bit targets has vector routines that
 * must match the scalar results.
 */
#include "raster/Stamper.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "raster/Composite.h"
#include "raster/CpuFeatures.h"
#include "raster/KernelWindow.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

// Right and bottom are exclusive, so rectangles that merely touch share no pixel. Such a result
// becomes all zeros, which keeps inverted rectangles out of later shifts and clips.
RasterRect Intersect(const RasterRect& a, const RasterRect& b)
{
    RasterRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top)
        return RasterRect{};
    return r;
}

bool IsEmpty(const RasterRect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

RasterRect Offset(const RasterRect& r, int32_t dx, int32_t dy)
{
    return RasterRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

RasterRect Bounds(const RasterSurface& s)
{
    return RasterRect{0, 0, s.width, s.height};
}

// Restores a surface's clip rectangle when the stamp is done with it.
class ClipScope {
public:
    // SwapSurfaceClip installs the new clip and hands back the old one for the destructor to put
    // back. The surface has to outlive the scope.
    ClipScope(RasterSurface* s, const RasterRect& clip) : surface(s), saved(SwapSurfaceClip(s, clip)) {}
    ~ClipScope() { SwapSurfaceClip(surface, saved); }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

private:
    RasterSurface* surface;
    RasterRect saved;
};

// The selection's bounds in device pixels, or false without a usable one.
bool MappedSelection(StamperContext* context, const LockedSelection*& selection, RasterRect& device)
{
    selection = context->GetStampSelection();
    if (!selection || selection->IsEmpty()) {
        // Callers later test this pointer to choose between the paths with and without a selection
        // mask.
        selection = nullptr;
        return false;
    }
    const CRect b = selection->GetBoundsRect();
    Affine2D::TransformRectBounds(context->GetStampDeviceMatrix(), device,
                                  RasterRect{b.left, b.top, b.right, b.bottom});
    return true;
}

inline uint8_t ClampByte(int v)
{
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// One pixel of the colour-over paint, as PaintColourOver computes it. The
// division by the new coverage is done through a double reciprocal: the
// quotient is below 2^18 and a non-integer quotient lies at least 1/65025
// from the next integer, so the small bias makes the truncation exact.
inline void PaintPixel(uint8_t* d, int h, const int (&C)[3])
{
    const int A = d[3];
    // A clear pixel has no colour to mix with, and full coverage hides what was there, so both
    // take the paint as it is. This also keeps A = 0 out of the division below.
    if (h == 255 || A == 0) {
        d[0] = static_cast<uint8_t>(C[0]);
        d[1] = static_cast<uint8_t>(C[1]);
        d[2] = static_cast<uint8_t>(C[2]);
        d[3] = static_cast<uint8_t>(h);
    } else if (A == 255) {
        // The alpha byte is already 255 and needs no write. Level 100 under colour 200 at h = 128
        // gives (12700 + 25600) / 255 = 150.
        for (int k = 0; k < 3; ++k)
            d[k] = ClampByte((d[k] * (255 - h) + C[k] * h) / 255);
    } else {
        const int n = 255 - h;
        const int o = (255 - A) * h;
        // o + 255 * A is the new coverage times 255. For A = 128, h = 128, C = 200 and d = 100 it
        // is 16256 + 32640 = 48896, num is (25600 + 6374) * 255 = 8153370, and the level becomes
        // 166. The alpha becomes 128 + 64 = 192.
        const double r = 1.0 / double(o + 255 * A);
        for (int k = 0; k < 3; ++k) {
            const int num = (C[k] * h + n * d[k] * A / 255) * 255;
            d[k] = ClampByte(static_cast<int>(double(num) * r + 1e-7));
        }
        d[3] = ClampByte(A + (o + 127) / 255);
    }
}

#if defined(__SSE2__)
// x / 255 for 16-bit lanes holding 0..65534.
inline __m128i Div255(__m128i x)
{
    // The sum must stay within 16 bits. The largest argument passed here is 255 * 255 + 127 =
    // 65152, and 65152 + 1 + 254 = 65407 still fits; shifted down it gives 255.
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// trunc(n / k) of exact non-negative integers in double lanes, given
// 1 / k: quotients below 2^18 whose fractions, when not 0, exceed 1 / 65025,
// so the bias corrects the reciprocal's rounding without crossing an integer.
inline __m128d TruncQuotient(__m128d n, __m128d reciprocal)
{
    const __m128d q = _mm_add_pd(_mm_mul_pd(n, reciprocal), _mm_set1_pd(1e-7));
    return _mm_cvtepi32_pd(_mm_cvttpd_epi32(q));
}

// PaintPixel for two pixels at once. The general formula also gives the
// clear, opaque and full-coverage cases, so only h = 0 needs leaving alone.
inline void PaintPixelPair(uint8_t* p, int h0, int h1, const __m128d (&C)[3])
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i px = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
    // The interleaving puts the same channel of both pixels side by side, ready for conversion to
    // one pair of doubles.
    const __m128i t0 = _mm_unpacklo_epi32(_mm_unpacklo_epi16(px, zero), _mm_unpackhi_epi16(px, zero));
    const __m128i t1 = _mm_unpackhi_epi32(_mm_unpacklo_epi16(px, zero), _mm_unpackhi_epi16(px, zero));
    // t0 = (B0, B1, G0, G1), t1 = (R0, R1, A0, A1)
    const __m128d d[3] = {_mm_cvtepi32_pd(t0), _mm_cvtepi32_pd(_mm_srli_si128(t0, 8)), _mm_cvtepi32_pd(t1)};
    const __m128d A = _mm_cvtepi32_pd(_mm_srli_si128(t1, 8));
    const __m128d c255 = _mm_set1_pd(255.0);
    const __m128d inv255 = _mm_set1_pd(1.0 / 255.0);
    const __m128d h = _mm_setr_pd(double(h0), double(h1));
    const __m128d n = _mm_sub_pd(c255, h);
    const __m128d o = _mm_mul_pd(_mm_sub_pd(c255, A), h);
    // For an opaque pixel o is 0 and the divisor 65025, which reduces the formula to PaintPixel's
    // opaque mix. A clear pixel with h = 0 has divisor 0 and its lane holds no usable number; the
    // tests on h0 and h1 at the end keep it from being stored.
    const __m128d r = _mm_div_pd(_mm_set1_pd(1.0), _mm_add_pd(o, _mm_mul_pd(c255, A)));
    const __m128d nA = _mm_mul_pd(n, A);
    __m128i q[4];
    for (int k = 0; k < 3; ++k) {
        const __m128d m = _mm_add_pd(_mm_mul_pd(C[k], h), TruncQuotient(_mm_mul_pd(nA, d[k]), inv255));
        q[k] = _mm_cvttpd_epi32(TruncQuotient(_mm_mul_pd(m, c255), r));
    }
    q[3] = _mm_cvttpd_epi32(_mm_add_pd(A, TruncQuotient(_mm_add_pd(o, _mm_set1_pd(127.0)), inv255)));
    const __m128i u0 = _mm_unpacklo_epi64(q[0], q[1]);  // B0 B1 G0 G1
    const __m128i u1 = _mm_unpacklo_epi64(q[2], q[3]);  // R0 R1 A0 A1
    const __m128i v0 = _mm_unpacklo_epi32(u0, u1);      // B0 R0 B1 R1
    const __m128i v1 = _mm_unpackhi_epi32(u0, u1);      // G0 A0 G1 A1
    const __m128i w0 = _mm_unpacklo_epi32(v0, v1);      // pixel 0
    const __m128i w1 = _mm_unpackhi_epi32(v0, v1);      // pixel 1
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(w0, w1), zero);
    uint32_t out[2];
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), bytes);
    if (h0)
        std::memcpy(p, &out[0], 4);
    if (h1)
        std::memcpy(p + 4, &out[1], 4);
}
#endif

#if defined(__SSE2__) && defined(__GNUC__) && defined(__x86_64__)
#define LUMARBO_STAMP_AVX2 1
#pragma GCC push_options
#pragma GCC target("avx2")
inline __m256d TruncQuotient4(__m256d n, __m256d reciprocal)
{
    const __m256d q = _mm256_add_pd(_mm256_mul_pd(n, reciprocal), _mm256_set1_pd(1e-7));
    return _mm256_round_pd(q, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
}

inline __m256d Channel4(__m128i px, int shift)
{
    return _mm256_cvtepi32_pd(_mm_and_si128(_mm_srli_epi32(px, shift), _mm_set1_epi32(0xFF)));
}

// PaintPixelPair for four pixels at once, one pixel per double lane, with
// the same operations in the same order. hv: the four coverages.
inline void PaintPixelQuad(uint8_t* p, __m128i hv, const int (&C)[3])
{
    const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m256d d[3] = {Channel4(px, 0), Channel4(px, 8), Channel4(px, 16)};
    const __m256d A = Channel4(px, 24);
    const __m256d c255 = _mm256_set1_pd(255.0);
    const __m256d inv255 = _mm256_set1_pd(1.0 / 255.0);
    const __m256d h = _mm256_cvtepi32_pd(hv);
    const __m256d n = _mm256_sub_pd(c255, h);
    const __m256d o = _mm256_mul_pd(_mm256_sub_pd(c255, A), h);
    const __m256d r = _mm256_div_pd(_mm256_set1_pd(1.0), _mm256_add_pd(o, _mm256_mul_pd(c255, A)));
    const __m256d nA = _mm256_mul_pd(n, A);
    __m128i q[4];
    for (int k = 0; k < 3; ++k) {
        const __m256d m = _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(C[k]), h),
                                        TruncQuotient4(_mm256_mul_pd(nA, d[k]), inv255));
        q[k] = _mm256_cvttpd_epi32(TruncQuotient4(_mm256_mul_pd(m, c255), r));
    }
    q[3] = _mm256_cvttpd_epi32(_mm256_add_pd(A, TruncQuotient4(_mm256_add_pd(o, _mm256_set1_pd(127.0)), inv255)));
    // Turns the channel vectors back into pixels: lo receives pixels 0 and 1 as 16-bit values, hi
    // pixels 2 and 3.
    const __m128i bg01 = _mm_unpacklo_epi32(q[0], q[1]);  // B0 G0 B1 G1
    const __m128i ra01 = _mm_unpacklo_epi32(q[2], q[3]);  // R0 A0 R1 A1
    const __m128i bg23 = _mm_unpackhi_epi32(q[0], q[1]);
    const __m128i ra23 = _mm_unpackhi_epi32(q[2], q[3]);
    const __m128i lo = _mm_packs_epi32(_mm_unpacklo_epi64(bg01, ra01), _mm_unpackhi_epi64(bg01, ra01));
    const __m128i hi = _mm_packs_epi32(_mm_unpacklo_epi64(bg23, ra23), _mm_unpackhi_epi64(bg23, ra23));
    const __m128i out = _mm_packus_epi16(lo, hi);
    // Pixels without coverage are left alone.
    const __m128i untouched = _mm_cmpeq_epi32(hv, _mm_setzero_si128());
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_blendv_epi8(out, px, untouched));
}
#pragma GCC pop_options
#endif

// The brush's colour-over paint of a 32-bit target through the tip mask,
// with the same results as PaintColourOver. Stamps are mostly mask edges
// and opaque pixels, so empty mask runs are skipped and four opaque pixels
// at a time are mixed in 16-bit lanes.
void StampColourOver32(RasterSurface* dst, const RasterSurface* mask, uint32_t colour, int32_t opacity)
{
    KernelWindow<2> w;
    if (!w.Resolve({dst, mask}))
        return;
    // The limit keeps the coverage products below within 16 bits.
    const int op = std::clamp<int32_t>(opacity, 0, 255);
    // Bits 16 to 23 go to a pixel's first byte: 0x00102030 is stored as 0x10, 0x20, 0x30.
    const int C[3] = {int((colour >> 16) & 0xFF), int((colour >> 8) & 0xFF), int(colour & 0xFF)};
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i opv = _mm_set1_epi16(static_cast<int16_t>(op));
    const __m128i c127 = _mm_set1_epi16(127);
    const __m128i c255 = _mm_set1_epi16(255);
    // The alpha lane mixes 255 with 255 and so stays opaque.
    const __m128i cv = _mm_setr_epi16(int16_t(C[0]), int16_t(C[1]), int16_t(C[2]), 255, int16_t(C[0]),
                                      int16_t(C[1]), int16_t(C[2]), 255);
    const __m128i opaque = _mm_set1_epi32(int32_t(0xFF000000u));
    const __m128d cd[3] = {_mm_set1_pd(C[0]), _mm_set1_pd(C[1]), _mm_set1_pd(C[2])};
    const uint32_t colourWord = uint32_t(C[0]) | uint32_t(C[1]) << 8 | uint32_t(C[2]) << 16;
#endif
#if defined(LUMARBO_STAMP_AVX2)
    const bool avx2 = rastercpu::HasAvx2();
#endif
    for (int y = 0; y < w.height; ++y, w.NextRow()) {
        uint8_t* d = w.row[0];
        const uint8_t* m = w.row[1];
        int x = 0;
#if defined(__SSE2__)
        for (; x + 4 <= w.width; x += 4) {
            uint32_t m4;
            std::memcpy(&m4, m + x, 4);
            // Zero mask bytes give zero coverage, as (0 + 127) / 255 is 0, so skipping the group
            // changes no result.
            if (m4 == 0)
                continue;
            uint8_t* p = d + x * 4;
            const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            // A group with an alpha below 255 leaves the 16-bit path, because mixing into a partly
            // clear pixel needs a division by the new coverage.
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(px, opaque), opaque)) != 0xFFFF) {
                int h[4];
                for (int i = 0; i < 4; ++i)
                    h[i] = (op * m[x + i] + 127) / 255;
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(px, opaque), zero)) == 0xFFFF) {
                    // Clear pixels (a fresh work layer) simply take the colour.
                    for (int i = 0; i < 4; ++i)
                        if (h[i]) {
                            const uint32_t v = colourWord | uint32_t(h[i]) << 24;
                            std::memcpy(p + i * 4, &v, 4);
                        }
                    continue;
                }
#if defined(LUMARBO_STAMP_AVX2)
                if (avx2) {
                    PaintPixelQuad(p, _mm_setr_epi32(h[0], h[1], h[2], h[3]), C);
                    continue;
                }
#endif
                if (h[0] | h[1])
                    PaintPixelPair(p, h[0], h[1], cd);
                if (h[2] | h[3])
                    PaintPixelPair(p + 8, h[2], h[3], cd);
                continue;
            }
            __m128i h = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(m4)), zero);
            h = Div255(_mm_add_epi16(_mm_mullo_epi16(h, opv), c127));
            // Doubling twice copies a coverage into the four channel lanes of its pixel. A pixel
            // with zero coverage mixes to d * 255 / 255 and stays as it was.
            const __m128i hh = _mm_unpacklo_epi16(h, h);
            const __m128i h01 = _mm_unpacklo_epi32(hh, hh);
            const __m128i h23 = _mm_unpackhi_epi32(hh, hh);
            const __m128i d01 = _mm_unpacklo_epi8(px, zero);
            const __m128i d23 = _mm_unpackhi_epi8(px, zero);
            const __m128i r01 = Div255(_mm_add_epi16(_mm_mullo_epi16(d01, _mm_sub_epi16(c255, h01)),
                                                     _mm_mullo_epi16(cv, h01)));
            const __m128i r23 = Div255(_mm_add_epi16(_mm_mullo_epi16(d23, _mm_sub_epi16(c255, h23)),
                                                     _mm_mullo_epi16(cv, h23)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(r01, r23));
        }
#endif
        // Finishes the up to three pixels left of a row, or does the whole row in builds without
        // SSE2.
        for (; x < w.width; ++x) {
            const int h = (op * m[x] + 127) / 255;
            if (h)
                PaintPixel(d + x * 4, h, C);
        }
    }
}

}  // namespace

// --- BrushStamper

BrushStamper::BrushStamper(WinRXBrushTip* tip_, bool owns) : tip(tip_), ownsTip(owns ? 1 : 0) {}

BrushStamper::~BrushStamper()
{
    if (ownsTip)
        delete tip;
}

void BrushStamper::SetColour(uint32_t c)
{
    colour = c;
}

int32_t BrushStamper::GetFadedOpacity() const
{
    // Opacity is a percentage that falls in a straight line with the stamps already made. With 80
    // percent, fade length 20 and 5 stamps it is 80 - 20 = 60, which is level 153; from count 20
    // on it is 0. A fade length of zero or less means no fading.
    int64_t o = opacity;
    if (fadeLength > 0)
        o = opacity - std::min<int64_t>(opacity, int64_t(opacity) * count / fadeLength);
    return static_cast<int32_t>(o * 255 / 100);
}

RasterRect BrushStamper::GetStampRect(int32_t x, int32_t y) const
{
    const int32_t w = tip ? tip->width : 0;
    const int32_t h = tip ? tip->height : 0;
    // Subtracting w / 2 from w keeps the full width for odd tips: width 5 at x = 10 covers 8 to
    // 12, width 4 covers 8 to 11. Without a tip the rectangle is empty.
    return RasterRect{x - w / 2, y - h / 2, x + w - w / 2, y + h - h / 2};
}

void BrushStamper::CountStamp()
{
    // Stops at the maximum, since signed overflow is undefined and a wrapped count would upset the
    // fade.
    if (count < INT32_MAX)
        ++count;
}

void BrushStamper::MoveTo(StamperContext* context, int32_t x, int32_t y)
{
    // Reset before the first stamp, which therefore gets the unfaded opacity. The position is set
    // here too, because a derived StampAt such as the clone's need not set it.
    count = 0;
    lastX = x;
    lastY = y;
    StampAt(context, x, y);
}

// Places stamps at multiples of the spacing from the last position and returns where the last one
// fell, which can be short of the given point. The next call measures from there, so the remainder
// is not lost. From (0, 0) to (10, 0) with spacing 3, n is 3 and ux is 3000; X runs 3500, 6500,
// 9500 and the stamps fall at 3, 6 and 9.
RasterPoint BrushStamper::LineTo(StamperContext* context, int32_t x, int32_t y)
{
    const int64_t ex = int64_t(x) - lastX;
    const int64_t ey = int64_t(y) - lastY;
    const double d = std::sqrt(double(ex) * double(ex) + double(ey) * double(ey));
    const double s = tip ? tip->GetSpacing() : 0.0;
    // No spacing, no steps: the division below needs a positive spacing.
    if (!(s > 0) || d < s)
        return RasterPoint{lastX, lastY};

    // Steps in thousandths of a pixel, in extended precision in this order,
    // so that strokes land on the same pixels as they always have.
    const double reciprocal = 1.0 / d;
    const long double thousand = 1000.0;
    const int64_t ux = static_cast<int64_t>(std::trunc(static_cast<long double>(ex) * s * thousand * reciprocal));
    const int64_t uy = static_cast<int64_t>(std::trunc(static_cast<long double>(ey) * s * thousand * reciprocal));
    const int64_t n = static_cast<int64_t>(std::trunc(static_cast<long double>(d) / s));

    // Half a pixel, 500 thousandths, is added to X once up front and to Y at each reading, so both
    // divisions round in the same manner.
    int64_t X = int64_t(lastX) * 1000 + 500;
    int64_t Y = int64_t(lastY) * 1000;
    for (int64_t i = 0; i < n; ++i) {
        X += ux;
        Y += uy;
        const int32_t px = static_cast<int32_t>(X / 1000);
        const int32_t py = static_cast<int32_t>((Y + 500) / 1000);
        StampAt(context, px, py);
        // Updated after StampAt, because the smudge stamper reads lastX and lastY as the place to
        // drag from.
        lastX = px;
        lastY = py;
    }
    return RasterPoint{lastX, lastY};
}

// Works out which target pixels a stamp may change and needs a non-null context. False means there
// is no target or no pixel is left; the fields of out may then be partly filled and are not for
// use.
bool BrushStamper::FindStampArea(StamperContext* context, int32_t x, int32_t y, StampArea& out) const
{
    LockedBitmap* target = context->GetStampTarget();
    if (!target)
        return false;
    out.stamp = GetStampRect(x, y);
    out.area = Intersect(context->GetStampClipBounds(), out.stamp);
    out.area = Intersect(out.area, Bounds(target->surface));
    if (MappedSelection(context, out.mask, out.selection))
        out.area = Intersect(out.area, out.selection);
    return !IsEmpty(out.area);
}

void BrushStamper::StampAt(StamperContext* context, int32_t x, int32_t y)
{
    // Position and count advance even when nothing can be painted, so a stroke that leaves the
    // target keeps fading on its way.
    lastX = x;
    lastY = y;
    RasterSurface* mask = tip ? tip->GetTipMask() : nullptr;
    StampArea a;
    if (mask && context && FindStampArea(context, x, y, a)) {
        RasterSurface* dst = &context->GetStampTarget()->surface;
        const int32_t level = GetFadedOpacity();
        // Both clips have the same size and pair pixel with pixel: a stamp from 8 to 13 cut to 10
        // to 13 uses tip columns 2 to 5.
        ClipScope maskClip(mask, Offset(a.area, -a.stamp.left, -a.stamp.top));
        ClipScope targetClip(dst, a.area);
        if (!a.mask) {
            if (dst->bitsPerPixel == 32 && mask->bitsPerPixel == 8)
                StampColourOver32(dst, mask, colour, level);
            else
                PaintColourOver(dst, mask, colour, level);
        } else {
            RasterSurface selection{};
            a.mask->GetMaskSurface(&selection);
            // This descriptor is a local, so its clip needs no restoring. The shift is by the
            // corner alone, without scaling.
            selection.clip = Offset(a.area, -a.selection.left, -a.selection.top);
            PaintColourThroughTwoMasks(dst, mask, colour, level, &selection, context->GetStampKeepAlpha());
        }
    }
    CountStamp();
}

// Copies the pixels around (sx, sy) onto the stamp at (x, y) through the tip and, if there is one,
// the selection. It uses the plain opacity, not the faded one, and leaves position and count to
// its callers. Nothing is drawn unless source and target have the same bits per pixel.
void BrushStamper::CopyStamp(StamperContext* context, const LockedBitmap* source, int32_t sx, int32_t sy,
                             int32_t x, int32_t y) const
{
    RasterSurface* mask = tip ? tip->GetTipMask() : nullptr;
    LockedBitmap* target = context ? context->GetStampTarget() : nullptr;
    if (!mask || !target || !source)
        return;
    RasterSurface* dst = &target->surface;
    const RasterSurface& srcSurface = source->surface;
    if (!srcSurface.pixels || srcSurface.bitsPerPixel != dst->bitsPerPixel)
        return;

    const RasterRect stamp = GetStampRect(x, y);
    RasterRect to = Intersect(stamp, Bounds(*dst));
    const LockedSelection* selection = nullptr;
    RasterRect selectionRect;
    if (MappedSelection(context, selection, selectionRect))
        to = Intersect(to, selectionRect);
    const RasterRect from = Intersect(GetStampRect(sx, sy), Bounds(srcSurface));
    const int32_t dx = x - sx;
    const int32_t dy = y - sy;
    // The source part moves into target coordinates before the cut, so a stamp hanging over the
    // source's edge copies just the pixels that exist. With sx = 3, x = 53 and width 10, the
    // source starts at -2, is cut to 0 and lands from column 50.
    const RasterRect common = Intersect(to, Offset(from, dx, dy));
    if (IsEmpty(common))
        return;

    // A copy first, so that cloning within one layer reads unchanged pixels.
    RasterSurface copy{};
    const int32_t w = common.right - common.left;
    const int32_t h = common.bottom - common.top;
    if (!CreateSurface(&copy, srcSurface.bitsPerPixel, srcSurface.channelOrder, w, h) || !copy.pixels)
        return;
    CopySurfaceRect(&copy, 0, 0, w, h, &srcSurface, common.left - dx, common.top - dy);
    {
        ClipScope maskClip(mask, Offset(common, -stamp.left, -stamp.top));
        ClipScope targetClip(dst, common);
        const int32_t level = static_cast<int32_t>(int64_t(opacity) * 255 / 100);
        const int32_t keepAlpha = context->GetStampKeepAlpha();
        if (!selection) {
            CompositeThroughMask(dst, &copy, mask, level, keepAlpha);
        } else {
            RasterSurface selectionMask{};
            selection->GetMaskSurface(&selectionMask);
            selectionMask.clip = Offset(common, -selectionRect.left, -selectionRect.top);
            CompositeThroughTwoMasks(dst, &copy, mask, &selectionMask, level, keepAlpha);
        }
    }
    FreeSurface(&copy);
}

// --- CloneStamper

CloneStamper::CloneStamper(WinRXBrushTip* tip_, bool owns) : BrushStamper(tip_, owns) {}

void CloneStamper::SetSource(RasterPoint point)
{
    sourcePoint = point;
    sourcePosition = point;
    // Makes the next stroke take a new reference point even in aligned mode.
    started = false;
}

void CloneStamper::SetAligned(bool flag)
{
    aligned = flag;
}

void CloneStamper::MoveTo(StamperContext* context, int32_t x, int32_t y)
{
    // Aligned, the offset of the first stroke after SetSource is kept.
    if (!started || !aligned) {
        // Must be set before the base MoveTo, whose first stamp already computes its source from
        // strokeStart.
        strokeStart = RasterPoint{x, y};
        started = true;
    }
    BrushStamper::MoveTo(context, x, y);
}

void CloneStamper::StampAt(StamperContext* context, int32_t x, int32_t y)
{
    // The source moves in step with the brush: with source (100, 40) and stroke start (10, 10), a
    // stamp at (13, 10) reads around (103, 40). Without a source context the position still moves
    // but nothing is drawn.
    sourcePosition.x = sourcePoint.x + x - strokeStart.x;
    sourcePosition.y = sourcePoint.y + y - strokeStart.y;
    if (sourceContext)
        CopyStamp(context, sourceContext->GetStampTarget(), sourcePosition.x, sourcePosition.y, x, y);
}

// --- EraserStamper

EraserStamper::EraserStamper(WinRXBrushTip* tip_, bool owns) : BrushStamper(tip_, owns) {}

void EraserStamper::StampAt(StamperContext* context, int32_t x, int32_t y)
{
    // Erasing lowers alpha, so a target that must keep its alpha is left alone.
    if (!context || context->GetStampKeepAlpha())
        return;
    // The base stamp stores the position and counts itself; falling through would count it twice.
    if (paintInstead) {
        BrushStamper::StampAt(context, x, y);
        return;
    }
    lastX = x;
    lastY = y;
    RasterSurface* mask = tip ? tip->GetTipMask() : nullptr;
    StampArea a;
    if (mask && mask->pixels && FindStampArea(context, x, y, a)) {
        RasterSurface* dst = &context->GetStampTarget()->surface;
        RasterSurface selection{};
        // The loop below reads raw pixels with no clipping of its own, so the area is also cut to
        // what the tip and selection surfaces hold.
        RasterRect area = Intersect(a.area, Offset(Bounds(*mask), a.stamp.left, a.stamp.top));
        if (a.mask) {
            a.mask->GetMaskSurface(&selection);
            area = Intersect(area, Offset(Bounds(selection), a.selection.left, a.selection.top));
        }
        const int32_t bytes = dst->bitsPerPixel / 8;
        if (!IsEmpty(area) && dst->pixels && (bytes == 4 || bytes == 1) && (!a.mask || selection.pixels)) {
            const int64_t level = GetFadedOpacity();
            const ptrdiff_t dstStride = GetSurfaceStride(dst);
            const ptrdiff_t maskStride = GetSurfaceStride(mask);
            const ptrdiff_t selStride = a.mask ? GetSurfaceStride(&selection) : 0;
            // Erases the alpha byte of 32-bit pixels and the single byte of 8-bit ones.
            const int channel = bytes == 4 ? 3 : 0;
            for (int32_t y0 = area.top; y0 < area.bottom; ++y0) {
                uint8_t* d = dst->pixels + y0 * dstStride + ptrdiff_t(area.left) * bytes + channel;
                const uint8_t* m = mask->pixels + (y0 - a.stamp.top) * maskStride + (area.left - a.stamp.left);
                const uint8_t* s = a.mask ? selection.pixels + (y0 - a.selection.top) * selStride
                                                + (area.left - a.selection.left)
                                          : nullptr;
                for (int32_t x0 = area.left; x0 < area.right; ++x0, d += bytes, ++m) {
                    const int64_t k = *m;
                    const int64_t alpha = *d;
                    if (k == 0 || alpha == 0)
                        continue;
                    // 65025 is 255 * 255 and adding 32512 rounds to nearest. Level 255, alpha 200
                    // and tip value 128 remove 6560512 / 65025 = 100, leaving 100. With level and
                    // k up to 255 the removed part does not exceed alpha.
                    if (!s) {
                        *d = static_cast<uint8_t>(alpha - (level * alpha * k + 32512) / 65025);
                    } else {
                        // The selection level is folded in first: level 255, selection 128 and a
                        // full tip give w = 128, which takes 100 from alpha 200.
                        const int64_t w = (level * s[x0 - area.left] * k + 32512) / 65025;
                        *d = static_cast<uint8_t>(alpha - (w * alpha + 127) / 255);
                    }
                }
            }
        }
    }
    CountStamp();
}

// --- SmudgeStamper

SmudgeStamper::SmudgeStamper(WinRXBrushTip* tip_, bool owns) : BrushStamper(tip_, owns) {}

void SmudgeStamper::MoveTo(StamperContext*, int32_t x, int32_t y)
{
    // There is nothing to drag before the brush has moved, so a stroke starts without a stamp and
    // the first LineTo step takes its pixels from here.
    lastX = x;
    lastY = y;
}

void SmudgeStamper::StampAt(StamperContext* context, int32_t x, int32_t y)
{
    // Drags the pixels under the previous stamp to this one; LineTo moves
    // the last position on afterwards.
    if (context)
        CopyStamp(context, context->GetStampTarget(), lastX, lastY, x, y);
}
