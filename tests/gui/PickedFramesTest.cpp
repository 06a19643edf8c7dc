// Paste As New Layer and a whole-layer move act on every frame picked in the
// Frames tab, not only on the frame on screen.
#include <QClipboard>
#include <QGuiApplication>

#include "AnimationFixture.h"
#include "GuiTestApp.h"
#include "ToolTestSupport.h"
#include "commands/EditCt.h"
#include "document/UndoStack.h"
#include "tools/MoveMt.h"

namespace {

// Frames 0 and 2 of three picked in the tab, frame 0 on screen.
class PickedFramesShell : public AnimationTest {
protected:
    void SetUp() override
    {
        AnimationTest::SetUp();
        MakeAnimation({10, 20, 30});
        List()->Select(0, TRUE, TRUE);
        List()->Select(2, FALSE, TRUE);
        // Done after both picks, so the frame on screen is one of the picked ones and frame 2 is
        // picked without being shown.
        m_doc->SelectFrame(0);
    }
};

TEST_F(PickedFramesShell, PastedLayerJoinsEveryPickedFrame)
{
    QImage picture(6, 5, QImage::Format_RGB32);
    picture.fill(qRgb(9, 8, 7));
    QGuiApplication::clipboard()->setImage(picture);
    // The count must grow by exactly one: the picked frames share a single new layer rather than
    // getting a copy each.
    const int before = m_doc->GetLayerCount();
    Command(ID_EDIT_PASTE_NEW_LAYER);
    ASSERT_EQ(m_doc->GetLayerCount(), before + 1);
    const int id = m_doc->GetCurrentLayer()->GetId();
    EXPECT_TRUE(m_doc->GetFrame(0)->IncludesLayer(id));
    // Frame 1 is the control: it was never picked, so the new layer must not be part of it.
    EXPECT_FALSE(m_doc->GetFrame(1)->IncludesLayer(id));
    EXPECT_TRUE(m_doc->GetFrame(2)->IncludesLayer(id));
}

TEST_F(PickedFramesShell, MoveToolAsksTheTabForItsFrames)
{
    // Comparing vectors checks the order too: the frames come in document order, with frame 1 left
    // out.
    EXPECT_EQ(CMoveMt::SelectedFrames(m_doc), (std::vector<CFrame*>{m_doc->GetFrame(0), m_doc->GetFrame(2)}));
}

// Works without a Frames tab: the test hands the Move tool its own query for the picked frames.
class PickedFramesMove : public ToolFixture {
protected:
    void SetUp() override
    {
        TestApp();
        ToolFixture::SetUp();
    }
    void TearDown() override
    {
        // The query is static and would outlast this test, so an empty one is put in its place.
        CMoveMt::SetSelectedFramesQuery({});
        ToolFixture::TearDown();
    }
};

TEST_F(PickedFramesMove, WholeLayerDragMovesItInEveryPickedFrame)
{
    AddLayer(false, 0xFFFFFFFF);
    CLayer* square = AddLayer(true, 0);
    square->GetImage()->FillColour(nullptr, 0xFFFF0000u);
    doc->SetAnimation(true);
    // The three frames include both layers with the same arguments, so a later difference in x
    // between them comes from the drag.
    for (int i = 0; i < 3; ++i) {
        auto frame = std::make_unique<CFrame>();
        frame->IncludeLayer(doc->GetLayer(0)->GetId(), 0, 0, 100);
        frame->IncludeLayer(square->GetId(), 0, 0, 100);
        doc->AddFrame(std::move(frame));
    }
    doc->SelectFrame(0);
    doc->SelectLayer(1);
    CMoveMt::SetSelectedFramesQuery([](CCrestollDoc* d) {
        return std::vector<CFrame*>{d->GetFrame(0), d->GetFrame(2)};
    });
    // Looks the square up by its layer id in each frame's own list, then reads the x stored there.
    auto entryX = [&](int frame) {
        const CFrame* f = doc->GetFrame(frame);
        return f->GetEntry(f->GetLayerIndex(square->GetId()))->x;
    };
    Install(std::make_unique<CMoveMt>());
    // The pointer goes from x 20 to x 25, so the picked frames end 5 ahead of frame 1.
    Drag({{20, 20}, {25, 20}});
    EXPECT_EQ(entryX(0), entryX(2));
    EXPECT_EQ(entryX(0) - entryX(1), 5) << "only the picked frames move";
    // A single undo must bring back both picked frames, which makes the move one step however many
    // frames it touched.
    doc->Undo();
    EXPECT_EQ(entryX(0), entryX(1));
    EXPECT_EQ(entryX(2), entryX(1));
}

}  // namespace
