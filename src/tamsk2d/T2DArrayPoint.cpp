/*
 * Implements two growable point arrays, one of integer and one of fixed-point points, on top of
 * T2DArray storage. Besides copying, comparing and closing, the integer array can append shapes,
 * thin its points and compute their bounding box. Its append methods write behind the points
 * already held, so several runs can share one array, which is why AddClose takes the start index
 * of a run. Both classes archive through one template and pass it a small function that fills a
 * point.
 */
#include "tamsk2d/T2DArrayPoint.h"

#include "platform/common/TCAngle.h"
#include "platform/common/TCRect.h"
#include "platform/framework/Archive.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "tamsk2d/T2DGeometry.h"
#include "tamsk2d/T2DRound.h"

namespace {

bool SamePoint(const CPoint& a, const CPoint& b)
{
    return a.x == b.x && a.y == b.y;
}

// Archives a point array as the framework does: count, then 8 bytes a point.
template <class ARRAY, class SETXY>
void SerializePoints(CArchive& ar, ARRAY& array, SETXY&& setXY)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD_PTR>(array.GetSize()));
        for (int i = 0; i < array.GetSize(); ++i)
            ar << static_cast<LONG>(array[i].x) << static_cast<LONG>(array[i].y);
        return;
    }
    const DWORD_PTR count = ar.ReadCount();
    ar.EnsureAvailable(count, 8);
    // A larger count would turn negative in the cast to int below, so it is refused before the
    // array is sized.
    if (count > DWORD_PTR(INT_MAX))
        ar.ThrowException(CArchiveException::endOfFile);
    array.SetSize(static_cast<int>(count));
    for (int i = 0; i < array.GetSize(); ++i) {
        LONG x = 0;
        LONG y = 0;
        ar >> x >> y;
        setXY(array[i], x, y);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// T2DArrayPoint

T2DArrayPoint::T2DArrayPoint(int n)
{
    SetSize(n);
}

T2DArrayPoint::T2DArrayPoint(const T2DArrayPoint& other)
    : CObject(), T2DArray<CPoint>(other)
{
}

T2DArrayPoint& T2DArrayPoint::operator=(const T2DArrayPoint& other)
{
    Copy(other);
    return *this;
}

T2DArrayPoint::~T2DArrayPoint() = default;

bool T2DArrayPoint::IsClosed() const
{
    const int n = GetSize();
    return n >= 2 && SamePoint((*this)[0], (*this)[n - 1]);
}

// A start outside the array is ignored. A run of a single point is compared with itself, so
// nothing is added.
void T2DArrayPoint::AddClose(int start)
{
    const int n = GetSize();
    if (n == 0 || start < 0 || start >= n)
        return;
    if (!SamePoint((*this)[start], (*this)[n - 1]))
        Add((*this)[start]);
}

CRect T2DArrayPoint::GetBBox() const
{
    return GetBBox(0, GetSize());
}

CRect T2DArrayPoint::GetBBox(int first, int n) const
{
    // Only points that exist count.
    first = std::max(first, 0);
    // A first beyond the end makes n negative, for example 10 - 12 = -2, and the loop below is
    // then skipped.
    n = std::min(n, GetSize() - first);
    TCRect box;
    for (int i = 0; i < n; ++i)
        box |= (*this)[first + i];
    return CRect(box);
}

// Source and target are the same buffer: the kept points are packed to the front and the tail is
// cut off afterwards.
void T2DArrayPoint::Clean(int tolerance)
{
    const int kept = T2DGeometry::Clean(GetData(), GetData(), GetSize(), tolerance);
    if (kept <= 0)
        RemoveAll();
    else
        TruncateTo(kept);
}

void T2DArrayPoint::AppendArray(const POINT* points, int n)
{
    if (n <= 0 || points == nullptr)
        return;
    // POINT and CPoint share one layout.
    AppendData(static_cast<const CPoint*>(points), n);
}

void T2DArrayPoint::AppendReverse(const T2DArrayPoint& other)
{
    const int n = other.GetSize();
    if (n <= 0)
        return;
    // Appending an array to itself works from a snapshot, so the source does not grow while it is
    // read. {A, B} becomes {A, B, B, A}.
    if (&other == this) {
        const T2DArrayPoint copy(other);
        AppendReverse(copy);
        return;
    }
    const int old = GetSize();
    SetSize(old + n);
    for (int i = 0; i < n; ++i)
        (*this)[old + i] = other[n - 1 - i];
}

void T2DArrayPoint::AppendRect(const CRect& r, int closed)
{
    Add(CPoint(r.left, r.top));
    Add(CPoint(r.right, r.top));
    Add(CPoint(r.right, r.bottom));
    Add(CPoint(r.left, r.bottom));
    if (closed)
        Add(CPoint(r.left, r.top));
}

void T2DArrayPoint::AppendEllipse(int rx, int ry, const TCAngle& start, const TCAngle& sweep, int n, int cx, int cy)
{
    if (ry < 0)
        ry = rx;
    const int64_t startValue = start.Get();
    int64_t sweepValue = sweep.Get();
    // The sweep is in hundredths of a degree, so a quarter turn of 9000 gives 9000 / 200 = 45
    // points, both ends included.
    int64_t count = n < 0 ? std::llabs(sweepValue) / 200 : n;
    count = std::max<int64_t>(count, 2);
    // A full turn would end on its own first point.
    if (std::llabs(sweepValue) == 36000)
        sweepValue += (sweepValue > 0 ? -36000 : 36000) / count;

    const int old = GetSize();
    SetSize(T2D::SaturateToInt(static_cast<int64_t>(old) + count));
    // The size may have been saturated, so the loop is bounded by the slots that were really
    // added. The pointer is taken after SetSize because growing can move the buffer.
    const int room = GetSize() - old;
    CPoint* out = GetData() + old;
    const int64_t end = startValue + sweepValue;
    int64_t a = startValue;
    int kept = 0;
    int64_t remaining = count;
    for (int64_t i = 0; i < count && kept < room; ++i) {
        const TCAngle angle(static_cast<int>(a));
        // Sine drives x and the cosine is subtracted from y, so angle 0 gives (cx, cy - ry) and
        // 9000 gives (cx + rx, cy).
        const CPoint p(T2D::SaturateToInt(static_cast<int64_t>(cx) + T2D::Round(angle.Sin() * rx)),
                       T2D::SaturateToInt(static_cast<int64_t>(cy) - T2D::Round(angle.Cos() * ry)));
        // On small radii neighbouring angles round to the same pixel, and such repeats are
        // dropped.
        if (kept == 0 || !SamePoint(p, out[kept - 1]))
            out[kept++] = p;
        // Dividing what is left by the steps left spreads the rounding and lands exactly on the
        // end. A sweep of 1000 with 4 points visits 0, 333, 666 and 1000.
        if (--remaining > 0)
            a += (end - a) / remaining;
    }
    // Gives back the slots that dropped repeats left unused.
    TruncateTo(old + kept);
}

int T2DArrayPoint::operator==(const T2DArrayPoint& other) const
{
    if (GetSize() != other.GetSize())
        return 0;
    for (int i = 0; i < GetSize(); ++i)
        if (!SamePoint((*this)[i], other[i]))
            return 0;
    return 1;
}

void T2DArrayPoint::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    SerializePoints(ar, *this, [](CPoint& p, LONG x, LONG y) {
        p.x = x;
        p.y = y;
    });
}

