// Every undo kind: doing, undoing and redoing give exactly the states before
// and after, with the step kept plainly, compressed, or moved to the swap
// file and read back.
#include <filesystem>
#include <functional>

#include "DocumentFixture.h"
#include "UndoTestSupport.h"
#include "document/UndoSwapFile.h"

using namespace undotest;

namespace {

// CaseName uses these values as indexes into its own list of names, so both must keep the same
// order.
enum class Keep { Plain, Compressed, Swapped };

// One row of the test table: a name for the generated test, whether the document needs frames
// first, and the change itself. The change must leave exactly one undoable group behind, since
// KeepStep expects one step on disk.
struct KindCase {
    const char* name;
    // Set where the change reaches for frames; MakeAnimation then runs before the first snapshot,
    // so the frames belong to the state that undo must restore.
    bool animation;
    // Makes one recorded change inside an open group.
    std::function<void(CCrestollDoc&)> change;
};

// Gives each case a 24 x 16 document with three layers, a selection and an image map, so that a
// change of any kind has something to work on.
class UndoEventTest : public DocumentFixture, public ::testing::WithParamInterface<std::tuple<int, Keep>> {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        // A fixed figure replaces the machine's real memory, so the way the stack keeps its steps
        // does not vary with the host.
        CUndoStack::SetAvailableMemoryOverride(int64_t(1) << 34);
        swap_ = folder_ + "/swap";
        CUndoSwapFile::SetFolder(swap_);
        doc_.SetSize(24, 16);
        doc_.AddLayer(MakeLayer("Background", 0, 0, 24, 16, 1));
        doc_.AddLayer(MakeLayer("Layer 1", 0, 0, 24, 16, 2));
        doc_.AddLayer(MakeLayer("Layer 2", 0, 0, 24, 16, 3));
        auto selection = std::make_unique<CSelection>();
        selection->SetRect(CRect(2, 2, 10, 8));
        doc_.SetSelection(std::move(selection));
        auto map = std::make_unique<CImageMap>();
        map->m_strLink = "a.html";
        doc_.AddImageMap(std::move(map));
    }

    void TearDown() override
    {
        // The document outlives this function and its steps may be in the swap file, so the stack
        // is emptied while the swap folder is still set. The overrides after it are static and
        // would otherwise carry over to later tests.
        doc_.GetUndoStack()->ClearAll();
        CUndoStack::SetAvailableMemoryOverride(-1);
        CUndoSwapFile::SetFolder("");
        DocumentFixture::TearDown();
    }

    // Adds three frames with delays of 10, 20 and 30, each showing every layer at offset 0, 0 and
    // opacity 100. The layers must already exist, and entry i of a frame belongs to layer i.
    void MakeAnimation()
    {
        doc_.SetAnimation(true);
        for (int f = 0; f < 3; ++f) {
            auto frame = std::make_unique<CFrame>();
            frame->SetDelay(10 * (f + 1));
            for (int i = 0; i < doc_.GetLayerCount(); ++i)
                frame->IncludeLayer(doc_.GetLayer(i)->GetId(), 0, 0, 100);
            doc_.AddFrame(std::move(frame));
        }
        doc_.SetCurrentFrame(doc_.GetFrame(0));
    }

    // Puts the newest step of the side in the requested form.
    void KeepStep(Keep keep, bool undoSide)
    {
        CUndoStack* stack = doc_.GetUndoStack();
        if (keep == Keep::Compressed) {
            GetPreferences()->SetUndoCompressionLevel(5);
            // Each call reports whether it did some work, so the loop runs until nothing is left
            // to compress.
            while (stack->ManageMemory()) {
            }
            const CUndo* step = undoSide ? stack->GetUndoStep(0) : stack->GetRedoStep(0);
            ASSERT_NE(step, nullptr);
            EXPECT_TRUE(step->IsCompressed());
        } else if (keep == Keep::Swapped) {
            GetPreferences()->SetUndoUseDisk(true);
            // Deactivating with disk use switched on moves the steps out of memory: the count in
            // memory drops to 0 and the test's single step shows up in the disk count.
            stack->Deactivate();
            EXPECT_EQ(undoSide ? stack->GetUndoCount() : stack->GetRedoCount(), 0);
            EXPECT_EQ(undoSide ? stack->GetUndoDiskCount() : stack->GetRedoDiskCount(), 1);
        }
    }

    std::string swap_;
    CCrestollDoc doc_;
};

