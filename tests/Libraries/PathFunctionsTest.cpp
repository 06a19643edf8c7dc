/*
 * Pins down how paths are split, joined and given a new extension, then how file names behave
 * against a real disk. The first part is plain text work driven by tables, and the paths in it
 * need not exist. The rule that surprises most is that an extension starts at the last dot of the
 * whole path, even one in a folder's name. The disk tests run in a folder of their own and steer
 * the code through environment variables, which are process-wide.
 */
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "Libraries/General/FileName.h"
#include "Libraries/General/PathFunctions.h"

TEST(PathFunctions, SplitsAtTheLastSeparator)
{
    // The folder normally loses its last separator, as "/a/b.txt" gives "/a", but the root keeps
    // it. The title is the file name up to its last dot, so "a.b.c" gives "a.b".
    const struct {
        const char* path;
        const char* fileName;
        const char* folder;
        const char* title;
        const char* extension;
    } cases[] = {
        {"/a/b.txt", "b.txt", "/a", "b", "txt"},
        {"/b.txt", "b.txt", "/", "b", "txt"},
        {"a:readme", "a:readme", "", "", ""},            // ':' is an ordinary character
        {"dir/", "", "dir/", "", ""},                    // no file name: the folder itself
        {"readme", "readme", "", "", ""},
        {"/x/readme", "readme", "/x", "", ""},           // no dot in the file name: no title
        {"a.b.c", "a.b.c", "", "a.b", "c"},
        {"/my.dir/readme", "readme", "/my.dir", "", "dir/readme"},  // the whole path is searched
        {"/", "", "/", "", ""},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PathGetFileName(c.path), c.fileName) << c.path;
        EXPECT_EQ(PathGetFolder(c.path), c.folder) << c.path;
        EXPECT_EQ(PathGetTitle(c.path), c.title) << c.path;
        EXPECT_EQ(PathGetExtension(c.path), c.extension) << c.path;
    }
}

TEST(PathFunctions, JoinsFolderNameAndExtension)
{
    // Surplus separators before the name and surplus dots before the extension shrink to one, and
    // an extension of dots alone counts as empty. For "/my.dir", "readme" and "txt", the joined
    // "/my.dir/readme" is cut at its last dot to "/my", and then ".txt" is added.
    const struct {
        const char* folder;
        const char* name;
        const char* extension;
        const char* joined;
    } cases[] = {
        {"/", "//name", "..bmp", "/name.bmp"},
        {"", "n", nullptr, "n"},
        {nullptr, "n", nullptr, "n"},
        {"/a.old", nullptr, "", "/a"},          // an empty extension strips
        {"/a", "b", "txt", "/a/b.txt"},
        {"/a/", "b.png", "jpg", "/a/b.jpg"},
        {"/a", "b.png", nullptr, "/a/b.png"},   // a null extension leaves it
        {"/a", "b.png", "...", "/a/b"},
        {"/my.dir", "readme", "txt", "/my.txt"},  // the extension rule searches the whole path
        {nullptr, nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        char buffer[kPathJoinBufferSize];
        EXPECT_STREQ(PathJoin(buffer, c.folder, c.name, c.extension), c.joined);
        EXPECT_EQ(PathJoin(c.folder, c.name, c.extension), c.joined);
        EXPECT_EQ(CFileName(c.folder, c.name, c.extension), c.joined);
    }
}

TEST(PathFunctions, AJoinTooLongForTheBufferGivesAnEmptyPath)
{
    // With a buffer of N bytes, N-3 folder characters, a separator and "ab" make N, leaving no
    // room for the terminator. With "a" they make N-1 and fit exactly. A path that is too long is
    // dropped whole, not cut.
    const std::string folder(kPathJoinBufferSize - 3, 'f');
    char buffer[kPathJoinBufferSize];
    EXPECT_STREQ(PathJoin(buffer, folder.c_str(), "ab", nullptr), "");
    EXPECT_EQ(std::string(PathJoin(buffer, folder.c_str(), "a", nullptr)).size(), size_t(kPathJoinBufferSize - 1));
}

TEST(FileName, SetExtension)
{
    // Null strips the extension here just as an empty string does, whereas in a join null leaves
    // it alone.
    const struct {
        const char* path;
        const char* extension;
        const char* result;
    } cases[] = {
        {"x.bmp", ".png", "x.png"},
        {"x.bmp", "png", "x.png"},
        {"x.bmp", nullptr, "x"},
        {"x.bmp", "", "x"},
        {"x", "png", "x.png"},
        {"/my.dir/readme", "txt", "/my.txt"},
    };
    for (const auto& c : cases) {
        CFileName name(c.path);
        name.SetExtension(c.extension);
        EXPECT_EQ(name, c.result) << c.path;
    }
}

TEST(FileName, ConstructorsKeepTheTextAsGiven)
{
    // Doubled and trailing separators survive construction; only joining tidies them.
    const CFileName original("/a//b/");
    EXPECT_EQ(CFileName(&original), "/a//b/");
    EXPECT_EQ(CFileName(static_cast<const CFileName*>(nullptr)), "");
    EXPECT_EQ(CFileName(CString("rel/x.y")).GetTitle(), "x");
}

class FileNameOnDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "lumarbo-paths-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string dir_;
};

