// The option bar of the tools that have no options (Zoom, Pan, Move,
// Dropper, Text, Crop, Slice and the image-map tools).
#pragma once

#include "platform/ui/TUIDialog.h"

class CNoOptions : public TUIDialog {
public:
    enum { IDD = 289 };
    CNoOptions();
};
