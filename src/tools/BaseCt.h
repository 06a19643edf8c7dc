// CBaseCt: the base of every command controller and mouse tool. It gives
// them a place in the broadcaster routing (as a TUICmdTarget) and the
// accessors through which they reach the view, document and main frame
// they act on.
#pragma once

#include "platform/framework/Object.h"
#include "platform/framework/WinTypes.h"
#include "platform/ui/TUIBroadcast.h"

class CCrestollDoc;
class CView;
class TUIMDIFrameWnd;

class CBaseCt : public CObject, public TUICmdTarget {
    DECLARE_DYNAMIC(CBaseCt)
public:
    // Registers nothing: each controller adds itself to the broadcasters it
    // observes (RegisterWith) in its own constructor; mouse tools observe
    // none and get their input from the tool manager.
    CBaseCt() = default;
    ~CBaseCt() override = default;

    // The document changed: called for every controller after the view
    // handled the hint, then for the current mouse tool.
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);

    // The view to act on: the view being activated when the tool manager
    // names one, else the active MDI child's active view, else null.
    static CView* GetActiveView();
    // The document of GetActiveView, or null.
    static CCrestollDoc* GetActiveDocument();
    // The application's main window.
    static TUIMDIFrameWnd* GetMainFrame();
    // The view that last received a mouse message.
    static CView* GetMouseView();

protected:
    // Both halves of the observer registration; a null broadcaster is skipped.
    void RegisterWith(TUIBroadcast* broadcast);
};
