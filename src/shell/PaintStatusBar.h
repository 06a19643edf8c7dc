// CPaintStatusBar: the main frame's status bar: a stretched message pane
// and a narrow pane in the tool-tip colours beside it.
#pragma once

#include "platform/ui/TUICustomStatusBar.h"

class CPaintStatusBar : public TUICustomStatusBar {
public:
    enum : int { kMessageWidth = 500, kCustomWidth = 96, kMinHeight = 20 };

    explicit CPaintStatusBar(QWidget* parent = nullptr) : TUICustomStatusBar(parent) {}

    // Installs the bar in the frame with its two panes; false when the bar
    // cannot be created.
    bool Create(TUIMDIFrameWnd* pParent);
};