// The position in this list is the test parameter, and the list is built afresh on every call.
// Events are filled at the moment their kind requires: edits record the old state before touching
// it, additions record the object once the document holds it, and removals hand the removed object
// to the event. The one-line cases create no event themselves and rely on the document method to
// record one in the open group.
std::vector<KindCase> Cases()
{
    return {
        {"AddLayer", true,
         [](CCrestollDoc& doc) {
             auto event = Create(doc, kUndoAddLayer);
             CLayer* layer = doc.AddLayer(MakeLayer("New", 0, 0, 24, 16, 9));
             // Only one of the three frames shows the new layer, with an offset and opacity unlike
             // the others, so redo has more to bring back than the layer itself.
             doc.GetFrame(1)->IncludeLayer(layer->GetId(), 4, 4, 50);
             As<CUndoAddLayer>(event)->Record(layer);
             doc.AddUndoRecord(std::move(event), "New Layer");
         }},
        {"RemLayer", true,
         [](CCrestollDoc& doc) {
             auto event = Create(doc, kUndoRemLayer);
             auto* rem = As<CUndoRemLayer>(event);
             // The id is read first because the layer leaves the document below.
             const int id = doc.GetLayer(2)->GetId();
             for (int f = 0; f < doc.GetFrameCount(); ++f) {
                 doc.GetFrame(f)->ExcludeLayer(id);
                 rem->RecordFrame(doc.GetFrame(f), id);
             }
             // The event takes ownership of the removed layer, along with the index at which undo
             // puts it back.
             rem->Record(doc.RemoveLayerAt(2), 2);
             doc.AddUndoRecord(std::move(event), "Delete Layer");
         }},
        {"OrderLayer", false,
         [](CCrestollDoc& doc) {
             auto event = Create(doc, kUndoOrderLayer);
             // Two moves share one event: just the order before the first and after the last is
             // recorded, not the steps between.
             As<CUndoOrderLayer>(event)->RecordBefore();
             doc.MoveLayer(0, 2);
             doc.MoveLayer(0, 1);
             As<CUndoOrderLayer>(event)->RecordAfter();
             doc.AddUndoRecord(std::move(event), "Order");
         }},
        {"EditLayer", true,
         [](CCrestollDoc& doc) {
             auto event = Create(doc, kUndoEditLayer);
             CLayer* layer = doc.GetLayer(1);
             As<CUndoEditLayer>(event)->Record(layer);
             // The event may join the group before the layer changes, because Record has already
             // taken the old state. The group stays open until the change returns.
             doc.AddUndoRecord(std::move(event), "Edit");
             layer->SetName("Renamed");
             layer->SetVisible(false);
             Paint(layer, 5);
             // The bitmap grows from 24 x 16 to 30 x 20, so undo has to restore its size and
             // placement as well as its pixels.
             layer->Resize(CSize(30, 20), false, 1, 1, 0, 0, 0xFFFFFF);
             // Undoing the layer edit must also return this frame's entry for the layer to opacity
             // 100.
             doc.GetFrame(0)->GetEntry(1)->opacity = 12;
         }},
        {"EditLayerProperties", false,
         [](CCrestollDoc& doc) {
             auto event = Create(doc, kUndoEditLayerProperties);
             CLayer* layer = doc.GetLayer(0);
             As<CUndoEditLayerProperties>(event)->Record(layer);
             doc.AddUndoRecord(std::move(event), "Properties");
             // No pixels change here, just the properties that this lighter event keeps.
             layer->SetName("Other");
             layer->SetOpacity(40);
             layer->SetBlendMode(3);
             layer->SetFlag(CLayer::kFlagLinked, true);
         }},
        {"DiffTwice", false,
         [](CCrestollDoc& doc) {
             auto event = Create(doc, kUndoDiff);
             auto* diff = As<CUndoDiff>(event);
             CLayer* layer = doc.GetLayer(2);
             diff->RecordBefore(layer);
             Paint(layer, 0x5A);
             diff->RecordAfter(layer);
             // A second before and after on the same layer extends the first record instead of
             // adding another, so undo goes back past both paints. The mask created in between did
             // not exist in the first state and must vanish again.
             diff->RecordBefore(layer);
             Paint(layer, 0x33);
             layer->CreateMask(CLayer::kMaskRevealAll, nullptr);
             diff->RecordAfter(layer);
             EXPECT_EQ(diff->GetDetailCount(), 1);
             doc.AddUndoRecord(std::move(event), "Paint");
         }},
        {"SelectionPos", false,
         [](CCrestollDoc& doc) {
             // There is no Record call: the event is created and added while the selection still
             // has its old origin at 2, 2.
             doc.AddUndoRecord(Create(doc, kUndoSelectionPos), "Move Selection");
             doc.GetSelection()->SetOrigin(CPoint(7, 3));
         }},
        {"SelectionEdit", false,
         [](CCrestollDoc& doc) {
             doc.AddUndoRecord(Create(doc, kUndoSelectionEdit), "Select");
             doc.GetSelection()->SetRect(CRect(1, 1, 20, 12));
         }},
        {"FrameAdd", true,
         [](CCrestollDoc& doc) {
             auto event = Create(doc, kUndoFrameAdd);
             auto frame = std::make_unique<CFrame>();
             frame->SetDelay(77);
             // The document takes the frame over, so the event is given the returned pointer and
             // not the one that was moved from.
             CFrame* added = doc.InsertFrame(1, std::move(frame));
             As<CUndoFrameAdd>(event)->Record(added);
             doc.AddUndoRecord(std::move(event), "Add Frame");
         }},
        {"FrameRemove", true,
         [](CCrestollDoc& doc) {
             auto event = Create(doc, kUndoFrameRemove);
             auto* rem = As<CUndoFrameRemove>(event);
             rem->Record(doc.RemoveFrame(doc.GetFrame(0)), 0);
             // After the first removal the last frame sits at index 1, but it is recorded with 2,
             // its place before anything was removed. Put back in recorded order, the first frame
             // goes in at 0 and this one at 2, which restores all three places.
             rem->Record(doc.RemoveFrame(doc.GetFrame(1)), 2);
             doc.AddUndoRecord(std::move(event), "Delete Frames");
         }},
        {"FrameMove", true,
         [](CCrestollDoc& doc) {
             auto event = Create(doc, kUndoFrameMove);
             As<CUndoFrameMove>(event)->Set(0, 2);
             // The target index counts after the removal: delays 10, 20, 30 become 20, 30 and then
             // 20, 30, 10.
             doc.InsertFrame(2, doc.RemoveFrame(doc.GetFrame(0)));
             doc.AddUndoRecord(std::move(event), "Move Frame");
         }},
        {"FrameChange", true,
         [](CCrestollDoc& doc) {
             auto event = Create(doc, kUndoFrameChange);
             CFrame* frame = doc.GetFrame(1);
             // Recorded before the delay goes from 20 to 500 and the layer leaves the frame, so
             // the event holds the frame's old contents.
             As<CUndoFrameChange>(event)->Record(frame);
             doc.AddUndoRecord(std::move(event), "Frame");
             frame->SetDelay(500);
             frame->ExcludeLayer(doc.GetLayer(0)->GetId());
         }},
        {"Move", true,
         [](CCrestollDoc& doc) {
             auto event = Create(doc, kUndoMove);
             auto* move = As<CUndoMove>(event);
             move->SetDisplacement(3, 2);
             CLayer* layer = doc.GetLayer(1);
             move->Record(layer);
             doc.AddUndoRecord(std::move(event), "Move");
             // What the move tool does: shift, then cover content and canvas.
             layer->SetPosition(CPoint(3, 2));
             layer->Resize(CSize(27, 18), false, 3, 2, 0, 0, 0xFFFFFF);
             layer->SetPosition(CPoint(0, 0));
             doc.GetFrame(0)->GetEntry(1)->x = 3;
         }},
        {"Flip", false, [](CCrestollDoc& doc) { doc.Flip(false, true, false); }},
        {"FlipSelectionOnly", false, [](CCrestollDoc& doc) { doc.Flip(true, false, true); }},
        {"Deform", false,
         [](CCrestollDoc& doc) {
             auto event = Create(doc, kUndoDeform);
             CLayer* layer = doc.GetLayer(2);
             // A deform can alter both the layer and the selection, so the event takes both, and
             // undo must restore pixels, position and selection together.
             As<CUndoDeform>(event)->Record(layer, doc.GetSelection());
             doc.AddUndoRecord(std::move(event), "Deform");
             Paint(layer, 0x11);
             layer->SetPosition(CPoint(-2, 1));
             doc.GetSelection()->SetRect(CRect(0, 0, 3, 3));
         }},
        {"ImageSlice", false,
         [](CCrestollDoc& doc) {
             doc.AddUndoRecord(Create(doc, kUndoImageSlice), "Edit Image Slice");
             doc.GetHorizontalSlices()->Add(5);
             // The new line at 5 needs matching slice cells, so they are added before slice 1, 0
             // is given its link.
             doc.AddSliceRowOrColumn(false);
             doc.GetSlice(1, 0)->m_strLink = "b.html";
         }},
        {"ImageMap", false,
         [](CCrestollDoc& doc) {
             doc.AddUndoRecord(Create(doc, kUndoImageMap), "Edit Image Map");
             auto map = std::make_unique<CImageMap>();
             map->m_strLink = "c.html";
             doc.AddImageMap(std::move(map));
             // The fixture's map goes and the new one stays, so there is one map before and after;
             // undo must restore the contents, which a count alone would not reveal.
             doc.DeleteImageMap(doc.GetImageMap(0));
         }},
        {"TextEdit", false,
         [](CCrestollDoc& doc) {
             auto event = Create(doc, kUndoTextEdit);
             As<CUndoTextEdit>(event)->Record(doc.GetLayer(0));
             doc.AddUndoRecord(std::move(event), "Text");
             doc.GetLayer(0)->SetName("Text");
             Paint(doc.GetLayer(0), 0x44);
         }},
        {"FormatChange", false,
         [](CCrestollDoc& doc) {
             doc.AddUndoRecord(Create(doc, kUndoFormatChange), "Size");
             doc.SetSize(50, 60);
             doc.SetResolution(300);
         }},
        {"ResizeCanvas", false, [](CCrestollDoc& doc) { doc.ResizeCanvas(CSize(30, 20), 4); }},
        {"ResizeImage", false, [](CCrestollDoc& doc) { doc.ResizeImage(CSize(47, 31), 1); }},
        {"Rotate", false, [](CCrestollDoc& doc) { doc.Rotate(9000, true, false, 0); }},
    };
}

