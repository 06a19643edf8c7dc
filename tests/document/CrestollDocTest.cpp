/*
 * Drives CCrestollDoc directly, with no window beyond a view that records hints, and checks what
 * the model does to its layers, frames, slices, image maps and selection. New pictures come by
 * three routes: pending parameters stored just before OnNewDocument, the new-image dialog when
 * none are pending, or a bitmap handed to NewFromBitmap. The pending parameters live outside the
 * document, so the tests share them and teardown resets them. Raw pointers kept after a unique_ptr
 * is passed on serve for identity checks, and for access while the object still has an owner.
 */
#include <gtest/gtest.h>

#include "DocumentFixture.h"
#include "document/AppServices.h"
#include "document/CrestollDoc.h"
#include "document/DocParams.h"
#include "document/ImageMap.h"
#include "document/ImageSlice.h"
#include "document/Layer.h"
#include "document/NewImageDialog.h"
#include "document/Slices.h"
#include "document/UpdateHints.h"
#include "raster/LockedLTB.h"
#include "raster/Selection.h"
#include "support/ScriptedModelHost.h"

namespace {

// Keeps the hints in order of arrival, so that a test can compare the latest one with what it has
// just sent.
class RecordingView : public CView {
public:
    void OnUpdate(CView*, LPARAM hint, CObject*) override { hints.push_back(DWORD(hint)); }
    std::vector<DWORD> hints;
};

class CrestollDocTest : public DocumentFixture {
protected:
    void TearDown() override
    {
        // A test that stops before OnNewDocument has used its parameters would otherwise hand them
        // to the next test.
        SetNewDocParams(CDocParams());
        DocumentFixture::TearDown();
    }

    // A new picture through the pending parameters.
    static std::unique_ptr<CCrestollDoc> NewDoc(int width, int height, int background, int animation = 0)
    {
        // The parameters must be stored before OnNewDocument runs, because that call takes no
        // arguments and picks them up itself.
        SetNewDocParams(CDocParams(1, width, height, 72, background, animation));
        auto doc = std::make_unique<CCrestollDoc>();
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function
        // returning a pointer cannot do.
        EXPECT_TRUE(doc->OnNewDocument());
        return doc;
    }

    // The layer has a name but no bitmap, which is enough for tests that look only at the layer
    // list and its bookkeeping.
    static std::unique_ptr<CLayer> Named(const char* name)
    {
        auto layer = std::make_unique<CLayer>();
        layer->SetName(name);
        return layer;
    }
};

// Takes coordinates relative to the layer's own top left corner, while GetPixel wants canvas
// coordinates. For a layer cropped to start at (4, 5), PixelAt(layer, 0, 0) reads canvas pixel (4,
// 5).
uint32_t PixelAt(const CLayer& layer, int x, int y)
{
    return layer.GetPixel(CPoint(layer.GetX() + x, layer.GetY() + y));
}

}  // namespace

