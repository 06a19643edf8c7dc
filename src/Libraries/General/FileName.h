// CFileName: the program's path string. It splits a path into folder, file
// name, title and extension, joins them again, makes temporary files and
// resolves folder variables (%Name% at the start of a path) through the
// "Directories" section of the machine's application settings.
#pragma once

#include "platform/framework/String.h"

class CFileName : public CString {
public:
    CFileName() = default;
    CFileName(const char* path) : CString(path ? path : "") {}
    CFileName(const CString& path) : CString(path) {}
    // A null pointer gives an empty name.
    explicit CFileName(const CFileName* other) : CString(other ? CString(*other) : CString()) {}
    CFileName(const char* folder, const char* name, const char* extension) { Set(folder, name, extension); }
    CFileName(const CFileName&) = default;
    CFileName& operator=(const CFileName&) = default;
    CFileName& operator=(const CString& path)
    {
        CString::operator=(path);
        return *this;
    }
    CFileName& operator=(const char* path)
    {
        CString::operator=(path);
        return *this;
    }
    virtual ~CFileName() = default;

    // The process's current folder; empty when it cannot be found.
    static CFileName CurrentDirectory();
    // The program's installed data folder (GetInstallDataFolder).
    static CFileName WindowsDirectory();
    // A new, empty temporary file (see MakeTempName).
    static CFileName TempFile(bool keep);

    CString GetFileName() const;
    CString GetFolder() const;
    CString GetTitle() const;
    CString GetExtension() const;

    // Replaces the name by the join of the three parts (PathJoin).
    void Set(const char* folder, const char* name, const char* extension);
    // Removes the extension (as GetExtension finds it) with its dot, then
    // appends the given one, with a '.' in front unless it has one. A null or
    // empty extension only removes.
    void SetExtension(const char* extension);
    // FileExistsNonEmpty of the name.
    bool Exists() const;

    // Creates a new empty file in the temporary folder ($TMPDIR, else /tmp)
    // with mkstemp (mode 0600) and takes its path. The file always stays, so
    // that nobody else can take the name before the caller opens it; the
    // caller removes it when done. keep is accepted for the callers that
    // wanted only the name: they reuse the file by opening it for writing.
    // An empty name when no file can be created.
    void MakeTempName(bool keep);

    // Turns a path that may start with a folder variable into a real path.
    // A path starting with '/' is kept as it is (true). Otherwise the
    // variable is the one between a leading '%' and the next '%' (the rest of
    // the path after it is joined on), or defaultVariable when the path has
    // none. Found in the "Directories" section of the machine's application
    // key: the name becomes folder + rest (true). Not found: the name becomes
    // "%variable%/rest" and the result is false; callers then choose a
    // fallback folder themselves.
    bool ResolvePath(const char* defaultVariable, const char* path);
};
