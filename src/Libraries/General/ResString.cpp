/*
 * Copies a looked-up text into the object's cache and returns a pointer into it; a negative id
 * skips the lookup.
 */
#include "Libraries/General/ResString.h"

#include "platform/resources/ResourceStringTable.h"

const char* CResString::GetText() const
{
    if (m_strText.IsEmpty() && m_nID >= 0) {
        if (const std::string* text = FindResourceString(unsigned(m_nID)))
            m_strText = *text;
    }
    return m_strText;
}
