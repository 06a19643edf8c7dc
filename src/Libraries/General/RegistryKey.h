// CRegistryKey: a location in the settings store (root, key path, default
// section) with typed reads and writes, reads that write their default back
// when nothing is stored, and whole objects kept as binary values.
//
// Every call names a section (a subkey below the key path) first: null means
// the default section, "" the key path itself. A value of another type than
// the one asked for reads as missing. Nothing is kept open between calls.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"
#include "platform/settings/SettingsStore.h"

class CObject;
class CStringArray;

// The two predefined roots of the registry.
typedef struct HKEY__* HKEY;
#ifndef HKEY_CURRENT_USER
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(uintptr_t(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(uintptr_t(0x80000002u)))
#endif

// An opened location: the store's root and the section below it.
struct CRegistryLocation {
    SettingsStore::Root root;
    CString section;
};

class CRegistryKey {
public:
    CRegistryKey(HKEY root, const char* keyPath, const char* defaultSubkey);

    HKEY GetRoot() const { return m_hRoot; }
    const CString& GetKeyPath() const { return m_strKeyPath; }
    const CString& GetDefaultSubkey() const { return m_strDefaultSubkey; }

    // The location when it exists; none otherwise.
    std::optional<CRegistryLocation> OpenForRead(const char* subkey) const;
    // The location, created when missing; none when it cannot be created.
    std::optional<CRegistryLocation> OpenForWrite(const char* subkey) const;

    // True only for an existing value of the asked type; out values are left
    // alone otherwise.
    bool ReadDword(const char* subkey, const char* name, DWORD& value) const;
    bool ReadString(const char* subkey, const char* name, CString& text) const;
    // The bytes are allocated with new[] for the caller, who frees them with
    // delete[]; null and 0 on failure.
    bool ReadBinary(const char* subkey, const char* name, BYTE** data, DWORD* size) const;
    bool ReadBinary(const char* subkey, const char* name, std::vector<BYTE>& data) const;

    // The stored value; when there is none (or one of another type) the
    // default is written at once and returned.
    DWORD ReadDwordDefault(const char* subkey, const char* name, DWORD defaultValue) const;
    bool ReadBoolDefault(const char* subkey, const char* name, bool defaultValue) const;
    // A null default stands for "".
    void ReadStringDefault(CString& text, const char* subkey, const char* name,
                           const char* defaultText) const;

    // Empties names, then appends every value name of the location in stored
    // order; false only when the location does not exist.
    bool EnumValueNames(const char* subkey, CStringArray& names) const;

    // Each creates the location when needed; true when the value was stored.
    bool WriteDword(const char* subkey, const char* name, DWORD value) const;
    bool WriteBool(const char* subkey, const char* name, bool flag) const;
    bool WriteString(const char* subkey, const char* name, const char* text) const;
    bool WriteBinary(const char* subkey, const char* name, const void* data, DWORD length) const;

    // The object in the binary object form (a 16-bit schema word, then what
    // its Serialize writes) as a binary value.
    bool SaveObject(const char* subkey, const char* name, CObject* object) const;
    // Loads the object from such a value. Never throws: a missing value, a
    // schema that a non-versionable class does not accept or any archive
    // error gives false, and the object may then be partly loaded.
    bool LoadObject(const char* subkey, const char* name, CObject* object) const;

    // Longest value name that EnumValueNames reports.
    static constexpr int kMaxValueName = 255;

private:
    CString Section(const char* subkey) const;

    HKEY m_hRoot;
    CString m_strKeyPath;
    CString m_strDefaultSubkey;
    std::optional<SettingsStore::Root> m_root;  // none: a key the store does not keep
};

// Builds the program's four keys once (later calls change nothing):
// 0 the user's application key "Software\Tamsk\<product>\<version>",
// 1 the user's common key "Software\Tamsk\Common", 2 and 3 the same under
// the machine's root; each with the default section "Misc".
void CreateRegistryKeys(const char* product, const char* version);
// The key 0..3 (callers pass nothing else); null before CreateRegistryKeys.
CRegistryKey* GetRegistryKey(int index);
// Deletes the keys at program exit (and between tests).
void DeleteRegistryKeys();
