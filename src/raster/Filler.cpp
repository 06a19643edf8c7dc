/*
 * Flood fills a connected region from a seed, run by run along the rows. CFiller keeps a map with
 * one bit per pixel of its rectangle and a stack of spans still to be searched; its Run template
 * asks the filler whether a pixel matches, marks it and hands it over for acceptance.
 * CFillerBitmap supplies these steps for locked bitmaps: FloodFill derives the accepted colour
 * range from the seed, sets the rectangle and starts Run. Pixels are painted either as they are
 * accepted or afterwards from the finished map.
 */
#include "raster/Filler.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <omp.h>

#include "raster/BlendModes.h"

// --- FillSpanStack

void FillSpanStack::Push(const FillSpan& span)
{
    // A new block is needed only when every slot is taken. Pop keeps emptied blocks, so a stack
    // that shrinks and grows again reuses them, and growing moves the block pointers but not the
    // spans.
    if (size == blocks.size() * kBlockSize)
        blocks.push_back(std::make_unique<FillSpan[]>(kBlockSize));
    blocks[size / kBlockSize][size % kBlockSize] = span;
    ++size;
}

bool FillSpanStack::Pop(FillSpan& span)
{
    if (size == 0)
        return false;
    // The size drops before indexing, because the newest span sits at size - 1. An empty stack
    // leaves the caller's span unchanged.
    --size;
    span = blocks[size / kBlockSize][size % kBlockSize];
    return true;
}

// --- CFiller

CFiller::CFiller(const RECT& r)
{
    SetRect(r);
}

CFiller::~CFiller() = default;

// Run passes these addresses on without reading through them, so a filler that decides from
// coordinates alone can keep the null defaults.
uint8_t* CFiller::SourceAddress(int32_t, int32_t) { return nullptr; }
uint8_t* CFiller::PreviousSource(uint8_t*) { return nullptr; }
uint8_t* CFiller::NextSource(uint8_t*) { return nullptr; }
uint8_t* CFiller::TargetAddress(int32_t, int32_t) { return nullptr; }
uint8_t* CFiller::PreviousTarget(uint8_t*) { return nullptr; }
uint8_t* CFiller::NextTarget(uint8_t*) { return nullptr; }

bool CFiller::SetRect(const RECT& r)
{
    // The old map goes first, so neither an empty rectangle nor a failed allocation leaves a map
    // of the wrong size behind. An empty rectangle counts as success and makes Run return at once.
    visited.reset();
    visitedSize = 0;
    rowBytes = 0;
    rect = CRect(r);
    if (rect.right <= rect.left || rect.bottom <= rect.top) {
        rect.SetRectEmpty();
        return true;
    }
    const int64_t w = int64_t(rect.right) - rect.left;
    const int64_t h = int64_t(rect.bottom) - rect.top;
    // Rows are rounded up to whole bytes: a width of 10 takes 2 bytes a row. The 64-bit product
    // keeps large rectangles from wrapping.
    const uint64_t bytes = uint64_t((w + 7) / 8) * uint64_t(h);
    // The bytes are uninitialised here; Run clears them before each search.
    visited.reset(new (std::nothrow) uint8_t[bytes]);
    if (!visited) {
        rect.SetRectEmpty();
        return false;
    }
    rowBytes = static_cast<int32_t>((w + 7) / 8);
    visitedSize = size_t(bytes);
    return true;
}

void CFiller::Fill(int32_t x, int32_t y)
{
    Run(*this, x, y);
}

