// In-between frames made by the frame generator, and the move effect that
// places a layer in a frame.
#include <gtest/gtest.h>

#include "DocumentFixture.h"
#include "UndoTestSupport.h"
#include "document/AnimationEffects.h"
#include "effects/core/ImageColourAdjustFilters.h"
#include "effects/core/ImageDistortions.h"
#include "effects/core/ImageMoveFilter.h"
#include "platform/framework/MessageBox.h"

using namespace undotest;

namespace {

// Sets up an animation of six frames, with a background and a ball that both fill the 24 x 16
// canvas. Every frame starts with both layers at the origin, opacity 100 and a delay of 100. Frame
// 0 is current, and the ball, layer 1, is the target of the effects.
class AnimationEffectsTest : public DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        // A fixed amount keeps the undo tests from depending on the machine's free memory.
        // TearDown sets it back to -1.
        CUndoStack::SetAvailableMemoryOverride(int64_t(1) << 34);
        doc_.SetSize(24, 16);
        doc_.AddLayer(MakeLayer("Background", 0, 0, 24, 16, 1));
        doc_.AddLayer(MakeLayer("Ball", 0, 0, 24, 16, 2));
        doc_.SetAnimation(true);
        for (int f = 0; f < 6; ++f) {
            auto frame = std::make_unique<CFrame>();
            frame->SetDelay(100);
            for (int i = 0; i < doc_.GetLayerCount(); ++i)
                frame->IncludeLayer(doc_.GetLayer(i)->GetId(), 0, 0, 100);
            doc_.AddFrame(std::move(frame));
        }
        doc_.SetCurrentFrame(doc_.GetFrame(0));
        doc_.SelectLayer(1);
        ball_ = doc_.GetLayer(1);
    }

    void TearDown() override
    {
        doc_.GetUndoStack()->ClearAll();
        CUndoStack::SetAvailableMemoryOverride(-1);
        DocumentFixture::TearDown();
    }

    // Prepares a run that starts at the current frame, with both effects aimed at the ball. The
    // renderer keeps plain pointers to `start` and `end`, so they must outlive it. Tests that
    // begin at another frame change m_nStartIndex afterwards.
    CAnimationEffectRenderer Renderer(ImageFilter& start, ImageFilter& end, int count, bool createNew)
    {
        for (ImageFilter* f : {&start, &end})
            f->SetTarget(&doc_, ball_);
        CAnimationEffectRenderer r;
        r.m_pDocument = &doc_;
        r.m_pStartEffect = &start;
        r.m_pEndEffect = &end;
        r.m_nFrames = count;
        r.m_bCreateNewFrames = createNew;
        r.m_nDelay = 10;
        r.m_nStartIndex = doc_.GetCurrentFrameIndex();
        return r;
    }

    // Returns the layer's entry in the frame, or null if the frame does not show the layer.
    // Several checks use the result without testing it, so they depend on the layer being there.
    const CFrameEntry* Entry(int frame, const CLayer* layer) const
    {
        const CFrame* f = doc_.GetFrame(frame);
        const int i = f->GetLayerIndex(layer->GetId());
        return i < 0 ? nullptr : f->GetEntry(i);
    }

    CCrestollDoc doc_;
    CLayer* ball_ = nullptr;
};

// The position is a percentage of the way from the start effect to the end effect. With ping-pong,
// five frames give 0, 50, 100, 50, 0, so the middle frame carries the full end effect.
TEST(AnimationEffectPosition, RunsToTheEndAndBackWithPingPong)
{
    EXPECT_FLOAT_EQ(AnimationEffectPosition(0, 2, false), 0.0f);
    EXPECT_FLOAT_EQ(AnimationEffectPosition(1, 2, false), 100.0f);
    const float expected[5] = {0, 50, 100, 50, 0};
    for (int r = 0; r < 5; ++r)
        EXPECT_FLOAT_EQ(AnimationEffectPosition(r, 5, true), expected[r]) << r;
}

