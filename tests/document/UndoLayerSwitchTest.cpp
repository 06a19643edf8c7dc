// Pixel edits on a transparent layer, then other layers made current before
// Undo and Redo. Making a layer current cuts the one left to its visible
// pixels and grows the new one with fresh ones, which replaces colours under
// transparent pixels; Undo and Redo still give every byte of the state they
// go to.
#include <cstring>

#include "DocumentFixture.h"
#include "UndoTestSupport.h"
#include "document/UndoSwapFile.h"

using namespace undotest;

namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 30;
// The opaque block the edits cut into.
const CRect kBlock(10, 10, 30, 20);

constexpr uint8_t kStripColour[4] = {0x78, 0x56, 0x34, 0};
// The bottom rows, fully transparent over a colour an earlier clear left.
const CRect kStrip(0, 25, kWidth, kHeight);

void SetPixels(CLayer& layer, const CRect& rect, const uint8_t (&pixel)[4])
{
    LockedLTB* image = layer.GetImage();
    const int stride = image->GetByteSize() / kHeight;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            std::memcpy(image->pixels + y * stride + x * 4, pixel, 4);
}

// Background, then a transparent layer holding only the block (and the
// strip), current.
void Build(CCrestollDoc& doc, bool strip)
{
    doc.SetSize(kWidth, kHeight);
    doc.AddLayer(MakeLayer("Background", 0, 0, kWidth, kHeight, 1));
    auto top = std::make_unique<CLayer>();
    top->SetName("Layer 1");
    ASSERT_TRUE(top->CreateBitmap(kWidth, kHeight, true));
    LockedLTB* image = top->GetImage();
    const int stride = image->GetByteSize() / kHeight;
    for (int y = kBlock.top; y < kBlock.bottom; ++y)
        for (int x = kBlock.left; x < kBlock.right; ++x) {
            uint8_t* p = image->pixels + y * stride + x * 4;
            p[0] = uint8_t(x * 5);
            p[1] = uint8_t(y * 3);
            p[2] = 0x20;
            p[3] = 255;
        }
    if (strip)
        SetPixels(*top, kStrip, kStripColour);
    CLayer* layer = doc.AddLayer(std::move(top));
    ASSERT_EQ(doc.GetCurrentLayer(), layer);
    ASSERT_EQ(layer->GetRect(), CRect(0, 0, kWidth, kHeight));
}

void Select(CCrestollDoc& doc, const CRect& rect)
{
    auto selection = std::make_unique<CSelection>();
    selection->SetRect(rect);
    doc.SetSelection(std::move(selection));
}

// The background made current, then the edited layer again.
void SwitchAwayAndBack(CCrestollDoc& doc)
{
    doc.SelectLayer(0);
    doc.SelectLayer(1);
}

enum class Keep { Plain, Compressed, Swapped };

class UndoLayerSwitchTest : public DocumentFixture, public ::testing::WithParamInterface<Keep> {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        CUndoStack::SetAvailableMemoryOverride(int64_t(1) << 34);
        CUndoSwapFile::SetFolder(folder_ + "/swap");
        GetPreferences()->SetUndoCompressionLevel(0);
    }

    void TearDown() override
    {
        CUndoStack::SetAvailableMemoryOverride(-1);
        CUndoSwapFile::SetFolder("");
        DocumentFixture::TearDown();
    }

    // The steps kept as the parameter says, so the kept pixels go through
    // their stored form too.
    void KeepSteps(CCrestollDoc& doc)
    {
        CUndoStack* stack = doc.GetUndoStack();
        if (GetParam() == Keep::Compressed) {
            GetPreferences()->SetUndoCompressionLevel(5);
            while (stack->ManageMemory()) {
            }
        } else if (GetParam() == Keep::Swapped) {
            GetPreferences()->SetUndoUseDisk(true);
            stack->Deactivate();
        }
    }
};

