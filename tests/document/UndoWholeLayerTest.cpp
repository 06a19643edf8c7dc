// Whole-layer changes recorded as pixel differences: tiles whose change is
// the same share their bytes, so an invert holds about one tile; changes
// that differ from tile to tile, or only in one tile, or tiles of another
// size at the right and bottom edges, still undo and redo to the exact
// states, kept plainly, compressed or in the swap file.
#include <functional>

#include "UndoKeepFixture.h"

using namespace undotest;

namespace {

class UndoWholeLayerTest : public UndoKeepFixture {
protected:
    void SetUp() override
    {
        UndoKeepFixture::SetUp();
        layer_ = doc_.AddLayer(MakeLayer("Photo", 0, 0, kWidth, kHeight, 3));
    }

    void KeepStep()
    {
        CUndoStack* stack = doc_.GetUndoStack();
        if (GetParam() == Keep::Compressed) {
            GetPreferences()->SetUndoCompressionLevel(5);
            while (stack->ManageMemory()) {
            }
        } else if (GetParam() == Keep::Swapped) {
            GetPreferences()->SetUndoUseDisk(true);
            stack->Deactivate();
            EXPECT_EQ(stack->GetUndoCount() + stack->GetRedoCount(), 0);
        }
    }

    // Each byte of the image goes through change(x, y, channel, value).
    void Change(const std::function<uint8_t(int, int, int, uint8_t)>& change)
    {
        LockedLTB* image = layer_->GetImage();
        const int stride = image->GetByteSize() / kHeight;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int c = 0; c < 4; ++c) {
                    uint8_t& b = image->pixels[y * stride + x * 4 + c];
                    b = change(x, y, c, b);
                }
    }
};

TEST_P(UndoWholeLayerTest, SameChangesShareTilesAndEveryChangeRoundTrips)
{
    const auto invert = [](int, int, int c, uint8_t v) { return c == 3 ? v : uint8_t(255 - v); };
    struct Case {
        const char* name;
        std::function<uint8_t(int, int, int, uint8_t)> change;
        int shareOf;  // the step holds under 1/shareOf of the layer (0: most of it)
    };
    const Case cases[] = {
        {"invert", invert, 20},
        {"invert and one pixel more in a middle tile",
         [&](int x, int y, int c, uint8_t v) { return uint8_t(invert(x, y, c, v) ^ (x == 500 && y == 300 ? 1 : 0)); },
         20},
        {"a different change in every other band of tiles",
         [](int, int y, int c, uint8_t v) { return uint8_t(v ^ (c == 0 ? (y / 64 % 2 ? 0x0F : 0xF0) : 0)); }, 5},
        {"a change that differs in every pixel",
         [](int x, int y, int c, uint8_t v) { return c == 3 ? v : uint8_t(v + x * 3 + y * 5 + c + 1); }, 0},
    };
    const int64_t layerBytes = layer_->GetImage()->GetByteSize();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const DocState before = Snapshot(doc_);
        doc_.BeginUndoGroup();
        auto event = Create(doc_, kUndoDiff);
        auto* diff = As<CUndoDiff>(event);
        diff->RecordBefore(layer_);
        Change(test.change);
        diff->RecordAfter(layer_);
        doc_.AddUndoRecord(std::move(event), "Negative");
        doc_.EndUndoGroup();
        const DocState after = Snapshot(doc_);
        ASSERT_NE(before, after);
        const int64_t held = int64_t(doc_.GetUndoStack()->GetUndoStep(0)->GetSize());
        if (test.shareOf > 0)
            EXPECT_LT(held, layerBytes / test.shareOf);
        else
            EXPECT_GT(held, layerBytes / 2);

        KeepStep();
        doc_.Undo();
        EXPECT_TRUE(Snapshot(doc_) == before) << Describe(Snapshot(doc_), before);
        KeepStep();
        doc_.Redo();
        EXPECT_TRUE(Snapshot(doc_) == after) << Describe(Snapshot(doc_), after);
        KeepStep();
        doc_.Undo();
        EXPECT_TRUE(Snapshot(doc_) == before) << Describe(Snapshot(doc_), before);
        doc_.GetUndoStack()->ClearAll();
        GetPreferences()->SetUndoCompressionLevel(0);
        GetPreferences()->SetUndoUseDisk(false);
    }
}

// A photo-sized step is compressed away from the window's thread: the idle
// call that starts it returns at once, the step stays usable meanwhile, and
// Undo or Redo of it does not wait for the compression.
class UndoCompressionUnderWayTest : public UndoWholeLayerTest {};

TEST_F(UndoCompressionUnderWayTest, StepUndoneWhileItsCompressionIsUnderWay)
{
    GetPreferences()->SetUndoCompressionLevel(5);
    CUndoStack* stack = doc_.GetUndoStack();
    const DocState before = Snapshot(doc_);
    doc_.BeginUndoGroup();
    auto event = Create(doc_, kUndoDiff);
    auto* diff = As<CUndoDiff>(event);
    diff->RecordBefore(layer_);
    Change([](int x, int y, int c, uint8_t v) { return c == 3 ? v : uint8_t(v + x * 3 + y * 5 + c + 1); });
    diff->RecordAfter(layer_);
    doc_.AddUndoRecord(std::move(event), "Gaussian Blur");
    doc_.EndUndoGroup();
    const DocState after = Snapshot(doc_);

    EXPECT_TRUE(stack->ManageMemory());
    EXPECT_FALSE(stack->GetUndoStep(0)->IsCompressed());
    doc_.Undo();
    EXPECT_TRUE(Snapshot(doc_) == before) << Describe(Snapshot(doc_), before);
    EXPECT_EQ(stack->GetRedoName(), CString("Gaussian Blur"));

    // The inverse step, compressed to the end, redoes; the next one is
    // dropped by a new edit while it is compressed.
    while (stack->ManageMemory()) {
    }
    ASSERT_EQ(stack->GetRedoCount(), 1);
    EXPECT_TRUE(stack->GetRedoStep(0)->IsCompressed());
    doc_.Redo();
    EXPECT_TRUE(Snapshot(doc_) == after) << Describe(Snapshot(doc_), after);
    EXPECT_TRUE(stack->ManageMemory());
    doc_.Undo();
    EXPECT_TRUE(Snapshot(doc_) == before) << Describe(Snapshot(doc_), before);
    EXPECT_TRUE(stack->ManageMemory());
    EXPECT_FALSE(stack->GetRedoStep(0)->IsCompressed());
    stack->ClearAll();
    EXPECT_FALSE(stack->ManageMemory());
    GetPreferences()->SetUndoCompressionLevel(0);
}

INSTANTIATE_TEST_SUITE_P(Keeps, UndoWholeLayerTest, ::testing::Values(Keep::Plain, Keep::Compressed, Keep::Swapped),
                         KeepName);

}  // namespace
