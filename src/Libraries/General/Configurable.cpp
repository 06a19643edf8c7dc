/*
 * Gives settings objects without a section of their own the section name from the string
 * resources.
 */
#include "Libraries/General/Configurable.h"

namespace {
const CResString g_strMisc(6049);  // "Misc"
}

const char* CConfigurable::GetSectionName() const
{
    return g_strMisc.GetText();
}
