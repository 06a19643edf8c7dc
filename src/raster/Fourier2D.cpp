#include "raster/Fourier2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace fourier {

namespace {

#define LUMARBO_SIMD_CLONES __attribute__((target_clones("avx2", "default")))

// The stages run two at a time (radix 2 squared): each pass loads four
// elements, does the two stages' butterflies on them and stores them, so
// the data goes through the cache half as often. A power of two with an
// odd exponent leaves one plain stage.
//
// Decimation in frequency, (a, b) -> (a + b, (a - b) w), from the largest
// stage down; decimation in time with the conjugate factor, t = b conj(w),
// (a, b) -> (a + t, a - t), from the smallest up.

inline void DifPair(double& ar, double& ai, double& br, double& bi, double c, double s)
{
    const double xr = ar, xi = ai, yr = br, yi = bi;
    ar = xr + yr;
    ai = xi + yi;
    const double dr = xr - yr, di = xi - yi;
    br = dr * c - di * s;
    bi = dr * s + di * c;
}

inline void DitPair(double& ar, double& ai, double& br, double& bi, double c, double s)
{
    const double yr = br * c + bi * s, yi = bi * c - br * s;
    const double xr = ar, xi = ai;
    ar = xr + yr;
    ai = xi + yi;
    br = xr - yr;
    bi = xi - yi;
}

// Along one row of f elements; twiddle factors per element.
LUMARBO_SIMD_CLONES
void RowForward(double* __restrict re, double* __restrict im, const double* wr, const double* wi, size_t f)
{
    size_t h = f / 2;
    for (; h >= 2; h /= 4) {
        const size_t q = h / 2;
        for (size_t b = 0; b < f; b += 2 * h)
            for (size_t j = 0; j < q; ++j) {
                const size_t e0 = b + j, e1 = e0 + q, e2 = e0 + h, e3 = e2 + q;
                double r0 = re[e0], i0 = im[e0], r1 = re[e1], i1 = im[e1];
                double r2 = re[e2], i2 = im[e2], r3 = re[e3], i3 = im[e3];
                DifPair(r0, i0, r2, i2, wr[h - 1 + j], wi[h - 1 + j]);
                DifPair(r1, i1, r3, i3, wr[h - 1 + j + q], wi[h - 1 + j + q]);
                DifPair(r0, i0, r1, i1, wr[q - 1 + j], wi[q - 1 + j]);
                DifPair(r2, i2, r3, i3, wr[q - 1 + j], wi[q - 1 + j]);
                re[e0] = r0, im[e0] = i0, re[e1] = r1, im[e1] = i1;
                re[e2] = r2, im[e2] = i2, re[e3] = r3, im[e3] = i3;
            }
    }
    if (h == 1)
        for (size_t b = 0; b < f; b += 2)
            DifPair(re[b], im[b], re[b + 1], im[b + 1], 1.0, 0.0);
}

LUMARBO_SIMD_CLONES
void RowInverse(double* __restrict re, double* __restrict im, const double* wr, const double* wi, size_t f)
{
    size_t h = 1;
    for (; 4 * h <= f; h *= 4)
        for (size_t b = 0; b < f; b += 4 * h)
            for (size_t j = 0; j < h; ++j) {
                const size_t e0 = b + j, e1 = e0 + h, e2 = e0 + 2 * h, e3 = e0 + 3 * h;
                double r0 = re[e0], i0 = im[e0], r1 = re[e1], i1 = im[e1];
                double r2 = re[e2], i2 = im[e2], r3 = re[e3], i3 = im[e3];
                DitPair(r0, i0, r1, i1, wr[h - 1 + j], wi[h - 1 + j]);
                DitPair(r2, i2, r3, i3, wr[h - 1 + j], wi[h - 1 + j]);
                DitPair(r0, i0, r2, i2, wr[2 * h - 1 + j], wi[2 * h - 1 + j]);
                DitPair(r1, i1, r3, i3, wr[2 * h - 1 + j + h], wi[2 * h - 1 + j + h]);
                re[e0] = r0, im[e0] = i0, re[e1] = r1, im[e1] = i1;
                re[e2] = r2, im[e2] = i2, re[e3] = r3, im[e3] = i3;
            }
    if (2 * h <= f)
        for (size_t j = 0; j < h; ++j)
            DitPair(re[j], im[j], re[j + h], im[j + h], wr[h - 1 + j], wi[h - 1 + j]);
}

// Down the columns of a block of n columns, rows `pitch` apart; one
// twiddle factor per row, the same for the whole block.
LUMARBO_SIMD_CLONES
void ColumnsForward(double* re, double* im, const double* wr, const double* wi, size_t f, size_t pitch, size_t n)
{
    size_t h = f / 2;
    for (; h >= 2; h /= 4) {
        const size_t q = h / 2;
        for (size_t b = 0; b < f; b += 2 * h)
            for (size_t j = 0; j < q; ++j) {
                double* __restrict p0 = re + (b + j) * pitch;
                double* __restrict p1 = re + (b + j + q) * pitch;
                double* __restrict p2 = re + (b + j + h) * pitch;
                double* __restrict p3 = re + (b + j + h + q) * pitch;
                double* __restrict m0 = im + (b + j) * pitch;
                double* __restrict m1 = im + (b + j + q) * pitch;
                double* __restrict m2 = im + (b + j + h) * pitch;
                double* __restrict m3 = im + (b + j + h + q) * pitch;
                const double c02 = wr[h - 1 + j], s02 = wi[h - 1 + j];
                const double c13 = wr[h - 1 + j + q], s13 = wi[h - 1 + j + q];
                const double c = wr[q - 1 + j], s = wi[q - 1 + j];
                for (size_t k = 0; k < n; ++k) {
                    double r0 = p0[k], i0 = m0[k], r1 = p1[k], i1 = m1[k];
                    double r2 = p2[k], i2 = m2[k], r3 = p3[k], i3 = m3[k];
                    DifPair(r0, i0, r2, i2, c02, s02);
                    DifPair(r1, i1, r3, i3, c13, s13);
                    DifPair(r0, i0, r1, i1, c, s);
                    DifPair(r2, i2, r3, i3, c, s);
                    p0[k] = r0, m0[k] = i0, p1[k] = r1, m1[k] = i1;
                    p2[k] = r2, m2[k] = i2, p3[k] = r3, m3[k] = i3;
                }
            }
    }
    if (h == 1)
        for (size_t b = 0; b < f; b += 2) {
            double* __restrict p0 = re + b * pitch;
            double* __restrict p1 = re + (b + 1) * pitch;
            double* __restrict m0 = im + b * pitch;
            double* __restrict m1 = im + (b + 1) * pitch;
            for (size_t k = 0; k < n; ++k)
                DifPair(p0[k], m0[k], p1[k], m1[k], 1.0, 0.0);
        }
}

LUMARBO_SIMD_CLONES
void ColumnsInverse(double* re, double* im, const double* wr, const double* wi, size_t f, size_t pitch, size_t n)
{
    size_t h = 1;
    for (; 4 * h <= f; h *= 4)
        for (size_t b = 0; b < f; b += 4 * h)
            for (size_t j = 0; j < h; ++j) {
                double* __restrict p0 = re + (b + j) * pitch;
                double* __restrict p1 = re + (b + j + h) * pitch;
                double* __restrict p2 = re + (b + j + 2 * h) * pitch;
                double* __restrict p3 = re + (b + j + 3 * h) * pitch;
                double* __restrict m0 = im + (b + j) * pitch;
                double* __restrict m1 = im + (b + j + h) * pitch;
                double* __restrict m2 = im + (b + j + 2 * h) * pitch;
                double* __restrict m3 = im + (b + j + 3 * h) * pitch;
                const double c = wr[h - 1 + j], s = wi[h - 1 + j];
                const double c02 = wr[2 * h - 1 + j], s02 = wi[2 * h - 1 + j];
                const double c13 = wr[2 * h - 1 + j + h], s13 = wi[2 * h - 1 + j + h];
                for (size_t k = 0; k < n; ++k) {
                    double r0 = p0[k], i0 = m0[k], r1 = p1[k], i1 = m1[k];
                    double r2 = p2[k], i2 = m2[k], r3 = p3[k], i3 = m3[k];
                    DitPair(r0, i0, r1, i1, c, s);
                    DitPair(r2, i2, r3, i3, c, s);
                    DitPair(r0, i0, r2, i2, c02, s02);
                    DitPair(r1, i1, r3, i3, c13, s13);
                    p0[k] = r0, m0[k] = i0, p1[k] = r1, m1[k] = i1;
                    p2[k] = r2, m2[k] = i2, p3[k] = r3, m3[k] = i3;
                }
            }
    if (2 * h <= f)
        for (size_t j = 0; j < h; ++j) {
            double* __restrict p0 = re + j * pitch;
            double* __restrict p1 = re + (j + h) * pitch;
            double* __restrict m0 = im + j * pitch;
            double* __restrict m1 = im + (j + h) * pitch;
            const double c = wr[h - 1 + j], s = wi[h - 1 + j];
            for (size_t k = 0; k < n; ++k)
                DitPair(p0[k], m0[k], p1[k], m1[k], c, s);
        }
}

LUMARBO_SIMD_CLONES
void Multiply(double* re, double* im, const double* f, size_t n)
{
    for (size_t k = 0; k < n; ++k) {
        re[k] *= f[k];
        im[k] *= f[k];
    }
}

// Columns handled together down the slow axis, so that one block's rows
// stay in the cache through all the stages.
constexpr size_t kColumnBlock = 16;

}  // namespace

