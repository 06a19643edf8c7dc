// CPaintStatusBar: the main frame's status bar: a stretched message pane
// and a narrow pane in the tool-tip colours beside it, and a Cancel button
// beside the progress while an operation that can be stopped runs.
#pragma once

#include <functional>

#include "platform/ui/TUICustomStatusBar.h"

class QPushButton;

class CPaintStatusBar : public TUICustomStatusBar {
public:
    enum : int { kMessageWidth = 500, kCustomWidth = 96, kMinHeight = 20 };

    explicit CPaintStatusBar(QWidget* parent = nullptr) : TUICustomStatusBar(parent) {}

    // Installs the bar in the frame with its two panes; false when the bar
    // cannot be created.
    bool Create(TUIMDIFrameWnd* pParent);

    // Shows the Cancel button, which calls onCancel when clicked; shown
    // again, it calls the new function. Returns the button.
    QPushButton* ShowCancelButton(std::function<void()> onCancel);
    void HideCancelButton();
    QPushButton* GetCancelButton() const { return m_pCancel; }

private:
    QPushButton* m_pCancel = nullptr;
    std::function<void()> m_onCancel;
};