TEST_F(CrestollDocTest, NewPictureOfEachBackgroundKind)
{
    // Three different channel values make a swapped channel visible. RGB puts red in the low byte,
    // so kind 1 must read back as 0xFF1E140A.
    GetPreferences()->SetBackColour(RGB(10, 20, 30));
    const struct {
        int kind;
        const char* name;
        bool transparent;
        uint32_t pixel;
    } cases[] = {
        {0, "Background", false, 0xFFFFFFFFu},
        {1, "Background", false, 0xFF000000u | RGB(10, 20, 30)},
        {2, "Layer 1", true, 0x00FFFFFFu},
    };
    for (const auto& c : cases) {
        auto doc = NewDoc(30, 20, c.kind);
        EXPECT_EQ(doc->GetSize(), CSize(30, 20));
        EXPECT_EQ(doc->GetResolution(), 72);
        EXPECT_EQ(doc->GetBackgroundKind(), c.kind);
        ASSERT_EQ(doc->GetLayerCount(), 1);
        CLayer* layer = doc->GetCurrentLayer();
        ASSERT_EQ(layer, doc->GetLayer(0));
        EXPECT_EQ(layer->GetName(), CString(c.name));
        EXPECT_EQ(layer->IsTransparent(), c.transparent);
        EXPECT_EQ(layer->GetSize(), CSize(30, 20));
        EXPECT_EQ(PixelAt(*layer, 5, 5), c.pixel) << c.kind;
        ASSERT_NE(doc->GetSelection(), nullptr);
        // Nothing is selected, over a canvas that selection changes work in.
        EXPECT_TRUE(doc->GetSelection()->IsEmpty());
        EXPECT_EQ(doc->GetSelection()->GetExtent(), CRect(0, 0, 30, 20));
        EXPECT_FALSE(doc->IsAnimation());
        EXPECT_EQ(doc->GetFrameCount(), 0);
        EXPECT_EQ(doc->GetNativeFormat(), 1);
        EXPECT_FALSE(doc->IsModified());
    }
    // The parameters are used once.
    CDocParams pending;
    GetNewDocParams(pending);
    EXPECT_EQ(pending.m_nSet, 0);
}

TEST_F(CrestollDocTest, NewAnimationHasOneFrame)
{
    auto doc = NewDoc(10, 10, 2, 1);
    EXPECT_TRUE(doc->IsAnimation());
    ASSERT_EQ(doc->GetFrameCount(), 1);
    CFrame* frame = doc->GetFrame(0);
    EXPECT_EQ(doc->GetCurrentFrame(), frame);
    EXPECT_EQ(frame->GetDelay(), 50);
    ASSERT_EQ(frame->GetEntryCount(), 1);
    const CFrameEntry* entry = frame->GetEntry(0);
    // A frame entry refers to its layer by id, not by pointer or index, so it still matches after
    // the layer list is reordered.
    EXPECT_EQ(entry->m_nLayerId, doc->GetLayer(0)->GetId());
    EXPECT_EQ(entry->x, 0);
    EXPECT_EQ(entry->y, 0);
    EXPECT_EQ(entry->opacity, 100);
    EXPECT_TRUE(entry->included);
}

TEST_F(CrestollDocTest, NewImageDialogPresetsAndCancel)
{
    CPreferences* prefs = GetPreferences();
    prefs->SetImageWidth(64);
    prefs->SetImageHeight(48);
    CNewImageValues seen;
    auto host = std::make_unique<ScriptedModelHost>();
    host->Install();
    // The handler stands in for the dialog: it receives the presets, records them before
    // overwriting them, and returns 1 to accept. The lambda captures by reference, so seen has to
    // outlive its use.
    host->newImage = [&](CNewImageValues& values) {
        seen = values;
        values.width = 12;
        values.height = 8;
        values.background = 0;
        return 1;
    };
    // No parameters are pending here, so OnNewDocument goes to the dialog handler.
    CCrestollDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(seen.width, 64);
    EXPECT_EQ(seen.height, 48);
    EXPECT_EQ(doc.GetSize(), CSize(12, 8));
    EXPECT_EQ(prefs->GetImageWidth(), 12);  // the choice is remembered

    // A result of 2 cancels: OnNewDocument fails and leaves the document without a layer.
    host->newImage = [](CNewImageValues&) { return 2; };
    CCrestollDoc cancelled;
    EXPECT_FALSE(cancelled.OnNewDocument());
    EXPECT_EQ(cancelled.GetLayerCount(), 0);

    // Without a dialog the presets stand.
    host.reset();
    CCrestollDoc preset;
    ASSERT_TRUE(preset.OnNewDocument());
    // The presets are now the 12 x 8 accepted in the first dialog, not the initial 64 x 48, and
    // the cancelled dialog has not changed them.
    EXPECT_EQ(preset.GetSize(), CSize(12, 8));
}

