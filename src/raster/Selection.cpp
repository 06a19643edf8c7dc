// CSelection: construction, queries, whole-mask setters, combining,
// cropping and the stored record.
#include "raster/Selection.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "raster/PolygonRasterizer.h"

// Holds the selection as one tightly packed byte array whose layout is given entirely by bounds,
// so mask and bounds have to change together. The whole-mask setters drop the old mask, set
// bounds, allocate a mask to fit, and fall back to empty bounds when the allocation fails.
// Combining, expanding and cropping build a second buffer first and swap it in at the end, which
// keeps the old selection when memory runs out. Cached outline points are in step with one mask
// and position only, so ResetOutline follows such changes. Serialize stores bounds, extent and
// mask as one record and checks the sizes on the way back.
IMPLEMENT_SERIAL(CSelection, CObject, VERSIONABLE_SCHEMA | 10)

namespace {

constexpr DWORD kRecordVersion = 10;

// Zeroed mask of n bytes; null when n is 0 or the allocation fails.
std::unique_ptr<uint8_t[]> AllocateMask(size_t n)
{
    // A zero-length new would return a non-null pointer, and the methods below take a non-null
    // mask to mean that there are pixels.
    if (n == 0)
        return nullptr;
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[n]());
}

// Width and height of a stored rectangle, or -1 when they are negative or
// do not fit an int.
int64_t CheckedArea(const RECT& r)
{
    // Widened before subtracting: left -2147483648 and right 2147483647 give 4294967295, which is
    // refused below, where int arithmetic would overflow. With both sides at most INT_MAX the
    // product fits 64 bits.
    const int64_t w = int64_t(r.right) - r.left;
    const int64_t h = int64_t(r.bottom) - r.top;
    if (w < 0 || h < 0 || w > INT_MAX || h > INT_MAX)
        return -1;
    return w * h;
}

}  // namespace

CSelection::CSelection() : rowTransitions(kOutlineListSize), columnTransitions(kOutlineListSize) {}

CSelection::CSelection(const CSelection& other)
    : CObject(), LockedSelection(), rowTransitions(kOutlineListSize), columnTransitions(kOutlineListSize)
{
    Assign(other);
}

CSelection& CSelection::operator=(const CSelection& other)
{
    Assign(other);
    return *this;
}

CSelection::~CSelection() = default;

// The old mask is released before the new one is allocated, so a failed allocation leaves this
// selection empty, not as it was. The extent is taken over in either case.
void CSelection::Assign(const CSelection& other)
{
    // Without this test, FreeMask would destroy the very mask that is about to be copied.
    if (this == &other)
        return;
    FreeMask();
    ResetOutline();
    bounds = other.bounds;
    extent = other.extent;
    if (other.mask) {
        const size_t n = other.MaskArea();
        mask = AllocateMask(n);
        if (mask)
            std::memcpy(mask.get(), other.mask.get(), n);
        else
            bounds.SetRectEmpty();
    }
    rowTransitions = other.rowTransitions;
    columnTransitions = other.columnTransitions;
}

bool CSelection::IsEmpty() const
{
    // Both tests are needed, because ExpandToExtent can leave bounds without a mask.
    return !mask || bounds.IsRectEmpty();
}

// Reads the current bounds, so a setter must assign them before it sizes its allocation. The
// factors are widened first so that the product is not computed in int.
size_t CSelection::MaskArea() const
{
    if (bounds.IsRectEmpty())
        return 0;
    return size_t(bounds.Width()) * size_t(bounds.Height());
}

// The surface points into the mask itself: writing to it changes the selection, as SetPolyPolygon
// relies on, and it must not be used after the mask is replaced or freed.
void CSelection::GetMaskSurface(RasterSurface* out) const
{
    const int w = bounds.IsRectEmpty() ? 0 : bounds.Width();
    const int h = bounds.IsRectEmpty() ? 0 : bounds.Height();
    *out = RasterSurface{};
    out->pixels = mask.get();
    out->bitsPerPixel = 8;
    out->bottomUp = 0;
    out->width = w;
    out->height = h;
    out->rowPadding = 0;
    out->clip = RasterRect{0, 0, w, h};
}

