#pragma once
// The modal "Distort" dialog: previews one filter on a working copy of the
// host's picture and writes the result back only on "Apply Filter".

#include "platform/framework/WinTypes.h"
#include "warpix/PlugInFilterList.h"

#include <QDialog>

#include <cstdint>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class PlugInPreviewWnd;

class PlugInDialog : public QDialog {
public:
    enum { IDD = 102 };

    explicit PlugInDialog(QWidget* parent = nullptr);
    ~PlugInDialog() override;

    // Gives the dialog the host's picture and the filter to preselect.
    void SetDib(BITMAPINFOHEADER* dib, int filterId) { m_callerDib = dib; m_filterId = filterId; }
    // Builds the working copy and shows the first preview. False when the
    // copy cannot be allocated; the caller's picture is then untouched.
    bool OnInitDialog();
    // Runs the dialog modally; QDialog::Accepted only after "Apply Filter".
    int DoModal();

    void SetRenderOrigin(int x, int y, bool dragging);

    // Handlers, public so the preview and tests reach them.
    void OnFilterChanged();
    void OnHScroll(bool thumbTrack);
    void OnEdgeModeChanged();
    void OnColour();
    void OnDynamicPreview();
    void OnFiltering();
    void OnOK();

    PlugInFilterList& GetFilterList() { return m_list; }
    PlugInPreviewWnd* GetPreview() const { return m_preview; }
    QSlider* GetSlider(int id) const;
    QComboBox* GetEdgeList() const { return m_edge; }
    QPushButton* GetColourButton() const { return m_colour; }
    QPoint GetRenderOrigin() const { return QPoint(m_originX, m_originY); }
    uint32_t GetFillColour() const { return m_fillColour; }
    void SetFillColour(uint32_t colour) { m_fillColour = colour; }
    const BITMAPINFOHEADER* GetWorkingDib() const { return m_working; }

private:
    QRect DialogRect(int x, int y, int w, int h) const;
    void BuildControls();
    void RenderPreview(int step);

    PlugInFilterList m_list;
    PlugInPreviewWnd* m_preview = nullptr;
    BITMAPINFOHEADER* m_callerDib = nullptr;
    BITMAPINFOHEADER* m_working = nullptr;
    std::unique_ptr<unsigned char[]> m_workingBlock;
    int m_filterId = 0;
    int m_originX = 0;
    int m_originY = 0;
    uint32_t m_fillColour = 0;
    int m_filterIndex = -1;
    int m_dynamicPreview = 1;
    int m_filtering = 1;

    QComboBox* m_filters = nullptr; // 1000, hidden
    QComboBox* m_edge = nullptr;    // 1001
    QPushButton* m_colour = nullptr; // 1002
    QSlider* m_slider1 = nullptr;   // 1004
    QSlider* m_slider2 = nullptr;   // 1008
    QSlider* m_quality = nullptr;   // 1009, hidden
    QLabel* m_label1 = nullptr;     // 1007
    QLabel* m_label2 = nullptr;     // 1010
    QCheckBox* m_dynamic = nullptr; // 1013, hidden
    QCheckBox* m_filteringCheck = nullptr; // 1015, hidden
};
