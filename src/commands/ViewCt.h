// CViewCt: the View menu's zoom steps (1:16 .. 16:1), Zoom Next and Zoom
// Previous, and the rulers and grid switches of the active view. Zooms
// are thousandths: z = the view's zoom x 1000.
#pragma once

#include "tools/BaseCt.h"

class CCrestollView;

class CViewCt : public CBaseCt {
    DECLARE_DYNAMIC(CViewCt)
public:
    enum : UINT {
        ID_VIEW_RULERS = 32785,
        ID_VIEW_ZOOM_IN_FIRST = 32786,   // 2:1
        ID_VIEW_ZOOM_IN_LAST = 32800,    // 16:1
        ID_VIEW_ZOOM_OUT_FIRST = 32801,  // 1:2
        ID_VIEW_ZOOM_OUT_LAST = 32815,   // 1:16
        ID_VIEW_NORMAL = 32816,
        ID_VIEW_GRID = 32818,
        ID_VIEW_ZOOM_NEXT = 32830,
        ID_VIEW_ZOOM_PREVIOUS = 32831,
    };
    static constexpr int kMaxStep = 16000;  // 16:1
    static constexpr int kMinStep = 62;     // 1:16

    explicit CViewCt(TUIBroadcast* pFrame);

    // The numerator (over 1000) a zoom command stands for; 0 for others.
    static int ZoomForCommand(UINT nID);
    // One step in or out from z; z itself where no step leads on (never
    // past 16:1 or 1:16, never the wrong way, nothing for z <= 0).
    static int NextZoom(int z);
    static int PreviousZoom(int z);
    // The view's zoom in thousandths.
    static int GetZoom(const CCrestollView* view);

private:
    static CCrestollView* ActiveView();
    void SetZoom(int numerator);
};
