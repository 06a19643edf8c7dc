// The resource tables a filter plug-in module exports: the property list
// (PiPL) and the older category and name pair (PIMI with _8BFM). The rows are
// read as a module gives them, without loading one; every entry point counts
// as exported, so that each usable row becomes an entry. Nothing is called.
#include "Fuzzer.h"

#include "effects/core/AdobePlugin.h"

#include <algorithm>
#include <string>

namespace fuzz {
namespace {

void Put32(Bytes& v, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(uint8_t(x >> (8 * i)));
}

uint32_t Code(const char (&k)[5])
{
    return uint32_t(uint8_t(k[0])) << 24 | uint32_t(uint8_t(k[1])) << 16 | uint32_t(uint8_t(k[2])) << 8 |
           uint32_t(uint8_t(k[3]));
}

// A property list: a version word, a kind word, the count, then properties of
// vendor, key, id, length and data.
Bytes PiPL(const std::vector<std::pair<uint32_t, std::string>>& properties)
{
    Bytes v = {1, 0, 0, 0, 0, 0};
    Put32(v, uint32_t(properties.size()));
    for (const auto& [key, data] : properties) {
        Put32(v, Code("8BIM"));
        Put32(v, key);
        Put32(v, 0);
        Put32(v, uint32_t(data.size()));
        v.insert(v.end(), data.begin(), data.end());
    }
    return v;
}

std::string Pascal(const std::string& s) { return std::string(1, char(s.size())) + s; }

bool Exported(const std::string& symbol) { return !symbol.empty(); }

// The entries found; their names and categories are read as the menu does.
void UseEntries(const PluginModuleList& list)
{
    size_t total = 0;
    for (int i = 0; i < list.GetSize(); ++i)
        total += size_t(list.GetAt(i)->GetName().GetLength() + list.GetAt(i)->GetCategory().GetLength());
    volatile size_t use = total;
    (void)use;
}

Register pipl({"plugin-pipl",
               [] {
                   return std::vector<Bytes>{
                       PiPL({{Code("kind"), "MFB8"},
                             {Code("catg"), Pascal("Test Filters")},
                             {Code("name"), Pascal("Invert")},
                             {Code("mode"), std::string("\x50\0\0\0", 4)},
                             {Code("wx86"), std::string("InvertEntry", 12)}}),
                       PiPL({{Code("name"), Pascal("")}, {Code("mode"), std::string(1, '\x40')}}),
                   };
               },
               [](const Bytes& input) {
                   PluginModuleList list;
                   const PluginResourceRow row{"PiPL", 1, input.data(), input.size()};
                   list.AddPiPLEntry(row, Exported);
                   UseEntries(list);
               }});

// The input holds both resources: a 16-bit length, the PIMI bytes, then the
// _8BFM bytes.
Register pimi({"plugin-pimi",
               [] {
                   const std::string category = std::string(2, '\0') + "Old Style" + std::string(1, '\0');
                   const std::string name = std::string(2, '\0') + "Mid Grey" + std::string(1, '\0');
                   Bytes v{uint8_t(category.size()), 0};
                   v.insert(v.end(), category.begin(), category.end());
                   v.insert(v.end(), name.begin(), name.end());
                   return std::vector<Bytes>{v};
               },
               [](const Bytes& input) {
                   if (input.size() < 2)
                       return;
                   const size_t split = std::min(input.size() - 2, size_t(input[0] | input[1] << 8));
                   // The resources are copied so that reading past either one shows.
                   const Bytes category(input.begin() + 2, input.begin() + 2 + long(split));
                   const Bytes name(input.begin() + 2 + long(split), input.end());
                   const int id = 'z' - '0';
                   const PluginResourceRow rows[] = {
                       {"PIMI", id, category.data(), category.size()},
                       {"_8BFM", id, name.data(), name.size()},
                       {nullptr, 0, nullptr, 0},
                   };
                   PluginModuleList list;
                   list.AddPIMIEntry(rows[0], rows, Exported);
                   UseEntries(list);
               }});

}  // namespace
}  // namespace fuzz
