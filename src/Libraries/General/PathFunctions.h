// Path names as plain text. The folder separator is '/', the extension
// separator '.'; ':' is an ordinary character (there are no drive letters).
// Nothing is normalised: separators, case and trailing separators stay as
// the caller wrote them.
#pragma once

#include "platform/framework/String.h"

constexpr char kPathSeparator = '/';
// Size of the buffer that PathJoin fills, terminating zero included.
constexpr int kPathJoinBufferSize = 4096;

// The text after the last '/'; the whole path when it has none.
CString PathGetFileName(const char* path);
// The path without its file name and the one separator before it, so
// "/a/b.txt" gives "/a". A path ending in '/' is returned whole, a bare file
// name gives "". The root stays: "/b.txt" gives "/".
CString PathGetFolder(const char* path);
// The file name up to its last '.'; "" when the file name has no '.'.
CString PathGetTitle(const char* path);
// The text after the last '.' of the whole path (not only of its file name);
// "" when the path has no '.'.
CString PathGetExtension(const char* path);

// Joins folder, name and extension (each may be null) into out, which holds
// kPathJoinBufferSize bytes, and returns out:
// - a '/' goes between a non-empty folder not ending in '/' and the name,
//   whose leading '/' are skipped;
// - an extension, even an empty one, first removes the result's extension
//   and its dot; its own leading dots are skipped and, when something is
//   left, '.' and the rest are appended. A null extension changes nothing.
// A result that would not fit leaves out empty, so that no cut path is ever
// opened in its place.
char* PathJoin(char* out, const char* folder, const char* name, const char* extension);
// The same join without a length limit.
CString PathJoin(const char* folder, const char* name, const char* extension);

// True when the path names something that is not a folder and holds more
// than 0 bytes: an empty file counts as missing.
bool FileExistsNonEmpty(const char* path);

// The program's installed data folder, which stands where the system folder
// of the platform was used: $LUMARBO_DATA_DIR when set, otherwise
// ../share/lumarbo beside the folder of the running program.
CString GetInstallDataFolder();
