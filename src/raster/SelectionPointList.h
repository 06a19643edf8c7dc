// SelectionPointList: a growable list of points with an explicit last index,
// used for the selection's cached outline and as a point stack. A last
// index of -1 means the list is empty and its contents are invalid.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/framework/Object.h"
#include "platform/framework/Point.h"

class SelectionPointList : public CObject {
public:
    explicit SelectionPointList(int32_t initialSize = 65536);
    SelectionPointList(const SelectionPointList& other);
    SelectionPointList& operator=(const SelectionPointList& other);
    ~SelectionPointList() override = default;

    void Append(int32_t x, int32_t y);
    // Empties the list and gives its memory back.
    void Reset();
    // Removes and returns the last point; the list must not be empty.
    CPoint RemoveLast();

    bool IsEmpty() const { return lastIndex < 0; }
    int32_t GetLastIndex() const { return lastIndex; }
    int32_t GetCount() const { return lastIndex + 1; }
    int32_t GetInitialSize() const { return initialSize; }
    const CPoint& GetAt(int32_t i) const { return points[size_t(i)]; }
    const CPoint* GetData() const { return points.data(); }

private:
    std::vector<CPoint> points;  // exactly lastIndex + 1 entries
    int32_t lastIndex = -1;
    int32_t initialSize = 0;     // also the step the storage grows by
};
