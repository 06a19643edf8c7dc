// Whole objects as bytes, in one form for binary settings values and for
// object files: a 16-bit little-endian schema word (the low 16 bits of the
// object's run-time class schema), then exactly what the object's Serialize
// writes to a storing archive. There is no length and no trailer: the
// value's or file's size ends the data.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/framework/WinTypes.h"

class CObject;
class CFileName;

// The object in the binary object form. Exceptions from the object's
// Serialize reach the caller.
std::vector<BYTE> StoreObjectToBytes(CObject* object);
// Loads the object from the binary object form. A class whose schema is not
// versionable refuses another schema word; a versionable class accepts any
// and finds it through CArchive::GetObjectSchema. Never throws: any failure
// gives false, and the object may then be partly loaded (callers reset it).
bool LoadObjectFromBytes(CObject* object, const BYTE* data, size_t size);

// Writes the object to the file in the binary object form. The bytes go to
// a new file beside it that is then renamed over the old one, so a failure
// at any point keeps the old file; false when anything fails. Exceptions
// from the object's Serialize reach the caller, with the old file kept.
bool SaveObjectToFile(CObject* object, const CFileName& fileName);
// Loads the object from the file; false when the file does not open, is
// larger than any object file can be, or loading fails.
bool LoadObjectFromFile(CObject* object, const CFileName& fileName);

// The forms taking a settings section and a further argument first, which
// these routines ignore: objects that keep settings call them from their
// section handlers.
bool SaveObjectToFile(const char* section, const void* unused, CObject* object, const CFileName& fileName);
bool LoadObjectFromFile(const char* section, const void* unused, CObject* object, const CFileName& fileName);

// Largest object file that LoadObjectFromFile reads.
constexpr size_t kMaxObjectFileBytes = size_t(256) << 20;
