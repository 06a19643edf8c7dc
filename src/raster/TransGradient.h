// Level-ramp transparencies: the start and end levels shared by every
// transparency with control points, and the geometric kinds (linear,
// radial, elliptical, conical, square, four-level and three-level).
#pragma once

#include <algorithm>

#include "platform/framework/Archive.h"
#include "raster/FillPoints.h"
#include "raster/GradientPoints.h"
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

// Transparencies are ramps from black (opaque) to white.
inline constexpr uint32_t kTransGreyColours[2] = {0x000000, 0xFFFFFF};
inline constexpr int32_t kTransGreyPositions[2] = {0, 100};
inline constexpr GradientStops kTransGreyStops{kTransGreyColours, kTransGreyPositions, 2};

// A transparency's kind with N control points: the levels, then the
// points; only a transparency of the same class shares them.
template <int N>
class TransGradientPoints : public GradientPoints<WinRXTransGradient, N> {
public:
    void Serialize(CArchive& ar) override
    {
        WinRXTransGradient::Serialize(ar);
        this->SerializePoints(ar);
    }
    void Assign(const WinRXTrans& other) override
    {
        if (const auto* same = this->SamePointKind(other)) {
            this->CopyPoints(*same);
            this->CopyLevels(*same);
        }
    }

protected:
    // The kind's shape as a black-to-white ramp; the ramp alone when
    // previewing one.
    template <class Shape>
    void RenderKind(LockedBitmap* target, bool rampPreview, bool useOwnPoints)
    {
        RasterSurface* s = this->ColourTarget(target);
        if (!s)
            return;
        if (rampPreview)
            return this->RenderRamp(target);
        this->template RenderShape<Shape>(s, useOwnPoints, kTransGreyStops);
    }
};

// A kind drawn by one of the shared shapes: fitted and rendered by it.
template <class Shape>
class TransShapeKind : public TransGradientPoints<Shape::kPoints> {
public:
    void FitToRect(const CRect& rect) override { this->template FitShape<Shape>(rect); }
    void Render(LockedBitmap* target, bool rampPreview, bool useOwnPoints, bool) override
    {
        this->template RenderKind<Shape>(target, rampPreview, useOwnPoints);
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
class WinRXTransLinear : public TransShapeKind<gradientshape::Linear> {
    DECLARE_SERIAL(WinRXTransLinear)
public:
    WinRXTransLinear();
};

// P0 centre, P1 a point on the circle.
class WinRXTransRadial : public TransShapeKind<gradientshape::Radial> {
    DECLARE_SERIAL(WinRXTransRadial)
public:
    WinRXTransRadial();
};

// P0 centre, P1 the direction of the start level.
class WinRXTransConical : public TransShapeKind<gradientshape::Conical> {
    DECLARE_SERIAL(WinRXTransConical)
public:
    WinRXTransConical();
};

// P0 centre, P1 and P2 the ends of the two half-axes.
class WinRXTransEllipse : public TransShapeKind<gradientshape::Ellipse> {
    DECLARE_SERIAL(WinRXTransEllipse)
public:
    WinRXTransEllipse();
};

// P0 centre, P1 and P2 the ends of the two half-axes.
class WinRXTransSquare : public TransShapeKind<gradientshape::Square> {
    DECLARE_SERIAL(WinRXTransSquare)
public:
    WinRXTransSquare();
};

// A kind with a level at each of its N corners, stored after the points.
// Copying takes the corners' points and levels only: the gradient's own
// start and end levels stay.
template <int N>
class TransCornerLevels : public TransGradientPoints<N> {
public:
    void Serialize(CArchive& ar) override
    {
        TransGradientPoints<N>::Serialize(ar);
        for (BYTE& level : levels) {
            if (ar.IsStoring())
                ar << level;
            else
                ar >> level;
        }
    }
    void Assign(const WinRXTrans& other) override
    {
        if (const auto* same = this->SamePointKind(other)) {
            this->CopyPoints(*same);
            std::copy_n(static_cast<const TransCornerLevels*>(same)->levels, N, levels);
        }
    }

    BYTE levels[N] = {};
};

// Declares what a corner-level kind writes for itself.
#define WINRX_TRANS_CORNER_KIND(class_name)                                                         \
    DECLARE_SERIAL(class_name)                                                                      \
public:                                                                                             \
    class_name();                                                                                   \
    void FitToRect(const CRect& rect) override;                                                     \
    void Render(LockedBitmap* target, bool rampPreview, bool useOwnPoints, bool reuseCache) override;

// Four corners with a level each; rendered from origin P0 along P0-P1 and
// P0-P2 (P3 is only carried).
class WinRXTransFourColour : public TransCornerLevels<4> {
    WINRX_TRANS_CORNER_KIND(WinRXTransFourColour)
    // Corners are reached through GetCorners and SetCorners only.
    void GetPoints(CPoint& p0, CPoint& p1, CPoint& p2) const override;
    void SetPoints(const CPoint& p0, const CPoint& p1, const CPoint& p2) override;
    virtual void SetLevels(int l0, int l1, int l2, int l3);
    virtual void GetLevels(BYTE& l0, BYTE& l1, BYTE& l2, BYTE& l3) const;
};

// Origin P0 and axis ends P1, P2 with a level each.
class WinRXTransThreeColour : public TransCornerLevels<3> {
    WINRX_TRANS_CORNER_KIND(WinRXTransThreeColour)
    virtual void SetLevels(int l0, int l1, int l2);
    virtual void GetLevels(BYTE& l0, BYTE& l1, BYTE& l2) const;
};