TEST_F(CrestollDocTest, NextLayerName)
{
    // The next number is one above the highest in use, wherever that layer stands; gaps are not
    // filled, so a lone valid "Layer 3" gives 4, not 1. Names with no positive number after "Layer
    // " do not count, and the match is case-sensitive: "layer 40" would otherwise lead to 41.
    const struct {
        std::vector<const char*> names;
        const char* expected;
    } cases[] = {
        {{}, "Layer 1"},
        {{"Background"}, "Layer 1"},
        {{"Background", "Layer 3", "Layer x", "Layer 0"}, "Layer 4"},
        {{"Layer 12", "Layer -4", "layer 40", "Layer 2"}, "Layer 13"},
    };
    for (const auto& c : cases) {
        CCrestollDoc doc;
        for (const char* name : c.names)
            doc.AddLayer(Named(name));
        CString next;
        doc.GetNextLayerName(next);
        EXPECT_EQ(next, CString(c.expected));
    }
}

TEST_F(CrestollDocTest, LayerListOwnershipAndSelection)
{
    CCrestollDoc doc;
    CLayer* a = doc.AddLayer(Named("a"));
    CLayer* b = doc.AddLayer(Named("b"));
    // Inserting at 1 pushes b up to index 2 and makes the new layer current.
    CLayer* c = doc.InsertLayer(1, Named("c"));
    EXPECT_EQ(doc.GetCurrentLayer(), c);
    EXPECT_EQ(doc.GetLayerIndex(c), 1);
    EXPECT_EQ(doc.GetLayerIndex(nullptr), -1);
    EXPECT_NE(a->GetId(), b->GetId());
    EXPECT_EQ(doc.GetLayerIndexOfId(b->GetId()), 2);

    // Removing the top layer selects the new top; the caller owns it.
    std::unique_ptr<CLayer> top = doc.RemoveLayerAt(2);
    // The raw pointer b stays valid after the removal because top now owns the layer.
    EXPECT_EQ(top.get(), b);
    EXPECT_EQ(doc.GetCurrentLayer(), c);
    EXPECT_EQ(doc.GetLayerIndexOfId(b->GetId()), -1);
    // Coming back, it keeps its id (frames find it again).
    const int id = b->GetId();
    doc.InsertLayer(0, std::move(top));
    EXPECT_EQ(b->GetId(), id);
    EXPECT_EQ(doc.GetCurrentLayer(), b);

    // Iteration bottom to top.
    std::vector<CLayer*> seen;
    // GetNextLayer takes no argument, so the document itself holds the position of the walk; a
    // second walk started inside this loop would disturb it.
    for (CLayer* layer = doc.GetFirstLayer(); layer; layer = doc.GetNextLayer())
        seen.push_back(layer);
    EXPECT_EQ(seen, (std::vector<CLayer*>{b, a, c}));

    // The order goes from b, a, c to a, c, b: the target index counts in the list as it is after
    // the move.
    doc.MoveLayer(0, 2);
    EXPECT_EQ(doc.GetLayer(2), b);
    // An index out of range or a null layer yields null and removes nothing, so the three removals
    // below still find their layers.
    EXPECT_EQ(doc.RemoveLayerAt(7), nullptr);
    EXPECT_EQ(doc.RemoveLayer(nullptr), nullptr);
    doc.RemoveLayer(a);
    doc.RemoveLayer(b);
    doc.RemoveLayer(c);
    EXPECT_EQ(doc.GetCurrentLayer(), nullptr);
    EXPECT_EQ(doc.GetCurrentLayerIndex(), -1);
}