TEST_P(UndoLayerSwitchTest, PixelEditsUndoAndRedoExactlyAcrossLayerSwitches)
{
    struct Edit {
        const char* name;
        bool mask;
        bool strip;
        void (*apply)(CCrestollDoc& doc, CLayer& layer);
    };
    const Edit edits[] = {
        // Edit > Clear over the right of the block and beyond: alpha goes,
        // the block's colour stays under pixels that now hold nothing.
        {"clear", false, false,
         [](CCrestollDoc& doc, CLayer& layer) {
             layer.FillSelection(doc.GetSelection(), GetPreferences()->GetBackColour(), 0);
         }},
        // A brush stroke or a fill at part opacity, reaching past the block
        // into pixels that held nothing.
        {"paint", false, false,
         [](CCrestollDoc&, CLayer& layer) { SetPixels(layer, CRect(15, 2, 38, 12), {0x33, 0x66, 0xCC, 0x99}); }},
        // Paint over colour under transparent pixels: the redo needs it.
        {"paint over cleared", false, true,
         [](CCrestollDoc&, CLayer& layer) { SetPixels(layer, kStrip, {0x10, 0x20, 0x30, 0xFF}); }},
        // Clear while editing the mask: the mask shows all again there.
        {"clear mask", true, false,
         [](CCrestollDoc& doc, CLayer& layer) { layer.FillMask(doc.GetSelection(), 255); }},
        // Hiding pixels in the mask over colour under transparent ones.
        {"mask over cleared", true, true,
         [](CCrestollDoc&, CLayer& layer) {
             CSelection strip;
             strip.SetRect(kStrip);
             layer.FillMask(&strip, 0);
         }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        auto prepare = [&edit](CCrestollDoc& doc) {
            Build(doc, edit.strip);
            if (edit.mask) {
                Select(doc, CRect(5, 5, 35, 25));
                ASSERT_TRUE(doc.GetLayer(1)->CreateMask(CLayer::kMaskHideSelection, doc.GetSelection()));
            }
            Select(doc, CRect(20, 5, 36, 25));
        };
        CCrestollDoc doc;
        prepare(doc);
        CLayer* layer = doc.GetLayer(1);
        const DocState before = Snapshot(doc);
        // The state that making another layer current and this one again
        // leaves: colours under transparent pixels off the visible part go.
        DocState beforeSwitched;
        {
            CCrestollDoc copy;
            prepare(copy);
            SwitchAwayAndBack(copy);
            beforeSwitched = Snapshot(copy);
        }

        // As Edit > Clear records it.
        doc.BeginUndoGroup();
        auto event = Create(doc, kUndoDiff);
        auto* diff = As<CUndoDiff>(event);
        ASSERT_NE(diff, nullptr);
        diff->RecordBefore(layer);
        edit.apply(doc, *layer);
        diff->RecordAfter(layer);
        doc.AddUndoRecord(std::move(event), "Clear");
        doc.EndUndoGroup();
        const DocState after = Snapshot(doc);
        ASSERT_NE(before, after);
        SwitchAwayAndBack(doc);
        const DocState afterSwitched = Snapshot(doc);

        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            // Undone on the layer a switch has been through.
            KeepSteps(doc);
            doc.Undo();
            EXPECT_TRUE(Snapshot(doc) == before) << Describe(Snapshot(doc), before);
            // Redone while another layer is current.
            doc.SelectLayer(0);
            KeepSteps(doc);
            doc.Redo();
            doc.SelectLayer(1);
            EXPECT_TRUE(Snapshot(doc) == afterSwitched) << Describe(Snapshot(doc), afterSwitched);
            doc.SelectLayer(0);
            KeepSteps(doc);
            doc.Undo();
            doc.SelectLayer(1);
            EXPECT_TRUE(Snapshot(doc) == beforeSwitched) << Describe(Snapshot(doc), beforeSwitched);
            // Redone on the layer a switch has been through.
            KeepSteps(doc);
            doc.Redo();
            EXPECT_TRUE(Snapshot(doc) == after) << Describe(Snapshot(doc), after);
            SwitchAwayAndBack(doc);
        }
        doc.GetUndoStack()->ClearAll();
    }
}

std::string KeepName(const ::testing::TestParamInfo<Keep>& info)
{
    static const char* names[] = {"Plain", "Compressed", "Swapped"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Keeps, UndoLayerSwitchTest, ::testing::Values(Keep::Plain, Keep::Compressed, Keep::Swapped),
                         KeepName);

}  // namespace
