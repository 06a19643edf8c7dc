// The modules the plug-in host program has loaded and their filters, each
// known to the editor by an id.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pluginhost/HostedPlugin.h"

class HostedModules {
public:
    HostedModules() = default;
    ~HostedModules();
    HostedModules(const HostedModules&) = delete;
    HostedModules& operator=(const HostedModules&) = delete;

    // Loads the module and reads its resource tables: the filters it
    // offers, in resource order (none when it cannot be loaded or has no
    // usable filter; the module is then closed again).
    std::vector<HostedPlugin*> Load(const std::string& path);
    HostedPlugin* Find(int64_t id) const;
    void Release(int64_t id);

    // One resource table row read into a filter; false leaves it unused.
    bool ReadPiPL(HostedPlugin& entry, const PluginResourceRow& resource, void* module) const;
    bool ReadPIMI(HostedPlugin& entry, const PluginResourceRow& resource, const PluginResourceRow* rows,
                  void* module) const;

private:
    std::map<int64_t, std::unique_ptr<HostedPlugin>> m_entries;
    int64_t m_nextId = 1;
};
