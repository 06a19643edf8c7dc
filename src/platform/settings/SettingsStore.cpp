/*
 * Keeps four settings trees, application and common for both user and machine, with one
 * registry-export file behind each. Reads go through Loaded, which reads the file on first use and
 * then answers from memory, so another process's changes show only after a reload. Writes go
 * through Modify, which reloads a file whose stamp has changed, applies the change and saves the
 * whole tree, or, while deferring, notes the change for one save in EndDeferring. Load, Loaded,
 * PrepareWrite, Save, Modify and Find take no lock themselves and count on the caller holding
 * mutex_.
 */
#include "platform/settings/SettingsStore.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <unordered_set>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/framework/SafeFile.h"

using RegistryFile::Key;
using RegistryFile::NamesEqual;
using RegistryFile::NormalizePath;
using RegistryFile::Section;
using RegistryFile::Value;

namespace {

// Both are relative to a registry hive, so user and machine roots share them; AbsoluteKeyPath puts
// the hive in front.
constexpr std::string_view kAppKey = "Software\\Tamsk\\Lumarbo\\6.0";
constexpr std::string_view kCommonKey = "Software\\Tamsk\\Common";

bool IsMachine(SettingsStore::Root root)
{
    return root == SettingsStore::Root::MachineApp || root == SettingsStore::Root::MachineCommon;
}

bool IsApp(SettingsStore::Root root)
{
    return root == SettingsStore::Root::UserApp || root == SettingsStore::Root::MachineApp;
}

// An empty HOME counts as unset and the password database is asked instead. The result is empty
// when neither knows a folder, which leaves the user roots without a path.
std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    struct passwd pw;
    struct passwd* result = nullptr;
    char buf[4096];
    // getpwuid_r can return 0 and still find no entry, so result is tested too. pw_dir points into
    // buf and is copied into the returned string before buf goes away.
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    return {};
}

