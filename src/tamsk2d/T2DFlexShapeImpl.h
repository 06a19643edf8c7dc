// Shared by the shape family files (not part of the library's interface):
// the members every shape class has in the same form, and the conventions
// of the base box.
#pragma once

#include <memory>

#include "platform/common/TCAngle.h"
#include "platform/framework/MulDiv.h"
#include "tamsk2d/T2DArrayPoint.h"
#include "tamsk2d/T2DFlexShapes.h"
#include "tamsk2d/T2DOutline.h"
#include "tamsk2d/T2DPolyPolygon.h"
#include "tamsk2d/T2DRound.h"

// Construction, copying, cloning, defaults and the cached display name.
#define T2D_IMPLEMENT_FLEX_SHAPE(class_name)                                                  \
    IMPLEMENT_SERIAL(class_name, T2DFlexShape, 0)                                             \
    class_name::class_name() { class_name::ResetParameters(); }                                \
    class_name::class_name(const class_name& other) : T2DFlexShape(other) {}                   \
    class_name::~class_name() = default;                                                      \
    class_name& class_name::operator=(const class_name& other)                                \
    {                                                                                         \
        T2DFlexShape::operator=(other);                                                       \
        return *this;                                                                         \
    }                                                                                         \
    const CString& class_name::GetName() const                                                \
    {                                                                                         \
        static CString s_name;                                                                \
        return LoadName(s_name, s_def.nNameId);                                               \
    }                                                                                         \
    T2DFlexShape* class_name::Clone() const { return new class_name(*this); }                 \
    void class_name::ResetParameters() { SetDefaults(s_def); }

namespace T2DFlexBox {

constexpr int W = T2DFlexShape::kBaseSize;
constexpr int H = T2DFlexShape::kBaseSize;
constexpr int cx = 0 + (W - 0) / 2;
constexpr int cy = 0 + (H - 0) / 2;


constexpr auto kLeft = T2DFlexShapeParam::Handle_Left;
constexpr auto kTop = T2DFlexShapeParam::Handle_Top;
constexpr auto kRight = T2DFlexShapeParam::Handle_Right;
constexpr auto kBottom = T2DFlexShapeParam::Handle_Bottom;

// Elliptic arc around (x, y); angles in hundredths of a degree, 0 up and
// clockwise on the screen.
inline void Arc(T2DArrayPoint& pts, int rx, int ry, int start, int sweep, int n, int x, int y)
{
    pts.AppendEllipse(rx, ry, TCAngle(start), TCAngle(sweep), n, x, y);
}

// The point at angle a and radius r from the centre, each term rounded.
inline CPoint Polar(int a, int r, int x = cx, int y = cy)
{
    const TCAngle angle(a);
    return CPoint(T2D::SaturateToInt(int64_t(x) + T2D::Round(r * angle.Sin())),
                  T2D::SaturateToInt(int64_t(y) - T2D::Round(r * angle.Cos())));
}

// Closes the polygon that began at start and notes its count.
inline void ClosePolygon(T2DPolyPolygon& pp, int start)
{
    pp.GetPoints().AddClose(start);
    pp.AddCount(pp.GetPoints().GetSize() - start);
}

// Hands the finished poly-polygon to the outline, marked closed.
inline void Finish(T2DOutline* pOutline, std::unique_ptr<T2DPolyPolygon> pp)
{
    pOutline->Add(std::move(pp), true);
}

} // namespace T2DFlexBox
