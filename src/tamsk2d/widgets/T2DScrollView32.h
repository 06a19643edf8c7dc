// T2DScrollView32: a view that shows a paper rectangle (in the document's own
// units) at a zoom factor and scrolls over it with 32-bit positions. Its
// scroll bars work in 1/16384 of the paper size (T2DScrollArea), so the
// paper may be far larger than a scroll bar's range. It keeps the
// paper-to-client transform (and its inverse) that drawing code and a T2DDC
// use.
//
// The zoom and scroll arithmetic lives in plain methods; the Qt parts (scroll
// bars, wheel, resize, paint) only feed it. Derived views override the hooks
// OnZoomChange, OnScrollChange, OnMouseWheelDelta and GetBorderSizes, and
// OnDraw for painting.
#pragma once

#include "platform/common/TCFraction.h"
#include "platform/common/TCRect.h"
#include "tamsk2d/T2DLtGeneral.h"
#include "tamsk2d/widgets/T2DScrollArea.h"

class CDC;
class T2DDC;

class T2DScrollView32 : public T2DScrollArea {
public:
    // Per-axis scroll-bar visibility.
    enum Sv_BarVisible { Sv_Always = 0, Sv_Never = 1, Sv_WhenNeeded = 2 };
    using BarType = int;

    explicit T2DScrollView32(QWidget* parent = nullptr);
    ~T2DScrollView32() override = default;

    // Settings; a changed value re-lays out the view.
    void SetPaperRect(const CRect& paper);
    void SetUnitsPerInch(int unitsPerInch);
    virtual void SetBarVisible(int x, int y);
    void SetBarType(BarType type) { m_barType = type; }
    BarType GetBarType() const { return m_barType; }
    const TCRect& GetPaperRect() const { return m_paperRect; }
    const TCRect& GetScrollRect() const { return m_scrollRect; }
    int GetUnitsPerInch() const { return m_unitsPerInch; }
    int GetBarVisibleX() const { return m_barVisibleX; }
    int GetBarVisibleY() const { return m_barVisibleY; }
    BOOL IsZoomFitAll() const { return m_zoomFitAll; }
    BOOL IgnoringResize() const { return m_ignoringResize; }
    const T2DLtGeneral& GetLtPaperToDevice() const { return m_ltPaperToDevice; }
    const T2DLtGeneral& GetLtDeviceToPaper() const { return m_ltDeviceToPaper; }
    void GetZoom(TCFraction* x, TCFraction* y) const;

    // Zoom.
    void SetZoomRange(int minNum, int maxNum, int den);
    // Also keeps an object of `size` paper units within 32-bit pixels.
    void UpdateZoomRange(int minNum, int maxNum, int den, CSize size);
    int GetMinZoom(int n) const;
    int GetMaxZoom(int n) const;
    int GetZoom(int n) const;
    // Clamps into the range; FALSE (and no change) when the result is the
    // current zoom. Lays nothing out.
    BOOL SetZoom(const TCFraction& x, const TCFraction& y);
    void SetZoom(int num, int den);
    // Keeps the paper point `anchor` where it is on the screen.
    void SetZoom(int num, int den, CPoint anchor);
    void SetIsZoomFitAll();
    void RecalcZoom();
    void GetZoomForRect(TCFraction* x, TCFraction* y, const CRect& rect, BOOL inPaperUnits) const;
    int GetZoomForRect(const CRect& rect, BOOL inPaperUnits, int n) const;
    void SetZoomToRect(const CRect& rect, BOOL inPaperUnits);

    // Scrolling (paper units unless said otherwise).
    virtual void ScrollTo(CPoint p, BOOL doScroll);
    virtual BOOL ScrollBy(CSize d, BOOL doScroll);
    void SetScrollPosition(CPoint p) { ScrollTo(p, TRUE); }
    void SetScrollCenter(CPoint p);
    // d in client pixels.
    BOOL OnScrollBy(CSize d, BOOL doScroll);
    BOOL OnScroll(UINT code, UINT pos, BOOL doScroll) override;
    CSize GetScrollRange() const;
    virtual void GetScrollDist(CSize* page, CSize* line) const;

    // Coordinates and drawing.
    void OnPrepareDC(T2DDC* pDC) const;
    void ClientToPaper(POINT* pts, int n) const;
    void ClientToPaper(SIZE* s) const;
    void ClientToPaper(RECT* r) const;
    void PaperToClient(POINT* pts, int n) const;
    void PaperToClient(SIZE* s) const;
    void PaperToClient(RECT* r) const;
    CRect GetPaperClipRect(CDC* pDC) const;

    // Hooks for derived views.
    virtual void OnMouseWheelDelta(UINT flags, CPoint point, float notches);
    virtual void GetBorderSizes(CRect* borders) const;
    virtual void OnScrollChange(CSize delta);
    virtual void OnZoomChange();
    virtual void OnDraw(T2DDC* pDC);

    // Layout arithmetic.
    // Paper units per pixel at zoom 1.
    virtual void GetScaleNoZoom(TCFraction& sx, TCFraction& sy) const;
    CSize GetClientSizeNoScroll() const;
    CRect GetEffectiveClientRect() const;
    void RecalcScrollSize(CPoint anchor, BOOL centre);
    void UpdateTransforms();
    void UpdateBars();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    static TCFraction ClampFraction(const TCFraction& v, const TCFraction& lo, const TCFraction& hi);

    BarType m_barType = 2;
    int m_unitsPerInch = 0;
    TCFraction m_zoomX{1, 1};
    TCFraction m_zoomY{1, 1};
    TCFraction m_minZoom{5, 100};
    TCFraction m_maxZoom{1000, 100};
    BOOL m_zoomFitAll = FALSE;
    BOOL m_ignoringResize = FALSE;
    int m_barVisibleX = Sv_WhenNeeded;
    int m_barVisibleY = Sv_WhenNeeded;
    TCRect m_paperRect;
    TCRect m_scrollRect;
    T2DLtGeneral m_ltPaperToDevice;
    T2DLtGeneral m_ltDeviceToPaper;
};
