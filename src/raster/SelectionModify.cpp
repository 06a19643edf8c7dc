// CSelection::Modify: grow and shrink, feather, invert, scale, and adding
// pixels of similar colour. Every code works on the mask expanded to the
// canvas and crops the result back to its content.
#include "raster/Selection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Visits the mask's edge pixels: along every row, then down every column,
// each pixel whose inside-ness (level != 0) differs from the one before it;
// with `lineEnds`, also the last pixel of a row or column that is inside.
template <class Stamp>
void ForEachEdgePixel(const uint8_t* mask, int w, int h, bool lineEnds, Stamp stamp)
{
    // Each line starts as outside, so a selected first pixel counts as an edge. At the far side of
    // a run the visited pixel is the first unselected one: levels 0 255 255 0 visit x = 1 and x =
    // 3. The column pass can visit a pixel the row pass already did, so stamp has to tolerate
    // repeats.
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = mask + size_t(y) * size_t(w);
        bool previous = false;
        for (int x = 0; x < w; ++x) {
            const bool inside = row[x] != 0;
            if (inside != previous || (lineEnds && inside && x == w - 1))
                stamp(x, y);
            previous = inside;
        }
    }
    for (int x = 0; x < w; ++x) {
        bool previous = false;
        for (int y = 0; y < h; ++y) {
            const bool inside = mask[size_t(y) * size_t(w) + size_t(x)] != 0;
            if (inside != previous || (lineEnds && inside && y == h - 1))
                stamp(x, y);
            previous = inside;
        }
    }
}

// A range per channel that grows around the pixels given to Include. It starts inverted, low 255
// and high 0, so the first pixel sets both ends.
struct ChannelRange {
    int channels = 0;  // 1 for 8-bit sources, 3 for colour sources
    int low[3] = {255, 255, 255};
    int high[3] = {0, 0, 0};

    void Widen(int amount)
    {
        // Both ends stop at the byte range: 10..240 widened by 20 becomes 0..255.
        for (int c = 0; c < channels; ++c) {
            low[c] = low[c] - amount > 0 ? low[c] - amount : 0;
            high[c] = high[c] + amount <= 254 ? high[c] + amount : 255;
        }
    }
    void Include(const uint8_t* p)
    {
        for (int c = 0; c < channels; ++c) {
            low[c] = std::min<int>(low[c], p[c]);
            high[c] = std::max<int>(high[c], p[c]);
        }
    }
    bool Holds(const uint8_t* p) const
    {
        for (int c = 0; c < channels; ++c)
            if (p[c] < low[c] || p[c] > high[c])
                return false;
        return true;
    }
};

}  // namespace

bool CSelection::Modify(int code, int amount, const LockedBitmap* source, const RECT* rect)
{
    if (!ExpandToExtent()) {
        ResetOutline();
        return false;
    }
    // An amount of zero ends the call for every code but the colour ones, so an invert has to pass
    // some non-zero amount. For the colour codes zero means no margin around the colours found.
    if (amount == 0 && code != modifySimilar && code != modifyGrowByColour) {
        ResetOutline();
        return false;
    }

    const size_t n = size_t(bounds.Width()) * size_t(bounds.Height());
    switch (code) {
    case modifyGrow:
        GrowOrShrink(amount);
        break;
    case modifyFeather:
        Feather(amount);
        break;
    case modifyInvert:
        // The mask already covers the canvas, so pixels outside the old selection are 0 here and
        // become 255.
        for (size_t i = 0; i < n; ++i)
            mask[i] = uint8_t(255 - mask[i]);
        break;
    case modifyScale: {
        // The percentage becomes a single-precision factor; the product is
        // taken wider, so 100 percent turns 255 into 254.
        const double factor = double(amount) * double(0.01f);
        for (size_t i = 0; i < n; ++i) {
            const double v = std::trunc(double(mask[i]) * factor);
            // Clamped while still a double, because converting a value outside the byte range to
            // uint8_t is undefined: 150 percent of 200 comes to 299 and is held at 255.
            mask[i] = uint8_t(std::clamp(v, 0.0, 255.0));
        }
        break;
    }
    case modifySimilar:
        AddSimilar(amount, source, rect, false);
        break;
    case modifyGrowByColour:
        AddSimilar(amount, source, rect, true);
        break;
    default:
        break;
    }
    CropToContent();
    // The cached edge points belong to the old mask and bounds; once emptied, a later DrawOutline
    // rebuilds them.
    ResetOutline();
    return false;
}

