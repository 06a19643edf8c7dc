// CFilterDialog: the parameter pane of a built-in effect. It owns the
// effect, shows its controls as a child of the host dialog, writes every
// control change into the effect and asks the host to preview again: at
// once for slider clicks and releases, 500 ms after the last keystroke for
// typed values. Enter and Escape in the pane act as the host's OK and
// Cancel.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QTimer>

#include "effects/core/ImageFilter.h"
#include "controls/HintEnableDialog.h"

class CCrestollDoc;
class LockedLTB;
class CSliderCtrlEx;
class QGridLayout;
class QLineEdit;
class QCheckBox;
class QLabel;

// Messages between the pane, the host and the preview.
enum : UINT {
    WM_FILTER_PARAMETERS_CHANGED = 32998,
    WM_FILTER_DOCUMENT_TO_LAYER = 32999,
    WM_PREVIEW_CHANGED = 32888,
    WM_PREVIEW_DRAW_OVERLAY = 32889,
    WM_PREVIEW_MOUSE_DOWN = 32890,
    WM_PREVIEW_MOUSE_UP = 32891,
    WM_PREVIEW_MOUSE_MOVE = 32892,
    WM_PREVIEW_CURRENT_LAYER_ONLY = 33221,
};

// The record that the preview's mouse messages carry.
struct PreviewMouseRecord {
    CImagePreviewWnd* window;
    int x;
    int y;
};

// Parses like atoi (optional sign, leading digits, none gives 0) but
// saturates instead of overflowing.
int FilterAtoi(const QString& text);

class CFilterDialog : public CHintEnableDialog, public ImageFilterOwner {
public:
    CFilterDialog(UINT nIDTemplate, std::unique_ptr<ImageFilter> filter);
    ~CFilterDialog() override;

    // --- Virtual operations, in their fixed order.
    virtual bool CreatePane(const CRect& rect, QWidget* parent);
    virtual std::unique_ptr<CLayer> ApplyFilter(int left, int top, int right, int bottom, bool commit);
    virtual void ApplyToFrameEntry(CFrameEntry* entry);
    virtual void ApplyInterpolatedToFrameEntry(CFrameEntry* entry, CFilterDialog* other, int t);
    // The effect t percent of the way towards the other pane's, applied;
    // for in-between frames.
    std::unique_ptr<CLayer> ApplyInterpolated(int left, int top, int right, int bottom, bool commit,
                                              CFilterDialog* other, int t);
    // Moves a document point into the current layer's coordinates.
    void DocumentToLayer(CPoint& point);
    virtual void OnShowPane();
    virtual int GetApplyState();
    virtual void ForwardOK();

    ImageFilter* GetFilter() const { return m_pFilter.get(); }
    void SetFilter(std::unique_ptr<ImageFilter> filter);
    void SetDocument(CCrestollDoc* document) { m_pDocument = document; }
    CCrestollDoc* GetDocument() const { return m_pDocument; }
    int GetClientHeight() const { return sizeHint().height(); }
    CImagePreviewWnd* GetPreviewWindow() const;
    float GetPreviewZoom() const;
    LockedLTB* GetCurrentLayerImage() const;

    // Restarts the single-shot preview timer (500 ms unless given).
    void RestartPreviewTimer(int milliseconds = 500);
    void StopPreviewTimer() { m_timer.stop(); }
    bool IsPreviewTimerActive() const { return m_timer.isActive(); }

    // ImageFilterOwner.
    bool GetApplyEffect() const override;
    CString GetFilterName() const override;
    void GetPreviewOrigin(CPoint& origin, float& zoom) const override;
    void RedrawPreview() override;
    void RequestPreview() override;
    void CapturePreviewMouse(CImagePreviewWnd* window) override;
    void ReleasePreviewMouse() override;

    void OnOK() override;
    void OnCancel() override;

    // The slider of a row, and its companion edit, by control id.
    CSliderCtrlEx* GetSlider(int id) const;
    QLineEdit* GetEdit(int id) const;

protected:
    BOOL OnInitDialog() override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // One slider with its companion edit: the slider range, the typed range,
    // how a value is stored in the effect and how the edit shows it.
    struct SliderRow {
        int sliderId;
        int editId;
        int sliderMin, sliderMax;
        int editMin, editMax;
        std::function<void(int)> store{};
        std::function<QString(int)> sliderText{};  // after a slider move
        std::function<QString(int)> typedText{};   // after typing
        int timerMs = 500;
        CSliderCtrlEx* slider = nullptr;
        QLineEdit* edit = nullptr;
        // Reads a typed value; false while the text is no number yet (empty,
        // a lone sign). Whole numbers like atoi when not given.
        std::function<bool(const QString&, int&)> parse{};
    };
    SliderRow& AddSliderRow(const QString& label, SliderRow row, int initial);
    QCheckBox* AddCheck(int id, const QString& text, bool checked, std::function<void(bool)> changed);
    QGridLayout* Grid() const { return m_pGrid; }
    // A slider notification (scroll code and position).
    virtual void OnSliderScroll(SliderRow& row, int code, int position);
    // Typing takes the value at once but leaves the text as typed ("2.",
    // "-"); the edit is rewritten when it loses focus or Return is pressed.
    virtual void OnEditChanged(SliderRow& row);
    void OnEditFinished(SliderRow& row);
    virtual void RewriteTyped(SliderRow& row, const QString& shown);
    static bool ParseTyped(const SliderRow& row, const QString& text, int& value);
    // After any row changed (graphs and bars follow).
    virtual void OnValueChanged(SliderRow&) {}

    std::unique_ptr<ImageFilter> m_pFilter;
    CCrestollDoc* m_pDocument = nullptr;
    std::vector<std::unique_ptr<SliderRow>> m_rows;

private:
    QGridLayout* m_pGrid = nullptr;
    QTimer m_timer;
};

// The start and end panes of the animation effects; owns them.
class CFilterDialogArray {
public:
    CFilterDialogArray() = default;
    ~CFilterDialogArray();
    CFilterDialogArray(const CFilterDialogArray&) = delete;
    CFilterDialogArray& operator=(const CFilterDialogArray&) = delete;

    void Add(CFilterDialog* pane) { m_panes.push_back(pane); }
    CFilterDialog* First();
    CFilterDialog* Next();
    CFilterDialog* GetAt(int index) const;
    int GetSize() const { return int(m_panes.size()); }

private:
    std::vector<CFilterDialog*> m_panes;
    int m_nIndex = 0;
};