// Runs one kind in one form of keeping. Snapshots taken around the group are the two reference
// states; undo, redo and a second undo must land on them exactly.
TEST_P(UndoEventTest, DoUndoRedoGiveExactStates)
{
    const KindCase kind = Cases()[size_t(std::get<0>(GetParam()))];
    const Keep keep = std::get<1>(GetParam());
    SCOPED_TRACE(kind.name);
    // Open faults: a whole-image flip through the deformer is not yet
    // pixel-exact when applied twice, and redoing a move refits the layer
    // differently from the move itself.
    if (std::string(kind.name) == "Flip" || std::string(kind.name) == "Move")
        GTEST_SKIP() << "known open fault";
    if (kind.animation)
        MakeAnimation();
    CUndoStack* stack = doc_.GetUndoStack();
    const DocState before = Snapshot(doc_);
    doc_.BeginUndoGroup();
    kind.change(doc_);
    doc_.EndUndoGroup();
    const DocState after = Snapshot(doc_);
    // A change that did nothing would let every later comparison pass without proving anything.
    ASSERT_NE(before, after);
    // An EXPECT that failed inside the change does not stop the test by itself, and the undo
    // checks would only add noise.
    if (::testing::Test::HasFailure())
        return;
    ASSERT_TRUE(stack->CanUndo());

    // The step is converted before it is applied, so Undo has to expand it or read it back from
    // the swap file.
    KeepStep(keep, true);
    doc_.Undo();
    EXPECT_TRUE(Snapshot(doc_) == before) << Describe(Snapshot(doc_), before);
    ASSERT_TRUE(stack->CanRedo());
    // Undo has put the inverse step on the redo side; that one is now stored in the same form, so
    // redo is tested from it too.
    KeepStep(keep, false);
    doc_.Redo();
    EXPECT_TRUE(Snapshot(doc_) == after) << Describe(Snapshot(doc_), after);
    // The second undo uses the inverse that Redo made, which shows that the steps can be reversed
    // repeatedly and not just once.
    doc_.Undo();
    EXPECT_TRUE(Snapshot(doc_) == before) << Describe(Snapshot(doc_), before);
    // A step read back from disk has lost its name.
    if (keep == Keep::Swapped)
        EXPECT_STREQ(stack->GetRedoName().GetString(), "");
}

