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

}  // namespace
