// The mouse tools, one row each: what the Tools bar, the tool commands and
// the frame's tool creation are built from. A new tool is its class, its id
// in platform/resources/CommandIds.h and a row here.
#pragma once

#include <span>

#include "platform/framework/WinTypes.h"

class CBaseMt;

struct ToolDescriptor {
    // The tool's command id, also its key in the tool manager.
    UINT id;
    // Its button's "status prompt\ntool tip", or null for a tool whose
    // button is another's.
    const char* text;
    // The Tools-bar button it is reached by: its own id, a fly-out button's,
    // another tool's (the fill button), or 0 for none.
    UINT button;
    // The Tool Properties page brought to the front when it is chosen.
    UINT optionBar;
    // What else the frame makes of it (ToolRole flags).
    unsigned roles;
    CBaseMt* (*create)();
};

enum ToolRole : unsigned {
    kToolRoleNone = 0,
    kToolRoleEraser = 1,      // the tablet pen's eraser end
    kToolRoleDropper = 2,     // stands in, while Alt is held, for the tools below
    kToolRoleAltDropper = 4,  // Alt gives the Dropper
};

// Every tool, in the Tools bar's order (which is also the order the frame
// creates them in).
std::span<const ToolDescriptor> ToolTable();
// Null for an id that is no tool.
const ToolDescriptor* FindToolDescriptor(UINT id);
