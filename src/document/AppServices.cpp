/*
 * Serves application-wide state to the document code: one shared set of new-document parameters,
 * copied in and out, a registry value, and the model host's active document.
 */
#include "document/AppServices.h"

#include <cmath>

#include "Libraries/General/RegistryKey.h"
#include "document/DocParams.h"
#include "document/ModelHost.h"

namespace {

CDocParams& PendingDocParams()
{
    // Built on first use, so a Get before any Set returns default parameters.
    static CDocParams params;
    return params;
}

}  // namespace

void SetNewDocParams(const CDocParams& params)
{
    PendingDocParams() = params;
}

void GetNewDocParams(CDocParams& params)
{
    params = PendingDocParams();
}

DWORD IsGifSupportInstalled()
{
    // The machine's application key: installers set it, users cannot.
    const CRegistryKey* key = GetRegistryKey(2);
    DWORD value = 0;
    if (!key || !key->ReadDword("Install", "GIF Support", value))
        return 0;
    return value;
}

CCrestollDoc* GetActiveMDIDocument()
{
    return GetModelHost().GetActiveDocument();
}
