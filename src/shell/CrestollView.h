// CCrestollView: the document window's view. It paints the composited
// document over the checkerboard at the current zoom, with the snap grid, a
// hatch outside the canvas and the current tool's feedback on top; it turns
// update hints into invalidations, hands every mouse and key event to the
// tool manager and animates the selection marquee at idle.
//
// Drawing goes through a backing image of the viewport's size. Invalidated
// areas are redrawn into it inside the paint event, the screen shows it.
// Tools draw their inverting feedback straight into the same image through
// the shared client DC (AcquireClientDC): an erase and redraw pair restores
// the pixels exactly, and a repaint of an area draws the feedback again
// over fresh pixels, as a window's client DC behaves.
//
// Under the backing image the view keeps the picture alone (composite,
// grid, hatch): a repaint copies it and draws the feedback on top, so a
// scroll moves the picture's pixels and draws only the strip it uncovers
// whenever the moved pixels are the ones a full redraw would give. Both
// images keep their memory across resizes.
#pragma once

#include <QImage>
#include <QRegion>

#include <map>
#include <memory>

#include <vector>
#include "commands/DocumentViewSite.h"
#include "shell/KScrollView.h"
#include "shell/Ruler.h"

class CBaseCt;
class CCrestollDoc;
class CKPrintDialog;
class CKPrintInfo;
class CLtGeneral;
class CTilePrinter;
class SeparationTable;
struct CPrintInfo;
class CSnapGrid;
class CTileSingle;
class QTimer;

class CCrestollView : public CKScrollView, public CRulerOwner, public CDocumentViewSite {
public:
    // Timer ids on the view: the marquee's own, and the one tools use.
    static constexpr int kMarqueeTimer = 0;
    static constexpr int kMarqueePeriod = 100;
    static constexpr int kAirbrushTimer = 1000;
    // Colour of the hatch drawn outside the canvas.
    static constexpr COLORREF kHatchColour = 0xC4C4C4;

    explicit CCrestollView(QWidget* parent = nullptr);
    ~CCrestollView() override;

    CCrestollDoc* GetDocument() const;

    // --- lifecycle, as the document template drives it
    // Window creation: tile model, marquee timer, preference hooks.
    void OnCreate();
    // First showing: zoom to fit, repaint, tell everyone once.
    void OnInitialUpdate();
    void OnActivateView(BOOL activate, CCrestollView* activated, CCrestollView* deactivated);
    BOOL IsInitialUpdateDone() const { return m_bInitialUpdateDone; }

    // --- document changes
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    void OnDraw(CDC* dc) override;
    void OnZoomChanged() override;
    void GetRulerMargins(CRect* margins) const override;

    // --- zoom to fit (hint 0x1 and the first update)
    // object may be a CHintBool: true keeps the current zoom as the start.
    void ZoomToFit(CObject* hintObject);
    void ZoomToFitNew();

    // --- the shared client DC for tool feedback (client coordinates).
    // Every Acquire is paired with one Release. While OnDraw runs it is the
    // paint DC, clipped to the area being repainted.
    CDC* AcquireClientDC();
    void ReleaseClientDC(CDC* dc);
    int GetClientDCUseCount() const { return m_nDCUseCount; }

    // --- invalidation, in client coordinates
    void Invalidate();
    void InvalidateRect(const CRect& rect);
    // Repaints what is invalid now instead of at the next paint event.
    void UpdateWindow();
    void InvalidateCanvas();
    // The area still waiting to be redrawn.
    const QRegion& GetDirtyRegion() const { return m_dirty; }
    // A copy of what the screen shows (tests, screenshots); UpdateWindow
    // first for the latest state.
    QImage GetBackingImage() const { return m_backing.copy(); }

    // --- tool timers (the Airbrush uses kAirbrushTimer) and the marquee
    void SetToolTimer(int id, int ms);
    void KillToolTimer(int id);
    void StartMarqueeTimer();
    void StopMarqueeTimer();
    void ShowMarquee() { m_bMarqueeVisible = TRUE; }
    void HideMarquee();
    BOOL IsMarqueeVisible() const { return m_bMarqueeVisible; }
    BOOL IsMarqueeDue() const { return m_bMarqueeDue; }
    void SetMarqueeDue() { m_bMarqueeDue = TRUE; }
    // At idle: draws the marching ants when due.
    void UpdateMarquee();
    void RedrawMarqueeArea();

    // bit 1: cursor from the tool; bit 2: the tool's position text to the
    // status bar.
    void RefreshCursorAndStatus(int bits);
    // The rulers' unit, and the resolution that makes image pixels of it.
    void SetRulerUnits(int unit);
    // --- rulers (hidden until shown; id 100 and the two after it)
    enum : UINT { kRulerBarId = 100 };
    void ShowRulers(BOOL show);
    BOOL AreRulersShown() const;
    // Lays the rulers out again with the margins they take and feeds them
    // the view's transforms.
    void RefreshRulers();
    CRulerBar* GetRulerBar() const { return m_pRulerBar; }
    CSnapGrid* GetSnapGrid() const { return m_pSnapGrid.get(); }
    CTileSingle* GetTileModel() const { return m_pTileModel.get(); }

