// CImageMapCt: the image-map tools' button and fly-out, and the commands
// of the hot-spot menu (Properties, Delete and the four ordering moves).
// The hot-spot commands act on the hot spot the current image-map tool has
// picked, only while that tool is current.
#pragma once

#include "tools/BaseCt.h"
#include "platform/resources/CommandIds.h"

class CBaseImageMapMt;
class TUIButtonFlyout;

class CImageMapCt : public CBaseCt {
    DECLARE_DYNAMIC(CImageMapCt)
public:
    enum : UINT {
        ID_FLYOUT_SELECT = 340,
        ID_FLYOUT_RECT = 341,
        ID_FLYOUT_CIRCLE = 359,
        ID_FLYOUT_POLYGON = 342,
    };

    CImageMapCt(TUIBroadcast* pFrame, TUIButtonFlyout* pFlyout);

    int GetLastTool() const { return m_nLastTool; }

    // The current tool when it is an image-map tool, else null.
    static CBaseImageMapMt* GetImageMapTool();

    void OnProperties();
    // Moves the current hot spot to index (clamped to the list).
    void MoveCurrentHotspot(int index);

private:
    TUIBroadcast* m_pFrame;
    TUIButtonFlyout* m_pFlyout;
    int m_nLastTool;
};
