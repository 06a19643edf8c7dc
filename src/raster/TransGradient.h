// Level-ramp transparencies: the start and end levels shared by every
// transparency with control points, and the geometric kinds (linear,
// radial, elliptical, conical, square, four-level and three-level).
#pragma once

#include "platform/framework/Archive.h"
#include "raster/FillPoints.h"
#include "raster/Trans.h"

class WinRXTransGradient : public WinRXTrans {
    DECLARE_SERIAL(WinRXTransGradient)
public:
    WinRXTransGradient();

    // Base part, startLevel, endLevel, the reserved value.
    void Serialize(CArchive& ar) override;

    // Copies the levels and the reserved value of another gradient.
    void Assign(const WinRXTrans& other) override;
    // A black-to-white ramp from the left edge to the right edge.
    void Render(LockedBitmap* target, bool rampPreview, bool useOwnPoints, bool reuseCache) override;

    int32_t startLevel = 255;  // 0..255
    int32_t endLevel = 0;      // 0..255
    int32_t reserved = 1;      // only stored and copied

protected:
    void SerializeLevels(CArchive& ar);
    void CopyLevels(const WinRXTransGradient& other);
    // The previews' black-to-white ramp from (0, 0) to (w, 0).
    static void RenderRamp(LockedBitmap* target);
};

// The control points of a transparency kind, in the owner's convention.
// Two-point kinds give P0 again as their third point.
template <int N>
class TransGradientPoints : public WinRXTransGradient {
public:
    void ToAbsolute(const CRect& rect) override { fillpoints::ToAbsolute(points, N, rect); }
    void ToThousandths(const CRect& rect) override { fillpoints::ToThousandths(points, N, rect); }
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
    void CopyPoints(const TransGradientPoints& other)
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
    // Centre and the ends of two half-axes (ellipse, square); the defaults
    // span a w x h target.
    void PickAxes(bool useOwnPoints, int32_t w, int32_t h, RasterPoint (&p)[3]) const
    {
        p[0] = Pick(useOwnPoints, 0, {w / 2, h / 2});
        p[1] = Pick(useOwnPoints, 1, {w, h / 2});
        p[2] = Pick(useOwnPoints, 2, {w / 2, h});
    }
};

#define WINRX_TRANS_KIND(class_name)                                                                \
    DECLARE_SERIAL(class_name)                                                                      \
public:                                                                                             \
    class_name();                                                                                   \
    void Serialize(CArchive& ar) override;                                                          \
    void FitToRect(const CRect& rect) override;                                                     \
    void Assign(const WinRXTrans& other) override;                                                  \
    void Render(LockedBitmap* target, bool rampPreview, bool useOwnPoints, bool reuseCache) override;

// P0 start, P1 end.
class WinRXTransLinear : public TransGradientPoints<2> {
    WINRX_TRANS_KIND(WinRXTransLinear)
    void SetPoints(int x0, int y0, int x1, int y1);
    using TransGradientPoints<2>::SetPoints;
};

// P0 centre, P1 a point on the circle.
class WinRXTransRadial : public TransGradientPoints<2> {
    WINRX_TRANS_KIND(WinRXTransRadial)
    void SetPoints(int x0, int y0, int x1, int y1);
    using TransGradientPoints<2>::SetPoints;
};

// P0 centre, P1 the direction of the start level.
class WinRXTransConical : public TransGradientPoints<2> {
    WINRX_TRANS_KIND(WinRXTransConical)
    void SetPoints(int x0, int y0, int x1, int y1);
    using TransGradientPoints<2>::SetPoints;
};

// P0 centre, P1 and P2 the ends of the two half-axes.
class WinRXTransEllipse : public TransGradientPoints<3> {
    WINRX_TRANS_KIND(WinRXTransEllipse)
    void SetPoints(int x0, int y0, int x1, int y1, int x2, int y2);
    using TransGradientPoints<3>::SetPoints;
};

// P0 centre, P1 and P2 the ends of the two half-axes.
class WinRXTransSquare : public TransGradientPoints<3> {
    WINRX_TRANS_KIND(WinRXTransSquare)
    void SetPoints(int x0, int y0, int x1, int y1, int x2, int y2);
    using TransGradientPoints<3>::SetPoints;
};

// Four corners with a level each; rendered from origin P0 along P0-P1 and
// P0-P2 (P3 is only carried).
class WinRXTransFourColour : public TransGradientPoints<4> {
    WINRX_TRANS_KIND(WinRXTransFourColour)
    // Corners are reached through GetCorners and SetCorners only.
    void GetPoints(CPoint& p0, CPoint& p1, CPoint& p2) const override;
    void SetPoints(const CPoint& p0, const CPoint& p1, const CPoint& p2) override;
    virtual void SetLevels(int l0, int l1, int l2, int l3);
    virtual void GetLevels(BYTE& l0, BYTE& l1, BYTE& l2, BYTE& l3) const;
    virtual void GetCorners(CPoint& p0, CPoint& p1, CPoint& p2, CPoint& p3) const;
    virtual void SetCorners(const CPoint& p0, const CPoint& p1, const CPoint& p2, const CPoint& p3);

    BYTE levels[4] = {0, 127, 255, 127};
};

// Origin P0 and axis ends P1, P2 with a level each.
class WinRXTransThreeColour : public TransGradientPoints<3> {
    WINRX_TRANS_KIND(WinRXTransThreeColour)
    virtual void SetLevels(int l0, int l1, int l2);
    virtual void GetLevels(BYTE& l0, BYTE& l1, BYTE& l2) const;

    BYTE levels[3] = {0, 127, 255};
};