TEST_F(CrestollDocTest, OnlyTheCurrentLayerCoversTheCanvas)
{
    auto doc = NewDoc(20, 20, 2);
    CLayer* bottom = doc->GetCurrentLayer();
    bottom->FillChecker(0, 0, 0, 0, 1);  // opaque everywhere: nothing to crop
    auto small = std::make_unique<CLayer>();
    ASSERT_TRUE(small->CreateBitmap(20, 20, true));
    CLayer* top = doc->AddLayer(std::move(small));
    CSelection spot;
    spot.SetRect(CRect(4, 5, 6, 8));
    top->FillSelection(nullptr, 0, 0);
    // Paint a 2 x 3 block, then select another layer: the block's layer is
    // cropped to it.
    top->SetFlag(CLayer::kFlagTransparent, false);
    top->FillSelection(&spot, RGB(1, 1, 1), 100);
    top->SetFlag(CLayer::kFlagTransparent, true);
    // Leaving the top layer is what triggers the crop.
    doc->SelectLayer(0);
    EXPECT_EQ(top->GetRect(false), CRect(4, 5, 6, 8));
    // The layer now starts at (4, 5), so its local (0, 0) is the first painted pixel.
    EXPECT_EQ(PixelAt(*top, 0, 0) & 0xFFFFFF, RGB(1, 1, 1));
    // Selecting it again grows it back to the canvas, pixels in place.
    doc->SelectLayer(1);
    EXPECT_EQ(top->GetRect(false), CRect(0, 0, 20, 20));
    EXPECT_EQ(top->GetPixel(CPoint(4, 5)) & 0xFFFFFF, RGB(1, 1, 1));
    // The area added by growing has alpha 0; only the block is painted.
    EXPECT_EQ(top->GetPixel(CPoint(0, 0)) >> 24, 0u);

    // An animation never crops or grows its layers.
    doc->SetAnimation(true);
    // The layer is 20 x 20 again around a 2 x 3 block, so there is something to crop, and the
    // refusal comes from the animation flag.
    EXPECT_FALSE(doc->ShrinkLayerToContent(top));
}

TEST_F(CrestollDocTest, FramesSelectApplyAndRemove)
{
    CCrestollDoc doc;
    doc.SelectFrame(0);  // no frames: nothing
    EXPECT_EQ(doc.GetCurrentFrame(), nullptr);

    CLayer* a = doc.AddLayer(Named("a"));
    CLayer* b = doc.AddLayer(Named("b"));
    CFrame* frames[3];
    for (int i = 0; i < 3; ++i) {
        auto frame = std::make_unique<CFrame>();
        frame->SetDelay(10 * (i + 1));
        // Frames 0 and 1 show a, at (0, 0) and (1, 2) with opacity 50 and 51. Frame 2 shows b at
        // (2, 4) with opacity 52.
        frame->IncludeLayer(i == 2 ? b->GetId() : a->GetId(), i, 2 * i, 50 + i);
        frames[i] = doc.AddFrame(std::move(frame));
    }
    // An index past the end is brought back to the last frame, here 2. Selecting a frame also sets
    // layer visibility: a has no entry in it and is hidden.
    doc.SelectFrame(7);
    EXPECT_EQ(doc.GetCurrentFrameIndex(), 2);
    EXPECT_FALSE(a->IsVisible());
    EXPECT_TRUE(b->IsVisible());
    EXPECT_EQ(doc.GetFrameDelay(1), 20);
    EXPECT_EQ(doc.GetFrameDelay(3), -1);
    EXPECT_EQ(doc.GetFrame(-1), nullptr);

    doc.SetCurrentFrame(frames[1]);
    // Making a frame current copies its entry into the layer: for i = 1 that is position (1, 2)
    // and opacity 51.
    EXPECT_EQ(a->GetPosition(), CPoint(1, 2));
    EXPECT_EQ(a->GetOpacity(), 51);
    EXPECT_TRUE(a->IsVisible());

    doc.SetAnimation(true);
    // In an animation, a moved layer takes its new position in the other frames that show it too,
    // not just in the current one.
    doc.MoveLayerTo(0, CPoint(7, 8));
    EXPECT_EQ(frames[0]->GetEntry(0)->x, 7);
    EXPECT_EQ(frames[1]->GetEntry(0)->y, 8);
    EXPECT_EQ(frames[2]->GetEntry(0)->x, 2);  // shows the other layer

    // Removing the current frame makes the one now at its index current.
    std::unique_ptr<CFrame> removed = doc.RemoveFrame(frames[1]);
    EXPECT_EQ(removed.get(), frames[1]);
    EXPECT_EQ(doc.GetCurrentFrame(), frames[2]);
    EXPECT_FALSE(doc.HasFrame(frames[1]));
    EXPECT_EQ(doc.RemoveFrame(frames[1]), nullptr);
    doc.RemoveFrame(frames[2]);
    // frames[2] was last in the list, so no frame has moved into its index and the one before it
    // becomes current.
    EXPECT_EQ(doc.GetCurrentFrame(), frames[0]);
    doc.RemoveFrame(frames[0]);
    EXPECT_EQ(doc.GetCurrentFrame(), nullptr);
}

