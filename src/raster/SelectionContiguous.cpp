// CSelection::SelectContiguous: the magic wand. A scan-line seed fill finds
// the 4-connected region of pixels whose colour lies within the tolerance
// of the seed's and writes the level into the mask there.
#include "raster/Selection.h"

#include <new>
#include <vector>

#include <omp.h>

namespace {

// The working values of one magic-wand fill.
struct ContiguousMatch {
    const uint8_t* pixels = nullptr;  // the source pixel at the working area's (0, 0)
    ptrdiff_t stride = 0;
    int bytes = 0;                    // 4 or 1
    bool seedTransparent = false;
    int low[3] = {0, 0, 0};
    int high[3] = {255, 255, 255};

    // The test for the work area of a source placed at `placement`, from
    // the seed pixel (x, y) and the tolerance.
    static ContiguousMatch At(const RasterSurface* source, const CRect& placement, const CRect& work, int x, int y,
                              int tolerance)
    {
        ContiguousMatch m;
        m.bytes = source->bitsPerPixel / 8;
        m.stride = GetSurfaceStride(source);
        m.pixels = source->pixels + ptrdiff_t(work.top - placement.top) * m.stride
                   + ptrdiff_t(work.left - placement.left) * m.bytes;
        const uint8_t* seed = m.pixels + ptrdiff_t(y - work.top) * m.stride + ptrdiff_t(x - work.left) * m.bytes;
        if (m.bytes == 4) {
            m.seedTransparent = seed[3] == 0;
            for (int c = 0; c < 3; ++c) {
                m.low[c] = seed[c] - tolerance > 0 ? seed[c] - tolerance : 0;
                m.high[c] = seed[c] + tolerance < 255 ? seed[c] + tolerance : 255;
            }
        } else {
            m.low[0] = seed[0] - tolerance >= 1 ? seed[0] - tolerance : 0;
            m.high[0] = seed[0] + tolerance <= 254 ? seed[0] + tolerance : 255;
        }
        return m;
    }

    bool Matches(int x, int y) const
    {
        const uint8_t* p = pixels + ptrdiff_t(y) * stride + ptrdiff_t(x) * bytes;
        if (bytes == 1)
            return p[0] >= low[0] && p[0] <= high[0];
        if (seedTransparent)
            return p[3] == 0;
        if (p[3] == 0)
            return false;
        for (int c = 0; c < 3; ++c)
            if (p[c] < low[c] || p[c] > high[c])
                return false;
        return true;
    }
};

struct SeedSpan {
    int x;
    int y;
};

// Areas smaller than this are tested pixel by pixel as the search reaches
// them; larger ones are tested whole first, over the cores.
constexpr size_t kParallelPixels = size_t(1) << 16;

// The scan-line search over a map of open pixels. open (x, y, i) says
// whether pixel i, at (x, y), still belongs to the region and has not been
// taken; take claims it when so. Each entry of the stack is a pixel to grow a span
// from; a span is taken whole and the rows above and below are searched
// for new runs.
template <class Open, class Take>
void SearchSpans(int w, int h, int sx, int sy, const Open& open, const Take& take)
{
    std::vector<SeedSpan> stack;
    stack.push_back({sx, sy});
    while (!stack.empty()) {
        const SeedSpan s = stack.back();
        stack.pop_back();
        const size_t row = size_t(s.y) * size_t(w);
        if (!take(s.x, s.y, row + size_t(s.x)))
            continue;
        int left = s.x;
        while (left > 0 && take(left - 1, s.y, row + size_t(left - 1)))
            --left;
        int right = s.x;
        while (right + 1 < w && take(right + 1, s.y, row + size_t(right + 1)))
            ++right;
        for (int ny : {s.y - 1, s.y + 1}) {
            if (ny < 0 || ny >= h)
                continue;
            bool inRun = false;
            for (int px = left; px <= right; ++px) {
                const bool isOpen = open(px, ny, size_t(ny) * size_t(w) + size_t(px));
                if (isOpen && !inRun)
                    stack.push_back({px, ny});
                inRun = isOpen;
            }
        }
    }
}

// The magic wand on several threads: the colour test of every pixel over
// the cores into a map of the pixels still open, then the search, which
// must stay sequential, over that map (one byte per pixel, closed as it is
// taken). Returns the work area's mask, null when memory runs out. Kept
// apart from SelectContiguous, whose one-thread search tests as it goes
// and is compiled as lean as before.
[[gnu::noinline]] std::unique_ptr<uint8_t[]> WandTestedFirst(const RasterSurface* source, const CRect& placement,
                                                            const CRect& work, int x, int y, int tolerance,
                                                            uint8_t value)
{
    const int w = work.Width();
    const int h = work.Height();
    const size_t n = size_t(w) * size_t(h);
    std::unique_ptr<uint8_t[]> found(new (std::nothrow) uint8_t[n]());
    std::unique_ptr<uint8_t[]> open(new (std::nothrow) uint8_t[n]);
    if (!found || !open)
        return nullptr;
    const ContiguousMatch m = ContiguousMatch::At(source, placement, work, x, y, tolerance);
    const int sx = x - work.left;
    const int sy = y - work.top;
    uint8_t* const o = open.get();
    uint8_t* const out = found.get();
#pragma omp parallel for schedule(static)
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px)
            o[size_t(py) * size_t(w) + size_t(px)] = m.Matches(px, py) ? 1 : 0;
    SearchSpans(
        w, h, sx, sy, [o](int, int, size_t i) { return o[i] != 0; },
        [o, out, value](int, int, size_t i) {
            if (!o[i])
                return false;
            o[i] = 0;
            out[i] = value;
            return true;
        });
    return found;
}

}  // namespace

