/*
 * Keeps the brush tips as raw pointers in two lists, those on offer and those replaced or removed,
 * and frees the second only with the table itself. LoadSection fills the table once, trying the
 * configured file, then the fallback file, then the built-in tips; SaveSection tries the same two
 * files in the same order. Serialize defines how the tips are stored. Two flags tie loading to
 * saving: after a load that ended with the built-in tips because of an unreadable file, nothing is
 * written until a tip change sets the modified flag.
 */
#include "tools/BrushTable.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "Libraries/General/ObjectFile.h"
#include "Libraries/General/PathFunctions.h"
#include "platform/common/TCFF.h"
#include "platform/framework/Archive.h"
#include "platform/framework/MessageBox.h"
#include "platform/settings/SettingsStore.h"
#include "raster/BrushTip.h"

IMPLEMENT_SERIAL(BrushTable, CObject, VERSIONABLE_SCHEMA | BrushTable::kSchema)

namespace {

constexpr const char* kSectionName = "BrushTips";
constexpr const char* kFolderVariable = "BrushTipsDir";
// The least a stored tip takes: a class reference tag and the spacing.
constexpr ULONGLONG kMinStoredTipBytes = 6;

struct DefaultTip {
    int size;
    int hardness;
};
// The array length is fixed by kDefaultTipCount, so the constant and the rows must change
// together: a missing row would compile as a tip of size 0 and hardness 0.
constexpr DefaultTip kDefaultTips[BrushTable::kDefaultTipCount] = {
    {1, 80}, {3, 80}, {5, 80}, {9, 80}, {13, 80}, {19, 80},
    {5, 0}, {9, 0}, {13, 0}, {17, 0}, {21, 0}, {27, 0}, {35, 0}, {45, 0}, {65, 0}, {100, 0},
};
constexpr int kDefaultSpacingPercent = 25;

bool IsRegularFile(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// Returns a reference to the pointer itself, so that GetBrushTable can fill it and ResetBrushTable
// can clear it.
BrushTable*& Instance()
{
    static BrushTable* table = nullptr;
    return table;
}

// Its one static object lives in GetBrushTable, so the table is freed at program exit if it was
// ever asked for.
struct TableDeleter {
    ~TableDeleter() { ResetBrushTable(); }
};

}  // namespace

BrushTable::~BrushTable()
{
    DeleteAll();
    for (WinRXBrushTip* tip : m_removed)
        delete tip;
}

WinRXBrushTip* BrushTable::GetAt(int index) const
{
    return index >= 0 && index < GetSize() ? m_tips[size_t(index)] : nullptr;
}

// Compares addresses, not settings: two tips with equal values are still different entries.
int BrushTable::Find(const WinRXBrushTip* tip) const
{
    const auto it = std::find(m_tips.begin(), m_tips.end(), tip);
    return it == m_tips.end() ? -1 : int(it - m_tips.begin());
}

int BrushTable::Add(WinRXBrushTip* tip)
{
    if (!tip)
        return -1;
    m_tips.push_back(tip);
    m_bModified = true;
    return GetSize() - 1;
}

void BrushTable::SetAt(int index, WinRXBrushTip* tip)
{
    // Putting a tip in its own place must do nothing; otherwise it would stand in both lists and
    // be deleted twice by the destructor.
    if (!tip || index < 0 || index >= GetSize() || m_tips[size_t(index)] == tip)
        return;
    m_removed.push_back(m_tips[size_t(index)]);
    m_tips[size_t(index)] = tip;
    m_bModified = true;
}

bool BrushTable::RemoveTip(int index)
{
    if (index < 0 || index >= GetSize() || GetSize() <= 1)
        return false;
    m_removed.push_back(m_tips[size_t(index)]);
    m_tips.erase(m_tips.begin() + index);
    m_bModified = true;
    return true;
}

// Frees the tips at once instead of moving them to m_removed, so nothing may still be using one.
// The modified flag and m_removed stay as they are.
void BrushTable::DeleteAll()
{
    for (WinRXBrushTip* tip : m_tips)
        delete tip;
    m_tips.clear();
}

void BrushTable::AddDefaultTips()
{
    // Pushes directly instead of calling Add, which would set m_bModified and so end the
    // protection of an unreadable file.
    for (const DefaultTip& d : kDefaultTips)
        m_tips.push_back(new WinRXRoundBrushTip(d.size, d.hardness, kDefaultSpacingPercent));
}

void BrushTable::Serialize(CArchive& ar)
{
    int schema = kSchema;
    TCFF::SerializeSchema(ar, schema);  // any stored version reads the same
    if (ar.IsStoring()) {
        ar << DWORD(m_tips.size());
        for (const WinRXBrushTip* tip : m_tips)
            ar.WriteObject(tip);
        return;
    }

    DWORD count = 0;
    ar >> count;
    // The count cannot promise more tips than the bytes left can hold.
    ar.EnsureAvailable(count, kMinStoredTipBytes);
    // The unique_ptrs free the tips read so far if a later one throws, and the table keeps its old
    // tips. Space is reserved only after the count has been checked against the bytes left; a
    // count of 100 needs at least 600.
    std::vector<std::unique_ptr<WinRXBrushTip>> read;
    read.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        CObject* object = ar.ReadObject(RUNTIME_CLASS(WinRXBrushTip));
        // A null entry or a second reference to a tip already read would
        // leave a hole or a tip owned twice: the file is damaged.
        const bool repeated = std::any_of(read.begin(), read.end(),
                                          [object](const auto& t) { return t.get() == object; });
        // Thrown before the object is added to the list, since a repeated one already has an owner
        // there.
        if (!object || repeated)
            ar.ThrowException(CArchiveException::badIndex);
        read.emplace_back(static_cast<WinRXBrushTip*>(object));
    }
    // Only a whole table replaces the tips.
    DeleteAll();
    for (auto& tip : read)
        m_tips.push_back(tip.release());
}

