#include "Libraries/General/DllLoader.h"
#include "settings/SettingsTestSupport.h"

#include <dlfcn.h>

#include <cmath>
#include <string>

namespace {

// The C maths library, found by one of its symbols: a real shared object
// at an absolute path on every machine.
std::string MathLibraryPath()
{
    double (*fn)(double) = &::cos;
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(fn), &info) || !info.dli_fname)
        return std::string();
    return info.dli_fname;
}

class DllLoaderTest : public SettingsFolderTest {
protected:
    void SetUp() override
    {
        SettingsFolderTest::SetUp();
        path_ = MathLibraryPath();
        ASSERT_FALSE(path_.empty());
        ASSERT_EQ(path_[0], '/');
        size_t slash = path_.rfind('/');
        folder_ = path_.substr(0, slash);
        file_ = path_.substr(slash + 1);
    }

    std::optional<std::string> Misc(Root root, const char* name) { return Store().ReadString(root, "Misc", name); }

    std::string path_, folder_, file_;
};

}  // namespace

TEST_F(DllLoaderTest, AbsolutePathAndEntryPoints)
{
    CDllLoader loader(nullptr, path_.c_str());
    ASSERT_TRUE(loader.IsLoaded());
    EXPECT_EQ(std::string(loader.GetPath()), path_);
    EXPECT_NE(loader.GetProc("cos"), nullptr);
    EXPECT_EQ(loader.GetProc("no_such_entry_point"), nullptr);

    // Ordinals go through a table of names.
    EXPECT_EQ(loader.GetProcByOrdinal(1), nullptr);  // the library has no table
    static const DllOrdinalName table[] = {{1, "cos"}, {3, "sin"}, {0, nullptr}};
    loader.SetOrdinalNames(table);
    EXPECT_EQ(loader.GetProcByOrdinal(1), loader.GetProc("cos"));
    EXPECT_EQ(loader.GetProcByOrdinal(3), loader.GetProc("sin"));
    EXPECT_EQ(loader.GetProcByOrdinal(2), nullptr);

    EXPECT_TRUE(loader.Free());
    EXPECT_FALSE(loader.Free());
    EXPECT_EQ(loader.GetProc("cos"), nullptr);
    EXPECT_FALSE(loader.Load(nullptr, nullptr));
}

TEST_F(DllLoaderTest, BareNamesLiveInTheSharedFolderOnly)
{
    // A fresh installation writes the default folder back.
    CString fresh = GetSharedDllFolder();
    EXPECT_EQ(fresh[0], '/');
    EXPECT_TRUE(std::string(fresh).ends_with("/TamskDll"));
    EXPECT_EQ(Misc(Root::MachineApp, "Shared32DllDir"), std::string(fresh));

    // Not in the shared folder: not loaded, even though the system would
    // find the name on its search path.
    CDllLoader missing(nullptr, file_.c_str());
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_EQ(std::string(missing.GetPath()), std::string(fresh) + "/" + file_);

    ASSERT_TRUE(Store().WriteString(Root::MachineApp, "Misc", "Shared32DllDir", folder_ + "/"));
    CDllLoader found(nullptr, file_.c_str());
    EXPECT_TRUE(found.IsLoaded());
    EXPECT_EQ(std::string(found.GetPath()), path_);
}

TEST_F(DllLoaderTest, ValueNamesFromTheMachineKeys)
{
    ASSERT_TRUE(Store().WriteString(Root::MachineApp, "Misc", "Shared32DllDir", folder_));

    // Missing in both keys: the default is written to the common key.
    CDllLoader loader("Test Filter", file_.c_str());
    EXPECT_TRUE(loader.IsLoaded());
    EXPECT_EQ(Misc(Root::MachineCommon, "Test Filter"), file_);
    EXPECT_FALSE(Misc(Root::MachineApp, "Test Filter"));

    // The application key comes first.
    ASSERT_TRUE(Store().WriteString(Root::MachineApp, "Misc", "Test Filter", "/nonexistent/lib.so"));
    EXPECT_FALSE(loader.Load("Test Filter", file_.c_str()));
    EXPECT_FALSE(loader.IsLoaded());
    EXPECT_EQ(std::string(loader.GetPath()), "/nonexistent/lib.so");

    // No value and no default: nothing to load, nothing written.
    EXPECT_FALSE(loader.Load("Other Filter", nullptr));
    EXPECT_FALSE(Misc(Root::MachineCommon, "Other Filter"));
}

TEST(DllLoaderPaths, AppendPathPart)
{
    struct Case {
        const char* path;
        const char* part;
        const char* joined;
    };
    const Case cases[] = {
        {"", "a.so", "a.so"}, {"/usr/lib", "a.so", "/usr/lib/a.so"}, {"/usr/lib/", "a.so", "/usr/lib/a.so"}};
    for (const Case& c : cases) {
        CString path = c.path;
        AppendPathPart(path, c.part);
        EXPECT_EQ(path, c.joined);
    }
}
