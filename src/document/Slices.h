// Slice guides of one direction: the positions (document pixels) of the
// horizontal guide lines (y values) or of the vertical ones (x values) that
// cut the picture into slice cells, with the device area in which the slice
// tool hits them.
#pragma once

#include "Libraries/Collections/ArrayLong.h"
#include "platform/framework/Rect.h"

#include <climits>

class CLtBase;

class CSlices : public CArrayLong {
    DECLARE_SERIAL(CSlices)
public:
    static constexpr int nSchema = 11;
    static constexpr int kHorizontal = 0;  // positions are y values
    static constexpr int kVertical = 1;    // positions are x values
    // More guides than this in a stored record is damage.
    static constexpr int kMaxGuides = 65536;

    explicit CSlices(int orientation = kHorizontal) : m_nOrientation(orientation) {}
    CSlices(const CKArrayB<LONG>& positions, int orientation);
    CSlices(const CSlices&) = delete;
    CSlices& operator=(const CSlices&) = delete;

    int GetOrientation() const { return m_nOrientation; }
    const CRect& GetHitArea() const { return m_rcHitArea; }
    void SetHitArea(const RECT& area) { m_rcHitArea = area; }

    // Count x 4 + 44.
    int GetMemorySize() const;
    // Ascending positions.
    void Sort();
    // -1 when the device point (x, y) lies outside the hit area; else the
    // index of the first guide whose position, mapped through the view's
    // document-to-device transform, lies at d with
    // p - tolerance <= d < p + tolerance, p being the point's x for
    // vertical guides and its y for horizontal ones; -1 when none does.
    int FindGuide(int x, int y, int tolerance, const CLtBase& docToDevice) const;

    // Schema, the positions' array record, orientation, hit area.
    void Serialize(CArchive& ar) override;

    int m_nOrientation;
    CRect m_rcHitArea{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
};
