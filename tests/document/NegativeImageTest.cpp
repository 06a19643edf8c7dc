// Negative Image in one pass with its undo record: the same pixels as the
// layer's image operation, one named step that undoes and redoes exactly
// (alpha, mask and fully transparent pixels included), and nothing done
// where the one pass cannot run.
#include "DocumentFixture.h"
#include "UndoTestSupport.h"
#include "effects/core/ImageColourAdjustFilters.h"

using namespace undotest;

namespace {

class NegativeImageTest : public DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        GetPreferences()->SetUndoCompressionLevel(0);
        doc_.SetSize(300, 200);
    }
    void TearDown() override
    {
        doc_.GetUndoStack()->ClearAll();
        DocumentFixture::TearDown();
    }

    // Alpha 0, 128 and 255 in turn, over varied colours.
    CLayer* AddTransparentLayer()
    {
        CLayer* layer = doc_.AddLayer(MakeLayer("Layer", 0, 0, 300, 200, 4));
        LockedLTB* image = layer->GetImage();
        for (int64_t i = 3; i < image->GetByteSize(); i += 4)
            image->pixels[i] = uint8_t(i / 4 % 3 == 0 ? 0 : i / 4 % 3 == 1 ? 128 : 255);
        return layer;
    }

    CCrestollDoc doc_;
};

TEST_F(NegativeImageTest, GivesTheImageOperationsPixelsAsOneStepThatUndoesExactly)
{
    CLayer* layer = AddTransparentLayer();
    ASSERT_TRUE(layer->CreateMask(CLayer::kMaskRevealAll, nullptr));
    auto expected = CloneLayer(*layer);
    expected->GetImage()->ApplyImageOperation(0);

    const DocState before = Snapshot(doc_);
    ASSERT_TRUE(ApplyNegativeImage(&doc_, layer, "Negative"));
    EXPECT_EQ(Bytes(layer->GetImage()), Bytes(expected->GetImage()));
    EXPECT_EQ(doc_.GetUndoStack()->GetUndoCount(), 1);
    EXPECT_STREQ(doc_.GetUndoStack()->GetUndoName().GetString(), "Negative");
    const DocState after = Snapshot(doc_);

    doc_.Undo();
    EXPECT_TRUE(Snapshot(doc_) == before) << Describe(Snapshot(doc_), before);
    doc_.Redo();
    EXPECT_TRUE(Snapshot(doc_) == after) << Describe(Snapshot(doc_), after);
    GetPreferences()->SetUndoCompressionLevel(5);
    while (doc_.GetUndoStack()->ManageMemory()) {
    }
    doc_.Undo();
    EXPECT_TRUE(Snapshot(doc_) == before) << Describe(Snapshot(doc_), before);
}

TEST_F(NegativeImageTest, LeavesTheLayerAloneWhereOnePassCannotRun)
{
    CLayer* layer = AddTransparentLayer();
    const std::vector<uint8_t> pixels = Bytes(layer->GetImage());

    // Without undo the command inverts through the image operation.
    GetPreferences()->SetUndoEnabled(false);
    EXPECT_FALSE(ApplyNegativeImage(&doc_, layer, "Negative"));
    GetPreferences()->SetUndoEnabled(true);
    EXPECT_FALSE(ApplyNegativeImage(&doc_, nullptr, "Negative"));
    EXPECT_EQ(Bytes(layer->GetImage()), pixels);
    EXPECT_EQ(doc_.GetUndoStack()->GetUndoCount(), 0);
}

}  // namespace
