// CResString: a text of the program's string table named by its id, loaded
// on first use, so that file-scope objects can be declared before the string
// table is filled. A static whose text is never asked for never touches it.
#pragma once

#include "platform/framework/String.h"

class CResString {
public:
    explicit CResString(int id) : m_nID(id) {}
    CResString(const CResString&) = default;
    CResString& operator=(const CResString&) = default;

    // The text; loaded while the cache is empty, so an id without a text
    // gives "" and is looked up again on the next call.
    const char* GetText() const;
    operator const char*() const { return GetText(); }
    int GetID() const { return m_nID; }

private:
    int m_nID;
    mutable CString m_strText;
};