// The fill itself, written once for the virtual base and once for the
// final bitmap filler, whose per-pixel calls the compiler can then inline.
template <class Self>
void CFiller::Run(Self& self, int32_t x, int32_t y)
{
    CFiller& base = self;
    if (!base.visited || base.visitedSize == 0)
        return;
    // Clearing at the start lets one object fill repeatedly, and leaves the map of the last search
    // readable after Run returns.
    std::memset(base.visited.get(), 0, base.visitedSize);
    base.spanBlocks = 0;
    const int32_t left = base.rect.left, top = base.rect.top;
    const int32_t right = base.rect.right, bottom = base.rect.bottom;
    // Checked before any pixel is read: a seed outside reads nothing.
    if (x < left || x >= right || y < top || y >= bottom)
        return;

    uint8_t* const bits = base.visited.get();
    const ptrdiff_t rowBytes = base.rowBytes;
    // Bits run from the lowest upwards: with left at 0, column 10 is bit 2 of byte 1. PaintVisited
    // relies on this order when it turns bits back into columns.
    auto bit = [&](int32_t cx, int32_t cy) -> uint8_t* {
        return bits + ptrdiff_t(cy - top) * rowBytes + (cx - left) / 8;
    };
    auto isVisited = [&](int32_t cx, int32_t cy) { return (*bit(cx, cy) >> ((cx - left) & 7)) & 1; };
    auto mark = [&](int32_t cx, int32_t cy) { *bit(cx, cy) |= uint8_t(1u << ((cx - left) & 7)); };

    // Walks left from column cx - 1 of row cy, accepting matching pixels;
    // returns the leftmost accepted column (cx when none).
    auto extendLeft = [&](int32_t cx, int32_t cy, uint8_t* src, uint8_t* dst) {
        int32_t l = cx;
        for (int32_t t = cx - 1; t >= left; --t) {
            src = self.PreviousSource(src);
            dst = self.PreviousTarget(dst);
            // The map is tested first, so an accepted pixel is not matched again. This both ends
            // the search and allows painting in place, since a painted pixel's new colour is never
            // compared.
            if (isVisited(t, cy) || !self.Matches(t, cy, src))
                break;
            mark(t, cy);
            self.Accept(t, cy, dst);
            l = t;
        }
        return l;
    };

    FillSpanStack stack;
    uint8_t* src = self.SourceAddress(x, y);
    uint8_t* dst = self.TargetAddress(x, y);
    if (isVisited(x, y) || !self.Matches(x, y, src))
        return;
    mark(x, y);
    self.Accept(x, y, dst);
    // The addresses go in by value, so src and dst still point at the seed when the walk to the
    // right begins.
    const int32_t L = extendLeft(x, y, src, dst);
    int32_t R = x;
    for (int32_t t = x + 1; t < right; ++t) {
        src = self.NextSource(src);
        dst = self.NextTarget(dst);
        if (isVisited(t, y) || !self.Matches(t, y, src))
            break;
        mark(t, y);
        self.Accept(t, y, dst);
        R = t;
    }
    // The third and fourth values are the run's ends widened by one column. Those two columns are
    // already known to be closed, so a run in the next row has to look back only beyond them. Rows
    // outside the rectangle may be pushed, as they are dropped when popped.
    stack.Push(FillSpan{L, R, L - 1, R + 1, y + 1, 1});
    stack.Push(FillSpan{L, R, L - 1, R + 1, y - 1, -1});

    auto splitPush = [&](int32_t s, int32_t e, const FillSpan& from) {
        // With a parent run of 10..20 the stored ends are 9 and 21. A run of 8..25 found in the
        // next row pushes 8..25 onwards, and 22..25 and 8..8 back towards the parent's row.
        const int8_t back = static_cast<int8_t>(-from.dy);
        stack.Push(FillSpan{s, e, s - 1, e + 1, from.y + from.dy, from.dy});
        // The parts beyond the parent's ends may lead back the other way.
        if (from.px2 < e)
            stack.Push(FillSpan{from.px2 + 1, e, s - 1, e + 1, from.y - from.dy, back});
        if (s < from.px1)
            stack.Push(FillSpan{s, from.px1 - 1, s - 1, e + 1, from.y - from.dy, back});
    };

    FillSpan span;
    while (stack.Pop(span)) {
        const int32_t cy = span.y;
        if (cy < top || cy >= bottom)
            continue;
        int32_t x1 = std::max(span.x1, left);
        if (x1 >= right)
            continue;
        src = self.SourceAddress(x1, cy);
        dst = self.TargetAddress(x1, cy);
        bool open = false;
        int32_t s = 0;
        if (!isVisited(x1, cy) && self.Matches(x1, cy, src)) {
            mark(x1, cy);
            self.Accept(x1, cy, dst);
            // Only a run that starts at the span's first column can reach further left. One that
            // starts later follows a column that was just refused, visited or closed a run.
            s = extendLeft(x1, cy, src, dst);
            open = true;
        }
        int32_t t = x1 + 1;
        for (; t < right; ++t) {
            src = self.NextSource(src);
            dst = self.NextTarget(dst);
            if (open) {
                // An open run may go on past the span's right end; the test against x2 applies
                // only while no run is open.
                if (isVisited(t, cy) || !self.Matches(t, cy, src)) {
                    splitPush(s, t - 1, span);
                    open = false;
                } else {
                    mark(t, cy);
                    self.Accept(t, cy, dst);
                }
            } else {
                if (t > span.x2)
                    break;
                if (!isVisited(t, cy) && self.Matches(t, cy, src)) {
                    mark(t, cy);
                    self.Accept(t, cy, dst);
                    open = true;
                    s = t;
                }
            }
        }
        // A run still open here reached the right edge, so no refused pixel has closed it and it
        // ends at right - 1.
        if (open)
            splitPush(s, right - 1, span);
    }
    base.spanBlocks = stack.GetBlockCount();
}


