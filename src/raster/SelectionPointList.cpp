/*
 * Grows the point storage by a fixed step and moves lastIndex with each added or removed point,
 * because emptiness and count are read from it.
 */
#include "raster/SelectionPointList.h"

SelectionPointList::SelectionPointList(int32_t initialSize_) : initialSize(initialSize_ > 0 ? initialSize_ : 1)
{
    // Only reserved: the storage is touched as points arrive.
    points.reserve(size_t(initialSize));
}

SelectionPointList::SelectionPointList(const SelectionPointList& other)
    : CObject(), points(other.points), lastIndex(other.lastIndex), initialSize(other.initialSize)
{
}

SelectionPointList& SelectionPointList::operator=(const SelectionPointList& other)
{
    if (this != &other) {
        points = other.points;
        lastIndex = other.lastIndex;
        initialSize = other.initialSize;
    }
    return *this;
}

void SelectionPointList::Append(int32_t x, int32_t y)
{
    // Reserving by hand keeps the growth linear: a step of 65536 goes from 65536 to 131072 to
    // 196608 points.
    if (points.size() == points.capacity())
        points.reserve(points.capacity() + size_t(initialSize));
    points.emplace_back(x, y);
    ++lastIndex;
}

void SelectionPointList::Reset()
{
    // clear() would keep the capacity; the swap releases it.
    std::vector<CPoint>().swap(points);
    lastIndex = -1;
}

CPoint SelectionPointList::RemoveLast()
{
    const CPoint p = points.back();
    points.pop_back();
    --lastIndex;
    return p;
}