const char* BrushTable::GetSectionName() const
{
    return kSectionName;
}

bool BrushTable::GetConfiguredFileName(CFileName& name)
{
    if (name.ResolvePath(kFolderVariable, kSectionName))
        return true;
    name.Empty();
    return false;
}

CFileName BrushTable::GetFallbackFileName()
{
    const std::string settingsFile = SettingsStore::Instance().FilePath(SettingsStore::Root::UserApp);
    if (settingsFile.empty())
        return CFileName(PathJoin(GetProgramFolder(), kSectionName, nullptr));
    return CFileName(PathJoin(PathGetFolder(settingsFile.c_str()), kSectionName, nullptr));
}

void BrushTable::LoadSection(const char* section)
{
    if (m_bLoaded)
        return;
    DeleteAll();

    CFileName configured;
    const bool haveConfigured = GetConfiguredFileName(configured);
    const CFileName fallback = GetFallbackFileName();

    bool read = false;
    bool damaged = false;
    CString unreadable;   // the files that could not be read, one a line
    const CFileName* const candidates[] = {haveConfigured ? &configured : nullptr, &fallback};
    for (const CFileName* name : candidates) {
        // A file that does not exist is passed over without counting as damaged; only one that
        // exists and fails to load does.
        if (!name || name->IsEmpty() || !IsRegularFile(*name))
            continue;
        if (LoadObjectFromFile(section, nullptr, this, *name)) {
            read = true;
            break;
        }
        damaged = true;
        unreadable += CString("\n") + *name;
        // Clears whatever the failed attempt left, so the next candidate or the built-in tips
        // start from an empty table.
        DeleteAll();
    }

    m_bModified = false;
    if (!read) {
        AddDefaultTips();
        // A file that exists but cannot be read may be a newer program's or
        // one the user can still rescue: keep it until a tip changes.
        m_bKeepDamagedFile = damaged;
        if (damaged)
            AfxMessageBox(CString("The brush tips could not be read from") + unreadable +
                              CString("\nThe built-in brush tips are used; the file is left as it is."),
                          MB_OK | MB_ICONEXCLAMATION);
        else
            SaveSection(section);
    }
    m_bLoaded = true;
}

void BrushTable::SaveSection(const char* section)
{
    if (IsKeepingDamagedFile())
        return;
    CFileName configured;
    // Success with the configured file ends the save; an unnamed folder or a failed write falls
    // through to the fallback file.
    if (GetConfiguredFileName(configured) && SaveObjectToFile(section, nullptr, this, configured)) {
        m_bKeepDamagedFile = false;
        return;
    }
    const CFileName fallback = GetFallbackFileName();
    if (fallback.IsEmpty())
        return;
    std::error_code ec;
    // The error code overload does not throw on a file system error, and its result is not
    // examined: if the folder cannot be made, the save below fails and the flag stays set.
    std::filesystem::create_directories(std::filesystem::path(fallback.GetStdString()).parent_path(), ec);
    if (SaveObjectToFile(section, nullptr, this, fallback))
        m_bKeepDamagedFile = false;
}

BrushTable* GetBrushTable()
{
    static TableDeleter deleter;
    BrushTable*& table = Instance();
    if (!table)
        table = new BrushTable;
    return table;
}

void ResetBrushTable()
{
    delete Instance();
    Instance() = nullptr;
}

CString GetProgramFolder()
{
    std::string exe(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    if (n <= 0)
        return CString();
    // readlink returns a length and adds no terminator, so the buffer is cut to that length. For
    // /opt/app/bin/prog the result is /opt/app/bin/, with the separator added only if it is
    // missing.
    exe.resize(size_t(n));
    CString folder = PathGetFolder(exe.c_str());
    if (folder.IsEmpty() || folder[folder.GetLength() - 1] != kPathSeparator)
        folder += kPathSeparator;
    return folder;
}
