// The mouse tools this build has, for the main frame to create in its order.
#include "shell/ShellFactories.h"
#include "tools/ToolTable.h"

namespace {
[[maybe_unused]] const bool kRegistered = [] {
    for (const ToolDescriptor& tool : ToolTable())
        MouseToolFactories()[int(tool.id)] = tool.create;
    return true;
}();
}  // namespace
