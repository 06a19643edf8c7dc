// Small files and settings the program reads at start-up or before printing:
// the colour-separation table, the custom colour table and the preference
// values.
#include "Fuzzer.h"

#include "Libraries/General/RegistryKey.h"
#include "controls/RegColourTable.h"
#include "document/Preferences.h"
#include "platform/settings/SettingsStore.h"
#include "raster/SeparationTable.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace fuzz {
namespace {

// Needs the environment variable to be set, and creates the folder so that the file can be written
// at once.
std::string UserKeyFile()
{
    const std::string folder = std::string(std::getenv("LUMARBO_SETTINGS_ROOT")) + "/user";
    std::filesystem::create_directories(folder);
    return folder + "/Lumarbo-6.0.reg";
}

// Starts from the given user settings file.
void FreshSettings(const Bytes* file)
{
    // The old file goes first, so a null argument means starting with no user settings at all. The
    // store is reset only when the new file is in place, and the keys are created last, so nothing
    // from an earlier run remains.
    std::filesystem::remove(UserKeyFile());
    if (file)
        WriteFile(UserKeyFile(), *file);
    SettingsStore::ResetForTests();
    CreateRegistryKeys("Lumarbo", "6.0");
}

// A table whose inks follow the node's position, so that every byte differs.
Bytes SeparationSample()
{
    Bytes table(size_t(SeparationTable::kFileSize));
    const int n = SeparationTable::kGridSize;
    for (int r = 0; r < n; ++r)
        for (int g = 0; g < n; ++g)
            for (int b = 0; b < n; ++b) {
                // Nodes take four bytes, with b running fastest and r slowest. With n nodes a
                // side, node (0, 1, 2) starts at byte (n + 2) * 4.
                uint8_t* node = &table[size_t(((r * n + g) * n + b) * 4)];
                node[0] = uint8_t(255 - r * 3);
                node[1] = uint8_t(255 - g * 3);
                node[2] = uint8_t(255 - b * 3);
                node[3] = uint8_t((r + g + b) % 256);
            }
    return table;
}

Register separation({"separation-table",
                     [] {
                         Bytes whole = SeparationSample();
                         // Keeps the first 1024 nodes of four bytes, a file that stops before the
                         // table is complete.
                         Bytes shortTable(whole.begin(), whole.begin() + 4096);
                         return std::vector<Bytes>{whole, shortTable};
                     },
                     [](const Bytes& input) {
                         const std::string path = ScratchPath("sep");
                         WriteFile(path, input);
                         SeparationTable table;
                         const bool loaded = table.Load(path.c_str());
                         // Load's result must agree with IsLoaded, and a failed load must leave a
                         // message. A refused file is a normal outcome; only a disagreement
                         // throws.
                         if (loaded != table.IsLoaded() || (!loaded && table.GetErrorMessage().IsEmpty()))
                             throw std::logic_error("a table load that does not say what happened");
                         DWORD sum = 0;
                         // A COLORREF holds red in its low byte, so 0x00FEFD is red 253, green 254
                         // and blue 0. The list has black, white and values at or next to the ends
                         // of the channels, where a grid lookup meets its last nodes.
                         for (COLORREF c : {0x000000u, 0xFFFFFFu, 0x010000u, 0x00FEFDu, 0x7F80FEu, 0xFFFF01u})
                             sum += table.Lookup(c);
                         // A table that did not load must give 0 for every colour; checking the
                         // sum covers all six lookups at once.
                         if (!loaded && sum != 0)
                             throw std::logic_error("an empty table gave inks");
                     }});

Register colourTable({"colour-table",
                      [] {
                          FreshSettings(nullptr);
                          {
                              CRegColourTable table;
                              // The last value has its top byte set, which a plain RGB colour
                              // leaves at zero.
                              for (COLORREF c : {0x00FFFFFFu, 0x00000000u, 0x00123456u, 0x80000001u})
                                  table.Add(c);
                          }   // saved as it goes
                          return std::vector<Bytes>{ReadFile(UserKeyFile())};
                      },
                      [](const Bytes& input) {
                          // The table has no separate load call here, so the settings must be in
                          // place before it is constructed.
                          FreshSettings(&input);
                          CRegColourTable table;
                          DWORD sum = 0;
                          for (int i = 0; i < table.GetSize(); ++i)
                              sum += table.GetAt(i);
                          (void)sum;
                      }});

Register preferences({"preferences",
                      [] {
                          FreshSettings(nullptr);
                          {
                              CPreferences prefs;
                              // Loading comes before the setters, so that it cannot replace the
                              // three values set here before SaveAll writes them.
                              prefs.LoadAll();
                              prefs.SetScreen("Newsprint");
                              prefs.SetPrintTileOverlap(5, 8);
                              prefs.SetForeColour(0x00123456);
                              prefs.SaveAll();
                          }
                          return std::vector<Bytes>{ReadFile(UserKeyFile())};
                      },
                      [](const Bytes& input) {
                          FreshSettings(&input);
                          CPreferences prefs;
                          prefs.LoadAll();
                          // Both start at zero, so the sum below is defined even if
                          // GetPrintTileOverlap leaves them alone.
                          int x = 0, y = 0;
                          prefs.GetPrintTileOverlap(x, y);
                          const CString screen = prefs.GetScreen();
                          // The volatile store keeps the compiler from dropping the sum. The casts
                          // make it unsigned, so odd values from the input wrap instead of
                          // overflowing a signed int.
                          volatile unsigned use = unsigned(prefs.GetUndoMemoryBudgetPercent()) +
                                                  unsigned(prefs.GetUnits()) + unsigned(x) + unsigned(y) +
                                                  unsigned(screen.GetLength());
                          (void)use;
                          // Writes back whatever was loaded, so saving also runs on values from
                          // the input. FreshSettings removes the resulting file before the next
                          // run.
                          prefs.SaveAll();
                      }});

}  // namespace
}  // namespace fuzz
