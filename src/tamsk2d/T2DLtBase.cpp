/*
 * Maps points, rectangles, point arrays, outlines and curves through the six coefficients, which
 * are read through virtual getters. Integer arrays go through ApplyToPP, which calls ApplyToP for
 * each point, so a subclass that overrides either one also changes the container overloads built
 * on it. Double and fixed-point values go through the DPoint overload instead, and are rounded or
 * truncated only at the end. The transform itself is not changed by any of these calls.
 */
#include "tamsk2d/T2DLtBase.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "tamsk2d/T2DArrayPoint.h"
#include "tamsk2d/T2DCurve.h"
#include "tamsk2d/T2DOutline.h"
#include "tamsk2d/T2DPolyCurve.h"
#include "tamsk2d/T2DPolyPolygon.h"
#include "tamsk2d/T2DLtGeneral.h"
#include "tamsk2d/T2DRound.h"

IMPLEMENT_DYNAMIC(T2DLtBase, CObject)

bool T2DLtBase::IsRotateOrShear() const
{
    return GetM12() != 0 || GetM21() != 0;
}

CPoint T2DLtBase::ApplyToP(const CPoint& p) const
{
    const double x = p.x;
    const double y = p.y;
    return CPoint(T2D::Round(double(GetM11()) * x + double(GetM12()) * y + GetM13()),
                  T2D::Round(double(GetM21()) * x + double(GetM22()) * y + GetM23()));
}

// Each point is copied before its slot is written, so dst may equal src. The loop runs upwards: a
// dst that starts inside src, above its first point, would overwrite points not yet read.
void T2DLtBase::ApplyToPP(POINT* dst, const POINT* src, int n) const
{
    if (n <= 0)
        return;
    if (IsIdentity()) {
        if (dst != src)
            std::memmove(dst, src, sizeof(POINT) * static_cast<size_t>(n));
        return;
    }
    for (int i = 0; i < n; ++i)
        dst[i] = ApplyToP(CPoint(src[i]));
}

