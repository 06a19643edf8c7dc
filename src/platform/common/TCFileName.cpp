/*
 * Cuts a path after its last slash: "a/b.txt" gives "b.txt", "a/" and null give "".
 */
#include "platform/common/TCFileName.h"

#include <string_view>

CString TCFileName::GetName(const char* path)
{
    const std::string_view p = path ? std::string_view(path) : std::string_view();
    const size_t sep = p.rfind('/');
    return CString(sep == std::string_view::npos ? p : p.substr(sep + 1));
}
