#include "Libraries/General/DllLoader.h"

#include "Libraries/General/AssertException.h"
#include "platform/settings/SettingsStore.h"

#include <dlfcn.h>

#include <string>

namespace {

const char kMiscSection[] = "Misc";

// The machine keys name the code the program loads; users cannot write them
// (a failed write leaves the default in use).
bool ReadMachineString(SettingsStore::Root root, const char* name, CString& value)
{
    std::optional<std::string> text = SettingsStore::Instance().ReadString(root, kMiscSection, name);
    if (!text)
        return false;
    value = *text;
    return true;
}

void WriteMachineString(SettingsStore::Root root, const char* name, const char* value)
{
    SettingsStore::Instance().WriteString(root, kMiscSection, name, value);
}

// Stands for the system folder under which the maker's shared libraries
// lived: the folder this library was installed in.
CString SystemLibraryFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&SystemLibraryFolder), &info) && info.dli_fname) {
        std::string path = info.dli_fname;
        size_t slash = path.rfind('/');
        if (slash != std::string::npos && path[0] == '/')
            return CString(path.substr(0, slash == 0 ? 1 : slash));
    }
    return CString();
}

bool IsAbsolute(const CString& path)
{
    return path.GetLength() > 0 && path[0] == '/';
}

}  // namespace

void AppendPathPart(CString& path, const char* part)
{
    int length = path.GetLength();
    if (length > 0 && path[length - 1] != '/')
        path += '/';
    path += part;
}

CString GetSharedDllFolder()
{
    const char* valueName = LoadResStringShared(IDS_SHARED_DLL_DIR_VALUE);
    std::string name = valueName;  // the shared text changes on the next load
    CString folder;
    if (ReadMachineString(SettingsStore::Root::MachineApp, name.c_str(), folder))
        return folder;
    folder = SystemLibraryFolder();
    AppendPathPart(folder, LoadResStringShared(IDS_SHARED_DLL_FOLDER));
    WriteMachineString(SettingsStore::Root::MachineApp, name.c_str(), folder);
    return folder;
}

CDllLoader::CDllLoader(const char* valueName, const char* defaultName)
{
    if (valueName || defaultName)
        Load(valueName, defaultName);
}

CDllLoader::~CDllLoader()
{
    Free();
}

bool CDllLoader::Load(const char* valueName, const char* defaultName)
{
    Free();
    CString path;
    if (valueName) {
        if (!ReadMachineString(SettingsStore::Root::MachineApp, valueName, path) &&
            !ReadMachineString(SettingsStore::Root::MachineCommon, valueName, path)) {
            if (!defaultName)
                return false;
            WriteMachineString(SettingsStore::Root::MachineCommon, valueName, defaultName);
            path = defaultName;
        }
    } else {
        if (!defaultName)
            return false;
        path = defaultName;
    }

    // Never the system's search path (nor the current folder): a name that
    // is not absolute lives in the shared library folder.
    if (!IsAbsolute(path)) {
        CString full = GetSharedDllFolder();
        AppendPathPart(full, path);
        path = full;
    }
    m_strPath = path;
    if (!IsAbsolute(path))
        return false;  // the configured folder is no absolute path either

    m_hModule = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!m_hModule)
        dlerror();  // clear the pending error; the caller sees the null module
    return m_hModule != nullptr;
}

void* CDllLoader::GetProc(const char* name) const
{
    if (!m_hModule || !name)
        return nullptr;
    return dlsym(m_hModule, name);
}

void* CDllLoader::GetProcByOrdinal(WORD ordinal) const
{
    if (!m_hModule || ordinal == 0)
        return nullptr;
    const DllOrdinalName* table = m_pOrdinalNames;
    if (!table)
        table = static_cast<const DllOrdinalName*>(dlsym(m_hModule, "DllOrdinalNames"));
    if (!table)
        return nullptr;
    for (; table->ordinal != 0; ++table) {
        if (table->ordinal == ordinal)
            return table->name ? GetProc(table->name) : nullptr;
    }
    return nullptr;
}

bool CDllLoader::Free()
{
    if (!m_hModule)
        return false;
    dlclose(m_hModule);
    m_hModule = nullptr;
    return true;
}
