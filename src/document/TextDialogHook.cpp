/*
 * Passes dialog runs to the model host and keeps the one settings object that callers share by
 * reference.
 */
#include "document/TextDialogHook.h"

#include "document/ModelHost.h"

namespace {

CTextDialogSettings g_settings;

} // namespace

bool RunTextDialog(CTextDialogData& data)
{
    return GetModelHost().RunTextDialog(data);
}

CTextDialogSettings& GetTextDialogSettings()
{
    return g_settings;
}

void ResetTextDialogSettings()
{
    g_settings = CTextDialogSettings{};
}
