// The ids the main frame gives its tabs, tab bars and the dialogs it refers
// to, and the tablet's message, for code that names them without knowing
// the frame's class. The colour message it passes on to the Colour tab is
// the tab's (CColourPropertiesDlg::WM_COLOUR_TAB_UPDATE).
#pragma once

#include "platform/framework/WinTypes.h"

struct CFrameIds {
    enum : UINT {
        TAB_TOOL_PROPERTIES = 101,
        TAB_LAYERS = 102,
        TAB_NAVIGATOR = 106,
        TAB_BRUSH_TIP = 107,
        TAB_COLOUR = 108,
        TAB_ANIMATION = 116,
        BAR_LAYERS = 166,
        BAR_ANIMATION = 167,
        BAR_COLOUR = 168,
        BAR_TOOLS = 170,
        DLG_NO_OPTIONS = 289,
        DLG_COLOUR = 264,
        MSG_TABLET_PACKET = 0x7FF0,
    };
};
