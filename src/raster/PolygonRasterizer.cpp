/*
 * Turns poly-polygons into 8-bit coverage by sweeping sub-sample rows from the largest y down to
 * the smallest. The two entry points check their arguments, wrap the destination in a RowSink and
 * share ScanPolyPolygon, which builds a list of clipped edges, keeps those crossing the current
 * sub-row sorted by x and pairs them into spans. Once the sub-rows of a pixel row are gathered,
 * CoverageWriter counts the covered sub-samples and writes the levels. The fill rule and
 * anti-alias switch are process-wide and read at the start of a scan, so they must be set before
 * it.
 */
#include "raster/PolygonRasterizer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace {

// Process-wide switches; the user-interface thread is the only caller.
int32_t g_fillRule = kPolygonFillAlternate;
int32_t g_antiAlias = 1;

constexpr int kFixShift = 10;  // edge x in 22.10 fixed point (kept in 64 bits)

struct Edge {
    int64_t startRow;  // larger sub-row end; the scan starts here
    int64_t rows;      // sub-rows still to cover
    int32_t dir;       // winding contribution
    int64_t x;         // x at the current sub-row, fixed point
    int64_t slope;     // subtracted from x at every sub-row
};

struct Span {
    int64_t start;  // inclusive sub-sample columns
    int64_t end;
};

// Everything one call needs; grown per call instead of fixed limits.
struct ScanBuffers {
    std::vector<RasterPoint> points;
    std::vector<int32_t> nextY;
    std::vector<Edge> edges;
    std::vector<int32_t> active;
    // One span list per sub-row of the current pixel row, indexed by row % n.
    std::vector<std::vector<Span>> spanRows;
    // Per sub-row, the first span that Emit has not yet passed.
    std::vector<size_t> cursor;
};

// Where the writer puts a pixel row: the storage of columns lo..hi of row
// py (inclusive, lo <= hi), returned as the address of column lo.
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual uint8_t* Reach(int64_t py, int64_t lo, int64_t hi) = 0;
};

// Plain surface rows exist in full, so the upper column is not needed. The stride is read once, so
// the surface must keep its layout during a scan.
class SurfaceSink : public RowSink {
public:
    explicit SurfaceSink(RasterSurface* s) : s_(s), stride_(GetSurfaceStride(s)) {}
    uint8_t* Reach(int64_t py, int64_t lo, int64_t) override
    {
        return s_->pixels + ptrdiff_t(py) * stride_ + ptrdiff_t(lo);
    }

private:
    RasterSurface* s_;
    ptrdiff_t stride_;
};

// Reaching a row here may reallocate it, so an address is good only until the next Reach for the
// same row.
class RowsSink : public RowSink {
public:
    explicit RowsSink(CoverageRows* rows) : rows_(rows) {}
    uint8_t* Reach(int64_t py, int64_t lo, int64_t hi) override
    {
        return rows_->Reach(int32_t(py), int32_t(lo), int32_t(hi));
    }

private:
    CoverageRows* rows_;
};

class CoverageWriter {
public:
    CoverageWriter(RowSink* sink, int32_t width, int32_t n, bool antiAlias)
        : sink_(sink), n_(n), n2_(int64_t(n) * n), antiAlias_(antiAlias), subWidth_(int64_t(n) * width)
    {
    }