void CSelection::SetOrigin(CPoint origin)
{
    // Mask indices are relative to the top left corner, so a move touches no mask bytes.
    bounds.MoveToXY(origin);
    ResetOutline();
}

bool CSelection::Contains(int x, int y) const
{
    return GetValueAt(x, y) != 0;
}

int CSelection::GetValueAt(int x, int y) const
{
    // PtInRect excludes the right and bottom edges, which keeps the index inside the mask. With
    // bounds (10, 20)-(14, 23), point (12, 21) reads index 1 * 4 + 2 = 6.
    if (!mask || !bounds.PtInRect(CPoint(x, y)))
        return 0;
    return mask[size_t(y - bounds.top) * size_t(bounds.Width()) + size_t(x - bounds.left)];
}

void CSelection::ResetOutline()
{
    rowTransitions.Reset();
    columnTransitions.Reset();
}

void CSelection::FreeMask()
{
    mask.reset();
}

void CSelection::Clear()
{
    FreeMask();
    bounds.SetRectEmpty();
    ResetOutline();
}

void CSelection::SetRect(const CRect& rect)
{
    FreeMask();
    bounds = rect;
    // Catches inverted and oversized rectangles as well as empty ones, before MaskArea multiplies
    // their sides.
    if (CheckedArea(bounds) <= 0) {
        bounds.SetRectEmpty();
    } else {
        const size_t n = MaskArea();
        mask = AllocateMask(n);
        if (mask)
            std::memset(mask.get(), 255, n);
        else
            bounds.SetRectEmpty();
    }
    ResetOutline();
}

// The old selection is given up first, so a null, empty or non-8-bit surface leaves an empty
// selection.
void CSelection::SetFromSurface(const RasterSurface* surface)
{
    FreeMask();
    bounds.SetRectEmpty();
    if (surface && surface->pixels && surface->bitsPerPixel == 8 && surface->width > 0 && surface->height > 0) {
        bounds.SetRect(0, 0, surface->width, surface->height);
        mask = AllocateMask(MaskArea());
        if (mask) {
            const size_t w = size_t(surface->width);
            // Source rows lie a stride apart while mask rows are exactly w bytes, hence the copy
            // row by row.
            const ptrdiff_t stride = GetSurfaceStride(surface);
            for (int y = 0; y < surface->height; ++y)
                std::memcpy(mask.get() + size_t(y) * w, surface->pixels + y * stride, w);
        } else {
            bounds.SetRectEmpty();
        }
    }
    ResetOutline();
}

bool CSelection::SetPolygon(const RasterPoint* points, int32_t count, int32_t fillRule, int32_t antiAlias,
                            int32_t divisor)
{
    return SetPolyPolygon(points, &count, 1, fillRule, antiAlias, divisor);
}

