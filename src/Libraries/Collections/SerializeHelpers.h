// One-value archive helpers: each stores the value when the archive is
// storing and loads it otherwise, little-endian as CArchive moves values.
#pragma once

#include "platform/framework/Archive.h"
#include "platform/framework/WinTypes.h"

void SerializeInt(CArchive& ar, int* value);
void SerializeDword(CArchive& ar, DWORD* value);
// Four signed 32-bit values left, top, right, bottom as one 16-byte block.
void SerializeRect16(CArchive& ar, RECT* rect);
// Stores the low byte; loads it as signed (-128..127).
void SerializeByte(CArchive& ar, int* value);
// A one-byte object version. Loading: *version holds the caller's current
// version. With object schema 10 or none, one byte is read and must lie in
// 10..current; with any other schema no byte is read and the schema itself
// is the version, 0..2. Anything else throws CArchiveException badSchema.
// The archive's object schema is left as it was.
void SerializeVersionByte(CArchive& ar, int* version);
