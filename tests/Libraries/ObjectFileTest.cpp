/*
 * Saves small objects to files and loads them back, checking the exact bytes, the file mode and
 * what else is left in the folder. Each test works in its own folder, made before the test and
 * deleted after it, so a count of the folder's entries reveals stray files. One six-byte image
 * serves as the expected output of a save, as input for loads and as the old content that a save
 * replaces or must keep.
 */
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Libraries/General/FileName.h"
#include "Libraries/General/ObjectFile.h"
#include "TestObjects.h"

namespace {

class ObjectFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the real name over the six X's in place, so it needs a writable string,
        // and tmpl holds the finished path only after the call.
        std::string tmpl = (std::filesystem::temp_directory_path() / "lumarbo-objects-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    CFileName Path(const char* name) const { return CFileName(dir_.c_str(), name, nullptr); }
    static std::vector<BYTE> ReadAll(const char* path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
    }
    static void WriteAll(const char* path, const std::vector<BYTE>& bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    size_t EntriesInFolder() const
    {
        return size_t(std::distance(std::filesystem::directory_iterator(dir_), {}));
    }
    std::string dir_;
};

// The schema number in two bytes, low byte first, then the value in four: 0x2A is 42.
const std::vector<BYTE> kSchema1Value42 = {0x01, 0x00, 0x2A, 0x00, 0x00, 0x00};

}  // namespace

TEST_F(ObjectFileTest, WritesTheBinaryObjectForm)
{
    CTestSettingsV1 object;
    object.m_nValue = 42;
    const CFileName file = Path("BrushTips");
    ASSERT_TRUE(SaveObjectToFile(&object, file));
    EXPECT_EQ(ReadAll(file), kSchema1Value42);
    EXPECT_EQ(EntriesInFolder(), 1u);  // no temporary file left behind

    CTestVersioned versioned;
    versioned.m_nValue = 1;
    versioned.m_nExtra = 2;
    ASSERT_TRUE(SaveObjectToFile("BrushTips", nullptr, &versioned, file));
    EXPECT_EQ(ReadAll(file), (std::vector<BYTE>{0x02, 0x00, 1, 0, 0, 0, 2, 0, 0, 0}));
}

TEST_F(ObjectFileTest, LoadsMatchingSchemasAndRefusesOthers)
{
    const CFileName file = Path("obj");
    WriteAll(file, kSchema1Value42);

    CTestSettingsV1 same;
    EXPECT_TRUE(LoadObjectFromFile(&same, file));
    EXPECT_EQ(same.m_nValue, 42);

    // The file holds schema 1, which this class does not accept; the load reports that by
    // returning false.
    CTestSettingsV2 newer;
    EXPECT_FALSE(LoadObjectFromFile("BrushTips", nullptr, &newer, file));

    CTestVersioned versioned;
    EXPECT_TRUE(LoadObjectFromFile(&versioned, file));
    EXPECT_EQ(versioned.m_nLoadedSchema, 1u);
    EXPECT_EQ(versioned.m_nValue, 42);
}

TEST_F(ObjectFileTest, BadFilesGiveFalse)
{
    CTestSettingsV1 object;
    EXPECT_FALSE(LoadObjectFromFile(&object, Path("missing")));
    EXPECT_FALSE(LoadObjectFromFile(&object, CFileName(dir_.c_str())));  // a folder

    // Files that end at different stages: before the schema number, halfway through it, and after
    // two of the value's four bytes.
    const struct {
        const char* name;
        std::vector<BYTE> bytes;
    } bad[] = {
        {"empty", {}},
        {"half-schema", {0x01}},
        {"short-body", {0x01, 0x00, 0x2A, 0x00}},
    };
    for (const auto& b : bad) {
        WriteAll(Path(b.name), b.bytes);
        EXPECT_FALSE(LoadObjectFromFile(&object, Path(b.name))) << b.name;
    }
}

TEST_F(ObjectFileTest, AFailedSaveKeepsTheOldFile)
{
    const CFileName file = Path("keep");
    WriteAll(file, kSchema1Value42);

    // The exception raised while saving reaches the caller. By then the old file must be unchanged
    // and still the only entry in the folder.
    CTestFailing failing;
    EXPECT_THROW(SaveObjectToFile(&failing, file), CArchiveException);
    EXPECT_EQ(ReadAll(file), kSchema1Value42);
    EXPECT_EQ(EntriesInFolder(), 1u);

    CTestSettingsV1 object;
    EXPECT_FALSE(SaveObjectToFile(&object, Path("no-such-folder/file")));
}

TEST_F(ObjectFileTest, ReplacingKeepsTheFileMode)
{
    const CFileName file = Path("mode");
    WriteAll(file, kSchema1Value42);
    // 0640 differs from both 0600, the mode of a private temporary file, and the usual 0644, so
    // neither can pass for a kept mode.
    ASSERT_EQ(chmod(file, 0640), 0);
    CTestSettingsV1 object;
    ASSERT_TRUE(SaveObjectToFile(&object, file));
    struct stat st;
    ASSERT_EQ(stat(file, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // A new file gets the ordinary mode, not the private one of a temp file.
    const mode_t old = umask(022);
    // With 022 masked out, the ordinary 0666 becomes 0644. The mask belongs to the whole process,
    // hence the restore after the save.
    ASSERT_TRUE(SaveObjectToFile(&object, Path("fresh")));
    umask(old);
    ASSERT_EQ(stat(Path("fresh"), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}