    // Writes pixel row `py` from the spans of its n sub-rows.
    void Emit(int64_t py, std::vector<std::vector<Span>>& rows, std::vector<size_t>& cursor,
              int64_t minStart, int64_t maxEnd)
    {
        // With no spans gathered the two bounds still hold their start values, maximum and
        // minimum.
        if (minStart > maxEnd)
            return;
        // Blocks of n columns are one pixel, so the walk starts on a multiple of n: with n = 4 and
        // minStart = 10 it starts at column 8, pixel 2.
        int64_t v = std::max<int64_t>(0, minStart);
        v -= v % n_;
        const int64_t limit = std::min(maxEnd, subWidth_ - 1);
        if (v > limit)
            return;
        // Every write below lands in columns v / n .. limit / n.
        const int64_t first = v / n_;
        uint8_t* out = sink_->Reach(py, first, limit / n_);
        const size_t nRows = rows.size();
        std::fill(cursor.begin(), cursor.end(), size_t(0));
        while (v <= limit) {
            const int64_t blockEnd = v + n_ - 1;
            int64_t b = 0;
            for (size_t r = 0; r < nRows; ++r) {
                const std::vector<Span>& sp = rows[r];
                size_t c = cursor[r];
                while (c < sp.size() && sp[c].end < v)
                    ++c;
                // The cursor stays on the first span not yet passed, since that span may continue
                // into the next block; only the local index runs ahead while counting.
                cursor[r] = c;
                for (; c < sp.size() && sp[c].start <= blockEnd; ++c)
                    b += std::min(sp[c].end, blockEnd) - std::max(sp[c].start, v) + 1;
            }
            // The count can exceed n * n: two spans of a sub-row that meet in one column both
            // count it.
            if (b >= n2_) {
                // Full run up to the nearest span end of any sub-row.
                int64_t end = std::numeric_limits<int64_t>::max();
                for (size_t r = 0; r < nRows; ++r)
                    if (cursor[r] < rows[r].size())
                        end = std::min(end, rows[r][cursor[r]].end);
                // Stopping one short of the last column leaves the last pixel to its own pass,
                // where k comes out as 0 and is raised to 1.
                end = std::min(end, subWidth_ - 2);
                // Whole pixels up to that end are written in one go: v = 8, end = 21 and n = 4
                // give 14 / 4 = 3 pixels, and the block from column 20 on is counted separately.
                int64_t k = (end - v + 1) / n_;
                if (k < 1)
                    k = 1;
                std::memset(out + (v / n_ - first), 255, size_t(k));
                v += k * n_;
            } else if (b > 0) {
                // With n = 4, 6 covered sub-samples give 6 * 255 / 16 = 95. Without anti-aliasing
                // one covered sub-sample is enough for 255.
                out[v / n_ - first] = antiAlias_ ? uint8_t(b * 255 / n2_) : uint8_t(255);
                v += n_;
            } else {
                // Nothing here: jump to the block holding the nearest span start.
                int64_t start = std::numeric_limits<int64_t>::max();
                for (size_t r = 0; r < nRows; ++r)
                    if (cursor[r] < rows[r].size())
                        start = std::min(start, rows[r][cursor[r]].start);
                if (start == std::numeric_limits<int64_t>::max())
                    break;
                // No span touches this block, so the nearest start lies beyond it and v moves at
                // least n columns: v = 8, start = 18 and n = 4 lead to 16.
                v += (start - v) / n_ * n_;
            }
        }
    }

private:
    RowSink* sink_;
    int64_t n_;
    int64_t n2_;
    bool antiAlias_;
    int64_t subWidth_;
};

// For each point, the y of the next point in cyclic order whose y differs.
// Returns false when every point shares one y.
bool ComputeNextY(const std::vector<RasterPoint>& pts, size_t k, std::vector<int32_t>& nextY)
{
    size_t s = k;
    for (size_t i = 1; i < k; ++i)
        if (pts[i].y != pts[i - 1].y) {
            s = i;
            break;
        }
    if (s == k)
        return false;
    nextY.resize(k);
    // Walk backwards from the start of a run, so every entry sees a change.
    int32_t next = pts[s].y;
    size_t idx = s;
    for (size_t step = 0; step < k; ++step) {
        const size_t following = idx;
        idx = idx == 0 ? k - 1 : idx - 1;
        // For y values 5, 5, 8, 8 the walk starts at index 2 and fills 8, 8 for the first two
        // points and, after wrapping round, 5, 5 for the last two.
        if (pts[following].y != pts[idx].y)
            next = pts[following].y;
        nextY[idx] = next;
    }
    return true;
}

}  // namespace

int32_t SetPolygonFillRule(int32_t rule)
{
    const int32_t old = g_fillRule;
    g_fillRule = rule;
    return old;
}

int32_t SetPolygonAntiAlias(int32_t on)
{
    const int32_t old = g_antiAlias;
    g_antiAlias = on;
    return old;
}

void ResetPolygonRasterizerState()
{
    g_fillRule = kPolygonFillAlternate;
    g_antiAlias = 1;
}

bool IsValidOversampling(int32_t n)
{
    return n == 1 || n == 2 || n == 4 || n == 8 || n == 16;
}

RasterRect GetPointBounds(const RasterPoint* points, int32_t count)
{
    if (!points || count <= 0)
        return RasterRect{0, 0, 0, 0};
    RasterRect r{points[0].x, points[0].y, points[0].x, points[0].y};
    for (int32_t i = 1; i < count; ++i) {
        r.left = std::min(r.left, points[i].x);
        r.top = std::min(r.top, points[i].y);
        r.right = std::max(r.right, points[i].x);
        r.bottom = std::max(r.bottom, points[i].y);
    }
    return r;
}

