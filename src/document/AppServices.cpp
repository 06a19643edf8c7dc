#include "document/AppServices.h"

#include <cmath>

#include "Libraries/General/RegistryKey.h"
#include "document/DocParams.h"

namespace {

CDocParams& PendingDocParams()
{
    static CDocParams params;
    return params;
}

ActiveDocumentProvider& ActiveProvider()
{
    static ActiveDocumentProvider provider;
    return provider;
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
    const ActiveDocumentProvider& provider = ActiveProvider();
    return provider ? provider() : nullptr;
}

void SetActiveDocumentProvider(ActiveDocumentProvider provider)
{
    ActiveProvider() = std::move(provider);
}
