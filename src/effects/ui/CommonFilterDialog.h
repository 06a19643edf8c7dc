// The modal host of every built-in effect: a preview pane (the unprocessed
// and processed picture, zoomable and pannable) above the effect's
// parameter pane. The effect is re-run over the visible part whenever its
// parameters or the view change, and over the whole layer on OK, as one
// undo step named after the effect. Live effects have no preview pane:
// they preview in the document view.
#pragma once

#include <memory>

#include <QImage>
#include <QWidget>

#include "platform/framework/Rect.h"
#include "controls/HintEnableDialog.h"

class CCrestollDoc;
class CDC;
struct PreviewMouseRecord;
class CLayer;
class CFilterDialog;
class ImageFilter;
class QLabel;
class QCheckBox;
class QPushButton;

class CImagePreviewWnd : public QWidget {
public:
    explicit CImagePreviewWnd(QWidget* parent = nullptr);

    void SetDocument(CCrestollDoc* document) { m_pDocument = document; }
    void SetImages(CLayer* result, CLayer* unprocessed);
    void SetZoom(float zoom);
    float GetZoom() const { return m_fZoom; }
    void SetScrollOffset(int x, int y);
    CPoint GetScrollOffset() const { return CPoint(m_nOffsetX, m_nOffsetY); }
    CPoint GetImageOrigin() const;
    CRect GetVisibleImageRect() const;
    void Redraw() { update(); }
    // The picture as last painted (tests).
    const QImage& GetBackBuffer() const { return m_buffer; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CSize ImageSize() const;
    LRESULT Offer(UINT message, const QPoint& point);
    void Render();

    CLayer* m_pResult = nullptr;
    CLayer* m_pUnprocessed = nullptr;
    CCrestollDoc* m_pDocument = nullptr;
    float m_fZoom = 1.0f;
    int m_nOffsetX = 0;
    int m_nOffsetY = 0;
    bool m_bPanning = false;
    QPoint m_lastMouse;
    QImage m_buffer;
};

class CCommonPreviewDialog : public CHintEnableDialog {
public:
    explicit CCommonPreviewDialog(QWidget* parent = nullptr);

    bool CreatePane(const CRect& rect, QWidget* parent);
    void SetDocument(CCrestollDoc* document) { m_pPreview->SetDocument(document); }
    void SetImages(CLayer* result, CLayer* unprocessed);
    CImagePreviewWnd* GetPreviewWindow() const { return m_pPreview; }
    LRESULT ForwardToHost(UINT message, WPARAM wParam, LPARAM lParam);

    void OnZoomIn();
    void OnZoomOut();
    void OnCurrentLayerOnly();
    QString GetZoomText() const;
    bool IsZoomInEnabled() const;
    bool IsZoomOutEnabled() const;

protected:
    bool event(QEvent* event) override;

private:
    void ShowZoom();

    CImagePreviewWnd* m_pPreview = nullptr;
    QPushButton* m_pZoomIn = nullptr;
    QPushButton* m_pZoomOut = nullptr;
    QLabel* m_pZoomLabel = nullptr;
    QCheckBox* m_pCurrentOnly = nullptr;
    float m_fZoom = 1.0f;
};

class CCommonFilterDialog : public CHintEnableDialog {
public:
    explicit CCommonFilterDialog(QWidget* parent = nullptr);
    ~CCommonFilterDialog() override;

    void SetDocument(CCrestollDoc* document) { m_pDocument = document; }
    // The host owns the pane from here on.
    void SetPane(std::unique_ptr<CFilterDialog> pane);
    CFilterDialog* GetPane() const { return m_pPane.get(); }
    ImageFilter* GetFilter() const;
    // The pane's apply state, as taken when the dialog ended.
    virtual bool GetApplyState() const { return m_bApplyState; }
    CImagePreviewWnd* GetPreviewWindow() const;
    float GetPreviewZoom() const;
    CCommonPreviewDialog* GetPreviewDialog() const { return m_pPreviewDialog; }
    CLayer* GetResultLayer() const { return m_pResult.get(); }

    // The visible part of the canvas in the document view, for live effects
    // (set by the caller; the whole canvas when unset).
    void SetLiveRect(const CRect& rect) { m_liveRect = rect; }

    LRESULT OnParametersChanged();
    LRESULT OnPreviewChanged() { return OnParametersChanged(); }
    LRESULT OnDrawOverlay(CDC* dc);
    LRESULT OnPreviewMouseDown(const PreviewMouseRecord* record);
    LRESULT OnPreviewMouseUp(const PreviewMouseRecord* record);
    LRESULT OnPreviewMouseMove(const PreviewMouseRecord* record);
    // Moves a document point into the current layer's coordinates.
    LRESULT OnDocumentToLayer(CPoint* point);
    LRESULT OnCurrentLayerOnly(bool currentOnly);
    void OnOK() override;
    void OnCancel() override;
    void OnHelp();

protected:
    BOOL OnInitDialog() override;
    bool event(QEvent* event) override;
    void done(int result) override;

private:
    bool IsLive() const;
    void RestoreLayer();
    // One preview over the visible part; Escape stops it.
    LRESULT RunPreview();
    // Keeps the apply state and frees the pane's window and both pictures;
    // runs once, when the dialog ends or is deleted.
    void OnDestroy();
    LRESULT OnPreviewMouse(UINT message, const PreviewMouseRecord* record);

    std::unique_ptr<CFilterDialog> m_pPane;
    CCommonPreviewDialog* m_pPreviewDialog = nullptr;
    CCrestollDoc* m_pDocument = nullptr;
    std::unique_ptr<CLayer> m_pUnprocessed;
    std::unique_ptr<CLayer> m_pResult;
    CLayer* m_pOriginalLayer = nullptr;
    bool m_bApplyState = false;
    bool m_bTornDown = false;
    // An effect runs (preview or apply): the run takes its events while it
    // computes, so changes and Cancel wait for it.
    bool m_bRunning = false;
    bool m_bPreviewPending = false;
    bool m_bCloseAfterRun = false;
    CRect m_liveRect;
};
