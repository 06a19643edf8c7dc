/*
 * Converts between curve lists and poly-polygons, and archives the integer curves. Flattening
 * appends each curve's points to the shared point run and then records how many were added, which
 * keeps the counts in step with the points. The integer version hands the transform to each curve,
 * while the fixed-point version flattens first and maps the resulting points afterwards.
 */
#include "tamsk2d/T2DPolyCurve.h"

#include <algorithm>
#include <climits>

#include "platform/common/TCRect.h"
#include "platform/framework/Archive.h"
#include "tamsk2d/T2DLtBase.h"
#include "tamsk2d/T2DPolyPolygon.h"

T2DPolyCurve::~T2DPolyCurve() = default;
T2DPolyFCurve::~T2DPolyFCurve() = default;
T2DPolyPolyCurve::~T2DPolyPolyCurve() = default;

void T2DPolyCurve::AddCurves(const T2DPolyPolygon& polyPolygon)
{
    const T2DArrayPoint& points = polyPolygon.GetPoints();
    int first = 0;
    for (int k = 0; k < polyPolygon.GetPolyCount(); ++k) {
        // Limits each count to the points that remain: with 7 points and counts 5 and 4, the
        // second curve gets 2. This also keeps first from passing the end.
        const int n = std::clamp(polyPolygon.GetCount(k), 0, points.GetSize() - first);
        auto curve = std::make_unique<T2DCurve>();
        curve->AddPolyline(points.GetData() + first, n);
        Add(std::move(curve));
        first += n;
    }
}

void T2DPolyCurve::Transform(const T2DLtBase& transform)
{
    for (auto& c : m_curves)
        c->Transform(transform);
}

CRect T2DPolyCurve::GetBBox(const T2DLtBase* transform, int depth) const
{
    TCRect box(0, 0, 0, 0);
    for (const auto& c : m_curves)
        box |= c->GetBBox(transform, depth);
    return CRect(box);
}

void T2DPolyCurve::ExpandApp(T2DPolyPolygon& out, const T2DLtBase* transform, int depth, int tolerance, int density,
                             const T2DLtScale* scale) const
{
    for (const auto& c : m_curves) {
        const int before = out.GetPoints().GetSize();
        c->ExpandApp(out.GetPoints(), transform, depth, tolerance, density, scale);
        // Going from 10 points to 14 records a count of 4. A curve that adds nothing still gets a
        // count of 0, so counts and curves stay matched.
        out.AddCount(out.GetPoints().GetSize() - before);
    }
}

void T2DPolyCurve::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int(m_curves.size());
        for (const auto& c : m_curves)
            ar.WriteObject(c.get());
        return;
    }
    // The old curves go first and the new ones are stored only at the end, so a load that throws
    // leaves the list empty.
    DeleteAll();
    int n = 0;
    ar >> n;
    if (n < 0)
        ar.ThrowException(CArchiveException::badIndex);
    ar.EnsureAvailable(ULONGLONG(n), 2);  // every object takes a tag word at least
    std::vector<std::unique_ptr<T2DCurve>> loaded;
    for (int i = 0; i < n; ++i) {
        CObject* object = ar.ReadObject(RUNTIME_CLASS(T2DCurve));
        T2DCurve* curve = dynamic_cast<T2DCurve*>(object);
        // The cast yields null for a null object as well as for one of another type, so both are
        // rejected.
        if (curve == nullptr)
            ar.ThrowException(CArchiveException::badClass);
        // A reference to a curve already read would be owned twice.
        for (const auto& c : loaded)
            if (c.get() == curve)
                ar.ThrowException(CArchiveException::badIndex);
        loaded.emplace_back(curve);
    }
    m_curves = std::move(loaded);
}

void T2DPolyFCurve::Transform(const T2DLtBase& transform)
{
    for (auto& c : m_curves)
        c->Transform(transform);
}

void T2DPolyFCurve::ExpandApp(T2DPolyPolygon& out, const T2DLtBase* transform, int depth, int tolerance,
                              int /*unused*/) const
{
    T2DArrayPoint& points = out.GetPoints();
    // Kept as an index, because the array may move its data as it grows.
    const int first = points.GetSize();
    for (const auto& c : m_curves) {
        const int before = points.GetSize();
        c->ExpandApp(points, depth, tolerance);
        out.AddCount(points.GetSize() - before);
    }
    // Only the points of this call: earlier ones are already in place.
    if (transform != nullptr)
        transform->ApplyTo(points.GetData() + first, points.GetData() + first, points.GetSize() - first);
}