// mkdir -p; the folders made get the given mode.
bool MakeFolders(const std::string& dir, mode_t mode)
{
    if (dir.empty())
        return false;
    struct stat st;
    if (stat(dir.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    size_t slash = dir.find_last_of('/');
    // Parents are made first, from the outermost missing one inwards. The recursion ends at a
    // folder that exists; slash > 0 keeps it from asking for "" above a top-level folder.
    if (slash != std::string::npos && slash > 0 && !MakeFolders(dir.substr(0, slash), mode))
        return false;
    // EEXIST covers another process making the folder between stat and mkdir. The mode is still
    // narrowed by the process's umask.
    return mkdir(dir.c_str(), mode) == 0 || errno == EEXIST;
}

std::vector<uint8_t> DwordBytes(uint32_t v)
{
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

}  // namespace

// Identifies one state of a file by device, inode, size and modification time to the nanosecond. A
// file swapped in by renaming normally has another inode, so it is noticed even at equal size and
// time. A default FileStamp stands for a file that is not there.
SettingsStore::FileStamp SettingsStore::StampOf(const struct stat& st)
{
    return {true, uint64_t(st.st_dev), uint64_t(st.st_ino), uint64_t(st.st_size),
            int64_t(st.st_mtim.tv_sec), int64_t(st.st_mtim.tv_nsec)};
}

SettingsStore& SettingsStore::Instance()
{
    static SettingsStore store;
    return store;
}

// Reads the environment again, so a test can point LUMARBO_SETTINGS_ROOT elsewhere and then call
// this. Trees in memory and unsaved deferred changes are dropped.
void SettingsStore::ResetForTests()
{
    SettingsStore& store = Instance();
    std::lock_guard lock(store.mutex_);
    store.ResetLocked();
}

SettingsStore::SettingsStore()
{
    ResetLocked();
}

void SettingsStore::ResetLocked()
{
    // The override wins over the usual folders and moves the machine files too: with /tmp/t the
    // user's application file is /tmp/t/user/Lumarbo-6.0.reg.
    if (const char* root = std::getenv("LUMARBO_SETTINGS_ROOT"); root && *root) {
        userDir_ = std::string(root) + "/user";
        machineDir_ = std::string(root) + "/machine";
    } else {
        const char* xdg = std::getenv("XDG_CONFIG_HOME");
        if (xdg && xdg[0] == '/') {   // relative values are to be ignored
            userDir_ = std::string(xdg) + "/Tamsk";
        } else {
            std::string home = HomeFolder();
            userDir_ = home.empty() ? std::string() : home + "/.config/Tamsk";
        }
        machineDir_ = "/etc/xdg/Tamsk";
    }
    // Root values double as indexes into roots_, so the four enumerators have to stay numbered 0
    // to 3.
    for (int i = 0; i < 4; ++i) {
        Root root = Root(i);
        const std::string& dir = IsMachine(root) ? machineDir_ : userDir_;
        roots_[i] = RootState{};
        // Without a folder the path stays empty. Load then leaves an empty tree, and PrepareWrite
        // refuses writes.
        if (!dir.empty())
            roots_[i].path = dir + (IsApp(root) ? "/Lumarbo-6.0.reg" : "/Common.reg");
    }
}

std::string_view SettingsStore::KeyPath(Root root)
{
    return IsApp(root) ? kAppKey : kCommonKey;
}

// Load and Save both use this text. If they differed, Parse would take the saved sections for
// another key's and skip them.
std::string SettingsStore::AbsoluteKeyPath(Root root)
{
    return std::string(IsMachine(root) ? "HKEY_LOCAL_MACHINE\\" : "HKEY_CURRENT_USER\\") +
           std::string(KeyPath(root));
}

// Matches the two keys exactly, apart from case and extra backslashes; a sub-key such as one
// ending in "6.0\Preferences" gives nullopt.
std::optional<SettingsStore::Root> SettingsStore::FindRoot(bool machine, std::string_view keyPath)
{
    std::string path = NormalizePath(keyPath);
    if (NamesEqual(path, kAppKey))
        return machine ? Root::MachineApp : Root::UserApp;
    if (NamesEqual(path, kCommonKey))
        return machine ? Root::MachineCommon : Root::UserCommon;
    return std::nullopt;
}

std::string SettingsStore::FilePath(Root root)
{
    std::lock_guard lock(mutex_);
    return roots_[int(root)].path;
}

// --- loading and saving ------------------------------------------------------

void SettingsStore::Load(Root root)
{
    RootState& state = roots_[int(root)];
    // Set before anything can fail, so an unreadable file is not tried again on each read. Reads
    // then see an empty tree, while unreadable holds back writes.
    state.loaded = true;
    state.unreadable = false;
    state.key = Key{};
    state.stamp = FileStamp{};
    if (state.path.empty())
        return;
    int fd = open(state.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Nothing stored yet (or a folder on the way is not a folder, which
        // makes every write fail later).
        state.unreadable = !(errno == ENOENT || errno == ENOTDIR);
        return;
    }
    struct stat st;
    // The size limit is checked before the buffer is sized, and folders and devices are turned
    // away.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              uint64_t(st.st_size) <= RegistryFile::kMaxFileBytes;
    std::string text;
    if (ok) {
        text.resize(size_t(st.st_size));
        size_t got = 0;
        // read may return less than asked for, or be interrupted by a signal. Ending short of the
        // size from fstat means the file shrank or failed meanwhile, and a partial text must not
        // be taken for the whole.
        while (got < text.size()) {
            ssize_t n = read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += size_t(n);
        }
        if (got < text.size())
            ok = false;
    }
    close(fd);
    if (!ok) {
        // Damaged beyond reading, or too large: keep it as it is.
        state.unreadable = true;
        return;
    }
    // The stamp comes from the open descriptor, not from the path. If the file is replaced during
    // the read, the next PrepareWrite therefore sees a difference.
    state.stamp = StampOf(st);
    state.key = RegistryFile::Parse(text, AbsoluteKeyPath(root));
}

SettingsStore::RootState& SettingsStore::Loaded(Root root)
{
    RootState& state = roots_[int(root)];
    if (!state.loaded)
        Load(root);
    return state;
}

// Brings the tree up to date before a change, so that saving it whole does not undo what another
// process wrote. A file that could not be read is tried again on each write; while that fails,
// false keeps Save from replacing it.
bool SettingsStore::PrepareWrite(Root root)
{
    RootState& state = roots_[int(root)];
    if (state.path.empty())
        return false;
    FileStamp now;
    struct stat st;
    if (stat(state.path.c_str(), &st) == 0)
        now = StampOf(st);
    if (!(now == state.stamp) || state.unreadable)
        Load(root);
    return !state.unreadable;
}

// Leaves state.key alone on failure; undoing the change is up to the caller, Modify with its
// backup and EndDeferring with Load.
bool SettingsStore::Save(RootState& state, Root root)
{
    std::string text = RegistryFile::Format(state.key, AbsoluteKeyPath(root));
    if (text.size() > RegistryFile::kMaxFileBytes)
        return false;   // it could not be read back
    size_t slash = state.path.find_last_of('/');
    std::string dir = state.path.substr(0, slash);
    // Machine settings are readable by other users, a user's own only by that user; the file modes
    // below follow the same split.
    if (!MakeFolders(dir, IsMachine(root) ? 0755 : 0700))
        return false;

    // A settings file never asks: a user's own file is replaced as it was.
    CSafeFile file;
    if (!file.Open(state.path.c_str(), 0, nullptr, IsMachine(root) ? 0644 : 0600) ||
        !file.Write(text.data(), text.size()) || !file.Commit())
        return false;
    // Takes the stamp of the file just written, or the next PrepareWrite would mistake it for
    // another process's and read it again.
    struct stat st;
    if (stat(state.path.c_str(), &st) == 0)
        state.stamp = StampOf(st);
    else
        state.stamp = FileStamp{};
    return true;
}

// Runs one change on a root's tree and gets it to the file. A change that reports Failed or
// Unchanged must leave the tree as it found it, since neither path restores the backup. It must
// also own what it uses, because it may be kept and run again in EndDeferring.
template <class Change>
bool SettingsStore::Modify(Root root, Change&& change)
{
    RootState& state = Loaded(root);
    // A root with deferred changes holds more than its file: it is not
    // re-read until they are written.
    if (state.deferred.empty() && !PrepareWrite(root))
        return false;
    if (deferring_ > 0) {
        // Applied to memory at once, so reads see deferred changes before they are saved. The call
        // has to come before the forward, which may move the change away.
        const Outcome outcome = change(state.key);
        if (outcome == Outcome::Changed)
            state.deferred.emplace_back(std::forward<Change>(change));
        return outcome != Outcome::Failed;
    }
    // A full copy, because a change such as RemoveSubtree cannot be reversed from its result.
    Key backup = state.key;
    Outcome outcome = change(state.key);
    if (outcome == Outcome::Failed)
        return false;
    // Leaves the file untouched, so its stamp stays the same for other processes as well.
    if (outcome == Outcome::Unchanged)
        return true;
    if (Save(state, root))
        return true;
    state.key = std::move(backup);
    return false;
}

void SettingsStore::BeginDeferring()
{
    std::lock_guard lock(mutex_);
    ++deferring_;
}

bool SettingsStore::EndDeferring()
{
    std::lock_guard lock(mutex_);
    // Calls nest: after two BeginDeferring calls the first end only lowers the count to 1, and the
    // second saves. An end without a beginning does nothing.
    if (deferring_ == 0 || --deferring_ > 0)
        return true;
    bool saved = true;
    for (int i = 0; i < 4; ++i) {
        RootState& state = roots_[i];
        if (state.deferred.empty())
            continue;
        // Emptied explicitly, as a moved-from vector has no guaranteed content and Modify reads
        // emptiness as "free to reload".
        const auto changes = std::move(state.deferred);
        state.deferred.clear();
        const FileStamp before = state.stamp;
        // Another process may have replaced the file meanwhile: its
        // settings stay, and the deferred changes are made on them again.
        if (!PrepareWrite(Root(i))) {
            Load(Root(i));
            saved = false;
            continue;
        }
        // An equal stamp means the tree was not reloaded and already holds the changes. After a
        // reload they are run again in their original order. Outcomes are not looked at: deleting
        // a value that the other process has already removed reports Failed, and the rest still
        // apply.
        if (!(state.stamp == before))
            for (const auto& change : changes)
                change(state.key);
        if (!Save(state, Root(i))) {
            // Dropped, as a failed write is: memory holds what the file holds.
            Load(Root(i));
            saved = false;
        }
    }
    return saved;
}

SettingsStore::DeferredSaves::DeferredSaves()
{
    Instance().BeginDeferring();
}

// The result of saving is lost here; code that needs it calls Finish before the scope ends. open_
// makes sure that the count is lowered once per object.
SettingsStore::DeferredSaves::~DeferredSaves()
{
    Finish();
}

bool SettingsStore::DeferredSaves::Finish()
{
    if (!open_)
        return true;
    open_ = false;
    return Instance().EndDeferring();
}

// --- sections ------------------------------------------------------------------

bool SettingsStore::SectionExists(Root root, std::string_view section)
{
    std::lock_guard lock(mutex_);
    std::string path = NormalizePath(section);
    // The key itself counts as existing even with no file behind it.
    if (path.empty())
        return true;
    return Loaded(root).key.HasSectionAtOrBelow(path);
}

bool SettingsStore::CreateSection(Root root, std::string_view section)
{
    std::lock_guard lock(mutex_);
    std::string path = NormalizePath(section);
    return Modify(root, [path](Key& key) {
        // A section that exists only through one below it also counts, so creating "Help" beside a
        // stored "Help\Websites" writes nothing.
        if (key.HasSectionAtOrBelow(path))
            return Outcome::Unchanged;
        key.AddSection(path);
        return Outcome::Changed;
    });
}

bool SettingsStore::DeleteSection(Root root, std::string_view section)
{
    std::lock_guard lock(mutex_);
    std::string path = NormalizePath(section);
    // An empty path would match every section and clear the whole root, so it is refused.
    if (path.empty())
        return false;
    return Modify(root, [path](Key& key) {
        return key.RemoveSubtree(path) == 0 ? Outcome::Failed : Outcome::Changed;
    });
}

std::optional<std::vector<std::string>> SettingsStore::EnumValues(Root root,
                                                                  std::string_view section)
{
    std::lock_guard lock(mutex_);
    std::string path = NormalizePath(section);
    const Key& key = Loaded(root).key;
    std::vector<std::string> names;
    if (const Section* s = key.FindSection(path)) {
        for (const Value& v : s->values)
            names.push_back(v.name);
        return names;
    }
    // A parent known only through its sub-sections exists but has no values: the list is empty,
    // whereas nullopt means there is no such section.
    if (key.HasSectionAtOrBelow(path))
        return names;
    return std::nullopt;
}

// Lists the direct children only, by scanning the sections, in stored order. Under "Help", the
// sections "Help\Web\A" and "Help\Web\B" leave "Web\A" and "Web\B", and both reduce to "Web",
// which is listed once in its first spelling.
std::optional<std::vector<std::string>> SettingsStore::EnumSubKeys(Root root,
                                                                   std::string_view section)
{
    std::lock_guard lock(mutex_);
    std::string path = NormalizePath(section);
    const Key& key = Loaded(root).key;
    bool exists = path.empty();
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;   // folded names already listed
    for (const Section& s : key.sections) {
        if (NamesEqual(s.path, path)) {
            exists = true;
            continue;
        }
        if (!RegistryFile::IsBelow(s.path, path))
            continue;
        exists = true;
        // Skips the parent and its backslash; sections below the key itself have no prefix to
        // skip.
        std::string_view rest = std::string_view(s.path).substr(path.empty() ? 0 : path.size() + 1);
        std::string_view child = rest.substr(0, rest.find('\\'));
        std::string folded(child);
        for (char& c : folded)
            c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
        if (seen.insert(std::move(folded)).second)
            names.emplace_back(child);
    }
    if (!exists)
        return std::nullopt;
    return names;
}

// --- values --------------------------------------------------------------------

const Value* SettingsStore::Find(Root root, std::string_view section, std::string_view name)
{
    const Section* s = Loaded(root).key.FindSection(NormalizePath(section));
    return s ? RegistryFile::FindValue(*s, name) : nullptr;
}

std::optional<uint32_t> SettingsStore::ReadDword(Root root, std::string_view section,
                                                 std::string_view name)
{
    std::lock_guard lock(mutex_);
    const Value* v = Find(root, section, name);
    // Types are not converted: a value stored as a string gives nullopt here. The size test guards
    // the four index accesses below, where 2a 01 00 00 gives 0x12a, or 298.
    if (!v || v->type != kTypeDword || v->data.size() != 4)
        return std::nullopt;
    return uint32_t(v->data[0]) | (uint32_t(v->data[1]) << 8) | (uint32_t(v->data[2]) << 16) |
           (uint32_t(v->data[3]) << 24);
}

std::optional<std::string> SettingsStore::ReadString(Root root, std::string_view section,
                                                     std::string_view name)
{
    std::lock_guard lock(mutex_);
    const Value* v = Find(root, section, name);
    if (!v || v->type != kTypeString)
        return std::nullopt;
    return std::string(v->data.begin(), v->data.end());
}

std::optional<std::vector<uint8_t>> SettingsStore::ReadBinary(Root root, std::string_view section,
                                                              std::string_view name)
{
    std::lock_guard lock(mutex_);
    const Value* v = Find(root, section, name);
    if (!v || v->type != kTypeBinary)
        return std::nullopt;
    return v->data;
}

std::optional<SettingsStore::ValueInfo> SettingsStore::QueryValue(Root root,
                                                                  std::string_view section,
                                                                  std::string_view name)
{
    std::lock_guard lock(mutex_);
    const Value* v = Find(root, section, name);
    if (!v)
        return std::nullopt;
    // Strings are stored without a terminator, but the reported size counts one: "abc" gives 4.
    // The count is in UTF-8 bytes, not characters.
    return ValueInfo{v->type, v->data.size() + (v->type == kTypeString ? 1 : 0)};
}

bool SettingsStore::WriteValue(Root root, std::string_view section, std::string_view name,
                               uint32_t type, std::vector<uint8_t> data)
{
    std::lock_guard lock(mutex_);
    std::string path = NormalizePath(section);
    // Kept by value: a deferred change may be made again later.
    return Modify(root, [path, name = std::string(name), type, data = std::move(data)](Key& key) {
        Section& s = key.AddSection(path);
        // Writing the same type and bytes again does not touch the file. A section just added by
        // the line above has no values, so it cannot end up here as Unchanged.
        if (const Value* v = s.Find(name); v && v->type == type && v->data == data)
            return Outcome::Unchanged;
        s.Set(Value{name, type, data});
        return Outcome::Changed;
    });
}

bool SettingsStore::WriteDword(Root root, std::string_view section, std::string_view name,
                               uint32_t value)
{
    return WriteValue(root, section, name, kTypeDword, DwordBytes(value));
}

bool SettingsStore::WriteString(Root root, std::string_view section, std::string_view name,
                                std::string_view text)
{
    // Cuts at the first zero character, so "ab\0cd" is stored as "ab"; without one, find gives
    // npos and the whole text stays.
    text = text.substr(0, text.find('\0'));
    // The same limit as in ParseData, which would drop a longer string on the next load.
    if (text.size() > kMaxValueBytes)
        return false;
    return WriteValue(root, section, name, kTypeString,
                      std::vector<uint8_t>(text.begin(), text.end()));
}

bool SettingsStore::WriteBinary(Root root, std::string_view section, std::string_view name,
                                const void* data, size_t size)
{
    // Null data is accepted only with size 0, which stores an empty value.
    if (size > kMaxValueBytes || (size > 0 && !data))
        return false;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    return WriteValue(root, section, name, kTypeBinary, std::vector<uint8_t>(p, p + size));
}

bool SettingsStore::DeleteValue(Root root, std::string_view section, std::string_view name)
{
    std::lock_guard lock(mutex_);
    std::string path = NormalizePath(section);
    return Modify(root, [path, name = std::string(name)](Key& key) {
        Section* s = key.FindSection(path);
        // A missing section or value makes the call return false. The section stays after losing
        // its last value, so SectionExists still finds it.
        return s && s->Remove(name) ? Outcome::Changed : Outcome::Failed;
    });
}
