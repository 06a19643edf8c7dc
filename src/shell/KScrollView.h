// CKScrollView: the zooming scroll view under the document view. It shows a
// rectangle of image coordinates (the image rectangle) at a zoom fraction,
// scrolls over it with scroll bars on a 0..16384 scale, centres the image
// when it is smaller than the window, keeps room for the rulers and keeps
// the image-to-screen and screen-to-image transforms the shell uses.
//
// The zoom, layout and scroll arithmetic are plain methods; the Qt parts
// (bars, resize, paint) only feed them, and the window effects and
// measurements go through virtual methods so that tests can run offscreen.
#pragma once

#include "Libraries/General/Fraction.h"
#include "Libraries/Geometry/LtGeneral.h"
#include "platform/framework/Document.h"
#include "platform/framework/Rect.h"
#include "tamsk2d/widgets/T2DScrollArea.h"

class CDC;

// The scroll requests of OnScroll under the shell's names, and the end of a
// scroll.
enum : UINT {
    SB_LINEUP = T2D_SB_LINEUP, SB_LINEDOWN = T2D_SB_LINEDOWN, SB_PAGEUP = T2D_SB_PAGEUP, SB_PAGEDOWN = T2D_SB_PAGEDOWN,
    SB_THUMBPOSITION = T2D_SB_THUMBPOSITION, SB_THUMBTRACK = T2D_SB_THUMBTRACK, SB_TOP = T2D_SB_TOP,
    SB_BOTTOM = T2D_SB_BOTTOM, SB_ENDSCROLL = 8, SB_NONE = T2D_SB_NONE,
};

class CKScrollView : public T2DScrollArea, public CView {
public:
    // Scrolls by moving the window contents only below this many pixels.
    static constexpr int kMaxBlitScroll = 16000;

    explicit CKScrollView(QWidget* parent = nullptr);
    ~CKScrollView() override;

    // --- zoom
    void SetZoomLimits(int minNumerator, int maxNumerator, int denominator);
    // Also keeps the zoomed image within 32-bit pixel coordinates.
    void SetZoomLimitsForImage(int minNumerator, int maxNumerator, int denominator, int imageWidth,
                               int imageHeight);
    void SetZoom(int numerator, int denominator);
    const CFraction& GetZoomX() const { return m_zoomX; }
    const CFraction& GetZoomY() const { return m_zoomY; }
    const CFraction& GetMinZoom() const { return m_minZoom; }
    const CFraction& GetMaxZoom() const { return m_maxZoom; }
    // The length at the current zoom, the smaller of the two axes (with
    // 1000: the zoom in thousandths).
    int ScaleToView(int length) const;
    // Shows `rect` (image coordinates) in the client area and scrolls its
    // top-left corner to the visible top-left; fit: keep fitting on resize
    // when rect is the whole image. An empty rectangle or a client area with
    // no room (minimised) changes nothing.
    void ZoomToRect(const CRect& rect, BOOL fit);

    // --- settings; a change redoes the layout
    void SetImageRect(const CRect& rect);
    void SetScreenResolution(int dotsPerInch);
    void SetScrollBarModes(int horizontal, int vertical);
    void SetBlitScroll(BOOL blit) { m_bBlitScroll = blit; }

    const CRect& GetImageRect() const { return m_imageRect; }
    const CRect& GetVisibleRect() const { return m_visibleRect; }
    int GetScreenResolution() const { return m_nScreenResolution; }
    BOOL IsFitted() const { return m_bFit; }
    BOOL GetBlitScroll() const { return m_bBlitScroll; }
    int GetScrollBarModeX() const { return m_nBarModeX; }
    int GetScrollBarModeY() const { return m_nBarModeY; }
    const CLtGeneral& GetImageToScreen() const { return m_imageToScreen; }
    const CLtGeneral& GetScreenToImage() const { return m_screenToImage; }

    // --- scrolling (image units unless said otherwise)
    // Nonzero when the view moved.
    BOOL ScrollBy(int dx, int dy, BOOL update);
    // Brings the image point to the centre of the view.
    void ScrollToPoint(int x, int y);
    void GetScrollSizes(CSize* page, CSize* line) const;
    BOOL OnScroll(UINT code, UINT position, BOOL doScroll) override;
    // size in screen pixels.
    BOOL OnScrollBy(CSize size, BOOL doScroll);

    // --- geometry
    // The client rectangle less the ruler margins.
    CRect GetCanvasScreenRect() const;
    // A screen rectangle mapped to image coordinates; without one, the
    // visible rectangle.
    CRect GetObjectScreenRect(const RECT* screenRect = nullptr) const;
    // outside: the window size that holds `client` with the ruler margins
    // and the scroll bars the zoomed image will need.
    CRect CalcWindowRect(const CRect& client, BOOL outside) const;

    // Fitting a document of docSize into a reference area: the zoom in
    // thousandths (start from startZoom, divided by the smallest whole n
    // that fits) and the size it is shown at. False, with nothing changed,
    // for an empty document or a reference area with no room.
    static bool ComputeFitZoom(CSize docSize, CSize reference, int startZoom, int* zoom, CSize* shown);

    // Redoes the layout keeping the image point `anchor` where it is on the
    // screen (the current visible origin: just re-lay out).
    void RecalcLayout(CPoint anchor);
    void RecalcLayout() { RecalcLayout(m_visibleRect.TopLeft()); }

    // --- hooks for the document view and for tests
    // A document change: the base repaints everything.
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    // Room kept free for the rulers: left and top widths.
    virtual void GetRulerMargins(CRect* margins) const;
    // Called after every change of zoom or scroll.
    virtual void OnZoomChanged();
    virtual void OnDraw(CDC* dc);
    // The display's logical dots per inch per axis.
    virtual CSize GetDisplayDpi() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Zoom times the device factor per axis: screen pixels per image unit.
    CFraction GetScaleX() const;
    CFraction GetScaleY() const;
    // The client size with the shown bars' room given back, less margins.
    CSize GetClientSizeNoBars() const;
    bool ClampZoom();
    void UpdateTransforms();
    void UpdateBars();

    CFraction m_zoomX{1, 1};
    CFraction m_zoomY{1, 1};
    CFraction m_minZoom{5, 100};
    CFraction m_maxZoom{1000, 100};
    CRect m_imageRect{0, 0, 0, 0};
    CRect m_visibleRect{0, 0, 0, 0};
    int m_nScreenResolution = 0;
    BOOL m_bFit = FALSE;
    int m_nBarModeX = BAR_WHEN_NEEDED;
    int m_nBarModeY = BAR_WHEN_NEEDED;
    BOOL m_bBlitScroll = TRUE;
    CLtGeneral m_imageToScreen;
    CLtGeneral m_screenToImage;
};
