// The plug-in modules that crashed the host program while it read them,
// kept in the user's settings with the file's size and time, so that the
// next starts skip them until the file changes.
#pragma once

#include <string>

class CPluginCrashList {
public:
    // True when the module is listed and its file is unchanged since; a
    // listed module whose file changed leaves the list.
    static bool IsListed(const std::string& path);
    static void Add(const std::string& path);
    static void Remove(const std::string& path);
};