TEST(ImageMoveFilter, InterpolatesAndWritesTheFrameEntry)
{
    ImageMoveFilter start, end;
    end.m_nOffsetX = 100;
    end.m_nOffsetY = 50;
    auto mid = start.Interpolate(&end, 50.0f);
    ASSERT_TRUE(mid);
    // The entry starts away from the origin to show that a move replaces the position and does not
    // add to it: halfway to (100, 50) gives (50, 25), not (51, 27).
    CFrameEntry entry{7, 1, 2, 40, true};
    mid->ApplyToFrameEntry(&entry);
    EXPECT_EQ(entry.x, 50);
    EXPECT_EQ(entry.y, 25);
    EXPECT_EQ(entry.opacity, 40);  // a move leaves the opacity alone
    ImageMoveFilter read;
    read.ReadFromFrameEntry(&entry);
    EXPECT_EQ(read.m_nOffsetX, 50);
    EXPECT_FALSE(read.ModifiesPixels());
    ImageFadeFilter fade;
    // Two different kinds of filter have nothing in between, so the result is null and a caller
    // has to test for it.
    EXPECT_EQ(start.Interpolate(&fade, 50.0f), nullptr);
}

// At 2:1 the 24 x 16 layer at (10, 5) covers (20, 10)-(68, 42) of the
// preview: the outline's band and the centre handle are hit there, and a
// drag keeps the grabbed point under the mouse.
TEST_F(AnimationEffectsTest, MoveDragHitsAndMovesInZoomedCoordinates)
{
    ImageMoveFilter move;
    move.SetTarget(&doc_, ball_);
    move.m_nOffsetX = 10;
    move.m_nOffsetY = 5;
    const float zoom = 2.0f;
    // (16, 30) lies 4 pixels outside the left edge and still hits the band, while (74, 26) is 6
    // pixels outside the right edge and misses. (26, 16) is 6 pixels inside both edges and misses
    // too. (44, 26) is the centre.
    const struct {
        int x, y;
        bool hit;
    } cases[] = {{20, 10, true}, {16, 30, true}, {67, 41, true}, {44, 26, true}, {26, 16, false}, {74, 26, false}};
    for (const auto& c : cases)
        EXPECT_EQ(move.HitTest(c.x, c.y, zoom), c.hit) << c.x << "," << c.y;

    // Mouse points include the preview's origin, here (100, 50). Without it this press is at (20,
    // 12), on the left edge of the outline.
    EXPECT_EQ(move.OnPreviewMouseDown(nullptr, 100 + 20, 50 + 12, 100, 50, zoom), 1);
    EXPECT_TRUE(move.IsDragging());
    move.OnPreviewMouseMove(nullptr, 100 + 20, 50 + 12, 100, 50, zoom);
    EXPECT_EQ(move.m_nOffsetX, 10);  // no jump when the drag starts
    EXPECT_EQ(move.m_nOffsetY, 5);
    // The mouse has gone 20 by 10 preview pixels since the press, which at zoom 2 is 10 by 5 in
    // the document. The release applies this itself, as no move event came before it.
    EXPECT_EQ(move.OnPreviewMouseUp(nullptr, 100 + 40, 50 + 22, 100, 50, zoom), 1);
    EXPECT_EQ(move.m_nOffsetX, 20);
    EXPECT_EQ(move.m_nOffsetY, 10);
    EXPECT_FALSE(move.IsDragging());
    // The layer now covers (40, 20)-(88, 52), so this press falls outside it and starts no drag.
    EXPECT_EQ(move.OnPreviewMouseDown(nullptr, 100 + 26, 50 + 16, 100, 50, zoom), 0);
}

TEST_F(AnimationEffectsTest, OneFrameWithDefaultsMakesNewFramesAfterIt)
{
    ImageMoveFilter start, end;
    end.m_nOffsetX = 90;
    CAnimationEffectRenderer r = Renderer(start, end, 10, true);
    const int layers = doc_.GetLayerCount();
    ASSERT_TRUE(r.GenerateEffectFrames());
    // Ten frames go in behind frame 0, which pushes the old frame 1 to index 11, where its delay
    // of 100 is checked.
    EXPECT_EQ(doc_.GetFrameCount(), 16);
    EXPECT_EQ(doc_.GetLayerCount(), layers);  // a move adds no layer
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(doc_.GetFrame(i)->GetDelay(), 10);
        if (i > 1) {
            EXPECT_GT(Entry(i, ball_)->x, Entry(i - 1, ball_)->x) << i;
        }
    }
    // Both ends are included, so ten frames from 0 to 90 are nine steps of 10.
    EXPECT_EQ(Entry(1, ball_)->x, 0);
    EXPECT_EQ(Entry(10, ball_)->x, 90);
    EXPECT_EQ(doc_.GetFrame(11)->GetDelay(), 100);
    EXPECT_EQ(doc_.GetCurrentFrame(), doc_.GetFrame(0));
}

