// The Export Optimizer: up to four panes preview the flattened picture as
// one format with one set of options would write it, each with its
// estimated file size, at one zoom and scroll position; the Options, Size
// and (for animations) Animation pages edit the selected pane.
#pragma once

#include <QDialog>
#include <QWidget>

#include <array>
#include <functional>

#include "interchange/filters/ExportOptions.h"
#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"
#include "platform/imagingkit/KitBitmap.h"
#include "platform/resources/CommandIds.h"

class CCrestollDoc;
class CExportOptionsDialog;
class CExportAnimationDialog;
class CLayer;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTimer;
class QToolButton;

class CExportPreviewWnd : public QWidget {
public:
    CExportPreviewWnd(CExportOptionsDialog* sheet, int nPane);

    void SetBitmap(const KitBitmap* bitmap, bool transparent);
    void SetZoom(int nZoom);
    void Select(bool selected);
    void StartDrag(QPoint point);
    void Drag(QPoint point);
    void EndDrag();
    // The visible source rectangle for the window's size, zoom and centre.
    QRect GetViewRect();
    QPoint GetCentre() const { return m_centre; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    CExportOptionsDialog* m_pSheet;
    int m_nPane;
    const KitBitmap* m_pBitmap = nullptr;
    bool m_bTransparent = false;
    QSize m_imageSize;
    QPoint m_centre;
    bool m_bCentred = false;
    int m_nZoom = 1000;
    QPoint m_dragCentre, m_dragPoint;
    bool m_bDragging = false;
    bool m_bSelected = false;
};

class CExportOptionsPage : public QWidget {
public:
    explicit CExportOptionsPage(CExportOptionsDialog* sheet);
    // Shows the record (its format decides the controls).
    void LoadRecord(const ExportOptions& options);
    // The controls into the record (not its format index).
    void StoreRecord(ExportOptions& options) const;
    void UpdateControls();

    QComboBox* m_pFormat;
    QSlider* m_pQuality;
    QRadioButton* m_pDither[3];
    QRadioButton* m_pPalette[2];
    QCheckBox* m_pTransparent;
    QCheckBox* m_pInterlaced;
    QCheckBox* m_pAntiAliased;
    QRadioButton* m_pBits[5];  // 32, 24, 8, 4, 1
    QComboBox* m_pCompression;
    QCheckBox* m_pCMYK;
    QCheckBox* m_pTifTransparency;
    QComboBox* m_pColours;
    QWidget* m_pQualityGroup;
    QWidget* m_pDitherGroup;
    QWidget* m_pPaletteGroup;
    QWidget* m_pGifGroup;
    QWidget* m_pBitsGroup;
    QWidget* m_pCompressionGroup;
    QWidget* m_pTifGroup;
    QWidget* m_pColoursGroup;
    QTimer* m_pColourTimer;
    int m_nFormat = 0;
    bool m_bLoading = false;

private:
    CExportOptionsDialog* m_pSheet;
};

class CExportSizePage : public QWidget {
public:
    explicit CExportSizePage(CExportOptionsDialog* sheet);
    void LoadRecord(const ExportOptions& options);
    void StoreRecord(ExportOptions& options) const;
    void OnResolutionChanged();
    void OnWidthChanged();
    void OnHeightChanged();

    QSpinBox* m_pResolution;
    QSpinBox* m_pWidth;
    QSpinBox* m_pHeight;
    int m_nTwipsWidth = 1;
    int m_nTwipsHeight = 1;
    bool m_bLoading = false;

private:
    CExportOptionsDialog* m_pSheet;
};

class CExportOptionsDialog : public QDialog {
public:
    static constexpr int kPaneCount = 4;
    static constexpr UINT ID_EXPORT = 421;

    CExportOptionsDialog(const CString& caption, const ExportOptions* pOptions, QWidget* parent, int nFirstPage,
                         CCrestollDoc* pDoc, BOOL bShowExport);
    ~CExportOptionsDialog() override;

    void SetSourceBitmap(CLayer* pLayer);
    void GetOptions(ExportOptions& options) const;
    // 1 OK, 2 Cancel, 421 Export. While a modal hook is set the hook runs
    // in place of the event loop (tests) once the sheet is set up.
    INT_PTR DoModal();
    using ModalHook = std::function<void(CExportOptionsDialog*)>;
    static ModalHook SetModalHook(ModalHook hook);

    void RefreshPanePreview();
    void ShowFileSize(int nFormat, int64_t nBytes);
    void ShowPanes(int nCount);
    void SelectPane(int nPane);
    void ZoomIn();
    void ZoomOut();
    void OnFormatChanged(int nListIndex);
    void OnOptionsChanged();
    void OnSizeChanged();
    void OnClose(int nResult);

    // Formats available to the Options page, one flag per format index.
    std::array<bool, EXPORT_FORMAT_COUNT> m_bAvailable{};
    // Per-format records 0..16 and the four panes.
    ExportOptions m_formatOptions[EXPORT_ANIMATED_GIF];
    ExportOptions m_paneOptions[kPaneCount];
    KitBitmap m_source;
    KitBitmap m_paneBitmaps[kPaneCount];
    CExportPreviewWnd* m_pPreview[kPaneCount] = {};
    QLabel* m_pSizeLabel[kPaneCount] = {};
    CExportOptionsPage* m_pOptionsPage;
    CExportSizePage* m_pSizePage;
    CExportAnimationDialog* m_pAnimationPage = nullptr;  // animations only
    QTabWidget* m_pPages;
    QToolButton* m_pPaneButtons[3];
    QToolButton* m_pZoomIn;
    QToolButton* m_pZoomOut;
    QLabel* m_pZoomLabel;
    QPushButton* m_pExport = nullptr;
    QPushButton* m_pOK;
    QWidget* m_pPreviewArea;
    CCrestollDoc* m_pDoc;
    bool m_bAnimation;
    int m_nFrameCount;
    int m_nSelected = 0;
    int m_nPanes = 1;
    int m_nMostPanes = 1;
    int m_nZoom = 1000;
    bool m_bFirstEstimate = true;
    bool m_bSetUp = false;

    void DragAll(QPoint offset, bool start, bool end);
    bool PaneTransparent(int nPane) const;

protected:
    void resizeEvent(QResizeEvent*) override;
    void reject() override;

private:
    void SetUp();
    void LayoutPanes();
    void CopyPane(int from, int to);
    void UpdateZoomControls();
};
