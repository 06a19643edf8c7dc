/*
 * Finds the text for an id and caches it in the object, which owns the returned pointer.
 */
#include "platform/common/TCResString.h"

namespace {

struct OwnText {
    int id;
    const char* text;
};

const OwnText kOwnTexts[] = {
    {TCResString::kCurrentFolderSection, "Directories"},
    {TCResString::kCurrentFolderValue, "Current"},
};

}  // namespace

const char* TCResString::GetText() const
{
    if (m_strText.IsEmpty()) {
        for (const OwnText& own : kOwnTexts) {
            if (own.id == m_nID) {
                m_strText = own.text;
                return m_strText;
            }
        }
        // A negative id would turn into a huge UINT, so it skips the string table.
        if (m_nID >= 0)
            m_strText.LoadString(UINT(m_nID));
    }
    return m_strText;
}
