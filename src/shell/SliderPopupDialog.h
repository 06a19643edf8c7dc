// A small popup holding one slider, opened under a value box. The slider's
// track reports go on to the owner as WM_HSCROLL; its thumb-position report
// (the release) goes on and closes the popup. A press outside the popup, or
// the right button, closes it with nothing reported.
#pragma once

#include <QPointer>
#include <QRect>

#include "platform/ui/CDialog.h"

class CSliderCtrlEx;

class CSliderPopupDialog : public CDialog {
public:
    enum : UINT { IDD = 362 };
    enum : int { kSliderId = 189, kInset = 2 };

    explicit CSliderPopupDialog(QWidget* pOwner = nullptr);

    // Filled by the caller before it runs the popup.
    QRect m_rcWindow;  // screen coordinates
    QPointer<QWidget> m_pOwner;
    int m_nInitialPos = 0;

    CSliderCtrlEx* GetSlider() const { return m_pSlider; }

protected:
    BOOL OnInitDialog() override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    CSliderCtrlEx* m_pSlider = nullptr;
};
