// T2DScrollArea: what the library's scroll view and the program's document
// view share: a scroll area whose bars work in 1/16384 of the scrolled
// extent, so the extent may be far larger than a bar's range. Qt's own
// scrolling is off: each bar action reaches OnScroll as a scroll request
// (low byte horizontal, high byte vertical), after which the bar is put
// back where the view's layout says.
#pragma once

#include <QAbstractScrollArea>

#include "platform/framework/Rect.h"
#include "platform/framework/WinTypes.h"

// Scroll requests of OnScroll (low byte horizontal, high byte vertical).
enum : UINT {
    T2D_SB_LINEUP = 0,
    T2D_SB_LINEDOWN = 1,
    T2D_SB_PAGEUP = 2,
    T2D_SB_PAGEDOWN = 3,
    T2D_SB_THUMBPOSITION = 4,
    T2D_SB_THUMBTRACK = 5,
    T2D_SB_TOP = 6,
    T2D_SB_BOTTOM = 7,
    T2D_SB_NONE = 0xFF,
};

class T2DScrollArea : public QAbstractScrollArea {
public:
    // Scroll-bar modes per axis.
    enum : int { BAR_ALWAYS = 0, BAR_NEVER = 1, BAR_WHEN_NEEDED = 2 };
    static constexpr int kBarRange = 16384;

    // A bar as laid out (0..16384).
    struct BarState {
        int min = 0, max = 0, page = 0, pos = 0;
        bool enabled = false;
        bool shown = false;
    };
    // The bar for the visible part [visibleStart, +visibleExtent) of the
    // extent [start, +extent): none without an extent, in mode BAR_NEVER or
    // while everything shows; shown as the mode says.
    static BarState ComputeBar(int visibleStart, int start, int extent, int visibleExtent, int mode);
    // The scroll steps for a visible size: a line a tenth of it, a page the
    // rest.
    static void ComputeSteps(CSize visible, CSize* page, CSize* line);

    explicit T2DScrollArea(QWidget* parent = nullptr);
    ~T2DScrollArea() override;

    const BarState& GetBarStateX() const { return m_barX; }
    const BarState& GetBarStateY() const { return m_barY; }

    // A scroll request from a bar (or a caller); TRUE when the view moved.
    virtual BOOL OnScroll(UINT code, UINT position, BOOL doScroll) = 0;
    // The bars' thickness (vertical bar width, horizontal bar height).
    virtual CSize GetScrollBarSize() const;
    // The client area as it is now (less the bars shown).
    virtual CRect GetClientRect() const;

protected:
    // Shows both bars as laid out. Showing or hiding one resizes the
    // viewport: that resize comes while IsApplyingBars.
    void SetBars(const BarState& x, const BarState& y);
    bool IsApplyingBars() const { return m_bApplying; }

    // Window effects, separate so that the arithmetic can run without them.
    virtual void InvalidateClient();
    virtual void ScrollClient(int dx, int dy);

    void scrollContentsBy(int dx, int dy) override;

private:
    void ApplyBar(bool horizontal, const BarState& state);
    void OnBarAction(bool horizontal, int action);

    BarState m_barX;
    BarState m_barY;
    bool m_bApplying = false;
};