bool Plane::Init(int log2Side)
{
    if (log2Side < 1 || log2Side > 12)
        return false;
    const size_t f = size_t(1) << log2Side;
    // Rows a power of two apart would put a block of columns' rows into
    // the same few cache sets: the pitch is a little longer than the row.
    const size_t pitch = f + 8;
    re_.reset(new (std::nothrow) double[f * pitch]);
    im_.reset(new (std::nothrow) double[f * pitch]);
    cos_.reset(new (std::nothrow) double[f]);
    sin_.reset(new (std::nothrow) double[f]);
    if (!re_ || !im_ || !cos_ || !sin_)
        return false;
    side_ = int(f);
    pitch_ = int(pitch);
    const double pi = 3.141592653589793238462643383279502884;
    for (size_t h = 1; h < f; h *= 2)
        for (size_t k = 0; k < h; ++k) {
            // Each factor straight from the library functions, not by
            // recurrence: the convolutions built on this are rounded to
            // integers and need the error small.
            const double a = pi * double(k) / double(h);
            cos_[h - 1 + k] = std::cos(a);
            sin_[h - 1 + k] = -std::sin(a);
        }
    return true;
}

void Plane::Clear()
{
    const size_t n = size_t(side_) * size_t(pitch_);
    std::fill(re_.get(), re_.get() + n, 0.0);
    std::fill(im_.get(), im_.get() + n, 0.0);
}

