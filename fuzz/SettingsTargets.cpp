// Registry-export settings files, and the objects that read their values.
#include "Fuzzer.h"

#include "Libraries/General/RegistryKey.h"
#include "document/SnapGrid.h"
#include "document/UrlHistory.h"
#include "platform/settings/RegistryFile.h"
#include "platform/settings/SettingsStore.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace fuzz {
namespace {

// Ends in the same two strings that are passed to CreateRegistryKeys, so the direct parse and the
// settings store look at the same key. The three must change together.
const char kKeyPath[] = "HKEY_CURRENT_USER\\Software\\Tamsk\\Lumarbo\\6.0";

// The environment variable must be set before this is called, as std::string cannot be built from
// null. Creating a folder that already exists is no error.
std::string UserKeyFile()
{
    const std::string folder = std::string(std::getenv("LUMARBO_SETTINGS_ROOT")) + "/user";
    std::filesystem::create_directories(folder);
    return folder + "/Lumarbo-6.0.reg";
}

Register settings({"settings",
                   [] {
                       SettingsStore::ResetForTests();
                       CreateRegistryKeys("Lumarbo", "6.0");
                       CUrlHistory history;
                       history.Add("http://a.example/");
                       // Quotes and backslashes have to be escaped in this file format, so this
                       // entry covers escaping in the sample.
                       history.Add("b \"quoted\" \\ path.html");
                       history.Save();
                       CSnapGrid grid;
                       grid.SetSpacing(12.5f, 7.0f);
                       grid.Save();
                       GetRegistryKey(0)->WriteDword("Preferences", "Units", 7);
                       GetRegistryKey(0)->WriteString("Preferences", "Screen", "C:\\Data");
                       std::vector<Bytes> samples{ReadFile(UserKeyFile())};
                       // The same text as exported on Windows: UTF-16LE with a byte-order mark.
                       const Bytes& text = samples[0];
                       Bytes wide{0xFF, 0xFE};
                       // A zero after each byte makes UTF-16LE only for ASCII text, which all the
                       // values saved above are: "A" becomes 41 00.
                       for (uint8_t c : text) {
                           wide.push_back(c);
                           wide.push_back(0);
                       }
                       samples.push_back(wide);
                       return samples;
                   },
                   [](const Bytes& input) {
                       const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
                       // The text is first parsed and formatted directly, then written as the
                       // user's file and read through the store.
                       RegistryFile::Key key = RegistryFile::Parse(text, kKeyPath);
                       RegistryFile::Format(key, kKeyPath);
                       WriteFile(UserKeyFile(), input);
                       // The reset must follow the write and precede the key creation, so that the
                       // objects below read this input and not values kept from an earlier run.
                       SettingsStore::ResetForTests();
                       CreateRegistryKeys("Lumarbo", "6.0");
                       CUrlHistory history;
                       history.Load();
                       CSnapGrid grid;
                       grid.Load();
                   }});

}  // namespace
}  // namespace fuzz
