// Reading large settings files: a user file of many sections parsed and then
// looked up value by value, and a URL history of many entries loaded through
// the registry keys. Both must grow linearly with the file (target: 100,000
// entries in well under a second; before hashed lookups they took 96 s).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Libraries/General/RegistryKey.h"
#include "document/UrlHistory.h"
#include "platform/settings/RegistryFile.h"
#include "platform/settings/SettingsStore.h"

namespace {

const char kKey[] = "HKEY_CURRENT_USER\\Software\\Tamsk\\Lumarbo\\6.0";

std::string SectionsText(int sections)
{
    std::string text = "Windows Registry Editor Version 5.00\n";
    for (int i = 0; i < sections; ++i) {
        text += "\n[" + std::string(kKey) + "\\Preferences\\Tool" + std::to_string(i) + "]\n";
        text += "\"Size\"=dword:00000010\n\"Name\"=\"tool " + std::to_string(i) + "\"\n";
    }
    return text;
}

void BM_ParseAndLookUpSections(benchmark::State& state)
{
    const int sections = int(state.range(0));
    const std::string text = SectionsText(sections);
    for (auto _ : state) {
        RegistryFile::Key key = RegistryFile::Parse(text, kKey);
        size_t found = 0;
        for (int i = 0; i < sections; ++i)
            if (const RegistryFile::Section* s = key.FindSection("preferences\\tool" + std::to_string(i)))
                found += s->Find("size") ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetComplexityN(sections);
}
BENCHMARK(BM_ParseAndLookUpSections)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

// A history file of n entries, with the length preference letting all in.
void BM_LoadUrlHistory(benchmark::State& state)
{
    const int entries = int(state.range(0));
    const auto root = std::filesystem::temp_directory_path() / "lumarbo-settings-bench";
    std::filesystem::create_directories(root / "user");
    setenv("LUMARBO_SETTINGS_ROOT", root.c_str(), 1);
    {
        std::ofstream file(root / "user" / "Lumarbo-6.0.reg", std::ios::trunc);
        file << "Windows Registry Editor Version 5.00\n\n[" << kKey << "\\Preferences]\n"
             << "\"Url History Length\"=dword:7fffffff\n\n[" << kKey << "\\Url History]\n";
        for (int i = 0; i < entries; ++i)
            file << "\"URL" << i << "\"=\"http://example.com/page" << i << ".html\"\n";
    }
    for (auto _ : state) {
        SettingsStore::ResetForTests();
        CreateRegistryKeys("Lumarbo", "6.0");
        CUrlHistory history;
        history.Load();
        benchmark::DoNotOptimize(history.GetSize());
    }
    state.SetComplexityN(entries);
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_LoadUrlHistory)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
