/*
 * Keeps one process-wide map from id to text, filled by Register and read through Find, with one
 * mutex guarding both the map and the list of clashes. The free functions at the end use the same
 * instance.
 */
#include "platform/resources/ResourceStringTable.h"


ResourceStringTable& ResourceStringTable::Instance()
{
    // Built on first use: registrations run from other libraries' static
    // initialisers, in no particular order.
    static ResourceStringTable table;
    return table;
}

void ResourceStringTable::Register(const StringEntry* entries, size_t count,
                                   std::string_view module)
{
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < count; ++i) {
        // A null text is stored as an empty one, so Find returns a pointer to an empty string for
        // it, not null.
        std::string text = entries[i].text ? entries[i].text : "";
        auto [it, inserted] = entries_.try_emplace(entries[i].id, Entry{text, std::string(module)});
        if (!inserted && it->second.text != text)
            conflicts_.push_back(
                Conflict{entries[i].id, it->second.module, it->second.text, std::string(module), text});
    }
}

const std::string* ResourceStringTable::Find(unsigned id) const
{
    std::lock_guard lock(mutex_);
    auto it = entries_.find(id);
    // The pointer is used after the lock is released, which works because Register never alters a
    // stored text.
    return it == entries_.end() ? nullptr : &it->second.text;
}

std::vector<ResourceStringTable::Conflict> ResourceStringTable::Conflicts() const
{
    std::lock_guard lock(mutex_);
    return conflicts_;
}

void ResourceStringTable::RemoveModuleForTests(std::string_view module)
{
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const auto& e) { return e.second.module == module; });
    // A clash goes if the module is on either side; a text rejected earlier is not put in the
    // freed place.
    std::erase_if(conflicts_, [&](const Conflict& c) {
        return c.keptModule == module || c.rejectedModule == module;
    });
}

const std::string* FindResourceString(unsigned id)
{
    return ResourceStringTable::Instance().Find(id);
}

std::string LoadResourceString(unsigned id)
{
    const std::string* text = FindResourceString(id);
    return text ? *text : std::string();
}
