#include "raster/Fourier2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace fourier {

namespace {

#define LUMARBO_SIMD_CLONES __attribute__((target_clones("avx2", "default")))

// Decimation in frequency: (a, b) -> (a + b, (a - b) w); decimation in
// time with the conjugate factor: t = b conj(w), (a, b) -> (a + t, a - t).
#define LUMARBO_DIF(C, S)                          \
    const double xr = ar[k], xi = ai[k];           \
    const double yr = br[k], yi = bi[k];           \
    ar[k] = xr + yr;                               \
    ai[k] = xi + yi;                               \
    const double dr = xr - yr, di = xi - yi;       \
    br[k] = dr * (C) - di * (S);                   \
    bi[k] = dr * (S) + di * (C);
#define LUMARBO_DIT(C, S)                                 \
    const double yr = br[k] * (C) + bi[k] * (S);          \
    const double yi = bi[k] * (C) - br[k] * (S);          \
    const double xr = ar[k], xi = ai[k];                  \
    ar[k] = xr + yr;                                      \
    ai[k] = xi + yi;                                      \
    br[k] = xr - yr;                                      \
    bi[k] = xi - yi;

// All the stages along the rows of one row (twiddles per element pair).
LUMARBO_SIMD_CLONES
void RowForward(double* __restrict re, double* __restrict im, const double* wr, const double* wi, size_t f)
{
    for (size_t h = f / 2; h >= 1; h /= 2)
        for (size_t b = 0; b < f; b += 2 * h) {
            double* __restrict ar = re + b;
            double* __restrict ai = im + b;
            double* __restrict br = re + b + h;
            double* __restrict bi = im + b + h;
            const double* c = wr + h - 1;
            const double* s = wi + h - 1;
            for (size_t k = 0; k < h; ++k) {
                LUMARBO_DIF(c[k], s[k])
            }
        }
}

LUMARBO_SIMD_CLONES
void RowInverse(double* __restrict re, double* __restrict im, const double* wr, const double* wi, size_t f)
{
    for (size_t h = 1; h < f; h *= 2)
        for (size_t b = 0; b < f; b += 2 * h) {
            double* __restrict ar = re + b;
            double* __restrict ai = im + b;
            double* __restrict br = re + b + h;
            double* __restrict bi = im + b + h;
            const double* c = wr + h - 1;
            const double* s = wi + h - 1;
            for (size_t k = 0; k < h; ++k) {
                LUMARBO_DIT(c[k], s[k])
            }
        }
}

// All the stages down the columns of a block of n columns, rows `pitch`
// apart; one twiddle per pair of rows.
LUMARBO_SIMD_CLONES
void ColumnsForward(double* re, double* im, const double* wr, const double* wi, size_t f, size_t pitch, size_t n)
{
    for (size_t h = f / 2; h >= 1; h /= 2)
        for (size_t b = 0; b < f; b += 2 * h)
            for (size_t j = 0; j < h; ++j) {
                double* __restrict ar = re + (b + j) * pitch;
                double* __restrict ai = im + (b + j) * pitch;
                double* __restrict br = re + (b + j + h) * pitch;
                double* __restrict bi = im + (b + j + h) * pitch;
                const double c = wr[h - 1 + j], s = wi[h - 1 + j];
                for (size_t k = 0; k < n; ++k) {
                    LUMARBO_DIF(c, s)
                }
            }
}

LUMARBO_SIMD_CLONES
void ColumnsInverse(double* re, double* im, const double* wr, const double* wi, size_t f, size_t pitch, size_t n)
{
    for (size_t h = 1; h < f; h *= 2)
        for (size_t b = 0; b < f; b += 2 * h)
            for (size_t j = 0; j < h; ++j) {
                double* __restrict ar = re + (b + j) * pitch;
                double* __restrict ai = im + (b + j) * pitch;
                double* __restrict br = re + (b + j + h) * pitch;
                double* __restrict bi = im + (b + j + h) * pitch;
                const double c = wr[h - 1 + j], s = wi[h - 1 + j];
                for (size_t k = 0; k < n; ++k) {
                    LUMARBO_DIT(c, s)
                }
            }
}

#undef LUMARBO_DIF
#undef LUMARBO_DIT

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

void Plane::Columns(bool forward)
{
    const size_t f = size_t(side_), pitch = size_t(pitch_);
    for (size_t c0 = 0; c0 < f; c0 += kColumnBlock) {
        const size_t n = std::min(kColumnBlock, f - c0);
        if (forward)
            ColumnsForward(re_.get() + c0, im_.get() + c0, cos_.get(), sin_.get(), f, pitch, n);
        else
            ColumnsInverse(re_.get() + c0, im_.get() + c0, cos_.get(), sin_.get(), f, pitch, n);
    }
}

void Plane::Forward()
{
    const size_t f = size_t(side_), pitch = size_t(pitch_);
    Columns(true);
    for (size_t r = 0; r < f; ++r)
        RowForward(re_.get() + r * pitch, im_.get() + r * pitch, cos_.get(), sin_.get(), f);
}

void Plane::Inverse()
{
    const size_t f = size_t(side_), pitch = size_t(pitch_);
    for (size_t r = 0; r < f; ++r)
        RowInverse(re_.get() + r * pitch, im_.get() + r * pitch, cos_.get(), sin_.get(), f);
    Columns(false);
}

void Plane::Scale(const double* factors)
{
    Multiply(re_.get(), im_.get(), factors, size_t(side_) * size_t(pitch_));
}

}  // namespace fourier