TEST_F(CrestollDocTest, SliceGridRowsAndColumns)
{
    CCrestollDoc doc;
    EXPECT_FALSE(doc.HasSliceGuides());
    // With no guides the picture still counts as one slice, a 1 x 1 grid.
    ASSERT_NE(doc.GetSlice(0, 0), nullptr);
    // Guides and slice matrix are changed by separate calls that must be paired: one vertical
    // guide splits the picture into two columns, so the matrix needs one more column. The argument
    // true means a column, false a row.
    doc.GetVerticalSlices()->Add(10);
    doc.AddSliceRowOrColumn(true);
    doc.GetHorizontalSlices()->Add(5);
    doc.AddSliceRowOrColumn(false);
    EXPECT_TRUE(doc.HasSliceGuides());
    EXPECT_TRUE(doc.GetSliceMatrix()->IsGrid(2, 2));
    EXPECT_NE(doc.GetSlice(1, 1), nullptr);
    EXPECT_EQ(doc.GetSlice(2, 0), nullptr);
    doc.RemoveSliceRowOrColumn(true);
    // IsGrid takes rows first: with the column gone, two rows of one column remain.
    EXPECT_TRUE(doc.GetSliceMatrix()->IsGrid(2, 1));
    doc.RemoveSliceRowOrColumn(false);
    EXPECT_TRUE(doc.GetSliceMatrix()->IsGrid(1, 1));

    doc.DeleteContents();
    EXPECT_FALSE(doc.HasSliceGuides());
    EXPECT_TRUE(doc.GetSliceMatrix()->IsGrid(1, 1));
}

TEST_F(CrestollDocTest, ImageMapsListAndMove)
{
    CCrestollDoc doc;
    CImageMap* maps[3];
    for (auto& map : maps)
        map = doc.AddImageMap(std::make_unique<CImageMap>());
    EXPECT_EQ(doc.GetImageMapCount(), 3);
    EXPECT_EQ(doc.GetImageMap(3), nullptr);

    // Moving a map to its own index must not mark the document as modified. The check also relies
    // on AddImageMap leaving the flag clear.
    doc.MoveImageMap(maps[1], 1);  // already there
    EXPECT_FALSE(doc.IsModified());
    // Taking the first map to index 2 shifts the other two down, from 0, 1, 2 to 1, 2, 0.
    doc.MoveImageMap(maps[0], 2);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetImageMap(0), maps[1]);
    EXPECT_EQ(doc.GetImageMap(1), maps[2]);
    EXPECT_EQ(doc.GetImageMap(2), maps[0]);
    // Zero nesting shows that the move leaves no undo group open.
    EXPECT_EQ(doc.GetUndoNesting(), 0);

    // The map at index 1 goes, so maps[0] slides from 2 to 1. The pointer maps[2] must not be used
    // after this.
    doc.DeleteImageMap(maps[2]);
    EXPECT_EQ(doc.GetImageMapIndex(maps[0]), 1);
    EXPECT_EQ(doc.GetImageMapCount(), 2);
}

