// The undo stack: groups and names, compression, the memory budget, swap
// files and what happens when they fail.
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>

#include "DocumentFixture.h"
#include "UndoTestSupport.h"
#include "document/UndoSwapFile.h"

using namespace undotest;

namespace {

class UndoStackTest : public DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        base_ = CUndoStack::s_totalSize;
        CUndoStack::SetAvailableMemoryOverride(int64_t(1) << 34);
        CUndoSwapFile::SetFolder(folder_ + "/swap");
        doc_ = std::make_unique<CCrestollDoc>();
        doc_->SetSize(64, 64);
        layer_ = doc_->AddLayer(MakeLayer("Background", 0, 0, 64, 64, 1));
        states_.push_back(Pixels());
    }

    void TearDown() override
    {
        doc_.reset();
        EXPECT_EQ(CUndoStack::s_totalSize, base_);
        CUndoStack::SetAvailableMemoryOverride(-1);
        CUndoSwapFile::SetFolder("");
        DocumentFixture::TearDown();
    }

    CUndoStack* Stack() const { return doc_->GetUndoStack(); }
    std::vector<uint8_t> Pixels() const { return Bytes(layer_->GetImage()); }

    // One painted step; the state after it is kept for comparison.
    void Edit(const char* name)
    {
        doc_->BeginUndoGroup();
        auto event = Create(*doc_, kUndoDiff);
        auto* diff = As<CUndoDiff>(event);
        diff->RecordBefore(layer_);
        doc_->AddUndoRecord(std::move(event), name);
        Paint(layer_, int(states_.size()) * 5);
        diff->RecordAfter(layer_);
        doc_->EndUndoGroup();
        states_.push_back(Pixels());
    }

    void Idle()
    {
        for (int i = 0; i < 1000 && Stack()->ManageMemory(); ++i) {
        }
        EXPECT_FALSE(Stack()->IsPending());
    }

    // A budget of 1% of what the steps hold: always exceeded.
    static void TinyBudget()
    {
        CUndoStack::SetAvailableMemoryOverride(0);
        GetPreferences()->SetUndoMemoryPercentage(1);
    }

    // Undoes every step left, checking each state on the way back.
    void ExpectUndoesInOrder(size_t steps)
    {
        for (size_t i = 0; i < steps; ++i) {
            ASSERT_TRUE(Stack()->CanUndo()) << i;
            doc_->Undo();
            EXPECT_TRUE(Pixels() == states_[states_.size() - 2 - i]) << i;
        }
        EXPECT_FALSE(Stack()->CanUndo());
    }

    std::vector<std::filesystem::path> SwapFiles() const
    {
        std::vector<std::filesystem::path> files;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(CUndoSwapFile::GetFolder(), ec))
            files.push_back(entry.path());
        return files;
    }

    uint64_t base_ = 0;
    std::unique_ptr<CCrestollDoc> doc_;
    CLayer* layer_ = nullptr;
    std::vector<std::vector<uint8_t>> states_;
};

TEST_F(UndoStackTest, CompressionCodesAndBudget)
{
    const int codes[][2] = {{0, 1}, {1, 3}, {5, 7}, {9, 11}, {10, 0}, {-1, 0}};
    for (const auto& c : codes)
        EXPECT_EQ(CUndoStack::CompressionCode(c[0]), c[1]) << c[0];

    const uint64_t gib = uint64_t(1) << 30;
    // Division first; 64 bits hold budgets beyond 4 GiB; the percentage is
    // taken as 1..100.
    EXPECT_EQ(CUndoStack::ComputeBudget(50, 1050, 50), 550u);
    EXPECT_EQ(CUndoStack::ComputeBudget(50, 16 * gib, 0), 50 * (16 * gib / 100));
    EXPECT_EQ(CUndoStack::ComputeBudget(0, 1000, 0), 10u);
    EXPECT_EQ(CUndoStack::ComputeBudget(4464, 1000, 0), 1000u);

    // A stored 70000 keeps its low 16 bits and budgets as 100%.
    AppKey().WriteDword("Preferences", "Undo memory percentage", 70000);
    GetPreferences()->LoadAll();
    EXPECT_EQ(GetPreferences()->GetUndoMemoryPercentage(), 4464);
    CUndoStack::SetAvailableMemoryOverride(8 * gib);
    EXPECT_EQ(CUndoStack::GetMemoryBudget(), 8 * gib / 100 * 100);
}

