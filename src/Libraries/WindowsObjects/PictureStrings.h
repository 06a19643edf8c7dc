// String-table ids of the picture classes and fonts.
#pragma once

#include "platform/framework/WinTypes.h"

enum : UINT {
    IDS_DEFAULT_FONT_FACE = 6104,  // "Arial"
    IDS_PNG_FILE_TYPE = 6148,      // "Portable Network Graphics"
    IDS_PNG_FILTER = 6149,         // "-,-,PNG,5,5,R"
};
