// CViewCt: the View menu's zoom steps (1:16 .. 16:1), Zoom Next and Zoom
// Previous, and the rulers and grid switches of the active view. Zooms
// are thousandths: z = the view's zoom x 1000.
#pragma once

#include "tools/BaseCt.h"
#include "platform/resources/CommandIds.h"

class CDocumentViewSite;

class CViewCt : public CBaseCt {
    DECLARE_DYNAMIC(CViewCt)
public:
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
    static int GetZoom(const CDocumentViewSite* view);

private:
    static CDocumentViewSite* ActiveView();
    void SetZoom(int numerator);
};