// An event that claims more than 4 GiB, as a few large layers' steps do.
class HugeEvent : public CUndoEvent {
public:
    using CUndoEvent::CUndoEvent;
    int64_t GetSize() const override { return int64_t(5) << 30; }
};

TEST_F(UndoStackTest, TotalSizeAndBudgetPastFourGiB)
{
    GetPreferences()->SetUndoCompressionLevel(0);
    const uint64_t gib = uint64_t(1) << 30;
    CUndoStack::SetAvailableMemoryOverride(int64_t(2 * gib));
    doc_->BeginUndoGroup();
    doc_->AddUndoRecord(std::make_unique<HugeEvent>(doc_.get()), "Huge");
    doc_->EndUndoGroup();
    ASSERT_EQ(Stack()->GetUndoStep(0)->GetSize(), 5 * gib);
    EXPECT_EQ(CUndoStack::s_totalSize, base_ + 5 * gib);
    // 50% of (available + held): a wrapped total would give far less.
    EXPECT_EQ(CUndoStack::GetMemoryBudget(), 50 * ((2 * gib + base_ + 5 * gib) / 100));
    Edit("Small");
    Idle();
    // Over the budget without disk: the older, huge step goes.
    EXPECT_EQ(Stack()->GetUndoCount(), 1);
    EXPECT_STREQ(Stack()->GetUndoName().GetString(), "Small");
    EXPECT_LT(CUndoStack::s_totalSize, base_ + gib);
}

TEST_F(UndoStackTest, GroupsNamesAndRedoClearing)
{
    // Empty groups, and groups while undo is off, leave nothing.
    doc_->BeginUndoGroup();
    doc_->EndUndoGroup();
    EXPECT_FALSE(Stack()->CanUndo());
    Stack()->BeginGroup();
    Stack()->AddEvent(Create(*doc_, kUndoSelectionPos), "Off");
    GetPreferences()->SetUndoEnabled(false);
    Stack()->EndGroup();
    EXPECT_FALSE(Stack()->CanUndo());
    GetPreferences()->SetUndoEnabled(true);

    // Nested groups make one step, named by the first non-empty name.
    doc_->BeginUndoGroup();
    doc_->BeginUndoGroup();
    doc_->AddUndoRecord(Create(*doc_, kUndoSelectionPos), "");
    doc_->EndUndoGroup();
    Edit("Paint");
    doc_->AddUndoRecord(Create(*doc_, kUndoSelectionPos), "Later");
    doc_->EndUndoGroup();
    EXPECT_EQ(Stack()->GetGroupNesting(), 0);
    ASSERT_EQ(Stack()->GetUndoCount(), 1);
    EXPECT_EQ(Stack()->GetUndoStep(0)->GetEventCount(), 3);
    EXPECT_STREQ(Stack()->GetUndoName().GetString(), "Paint");

    doc_->Undo();
    EXPECT_TRUE(Pixels() == states_[0]);
    EXPECT_STREQ(Stack()->GetRedoName().GetString(), "Paint");
    doc_->Redo();
    EXPECT_TRUE(Pixels() == states_[1]);
    doc_->Undo();
    // A new step throws the redo list away.
    Edit("Again");
    EXPECT_FALSE(Stack()->CanRedo());
    EXPECT_EQ(Stack()->GetUndoCount(), 1);

    // Switching undo off empties both lists at the next idle step.
    Edit("More");
    doc_->Undo();
    ASSERT_TRUE(Stack()->CanUndo() && Stack()->CanRedo());
    GetPreferences()->SetUndoEnabled(false);
    Idle();
    EXPECT_FALSE(Stack()->CanUndo() || Stack()->CanRedo());
}

TEST_F(UndoStackTest, CompressionFollowsTheLevel)
{
    GetPreferences()->SetUndoCompressionLevel(0);
    Edit("A");
    Idle();
    EXPECT_FALSE(Stack()->GetUndoStep(0)->IsCompressed());

    GetPreferences()->SetUndoCompressionLevel(9);
    Edit("B");
    const uint32_t plain = Stack()->GetUndoStep(0)->GetSize();
    // One step per idle call, the newest included.
    EXPECT_TRUE(Stack()->ManageMemory());
    EXPECT_TRUE(Stack()->GetUndoStep(0)->IsCompressed());
    Idle();
    EXPECT_TRUE(Stack()->GetUndoStep(1)->IsCompressed());
    EXPECT_LT(Stack()->GetUndoStep(0)->GetSize(), plain);
    EXPECT_STREQ(Stack()->GetUndoName().GetString(), "B");
    ExpectUndoesInOrder(2);
}

