// The parametric shapes' texts (display names, parameter names and hint
// formats) under their own numbers, kept in the process's string table in a
// block of ids above the 16-bit range the program's string ids use, so the
// two can never clash.
#pragma once

#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"

namespace T2DShapeStrings {

inline constexpr UINT kIdBase = 0x10000;
// The highest of the shapes' own text numbers.
inline constexpr UINT kLastId = 97;

// The table id of one of the shapes' text numbers.
constexpr UINT TableId(UINT nId)
{
    return kIdBase + nId;
}

// The text of one of the shapes' numbers; empty when it has none.
CString Load(UINT nId);

} // namespace T2DShapeStrings
