// CReplaceColourDialog: the replace-colour pane: the three shifts, the hue
// spectrum with its selected ranges and the shifted spectrum, and picking a
// hue range by drawing a line across the preview.
#pragma once

#include "effects/ui/FilterDialog.h"

class QLabel;
class QPushButton;
class ImageReplaceColourFilter;
class TUIHSVBarWnd;
class TUIHSVSelectBarWnd;
class TUISelectBarWnd;

class CReplaceColourDialog : public CFilterDialog {
public:
    CReplaceColourDialog();

    // The committing apply always replaces colours, whatever is shown.
    std::unique_ptr<CLayer> ApplyFilter(int left, int top, int right, int bottom, bool commit) override;

    TUISelectBarWnd* GetRangeBar() const { return m_pRanges; }
    TUIHSVBarWnd* GetAdjustedBar() const { return m_pAdjusted; }
    bool IsPicking() const { return m_bPicking; }
    // Starts picking a range from the preview, replacing or adding to the
    // ranges.
    void StartPicking(bool add);
    // Copies the bar's ranges into the effect.
    void SyncRanges();

protected:
    BOOL OnInitDialog() override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void OnValueChanged(SliderRow& row) override;

private:
    ImageReplaceColourFilter* Effect() const;
    // The mouse position in the preview window's coordinates.
    QPoint ToPreview(const QMouseEvent* event) const;
    void EndPicking();

    QPushButton* m_pSelect = nullptr;
    QPushButton* m_pAdd = nullptr;
    QLabel* m_pHint = nullptr;
    TUIHSVSelectBarWnd* m_pSpectrum = nullptr;
    TUISelectBarWnd* m_pRanges = nullptr;
    TUIHSVBarWnd* m_pAdjusted = nullptr;
    bool m_bPicking = false;
    bool m_bAddMode = false;
    bool m_bLine = false;
    QPoint m_lineStart;
};