TEST_F(UndoStackTest, BudgetWithoutDiskKeepsNewestOfEachList)
{
    GetPreferences()->SetUndoCompressionLevel(0);
    for (const char* name : {"A", "B", "C", "D"})
        Edit(name);
    doc_->Undo();
    doc_->Undo();
    ASSERT_EQ(Stack()->GetRedoCount(), 2);
    TinyBudget();
    Idle();
    EXPECT_EQ(Stack()->GetUndoCount(), 1);
    EXPECT_EQ(Stack()->GetRedoCount(), 1);
    EXPECT_STREQ(Stack()->GetUndoName().GetString(), "B");
    EXPECT_STREQ(Stack()->GetRedoName().GetString(), "C");
    doc_->Undo();
    EXPECT_TRUE(Pixels() == states_[1]);
    EXPECT_FALSE(Stack()->CanUndo());
}

TEST_F(UndoStackTest, DiskStepsReadBackNewestFirstWithoutNames)
{
    GetPreferences()->SetUndoCompressionLevel(0);
    GetPreferences()->SetUndoUseDisk(true);
    for (const char* name : {"A", "B", "C", "D"})
        Edit(name);
    TinyBudget();
    Idle();
    EXPECT_EQ(Stack()->GetUndoCount(), 1);
    EXPECT_EQ(Stack()->GetUndoDiskCount(), 3);
    EXPECT_GT(Stack()->GetDiskBytes(), 0);
    for (const auto& file : SwapFiles())
        EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    EXPECT_STREQ(Stack()->GetUndoName().GetString(), "D");
    doc_->Undo();
    // The next one comes back from disk: no name, same pixels.
    EXPECT_STREQ(Stack()->GetUndoName().GetString(), "");
    EXPECT_EQ(Stack()->GetUndoDiskCount(), 2);
    // Undoing the rest reads them back one at a time.
    for (size_t i = 1; i < 4; ++i) {
        doc_->Undo();
        EXPECT_TRUE(Pixels() == states_[3 - i]) << i;
    }
    EXPECT_FALSE(Stack()->CanUndo());
    // Meanwhile the redo side went to disk under the same budget.
    EXPECT_GT(Stack()->GetRedoDiskCount(), 0);
    doc_->Redo();
    EXPECT_TRUE(Pixels() == states_[1]);
    Stack()->ClearAll();
    EXPECT_EQ(Stack()->GetDiskBytes(), 0);
    EXPECT_TRUE(SwapFiles().empty());
}

TEST_F(UndoStackTest, DeactivateMovesEveryStepToDisk)
{
    GetPreferences()->SetUndoCompressionLevel(0);
    for (const char* name : {"A", "B", "C"})
        Edit(name);
    doc_->Undo();
    Stack()->Deactivate();  // without disk use nothing moves
    EXPECT_EQ(Stack()->GetUndoCount(), 2);

    GetPreferences()->SetUndoUseDisk(true);
    Stack()->Deactivate();
    EXPECT_EQ(Stack()->GetUndoCount() + Stack()->GetRedoCount(), 0);
    EXPECT_EQ(Stack()->GetUndoDiskCount(), 2);
    EXPECT_EQ(Stack()->GetRedoDiskCount(), 1);
    EXPECT_EQ(CUndoStack::s_totalSize, base_);
    doc_->Redo();
    EXPECT_TRUE(Pixels() == states_[3]);
    ExpectUndoesInOrder(3);
}

