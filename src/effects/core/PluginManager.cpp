/*
 * Keeps one process-wide manager that finds plug-in modules in a folder tree, lists their
 * categories, fills a menu and runs an entry on a picture. Scan walks the folders into the module
 * list and then rebuilds the categories; ScanFolder called by itself leaves the category list as
 * it was until RebuildCategories runs. An entry's index in the module list ties the menu to the
 * entries: BuildMenu numbers items baseId + index, and GetPlugin takes that index back. A run
 * first hands the entry its picture, rectangle and mask, then starts it.
 */
#include "effects/core/PluginManager.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// The holder is built on the first call, so it is ready however early in the program's start it is
// asked for.
std::unique_ptr<CPluginManager>& Singleton()
{
    static std::unique_ptr<CPluginManager> manager;
    return manager;
}

// Byte order, unsigned, case-sensitive: a plain C string comparison.
int Compare(const CString& a, const CString& b)
{
    return std::strcmp(a.GetString(), b.GetString());
}

// The length test comes first because a name shorter than the suffix would put the start pointer
// before the string. "Blur.8BF" has 8 characters, so its last 4 are compared and match ".8bf".
bool EndsWithNoCase(const std::string& name, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    return name.size() >= n && strcasecmp(name.c_str() + name.size() - n, suffix) == 0;
}

// Deep enough for any real plug-in tree; ends loops the visited set misses.
constexpr int kMaxScanDepth = 32;

} // namespace

// While a manager exists, a further call changes nothing and its arguments are ignored; new
// categories take effect only after DestroyPluginManager.
void CreatePluginManager(const CString& firstCategory, const CString& secondCategory, UINT progressMessage)
{
    if (!Singleton())
        Singleton() = std::make_unique<CPluginManager>(firstCategory, secondCategory, progressMessage);
}

CPluginManager* GetPluginManager()
{
    return Singleton().get();
}

// Pointers got from GetPluginManager, and entries reached through its module list, must not be
// used after this. GetPluginManager then gives null until the next create.
void DestroyPluginManager()
{
    Singleton().reset();
}

// A null target is accepted and only tests whether the link resolves.
long ResolveShortcut(uintptr_t, const CString& linkPath, char* target)
{
    if (target)
        target[0] = 0;
    char resolved[PATH_MAX];
    // The fallback to ENOENT keeps a failure from returning 0, which callers read as success.
    if (!realpath(linkPath.GetString(), resolved))
        return -long(errno ? errno : ENOENT);
    // The target holds 260 bytes with its terminator, so 259 characters is the longest path that
    // fits. A longer one is refused, not cut, since a shortened path would name something else.
    if (std::strlen(resolved) >= 260)
        return -long(ENAMETOOLONG);
    if (target)
        std::strcpy(target, resolved);
    return 0;
}

CPluginManager::CPluginManager(const CString& firstCategory, const CString& secondCategory, UINT progressMessage)
    : m_modules(std::make_unique<PluginModuleList>()),
      m_firstCategory(firstCategory),
      m_secondCategory(secondCategory),
      m_progressMessage(progressMessage)
{
}

void CPluginManager::Scan(const CString& rootFolder)
{
    ScanFolder(rootFolder);
    RebuildCategories();
}

// The visited list lives for one call, so scanning the same root again walks it again.
void CPluginManager::ScanFolder(const CString& folder)
{
    std::vector<std::string> visited;
    ScanFolder(folder, 0, visited);
}

// Depth counts the folders entered below the root, links included; the root is 0 and folders at
// depth 32 are still read. One visited list is passed down the whole recursion, so a folder met in
// one branch is skipped in the others.
void CPluginManager::ScanFolder(const CString& folder, int depth, std::vector<std::string>& visited)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // A folder reached twice (through links) is walked once.
    const fs::path canonical = fs::canonical(fs::path(folder.GetStdString()), ec);
    // A folder that does not exist or cannot be resolved is passed over without an error, and the
    // rest of the scan goes on.
    if (ec || depth > kMaxScanDepth)
        return;
    if (std::find(visited.begin(), visited.end(), canonical.string()) != visited.end())
        return;
    visited.push_back(canonical.string());

    // Names in byte order, so the load order does not depend on the file
    // system's listing order.
    std::vector<fs::directory_entry> entries;
    // A listing error ends the loop, and the entries gathered up to then are still processed.
    // Passing ec to the iterator and to increment keeps such errors from throwing.
    for (fs::directory_iterator it(fs::path(folder.GetStdString()), ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(*it);
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) {
                  return a.path().filename().string() < b.path().filename().string();
              });
    for (const fs::directory_entry& e : entries) {
        const std::string name = e.path().filename().string();
        const std::string full = folder.GetStdString() + "/" + name;
        std::error_code sec;
        // Links are tested before folders because is_directory follows a link and would also
        // accept one that leads to a folder. For a link it is the target's name that must end in
        // .8bf, not the link's own.
        if (e.is_symlink(sec)) {
            // A link stands for a shortcut: its target is scanned or loaded.
            char target[260];
            if (ResolveShortcut(0, CString(full), target) != 0)
                continue;
            if (fs::is_directory(target, sec))
                ScanFolder(CString(target), depth + 1, visited);
            else if (fs::is_regular_file(target, sec) && EndsWithNoCase(target, ".8bf"))
                m_modules->LoadModule(CString(target));
            continue;
        }
        if (e.is_directory(sec)) {
            ScanFolder(CString(full), depth + 1, visited);
            continue;
        }
        if (EndsWithNoCase(name, ".8bf"))
            m_modules->LoadModule(CString(full));
    }
}

