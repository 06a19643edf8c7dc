#include "pluginhost/HostedModules.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

namespace {

// A bounded reader over one resource: nothing is read outside it.
struct ResourceReader {
    const unsigned char* bytes;
    size_t size;

    bool Has(size_t offset, size_t count) const { return offset <= size && count <= size - offset; }
    uint32_t U32(size_t offset) const
    {
        uint32_t v = 0;
        std::memcpy(&v, bytes + offset, 4);
        return v;
    }
    // A zero-terminated string at offset, cut at the resource's end.
    std::string CStr(size_t offset) const
    {
        if (offset >= size)
            return std::string();
        const auto* start = reinterpret_cast<const char*>(bytes + offset);
        return std::string(start, strnlen(start, size - offset));
    }
};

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

bool HostedModules::ReadPiPL(HostedPlugin& entry, const PluginResourceRow& resource, void* module) const
{
    if (!resource.bytes)
        return false;
    const ResourceReader res{resource.bytes, resource.size};
    if (!res.Has(6, 4))
        return false;
    const uint32_t count = res.U32(6);
    size_t pos = 10;
    std::string entryName;
    bool grey = false, rgb = false;
    for (uint32_t i = 0; i < count; ++i) {
        if (!res.Has(pos, 16))
            break;
        const uint32_t key = res.U32(pos + 4);
        const uint32_t length = res.U32(pos + 12);
        const size_t data = pos + 16;
        if (!res.Has(data, length))
            break;
        const unsigned char* d = resource.bytes + data;
        auto pascal = [&]() {
            const size_t n = length > 0 ? std::min<size_t>(d[0], length - 1) : 0;
            return std::string(reinterpret_cast<const char*>(d) + 1, n);
        };
        if (key == 0x63617467) { // "catg"
            entry.SetCategory(pascal());
        } else if (key == 0x6E616D65) { // "name"
            entry.SetName(pascal());
        } else if (key == 0x6D6F6465) { // "mode"
            if (length > 0) {
                grey = (d[0] & 0x40) != 0;
                rgb = (d[0] & 0x10) != 0;
            }
        } else if (key == 0x77783836) { // "wx86"
            const size_t n = strnlen(reinterpret_cast<const char*>(d), std::min<size_t>(length, 255));
            entryName = std::string(reinterpret_cast<const char*>(d), n);
        }
        pos = data + length;
    }
    entry.SetModes(grey, rgb);
    if (!(grey || rgb) || entryName.empty())
        return false;
    auto proc = reinterpret_cast<PluginEntryProc>(dlsym(module, entryName.c_str()));
    if (!proc)
        return false;
    entry.SetEntryPoint(proc);
    return true;
}

bool HostedModules::ReadPIMI(HostedPlugin& entry, const PluginResourceRow& resource, const PluginResourceRow* rows,
                             void* module) const
{
    if (!resource.bytes)
        return false;
    entry.SetCategory(ResourceReader{resource.bytes, resource.size}.CStr(2));
    const PluginResourceRow* names = nullptr;
    for (const PluginResourceRow* r = rows; r && r->type; ++r)
        if (IsType(*r, "_8BFM") && r->id == resource.id) {
            names = r;
            break;
        }
    if (!names || !names->bytes)
        return false;
    entry.SetName(ResourceReader{names->bytes, names->size}.CStr(2));
    std::string symbol = "ENTRYPOINT";
    symbol += char('0' + resource.id);
    auto proc = reinterpret_cast<PluginEntryProc>(dlsym(module, symbol.c_str()));
    if (!proc)
        return false;
    entry.SetModes(true, true);
    entry.SetEntryPoint(proc);
    return true;
}

std::vector<HostedPlugin*> HostedModules::Load(const std::string& path)
{
    std::vector<HostedPlugin*> added;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return added;
    // The module stays open while any of its filters is kept.
    std::shared_ptr<void> module(handle, [](void* h) { dlclose(h); });
    const auto* rows = static_cast<const PluginResourceRow*>(dlsym(handle, "PluginResources"));
    auto tryRow = [&](const PluginResourceRow& row, bool pipl) {
        auto entry = std::make_unique<HostedPlugin>(m_nextId, module, path);
        if (!(pipl ? ReadPiPL(*entry, row, handle) : ReadPIMI(*entry, row, rows, handle)))
            return;
        entry->SetOwnsModule(added.empty());
        added.push_back(entry.get());
        m_entries[m_nextId++] = std::move(entry);
    };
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