bool CSelection::SelectContiguous(int x, int y, int tolerance, const RasterSurface* source, const CRect& placement,
                                  int canvasWidth, int canvasHeight, int level)
{
    if (!source || !source->pixels || (source->bitsPerPixel != 32 && source->bitsPerPixel != 8))
        return false;
    CRect work;
    if (!work.IntersectRect(placement, CRect(0, 0, canvasWidth, canvasHeight)))
        return false;
    // Never read beyond the pixels the source has.
    const CRect placed(placement.left, placement.top, placement.left + source->width,
                       placement.top + source->height);
    if (!work.IntersectRect(work, placed) || !work.PtInRect(CPoint(x, y)))
        return false;

    const int w = work.Width();
    const int h = work.Height();
    const size_t n = size_t(w) * size_t(h);
    if (omp_get_max_threads() > 1 && n >= kParallelPixels) {
        std::unique_ptr<uint8_t[]> found = WandTestedFirst(source, placement, work, x, y, tolerance, uint8_t(level));
        if (!found)
            return false;  // the old selection stays
        Clear();
        mask = std::move(found);
        bounds = work;
        CropToContent();
        ResetOutline();
        return true;
    }
    // Allocated before the old selection is given up, so a failure leaves it.
    std::unique_ptr<uint8_t[]> newMask(new (std::nothrow) uint8_t[n]());
    std::unique_ptr<uint8_t[]> visited(new (std::nothrow) uint8_t[n]());
    if (!newMask || !visited)
        return false;

    const ContiguousMatch m = ContiguousMatch::At(source, placement, work, x, y, tolerance);
    const int sx = x - work.left;
    const int sy = y - work.top;

    Clear();
    mask = std::move(newMask);
    bounds = work;

    const uint8_t value = uint8_t(level);
    uint8_t* const seen = visited.get();
    uint8_t* const out = mask.get();
    SearchSpans(
        w, h, sx, sy, [&m, seen](int px, int py, size_t i) { return !seen[i] && m.Matches(px, py); },
        [&m, seen, out, value](int px, int py, size_t i) {
            if (seen[i] || !m.Matches(px, py))
                return false;
            seen[i] = 1;
            out[i] = value;
            return true;
        });

    CropToContent();
    ResetOutline();
    return true;
}