// Stamps a disc onto a copy of the mask at each edge pixel, full level for growing and zero for
// shrinking. Edges are read from the untouched mask, so stamped pixels do not start new edges.
// Pixels 2 to 4 of a row grown by 2 become 1 to 6, since the right-hand edge pixel already lies
// outside the run. If the copy cannot be allocated, the mask stays as it was.
void CSelection::GrowOrShrink(int amount)
{
    const int w = bounds.Width();
    const int h = bounds.Height();
    // Radii beyond the canvas's diagonal change nothing more.
    const int r = int(std::min<int64_t>(std::abs(int64_t(amount)), int64_t(w) + h));
    const uint8_t value = amount >= 0 ? 255 : 0;
    const int side = 2 * r;

    std::vector<uint8_t> disc(size_t(side) * size_t(side));
    for (int dy = -r; dy < r; ++dy)
        for (int dx = -r; dx < r; ++dx)
            disc[size_t(dy + r) * size_t(side) + size_t(dx + r)] =
                std::trunc(std::sqrt(double(dx) * dx + double(dy) * dy)) < r;

    std::unique_ptr<uint8_t[]> result(new (std::nothrow) uint8_t[size_t(w) * size_t(h)]);
    if (!result)
        return;
    std::memcpy(result.get(), mask.get(), size_t(w) * size_t(h));

    ForEachEdgePixel(mask.get(), w, h, true, [&](int cx, int cy) {
        const int y0 = std::max(cy - r, 0), y1 = std::min(cy + r, h);
        const int x0 = std::max(cx - r, 0), x1 = std::min(cx + r, w);
        for (int y = y0; y < y1; ++y) {
            // A disc cut by the left canvas edge starts part way along its row: with cx = 1 and r
            // = 3, the first cell read is column 2.
            const uint8_t* cell = disc.data() + size_t(y - cy + r) * size_t(side) + size_t(x0 - cx + r);
            uint8_t* out = result.get() + size_t(y) * size_t(w);
            for (int x = x0; x < x1; ++x, ++cell)
                if (*cell)
                    out[x] = value;
        }
    });
    mask = std::move(result);
}