// --- CFillerBitmap

namespace {

RECT ClipInside(const RasterSurface& s)
{
    RECT r{std::max(s.clip.left, 0), std::max(s.clip.top, 0), std::min(s.clip.right, s.width),
           std::min(s.clip.bottom, s.height)};
    // An empty or inverted clip becomes all zeros: as a source it refuses every seed, as a target
    // it lets nothing be painted.
    if (r.right <= r.left || r.bottom <= r.top)
        r = RECT{0, 0, 0, 0};
    return r;
}

int32_t BytesOf(const RasterSurface& s)
{
    // Zero marks a depth the filler does not handle, and FloodFill returns on it.
    return s.bitsPerPixel == 32 ? 4 : (s.bitsPerPixel == 8 ? 1 : 0);
}

inline uint32_t LoadWord(const uint8_t* p)
{
    uint32_t v;
    // Copying the bytes avoids a misaligned or wrongly typed read. On a little-endian machine the
    // blue byte ends up lowest, which is the order Paint unpacks.
    std::memcpy(&v, p, 4);
    return v;
}

// Regions smaller than this are searched and painted on the calling thread:
// a pass over the whole region first would cost more than it saves.
constexpr int64_t kParallelPixels = int64_t(1) << 16;

}  // namespace

uint8_t* CFillerBitmap::SourceAddress(int32_t x, int32_t y)
{
    // Coordinates count from the clip's corner, not the bitmap's, because the search rectangle
    // starts at 0,0. They are widened before the multiplication by the pitch.
    return sourcePixels + (ptrdiff_t(y) + sourceClip.top) * sourcePitch
         + (ptrdiff_t(x) + sourceClip.left) * sourceBytes;
}

uint8_t* CFillerBitmap::TargetAddress(int32_t x, int32_t y)
{
    // The same coordinates are applied to the target's own clip. If that clip is smaller the
    // address can lie outside it, which is why Paint checks the range before writing.
    return targetPixels + (ptrdiff_t(y) + targetClip.top) * targetPitch
         + (ptrdiff_t(x) + targetClip.left) * targetBytes;
}

int32_t CFillerBitmap::SelectionLevel(int32_t x, int32_t y) const
{
    // The selection bounds are compared with clip-relative coordinates. A missing mask or a point
    // outside the bounds counts as unselected.
    if (!selectionMask || !selectionBounds.PtInRect(CPoint(x, y)))
        return 0;
    return selectionMask[ptrdiff_t(y - selectionBounds.top) * selectionBounds.Width() + (x - selectionBounds.left)];
}

inline void CFillerBitmap::Paint(int32_t x, int32_t y, uint8_t* p, uint32_t matched) const
{
    if (x >= targetClip.right - targetClip.left || y >= targetClip.bottom - targetClip.top)
        return;
    uint32_t a;
    if (!useSelection) {
        a = fillColour >> 24;
    } else {
        const uint32_t s = static_cast<uint32_t>(SelectionLevel(x, y));
        // Selection level and opacity multiply, and the tests for 255 pass the other factor
        // through unchanged. Level 128 at opacity 127 gives 128 * 127 / 255 = 63.
        a = opacity == 255 ? s : (s == 255 ? opacity : s * opacity / 255);
    }
    BlendPixelRecord record;
    // The colour blended against is the source pixel that matched, not what the target holds at
    // that place.
    record.destination = RasterPixel{uint8_t(matched), uint8_t(matched >> 8), uint8_t(matched >> 16),
                                     uint8_t(matched >> 24)};
    record.source = RasterPixel{uint8_t(fillColour), uint8_t(fillColour >> 8), uint8_t(fillColour >> 16), uint8_t(a)};
    record.mode = blendMode;
    record.keepAlpha = keepAlpha;
    const RasterPixel out = BlendPixel(record);
    if (targetBytes == 4) {
        p[0] = out.b;
        p[1] = out.g;
        p[2] = out.r;
        p[3] = out.a;
    } else {
        // An 8-bit target takes just the blue channel of the result.
        p[0] = out.b;
    }
}