// ---------------------------------------------------------------------------
// T2DArrayFPoint

T2DArrayFPoint::T2DArrayFPoint(int n)
{
    SetSize(n);
}

T2DArrayFPoint::T2DArrayFPoint(const T2DArrayFPoint& other)
    : CObject(), T2DArray<T2DFPoint>(other)
{
}

T2DArrayFPoint& T2DArrayFPoint::operator=(const T2DArrayFPoint& other)
{
    Copy(other);
    return *this;
}

T2DArrayFPoint::~T2DArrayFPoint() = default;

bool T2DArrayFPoint::IsClosed() const
{
    const int n = GetSize();
    return n >= 2 && (*this)[0] == (*this)[n - 1];
}

void T2DArrayFPoint::AddClose(int start)
{
    const int n = GetSize();
    if (n == 0 || start < 0 || start >= n)
        return;
    if (!((*this)[start] == (*this)[n - 1]))
        Add((*this)[start]);
}

int T2DArrayFPoint::operator==(const T2DArrayFPoint& other) const
{
    if (GetSize() != other.GetSize())
        return 0;
    for (int i = 0; i < GetSize(); ++i)
        if (!((*this)[i] == other[i]))
            return 0;
    return 1;
}

void T2DArrayFPoint::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    SerializePoints(ar, *this, [](T2DFPoint& p, LONG x, LONG y) {
        p.x = x;
        p.y = y;
    });
}
