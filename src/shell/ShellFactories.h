// Where the main frame gets its mouse tools, option and tab dialogs and
// command controllers. Each class registers a factory from its own source
// file with a file-scope registration object; the frame creates what is
// registered, in its own fixed order, once for the whole run.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/framework/WinTypes.h"

class CBaseCt;
class CBaseMt;
class CMainFrame;
class TUIDialog;

using MouseToolFactory = std::function<CBaseMt*()>;
using DialogFactory = std::function<TUIDialog*()>;
// Controllers find the dialogs and fly-outs they serve through the frame
// (CMainFrame::GetDialog, GetFlyout).
using ControllerFactory = std::function<std::unique_ptr<CBaseCt>(CMainFrame* frame)>;

// Keyed by the tool's command id, the dialog's template id and the
// controller's class name.
std::map<int, MouseToolFactory>& MouseToolFactories();
std::map<UINT, DialogFactory>& DialogFactories();
std::map<std::string, ControllerFactory>& ControllerFactories();

struct MouseToolRegistration {
    MouseToolRegistration(int id, MouseToolFactory factory) { MouseToolFactories()[id] = std::move(factory); }
};
struct DialogRegistration {
    DialogRegistration(UINT id, DialogFactory factory) { DialogFactories()[id] = std::move(factory); }
};
struct ControllerRegistration {
    ControllerRegistration(const char* name, ControllerFactory factory)
    {
        ControllerFactories()[name] = std::move(factory);
    }
};