// Fills the region around the seed in source and paints it into target. The members set here are
// what the search steps read, so all of them must be in place before Run. Every early return comes
// before the first write and leaves the target untouched.
void CFillerBitmap::FloodFill(LockedBitmap* target, const LockedBitmap* source, int32_t seedX, int32_t seedY,
                              int32_t tolerance, COLORREF colour, int32_t opacityPercent, int32_t mode,
                              const LockedSelection* sel, int32_t keep)
{
    if (!target || !source)
        return;
    const RasterSurface& src = source->surface;
    const RasterSurface& dst = target->surface;
    sourceBytes = BytesOf(src);
    targetBytes = BytesOf(dst);
    if (!sourceBytes || !targetBytes || !src.pixels || !dst.pixels)
        return;
    // Clips are trusted only as far as they lie inside their bitmaps.
    sourceClip = ClipInside(src);
    targetClip = ClipInside(dst);
    sourcePitch = GetSurfaceStride(&src);
    targetPitch = GetSurfaceStride(&dst);
    sourcePixels = src.pixels;
    targetPixels = dst.pixels;
    // The seed is in bitmap coordinates, unlike those of the search, so its address takes no clip
    // offset and the clip's corner is subtracted when Run is called.
    if (seedX < sourceClip.left || seedX >= sourceClip.right || seedY < sourceClip.top || seedY >= sourceClip.bottom)
        return;

    const uint8_t* seed = sourcePixels + ptrdiff_t(seedY) * sourcePitch + ptrdiff_t(seedX) * sourceBytes;
    if (sourceBytes == 4) {
        seedTransparent = seed[3] == 0;
        for (int c = 0; c < 3; ++c) {
            const int32_t v = seed[c];
            // With a tolerance of 30, a value of 100 accepts 70..130 and 240 accepts 210..255. The
            // inner min and max matter for a negative tolerance, where low ends up above high and
            // no colour matches.
            low[c] = static_cast<uint8_t>(v - tolerance > 0 ? std::min(v - tolerance, 255) : 0);
            high[c] = static_cast<uint8_t>(v + tolerance < 255 ? std::max(v + tolerance, 0) : 255);
        }
    } else {
        seedTransparent = false;
        const int32_t v = seed[0];
        lowLevel = static_cast<uint8_t>(v - tolerance >= 1 ? std::min(v - tolerance, 255) : 0);
        highLevel = static_cast<uint8_t>(v + tolerance < 255 ? std::max(v + tolerance, 0) : 255);
    }

    blendMode = mode;
    keepAlpha = keep;
    selection = sel;
    // An empty selection counts as none, so the fill may then spread over the whole source clip.
    useSelection = sel && !sel->IsEmpty();
    selectionMask = nullptr;
    if (useSelection) {
        RasterSurface mask{};
        sel->GetMaskSurface(&mask);
        selectionBounds = sel->GetBoundsRect();
        selectionMask = mask.pixels;
        // The mask is addressed as bounds-wide rows without padding.
        if (!selectionMask || mask.bitsPerPixel != 8 || mask.rowPadding != 0
            || mask.width != selectionBounds.Width() || mask.height != selectionBounds.Height())
            return;
    }
    // A percent beyond 100 would wrap the byte; it means full opacity.
    opacity = static_cast<uint8_t>(std::clamp(opacityPercent, 0, 100) * 255 / 100);

    // 0x00BBGGRR with red and blue exchanged: bytes B, G, R in memory.
    fillColour = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    // Without a selection the opacity is the same for every pixel and travels in the top byte, 127
    // for 50 percent. With one, that byte stays 0 and Paint works out the alpha per pixel.
    if (!useSelection)
        fillColour |= uint32_t(opacity) << 24;

    const int32_t w = sourceClip.right - sourceClip.left, h = sourceClip.bottom - sourceClip.top;
    if (!SetRect(RECT{0, 0, w, h}))
        return;
    // Painting a pixel never changes what the search reads next (a painted
    // pixel is visited and never tested again), so on several threads the
    // search only marks the region and the painting follows over the cores,
    // unless the target's pixels are the source's seen through another clip.
    // The search itself stays on one thread: each span depends on the last.
    const bool sameMapping = sourceClip.left == targetClip.left && sourceClip.top == targetClip.top
                          && sourceBytes == targetBytes && sourcePitch == targetPitch;
    // A region of 256 x 256 is 65536 pixels and just reaches the limit.
    paintAfterSearch = omp_get_max_threads() > 1 && int64_t(w) * h >= kParallelPixels
                    && (sourcePixels != targetPixels || sameMapping);
    Run(*this, seedX - sourceClip.left, seedY - sourceClip.top);
    if (paintAfterSearch)
        PaintVisited();
    // Reset so that Accept paints directly again in any later search on this object.
    paintAfterSearch = false;
}