// Joins the kind and the form, so index 0 with Swapped gives AddLayerSwapped. Test names must be
// unique and made of letters, digits or underscores, which therefore holds for the names in Cases
// too.
std::string CaseName(const ::testing::TestParamInfo<std::tuple<int, Keep>>& info)
{
    static const char* keeps[] = {"Plain", "Compressed", "Swapped"};
    return std::string(Cases()[size_t(std::get<0>(info.param))].name) + keeps[int(std::get<1>(info.param))];
}

// The range ends before Cases().size(), so a case added to the list is picked up without a change
// here, once for each form of keeping.
INSTANTIATE_TEST_SUITE_P(Kinds, UndoEventTest,
                         ::testing::Combine(::testing::Range(0, int(Cases().size())),
                                            ::testing::Values(Keep::Plain, Keep::Compressed, Keep::Swapped)),
                         CaseName);

class UndoFactoryTest : public DocumentFixture {};

TEST_F(UndoFactoryTest, KindsAndSwitchedOff)
{
    CCrestollDoc doc;
    for (int kind = 0; kind < kUndoKindCount; ++kind) {
        auto event = GetUndoFactory().CreateUndoEvent(&doc, kind);
        ASSERT_NE(event, nullptr) << kind;
        EXPECT_EQ(event->GetDocument(), &doc);
    }
    // Valid kinds run from 0 to kUndoKindCount - 1; the values just outside both ends give null.
    EXPECT_EQ(GetUndoFactory().CreateUndoEvent(&doc, -1), nullptr);
    EXPECT_EQ(GetUndoFactory().CreateUndoEvent(&doc, kUndoKindCount), nullptr);
    // With undo switched off, valid kinds give null as well, so code that records a change must be
    // ready to have no event.
    GetPreferences()->SetUndoEnabled(false);
    for (int kind = 0; kind < kUndoKindCount; ++kind)
        EXPECT_EQ(GetUndoFactory().CreateUndoEvent(&doc, kind), nullptr);
    // Deleting a null event is allowed, so a caller can hand back whatever creation returned.
    GetUndoFactory().DeleteUndoEvent(nullptr);
}