TEST_F(FileNameOnDisk, ExistsOnlyForNonEmptyFiles)
{
    // One byte is enough to count as existing, while a folder does not count, although it is
    // there.
    const std::string empty = dir_ + "/empty", full = dir_ + "/full";
    std::ofstream(empty).close();
    std::ofstream(full) << "x";
    EXPECT_FALSE(FileExistsNonEmpty(dir_.c_str()));
    EXPECT_FALSE(FileExistsNonEmpty(empty.c_str()));
    EXPECT_FALSE(FileExistsNonEmpty((dir_ + "/missing").c_str()));
    EXPECT_FALSE(FileExistsNonEmpty(nullptr));
    EXPECT_TRUE(CFileName(full.c_str()).Exists());
}

TEST_F(FileNameOnDisk, TempNamesAreFreshPrivateFilesThatStay)
{
    const char* oldTmp = std::getenv("TMPDIR");
    // The text is copied because setenv may invalidate the pointer from getenv. That pointer is
    // still good for telling an unset variable from an empty one.
    const std::string saved = oldTmp ? oldTmp : "";
    setenv("TMPDIR", dir_.c_str(), 1);
    const CFileName a = CFileName::TempFile(false);
    const CFileName b = CFileName::TempFile(true);
    // TMPDIR is put back before the first assertion, so a failure cannot leave it naming a folder
    // that TearDown deletes.
    if (oldTmp)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");

    ASSERT_FALSE(a.IsEmpty());
    EXPECT_NE(a, b);
    EXPECT_EQ(a.GetFolder(), dir_.c_str());
    EXPECT_EQ(a.GetFileName().Left(3), "Lum");
    for (const CFileName* name : {&a, &b}) {
        struct stat st;
        ASSERT_EQ(stat(*name, &st), 0) << name->GetString();  // the name is reserved by the file
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_size, 0);
    }
}

TEST_F(FileNameOnDisk, TempNameInAMissingFolderIsEmpty)
{
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string saved = oldTmp ? oldTmp : "";
    // No file can be created in a folder that does not exist. The earlier text "old" must then be
    // cleared, so that an empty name signals the failure.
    setenv("TMPDIR", (dir_ + "/none").c_str(), 1);
    CFileName name("old");
    name.MakeTempName(true);
    if (oldTmp)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
    EXPECT_EQ(name, "");
}

TEST_F(FileNameOnDisk, CurrentAndDataFolders)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(CFileName::CurrentDirectory(), cwd);

    setenv("LUMARBO_DATA_DIR", dir_.c_str(), 1);
    EXPECT_EQ(CFileName::WindowsDirectory(), dir_.c_str());
    // The variable is read at each call, so removing it changes the next answer. Only the last
    // part of that path is checked, since the rest depends on where the test program lies.
    unsetenv("LUMARBO_DATA_DIR");
    // Beside the running program: <prefix>/bin/x -> <prefix>/share/lumarbo.
    EXPECT_EQ(PathGetFileName(CFileName::WindowsDirectory()), "lumarbo");
}
