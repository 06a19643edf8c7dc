// What colour fills and transparencies share of their geometric kinds: the
// control points over either base class, and for the linear, radial,
// conical, elliptical and square kinds where the points go when fitted to a
// box and where they stand on a target without points of their own.
#pragma once

#include <algorithm>
#include <initializer_list>

#include "platform/framework/Archive.h"
#include "platform/framework/Rect.h"
#include "raster/FillPoints.h"
#include "raster/Gradients.h"

// The control points of a gradient kind, held in the owner's convention.
// Two-point kinds give P0 again as their third point. Base is the fill's or
// the transparency's gradient class.
template <class Base, int N>
class GradientPoints : public Base {
public:
    void ToThousandths(const CRect& rect) override { fillpoints::ToThousandths(points, N, rect); }
    void ToAbsolute(const CRect& rect) override { fillpoints::ToAbsolute(points, N, rect); }
    void Transform(const Affine2D& matrix) override { fillpoints::Transform(points, N, matrix); }
    void GetPoints(CPoint& p0, CPoint& p1, CPoint& p2) const override
    {
        p0 = points[0];
        p1 = points[1];
        if constexpr (N >= 3)
            p2 = points[2];
        else
            p2 = points[0];
    }
    void SetPoints(const CPoint& p0, const CPoint& p1, const CPoint& p2) override
    {
        points[0] = p0;
        points[1] = p1;
        if constexpr (N >= 3)
            points[2] = p2;
    }

    void SetPoints(int x0, int y0, int x1, int y1)
        requires(N == 2)
    {
        SetPointList({{x0, y0}, {x1, y1}});
    }
    void SetPoints(int x0, int y0, int x1, int y1, int x2, int y2)
        requires(N == 3)
    {
        SetPointList({{x0, y0}, {x1, y1}, {x2, y2}});
    }

    // The four corners of a four-corner kind, in point order.
    void GetCorners(CPoint& p0, CPoint& p1, CPoint& p2, CPoint& p3) const
        requires(N == 4)
    {
        p0 = points[0];
        p1 = points[1];
        p2 = points[2];
        p3 = points[3];
    }
    void SetCorners(const CPoint& p0, const CPoint& p1, const CPoint& p2, const CPoint& p3)
        requires(N == 4)
    {
        SetPointList({p0, p1, p2, p3});
    }

    POINT points[N] = {};

protected:
    void SerializePoints(CArchive& ar)
    {
        for (POINT& p : points) {
            if (ar.IsStoring())
                ar << p;
            else
                ar >> p;
        }
    }
    bool SamePoints(const GradientPoints& other) const
    {
        for (int i = 0; i < N; ++i) {
            if (points[i].x != other.points[i].x || points[i].y != other.points[i].y)
                return false;
        }
        return true;
    }
    void CopyPoints(const GradientPoints& other)
    {
        for (int i = 0; i < N; ++i)
            points[i] = other.points[i];
    }
    void SetPointList(std::initializer_list<POINT> list)
    {
        int i = 0;
        for (const POINT& p : list)
            points[i++] = p;
    }
    // The own points in target pixels, or the given defaults.
    RasterPoint Pick(bool useOwnPoints, int index, RasterPoint fallback) const
    {
        return useOwnPoints ? fillpoints::ToRaster(points[index]) : fallback;
    }
    // Same run-time class only: a derived kind keeps its own points.
    template <class Other>
    const GradientPoints* SamePointKind(const Other& other) const
    {
        return other.GetRuntimeClass() == this->GetRuntimeClass() ? dynamic_cast<const GradientPoints*>(&other)
                                                                  : nullptr;
    }
    // A shape kind fitted to a box, and rasterised with the own points or
    // the kind's defaults for the target.
    template <class Shape>
    void FitShape(const CRect& rect)
    {
        static_assert(Shape::kPoints == N);
        Shape::Fit(points, rect);
    }
    template <class Shape>
    void RenderShape(RasterSurface* s, bool useOwnPoints, const GradientStops& stops) const
    {
        static_assert(Shape::kPoints == N);
        RasterPoint p[N];
        Shape::Defaults(s->width, s->height, p);
        for (int i = 0; useOwnPoints && i < N; ++i)
            p[i] = fillpoints::ToRaster(points[i]);
        Shape::Rasterize(s, p, stops);
    }
};

namespace gradientshape {

using fillpoints::CentreX;
using fillpoints::CentreY;

// P0 start, P1 end.
struct Linear {
    static constexpr int kPoints = 2;
    static void Fit(POINT* p, const RECT& r)
    {
        p[0] = {r.left, CentreY(r)};
        p[1] = {r.right, CentreY(r)};
    }
    static void Defaults(int32_t w, int32_t h, RasterPoint* p)
    {
        p[0] = {0, h / 2};
        p[1] = {w, h / 2};
    }
    static void Rasterize(RasterSurface* s, const RasterPoint* p, const GradientStops& stops)
    {
        RasterizeLinear(s, p[0], p[1], stops);
    }
};

// P0 centre, P1 a point on the circle.
struct Radial {
    static constexpr int kPoints = 2;
    static void Fit(POINT* p, const RECT& r)
    {
        p[0] = {CentreX(r), CentreY(r)};
        p[1] = {r.right, CentreY(r)};
    }
    static void Defaults(int32_t w, int32_t h, RasterPoint* p)
    {
        p[0] = {w / 2, h / 2};
        p[1] = h < w ? RasterPoint{w / 2, h} : RasterPoint{w, h / 2};
    }
    static void Rasterize(RasterSurface* s, const RasterPoint* p, const GradientStops& stops)
    {
        RasterizeRadial(s, p[0], p[1], stops);
    }
};

// P0 centre, P1 the direction of the first stop.
struct Conical {
    static constexpr int kPoints = 2;
    static void Fit(POINT* p, const RECT& r) { Radial::Fit(p, r); }
    static void Defaults(int32_t w, int32_t h, RasterPoint* p)
    {
        p[0] = {w / 2, h / 2};
        p[1] = {std::min(w, h) / 2, h / 2};
    }
    static void Rasterize(RasterSurface* s, const RasterPoint* p, const GradientStops& stops)
    {
        RasterizeConical(s, p[0], p[1], stops);
    }
};

// P0 centre, P1 and P2 the ends of the two half-axes.
template <void (*Raster)(RasterSurface*, RasterPoint, RasterPoint, RasterPoint, const GradientStops&)>
struct Axes {
    static constexpr int kPoints = 3;
    static void Fit(POINT* p, const RECT& r)
    {
        p[0] = {CentreX(r), CentreY(r)};
        p[1] = {r.right, CentreY(r)};
        p[2] = {CentreX(r), r.top};
    }
    static void Defaults(int32_t w, int32_t h, RasterPoint* p)
    {
        p[0] = {w / 2, h / 2};
        p[1] = {w, h / 2};
        p[2] = {w / 2, h};
    }
    static void Rasterize(RasterSurface* s, const RasterPoint* p, const GradientStops& stops)
    {
        Raster(s, p[0], p[1], p[2], stops);
    }
};
using Ellipse = Axes<RasterizeEllipse>;
using Square = Axes<RasterizeSquare>;

}  // namespace gradientshape
