// The in-memory form of one registry key with its sub-keys, and its text
// form: the registry-export syntax, in UTF-8.
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Tamsk\Lumarbo\6.0\Preferences]
//   "Units"=dword:00000007
//   "Screen"="C:\\Data \"raw\""
//   "Snap Grid"=hex:01,00,2a
//   @="the unnamed value"
//
// Section paths are written in full; on reading, paths below the key's own
// path and paths relative to it are both accepted. Reading is forgiving: a
// line that does not parse is skipped and the rest kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace RegistryFile {

// Value type codes, as the registry numbers them. Other codes read from a
// file are kept with their bytes so that they survive a rewrite.
constexpr uint32_t kTypeString = 1;
constexpr uint32_t kTypeExpandString = 2;
constexpr uint32_t kTypeBinary = 3;
constexpr uint32_t kTypeDword = 4;

// Larger values and files are refused: settings are small, and a damaged or
// hostile file must not make the program allocate without bound.
constexpr size_t kMaxValueBytes = size_t(16) << 20;
constexpr size_t kMaxFileBytes = size_t(64) << 20;

struct Value {
    std::string name;            // empty for the unnamed value
    uint32_t type = kTypeBinary;
    std::vector<uint8_t> data;   // DWORD: 4 bytes little-endian; string: UTF-8, no terminator
};

// Lookups are hashed on the case-folded name, so that reading a file and
// then every value of it takes linear time. The tables are rebuilt on the
// next lookup when values were pushed onto the vector directly; removals go
// through the member functions.
struct Section {
    std::string path;            // below the key, components joined by '\', "" for the key itself
    std::vector<Value> values;   // in stored order

    Value* Find(std::string_view name);
    const Value* Find(std::string_view name) const;
    // Replaces the type and data of the value of that name, or appends it.
    void Set(Value value);
    // False when there is no such value.
    bool Remove(std::string_view name);

    // Folded name -> position in values.
    mutable std::unordered_map<std::string, size_t> valueIndex_{};
    mutable size_t indexedValues_ = 0;
    void Reindex() const;
};

struct Key {
    std::vector<Section> sections;   // in stored order

    Section* FindSection(std::string_view path);
    const Section* FindSection(std::string_view path) const;
    // Appends an empty section unless one exists.
    Section& AddSection(std::string_view path);
    // True when a section is path itself or lies below it ("" holds every one).
    bool HasSectionAtOrBelow(std::string_view path) const;
    // Removes the section path and every section below it; how many went.
    size_t RemoveSubtree(std::string_view path);

    // Folded path -> position in sections, and folded path -> number of
    // sections at or below it (every ancestor of a section is counted).
    mutable std::unordered_map<std::string, size_t> sectionIndex_{};
    mutable std::unordered_map<std::string, size_t> subtreeCount_{};
    mutable size_t indexedSections_ = 0;
    void Reindex() const;
    void IndexSection(size_t i) const;
};

// ASCII case-insensitive equality, as the registry compares names.
bool NamesEqual(std::string_view a, std::string_view b);
// Drops empty components, so "\Help\\Websites\" becomes "Help\Websites".
std::string NormalizePath(std::string_view path);
// True when path lies strictly below parent ("" is the parent of every section).
bool IsBelow(std::string_view path, std::string_view parent);

inline Value* FindValue(Section& section, std::string_view name) { return section.Find(name); }
inline const Value* FindValue(const Section& section, std::string_view name) { return section.Find(name); }

// keyPath is the absolute path of the key, e.g.
// "HKEY_CURRENT_USER\Software\Tamsk\Lumarbo\6.0"; sections naming another key
// are skipped. Text in UTF-16LE with a byte-order mark (as exported on
// Windows) is accepted as well as UTF-8.
Key Parse(std::string_view text, std::string_view keyPath);
std::string Format(const Key& key, std::string_view keyPath);

}  // namespace RegistryFile
