// The hue-range selector: ranges of the bar, each with a left and a right
// handle. Clicking beside the ranges adds one, dragging a handle resizes
// and dragging the middle moves it; a right click deletes it. Ranges stay
// at least 6 pixels wide and never overlap. Every change the user makes
// sends WM_HUERANGES_CHANGED to the parent; the partner window (the bar
// showing the effect) repaints with this one.
#pragma once

#include <QWidget>

#include <vector>

#include "platform/framework/WinTypes.h"

enum : UINT {
    WM_HUERANGES_CHANGED = 32991,
};

class TUISelectBarWnd : public QWidget {
public:
    struct Range {
        int s;
        int e;
        bool operator==(const Range&) const = default;
    };

    explicit TUISelectBarWnd(QWidget* parent = nullptr);

    // Places the bar and adds one range over the whole width.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, QWidget* pParent, UINT nID);

    // True when some range covers value v, widened by the tolerance; false
    // without width or range.
    BOOL HitTestRange(float v, float tolerance) const;
    void ClearRanges();
    // Every run of values from a to b not yet covered becomes a range.
    void SelectSpan(int a, int b);

    void SetValueRange(int nMin, int nMax) { m_nValueMin = nMin; m_nValueMax = nMax; }
    void SetPartner(QWidget* pPartner) { m_pPartner = pPartner; }
    const std::vector<Range>& GetRanges() const { return m_ranges; }
    void AddRange(int s, int e) { m_ranges.push_back({s, e}); }

    QSize sizeHint() const override { return QSize(200, 14); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int HandleWidth(const Range& r) const;
    // The range placed at [s, s + width), pushed off its neighbours the way
    // it moved; false (and unchanged) when it does not fit.
    bool PlaceMoved(int index, int s, bool bMovedLeft);
    bool Overlaps(int index, const Range& r) const;
    void RepaintBoth();
    void Changed();

    std::vector<Range> m_ranges;
    BYTE m_bResizing = 0;
    BYTE m_bMoving = 0;
    int m_nCurrent = -1;
    int m_nGrab = 0;
    bool m_bLeftEdge = false;
    int m_nValueMin = 0;
    int m_nValueMax = 360;
    QWidget* m_pPartner = nullptr;
};