    // The caption: title, window number, zoom, the mask mark and "*" while
    // the document has unsaved changes; built from currentCaption when
    // given, else from the frame's caption. Set only when its text changes.
    void UpdateTitle(const QString* currentCaption = nullptr);
    // " [n:1]" or " [1:n]" for a zoom in thousandths.
    static CString FormatZoomText(int zoomThousandths);
    // The caption built from the frame's current caption and the document.
    static CString BuildCaption(const CString& currentCaption, const CString& title, int zoomThousandths,
                                bool editingMask);

    // Controllers that live with this view (freed with it).
    std::vector<std::unique_ptr<CBaseCt>>& GetControllers() { return m_controllers; }

    // --- what the command controllers drive (CrestollViewSite.cpp)
    int GetZoomThousandths() const override;
    void SetZoomThousandths(int zoom) override;
    bool RulersShown() const override;
    void SetRulersShown(bool show) override;
    CSnapGrid* GetGrid() const override;
    void RepaintCanvas() override;
    void RepaintView() override;
    bool MarqueeShown() const override;
    void SetMarqueeShown(bool show) override;
    void RedrawMarqueeNow() override;
    void Print() override;
    void PrintDirect() override;
    void PrintPreview() override;

    // --- printing (CrestollViewPrint.cpp): ID_FILE_PRINT, ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_PREVIEW
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();
    BOOL OnPreparePrinting(CPrintInfo* pInfo);
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    void OnPrint(CDC* pDC, CPrintInfo* pInfo);
    // Composites the document in bands onto the page through the tile's
    // transform; imageRect is the part of the document the tile shows.
    void PrintImageBands(CDC* pDC, const CLtGeneral& tileTransform, SeparationTable* pTable, CPrintInfo* pInfo,
                         const CRect& imageRect);
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
    CTilePrinter* GetTilePrinter() const { return m_pTilePrinter.get(); }
    CKPrintDialog* GetPrintDialog() const { return m_pPrintDialog.get(); }

    // Mouse moves merged during constrained drags: true when the move is
    // to be handled (always, here: Qt already delivers the newest position).
    static bool CoalesceMouseMoves(UINT flags);

    // Key and mouse flags of a Qt event in the message form tools expect.
    static UINT MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

protected:
    void InvalidateClient() override;
    void ScrollClient(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A key the current tool takes comes to it before the menus' shortcuts.
    bool event(QEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // An image of a given size over memory that only ever grows.
    struct ImageStore {
        std::unique_ptr<uchar[]> memory;
        QSize capacity;
        // Makes `image` the store's pixels at `size` (contents undefined).
        void Fit(QImage& image, QSize size);
    };

    void EnsureBacking();
    // Redraws the dirty region into the backing image.
    void PaintDirty();
    // The document, the grid and the hatch (what a scroll may move), and
    // the current tool's feedback on top.
    void DrawPicture(CDC* dc);
    void DrawToolFeedback(CDC* dc);
    // True when the picture's pixels, moved, are what drawing them anew
    // at their new place gives.
    bool CanMovePicture() const;
    void InvalidateDocumentRect(const CRect& docRect, bool updateNow);

    std::unique_ptr<CTileSingle> m_pTileModel;
    // The print job's settings, dialog, tile printer and separation table.
    std::unique_ptr<CKPrintInfo> m_pPrintSettings;
    std::unique_ptr<CKPrintDialog> m_pPrintDialog;
    std::unique_ptr<CTilePrinter> m_pTilePrinter;
    std::unique_ptr<SeparationTable> m_pSeparationTable;
    std::unique_ptr<CSnapGrid> m_pSnapGrid;
    CRulerBar* m_pRulerBar = nullptr;  // a child of the viewport
    std::vector<std::unique_ptr<CBaseCt>> m_controllers;
    QImage m_backing;
    // Areas of the backing image to rebuild from the picture.
    QRegion m_dirty;
    QImage m_picture;
    // Areas of the picture to draw anew (always within m_dirty).
    QRegion m_pictureDirty;
    ImageStore m_backingStore;
    ImageStore m_pictureStore;
    // The last scroll moved the picture: the zoom-change repaint is not
    // needed.
    bool m_bPictureMoved = false;
    // OnDraw is drawing the picture alone (the feedback goes on after).
    bool m_bPictureOnly = false;
    CDC* m_pSharedDC = nullptr;
    std::unique_ptr<CDC> m_pClientDC;
    int m_nDCUseCount = 0;
    BOOL m_bInitialUpdateDone = FALSE;
    BOOL m_bMarqueeVisible = TRUE;
    BOOL m_bMarqueeDue = TRUE;
    // Window-timer ids by the program's timer id.
    std::map<int, int> m_timers;
};

// The active view of the main frame's active document window, or null.
CCrestollView* GetActiveView();
