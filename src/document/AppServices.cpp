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

float HueToChannel(float m1, float m2, float hue)
{
    // Far outside one turn, taking 360 away at a time would not end (or
    // would lose the hue to rounding).
    if (hue > 3600.0f || hue < -3600.0f)
        hue = std::fmod(hue, 360.0f);
    while (hue > 360.0f)
        hue -= 360.0f;
    while (hue < 0.0f)
        hue += 360.0f;
    const float sixtieth = 0.016666668f;
    if (hue < 60.0f)
        return m1 + hue * sixtieth * (m2 - m1);
    if (hue < 180.0f)
        return m2;
    if (hue < 240.0f)
        return m1 + (m2 - m1) * ((240.0f - hue) * sixtieth);
    return m1;
}