bool CSelection::SetPolyPolygon(const RasterPoint* points, const int32_t* counts, int32_t polygonCount,
                                int32_t fillRule, int32_t antiAlias, int32_t divisor)
{
    if (divisor <= 0 || polygonCount < 0 || (polygonCount > 0 && !counts))
        return false;
    // Summed in 64 bits so that many large counts cannot wrap before the test against INT_MAX.
    int64_t total = 0;
    for (int32_t i = 0; i < polygonCount; ++i) {
        if (counts[i] < 0)
            return false;
        total += counts[i];
    }
    if (total > INT_MAX || (total > 0 && !points))
        return false;

    // All refusals lie above this line. From here on the old selection is gone and the result is
    // true, even when the new one is empty.
    FreeMask();
    ResetOutline();
    const RasterRect box = GetPointBounds(points, int32_t(total));
    bounds.SetRect(box.left / divisor, box.top / divisor, box.right / divisor, box.bottom / divisor);
    // A small shape can vanish in the division: box edges 3 and 12 with divisor 16 both become 0.
    if (total == 0 || CheckedArea(bounds) <= 0) {
        bounds.SetRectEmpty();
        return true;
    }
    mask = AllocateMask(MaskArea());
    if (!mask) {
        bounds.SetRectEmpty();
        return true;
    }

    RasterSurface coverage;
    GetMaskSurface(&coverage);
    Affine2D matrix;
    // Maps points to mask pixels. The shift is in whole pixels, so it has to apply after the
    // scaling: with divisor 16 and bounds.left 2, x = 56 becomes 3.5 and then 1.5.
    matrix.SetScale(1.0f / float(divisor), 1.0f / float(divisor));
    Affine2D shift;
    shift.SetTranslate(float(-bounds.left), float(-bounds.top));
    matrix.Multiply(shift);

    // The fill rule is state outside this object, so the previous one is put back after
    // rasterizing.
    const int32_t previousRule = SetPolygonFillRule(fillRule);
    RasterizePolyPolygon(&coverage, points, counts, polygonCount, matrix, antiAlias == 1 ? 8 : 1);
    SetPolygonFillRule(previousRule);
    return true;
}

// Bounds become the union in both modes, so subtracting may enlarge them with zero levels; nothing
// is cropped here.
void CSelection::Combine(const CSelection& other, int mode)
{
    const CRect mine = IsEmpty() ? CRect() : bounds;
    const CRect theirs = other.IsEmpty() ? CRect() : other.bounds;
    CRect united;
    united.UnionRect(mine, theirs);
    if (united.IsRectEmpty() || CheckedArea(united) < 0)
        return;

    const size_t uw = size_t(united.Width());
    std::unique_ptr<uint8_t[]> buffer = AllocateMask(uw * size_t(united.Height()));
    if (!buffer)
        return;
    if (!mine.IsRectEmpty()) {
        const size_t w = size_t(mine.Width());
        for (int y = 0; y < mine.Height(); ++y)
            std::memcpy(buffer.get() + size_t(y + mine.top - united.top) * uw + size_t(mine.left - united.left),
                        mask.get() + size_t(y) * w, w);
    }
    if (!theirs.IsRectEmpty()) {
        const size_t w = size_t(theirs.Width());
        for (int y = 0; y < theirs.Height(); ++y) {
            uint8_t* q = buffer.get() + size_t(y + theirs.top - united.top) * uw + size_t(theirs.left - united.left);
            const uint8_t* p = other.mask.get() + size_t(y) * w;
            for (size_t x = 0; x < w; ++x) {
                // Adding 127 rounds the division by 255 to nearest, and results stay within
                // 0..255. For q = 200 and p = 128, subtracting gives 200 - 100 = 100 and adding
                // gives 200 + 28 = 228.
                const int qv = q[x];
                const int pv = p[x];
                if (mode == combineSubtract)
                    q[x] = uint8_t(qv - (qv * pv + 127) / 255);
                else
                    q[x] = uint8_t(qv + ((255 - qv) * pv + 127) / 255);
            }
        }
    }
    // Replaced only after both loops, so combining a selection with itself still reads intact
    // levels.
    mask = std::move(buffer);
    bounds = united;
    ResetOutline();
}

// False covers two states: an unusable extent frees the mask, a failed allocation changes nothing.
// The outline cache is left to the caller.
bool CSelection::ExpandToExtent()
{
    if (CheckedArea(extent) <= 0) {
        FreeMask();
        bounds = extent;
        return false;
    }
    const size_t ew = size_t(extent.Width());
    std::unique_ptr<uint8_t[]> buffer = AllocateMask(ew * size_t(extent.Height()));
    if (!buffer)
        return false;
    CRect common;
    // Levels outside the extent are dropped; without any overlap the new mask stays all zero.
    if (mask && common.IntersectRect(bounds, extent)) {
        const size_t bw = size_t(bounds.Width());
        const size_t cw = size_t(common.Width());
        for (int y = common.top; y < common.bottom; ++y)
            std::memcpy(buffer.get() + size_t(y - extent.top) * ew + size_t(common.left - extent.left),
                        mask.get() + size_t(y - bounds.top) * bw + size_t(common.left - bounds.left), cw);
    }
    mask = std::move(buffer);
    bounds = extent;
    return true;
}

