/*
 * Gives typed access to the settings store through a key made of a root, a key path and a default
 * section. The constructor resolves root and path to a store root once; each read or write then
 * turns its subkey into a section and passes it to the shared SettingsStore. The reads that take a
 * default also write it, so a read can change the store. Four keys live in a file-level array,
 * which CreateRegistryKeys must fill before GetRegistryKey can return one.
 */
#include "Libraries/General/RegistryKey.h"

#include <cstring>
#include <memory>
#include <string>

#include "Libraries/General/ObjectFile.h"
#include "Libraries/General/ResString.h"
#include "platform/framework/ValueArrays.h"

namespace {

const CResString g_strMisc(6049);            // "Misc"
const CResString g_strCommonKey(6096);       // "Software\Tamsk\Common"
const CResString g_strMakerKey(6097);        // "Software\Tamsk\"

std::unique_ptr<CRegistryKey> g_keys[4];

SettingsStore& Store() { return SettingsStore::Instance(); }

// Turns null into an empty view, since a string_view must not be built from a null pointer.
// WriteString passes its text through here too, so a null text is stored as "".
std::string_view Name(const char* name) { return name ? std::string_view(name) : std::string_view(); }

}  // namespace

CRegistryKey::CRegistryKey(HKEY root, const char* keyPath, const char* defaultSubkey)
    : m_hRoot(root), m_strKeyPath(keyPath ? keyPath : ""), m_strDefaultSubkey(defaultSubkey ? defaultSubkey : "")
{
    // Any other root leaves m_root empty, and the typed reads and writes then report failure
    // without reaching the store.
    if (root == HKEY_CURRENT_USER || root == HKEY_LOCAL_MACHINE)
        m_root = SettingsStore::FindRoot(root == HKEY_LOCAL_MACHINE, m_strKeyPath.View());
}

CString CRegistryKey::Section(const char* subkey) const
{
    return subkey ? CString(subkey) : m_strDefaultSubkey;
}

std::optional<CRegistryLocation> CRegistryKey::OpenForRead(const char* subkey) const
{
    if (!m_root)
        return std::nullopt;
    CRegistryLocation location{*m_root, Section(subkey)};
    if (!Store().SectionExists(location.root, location.section.View()))
        return std::nullopt;
    return location;
}

std::optional<CRegistryLocation> CRegistryKey::OpenForWrite(const char* subkey) const
{
    if (!m_root)
        return std::nullopt;
    CRegistryLocation location{*m_root, Section(subkey)};
    if (!Store().SectionExists(location.root, location.section.View()) &&
        !Store().CreateSection(location.root, location.section.View()))
        return std::nullopt;
    return location;
}

bool CRegistryKey::ReadDword(const char* subkey, const char* name, DWORD& value) const
{
    if (!m_root)
        return false;
    const CString section = Section(subkey);
    // A DWORD is exactly four bytes; anything else stored under the type
    // (a hand-edited file) counts as missing.
    const auto info = Store().QueryValue(*m_root, section.View(), Name(name));
    if (!info || info->type != SettingsStore::kTypeDword || info->size != 4)
        return false;
    const auto stored = Store().ReadDword(*m_root, section.View(), Name(name));
    if (!stored)
        return false;
    value = *stored;
    return true;
}

bool CRegistryKey::ReadString(const char* subkey, const char* name, CString& text) const
{
    if (!m_root)
        return false;
    auto stored = Store().ReadString(*m_root, Section(subkey).View(), Name(name));
    if (!stored)
        return false;
    // A text ends at its first zero, as the registry's texts do.
    const size_t end = stored->find('\0');
    // A stored "ab", zero byte, "cd" becomes "ab"; a text without a zero byte is kept whole.
    if (end != std::string::npos)
        stored->resize(end);
    text = *stored;
    return true;
}

bool CRegistryKey::ReadBinary(const char* subkey, const char* name, std::vector<BYTE>& data) const
{
    if (!m_root)
        return false;
    auto stored = Store().ReadBinary(*m_root, Section(subkey).View(), Name(name));
    if (!stored || stored->size() > SettingsStore::kMaxValueBytes)
        return false;
    data = std::move(*stored);
    return true;
}

bool CRegistryKey::ReadBinary(const char* subkey, const char* name, BYTE** data, DWORD* size) const
{
    // Each output is cleared on its own before the null test, so a caller passing just one of the
    // pointers still finds null or 0 there.
    if (data)
        *data = nullptr;
    if (size)
        *size = 0;
    std::vector<BYTE> bytes;
    if (!data || !size || !ReadBinary(subkey, name, bytes))
        return false;
    *data = new BYTE[bytes.empty() ? 1 : bytes.size()];
    // An empty value still gets a one-byte block, so success gives a non-null pointer to free. The
    // copy is skipped for it because data() of an empty vector may be null, which memcpy must not
    // receive.
    if (!bytes.empty())
        std::memcpy(*data, bytes.data(), bytes.size());
    *size = DWORD(bytes.size());
    return true;
}

