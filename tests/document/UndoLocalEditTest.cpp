// Pixel differences of small edits on a layer larger than one difference
// tile: the step holds only the changed tiles, and doing, undoing and
// redoing still give the exact states, kept plainly, compressed or in the
// swap file, with the mask included and edits on the partial tiles at the
// right and bottom edges.
#include <filesystem>

#include "UndoKeepFixture.h"

using namespace undotest;

namespace {

class UndoLocalEditTest : public UndoKeepFixture {
protected:
    void SetUp() override
    {
        UndoKeepFixture::SetUp();
        doc_.AddLayer(MakeLayer("Back", 0, 0, kWidth, kHeight, 1));
        layer_ = doc_.AddLayer(MakeLayer("Top", 0, 0, kWidth, kHeight, 2));
        ASSERT_TRUE(layer_->CreateMask(CLayer::kMaskRevealAll, nullptr));
    }

    void KeepStep(bool undoSide)
    {
        CUndoStack* stack = doc_.GetUndoStack();
        if (GetParam() == Keep::Compressed) {
            GetPreferences()->SetUndoCompressionLevel(5);
            while (stack->ManageMemory()) {
            }
            const CUndo* step = undoSide ? stack->GetUndoStep(0) : stack->GetRedoStep(0);
            ASSERT_NE(step, nullptr);
            EXPECT_TRUE(step->IsCompressed());
        } else if (GetParam() == Keep::Swapped) {
            GetPreferences()->SetUndoUseDisk(true);
            stack->Deactivate();
            EXPECT_EQ(undoSide ? stack->GetUndoCount() : stack->GetRedoCount(), 0);
        }
    }

    // Flips bits of image (and mask) pixels in the rectangle.
    void Touch(const CRect& rect, uint8_t value, bool mask)
    {
        LockedLTB* image = layer_->GetImage();
        const int stride = image->GetByteSize() / kHeight;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                image->pixels[y * stride + x * 4 + (x % 3)] ^= value;
        if (mask) {
            LockedLTB* plane = layer_->GetMask();
            const int maskStride = plane->GetByteSize() / kHeight;
            for (int y = rect.top; y < rect.bottom; ++y)
                for (int x = rect.left; x < rect.right; ++x)
                    plane->pixels[y * maskStride + x] ^= value;
        }
    }
};

TEST_P(UndoLocalEditTest, SmallEditsHoldTheirTilesAndRoundTrip)
{
    struct Edit {
        const char* name;
        CRect rect;
        bool mask;
    };
    const Edit edits[] = {
        {"inside one tile", CRect(10, 10, 20, 20), false},
        {"across tile corners", CRect(60, 60, 70, 70), true},
        {"last column and row", CRect(kWidth - 3, kHeight - 2, kWidth, kHeight), true},
        {"one byte", CRect(128, 600, 129, 601), false},
    };
    const int64_t layerBytes = layer_->GetImage()->GetByteSize() + layer_->GetMask()->GetByteSize();
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        const DocState before = Snapshot(doc_);
        doc_.BeginUndoGroup();
        auto event = Create(doc_, kUndoDiff);
        auto* diff = As<CUndoDiff>(event);
        diff->RecordBefore(layer_);
        doc_.AddUndoRecord(std::move(event), "Paint");
        Touch(edit.rect, 0x5A, edit.mask);
        diff->RecordAfter(layer_);
        doc_.EndUndoGroup();
        const DocState after = Snapshot(doc_);
        ASSERT_NE(before, after);
        // Up to four tiles of each plane, far below the layer.
        EXPECT_LT(doc_.GetUndoStack()->GetUndoStep(0)->GetSize(), layerBytes / 16);

        KeepStep(true);
        doc_.Undo();
        EXPECT_TRUE(Snapshot(doc_) == before) << Describe(Snapshot(doc_), before);
        KeepStep(false);
        doc_.Redo();
        EXPECT_TRUE(Snapshot(doc_) == after) << Describe(Snapshot(doc_), after);
        doc_.Undo();
        EXPECT_TRUE(Snapshot(doc_) == before) << Describe(Snapshot(doc_), before);
        doc_.Redo();
        EXPECT_TRUE(Snapshot(doc_) == after) << Describe(Snapshot(doc_), after);
    }
}

// Recording the layer again within one event, after a small edit, still
// undoes to the state before the first change.
TEST_P(UndoLocalEditTest, RecordedTwiceUndoesToTheFirstState)
{
    const DocState before = Snapshot(doc_);
    doc_.BeginUndoGroup();
    auto event = Create(doc_, kUndoDiff);
    auto* diff = As<CUndoDiff>(event);
    diff->RecordBefore(layer_);
    Touch(CRect(5, 5, 9, 9), 0x11, true);
    diff->RecordAfter(layer_);
    diff->RecordBefore(layer_);
    Touch(CRect(900, 600, 1001, 650), 0x22, false);
    layer_->SetOpacity(40);
    diff->RecordAfter(layer_);
    doc_.AddUndoRecord(std::move(event), "Paint");
    doc_.EndUndoGroup();
    const DocState after = Snapshot(doc_);
    KeepStep(true);
    doc_.Undo();
    EXPECT_TRUE(Snapshot(doc_) == before) << Describe(Snapshot(doc_), before);
    KeepStep(false);
    doc_.Redo();
    EXPECT_TRUE(Snapshot(doc_) == after) << Describe(Snapshot(doc_), after);
}

INSTANTIATE_TEST_SUITE_P(Keeps, UndoLocalEditTest,
                         ::testing::Values(Keep::Plain, Keep::Compressed, Keep::Swapped), KeepName);

}  // namespace
