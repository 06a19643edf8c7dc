// What a mouse tool needs of the document view it works in: the mapping
// between client and image coordinates, the mouse capture, scrolling, the
// shared client DC for XOR feedback, a window timer, and a nudge to refresh
// the cursor and the status-bar text. Tools reach it for any CView through
// GetToolViewSite.
#pragma once

#include "platform/framework/Point.h"
#include "platform/framework/Rect.h"
#include "platform/framework/WinTypes.h"
#include "raster/Affine2D.h"

class CDC;
class CDragConstraint;
class CView;

class CToolViewSite {
public:
    // Scroll bars of ScrollLine.
    enum : int { BAR_HORZ = 0, BAR_VERT = 1 };

    virtual ~CToolViewSite() = default;

    // Client (window) coordinates to image coordinates and back, through
    // the view's display transform.
    virtual CPoint ClientToImage(CPoint point) const = 0;
    virtual CPoint ImageToClient(CPoint point) const = 0;
    virtual CRect GetToolClientRect() const = 0;
    // The mouse pointer now, in client coordinates.
    virtual CPoint GetCursorClientPos() const = 0;

    virtual void SetToolCapture(bool capture) = 0;
    // One scroll step, as WM_HSCROLL / WM_VSCROLL with the code (SB_LINEUP 0
    // or SB_LINEDOWN 1).
    virtual void ScrollLine(int bar, UINT code) = 0;

    // The view's shared client DC; every GetFeedbackDC is paired with one
    // ReleaseFeedbackDC.
    virtual CDC* GetFeedbackDC() = 0;
    virtual void ReleaseFeedbackDC(CDC* dc) = 0;

    // The view calls the tool back when the timer fires (the airbrush).
    virtual void SetToolTimer(UINT id, UINT milliseconds) = 0;
    virtual void KillToolTimer(UINT id) = 0;

    virtual void RefreshCursor() = 0;
    virtual void RefreshStatusText() = 0;

    // The view's own constraint object.
    virtual CDragConstraint* GetDragConstraint() = 0;

    // The image-to-client transform as the raster engine's matrix (and its
    // inverse); by default built from ImageToClient.
    virtual Affine2D GetImageToClientMatrix() const;
    Affine2D GetClientToImageMatrix() const;

    // The selection marquee's timer: stopped while a tool moves the outline.
    virtual void StartMarqueeTimer() {}
    virtual void StopMarqueeTimer() {}
};

// The site of a view: the view itself when it implements the interface,
// else, for the document view, an adapter kept for as long as that view
// lives; null for none. The shell, which knows the document view, defines
// it (shell/CrestollViewSite.cpp).
CToolViewSite* GetToolViewSite(CView* view);