// With rotation or shear the result is the bounding box of the four mapped corners. For m11 = 0,
// m12 = 1, m21 = -1, m22 = 0 the rectangle (0, 0, 10, 20) has corners at (0, 0), (0, -10), (20,
// -10) and (20, 0), giving (0, -10, 20, 0).
CRect T2DLtBase::MapRect(const CRect& r, bool rotateOrShear) const
{
    if (rotateOrShear) {
        POINT corners[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
        ApplyToPP(corners, corners, 4);
        // Seeded with a real corner; starting from zeros would pull the origin into every box.
        CRect box(corners[0].x, corners[0].y, corners[0].x, corners[0].y);
        for (const POINT& c : corners) {
            box.left = std::min(box.left, c.x);
            box.top = std::min(box.top, c.y);
            box.right = std::max(box.right, c.x);
            box.bottom = std::max(box.bottom, c.y);
        }
        return box;
    }
    // Edges on their own; a negative scale leaves the result unnormalised.
    const double m11 = GetM11();
    const double m22 = GetM22();
    return CRect(T2D::Round(m11 * r.left + GetM13()), T2D::Round(m22 * r.top + GetM23()),
                 T2D::Round(m11 * r.right + GetM13()), T2D::Round(m22 * r.bottom + GetM23()));
}

CRect T2DLtBase::ApplyToR(const CRect& r) const
{
    if (IsIdentity())
        return r;
    return MapRect(r, IsRotateOrShear());
}

CPoint T2DLtBase::ApplyTo(const T2DFPoint& p) const
{
    const DPoint d = ApplyTo(DPoint{T2D::FixedToDouble(p.x), T2D::FixedToDouble(p.y)});
    return CPoint(T2D::Round(d.x), T2D::Round(d.y));
}

DPoint T2DLtBase::ApplyTo(const DPoint& p) const
{
    return DPoint{double(GetM11()) * p.x + double(GetM12()) * p.y + GetM13(),
                  double(GetM21()) * p.x + double(GetM22()) * p.y + GetM23()};
}

void T2DLtBase::ApplyTo(T2DFPoint* dst, const T2DFPoint* src, int n) const
{
    if (n <= 0)
        return;
    if (IsIdentity()) {
        if (dst != src)
            std::memmove(static_cast<void*>(dst), src, sizeof(T2DFPoint) * static_cast<size_t>(n));
        return;
    }
    for (int i = 0; i < n; ++i) {
        const DPoint d = ApplyTo(DPoint{T2D::FixedToDouble(src[i].x), T2D::FixedToDouble(src[i].y)});
        // Both coordinates were mapped into d before this write, so dst may equal src. A mapped
        // 1.5 is stored as 98304.
        dst[i].x = T2D::Trunc(d.x * 65536.0);
        dst[i].y = T2D::Trunc(d.y * 65536.0);
    }
}

void T2DLtBase::ApplyTo(T2DArrayPoint* dst, const T2DArrayPoint* src) const
{
    if (dst == nullptr || src == nullptr)
        return;
    // Sized before GetData is called, so the pointer passed on refers to storage that holds all
    // the points.
    dst->SetSize(src->GetSize());
    ApplyToPP(dst->GetData(), src->GetData(), src->GetSize());
}

void T2DLtBase::ApplyTo(T2DArrayFPoint* dst, const T2DArrayFPoint* src) const
{
    if (dst == nullptr || src == nullptr)
        return;
    dst->SetSize(src->GetSize());
    ApplyTo(dst->GetData(), src->GetData(), src->GetSize());
}

void T2DLtBase::ApplyTo(T2DPolyPolygon* dst, const T2DPolyPolygon* src) const
{
    if (dst == nullptr || src == nullptr)
        return;
    if (dst != src)
        dst->GetCounts().Copy(src->GetCounts());
    ApplyTo(&dst->GetPoints(), &src->GetPoints());
}

void T2DLtBase::ApplyTo(T2DOutline* dst, const T2DOutline* src) const
{
    if (dst == nullptr || src == nullptr)
        return;
    if (dst != src)
        dst->SetSize(src->GetSize());
    for (int i = 0; i < src->GetSize(); ++i) {
        ApplyTo(dst->GetAt(i), src->GetAt(i));
        if (dst != src)
            dst->SetIsClosed(i, src->IsClosed(i));
    }
}

void T2DLtBase::ApplyTo(T2DCurve* dst, const T2DCurve* src) const
{
    if (dst == nullptr || src == nullptr)
        return;
    if (dst != src)
        *dst = *src;
    dst->Transform(*this);
}

void T2DLtBase::ApplyTo(T2DPolyCurve* dst, const T2DPolyCurve* src) const
{
    if (dst == nullptr || src == nullptr)
        return;
    if (dst != src)
        *dst = *src;
    dst->Transform(*this);
}

void T2DLtBase::ApplyTo(T2DArrayPoint* dst, const CRect& r) const
{
    if (dst == nullptr)
        return;
    // Only four corners are mapped; the fifth point is copied from the mapped first one, so the
    // figure closes exactly.
    dst->SetSize(5);
    CPoint* p = dst->GetData();
    p[0] = CPoint(r.left, r.top);
    p[1] = CPoint(r.right, r.top);
    p[2] = CPoint(r.right, r.bottom);
    p[3] = CPoint(r.left, r.bottom);
    ApplyToPP(p, p, 4);
    p[4] = p[0];
}

CSize T2DLtBase::ApplyTo(const SIZE& s) const
{
    // The image of the origin is subtracted to remove the offset. With scale 2 and offset 100, a
    // width of 10 gives 120 - 100 = 20.
    const DPoint a = ApplyTo(DPoint{double(s.cx), double(s.cy)});
    const DPoint o = ApplyTo(DPoint{0.0, 0.0});
    return CSize(T2D::Round(a.x - o.x), T2D::Round(a.y - o.y));
}

// The length is mapped as the vertical vector (0, d), so only m12 and m22 count. A scale of 3 in x
// and 2 in y turns 5 into 10, whatever the x factor.
int T2DLtBase::ApplyTo(int d) const
{
    const CSize s = ApplyTo(SIZE{0, d});
    const int64_t a = s.cx;
    const int64_t b = s.cy;
    // On an axis one part is 0, so the sum is the length and no root is needed. The 64-bit values
    // let the magnitude of the lowest int be formed before it saturates.
    if (a == 0 || b == 0)
        return T2D::SaturateToInt(static_cast<int64_t>(std::llabs(a + b)));
    return T2D::Round(std::sqrt(double(a) * double(a) + double(b) * double(b)));
}

// Unlike the int overload this one adds the offset, so the argument type matters: with m22 = 2 and
// m23 = 100, 5 gives 10 but 5.0 gives 110.
double T2DLtBase::ApplyTo(double d) const
{
    return double(GetM22()) * d + GetM23();
}

bool T2DLtBase::operator==(const T2DLtBase& other) const
{
    // An exact comparison without tolerance, by coefficients and not by class.
    return GetM11() == other.GetM11() && GetM12() == other.GetM12() && GetM13() == other.GetM13() &&
           GetM21() == other.GetM21() && GetM22() == other.GetM22() && GetM23() == other.GetM23();
}
