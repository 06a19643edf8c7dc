// Anti-aliased scan conversion of poly-polygons into 8-bit coverage.
//
// Coordinates are mapped through the caller's matrix and then scaled by the
// oversampling factor n, so the converter works on an n x n sub-sample grid
// per pixel. Each pixel receives the covered fraction of its n*n sub-samples
// (B * 255 / n^2), or 255 when fully covered or when anti-aliasing is off.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "raster/Affine2D.h"
#include "raster/RasterSurface.h"

// Fill rules for SetPolygonFillRule(): 1 is non-zero winding, every other
// value means alternate (even-odd).
constexpr int32_t kPolygonFillAlternate = 0;
constexpr int32_t kPolygonFillWinding = 1;

// The process-wide fill rule and anti-alias switch. Callers that need a
// setting for one call set it, rasterise and restore the returned value.
int32_t SetPolygonFillRule(int32_t rule);
int32_t SetPolygonAntiAlias(int32_t on);
// Back to the start-up state (alternate rule, anti-aliasing on); for tests.
void ResetPolygonRasterizerState();

// True for the accepted sub-sample counts 1, 2, 4, 8 and 16.
bool IsValidOversampling(int32_t n);

// Adds the coverage of the poly-polygon to an 8-bit surface (only covered
// pixels are written, so callers pass a zeroed surface). `counts` holds the
// number of points of each of `polygonCount` polygons, stored one after the
// other in `points`. Returns 0 without touching the surface for an
// unsupported oversampling, a surface that is not 8-bit, or negative counts.
int RasterizePolyPolygon(RasterSurface* coverage, const RasterPoint* points, const int32_t* counts,
                         int32_t polygonCount, const Affine2D& matrix, int32_t oversampling);

// 8-bit coverage of an area kept only where a scan reached: each row holds
// the columns from the leftmost to the rightmost pixel written in it, so a
// thin shape across a large area costs what it covers.
class CoverageRows {
public:
    CoverageRows(int32_t width, int32_t height);

    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return int32_t(rows_.size()); }
    // Columns [GetLeft(y), GetRight(y)) of row y are held; none when equal.
    int32_t GetLeft(int32_t y) const { return rows_[std::size_t(y)].left; }
    int32_t GetRight(int32_t y) const
    {
        const Row& row = rows_[std::size_t(y)];
        return row.left + int32_t(row.levels.size());
    }
    // The level of column GetLeft(y) and those after it.
    const uint8_t* GetRow(int32_t y) const { return rows_[std::size_t(y)].levels.data(); }
    // Storage for columns lo..hi (inclusive) of row y, zero where not yet
    // written, as the address of column lo. Throws std::bad_alloc.
    uint8_t* Reach(int32_t y, int32_t lo, int32_t hi);

private:
    struct Row {
        int32_t left = 0;
        std::vector<uint8_t> levels;
    };
    int32_t width_;
    std::vector<Row> rows_;
};

// RasterizePolyPolygon into coverage rows of the area's size (same pixels
// as into a zeroed surface); the same results.
int RasterizePolyPolygonRows(CoverageRows* rows, const RasterPoint* points, const int32_t* counts,
                             int32_t polygonCount, const Affine2D& matrix, int32_t oversampling);

// Inclusive bounds of the points: (min x, min y, max x, max y); all 0 for
// no points.
RasterRect GetPointBounds(const RasterPoint* points, int32_t count);

// One fill: owns a zeroed 8-bit coverage surface of the area being filled.
class PolygonRasterizer {
public:
    PolygonRasterizer(int32_t width, int32_t height, int32_t oversampling);
    virtual ~PolygonRasterizer();
    PolygonRasterizer(const PolygonRasterizer&) = delete;
    PolygonRasterizer& operator=(const PolygonRasterizer&) = delete;

    // Rasterises into the coverage; false when the oversampling is not
    // accepted or the coverage could not be allocated.
    bool Rasterize(const RasterPoint* points, const int32_t* counts, int32_t polygonCount,
                   const Affine2D& matrix);

    RasterSurface* GetCoverage() { return &coverage_; }
    const RasterSurface* GetCoverage() const { return &coverage_; }
    int32_t GetOversampling() const { return oversampling_; }

private:
    RasterSurface coverage_;
    int32_t oversampling_;
};