namespace {

// Checks the arguments and counts the points; false for an unsupported
// oversampling, a missing count list or point list, or negative counts.
bool CheckPolyPolygon(const RasterPoint* points, const int32_t* counts, int32_t polygonCount,
                      int32_t oversampling, int64_t& totalPoints)
{
    if (!IsValidOversampling(oversampling))
        return false;
    if (polygonCount < 0 || (polygonCount > 0 && !counts))
        return false;
    totalPoints = 0;
    for (int32_t p = 0; p < polygonCount; ++p) {
        if (counts[p] < 0)
            return false;
        totalPoints += counts[p];
    }
    // A missing point list is accepted when there are no points to read.
    return totalPoints == 0 || points;
}

// Expects checked arguments and a positive width and height. Returns 1 when done, even if nothing
// was covered, and 0 when memory ran out, in which case earlier pixel rows may already be written.
int ScanPolyPolygon(RowSink* sink, int32_t width, int32_t height, const RasterPoint* points,
                    const int32_t* counts, int32_t polygonCount, int64_t totalPoints, const Affine2D& matrix,
                    int32_t oversampling);

}  // namespace

int RasterizePolyPolygon(RasterSurface* coverage, const RasterPoint* points, const int32_t* counts,
                         int32_t polygonCount, const Affine2D& matrix, int32_t oversampling)
{
    if (!coverage || coverage->bitsPerPixel != 8)
        return 0;
    int64_t totalPoints = 0;
    if (!CheckPolyPolygon(points, counts, polygonCount, oversampling, totalPoints))
        return 0;
    // Nothing to draw counts as success, and this is tested before the pixels so that an empty
    // surface without storage does not fail.
    if (coverage->width <= 0 || coverage->height <= 0 || totalPoints == 0)
        return 1;
    if (!coverage->pixels)
        return 0;
    SurfaceSink sink(coverage);
    return ScanPolyPolygon(&sink, coverage->width, coverage->height, points, counts, polygonCount, totalPoints,
                           matrix, oversampling);
}

int RasterizePolyPolygonRows(CoverageRows* rows, const RasterPoint* points, const int32_t* counts,
                             int32_t polygonCount, const Affine2D& matrix, int32_t oversampling)
{
    if (!rows)
        return 0;
    int64_t totalPoints = 0;
    if (!CheckPolyPolygon(points, counts, polygonCount, oversampling, totalPoints))
        return 0;
    if (rows->GetWidth() <= 0 || rows->GetHeight() <= 0 || totalPoints == 0)
        return 1;
    RowsSink sink(rows);
    return ScanPolyPolygon(&sink, rows->GetWidth(), rows->GetHeight(), points, counts, polygonCount, totalPoints,
                           matrix, oversampling);
}

