// Helpers for the parametric shape tests.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "tamsk2d/T2DFlexShape.h"
#include "tamsk2d/T2DFlexShapesLibrary.h"
#include "tamsk2d/T2DOutline.h"

namespace FlexTest {

// A new shape of the kind with parameter values set (in index order).
inline std::unique_ptr<T2DFlexShape> Shape(int kind, std::initializer_list<int> values = {})
{
    std::unique_ptr<T2DFlexShape> shape(T2DFlexShapesLibrary::Instance()->CreateFlexShape(kind));
    int i = 0;
    for (int v : values)
        shape->m_Params[i++].SetValue(v);
    return shape;
}

// The base outline's one poly-polygon (checked to be the only one and
// marked closed), copied.
inline T2DPolyPolygon Base(const T2DFlexShape& shape, const T2DLtScale* scale = nullptr)
{
    T2DOutline outline;
    outline.Add(new T2DPolyPolygon, false);  // must be emptied first
    shape.GetBaseOutline(&outline, scale);
    EXPECT_EQ(outline.GetSize(), 1);
    if (outline.GetSize() != 1)
        return T2DPolyPolygon();
    EXPECT_TRUE(outline.IsClosed(0));
    return *outline.GetAt(0);
}

inline std::vector<CPoint> Points(const T2DPolyPolygon& pp)
{
    const T2DArrayPoint& a = pp.GetPoints();
    return std::vector<CPoint>(a.GetData(), a.GetData() + a.GetSize());
}

inline std::vector<int> Counts(const T2DPolyPolygon& pp)
{
    std::vector<int> c;
    for (int i = 0; i < pp.GetPolyCount(); ++i)
        c.push_back(pp.GetCount(i));
    return c;
}

// The counts add up to the points and every polygon ends on its first point.
inline void ExpectWellFormed(const T2DPolyPolygon& pp)
{
    int start = 0;
    for (int i = 0; i < pp.GetPolyCount(); ++i) {
        const int n = pp.GetCount(i);
        ASSERT_GT(n, 0);
        ASSERT_LE(start + n, pp.GetPoints().GetSize());
        EXPECT_EQ(pp.GetPoints()[start], pp.GetPoints()[start + n - 1]) << "polygon " << i;
        start += n;
    }
    EXPECT_EQ(start, pp.GetPoints().GetSize());
}

// Whether p occurs among the points.
inline bool Has(const T2DPolyPolygon& pp, const CPoint& p)
{
    for (int i = 0; i < pp.GetPoints().GetSize(); ++i)
        if (pp.GetPoints()[i] == p)
            return true;
    return false;
}

} // namespace FlexTest
