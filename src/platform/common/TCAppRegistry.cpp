/*
 * Opens the settings keys a program uses and reads and writes values in them through the settings
 * store. InitInstance builds the paths and makes the four TCRegistry objects, GetRegistry hands
 * them out by kind, and each of them passes its calls on to SettingsStore. A key without a root
 * answers reads and writes with false, so callers may use it without testing IsValid first.
 */
#include "platform/common/TCAppRegistry.h"

#include <string>

namespace {

// Constructing a string_view from a null pointer is undefined behaviour, so null becomes an empty
// view.
std::string_view Text(const char* s) { return s ? std::string_view(s) : std::string_view(); }

std::unique_ptr<TCAppRegistry>& Slot()
{
    static std::unique_ptr<TCAppRegistry> instance;
    return instance;
}

}  // namespace

TCRegistry::TCRegistry(std::optional<SettingsStore::Root> root, const char* defaultSection)
    : m_root(root), m_strDefaultSection(defaultSection ? defaultSection : "")
{
}

CString TCRegistry::Section(const char* section) const
{
    // Only null selects the default; an empty string is passed on as a section name of its own.
    return section ? CString(section) : m_strDefaultSection;
}

bool TCRegistry::Set(const char* section, const char* name, const char* text)
{
    // The temporary CString from Section lives until the full expression ends, so its view stays
    // valid for the whole call.
    return m_root && SettingsStore::Instance().WriteString(*m_root, Section(section).View(), Text(name), Text(text));
}

bool TCRegistry::Set(const char* section, const char* name, DWORD value)
{
    return m_root && SettingsStore::Instance().WriteDword(*m_root, Section(section).View(), Text(name), value);
}

bool TCRegistry::Get(const char* section, const char* name, CString& text) const
{
    if (!m_root)
        return false;
    auto stored = SettingsStore::Instance().ReadString(*m_root, Section(section).View(), Text(name));
    if (!stored)
        return false;
    // The text ends at the first NUL: a stored "ab\0cd" comes back as "ab".
    const size_t end = stored->find('\0');
    if (end != std::string::npos)
        stored->resize(end);
    text = *stored;
    return true;
}

bool TCRegistry::Get(const char* section, const char* name, DWORD& value) const
{
    if (!m_root)
        return false;
    const auto stored = SettingsStore::Instance().ReadDword(*m_root, Section(section).View(), Text(name));
    if (!stored)
        return false;
    value = *stored;
    return true;
}

TCAppRegistry* TCAppRegistry::Instance()
{
    auto& slot = Slot();
    if (!slot)
        slot.reset(new TCAppRegistry);
    return slot.get();
}

void TCAppRegistry::ResetInstance()
{
    // Pointers obtained earlier from Instance or GetRegistry dangle after this.
    Slot().reset();
}

void TCAppRegistry::InitInstance(const char* makerPath, const char* commonPath, const char* product,
                                 const char* version, const char* defaultSection)
{
    // "A\B", "P" and "1" give "A\B\P\1"; an empty maker path gets no separator, which gives "P\1".
    std::string appPath(Text(makerPath));
    if (!appPath.empty() && appPath.back() != '\\')
        appPath += '\\';
    appPath += Text(product);
    appPath += '\\';
    appPath += Text(version);
    const std::string common(Text(commonPath));
    m_keys[userApplication] = std::make_unique<TCRegistry>(SettingsStore::FindRoot(false, appPath), defaultSection);
    m_keys[userCommon] = std::make_unique<TCRegistry>(SettingsStore::FindRoot(false, common), defaultSection);
    m_keys[machineApplication] = std::make_unique<TCRegistry>(SettingsStore::FindRoot(true, appPath), defaultSection);
    m_keys[machineCommon] = std::make_unique<TCRegistry>(SettingsStore::FindRoot(true, common), defaultSection);
}

TCRegistry* TCAppRegistry::GetRegistry(int kind)
{
    if (kind < 0 || kind > 3)
        return nullptr;
    return m_keys[kind].get();
}
