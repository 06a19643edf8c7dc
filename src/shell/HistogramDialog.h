// The "Histogram" dialog: the 256 levels of one channel of a layer, within
// the document's selection when there is one, drawn over a colour ramp with
// the mean, standard deviation, the number of pixels counted and the level
// and count under the mouse.
#pragma once

#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/framework/String.h"
#include "controls/HintEnableDialog.h"

class CCrestollDoc;
class CLayer;
class QComboBox;
class QLabel;

// The graph: a vertical line per column, scaled to the largest value. The
// values belong to the owner, who keeps them while they are set here.
class TUIHistogramGraphWnd : public QWidget {
public:
    enum : UINT { WM_HISTOGRAM_GRAPH_X = 32868 };

    explicit TUIHistogramGraphWnd(QWidget* parent = nullptr);

    void SetData(const int* values, int count, COLORREF pen);
    const int* GetValues() const { return m_pValues; }
    int GetCount() const { return m_nCount; }
    int GetMaximum() const { return m_nMax; }
    COLORREF GetPen() const { return m_crPen; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    const int* m_pValues = nullptr;
    int m_nCount = 0;
    int m_nMax = 0;
    COLORREF m_crPen = 0;
};

// The ramp under the graph, from the start to the end colour.
class TUIHistogramScaleBar : public QWidget {
public:
    enum : UINT { WM_HISTOGRAM_SCALE_X = 32869 };

    explicit TUIHistogramScaleBar(QWidget* parent = nullptr);

    void SetColours(COLORREF start, COLORREF end);
    // The colour of column x of a bar w wide (16.16 steps per channel).
    static COLORREF ColourAt(COLORREF start, COLORREF end, int x, int w);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    BYTE m_start[3] = {0, 0, 0};  // red, green, blue
    BYTE m_end[3] = {0, 0, 0};
};

class TUIHistogramDialog : public CHintEnableDialog {
public:
    enum : UINT { IDD = 134, kHelpContext = 96 };
    enum : int {
        IDC_CHANNEL = 1076,
        IDC_GRAPH_PLACE = 1078,
        IDC_MEDIAN = 1081,
        IDC_DEVIATION = 1084,
        IDC_MEAN = 1086,
        IDC_COUNT = 1088,
        IDC_PERCENTILE = 1090,
        IDC_PIXELS = 1092,
        IDC_LEVEL = 1094,
        IDC_SCALE_PLACE = 1096,
        IDC_GRAPH = 1355,
    };
    static constexpr int kLevels = 256;

    explicit TUIHistogramDialog(QWidget* pParent = nullptr);
    ~TUIHistogramDialog() override;

    // The layer whose pixels count; its position places it on the
    // document's selection.
    void SetImage(CLayer* layer) { m_pLayer = layer; }
    void SetDocument(CCrestollDoc* doc) { m_pDoc = doc; }

    // Counts the channel's levels and shows the figures.
    void Compute();
    void OnSelchangeChannel();
    // x of the mouse over the graph or scale bar: the level and its count.
    void OnMouseAt(int x);

    const std::vector<int>& GetHistogram() const { return m_histogram; }
    double GetMeanValue() const { return m_dMean; }
    double GetDeviationValue() const { return m_dDeviation; }
    int64_t GetPixelCount() const { return m_nPixels; }
    TUIHistogramGraphWnd* GetGraph() const { return m_pGraph; }
    TUIHistogramScaleBar* GetScaleBar() const { return m_pScale; }

    static COLORREF GraphColour(int channel);
    static COLORREF ScaleEndColour(int channel);

    // Counts one channel (0 red, 1 green, 2 blue, 3 luminosity) of a layer
    // into 256 levels; with a non-empty selection only the pixels it
    // contains. The number counted.
    static int64_t CountLevels(const CLayer* layer, const class CSelection* selection, int channel,
                               std::vector<int>& counts);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool event(QEvent* event) override;

private:
    TUIHistogramGraphWnd* m_pGraph = nullptr;
    TUIHistogramScaleBar* m_pScale = nullptr;
    CString m_strCount = "0";
    CString m_strMean = "0";
    CString m_strMedian = "0";
    CString m_strPercentile = "0";
    CString m_strLevel = "0";
    CString m_strDeviation = "0";
    CString m_strPixels = "0";
    int m_nChannel = 0;
    std::vector<int> m_histogram;
    CLayer* m_pLayer = nullptr;
    CCrestollDoc* m_pDoc = nullptr;
    double m_dMean = 0;
    double m_dDeviation = 0;
    int64_t m_nPixels = 0;
    QComboBox* m_pChannel = nullptr;
};
