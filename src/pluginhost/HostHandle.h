// Host handles: a record of the data pointer then "OTOF". The host knows the
// handles it made, so nothing is read behind a plug-in's own pointer.
#pragma once

#include <cstdint>

#include "pluginhost/PluginInterface.h"

Handle NewHostHandle(int size);
void DisposeHostHandle(Handle h);
bool IsHostHandle(Handle h);
int GetHostHandleSize(Handle h);
// Resizes the data block, zero-filling what is new; false (handle as it
// was) when memory is short or the handle is not the host's.
bool SetHostHandleSize(Handle h, int size);