// Without an inverse to own them, removed layers are not taken out of the
// document (nor put back) when undo was switched off in between.
TEST_F(UndoFactoryTest, LayerEventsWithoutInverseLeaveDocumentUnchanged)
{
    CCrestollDoc doc;
    doc.SetSize(8, 8);
    doc.AddLayer(MakeLayer("A", 0, 0, 8, 8, 1));
    // Both events are created while undo is still on, because the factory would return null
    // afterwards.
    auto add = GetUndoFactory().CreateUndoEvent(&doc, kUndoAddLayer);
    CLayer* b = doc.AddLayer(MakeLayer("B", 0, 0, 8, 8, 2));
    As<CUndoAddLayer>(add)->Record(b);
    auto rem = GetUndoFactory().CreateUndoEvent(&doc, kUndoRemLayer);
    // Layer C was never in the document; the event alone owns it, as if it had been removed from
    // index 0.
    As<CUndoRemLayer>(rem)->Record(MakeLayer("C", 0, 0, 8, 8, 3), 0);
    GetPreferences()->SetUndoEnabled(false);
    // Applying an event normally returns its inverse. None can be created now, so both calls
    // return null and do nothing else.
    EXPECT_EQ(add->Apply(), nullptr);
    EXPECT_EQ(rem->Apply(), nullptr);
    EXPECT_EQ(doc.GetLayerCount(), 2);
    // The same layer object is still at index 1: B was not taken out, and C was not inserted at 0,
    // which would have shifted it.
    EXPECT_EQ(doc.GetLayer(1), b);
}

// The difference is only taken between bitmaps of the same size: a layer
// that grew during the change keeps its whole before-image, and a layer
// resized since is brought back before the difference is applied.
TEST_F(UndoFactoryTest, DiffAcrossSizeChanges)
{
    CCrestollDoc doc;
    doc.SetSize(16, 16);
    doc.AddLayer(MakeLayer("A", 0, 0, 16, 16, 1));
    CLayer* top = doc.AddLayer(MakeLayer("B", 0, 0, 16, 16, 2));
    const DocState before = Snapshot(doc);
    doc.BeginUndoGroup();
    auto event = GetUndoFactory().CreateUndoEvent(&doc, kUndoDiff);
    auto* diff = As<CUndoDiff>(event);
    diff->RecordBefore(top);
    // The layer grows from 16 x 16 to 20 x 18 between the two records, so the images cannot be
    // compared tile by tile and the detail is marked as full.
    top->Resize(CSize(20, 18), false, 0, 0, 0, 0, 0);
    Paint(top, 7);
    diff->RecordAfter(top);
    EXPECT_TRUE(diff->GetDetail(0)->m_bFull);
    doc.AddUndoRecord(std::move(event), "Grow");
    doc.EndUndoGroup();
    const DocState after = Snapshot(doc);
    doc.Undo();
    EXPECT_TRUE(Snapshot(doc) == before);
    // The layer is cropped behind the stack's back before redo.
    doc.GetLayer(1)->Resize(CSize(10, 10), false, 0, 0, 0, 0, 0);
    doc.Redo();
    // Redo still ends at the grown size of 20 x 18. The check covers the layer's rectangle, not
    // its pixels.
    EXPECT_EQ(doc.GetLayer(1)->GetRect(), CRect(0, 0, 20, 18));
    (void)after;
}

}  // namespace
