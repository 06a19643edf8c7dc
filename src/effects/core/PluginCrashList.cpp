/*
 * Each listed module is one binary value in the settings, with its path as the value name and its
 * file's stamp as the data. A lookup takes a fresh stamp and compares it with the stored one, and
 * a mismatch deletes the value. Nothing is cached here, so each call goes to the settings store.
 */
#include "effects/core/PluginCrashList.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstring>

#include "platform/settings/SettingsStore.h"

namespace {

constexpr const char* kSection = "Plugin Crashes";

// Stored and compared as raw bytes; two 8-byte fields leave no padding to upset the comparison.
struct FileStamp {
    uint64_t size;
    int64_t mtimeNs;
};

bool StampOf(const std::string& path, FileStamp& stamp)
{
    struct stat st{};
    if (stat(path.c_str(), &st) != 0)
        return false;
    stamp.size = uint64_t(st.st_size);
    stamp.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

} // namespace

bool CPluginCrashList::IsListed(const std::string& path)
{
    SettingsStore& store = SettingsStore::Instance();
    const auto stored = store.ReadBinary(SettingsStore::Root::UserApp, kSection, path);
    if (!stored)
        return false;
    FileStamp now{};
    if (stored->size() == sizeof(FileStamp) && StampOf(path, now) &&
        std::memcmp(stored->data(), &now, sizeof now) == 0)
        return true;
    // Reached too when the file cannot be read or the stored value has another size.
    Remove(path);
    return false;
}

void CPluginCrashList::Add(const std::string& path)
{
    FileStamp stamp{};
    if (StampOf(path, stamp))
        SettingsStore::Instance().WriteBinary(SettingsStore::Root::UserApp, kSection, path, &stamp, sizeof stamp);
}

void CPluginCrashList::Remove(const std::string& path)
{
    SettingsStore::Instance().DeleteValue(SettingsStore::Root::UserApp, kSection, path);
}
