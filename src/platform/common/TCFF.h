// Exchange helpers of the compound-file library: a class's schema number and
// booleans travel through an archive as 32-bit little-endian integers.
#pragma once

#include "platform/framework/WinTypes.h"

class CArchive;

namespace TCFF {

// Storing writes schema; loading replaces it by the stored number. Returns
// the schema in effect either way.
int SerializeSchema(CArchive& ar, int& schema);

// Storing writes 1 or 0; loading gives true for any non-zero number.
void SerializeAsBool(CArchive& ar, bool& flag);
void SerializeAsBool(CArchive& ar, BOOL& flag);

}  // namespace TCFF