TEST_F(AnimationEffectsTest, FadeOverwritesTheChosenFrames)
{
    ImageFadeFilter start, end;
    end.m_fOpacity = 0.0f;
    // Frames 2 to 6 selected: four frames from the second on.
    CAnimationEffectRenderer r = Renderer(start, end, 4, false);
    r.m_nStartIndex = 1;
    ASSERT_TRUE(r.GenerateEffectFrames());
    EXPECT_EQ(doc_.GetFrameCount(), 6);
    EXPECT_EQ(doc_.GetLayerCount(), 2);
    // Four frames share the fall from 100 to 0 in steps of a third; 66.7 and 33.3 are cut to 66
    // and 33. Frames 0 and 5 lie outside the run and keep 100.
    const int opacity[6] = {100, 100, 66, 33, 0, 100};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Entry(i, ball_)->opacity, opacity[i]) << i;
    EXPECT_EQ(doc_.GetFrame(2)->GetDelay(), 100);  // overwritten frames keep theirs
}

TEST_F(AnimationEffectsTest, TwirlAddsANamedLayerPerFrameAndUndoesAsOneStep)
{
    ImageTwirlDistortFilter start, end;
    end.SetAngle(90.0f);
    end.SetIntensity(50.0f);
    CAnimationEffectRenderer r = Renderer(start, end, 10, true);
    // The clones stand where the ball stood.
    doc_.GetFrame(0)->GetEntry(doc_.GetFrame(0)->GetLayerIndex(ball_->GetId()))->x = 3;
    doc_.SetCurrentFrame(doc_.GetFrame(0));
    // Taken after the ball's entry has changed, so that undo is compared with the state the
    // renderer starts from.
    const DocState before = Snapshot(doc_);
    const int undoSteps = doc_.GetUndoStack()->GetUndoCount();
    ASSERT_TRUE(r.GenerateEffectFrames());
    EXPECT_EQ(doc_.GetUndoStack()->GetUndoCount(), undoSteps + 1);
    // A twirl changes pixels, so unlike a move it needs a layer for each frame: two layers plus
    // ten clones.
    EXPECT_EQ(doc_.GetLayerCount(), 12);
    EXPECT_EQ(doc_.GetFrameCount(), 16);
    // Each new frame shows its own clone in place of the ball.
    CString third;
    // The name counts from 1, so the third clone is "3 of 10".
    third.Format("%s of 'Ball' [3 of 10]", start.GetName().GetString());
    bool named = false;
    for (int i = 0; i < doc_.GetLayerCount(); ++i)
        named |= doc_.GetLayer(i)->GetName() == third;
    EXPECT_TRUE(named) << third.GetString();
    for (int f = 1; f <= 10; ++f) {
        EXPECT_FALSE(doc_.GetFrame(f)->IncludesLayer(ball_->GetId())) << f;
        int clones = 0;
        // The ball is already known to be absent, so whatever the frame shows besides the
        // background must be its clone.
        for (int i = 0; i < doc_.GetLayerCount(); ++i)
            if (doc_.GetFrame(f)->IncludesLayer(doc_.GetLayer(i)->GetId()) && doc_.GetLayer(i) != doc_.GetLayer(0)) {
                ++clones;
                EXPECT_EQ(Entry(f, doc_.GetLayer(i))->x, 3);
            }
        EXPECT_EQ(clones, 1) << f;
    }
    const DocState after = Snapshot(doc_);
    // One undo has to take back the layers and the frames together, since the run added a single
    // step.
    doc_.Undo();
    EXPECT_TRUE(Snapshot(doc_) == before) << Describe(Snapshot(doc_), before);
    doc_.Redo();
    EXPECT_TRUE(Snapshot(doc_) == after) << Describe(Snapshot(doc_), after);
}