void CFillerBitmap::PaintVisited()
{
    // The search covered the source clip; cutting to the smaller of both sizes keeps the loops
    // inside the target as well.
    const int32_t w = std::min(rect.Width(), int32_t(targetClip.right - targetClip.left));
    const int32_t h = std::min(rect.Height(), int32_t(targetClip.bottom - targetClip.top));
    const uint8_t* const bits = visited.get();
    const ptrdiff_t stride = rowBytes;
#pragma omp parallel for schedule(dynamic, 16)
    // Each row is painted by one thread, and the map is only read, so the threads need no locking.
    // Small dynamic batches even out rows with few and many marked pixels.
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = bits + ptrdiff_t(y) * stride;
        for (int32_t b = 0; b * 8 < w; ++b) {
            uint32_t byte = row[b];
            while (byte) {
                // Takes the lowest set bit and then clears it: byte 1 holding 0x14 yields columns
                // 10 and 12. Bytes without marks cost a single test.
                const int32_t x = b * 8 + __builtin_ctz(byte);
                byte &= byte - 1;
                // Columns rise within a byte, so the remaining bits lie beyond the width too.
                if (x >= w)
                    break;
                Paint(x, y, TargetAddress(x, y), MatchedAt(x, y));
            }
        }
    }
}

// Reads the pixel again because matchedPixel holds one value for the whole object: it would be
// stale after the search and shared between threads. Each pixel is read before its own Paint call,
// so this also works when source and target are the same pixels.
uint32_t CFillerBitmap::MatchedAt(int32_t x, int32_t y)
{
    const uint8_t* p = SourceAddress(x, y);
    return sourceBytes == 4 ? LoadWord(p) : p[0] * 0x010101u + 0xFF000000u;
}

bool CFillerBitmap::Matches(int32_t x, int32_t y, uint8_t* p)
{
    // An unselected pixel fails here, so it is not merely left unpainted but also stops the region
    // from spreading through it.
    if (useSelection && SelectionLevel(x, y) == 0)
        return false;
    if (sourceBytes == 4) {
        matchedPixel = LoadWord(p);
        // From a transparent seed the region spreads over alpha 0 whatever the colour bytes say.
        // From any other seed, alpha 0 is a border even when the colour lies in range.
        if (seedTransparent)
            return p[3] == 0;
        if (p[3] == 0)
            return false;
        return p[0] >= low[0] && p[0] <= high[0] && p[1] >= low[1] && p[1] <= high[1] && p[2] >= low[2]
            && p[2] <= high[2];
    }
    const uint32_t v = p[0];
    // A grey level is spread over three channels with full alpha: 0x80 becomes 0xFF808080.
    matchedPixel = v * 0x010101u + 0xFF000000u;
    return v >= lowLevel && v <= highLevel;
}

void CFillerBitmap::Accept(int32_t x, int32_t y, uint8_t* p)
{
    // Uses the pixel stored by the Matches call just before, so Run must accept a pixel before it
    // tests another. When painting is put off, the bit set in the map is the only record needed.
    if (!paintAfterSearch)
        Paint(x, y, p, matchedPixel);
}