// Over the disk size, the oldest steps on disk go first; a file trimmed
// below its newest step is emptied and deleted.
TEST_F(UndoStackTest, DiskSizeTrimsOldestSteps)
{
    GetPreferences()->SetUndoCompressionLevel(0);
    GetPreferences()->SetUndoUseDisk(true);
    for (const char* name : {"A", "B", "C", "D", "E", "F"})
        Edit(name);
    TinyBudget();
    Idle();
    ASSERT_EQ(Stack()->GetUndoDiskCount(), 5);
    const int64_t record = Stack()->GetDiskBytes() / 5;

    // Room for about three records: the two oldest are dropped, the rest
    // still undo in order from the shortened file.
    GetPreferences()->SetUndoDiskSize(int(record * 3 + record / 2));
    Edit("G");
    Idle();
    const int onDisk = Stack()->GetUndoDiskCount();
    EXPECT_GT(onDisk, 0);
    EXPECT_LT(onDisk, 6);
    EXPECT_LE(Stack()->GetDiskBytes(), record * 3 + record / 2);
    ExpectUndoesInOrder(size_t(onDisk + Stack()->GetUndoCount()));

    // Smaller than one step: nothing stays on disk.
    for (const char* name : {"H", "I", "J"})
        Edit(name);
    Idle();
    ASSERT_GT(Stack()->GetUndoDiskCount(), 0);
    GetPreferences()->SetUndoDiskSize(1);
    Edit("K");
    Idle();
    EXPECT_EQ(Stack()->GetUndoDiskCount(), 0);
    EXPECT_EQ(Stack()->GetDiskBytes(), 0);
    EXPECT_EQ(Stack()->GetUndoCount(), 1);
}

// Swap files that cannot be made, written or read: the stack stays usable,
// drops what it cannot keep and always finishes its idle step.
TEST_F(UndoStackTest, SwapFileFailures)
{
    GetPreferences()->SetUndoCompressionLevel(0);
    GetPreferences()->SetUndoUseDisk(true);
    TinyBudget();

    // No folder can be made under a plain file.
    std::ofstream(folder_ + "/plain") << "x";
    CUndoSwapFile::SetFolder(folder_ + "/plain/swap");
    for (const char* name : {"A", "B", "C"})
        Edit(name);
    Idle();
    EXPECT_TRUE(Stack()->IsDiskDisabled());
    EXPECT_EQ(Stack()->GetUndoCount(), 1);
    EXPECT_EQ(Stack()->GetUndoDiskCount(), 0);
    doc_->Undo();
    EXPECT_TRUE(Pixels() == states_[2]);
}

TEST_F(UndoStackTest, UnreadableSwapFileDropsItsSteps)
{
    GetPreferences()->SetUndoCompressionLevel(0);
    GetPreferences()->SetUndoUseDisk(true);
    for (const char* name : {"A", "B", "C"})
        Edit(name);
    TinyBudget();
    Idle();
    ASSERT_EQ(Stack()->GetUndoDiskCount(), 2);
    // Damage the records in place.
    for (const auto& file : SwapFiles()) {
        const auto size = std::filesystem::file_size(file);
        std::ofstream(file, std::ios::binary | std::ios::in) << std::string(size, '\xFF');
    }
    doc_->Undo();
    EXPECT_TRUE(Pixels() == states_[2]);
    doc_->Undo();  // the damaged step does nothing
    EXPECT_TRUE(Pixels() == states_[2]);
    EXPECT_FALSE(Stack()->CanUndo());
    EXPECT_EQ(Stack()->GetDiskBytes(), 0);
    EXPECT_FALSE(Stack()->IsPending());
    // Redo of the step that was in memory still works.
    doc_->Redo();
    EXPECT_TRUE(Pixels() == states_[3]);
}

// A full disk: writes fail part-way. The file size limit stands for it.
TEST_F(UndoStackTest, FullDiskKeepsStepsInMemory)
{
    GetPreferences()->SetUndoCompressionLevel(0);
    GetPreferences()->SetUndoUseDisk(true);
    for (const char* name : {"A", "B", "C", "D"})
        Edit(name);
    doc_->Undo();

    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto* previous = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Stack()->Deactivate();
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, previous);

    EXPECT_TRUE(Stack()->IsDiskDisabled());
    EXPECT_EQ(Stack()->GetUndoDiskCount() + Stack()->GetRedoDiskCount(), 0);
    // The step whose write failed is gone; the others stay in memory.
    EXPECT_EQ(Stack()->GetUndoCount(), 2);
    EXPECT_EQ(Stack()->GetRedoCount(), 1);
    EXPECT_TRUE(SwapFiles().empty());
    doc_->Redo();
    EXPECT_TRUE(Pixels() == states_[4]);
    ExpectUndoesInOrder(3);
}

}  // namespace