namespace {

// Collects edges polygon by polygon, then sweeps them all together, so overlapping polygons
// combine under the fill rule instead of each being painted alone. Single-row polygons are the
// exception and are written during collection.
int ScanPolyPolygon(RowSink* sink, int32_t width, int32_t height, const RasterPoint* points,
                    const int32_t* counts, int32_t polygonCount, int64_t totalPoints, const Affine2D& matrix,
                    int32_t oversampling)
{
    const int32_t n = oversampling;
    const int64_t lastRow = int64_t(n) * height - 1;
    const bool winding = g_fillRule == kPolygonFillWinding;
    Affine2D scale;
    scale.SetScale(float(n), float(n));
    Affine2D m;
    m.SetProduct(matrix, scale);

    CoverageWriter writer(sink, width, n, g_antiAlias != 0);
    ScanBuffers buf;
    try {
        buf.spanRows.resize(size_t(n));
        buf.cursor.resize(size_t(n));
        // The first reservation is capped at 1 << 20 points; a larger polygon grows the buffer
        // when its turn comes.
        buf.points.reserve(size_t(std::min<int64_t>(totalPoints, 1 << 20)));
    } catch (const std::bad_alloc&) {
        return 0;
    }

    int64_t lowest = std::numeric_limits<int64_t>::max();
    try {
        const RasterPoint* in = points;
        for (int32_t p = 0; p < polygonCount; ++p) {
            const size_t k = size_t(counts[p]);
            const RasterPoint* poly = in;
            in += k;
            if (k == 0)
                continue;
            buf.points.resize(k);
            Affine2D::TransformPoints(m, buf.points.data(), poly, int(k));
            const std::vector<RasterPoint>& pt = buf.points;

            if (!ComputeNextY(pt, k, buf.nextY)) {
                // All points on one sub-row: one span, emitted at once.
                const int64_t y = pt[0].y;
                if (y < 0 || y > lastRow)
                    continue;
                int64_t lo = pt[0].x, hi = pt[0].x;
                for (size_t i = 1; i < k; ++i) {
                    lo = std::min<int64_t>(lo, pt[i].x);
                    hi = std::max<int64_t>(hi, pt[i].x);
                }
                // Only one of the n sub-rows is filled, so with anti-aliasing a flat polygon
                // reaches at most 1 / n of the full level: with n = 4, 4 * 255 / 16 = 63.
                for (auto& row : buf.spanRows)
                    row.clear();
                buf.spanRows[0].push_back(Span{lo, hi});
                writer.Emit(y / n, buf.spanRows, buf.cursor, lo, hi);
                buf.spanRows[0].clear();
                continue;
            }

            for (size_t i = 0; i < k; ++i) {
                const RasterPoint& a = pt[i == 0 ? k - 1 : i - 1];
                const RasterPoint& b = pt[i];
                const int64_t y0 = a.y, y1 = b.y;
                if (y0 == y1)
                    continue;
                const int64_t y2 = buf.nextY[i];
                const int64_t x0 = int64_t(a.x) * (1 << kFixShift);
                const int64_t x1 = int64_t(b.x) * (1 << kFixShift);
                const int64_t slope = (x1 - x0) / (y1 - y0);
                int64_t endY = y1, endX = x1;
                // A vertex the outline passes straight through belongs to
                // one edge only; peaks and valleys count for both.
                if (y0 < y1 && y1 < y2) {
                    // For y going 0, 10, 20 the first edge covers 0 to 9 and the second starts at
                    // 10, so row 10 is crossed once. Counted twice, it would flip the pairing of
                    // the edges on that row.
                    endY = y1 - 1;
                    endX = x1 - slope;
                } else if (y0 > y1 && y1 > y2) {
                    endY = y1 + 1;
                    endX = x1 + slope;
                }
                int64_t top, topX, bottom;
                if (endY >= y0) {
                    top = endY;
                    topX = endX;
                    bottom = y0;
                } else {
                    top = y0;
                    topX = x0;
                    bottom = endY;
                }
                if (top < 0 || bottom > lastRow)
                    continue;
                // An edge starting past the area begins on the last sub-row instead, with x moved
                // along the slope: top = 100 and lastRow = 79 take off 21 slopes.
                if (top > lastRow) {
                    topX -= slope * (top - lastRow);
                    top = lastRow;
                }
                if (bottom < 0)
                    bottom = 0;
                // The direction is taken from the original ends, because shortening can leave both
                // ends on the same row.
                buf.edges.push_back(Edge{top, top - bottom + 1, (y1 - y0) < 1 ? -1 : 1, topX, slope});
                lowest = std::min(lowest, bottom);
            }
        }
        // Flat polygons are already written at this point, so having no edges is still success.
        if (buf.edges.empty())
            return 1;
        buf.active.reserve(buf.edges.size());
    } catch (const std::bad_alloc&) {
        return 0;
    }

    std::vector<Edge>& edges = buf.edges;
    // The sweep takes new edges from the front as row falls, so they must be ordered by descending
    // start row. The stable sort keeps edges with equal start rows in input order.
    std::stable_sort(edges.begin(), edges.end(),
                     [](const Edge& l, const Edge& r) { return l.startRow > r.startRow; });

    std::vector<int32_t>& active = buf.active;
    std::vector<std::vector<Span>>& spanRows = buf.spanRows;
    for (auto& row : spanRows)
        row.clear();
    int64_t minStart = std::numeric_limits<int64_t>::max();
    int64_t maxEnd = std::numeric_limits<int64_t>::min();
    size_t next = 0;
    try {
        for (int64_t row = edges[0].startRow; row >= lowest; --row) {
            // Drop finished edges (keeping order), then add the ones starting here.
            size_t keep = 0;
            for (size_t i = 0; i < active.size(); ++i)
                if (edges[size_t(active[i])].rows > 0)
                    active[keep++] = active[i];
            active.resize(keep);
            while (next < edges.size() && edges[next].startRow >= row)
                active.push_back(int32_t(next++));
            // Insertion sort by x; the list is nearly sorted from the last row.
            for (size_t i = 1; i < active.size(); ++i) {
                const int32_t e = active[i];
                const int64_t x = edges[size_t(e)].x;
                size_t j = i;
                while (j > 0 && edges[size_t(active[j - 1])].x > x) {
                    active[j] = active[j - 1];
                    --j;
                }
                active[j] = e;
            }

            std::vector<Span>& spans = spanRows[size_t(row % n)];
            const size_t count = active.size();
            // Winding: a span runs from an edge to the one where the directions add up to 0.
            // Directions 1, 1, -1, -1 give one span across all four edges, where the alternate
            // rule gives two spans and a gap.
            if (winding) {
                size_t i = 0;
                while (i < count) {
                    const int64_t start = edges[size_t(active[i])].x >> kFixShift;
                    int32_t w = edges[size_t(active[i])].dir;
                    size_t j = i + 1;
                    for (; j < count; ++j) {
                        w += edges[size_t(active[j])].dir;
                        if (w == 0)
                            break;
                    }
                    // A group that never returns to 0 has no closing edge and adds no span.
                    if (j >= count)
                        break;
                    const int64_t end = edges[size_t(active[j])].x >> kFixShift;
                    spans.push_back(Span{start, end});
                    minStart = std::min(minStart, start);
                    maxEnd = std::max(maxEnd, end);
                    i = j + 1;
                }
            } else {
                for (size_t i = 0; i + 1 < count; i += 2) {
                    const int64_t start = edges[size_t(active[i])].x >> kFixShift;
                    const int64_t end = edges[size_t(active[i + 1])].x >> kFixShift;
                    spans.push_back(Span{start, end});
                    minStart = std::min(minStart, start);
                    maxEnd = std::max(maxEnd, end);
                }
            }

            // Rows fall, so a pixel row is complete at its smallest sub-row: with n = 4, rows 7,
            // 6, 5, 4 make pixel row 1. The lowest row also flushes, as a shape may end inside a
            // pixel.
            if (row % n == 0 || row == lowest) {
                writer.Emit(row / n, spanRows, buf.cursor, minStart, maxEnd);
                for (auto& r : spanRows)
                    r.clear();
                minStart = std::numeric_limits<int64_t>::max();
                maxEnd = std::numeric_limits<int64_t>::min();
            }
            for (const int32_t e : active) {
                Edge& ed = edges[size_t(e)];
                --ed.rows;
                ed.x -= ed.slope;
            }
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

}  // namespace

CoverageRows::CoverageRows(int32_t width, int32_t height)
    : width_(std::max(0, width)), rows_(size_t(std::max(0, height)))
{
}

uint8_t* CoverageRows::Reach(int32_t y, int32_t lo, int32_t hi)
{
    Row& row = rows_[size_t(y)];
    if (row.levels.empty()) {
        row.left = lo;
        row.levels.assign(size_t(hi - lo + 1), 0);
        return row.levels.data();
    }
    const int32_t right = row.left + int32_t(row.levels.size());
    if (lo < row.left || hi >= right) {
        // Rarely taken: a flat polygon and a later scan sharing one row.
        const int32_t left = std::min(lo, row.left);
        // The new storage spans both ranges, with any gap left 0: a row holding 10 to 14 and asked
        // for 2 to 4 grows to 13 columns from 2, with the old levels at index 8.
        std::vector<uint8_t> grown(size_t(std::max(hi + 1, right) - left), 0);
        std::copy(row.levels.begin(), row.levels.end(), grown.begin() + (row.left - left));
        row.levels.swap(grown);
        row.left = left;
    }
    return row.levels.data() + (lo - row.left);
}

PolygonRasterizer::PolygonRasterizer(int32_t width, int32_t height, int32_t oversampling)
    : oversampling_(oversampling)
{
    CreateSurface(&coverage_, 8, 1, width, height);
}

PolygonRasterizer::~PolygonRasterizer()
{
    FreeSurface(&coverage_);
}

bool PolygonRasterizer::Rasterize(const RasterPoint* points, const int32_t* counts, int32_t polygonCount,
                                  const Affine2D& matrix)
{
    // An allocation that failed in the constructor shows up here; an area of zero size has no
    // pixels to miss and goes on.
    if (!coverage_.pixels && coverage_.width > 0 && coverage_.height > 0)
        return false;
    return RasterizePolyPolygon(&coverage_, points, counts, polygonCount, matrix, oversampling_) != 0;
}
