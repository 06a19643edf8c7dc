// Two-dimensional discrete Fourier transform of an F x F complex plane (F a
// power of two), for convolutions whose cost must not grow with the
// kernel's size. Internal to the raster engine.
//
// Forward leaves the spectrum in bit-reversed order on both axes and
// Inverse takes it in that order, so a convolution is Forward, a pointwise
// product with a spectrum made by Forward too, and Inverse: no reordering
// anywhere. Inverse does not divide by F * F.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace fourier {

class Plane {
public:
    // False when the memory cannot be had or log2Side is outside 1..12.
    bool Init(int log2Side);

    int Side() const { return side_; }
    // Elements from one row to the next (a little more than the side).
    int Pitch() const { return pitch_; }
    // Real and imaginary parts, row by row, Pitch() apart.
    double* Re() { return re_.get(); }
    double* Im() { return im_.get(); }
    void Clear();

    void Forward();
    // Only the given columns come out right when `columns` is not -1 (the
    // others hold their row transforms): a convolution that keeps part of
    // the plane need not transform the rest down its columns.
    void Inverse(int firstColumn = 0, int columns = -1);
    // Multiplies every element by the real factor at the same place (a
    // plane of Side() rows Pitch() apart).
    void Scale(const double* factors);

private:
    void Columns(bool forward, size_t first, size_t end);

    int side_ = 0;
    int pitch_ = 0;
    std::unique_ptr<double[]> re_, im_;
    // Twiddle factors e^(-2 pi i k / m) for each stage size m = 2, 4 .. F,
    // k < m / 2, one stage after the other (F - 1 entries).
    std::unique_ptr<double[]> cos_, sin_;
};

}  // namespace fourier