// Adds a falling ramp around each edge pixel and keeps the highest sum, so levels rise but do not
// drop and the softness extends outward. For radius 4 the ramp gives 255, 191, 127 and 63 at
// distances 0 to 3.
void CSelection::Feather(int radius)
{
    if (radius <= 0)
        return;
    const int w = bounds.Width();
    const int h = bounds.Height();
    const int r = int(std::min<int64_t>(radius, int64_t(w) + h));
    const int side = 2 * r;

    // The ramp keeps the full radius even when it is cut to the canvas, so
    // its levels do not depend on the picture's size.
    std::vector<uint8_t> ramp(size_t(side) * size_t(side));
    for (int dy = -r; dy < r; ++dy) {
        for (int dx = -r; dx < r; ++dx) {
            const double d = std::sqrt(double(dx) * dx + double(dy) * dy);
            const double rr = double(radius);
            uint8_t v = 0;
            if (std::trunc(d) < rr)
                v = uint8_t(std::trunc((rr - d) / rr * 255.0));
            ramp[size_t(dy + r) * size_t(side) + size_t(dx + r)] = v;
        }
    }

    const size_t n = size_t(w) * size_t(h);
    std::unique_ptr<uint8_t[]> result(new (std::nothrow) uint8_t[n]);
    std::unique_ptr<uint8_t[]> done(new (std::nothrow) uint8_t[n]());
    if (!result || !done)
        return;
    std::memcpy(result.get(), mask.get(), n);
    const uint8_t* before = mask.get();

    ForEachEdgePixel(before, w, h, false, [&](int cx, int cy) {
        uint8_t& mark = done[size_t(cy) * size_t(w) + size_t(cx)];
        if (mark)
            return;
        mark = 1;
        const int y0 = std::max(cy - r, 0), y1 = std::min(cy + r, h);
        const int x0 = std::max(cx - r, 0), x1 = std::min(cx + r, w);
        for (int y = y0; y < y1; ++y) {
            const uint8_t* cell = ramp.data() + size_t(y - cy + r) * size_t(side) + size_t(x0 - cx + r);
            const size_t rowStart = size_t(y) * size_t(w);
            for (int x = x0; x < x1; ++x, ++cell) {
                if (!*cell)
                    continue;
                // Sums start from the level before feathering; reading the result instead would
                // let overlapping ramps pile up.
                const int t = std::min(255, *cell + before[rowStart + size_t(x)]);
                uint8_t& out = result[rowStart + size_t(x)];
                if (t > out)
                    out = uint8_t(t);
            }
        }
    });
    mask = std::move(result);
}

// Gathers one range per channel from the selected pixels, widens it by amount and selects
// unselected pixels inside it, anywhere in the area or only where joined to the selection. The
// range spans everything between its ends: selected levels 10 and 200 with amount 5 accept 5 to
// 205. Source pixel (0, 0) lies at rect's top left corner.
void CSelection::AddSimilar(int amount, const LockedBitmap* source, const RECT* rect, bool connected)
{
    if (!source || !rect || !source->surface.pixels)
        return;
    const RasterSurface& s = source->surface;
    const int bytes = s.bitsPerPixel / 8;
    if (bytes != 1 && bytes != 3 && bytes != 4)
        return;
    // Only where the source really has pixels.
    const CRect placed(rect->left, rect->top, rect->left + s.width, rect->top + s.height);
    CRect area;
    if (!area.IntersectRect(CRect(*rect), bounds) || !area.IntersectRect(area, placed))
        return;

    const ptrdiff_t stride = GetSurfaceStride(&s);
    const size_t bw = size_t(bounds.Width());
    auto pixelAt = [&](int x, int y) {
        return s.pixels + ptrdiff_t(y - rect->top) * stride + ptrdiff_t(x - rect->left) * bytes;
    };
    auto levelAt = [&](int x, int y) -> uint8_t& {
        return mask[size_t(y - bounds.top) * bw + size_t(x - bounds.left)];
    };

    ChannelRange range;
    range.channels = bytes == 1 ? 1 : 3;
    SelectionPointList stack(kOutlineListSize);
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (levelAt(x, y) == 0)
                continue;
            range.Include(pixelAt(x, y));
            if (connected)
                stack.Append(x, y);
        }
    }
    // From here the range is fixed. Added pixels do not widen it, so the fill cannot drift along a
    // gradual change of colour.
    range.Widen(amount);

    if (!connected) {
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (levelAt(x, y) == 0 && range.Holds(pixelAt(x, y)))
                    levelAt(x, y) = 255;
        return;
    }

    static constexpr int kStep[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    while (!stack.IsEmpty()) {
        const CPoint p = stack.RemoveLast();
        for (const auto& step : kStep) {
            const int x = p.x + step[0];
            const int y = p.y + step[1];
            // The rectangle test must come first, as the two accessors do no bounds check.
            if (!area.PtInRect(CPoint(x, y)) || levelAt(x, y) != 0 || !range.Holds(pixelAt(x, y)))
                continue;
            // Marking before pushing keeps a pixel from being stacked twice, so the loop ends.
            levelAt(x, y) = 255;
            stack.Append(x, y);
        }
    }
}
