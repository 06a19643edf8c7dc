// Reading a filter module's resource tables (the PiPL property list, or the
// older PIMI category with its _8BFM name) into what one filter offers. The
// bytes come from someone else's module: nothing is read outside a row.
#pragma once

#include <string>

#include "pluginhost/PluginInterface.h"

struct PluginResourceEntry {
    std::string category;
    std::string name;
    std::string entryPoint; // the symbol the module must export
    bool grey = false;
    bool rgb = false;
};

// False when the row names no usable filter (no image mode it accepts, or no
// entry point); what was read so far stays in the entry.
bool ReadPiPLResource(const PluginResourceRow& resource, PluginResourceEntry& entry);
// rows: the module's whole table, where the matching _8BFM row is found.
bool ReadPIMIResource(const PluginResourceRow& resource, const PluginResourceRow* rows, PluginResourceEntry& entry);
