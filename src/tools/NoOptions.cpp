/*
 * Registers and builds an option bar that shows one line of text in place of controls.
 */
#include "tools/NoOptions.h"

#include "shell/ShellFactories.h"
#include "tools/OptionBar.h"

namespace {
const DialogRegistration kNoOptions(CNoOptions::IDD, OptionBar::CreateBar<CNoOptions>);
}  // namespace

CNoOptions::CNoOptions() : TUIDialog(IDD, OptionBar::kBarStyle, nullptr, 0, 1)
{
    OptionBar::Builder rows(this);
    rows.AddMessage("No options available");
}
