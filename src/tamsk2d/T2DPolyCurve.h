// Owning lists of curves that flatten into one poly-polygon: T2DPolyCurve
// (integer curves, archived), T2DPolyFCurve (fixed-point curves of glyph
// contours) and T2DPolyPolyCurve (a list of poly-curves).
#pragma once

#include <memory>
#include <vector>

#include "platform/framework/Object.h"
#include "platform/framework/Rect.h"
#include "tamsk2d/T2DCurve.h"
#include "tamsk2d/T2DFCurve.h"

class T2DLtBase;
class T2DLtScale;
class T2DPolyPolygon;

template <class CURVE>
class T2DCurveList {
public:
    int GetSize() const { return int(m_curves.size()); }
    bool IsEmpty() const { return m_curves.empty(); }
    CURVE* GetAt(int i) { return m_curves[size_t(i)].get(); }
    const CURVE* GetAt(int i) const { return m_curves[size_t(i)].get(); }
    CURVE* operator[](int i) { return GetAt(i); }
    const CURVE* operator[](int i) const { return GetAt(i); }
    // Takes ownership; returns the curve's index.
    int Add(CURVE* curve) { return Add(std::unique_ptr<CURVE>(curve)); }
    int Add(std::unique_ptr<CURVE> curve)
    {
        if (!curve)
            curve = std::make_unique<CURVE>();
        m_curves.push_back(std::move(curve));
        return GetSize() - 1;
    }
    void DeleteAll() { m_curves.clear(); }

protected:
    T2DCurveList() = default;
    void CopyFrom(const T2DCurveList& other)
    {
        std::vector<std::unique_ptr<CURVE>> copies;
        copies.reserve(other.m_curves.size());
        for (const auto& c : other.m_curves)
            copies.push_back(std::make_unique<CURVE>(*c));
        m_curves = std::move(copies);
    }
    bool Equals(const T2DCurveList& other) const
    {
        if (this == &other)
            return true;
        if (m_curves.size() != other.m_curves.size())
            return false;
        for (size_t i = 0; i < m_curves.size(); ++i)
            if (!(*m_curves[i] == *other.m_curves[i]))
                return false;
        return true;
    }
    bool AllClosed() const
    {
        if (m_curves.empty())
            return false;
        for (const auto& c : m_curves)
            if (!c->IsClosed())
                return false;
        return true;
    }

    std::vector<std::unique_ptr<CURVE>> m_curves;
};

class T2DPolyCurve : public CObject, public T2DCurveList<T2DCurve> {
public:
    T2DPolyCurve() = default;
    T2DPolyCurve(const T2DPolyCurve& other) : CObject(), T2DCurveList<T2DCurve>() { CopyFrom(other); }
    T2DPolyCurve& operator=(const T2DPolyCurve& other)
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }
    ~T2DPolyCurve() override;

    bool operator==(const T2DPolyCurve& other) const { return Equals(other); }
    bool operator!=(const T2DPolyCurve& other) const { return !Equals(other); }
    // At least one curve and every curve closed.
    bool IsClosed() const { return AllClosed(); }
    // One new open curve of on-curve points per polygon.
    void AddCurves(const T2DPolyPolygon& polyPolygon);
    void Transform(const T2DLtBase& transform);
    CRect GetBBox(const T2DLtBase* transform = nullptr, int depth = -1) const;
    // Appends every curve's flattening and its count.
    void ExpandApp(T2DPolyPolygon& out, const T2DLtBase* transform, int depth, int tolerance, int density = 64,
                   const T2DLtScale* scale = nullptr) const;

    // The number of curves as a 32-bit integer, then each curve as an
    // object; loading accepts only distinct T2DCurve objects.
    void Serialize(CArchive& ar) override;
};

class T2DPolyFCurve : public T2DCurveList<T2DFCurve> {
public:
    T2DPolyFCurve() = default;
    T2DPolyFCurve(const T2DPolyFCurve& other) : T2DCurveList<T2DFCurve>() { CopyFrom(other); }
    T2DPolyFCurve& operator=(const T2DPolyFCurve& other)
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }
    virtual ~T2DPolyFCurve();

    bool operator==(const T2DPolyFCurve& other) const { return Equals(other); }
    bool operator!=(const T2DPolyFCurve& other) const { return !Equals(other); }
    bool IsClosed() const { return AllClosed(); }
    void Transform(const T2DLtBase& transform);
    // Appends every curve's fixed-depth flattening and its count, then maps
    // the appended points through the transform when one is given.
    void ExpandApp(T2DPolyPolygon& out, const T2DLtBase* transform, int depth, int tolerance, int unused = 0) const;
};

class T2DPolyPolyCurve : public T2DCurveList<T2DPolyCurve> {
public:
    T2DPolyPolyCurve() = default;
    T2DPolyPolyCurve(const T2DPolyPolyCurve&) = delete;
    T2DPolyPolyCurve& operator=(const T2DPolyPolyCurve&) = delete;
    virtual ~T2DPolyPolyCurve();
};