TEST_F(AnimationEffectsTest, AFrameWithoutTheLayerShowsTheCloneAtTheOrigin)
{
    ImageTwirlDistortFilter start, end;
    end.SetAngle(45.0f);
    // This frame has no ball entry to take a placement from. The frame before it gets x 3 and
    // opacity 40, so that a copied placement can be told from the default of 0 and 100.
    CFrame* bare = doc_.GetFrame(2);
    bare->ClearEntries();
    bare->IncludeLayer(doc_.GetLayer(0)->GetId(), 0, 0, 100);
    CFrameEntry* placed = doc_.GetFrame(1)->GetEntry(doc_.GetFrame(1)->GetLayerIndex(ball_->GetId()));
    placed->x = 3;
    placed->opacity = 40;
    CAnimationEffectRenderer r = Renderer(start, end, 2, false);
    r.m_nStartIndex = 1;
    ASSERT_TRUE(r.GenerateEffectFrames());
    ASSERT_EQ(doc_.GetLayerCount(), 4);
    // The clones sit below the ball: frame 2's first, then frame 3's.
    const CFrameEntry* first = Entry(1, doc_.GetLayer(2));
    // From the bottom the layers are background, second clone, first clone, ball, so the later
    // clone has the lower index.
    const CFrameEntry* second = Entry(2, doc_.GetLayer(1));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->x, 3);
    EXPECT_EQ(first->opacity, 40);
    EXPECT_EQ(second->x, 0);
    EXPECT_EQ(second->opacity, 100);
}

TEST_F(AnimationEffectsTest, MoveBeyondTheCanvasGrowsTheLayerUndoably)
{
    ImageMoveFilter start, end;
    end.m_nOffsetX = 8;
    end.m_nOffsetY = 4;
    CAnimationEffectRenderer r = Renderer(start, end, 3, false);
    const DocState before = Snapshot(doc_);
    ASSERT_TRUE(r.GenerateEffectFrames());
    // The ball grows by the offset, from 24 x 16 to 32 x 20. The new columns are on its left, so
    // the entries shift by -8: frame 0 with offset 0 is at -8, and frame 2 with offset 8 is at 0.
    EXPECT_EQ(ball_->GetWidth(), 32);
    EXPECT_EQ(ball_->GetHeight(), 20);
    EXPECT_EQ(Entry(2, ball_)->x, 0);
    EXPECT_EQ(Entry(0, ball_)->x, -8);
    const DocState after = Snapshot(doc_);
    doc_.Undo();
    EXPECT_TRUE(Snapshot(doc_) == before) << Describe(Snapshot(doc_), before);
    doc_.Redo();
    EXPECT_TRUE(Snapshot(doc_) == after) << Describe(Snapshot(doc_), after);
}

TEST_F(AnimationEffectsTest, FewerThanTwoFramesAreRefusedWithAMessage)
{
    ImageMoveFilter start, end;
    int messages = 0;
    // Counts the messages instead of waiting for a user. The handler refers to a local variable,
    // so the previous one must be put back before the test ends.
    auto previous = SetMessageBoxHandler([&](const CString&, UINT, UINT) {
        ++messages;
        return IDOK;
    });
    for (int count : {1, 0, -3}) {
        CAnimationEffectRenderer r = Renderer(start, end, count, true);
        EXPECT_FALSE(r.GenerateEffectFrames());
    }
    SetMessageBoxHandler(previous);
    EXPECT_EQ(messages, 3);
    // The refusal comes before any change to the document: no frame is added and there is nothing
    // to undo.
    EXPECT_EQ(doc_.GetFrameCount(), 6);
    EXPECT_FALSE(doc_.GetUndoStack()->CanUndo());
}

TEST_F(AnimationEffectsTest, FrameRenderLeavesTheLayersWhereTheyWere)
{
    CFrame* frame = doc_.GetFrame(3);
    CFrameEntry* e = frame->GetEntry(frame->GetLayerIndex(ball_->GetId()));
    e->x = 5;
    e->opacity = 50;
    // Frame 3 is rendered while frame 0 is current. The entry's x 5 and opacity 50 must not remain
    // in the ball, which the document still shows as frame 0 places it.
    auto shown = RenderFrameFromEntries(&doc_, frame);
    ASSERT_TRUE(shown);
    EXPECT_EQ(ball_->GetPosition(), CPoint(0, 0));
    EXPECT_EQ(ball_->GetOpacity(), 100);
    EXPECT_EQ(shown->GetWidth(), 24);
    // Byte 3 is the alpha of the first pixel, so the rendered frame is opaque there.
    EXPECT_EQ(shown->GetImage()->pixels[3], 255);
}

}  // namespace
