/*
 * Handles paths purely as text, except for FileExistsNonEmpty and GetInstallDataFolder, which ask
 * the system. The splitting functions share FileNameStart, apart from PathGetExtension, and both
 * PathJoin forms share Join, so a change to either helper reaches all its callers. Results are new
 * strings or go into the caller's buffer; no state is kept.
 */
#include "Libraries/General/PathFunctions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// A null path becomes an empty view, so the splitting functions return "" for it.
std::string_view View(const char* path)
{
    return path ? std::string_view(path) : std::string_view();
}

// Index where the file name starts.
size_t FileNameStart(std::string_view path)
{
    const size_t sep = path.rfind(kPathSeparator);
    return sep == std::string_view::npos ? 0 : sep + 1;
}

// Folder "/a/", name "/b.txt" and extension ".bak" give "/a/b.txt" after the first step, "/a/b"
// once the old extension is cut, and "/a/b.bak" at the end.
std::string Join(const char* folder, const char* name, const char* extension)
{
    std::string result = folder ? folder : "";
    if (name) {
        if (!result.empty() && result.back() != kPathSeparator)
            result += kPathSeparator;
        const char* rest = name;
        while (*rest == kPathSeparator)
            ++rest;
        result += rest;
    }
    if (extension) {
        const size_t dot = result.rfind('.');
        if (dot != std::string::npos)
            result.erase(dot);
        const char* rest = extension;
        while (*rest == '.')
            ++rest;
        if (*rest) {
            result += '.';
            result += rest;
        }
    }
    return result;
}

}  // namespace

CString PathGetFileName(const char* path)
{
    const std::string_view p = View(path);
    return CString(p.substr(FileNameStart(p)));
}

CString PathGetFolder(const char* path)
{
    const std::string_view p = View(path);
    const size_t start = FileNameStart(p);
    if (start == 0)
        return CString();                 // a bare file name
    if (start == p.size())
        return CString(p);                // no file name: the folder itself
    // For "/b.txt" start is 1, and the general case below would leave an empty text instead of
    // "/".
    if (start == 1)
        return CString(p.substr(0, 1));   // a file in the root keeps the root
    return CString(p.substr(0, start - 1));
}

CString PathGetTitle(const char* path)
{
    const std::string_view p = View(path);
    const std::string_view name = p.substr(FileNameStart(p));
    // The dot is sought in the file name alone, so one in a folder name does not count: "/a.d/b"
    // gives "", "x.tar.gz" gives "x.tar".
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return CString();
    return CString(name.substr(0, dot));
}

CString PathGetExtension(const char* path)
{
    const std::string_view p = View(path);
    const size_t dot = p.rfind('.');
    if (dot == std::string_view::npos)
        return CString();
    return CString(p.substr(dot + 1));
}

char* PathJoin(char* out, const char* folder, const char* name, const char* extension)
{
    const std::string result = Join(folder, name, extension);
    // The terminating zero needs a byte too: 4095 characters still fit, 4096 do not.
    if (result.size() >= size_t(kPathJoinBufferSize))
        out[0] = 0;
    else
        std::memcpy(out, result.c_str(), result.size() + 1);
    return out;
}

CString PathJoin(const char* folder, const char* name, const char* extension)
{
    return CString(Join(folder, name, extension));
}

bool FileExistsNonEmpty(const char* path)
{
    if (!path || !*path)
        return false;
    // stat follows symbolic links, so the target's type and size decide.
    struct stat st;
    if (stat(path, &st) != 0)
        return false;
    return !S_ISDIR(st.st_mode) && st.st_size > 0;
}

CString GetInstallDataFolder()
{
    if (const char* env = std::getenv("LUMARBO_DATA_DIR"); env && *env)
        return CString(env);
    std::string exe(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    if (n <= 0)
        return CString();
    // readlink returns the length and writes no terminating zero, so the string is cut to that
    // length.
    exe.resize(size_t(n));
    // <prefix>/bin/lumarbo -> <prefix>/share/lumarbo
    const CString binFolder = PathGetFolder(exe.c_str());
    // Each PathGetFolder call drops one level: "/usr/bin/lumarbo" becomes "/usr/bin", then "/usr",
    // and the result is "/usr/share/lumarbo".
    const CString prefix = PathGetFolder(binFolder);
    return PathJoin(prefix, "share/lumarbo", nullptr);
}