TEST_F(CrestollDocTest, HintsAndModifiedFlag)
{
    CCrestollDoc doc;
    RecordingView view;
    doc.AddView(&view);
    // The hints 0x1, 0x2, 0x4 and 0x1000 mark the document as modified. The others reach the views
    // but leave the flag alone.
    const struct {
        DWORD hint;
        bool modifies;
    } cases[] = {{0, false}, {0x800, false}, {0x2000, false}, {0x8, false},
                 {0x1, true}, {0x2, true},   {0x4, true},     {0x1000, true}};
    for (const auto& c : cases) {
        // Cleared for each case, or a modifying hint would carry over into the next one.
        doc.SetModifiedFlag(FALSE);
        doc.UpdateAllViewsAndItems(c.hint, nullptr);
        EXPECT_EQ(doc.IsModified() != FALSE, c.modifies) << c.hint;
        EXPECT_EQ(view.hints.back(), c.hint);
    }
    // The view is declared after the document and so is destroyed first; it is detached while both
    // still exist.
    doc.RemoveView(&view);
}

TEST_F(CrestollDocTest, MaskModesNeedAMask)
{
    auto doc = NewDoc(4, 4, 0);
    // Without a mask on the current layer both requests are ignored, with no error reported.
    doc->SetEditingMask(true);
    doc->SetViewingMask(true);
    EXPECT_FALSE(doc->IsEditingMask());
    EXPECT_FALSE(doc->IsViewingMask());
    ASSERT_TRUE(doc->GetCurrentLayer()->CreateMask(CLayer::kMaskRevealAll, nullptr));
    doc->SetEditingMask(true);
    EXPECT_TRUE(doc->IsEditingMask());
}

TEST_F(CrestollDocTest, NewFromBitmapTakesTheBitmap)
{
    auto bitmap = std::make_unique<LockedLTB>(1, 2);
    ASSERT_TRUE(bitmap->Create(7, 5, 32, true));
    CCrestollDoc doc;
    // Ownership of the bitmap moves to the document, so the local pointer is null from here on.
    ASSERT_TRUE(doc.NewFromBitmap(std::move(bitmap), false));
    EXPECT_EQ(doc.GetSize(), CSize(7, 5));
    EXPECT_EQ(doc.GetBackgroundKind(), 1);
    ASSERT_NE(doc.GetCurrentLayer(), nullptr);
    EXPECT_EQ(doc.GetCurrentLayer()->GetName(), CString("Background"));
    EXPECT_EQ(PixelAt(*doc.GetCurrentLayer(), 0, 0) >> 24, 255u);
}

TEST_F(CrestollDocTest, SelectionChangesWorkOverTheCanvas)
{
    auto doc = NewDoc(6, 4, 0);
    // Inverting nothing selects the whole canvas.
    doc->GetSelection()->Modify(CSelection::modifyInvert, 10, nullptr, nullptr);
    // The rectangle's right and bottom edges are exclusive, so (5, 3) is the last pixel of the 6 x
    // 4 canvas.
    EXPECT_EQ(doc->GetSelection()->GetBoundsRect(), CRect(0, 0, 6, 4));
    EXPECT_EQ(doc->GetSelection()->GetValueAt(5, 3), 255);

    // A selection handed over without a canvas gets the document's.
    auto spot = std::make_unique<CSelection>();
    spot->SetRect(CRect(1, 1, 3, 3));
    doc->SetSelection(std::move(spot));
    EXPECT_EQ(doc->GetSelection()->GetExtent(), CRect(0, 0, 6, 4));
    // Inversion needs the canvas extent to know how far the outside reaches: (0, 0) was outside
    // the rectangle and becomes 255, (1, 1) was inside and becomes 0.
    doc->GetSelection()->Modify(CSelection::modifyInvert, 10, nullptr, nullptr);
    EXPECT_EQ(doc->GetSelection()->GetValueAt(0, 0), 255);
    EXPECT_EQ(doc->GetSelection()->GetValueAt(1, 1), 0);
}
