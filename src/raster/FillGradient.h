// Colour-stop fills: the stop list shared by every fill with a colour ramp,
// and the geometric gradients (linear, radial, elliptical, conical, square,
// four-colour and three-colour) with their control points.
#pragma once

#include <vector>

#include "platform/framework/Archive.h"
#include "platform/framework/PtrArray.h"
#include "platform/framework/ValueArrays.h"
#include "raster/Fill.h"
#include "raster/FillPoints.h"
#include "raster/GradientPoints.h"
#include "raster/GradientTables.h"

class WinRXFillGradient : public WinRXFill {
    DECLARE_SERIAL(WinRXFillGradient)
public:
    // Two stops: white at 0, black at 100.
    WinRXFillGradient();
    ~WinRXFillGradient() override;

    // Base part, the stops (count, then each colour as an object) and the
    // positions (count, then 16-bit values).
    void Serialize(CArchive& ar) override;

    bool UsesColour(const CString& name) const override;
    void RenameColour(const CString& oldName, const CString& newName) override;
    void UnlinkColours() override;
    void UnlinkColour(const CString& colour) override;
    // The stops as a ramp from the left edge to the right edge.
    void Render(LockedBitmap* target, bool rampPreview, bool useOwnPoints, bool reuseCache) override;
    void Assign(const WinRXFill& other) override;
    // Type, and every stop's colour record and position.
    bool IsEqual(const WinRXFill& other) const override;

    // Replaces the stop at that position or inserts a copy of the colour in
    // order; returns the stop's index.
    int SetColourStop(const CRefColour* colour, int position);
    // Each stop's effective colour with the fill's tint applied.
    void GetColours(COLORREF* out) const;
    void GetPositions(int* out) const;
    int GetStopCount() const { return int(stops.GetSize()); }
    // Removes every stop.
    void RemoveStops();

    CTypedPtrArray<CObArray, CRefColour*> stops;  // owned
    CWordArray positions;                         // 0..100, one per stop

protected:
    // The tinted colours and positions in the form the rasterisers take.
    struct StopList {
        std::vector<uint32_t> colours;
        std::vector<int32_t> positions;
        GradientStops View() const
        {
            return GradientStops{colours.data(), positions.data(), int32_t(colours.size())};
        }
    };
    StopList BuildStops() const;
    // Replaces the stops by the given colours and positions.
    void SetStops(std::initializer_list<std::pair<COLORREF, int>> list);
    // The stops as a linear ramp across the target, from (0, 0) to (w, 0).
    void RenderRamp(LockedBitmap* target) const;
    // The 32-bit surface of a target, or null when there is nothing to paint.
    static RasterSurface* ColourTarget(LockedBitmap* target);

private:
    void CopyStops(const WinRXFillGradient& other);
};

// A colour gradient's kind with N control points: the stops, then the
// points; only a fill of the same class shares them.
template <int N>
class FillGradientPoints : public GradientPoints<WinRXFillGradient, N> {
public:
    void Serialize(CArchive& ar) override
    {
        WinRXFillGradient::Serialize(ar);
        this->SerializePoints(ar);
    }
    void Assign(const WinRXFill& other) override
    {
        WinRXFillGradient::Assign(other);
        if (const auto* same = this->SamePointKind(other))
            this->CopyPoints(*same);
    }
    bool IsEqual(const WinRXFill& other) const override
    {
        const auto* same = this->SamePointKind(other);
        return same && WinRXFillGradient::IsEqual(other) && this->SamePoints(*same);
    }

protected:
    // The kind's shape with the fill's stops; the ramp when previewing one.
    template <class Shape>
    void RenderKind(LockedBitmap* target, bool rampPreview, bool useOwnPoints)
    {
        RasterSurface* s = this->ColourTarget(target);
        if (!s)
            return;
        if (rampPreview)
            return this->RenderRamp(target);
        const typename WinRXFillGradient::StopList list = this->BuildStops();
        this->template RenderShape<Shape>(s, useOwnPoints, list.View());
    }
};