void CPluginManager::RebuildCategories()
{
    m_categories.clear();
    m_categoryCount = 0;
    for (int i = 0; i < m_modules->GetSize(); ++i) {
        const CString& category = m_modules->GetAt(i)->GetCategory();
        auto it = m_categories.begin();
        for (; it != m_categories.end(); ++it) {
            const int c = Compare(category, *it);
            if (c == 0)
                break;
            if (c < 0) {
                m_categories.insert(it, category);
                ++m_categoryCount;
                break;
            }
        }
        if (it == m_categories.end()) {
            m_categories.push_back(category);
            ++m_categoryCount;
        }
    }
    // The two fixed categories go in after the loop, so they stand in front however they compare
    // with the others. Inserting the second and then the first leaves the first at index 0. They
    // are not checked against the modules' categories, so an equal name would be listed twice.
    m_categories.insert(m_categories.begin(), m_secondCategory);
    m_categories.insert(m_categories.begin(), m_firstCategory);
    m_categoryCount += 2;
}

void CPluginManager::InstallCallbacks(uintptr_t window)
{
    PluginModuleList::InstallHostSuites(window);
}

// Entries past the cap stay loaded and FindPlugin still reaches them, but they get no menu item
// and GetPlugin returns null for their index.
int CPluginManager::GetPluginCount() const
{
    return std::min(m_modules->GetSize(), kMaxPluginCommands);
}

CAdobePlugin* CPluginManager::GetPlugin(int index) const
{
    return index >= 0 && index < GetPluginCount() ? m_modules->GetAt(index) : nullptr;
}

// When several entries share category and name, the first one loaded wins.
CAdobePlugin* CPluginManager::FindPlugin(const CString& category, const CString& name) const
{
    for (int i = 0; i < m_modules->GetSize(); ++i) {
        CAdobePlugin* e = m_modules->GetAt(i);
        if (Compare(e->GetCategory(), category) == 0 && Compare(e->GetName(), name) == 0)
            return e;
    }
    return nullptr;
}

void CPluginManager::SetPluginImageMode(CAdobePlugin* entry, int mode) const
{
    if (entry)
        entry->SetImageMode(mode);
}

void CPluginManager::SetPluginBackground(CAdobePlugin* entry, COLORREF colour) const
{
    if (entry)
        entry->SetBackgroundColour(colour);
}

void CPluginManager::BuildMenu(CPluginMenu& menu, int position, int baseId) const
{
    for (int i = 0; i < GetPluginCount(); ++i)
        AddMenuItem(m_modules->GetAt(i), menu, position, baseId + i);
}

// Keeps categories and the names within them in byte order by inserting each entry at its place,
// so entries may be added in any order. The id is the caller's and does not depend on where the
// item lands.
void CPluginManager::AddMenuItem(const CAdobePlugin* entry, CPluginMenu& menu, int position, int id) const
{
    if (!entry)
        return;
    if (!menu.GetSubMenu(position))
        menu.MakePopup(position);
    CPluginMenu* plugins = menu.GetSubMenu(position);
    if (!plugins)
        return;
    CPluginMenu* category = nullptr;
    const int count = plugins->GetItemCount();
    int i = 0;
    for (; i < count; ++i) {
        const CString text = plugins->GetItemText(i);
        const int c = Compare(entry->GetCategory(), text);
        if (c == 0) {
            // A plain item with the category's text has no popup, so this gives null and the entry
            // is left out below.
            category = plugins->GetSubMenu(i);
            break;
        }
        // The first larger text marks the place: with "Blur" and "Sharpen" present, "Noise" is
        // inserted at 1.
        if (c < 0) {
            category = plugins->InsertPopup(i, entry->GetCategory());
            break;
        }
    }
    if (i == count)
        category = plugins->InsertPopup(count, entry->GetCategory());
    if (!category)
        return;
    const int items = category->GetItemCount();
    int at = 0;
    // The search stops at an equal name too, so a second entry of the same name goes above the
    // first.
    while (at < items && Compare(category->GetItemText(at), entry->GetName()) < 0)
        ++at;
    category->InsertCommand(at, UINT(id), entry->GetName());
}

int CPluginManager::RunPlugin(CAdobePlugin* entry, BITMAPINFOHEADER* dib, bool repeat) const
{
    if (!entry || !dib)
        return 1;
    // A DIB with a negative height is stored top-down; the rectangle needs the plain row count, so
    // -600 becomes 600.
    const int h = dib->biHeight < 0 ? -dib->biHeight : dib->biHeight;
    const RECT whole{0, 0, dib->biWidth, h};
    return RunPluginInRect(entry, dib, repeat, whole, nullptr);
}

// The rectangle is passed on as given, without clipping to the picture. A null entry or picture
// gives 1 and starts nothing.
int CPluginManager::RunPluginInRect(CAdobePlugin* entry, BITMAPINFOHEADER* dib, bool repeat, const RECT& rect,
                                    const BYTE* mask) const
{
    if (!entry || !dib)
        return 1;
    // The message is set on the class, not the entry, so it is set again before each run.
    CAdobePlugin::SetProgressMessage(m_progressMessage);
    entry->SetDIB(dib);
    entry->SetFilterRect(rect.left, rect.top, rect.right, rect.bottom);
    entry->SetMask(mask);
    return repeat ? entry->Run() : entry->RunWithDialog();
}
