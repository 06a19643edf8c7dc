// The string table: string id -> text (UTF-8), the program's own texts.
//
// There is no central list: each module contributes its texts from its own
// *Strings.cpp with a file-scope registration, e.g.
//
//   namespace {
//   const StringEntry kStrings[] = {
//       {215, "Graphic filter not found"},
//       {216, "Error converting file"},
//   };
//   const ResourceStringRegistration kRegistration(kStrings, "document");
//   }
//
// Ids are one space shared by the program and the libraries it loads. An id
// registered twice with the same text is harmless; with another text the
// first one stays and the clash is kept in Conflicts(), which tests check.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct StringEntry {
    unsigned id;
    const char* text;
};

class ResourceStringTable {
public:
    struct Conflict {
        unsigned id;
        std::string keptModule, keptText;
        std::string rejectedModule, rejectedText;
    };

    static ResourceStringTable& Instance();

    // Copies the texts; module names the contributor in conflict reports.
    void Register(const StringEntry* entries, size_t count, std::string_view module);

    // The text of id, or null. The pointer stays valid for the process's life.
    const std::string* Find(unsigned id) const;
    std::vector<Conflict> Conflicts() const;

    // Drops everything the module registered, with its conflicts (tests that
    // register texts of their own clean up with it).
    void RemoveModuleForTests(std::string_view module);

private:
    ResourceStringTable() = default;

    struct Entry {
        std::string text;
        std::string module;
    };

    mutable std::mutex mutex_;
    std::unordered_map<unsigned, Entry> entries_;   // nodes never move: Find's pointers stay valid
    std::vector<Conflict> conflicts_;
};

// Registers a module's texts when constructed (as a file-scope object).
class ResourceStringRegistration {
public:
    ResourceStringRegistration(const StringEntry* entries, size_t count, const char* module)
    {
        ResourceStringTable::Instance().Register(entries, count, module);
    }
    template <size_t N>
    ResourceStringRegistration(const StringEntry (&entries)[N], const char* module)
        : ResourceStringRegistration(entries, N, module)
    {
    }
};

// The text of id, or null when the table has none.
const std::string* FindResourceString(unsigned id);
// The text of id, or an empty string when the table has none.
std::string LoadResourceString(unsigned id);
