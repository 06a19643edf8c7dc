// The library's application registry: the program's settings keys as the
// library sees them, made once at start-up from the maker's root path, the
// common path, the product, the version and the default section.
#pragma once

#include <memory>
#include <optional>

#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"
#include "platform/settings/SettingsStore.h"

// One key of the settings store with a default section.
class TCRegistry {
public:
    TCRegistry(std::optional<SettingsStore::Root> root, const char* defaultSection);

    // A null section means the default section. True when stored.
    bool Set(const char* section, const char* name, const char* text);
    bool Set(const char* section, const char* name, DWORD value);
    // True only for an existing value of that type; out values are left
    // alone otherwise.
    bool Get(const char* section, const char* name, CString& text) const;
    bool Get(const char* section, const char* name, DWORD& value) const;

    bool IsValid() const { return m_root.has_value(); }

private:
    CString Section(const char* section) const;

    std::optional<SettingsStore::Root> m_root;  // none: a key the store does not keep
    CString m_strDefaultSection;
};

class TCAppRegistry {
public:
    // Registry kinds for GetRegistry.
    enum { userApplication = 0, userCommon = 1, machineApplication = 2, machineCommon = 3 };

    static TCAppRegistry* Instance();
    // Drops the instance (tests).
    static void ResetInstance();

    // makerPath "Software\Tamsk", commonPath "Software\Tamsk\Common"; the
    // application key is makerPath\product\version. A second call replaces
    // the keys.
    void InitInstance(const char* makerPath, const char* commonPath, const char* product,
                      const char* version, const char* defaultSection);

    // The key of that kind; null before InitInstance or for another kind.
    TCRegistry* GetRegistry(int kind);

private:
    TCAppRegistry() = default;

    std::unique_ptr<TCRegistry> m_keys[4];
};