void Plane::Columns(bool forward, size_t first, size_t end)
{
    const size_t f = size_t(side_), pitch = size_t(pitch_);
    end = std::min(end, f);
    for (size_t c0 = first; c0 < end; c0 += kColumnBlock) {
        const size_t n = std::min(kColumnBlock, end - c0);
        if (forward)
            ColumnsForward(re_.get() + c0, im_.get() + c0, cos_.get(), sin_.get(), f, pitch, n);
        else
            ColumnsInverse(re_.get() + c0, im_.get() + c0, cos_.get(), sin_.get(), f, pitch, n);
    }
}

void Plane::Forward()
{
    const size_t f = size_t(side_), pitch = size_t(pitch_);
    Columns(true, 0, f);
    for (size_t r = 0; r < f; ++r)
        RowForward(re_.get() + r * pitch, im_.get() + r * pitch, cos_.get(), sin_.get(), f);
}

void Plane::Inverse(int firstColumn, int columns)
{
    const size_t f = size_t(side_), pitch = size_t(pitch_);
    for (size_t r = 0; r < f; ++r)
        RowInverse(re_.get() + r * pitch, im_.get() + r * pitch, cos_.get(), sin_.get(), f);
    const size_t first = size_t(std::clamp(firstColumn, 0, side_));
    Columns(false, first, columns < 0 ? f : first + size_t(columns));
}

void Plane::Scale(const double* factors)
{
    Multiply(re_.get(), im_.get(), factors, size_t(side_) * size_t(pitch_));
}

}  // namespace fourier
