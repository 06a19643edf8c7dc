// What command targets need of an MDI child frame: the view it shows. The
// child frame (the QMdiSubWindow or the widget inside it) implements it.
#pragma once

class CView;

class CViewFrame {
public:
    virtual ~CViewFrame() = default;
    // The frame's active view, or null.
    virtual CView* GetActiveView() const = 0;
};
