// What the command controllers drive in a document view: its zoom, rulers,
// grid, marquee, repainting and printing. The document view implements it;
// controllers reach it for any CView through GetDocumentViewSite, so they
// need not know the view's class.
#pragma once

class CSnapGrid;
class CView;

class CDocumentViewSite {
public:
    virtual ~CDocumentViewSite() = default;

    // Zoom in thousandths: the view's zoom x 1000.
    virtual int GetZoomThousandths() const = 0;
    virtual void SetZoomThousandths(int zoom) = 0;

    virtual bool RulersShown() const = 0;
    virtual void SetRulersShown(bool show) = 0;
    // The view's snap grid; null for none.
    virtual CSnapGrid* GetGrid() const = 0;
    // Repaints the canvas (after the grid changed) or the whole view.
    virtual void RepaintCanvas() = 0;
    virtual void RepaintView() = 0;

    virtual bool MarqueeShown() const = 0;
    virtual void SetMarqueeShown(bool show) = 0;
    // Draws a changed selection's outline now on a view that is on screen:
    // the old outline's area is repainted first.
    virtual void RedrawMarqueeNow() = 0;

    // File > Print, Print Direct and Print Preview for this view.
    virtual void Print() = 0;
    virtual void PrintDirect() = 0;
    virtual void PrintPreview() = 0;
};

// The view as a document view; null for another view or none. The shell,
// which knows the document view, defines it.
CDocumentViewSite* GetDocumentViewSite(CView* view);
// The view of the main frame's active document window, or null.
CDocumentViewSite* GetActiveDocumentViewSite();
