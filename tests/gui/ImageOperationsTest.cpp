// The one-step image commands on a real document: flips, the image
// operations, Soften and Grayscale, their undo steps and hints, and the
// greying of the Effects sub-menus for text layers.
#include <gtest/gtest.h>

#include <QMenu>

#include "GuiTestApp.h"
#include "ToolTestSupport.h"
#include "commands/ImageCt.h"
#include "RecordedProgress.h"
#include "document/ModelHost.h"
#include "document/TextLayer.h"
#include "document/UndoStack.h"
#include "document/UpdateHints.h"
#include "platform/ui/CmdUI.h"
#include "raster/Selection.h"

namespace {

class ImageOperationsTest : public ToolFixture {
protected:
    void SetUp() override
    {
        TestApp();
        ToolFixture::SetUp();
        layer = AddLayer(false, 0);
        // Each pixel gets a colour from its position, so that moving or filtering pixels shows.
        // For x = 10, y = 3 it is red 40, green 12 and blue (10 ^ 3) x 4 = 36, or 0xFF280C24.
        // Coordinates up to 63 keep every channel within its byte, as 63 x 4 = 252.
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                Pixel(layer, x, y) = 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | uint32_t(x ^ y) * 4;
        Pixel(layer, 0, 0) = 0xFFFFFFFF;
        manager->ActivateView(TRUE, &view, nullptr);
    }
    void Select(const CRect& rect)
    {
        doc->SetSelection(CCrestollDoc::NewCanvasSelection(kSize, kSize));
        // The rectangle is set through the document's selection after it has been handed over, so
        // the test keeps no pointer of its own.
        doc->GetSelection()->SetRect(rect);
    }
    CLayer* layer = nullptr;
};

TEST_F(ImageOperationsTest, EachCommandIsOneNamedStepThatUndoAndRedoRestoreExactly)
{
    CImageCt ct(nullptr);
    // OnFlip() takes the vertical flag first and the all-layers flag second, so the two flips here
    // also cover both settings of the second one.
    const struct {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        {"Negative", [&] { ct.OnImageOperation(0); }},
        {"Equalize", [&] { ct.OnImageOperation(1); }},
        {"Stretch", [&] { ct.OnImageOperation(2); }},
        {"Enhance Edges", [&] { ct.OnImageOperation(3); }},
        {"Find Horizontal Edges", [&] { ct.OnImageOperation(4); }},
        {"Find Vertical Edges", [&] { ct.OnImageOperation(5); }},
        {"Find All Edges", [&] { ct.OnImageOperation(6); }},
        {"Denoise", [&] { ct.OnImageOperation(7); }},
        {"Soften", [&] { ct.OnSoften(); }},
        {"Grayscale", [&] { ct.OnGrayscale(); }},
        {"Flip Horizontally", [&] { ct.OnFlip(false, true, false); }},
        {"Flip Vertically", [&] { ct.OnFlip(true, false, false); }},
    };
    // The cases build on each other: Redo leaves each result in place, and the next command starts
    // from it. That is why the pixels and the step count are read anew every time.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The layer is asked from the document again after each undo and redo; the fixture's
        // pointer is not used here.
        const std::vector<uint32_t> before = Pixels(doc->GetCurrentLayer());
        const int steps = doc->GetUndoStack()->GetUndoCount();
        c.run();
        const std::vector<uint32_t> after = Pixels(doc->GetCurrentLayer());
        EXPECT_EQ(doc->GetUndoStack()->GetUndoCount(), steps + 1);
        EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString(c.name));
        doc->Undo();
        EXPECT_EQ(Pixels(doc->GetCurrentLayer()), before);
        doc->Redo();
        EXPECT_EQ(Pixels(doc->GetCurrentLayer()), after);
    }
}

