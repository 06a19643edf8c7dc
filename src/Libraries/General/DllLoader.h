// Loads a shared library at run time, by a path that the machine settings
// name or by a default file name. A name that is not an absolute path is
// placed in the shared library folder: the system's search path is never
// used, so only folders the machine settings configure can supply code.
#pragma once

#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"

// Shared objects have no ordinals: a library that is called by ordinal
// names its entry points in a table, ended by ordinal 0. The library may
// export it as `DllOrdinalNames`, or the caller may give one.
struct DllOrdinalName {
    WORD ordinal;
    const char* name;
};

class CDllLoader {
public:
    // Loads at once when either argument is given.
    explicit CDllLoader(const char* valueName = nullptr, const char* defaultName = nullptr);
    ~CDllLoader();

    CDllLoader(const CDllLoader&) = delete;
    CDllLoader& operator=(const CDllLoader&) = delete;

    // With a value name the path is that string value of the machine
    // application key's "Misc" section, else of the machine common key's;
    // when neither has it the default name is written to the common key and
    // used. Without a value name the default name is the path. True when a
    // library was loaded; the path tried stays in GetPath either way.
    bool Load(const char* valueName, const char* defaultName);
    // The entry point, null when nothing is loaded or the name is missing.
    void* GetProc(const char* name) const;
    void* GetProcByOrdinal(WORD ordinal) const;
    // Unloads; true when a library was loaded.
    bool Free();

    // The table GetProcByOrdinal uses instead of the library's own (null:
    // the library's). It must outlive the loader.
    void SetOrdinalNames(const DllOrdinalName* table) { m_pOrdinalNames = table; }

    const CString& GetPath() const { return m_strPath; }
    void* GetModule() const { return m_hModule; }
    bool IsLoaded() const { return m_hModule != nullptr; }

private:
    CString m_strPath;
    void* m_hModule = nullptr;
    const DllOrdinalName* m_pOrdinalNames = nullptr;
};

// The shared library folder: the machine application value
// "Shared32DllDir"; when missing, the system folder joined with "TamskDll",
// written back to that value.
CString GetSharedDllFolder();

// Appends a separator unless the path is empty or already ends with one,
// then the part.
void AppendPathPart(CString& path, const char* part);
