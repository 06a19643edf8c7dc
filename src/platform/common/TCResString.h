// A string resource by id, loaded on first use: the library's own texts
// first, then the program's string table (through CString::LoadString).
#pragma once

#include "platform/framework/String.h"

class TCResString {
public:
    explicit TCResString(int id) : m_nID(id) {}
    TCResString(const TCResString&) = default;
    TCResString& operator=(const TCResString&) = default;

    // "" when the id has no text; looked up again while empty.
    const char* GetText() const;
    operator const char*() const { return GetText(); }
    int GetID() const { return m_nID; }

    // The library's own texts: where a document's save notes the current
    // folder in the user's application settings (section, then value name).
    static constexpr int kCurrentFolderSection = 5;
    static constexpr int kCurrentFolderValue = 6;

private:
    int m_nID;
    mutable CString m_strText;
};