// A flip of plain layers shows its progress like Rotate and Image Size:
// its text, percentages up to 100, then the end.
TEST_F(ImageOperationsTest, FlipShowsItsProgress)
{
    CImageCt ct(nullptr);
    for (bool allLayers : {false, true}) {
        SCOPED_TRACE(allLayers);
        RecordedProgress progress;
        progress.Install();
        ct.OnFlip(false, allLayers, false);
        // The recorder is a local object, so it is taken out before the expectations, where a
        // failing ASSERT would leave the function at once.
        progress.Uninstall();
        EXPECT_EQ(progress.texts, std::vector<std::string>{"Flipping..."});
        ASSERT_FALSE(progress.steps.empty());
        EXPECT_EQ(progress.steps.back(), std::make_pair(100, 100));
        // Exactly one end is wanted: none would leave the progress display open, and two would
        // mean it was closed twice.
        EXPECT_EQ(progress.ends, 1);
    }
}

TEST_F(ImageOperationsTest, InASelectionOnlySelectedPixelsChangeAndTheOutlineHintIsSent)
{
    CImageCt ct(nullptr);
    const CRect selected(8, 8, 40, 40);
    Select(selected);
    const struct {
        const char* name;
        std::function<void()> run;
        DWORD hint;
    } cases[] = {{"Negative", [&] { ct.OnImageOperation(0); }, kHintOutlineChanged},
                 {"Soften", [&] { ct.OnSoften(); }, kHintPixels},
                 {"Grayscale", [&] { ct.OnGrayscale(); }, kHintPixels}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> before = Pixels(layer);
        // Selecting and the previous case have sent hints too; without this an old one could
        // satisfy the search below.
        view.hints.clear();
        c.run();
        EXPECT_NE(std::find(view.hints.begin(), view.hints.end(), c.hint), view.hints.end());
        const std::vector<uint32_t> after = Pixels(layer);
        int changed = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const size_t i = size_t(y * kSize + x);
                // PtInRect() leaves out the right and bottom edges, so x and y from 8 to 39 count
                // as selected, 1024 pixels in all.
                if (selected.PtInRect(CPoint(x, y)))
                    changed += after[i] != before[i];
                else
                    ASSERT_EQ(after[i], before[i]) << x << "," << y;
            }
        // Not every selected pixel has to change, since one that is already grey keeps its value
        // under Grayscale. One change is enough to show that the command ran.
        EXPECT_GT(changed, 0);
    }
    // White outside the selection stays 255.
    EXPECT_EQ(Pixel(layer, 0, 0), 0xFFFFFFFFu);
}

TEST_F(ImageOperationsTest, GrayscaleGivesTheLuminanceGrey)
{
    Pixel(layer, 1, 0) = 0xFF0000FF;  // blue
    Pixel(layer, 2, 0) = 0xFFFF0000;  // red
    CImageCt ct(nullptr);
    ct.OnGrayscale();
    // The grey value is truncated, so weights that summed to slightly less than 1 would turn white
    // into 254.
    EXPECT_EQ(Pixel(layer, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(layer, 1, 0), 0xFF121212u);  // trunc(0.072169 x 255) = 18
    EXPECT_EQ(Pixel(layer, 2, 0), 0xFF363636u);  // trunc(0.212671 x 255) = 54
}

TEST_F(ImageOperationsTest, ATextLayerGreysTheSevenEffectsSubMenus)
{
    QMenu effects;
    for (UINT first : {32771u, 32873u, 32853u, 32856u, 32861u, 32886u, 32868u, 32999u}) {
        QMenu* sub = effects.addMenu(QStringLiteral("sub"));
        QAction* action = sub->addAction(QStringLiteral("first"));
        // All sub-menus have the same title, so they can be told apart only by the id of their
        // first command or by their place.
        TUISetCommandId(action, first);
    }
    CImageCt::UpdateEffectSubMenus(&effects, true);
    // Index 7 is the sub-menu that starts with 32999, the one that stays usable on a text layer.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(effects.actions()[i]->isEnabled(), i == 7) << i;
    // The same call has to enable them again, because the menu object lives on when the user goes
    // to another layer.
    CImageCt::UpdateEffectSubMenus(&effects, false);
    for (QAction* action : effects.actions())
        EXPECT_TRUE(action->isEnabled());
}

}  // namespace
