/*
 * Keeps a list of pixel ranges and edits it with the mouse. A left press picks a range by a handle
 * or its middle, or adds a new one; moves then change that range through m_nCurrent, and the
 * release ends the drag and notifies the parent. Ranges are stored in pixels, both ends included,
 * and HitTestRange turns them into values by the current width. ClearRanges and SelectSpan only
 * repaint; they send no message.
 */
#include "controls/TUISelectBarWnd.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>

#include "platform/ui/CmdUI.h"
#include "platform/ui/WindowMessage.h"

namespace {

constexpr int kMinWidth = 6;
constexpr int kNewHalf = 13;

void Bevel(QPainter& p, const QRect& r, const QPalette& pal, bool raised)
{
    p.fillRect(r, pal.color(QPalette::Button));
    p.setPen(raised ? pal.color(QPalette::Light) : pal.color(QPalette::Dark));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(raised ? pal.color(QPalette::Dark) : pal.color(QPalette::Light));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

void Arrow(QPainter& p, const QRect& r, bool left, const QColor& colour)
{
    const int h = std::max(1, std::min(r.width(), r.height()) / 4);
    const QPoint c = r.center();
    QPolygon tri;
    if (left)
        tri << QPoint(c.x() - h / 2, c.y()) << QPoint(c.x() + h / 2, c.y() - h) << QPoint(c.x() + h / 2, c.y() + h);
    else
        tri << QPoint(c.x() + h / 2, c.y()) << QPoint(c.x() - h / 2, c.y() - h) << QPoint(c.x() - h / 2, c.y() + h);
    p.setPen(colour);
    p.setBrush(colour);
    p.drawPolygon(tri);
    p.setBrush(Qt::NoBrush);
}

} // namespace

TUISelectBarWnd::TUISelectBarWnd(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

BOOL TUISelectBarWnd::Create(DWORD, const RECT& rect, QWidget* pParent, UINT nID)
{
    setParent(pParent);
    setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    // Changed passes this id as WPARAM, so the parent can tell its bars apart.
    TUISetDlgCtrlID(this, int(nID));
    m_ranges.push_back({0, width()});
    show();
    return TRUE;
}

BOOL TUISelectBarWnd::HitTestRange(float v, float tolerance) const
{
    if (width() <= 0 || m_nValueMax == m_nValueMin)
        return FALSE;
    // At width 200 and values 0 to 360 a pixel is 1.8 values, so the range 50..100 covers 90..180,
    // and a tolerance of 5 widens that to 85..185.
    const float scale = float(m_nValueMax - m_nValueMin) / float(width());
    for (const Range& r : m_ranges)
        if (scale * float(r.s) - tolerance <= v && v <= scale * float(r.e) + tolerance)
            return TRUE;
    return FALSE;
}

void TUISelectBarWnd::RepaintBoth()
{
    if (m_pPartner)
        m_pPartner->update();
    update();
}

void TUISelectBarWnd::Changed()
{
    SendMessageTo(parentWidget(), WM_HUERANGES_CHANGED, WPARAM(TUIGetDlgCtrlID(this)), LPARAM(this));
}

void TUISelectBarWnd::ClearRanges()
{
    m_ranges.clear();
    // A drag in progress holds an index into the list; -1 makes mouseMoveEvent ignore it until the
    // release.
    m_nCurrent = -1;
    RepaintBoth();
}

void TUISelectBarWnd::SelectSpan(int a, int b)
{
    if (width() <= 0 || m_nValueMax <= 0)
        return;
    const auto toPixels = [this](int v) { return int(double(v) * width() / m_nValueMax); };
    int start = -1;
    // Runs one step past b, where free is false, so that a run reaching b is closed too. With 360
    // pixels for 360 values and 100..200 covered, a span 50..250 adds 50..99 and 201..250.
    for (int v = a; v <= b + 1; ++v) {
        const bool free = v <= b && !HitTestRange(float(v), 0.0f);
        if (free && start < 0)
            start = v;
        if (!free && start >= 0) {
            const int end = std::max(v - 1, start + kMinWidth);
            m_ranges.push_back({toPixels(start), toPixels(end)});
            start = -1;
        }
    }
    RepaintBoth();
}

int TUISelectBarWnd::HandleWidth(const Range& r) const
{
    const int h = height();
    // At height 14 a range over 28 pixels has two 14-pixel handles and a middle to drag. A
    // narrower one is split in half between its handles, so it can be resized but not moved.
    return r.e - r.s > 2 * h ? h : (r.e - r.s) / 2;
}

bool TUISelectBarWnd::Overlaps(int index, const Range& r) const
{
    // Both ends count as occupied, so neighbours may not share a pixel: after a range ending at 60
    // the next starts at 61 at the earliest.
    for (int i = 0; i < int(m_ranges.size()); ++i)
        if (i != index && r.s <= m_ranges[size_t(i)].e && r.e >= m_ranges[size_t(i)].s)
            return true;
    return false;
}

bool TUISelectBarWnd::PlaceMoved(int index, int s, bool bMovedLeft)
{
    Range& range = m_ranges[size_t(index)];
    const int w = range.e - range.s;
    Range r{s, s + w};
    const auto inside = [this, w](Range& x) {
        if (x.s < 0)
            x = {0, w};
        if (x.e > width())
            x = {width() - w, width()};
    };
    inside(r);
    // Push off the ranges in the way, in the direction of the move.
    for (size_t pass = 0; pass < m_ranges.size(); ++pass)
        for (int i = 0; i < int(m_ranges.size()); ++i) {
            const Range& o = m_ranges[size_t(i)];
            if (i == index || !(r.s <= o.e && r.e >= o.s))
                continue;
            // A range moved left stops just right of the obstacle, one moved right just left of
            // it: 26 wide, moved left to 55 with 40..60 in the way, it lands on 61..87. That spot
            // may hit another range, hence the repeated passes.
            r = bMovedLeft ? Range{o.e + 1, o.e + 1 + w} : Range{o.s - 1 - w, o.s - 1};
        }
    // The pushes can run off the bar or end on a further range. The stored range is written only
    // after this check, so a failed move leaves it as it was.
    if (r.s < 0 || r.e > width() || Overlaps(index, r))
        return false;
    range = r;
    return true;
}

void TUISelectBarWnd::paintEvent(QPaintEvent*)
{
    QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    const QPalette& pal = palette();
    image.fill(pal.color(QPalette::Button));
    {
        QPainter p(&image);
        const int h = height();
        for (int i = 0; i < int(m_ranges.size()); ++i) {
            const Range& r = m_ranges[size_t(i)];
            const int k = HandleWidth(r);
            const bool dragging = i == m_nCurrent && m_bResizing;
            const QRect left(r.s, 0, std::max(1, k), h);
            const QRect right(r.e - k, 0, std::max(1, k), h);
            Bevel(p, left, pal, true);
            Arrow(p, left, true, dragging && m_bLeftEdge ? pal.color(QPalette::Dark) : pal.color(QPalette::ButtonText));
            Bevel(p, right, pal, true);
            Arrow(p, right, false,
                  dragging && !m_bLeftEdge ? pal.color(QPalette::Dark) : pal.color(QPalette::ButtonText));
            if (r.e - r.s > 2 * h)
                Bevel(p, QRect(QPoint(r.s + k, 1), QPoint(r.e - k - 1, h - 1)), pal, true);
        }
    }
    QPainter(this).drawImage(0, 0, image);
}

void TUISelectBarWnd::mousePressEvent(QMouseEvent* event)
{
    const int x = event->position().toPoint().x();
    int hit = -1;
    for (int i = 0; i < int(m_ranges.size()); ++i)
        if (x >= m_ranges[size_t(i)].s && x <= m_ranges[size_t(i)].e)
            hit = i;
    if (event->button() == Qt::RightButton) {
        // Refused during a drag, as erasing would shift the indices and m_nCurrent could point to
        // another range.
        if (hit >= 0 && !m_bResizing && !m_bMoving) {
            m_ranges.erase(m_ranges.begin() + hit);
            RepaintBoth();
            Changed();
        }
        return;
    }
    if (event->button() != Qt::LeftButton || m_bResizing || m_bMoving)
        return;
    if (hit < 0) {
        // A new range under the cursor, placed like a moved one.
        m_ranges.push_back({x - kNewHalf, x + kNewHalf});
        const int index = int(m_ranges.size()) - 1;
        // Tries the room to the right of an obstacle first, then the room to the left.
        if (!PlaceMoved(index, x - kNewHalf, true) && !PlaceMoved(index, x - kNewHalf, false)) {
            m_ranges.pop_back();  // no room left
            return;
        }
        m_nCurrent = index;
        // The drag goes on from here with the cursor holding the new range by its middle.
        m_nGrab = kNewHalf;
        m_bMoving = 1;
    } else {
        const Range& r = m_ranges[size_t(hit)];
        const int k = HandleWidth(r);
        m_nCurrent = hit;
        if (x <= r.s + k) {
            m_bResizing = 1;
            m_bLeftEdge = true;
        } else if (x >= r.e - k) {
            m_bResizing = 1;
            m_bLeftEdge = false;
        } else {
            m_bMoving = 1;
            m_nGrab = x - r.s;
        }
    }
    RepaintBoth();
    grabMouse();
}

void TUISelectBarWnd::mouseMoveEvent(QMouseEvent* event)
{
    if (m_nCurrent < 0 || m_nCurrent >= int(m_ranges.size()) || (!m_bResizing && !m_bMoving))
        return;
    const int x = event->position().toPoint().x();
    Range& r = m_ranges[size_t(m_nCurrent)];
    if (m_bResizing && m_bLeftEdge) {
        r.s = std::min(std::clamp(x, 0, std::max(0, width())), r.e - kMinWidth);
        for (size_t i = 0; i < m_ranges.size(); ++i) {
            const Range& o = m_ranges[i];
            // Testing o.e against both ends also catches neighbours the cursor jumped over in one
            // move. For the range 100..150 with 40..60 beside it, a drag to 20 first sets r.s to
            // 20, then to 61.
            if (int(i) != m_nCurrent && o.e >= r.s && o.e < r.e)  // a left neighbour reached
                r.s = o.e + 1;
        }
    } else if (m_bResizing) {
        r.e = std::max(std::clamp(x, 0, std::max(0, width())), r.s + kMinWidth);
        for (size_t i = 0; i < m_ranges.size(); ++i) {
            const Range& o = m_ranges[i];
            if (int(i) != m_nCurrent && o.s <= r.e && o.s > r.s)  // a right neighbour reached
                r.e = o.s - 1;
        }
    } else {
        PlaceMoved(m_nCurrent, x - m_nGrab, x - m_nGrab < r.s);
    }
    RepaintBoth();
}

void TUISelectBarWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || (!m_bResizing && !m_bMoving))
        return;
    m_bResizing = 0;
    m_bMoving = 0;
    m_nCurrent = -1;
    releaseMouse();
    RepaintBoth();
    // Sent once per drag, after the flags are cleared; the moves before it only repaint.
    Changed();
}
