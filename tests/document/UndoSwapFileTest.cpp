// Swap files outlive only their process: what a killed instance left is
// removed at start-up, what a running one holds stays.
#include "document/UndoSwapFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "DocumentFixture.h"

namespace {

class UndoSwapFileTest : public DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        CUndoSwapFile::SetFolder(folder_ + "/swap");
    }
    void TearDown() override
    {
        CUndoSwapFile::SetFolder("");
        DocumentFixture::TearDown();
    }
};

TEST_F(UndoSwapFileTest, LeftoversOfKilledInstancesGoAtStartUp)
{
    CUndoSwapFile live;
    ASSERT_TRUE(live.Open());
    ASSERT_EQ(live.Append({1, 2, 3}), 0);
    const std::string folder = CUndoSwapFile::GetFolder();
    // A killed instance's file holds no lock; other names are not ours.
    const std::string dead = folder + "/VKPq1w2e3";
    const std::string foreign = folder + "/notes.txt";
    std::ofstream(dead) << "old step";
    std::ofstream(foreign) << "keep";

    CUndoSwapFile::RemoveLeftovers();
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_TRUE(std::filesystem::exists(foreign));
    ASSERT_TRUE(std::filesystem::exists(live.GetPath()));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(live.ReadFrom(0, bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
    // A file kept after trimming is still held.
    ASSERT_TRUE(live.KeepTail(1));
    CUndoSwapFile::RemoveLeftovers();
    EXPECT_TRUE(std::filesystem::exists(live.GetPath()));
}

TEST_F(UndoSwapFileTest, AFolderNameTakenByALinkIsNeverFollowed)
{
    // Another user's link where our folder would be, to a folder of files
    // that look like ours.
    const std::string victim = folder_ + "/victim";
    std::filesystem::create_directories(victim);
    const std::string file = victim + "/VKPq1w2e3";
    std::ofstream(file) << "not a step";
    std::filesystem::create_directory_symlink(victim, folder_ + "/swap");

    CUndoSwapFile::RemoveLeftovers();
    EXPECT_TRUE(std::filesystem::exists(file));
    CUndoSwapFile swap;
    ASSERT_TRUE(swap.Open());
    const std::string used = CUndoSwapFile::GetFolder();
    EXPECT_EQ(swap.GetPath().rfind(used + "/", 0), 0u);
    struct stat st {};
    ASSERT_EQ(::lstat(used.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(std::filesystem::canonical(used).parent_path(), std::filesystem::canonical(folder_));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(victim), std::filesystem::directory_iterator()), 1);
}

}  // namespace
