// The library's path name: the file-name part of a path.
#pragma once

#include "platform/framework/String.h"

class TCFileName : public CString {
public:
    TCFileName() = default;
    TCFileName(const char* path) : CString(path ? path : "") {}
    TCFileName(const CString& path) : CString(path) {}

    // The text after the last '/'; the whole path when it has none.
    CString GetName() const { return GetName(*this); }
    static CString GetName(const char* path);
};
