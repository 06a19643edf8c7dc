#include "document/TextDialogHook.h"

#include <utility>

namespace {

TextDialogHook& Hook()
{
    static TextDialogHook hook;
    return hook;
}

CTextDialogSettings g_settings;

} // namespace

void SetTextDialogHook(TextDialogHook hook)
{
    Hook() = std::move(hook);
}

bool RunTextDialog(CTextDialogData& data)
{
    const TextDialogHook& hook = Hook();
    return hook ? hook(data) : false;
}

CTextDialogSettings& GetTextDialogSettings()
{
    return g_settings;
}

void ResetTextDialogSettings()
{
    g_settings = CTextDialogSettings{};
}
