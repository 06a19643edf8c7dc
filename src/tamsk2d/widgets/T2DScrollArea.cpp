/*
 * Turns Qt scroll bars into plain senders of scroll requests. A derived view computes its layout,
 * gets a BarState per axis from ComputeBar and shows both through SetBars. A user action on a bar
 * goes through OnBarAction to the view's OnScroll, and the bar is then set again from the stored
 * state, so the view's layout decides the position and not the bar. m_bApplying marks the time
 * when the code itself is changing the bars.
 */
#include "tamsk2d/widgets/T2DScrollArea.h"

#include <algorithm>

#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

#include "platform/framework/MulDiv.h"

T2DScrollArea::BarState T2DScrollArea::ComputeBar(int visibleStart, int start, int extent, int visibleExtent,
                                                  int mode)
{
    BarState b;
    if (extent > 0) {
        // With 250 of 1000 visible the page is 4096. The factor is kBarRange + 1 so that a fully
        // visible extent gives 16385, fails the test below and leaves the bar without a range.
        const int page = MulDiv(visibleExtent, kBarRange + 1, extent);
        if (mode != BAR_NEVER && page >= 0 && page <= kBarRange) {
            b.max = kBarRange;
            b.page = page;
            // An offset of 500 in an extent of 1000 gives 8192; OnScroll implementations have to
            // undo this scaling.
            b.pos = MulDiv(visibleStart - start, kBarRange, extent);
        }
    }
    // A BAR_ALWAYS bar with nothing to scroll is shown but disabled, as page and max are both 0.
    b.enabled = b.page < b.max;
    b.shown = mode != BAR_NEVER && (b.min < b.max || mode == BAR_ALWAYS);
    return b;
}

void T2DScrollArea::ComputeSteps(CSize visible, CSize* page, CSize* line)
{
    const CSize l(visible.cx / 10, visible.cy / 10);
    if (line)
        *line = l;
    if (page)
        *page = CSize(visible.cx - l.cx, visible.cy - l.cy);
}

T2DScrollArea::T2DScrollArea(QWidget* parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { OnBarAction(true, action); });
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { OnBarAction(false, action); });
}

T2DScrollArea::~T2DScrollArea() = default;

CSize T2DScrollArea::GetScrollBarSize() const
{
    const int e = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return CSize(e, e);
}

CRect T2DScrollArea::GetClientRect() const
{
    // The viewport: the window's client area less the bars shown.
    const QSize s = viewport()->size();
    return CRect(0, 0, s.width(), s.height());
}

void T2DScrollArea::SetBars(const BarState& x, const BarState& y)
{
    m_barX = x;
    m_barY = y;
    // The old value is restored rather than false, because ApplyBar sets the same flag inside this
    // call and must not clear it before the second bar is done.
    const bool saved = m_bApplying;
    m_bApplying = true;
    ApplyBar(true, m_barX);
    ApplyBar(false, m_barY);
    m_bApplying = saved;
}

void T2DScrollArea::ApplyBar(bool horizontal, const BarState& b)
{
    QScrollBar* bar = horizontal ? horizontalScrollBar() : verticalScrollBar();
    // Keeps the range and value changes below from being signalled as if the user had scrolled.
    // For a page of 4096 the range becomes 0..12288.
    const QSignalBlocker block(bar);
    const bool saved = m_bApplying;
    m_bApplying = true;
    // Qt's range excludes the page: its maximum is the last start position.
    bar->setRange(b.min, std::max(b.min, b.max - b.page));
    bar->setPageStep(std::max(1, b.page));
    bar->setSingleStep(std::max(1, b.page / 10));
    bar->setValue(b.pos);
    bar->setEnabled(b.enabled);
    const Qt::ScrollBarPolicy policy = b.shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (horizontal)
        setHorizontalScrollBarPolicy(policy);
    else
        setVerticalScrollBarPolicy(policy);
    m_bApplying = saved;
}

void T2DScrollArea::InvalidateClient() { viewport()->update(); }
void T2DScrollArea::ScrollClient(int dx, int dy) { viewport()->scroll(dx, dy); }

void T2DScrollArea::scrollContentsBy(int, int)
{
    // Scrolling goes through OnScroll; the bar's own value change is ignored.
}

void T2DScrollArea::OnBarAction(bool horizontal, int action)
{
    if (m_bApplying)
        return;
    UINT request = T2D_SB_NONE;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: request = T2D_SB_LINEUP; break;
    case QAbstractSlider::SliderSingleStepAdd: request = T2D_SB_LINEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: request = T2D_SB_PAGEUP; break;
    case QAbstractSlider::SliderPageStepAdd: request = T2D_SB_PAGEDOWN; break;
    case QAbstractSlider::SliderToMinimum: request = T2D_SB_TOP; break;
    case QAbstractSlider::SliderToMaximum: request = T2D_SB_BOTTOM; break;
    case QAbstractSlider::SliderMove: request = T2D_SB_THUMBTRACK; break;
    default: return;
    }
    QScrollBar* bar = horizontal ? horizontalScrollBar() : verticalScrollBar();
    // The other axis gets T2D_SB_NONE: a line down is 0x01FF on the vertical bar and 0xFF01 on the
    // horizontal one.
    const UINT code = horizontal ? (request | 0xFF00u) : (0xFFu | (request << 8));
    // While actionTriggered is being handled, sliderPosition() has the new position and value()
    // still the old one.
    OnScroll(code, UINT(bar->sliderPosition()), TRUE);
    // Put the bar back where the layout says (the action moved it already).
    ApplyBar(horizontal, horizontal ? m_barX : m_barY);
}