// A kind drawn by one of the shared shapes: fitted and rendered by it.
template <class Shape>
class FillShapeKind : public FillGradientPoints<Shape::kPoints> {
public:
    void FitToRect(const CRect& rect) override { this->template FitShape<Shape>(rect); }
    void Render(LockedBitmap* target, bool rampPreview, bool useOwnPoints, bool) override
    {
        this->template RenderKind<Shape>(target, rampPreview, useOwnPoints);
    }
};

// A kind whose stops are the colours of N corners, with the tiling mode
// stored after the points.
template <int N>
class FillCornerColours : public FillGradientPoints<N> {
public:
    void Serialize(CArchive& ar) override
    {
        FillGradientPoints<N>::Serialize(ar);
        if (ar.IsStoring())
            ar << mode;
        else
            ar >> mode;
    }
    void Assign(const WinRXFill& other) override
    {
        FillGradientPoints<N>::Assign(other);
        if (const auto* same = SameCorners(other))
            mode = same->mode;
    }
    bool IsEqual(const WinRXFill& other) const override
    {
        const auto* same = SameCorners(other);
        return same && FillGradientPoints<N>::IsEqual(other) && mode == same->mode;
    }

    int32_t mode = 0;  // non-zero: mirrored tiles

private:
    const FillCornerColours* SameCorners(const WinRXFill& other) const
    {
        return this->SamePointKind(other) ? dynamic_cast<const FillCornerColours*>(&other) : nullptr;
    }
};

// Declares the overrides every geometric gradient kind writes for itself.
#define WINRX_FILL_GEOMETRIC_KIND(class_name)                                                       \
    DECLARE_SERIAL(class_name)                                                                      \
public:                                                                                             \
    explicit class_name(const CRect* rect = nullptr);                                               \
    void FitToRect(const CRect& rect) override;                                                     \
    void Render(LockedBitmap* target, bool rampPreview, bool useOwnPoints, bool reuseCache) override;

// P0 start, P1 end.
class WinRXFillLinear : public FillShapeKind<gradientshape::Linear> {
    DECLARE_SERIAL(WinRXFillLinear)
public:
    explicit WinRXFillLinear(const CRect* rect = nullptr);
};

// P0 centre, P1 a point on the circle.
class WinRXFillRadial : public FillShapeKind<gradientshape::Radial> {
    DECLARE_SERIAL(WinRXFillRadial)
public:
    explicit WinRXFillRadial(const CRect* rect = nullptr);
};

// P0 centre, P1 the direction of the first stop.
class WinRXFillConical : public FillShapeKind<gradientshape::Conical> {
    DECLARE_SERIAL(WinRXFillConical)
public:
    explicit WinRXFillConical(const CRect* rect = nullptr);
};

// P0 centre, P1 and P2 the ends of the two half-axes.
class WinRXFillEllipse : public FillShapeKind<gradientshape::Ellipse> {
    DECLARE_SERIAL(WinRXFillEllipse)
public:
    explicit WinRXFillEllipse(const CRect* rect = nullptr);
};

// P0 centre, P1 and P2 the ends of the two half-axes; last stop at the centre.
class WinRXFillSquare : public FillShapeKind<gradientshape::Square> {
    DECLARE_SERIAL(WinRXFillSquare)
public:
    explicit WinRXFillSquare(const CRect* rect = nullptr);
};

// Four corners: rendered from origin P0 along P0-P3 and P0-P1 (P2 is only
// carried). The stops' colours are the corner colours.
class WinRXFillFourColour : public FillCornerColours<4> {
    WINRX_FILL_GEOMETRIC_KIND(WinRXFillFourColour)
    // Corners are reached through GetCorners and SetCorners only.
    void GetPoints(CPoint& p0, CPoint& p1, CPoint& p2) const override;
    void SetPoints(const CPoint& p0, const CPoint& p1, const CPoint& p2) override;
};

// Origin P0 with axis ends P1 and P2; the stops' colours are the three
// corner colours.
class WinRXFillThreeColour : public FillCornerColours<3> {
    WINRX_FILL_GEOMETRIC_KIND(WinRXFillThreeColour)
};
