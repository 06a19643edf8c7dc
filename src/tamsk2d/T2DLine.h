// A line segment between two integer points.
#pragma once

#include "platform/framework/Point.h"
#include "platform/framework/Rect.h"

class T2DLine {
public:
    CPoint start;
    CPoint end;

    T2DLine() = default;
    T2DLine(const CPoint& s, const CPoint& e) : start(s), end(e) {}
    T2DLine& operator=(const T2DLine&) = default;
};
