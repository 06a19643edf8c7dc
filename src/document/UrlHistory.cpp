/*
 * Stores the list of entered addresses as numbered registry values and reads it back. Loading
 * replaces the list in memory; saving trims it, writes it under consecutive numbers and then
 * deletes the higher numbers left by a longer list. Both directions build the value names with the
 * same function and obey the same length limit, so a saved list loads again in the same order.
 */
#include "document/UrlHistory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Libraries/General/RegistryKey.h"
#include "Libraries/General/ResString.h"
#include "platform/resources/ResourceStringTable.h"

namespace {

constexpr int kSectionNameId = 369;

// The list's length preference: the dialogs offer the most recent addresses,
// and a list without bound made every start-up slower.
constexpr const char* kPreferencesSection = "Preferences";
constexpr const char* kLengthName = "Url History Length";
constexpr DWORD kDefaultLength = 100;

const StringEntry kStrings[] = {
    {kSectionNameId, "Url History"},
};
const ResourceStringRegistration kRegistration(kStrings, "document");

CString UrlValueName(int n)
{
    CString name;
    name.Format("URL%d", n);
    return name;
}

// The number of a value named exactly "URL%d", or -1.
int UrlValueNumber(const CString& name)
{
    const char* text = name.GetString();
    // The digit test comes before strtol because strtol would also accept blanks or a sign.
    if (std::strncmp(text, "URL", 3) != 0 || text[3] < '0' || text[3] > '9')
        return -1;
    char* end = nullptr;
    const long n = std::strtol(text + 3, &end, 10);
    // Formatting the number again rejects other spellings: "URL007" parses to 7, but a save writes
    // "URL7".
    if (*end != '\0' || n < 0 || n > 0x7FFFFFFF || UrlValueName(int(n)) != name)
        return -1;
    return int(n);
}

}  // namespace

const char* CUrlHistory::GetSectionName() const
{
    static const CResString name(kSectionNameId);
    return name;
}

INT_PTR CUrlHistory::GetMaxLength()
{
    const CRegistryKey* key = GetRegistryKey(0);
    if (!key)
        return INT_PTR(kDefaultLength);
    // Capped so that the int counter in LoadSection can reach the limit: 0xFFFFFFFF becomes
    // 0x7FFFFFFF.
    return INT_PTR(std::min<DWORD>(key->ReadDwordDefault(kPreferencesSection, kLengthName, kDefaultLength),
                                   DWORD(0x7FFFFFFF)));
}

void CUrlHistory::LoadSection(const char* section)
{
    RemoveAll();
    const CRegistryKey* key = GetRegistryKey(0);
    if (!key)
        return;
    const INT_PTR length = GetMaxLength();
    for (int n = 0; n < length; ++n) {
        CString url;
        if (!key->ReadString(section, UrlValueName(n), url))
            break;
        Add(url);
    }
}

void CUrlHistory::SaveSection(const char* section)
{
    const CRegistryKey* key = GetRegistryKey(0);
    if (!key)
        return;
    const INT_PTR length = GetMaxLength();
    if (GetSize() > length)
        RemoveAt(length, GetSize() - length);
    // Counts written values, not list positions: "a", "", "b" become URL0 and URL1. A gap would
    // end the next load early.
    int counter = 0;
    for (INT_PTR i = 0; i < GetSize(); ++i) {
        const CString& url = GetAt(i);
        if (url.IsEmpty())
            continue;
        key->WriteString(section, UrlValueName(counter), url);
        ++counter;
    }
    CStringArray names;
    if (!key->EnumValueNames(section, names))
        return;
    const std::optional<CRegistryLocation> location = key->OpenForRead(section);
    if (!location)
        return;
    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
        // With two addresses written, URL2 and URL7 are deleted; foreign names give -1 and stay.
        if (UrlValueNumber(names[i]) >= counter)
            SettingsStore::Instance().DeleteValue(location->root, location->section.View(), names[i].View());
    }
}

CUrlHistory& GetUrlHistory()
{
    static CUrlHistory history;
    return history;
}
