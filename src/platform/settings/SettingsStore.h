// The settings store: the registry of this system, kept in text files.
//
// Four roots, each a registry key held in one file:
//   UserApp       HKEY_CURRENT_USER\Software\Tamsk\Lumarbo\6.0   <user>/Lumarbo-6.0.reg
//   UserCommon    HKEY_CURRENT_USER\Software\Tamsk\Common        <user>/Common.reg
//   MachineApp    HKEY_LOCAL_MACHINE\Software\Tamsk\Lumarbo\6.0  <machine>/Lumarbo-6.0.reg
//   MachineCommon HKEY_LOCAL_MACHINE\Software\Tamsk\Common       <machine>/Common.reg
// <user> is $XDG_CONFIG_HOME/Tamsk (default ~/.config/Tamsk), <machine> is
// /etc/xdg/Tamsk. When LUMARBO_SETTINGS_ROOT is set, <user> is
// $LUMARBO_SETTINGS_ROOT/user and <machine> is $LUMARBO_SETTINGS_ROOT/machine.
//
// A section is a sub-key path below the root key ("Preferences",
// "Help\Websites"); "" addresses the root key itself. Section paths and value
// names compare ASCII case-insensitively and keep the spelling first stored.
// Values keep their order for enumeration. A value of another type than the
// one asked for reads as missing.
//
// Each file is read on first use and kept in memory. Every change is written
// through at once (temp file in the same folder, fsync, rename over); when the
// write fails the change is dropped, the old file stays and the call returns
// false, so a user without rights on the machine roots simply keeps the
// defaults. Before a change the file is re-read when another process replaced
// it, so that concurrent programs do not undo each other's settings.
//
// While a DeferredSaves scope is open, changes are made in memory at once and
// each changed file is written once when the outermost scope ends: the
// hundreds of defaults a first start stores cost one write per file instead
// of one each. The file is re-read at that point when another process
// replaced it, and the deferred changes are made again on what it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/settings/RegistryFile.h"

struct stat;

class SettingsStore {
public:
    enum class Root { UserApp = 0, UserCommon = 1, MachineApp = 2, MachineCommon = 3 };

    // Registry type codes of the values.
    static constexpr uint32_t kTypeString = RegistryFile::kTypeString;
    static constexpr uint32_t kTypeBinary = RegistryFile::kTypeBinary;
    static constexpr uint32_t kTypeDword = RegistryFile::kTypeDword;
    static constexpr size_t kMaxValueBytes = RegistryFile::kMaxValueBytes;

    struct ValueInfo {
        uint32_t type;   // a registry type code (other codes come from hand-made files)
        size_t size;     // bytes; a string counts its terminating zero
    };

    // Writes of the instance made while it lives are saved when the last
    // such scope ends; Finish ends this one early.
    class DeferredSaves {
    public:
        DeferredSaves();
        ~DeferredSaves();
        DeferredSaves(const DeferredSaves&) = delete;
        DeferredSaves& operator=(const DeferredSaves&) = delete;
        // False when a file could not be written; the changes deferred for
        // it are then dropped, as a failed write's are.
        bool Finish();

    private:
        bool open_ = true;
    };

    static SettingsStore& Instance();
    // Forgets every loaded file and reads the environment again.
    static void ResetForTests();

    // "Software\Tamsk\Lumarbo\6.0" or "Software\Tamsk\Common".
    static std::string_view KeyPath(Root root);
    // The root whose key is keyPath under the user's or the machine's hive.
    static std::optional<Root> FindRoot(bool machine, std::string_view keyPath);
    // The file that holds the root (empty when no folder can be found).
    std::string FilePath(Root root);

    // The root key itself always exists; a section exists when it was created
    // or lies above one that was.
    bool SectionExists(Root root, std::string_view section);
    // Creates the section when missing; false when that cannot be stored.
    bool CreateSection(Root root, std::string_view section);

    std::optional<uint32_t> ReadDword(Root root, std::string_view section, std::string_view name);
    std::optional<std::string> ReadString(Root root, std::string_view section, std::string_view name);
    std::optional<std::vector<uint8_t>> ReadBinary(Root root, std::string_view section,
                                                   std::string_view name);
    std::optional<ValueInfo> QueryValue(Root root, std::string_view section, std::string_view name);

    // Each creates the section as needed; true when the value is stored.
    // A string is stored up to its first zero character, as the registry's
    // text values end there. Values over kMaxValueBytes are refused.
    bool WriteDword(Root root, std::string_view section, std::string_view name, uint32_t value);
    bool WriteString(Root root, std::string_view section, std::string_view name,
                     std::string_view text);
    bool WriteBinary(Root root, std::string_view section, std::string_view name,
                     const void* data, size_t size);

    // Value names in stored order; nullopt when the section does not exist.
    std::optional<std::vector<std::string>> EnumValues(Root root, std::string_view section);
    // Names of the sections directly below, in order of first appearance.
    std::optional<std::vector<std::string>> EnumSubKeys(Root root, std::string_view section);

    // False when there was nothing to delete or the change cannot be stored.
    bool DeleteValue(Root root, std::string_view section, std::string_view name);
    // Deletes the section with every section below it; the root key itself
    // cannot be deleted.
    bool DeleteSection(Root root, std::string_view section);

private:
    enum class Outcome { Failed, Unchanged, Changed };
    struct FileStamp {
        bool exists = false;
        uint64_t device = 0, inode = 0, size = 0;
        int64_t mtimeSec = 0, mtimeNsec = 0;
        bool operator==(const FileStamp&) const = default;
    };
    struct RootState {
        bool loaded = false;
        bool unreadable = false;   // the file exists but could not be read: never overwrite it
        std::string path;
        RegistryFile::Key key;
        FileStamp stamp;
        // Changes made since the file was last written, while saves are
        // deferred; made again when the file changes on disk meanwhile.
        std::vector<std::function<Outcome(RegistryFile::Key&)>> deferred;
    };

    SettingsStore();
    void ResetLocked();
    RootState& Loaded(Root root);
    static FileStamp StampOf(const struct stat& st);
    void Load(Root root);
    // Re-reads the file when it changed on disk since it was read; false when
    // the root may not be written.
    bool PrepareWrite(Root root);
    bool Save(RootState& state, Root root);
    // Applies change to the root's key and stores it; when the store fails
    // the key is restored.
    template <class Change>
    bool Modify(Root root, Change&& change);
    bool WriteValue(Root root, std::string_view section, std::string_view name, uint32_t type,
                    std::vector<uint8_t> data);
    const RegistryFile::Value* Find(Root root, std::string_view section, std::string_view name);
    static std::string AbsoluteKeyPath(Root root);
    void BeginDeferring();
    bool EndDeferring();

    std::mutex mutex_;
    std::string userDir_, machineDir_;
    RootState roots_[4];
    int deferring_ = 0;
};