DWORD CRegistryKey::ReadDwordDefault(const char* subkey, const char* name, DWORD defaultValue) const
{
    DWORD value = 0;
    if (ReadDword(subkey, name, value))
        return value;
    // The result of the write is ignored: the caller gets the default either way, and the next
    // read tries again.
    WriteDword(subkey, name, defaultValue);
    return defaultValue;
}

bool CRegistryKey::ReadBoolDefault(const char* subkey, const char* name, bool defaultValue) const
{
    // Booleans share the DWORD form, so any nonzero stored number, 2 for example, reads as true.
    return ReadDwordDefault(subkey, name, defaultValue ? 1 : 0) != 0;
}

void CRegistryKey::ReadStringDefault(CString& text, const char* subkey, const char* name,
                                     const char* defaultText) const
{
    if (ReadString(subkey, name, text))
        return;
    text = defaultText ? defaultText : "";
    WriteString(subkey, name, text);
}

bool CRegistryKey::EnumValueNames(const char* subkey, CStringArray& names) const
{
    // Emptied before the checks, so no old names remain when the call fails.
    names.RemoveAll();
    if (!m_root)
        return false;
    const auto stored = Store().EnumValues(*m_root, Section(subkey).View());
    if (!stored)
        return false;
    for (const std::string& valueName : *stored) {
        // Longer names are beyond what a reader of the section can name.
        if (valueName.size() <= size_t(kMaxValueName))
            names.Add(CString(valueName));
    }
    return true;
}

bool CRegistryKey::WriteDword(const char* subkey, const char* name, DWORD value) const
{
    // The test of m_root has to come first, because an empty optional must not be dereferenced.
    return m_root && Store().WriteDword(*m_root, Section(subkey).View(), Name(name), value);
}

bool CRegistryKey::WriteBool(const char* subkey, const char* name, bool flag) const
{
    return WriteDword(subkey, name, flag ? 1 : 0);
}

bool CRegistryKey::WriteString(const char* subkey, const char* name, const char* text) const
{
    return m_root && Store().WriteString(*m_root, Section(subkey).View(), Name(name), Name(text));
}

bool CRegistryKey::WriteBinary(const char* subkey, const char* name, const void* data, DWORD length) const
{
    // Null data is accepted only together with length 0, which asks for an empty value.
    if (!data && length > 0)
        return false;
    return m_root && Store().WriteBinary(*m_root, Section(subkey).View(), Name(name), data, length);
}

bool CRegistryKey::SaveObject(const char* subkey, const char* name, CObject* object) const
{
    if (!object)
        return false;
    // The object is turned into bytes before the store is touched, so an exception while
    // serializing would leave the previous value in place.
    const std::vector<BYTE> bytes = StoreObjectToBytes(object);
    return WriteBinary(subkey, name, bytes.data(), DWORD(bytes.size()));
}

bool CRegistryKey::LoadObject(const char* subkey, const char* name, CObject* object) const
{
    std::vector<BYTE> bytes;
    if (!object || !ReadBinary(subkey, name, bytes))
        return false;
    return LoadObjectFromBytes(object, bytes.data(), bytes.size());
}

void CreateRegistryKeys(const char* product, const char* version)
{
    // Product "Demo" and version "2" give "Software\Tamsk\Demo\2". A null part adds nothing, but
    // the backslash between the two stays.
    CString appPath = g_strMakerKey.GetText();
    appPath += product ? product : "";
    appPath += '\\';
    appPath += version ? version : "";
    const CString commonPath = g_strCommonKey.GetText();

    // The row order is the index order of GetRegistryKey. The rows hold references, so both paths
    // must live until the loop is done.
    const struct {
        HKEY root;
        const CString& path;
    } layout[4] = {
        {HKEY_CURRENT_USER, appPath},
        {HKEY_CURRENT_USER, commonPath},
        {HKEY_LOCAL_MACHINE, appPath},
        {HKEY_LOCAL_MACHINE, commonPath},
    };
    for (int i = 0; i < 4; ++i) {
        // A filled slot is kept, so pointers handed out earlier stay valid and a different product
        // or version has no effect until DeleteRegistryKeys has run.
        if (!g_keys[i])
            g_keys[i] = std::make_unique<CRegistryKey>(layout[i].root, layout[i].path, g_strMisc.GetText());
    }
}

CRegistryKey* GetRegistryKey(int index)
{
    if (index < 0 || index > 3)
        return nullptr;
    return g_keys[index].get();
}

// Pointers obtained from GetRegistryKey dangle after this; CreateRegistryKeys can then build new
// keys.
void DeleteRegistryKeys()
{
    for (auto& key : g_keys)
        key.reset();
}
