// CChildFrame: the document window around one CCrestollView. It keeps the
// caption in the view's format, tells the tool manager and the undo stacks
// which view is active, stops animation playback when another document
// becomes active, and routes the commands of its view and document.
#pragma once

#include <QMdiSubWindow>

#include "platform/ui/TUICmdMap.h"
#include "shell/ViewFrame.h"
#include "platform/resources/CommandIds.h"

class CCrestollDoc;
class CCrestollView;

class CChildFrame : public QMdiSubWindow, public CViewFrame, public TUICmdMap {
public:
    // Takes the view as its widget.
    explicit CChildFrame(CCrestollView* view, QWidget* parent = nullptr);
    ~CChildFrame() override;

    CView* GetActiveView() const override;
    CCrestollView* GetCrestollView() const { return m_pView; }
    CCrestollDoc* GetDocument() const;

    // Activation within the MDI area (activated: the frame becoming active,
    // or null; deactivated: the frame losing it, or null).
    static void OnMDIActivate(CChildFrame* activated, CChildFrame* deactivated);
    // The frame's non-client activation: the tool manager and undo stacks.
    void OnNcActivate(bool active);

    // The caption: the document's title (keeping a window number already
    // shown after it) when addToTitle, then the view's zoom, mode and the
    // unsaved-changes mark; set only when its text changes.
    void OnUpdateFrameTitle(BOOL bAddToTitle);

    // The two process-wide view pointers.
    static CCrestollView* GetLastActivatedView();
    static CCrestollView* GetUndoActiveView();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ForgetView();

    CCrestollView* m_pView;
};