void CSelection::CropToContent()
{
    if (!mask || bounds.IsRectEmpty()) {
        Clear();
        return;
    }
    const int w = bounds.Width();
    const int h = bounds.Height();
    // Starting values lie outside the valid range, so a maxX still at -1 after the loop means that
    // no row had a non-zero level.
    int minX = w, minY = h, maxX = -1, maxY = -1;
    // Minimum and maximum give the same answer in any order of rows.
#pragma omp parallel for schedule(static) reduction(min : minX, minY) reduction(max : maxX, maxY) \
    if (int64_t(w) * h >= (int64_t(1) << 16))
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = mask.get() + size_t(y) * size_t(w);
        int first = -1, last = -1;
        for (int x = 0; x < w; ++x) {
            if (row[x]) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (first < 0)
            continue;
        minX = std::min(minX, first);
        maxX = std::max(maxX, last);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    if (maxX < 0) {
        FreeMask();
        bounds.SetRectEmpty();
        return;
    }
    if (minX == 0 && minY == 0 && maxX == w - 1 && maxY == h - 1)
        return;
    const size_t cw = size_t(maxX - minX + 1);
    const size_t ch = size_t(maxY - minY + 1);
    std::unique_ptr<uint8_t[]> cut = AllocateMask(cw * ch);
    if (!cut)
        return;  // the uncut mask is still right, only larger
    for (size_t y = 0; y < ch; ++y)
        std::memcpy(cut.get() + y * cw, mask.get() + (size_t(minY) + y) * size_t(w) + size_t(minX), cw);
    mask = std::move(cut);
    // The maxima are inclusive but right and bottom are exclusive, hence the + 1: left 10 with
    // minX 2 and maxX 5 gives 12 to 16, four columns.
    bounds.SetRect(bounds.left + minX, bounds.top + minY, bounds.left + maxX + 1, bounds.top + maxY + 1);
}

int CSelection::GetMemorySize() const
{
    // Clamped before 144 is added, so the sum cannot exceed INT_MAX.
    return int(std::min<size_t>(mask ? MaskArea() : 0, size_t(INT_MAX - 144))) + 144;
}

void CSelection::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const DWORD size = DWORD(mask ? MaskArea() : 0);
        ar << kRecordVersion << bounds << extent << size;
        if (size)
            ar.Write(mask.get(), size);
        return;
    }

    // Everything is read into locals first, so an exception on the way leaves the selection as it
    // was.
    DWORD version = 0;
    CRect newBounds, newExtent;
    DWORD size = 0;
    ar >> version >> newBounds >> newExtent >> size;
    const int64_t area = CheckedArea(newBounds);
    // The stored size must match the rectangle, 12 bytes for 4 x 3, because later indexing trusts
    // bounds alone.
    if (area < 0 || CheckedArea(newExtent) < 0 || uint64_t(area) != size)
        ar.ThrowException(CArchiveException::genericException);
    std::unique_ptr<uint8_t[]> newMask;
    if (size) {
        ar.EnsureAvailable(size);
        newMask.reset(new uint8_t[size]);
        ar.Read(newMask.get(), size);
    }
    mask = std::move(newMask);
    bounds = newBounds;
    extent = newExtent;
    ResetOutline();
}

CArchive& operator>>(CArchive& ar, CSelection*& pSelection)
{
    CObject* p = ar.ReadObject(RUNTIME_CLASS(CSelection));
    CSelection* typed = dynamic_cast<CSelection*>(p);
    // A null object is accepted and passed on; one of another class throws before pSelection is
    // assigned.
    if (p && !typed)
        AfxThrowArchiveException(CArchiveException::badClass);
    pSelection = typed;
    return ar;
}
