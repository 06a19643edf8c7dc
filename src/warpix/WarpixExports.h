#pragma once
// The three exports of the WarpixDistortFilter library. The program binds
// them when it loads and hands them to the plug-in filter record.

#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"

#define WARPIX_EXPORT extern "C" __attribute__((visibility("default")))

// Restarts the enumeration: name of filter 0 (empty when none), *id = 0.
WARPIX_EXPORT int wx_GetFirstFilterIdentity(CString* name, int* id);
// Next filter's name (empty past the end) and the next id.
WARPIX_EXPORT int wx_GetNextFilterIdentity(CString* name, int* id);
// Shows the "Distort" dialog for filter id on a packed 32-bit DIB; 1 when
// the user applied the filter (the DIB is rewritten), 0 otherwise.
WARPIX_EXPORT int wx_Go(BITMAPINFOHEADER* dib, int id);
