/*
 * Opens plug-in modules with dlopen, reads the resource table each one exports and keeps a
 * HostedPlugin for every accepted row that names an exported entry point. Load hands out plain
 * pointers while m_entries owns the objects under rising ids, so such a pointer is good only until
 * Release or the destructor. The entries share the module handle, and dlclose runs when the last
 * of them lets go of it.
 */
#include "pluginhost/HostedModules.h"

#include "pluginhost/PluginResources.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

namespace {

bool IsType(const PluginResourceRow& row, const char* type)
{
    return row.type && std::strcmp(row.type, type) == 0;
}

} // namespace

HostedModules::~HostedModules()
{
    // Entries that share a module go first; the last reference closes it.
    m_entries.clear();
}

namespace {

// The filter read from a row, when the module exports its entry point.
bool Take(HostedPlugin& entry, const PluginResourceEntry& read, bool usable, void* module)
{
    entry.SetCategory(read.category);
    entry.SetName(read.name);
    entry.SetModes(read.grey, read.rgb);
    if (!usable)
        return false;
    auto proc = reinterpret_cast<PluginEntryProc>(dlsym(module, read.entryPoint.c_str()));
    if (!proc)
        return false;
    entry.SetEntryPoint(proc);
    return true;
}

} // namespace

bool HostedModules::ReadPiPL(HostedPlugin& entry, const PluginResourceRow& resource, void* module) const
{
    PluginResourceEntry read;
    const bool usable = ReadPiPLResource(resource, read);
    return Take(entry, read, usable, module);
}

bool HostedModules::ReadPIMI(HostedPlugin& entry, const PluginResourceRow& resource, const PluginResourceRow* rows,
                             void* module) const
{
    PluginResourceEntry read;
    const bool usable = ReadPIMIResource(resource, rows, read);
    return Take(entry, read, usable, module);
}

std::vector<HostedPlugin*> HostedModules::Load(const std::string& path)
{
    std::vector<HostedPlugin*> added;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return added;
    // The module stays open while any of its filters is kept.
    std::shared_ptr<void> module(handle, [](void* h) { dlclose(h); });
    // A module without this symbol gives null: both loops are skipped, and the module closes when
    // the last shared_ptr goes.
    const auto* rows = static_cast<const PluginResourceRow*>(dlsym(handle, "PluginResources"));
    auto tryRow = [&](const PluginResourceRow& row, bool pipl) {
        // The id is used up only when the row is accepted: if the first and third of three rows
        // are good in a new object, they get ids 1 and 2.
        auto entry = std::make_unique<HostedPlugin>(m_nextId, module, path);
        if (!(pipl ? ReadPiPL(*entry, row, handle) : ReadPIMI(*entry, row, rows, handle)))
            return;
        entry->SetOwnsModule(added.empty());
        added.push_back(entry.get());
        m_entries[m_nextId++] = std::move(entry);
    };
    // PIMI rows count only in a module with no PiPL row at all; a single PiPL row, even an
    // unusable one, rules them out.
    bool anyPiPL = false;
    for (const PluginResourceRow* r = rows; r && r->type; ++r)
        if (IsType(*r, "PiPL")) {
            anyPiPL = true;
            tryRow(*r, true);
        }
    if (!anyPiPL)
        for (const PluginResourceRow* r = rows; r && r->type; ++r)
            if (IsType(*r, "PIMI"))
                tryRow(*r, false);
    return added;
}

HostedPlugin* HostedModules::Find(int64_t id) const
{
    const auto it = m_entries.find(id);
    return it == m_entries.end() ? nullptr : it->second.get();
}

void HostedModules::Release(int64_t id)
{
    m_entries.erase(id);
}
