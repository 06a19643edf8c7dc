/*
 * Works on the path text held in the CString base. Splitting and joining are left to the
 * PathFunctions routines, and Set, MakeTempName and ResolvePath replace the whole text.
 * ResolvePath asks the registry on each call and keeps no folder between calls, so a changed
 * setting counts at once.
 */
#include "Libraries/General/FileName.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "Libraries/General/PathFunctions.h"
#include "Libraries/General/RegistryKey.h"
#include "Libraries/General/ResString.h"

namespace {

// Registry names of the folder variables.
const CResString g_strDirectoriesSection(6053);  // "Directories"

// The prefix of temporary files: the start of the application's name, as
// the platform's temporary-name service used it.
const char kTempPrefix[] = "Lum";

}  // namespace

CFileName CFileName::CurrentDirectory()
{
    std::string buffer(256, '\0');
    for (;;) {
        if (getcwd(buffer.data(), buffer.size()))
            return CFileName(buffer.c_str());
        // ERANGE means that the buffer was too small. It doubles from 256 bytes, and the last try
        // is made with 2 MiB, because a size of exactly 1 MiB still passes this test.
        if (errno != ERANGE || buffer.size() > (1u << 20))
            return CFileName();
        buffer.resize(buffer.size() * 2);
    }
}

CFileName CFileName::WindowsDirectory()
{
    return CFileName(GetInstallDataFolder());
}

CFileName CFileName::TempFile(bool keep)
{
    CFileName name;
    name.MakeTempName(keep);
    return name;
}

CString CFileName::GetFileName() const { return PathGetFileName(*this); }
CString CFileName::GetFolder() const { return PathGetFolder(*this); }
CString CFileName::GetTitle() const { return PathGetTitle(*this); }
CString CFileName::GetExtension() const { return PathGetExtension(*this); }

void CFileName::Set(const char* folder, const char* name, const char* extension)
{
    CString::operator=(PathJoin(folder, name, extension));
}

void CFileName::SetExtension(const char* extension)
{
    const int dot = ReverseFind('.');
    if (dot >= 0)
        Truncate(dot);
    // Both "bak" and ".bak" turn "a.txt" into "a.bak".
    if (extension && *extension) {
        if (*extension != '.')
            *this += '.';
        *this += extension;
    }
}

bool CFileName::Exists() const
{
    return FileExistsNonEmpty(*this);
}

void CFileName::MakeTempName(bool /*keep*/)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = tmp && *tmp ? tmp : "/tmp";
    // mkstemp needs the six X at the very end and overwrites them in place, hence a writable
    // string. The folder "/tmp" gives "/tmp/LumXXXXXX".
    std::string path = PathJoin(folder.c_str(), kTempPrefix, nullptr).GetStdString() + "XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) {
        Empty();
        return;
    }
    // Only the descriptor goes; the file itself stays and keeps the name taken.
    close(fd);
    CString::operator=(path);
}

bool CFileName::ResolvePath(const char* defaultVariable, const char* path)
{
    const std::string p = path ? path : "";
    if (!p.empty() && p[0] == kPathSeparator) {
        CString::operator=(p);
        return true;
    }

    std::string variable = defaultVariable ? defaultVariable : "";
    std::string rest = p;
    if (!p.empty() && p[0] == '%') {
        // For "%Data%/x.txt" second is 5, so variable becomes "Data" and rest "/x.txt", whose
        // leading '/' the join in Set skips. Without a second '%' the whole path stays in rest
        // under the default variable.
        const size_t second = p.find('%', 1);
        if (second != std::string::npos) {
            variable = p.substr(1, second - 1);
            rest = p.substr(second + 1);
        }
    }

    CString folder;
    CRegistryKey* key = GetRegistryKey(2);
    if (key && key->ReadString(g_strDirectoriesSection.GetText(), variable.c_str(), folder)) {
        Set(folder, rest.c_str(), nullptr);
        return true;
    }
    // Unresolved: the variable stays in front, so that the caller can tell
    // what was missing.
    CString::operator=("%" + variable + "%" + kPathSeparator + rest);
    return false;
}
