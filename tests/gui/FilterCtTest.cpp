// The plug-in filter commands on a real document: the test modules run on
// the layer, in a selection and on the mask, as one undo step; their error
// codes become the messages users see.
#include <gtest/gtest.h>

#include <cmath>

#include <QAction>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include "PluginFilterFixture.h"
#include "document/UndoStack.h"
#include "effects/core/PluginFilter.h"
#include "effects/core/PluginHostProcess.h"
#include "effects/core/PluginManager.h"
#include "platform/framework/MessageBox.h"
#include "platform/ui/CmdUI.h"
#include "raster/Selection.h"
#include "warpix/WarpixExports.h"

namespace {

// Runs filters through the command target on a document's layer and checks the return code, the
// pixels, the undo count and the messages that were shown. Set-up scans the folder of test
// modules, so each test can call a filter by category and name; tests with hostile modules load
// those themselves and rebuild the categories first. A run that returns 0 must add one undo step,
// while any other result must leave pixels and undo list as they were. The fixture collects
// message texts in one list, so tests that loop over failing cases clear it for each case. The
// distort filters skip the module list and go through a function binding and a modal dialog.
class FilterCtTest : public PluginFilterFixture {
protected:
    void SetUp() override
    {
        PluginFilterFixture::SetUp();
        GetPluginManager()->Scan(LUMARBO_TEST_PLUGIN_DIR);
    }
    int Run(const char* category, const char* name) { return RunNamed(category, name, false); }
    // Flips the three colour bytes and keeps alpha: 0xFF102030 becomes 0xFFEFDFCF.
    static uint32_t Inverted(uint32_t p) { return (p & 0xFF000000u) | (~p & 0x00FFFFFFu); }
};

TEST_F(FilterCtTest, InvertsTheLayerAsOneStepThatUndoAndRedoRestore)
{
    for (const char* name : {"Invert", "Advance Invert"}) {
        SCOPED_TRACE(name);
        const std::vector<uint32_t> before = Pixels(layer);
        // Counts are compared with the value before the run, so steps that are already on the list
        // do not matter.
        const int steps = doc->GetUndoStack()->GetUndoCount();
        ASSERT_EQ(Run("Lumarbo Tests", name), 0);
        const std::vector<uint32_t> after = Pixels(layer);
        for (size_t i = 0; i < before.size(); ++i)
            ASSERT_EQ(after[i], Inverted(before[i])) << i;
        EXPECT_EQ(doc->GetUndoStack()->GetUndoCount(), steps + 1);
        EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString("Filter"));
        doc->Undo();
        EXPECT_EQ(Pixels(layer), before);
        doc->Redo();
        EXPECT_EQ(Pixels(layer), after);
        // Back to the original picture, so that the second module starts from the same pixels and
        // the same undo count.
        doc->Undo();
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(FilterCtTest, InAnEllipseOnlySelectedPixelsChange)
{
    doc->SetSelection(CCrestollDoc::NewCanvasSelection(kSize, kSize));
    std::vector<RasterPoint> ellipse;
    // 64 points around (32, 30) with radii 24 and 14, cut to whole pixels: i = 0 gives (56, 30)
    // and i = 32 gives about (8, 30).
    for (int i = 0; i < 64; ++i) {
        const double a = i * 2 * M_PI / 64;
        ellipse.push_back(RasterPoint{int32_t(32 + 24 * std::cos(a)), int32_t(30 + 14 * std::sin(a))});
    }
    ASSERT_TRUE(doc->GetSelection()->SetPolygon(ellipse.data(), int32_t(ellipse.size()), 0, 0, 1));
    const std::vector<uint32_t> before = Pixels(layer);
    ASSERT_EQ(Run("Lumarbo Tests", "Invert"), 0);
    int changed = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const uint32_t old = before[size_t(y * kSize + x)];
            // The selection itself says which pixels count as inside, so the check does not depend
            // on how the polygon's edge is rounded. Using the same x and y for both requires the
            // layer to lie at (0, 0).
            const bool inside = doc->GetSelection()->Contains(x, y);
            ASSERT_EQ(Pixel(layer, x, y), inside ? Inverted(old) : old) << x << "," << y;
            changed += inside;
        }
    // The ellipse covers roughly 24 * 14 * pi, about 1055 pixels. Without this check an empty
    // selection and an idle filter would pass the loop.
    EXPECT_GT(changed, 500);
}

TEST_F(FilterCtTest, OnTheEditedMaskTheGreyResultIsKept)
{
    ASSERT_TRUE(layer->CreateMask(CLayer::kMaskRevealAll, nullptr));
    RasterSurface& mask = layer->GetMask()->surface;
    // Mask rows are a stride apart, which may be more than the width, and each pixel is one byte.
    // The ramp gives each column its own grey, so a shifted result would show.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            mask.pixels[ptrdiff_t(y) * GetSurfaceStride(&mask) + x] = uint8_t(x * 3);
    // From here on a filter run targets the mask instead of the layer's image.
    doc->SetEditingMask(true);
    ASSERT_TRUE(doc->IsEditingMask());
    const std::vector<uint32_t> image = Pixels(layer);
    ASSERT_EQ(Run("Lumarbo Tests", "Invert"), 0);
    // One row is enough, since all rows hold the same ramp: column 10 held 30 and must now hold
    // 225.
    for (int x = 0; x < kSize; ++x)
        EXPECT_EQ(mask.pixels[ptrdiff_t(5) * GetSurfaceStride(&mask) + x], uint8_t(255 - x * 3)) << x;
    // The image of the same layer must not be touched while the mask is being edited.
    EXPECT_EQ(Pixels(layer), image);
    // Only greyscale-capable plug-ins run on a mask.
    const int steps = doc->GetUndoStack()->GetUndoCount();
    EXPECT_EQ(Run("Errors", "Fail -5"), kPluginBadMode);
    EXPECT_EQ(doc->GetUndoStack()->GetUndoCount(), steps);
    // Exactly one message also shows that the successful run before it reported nothing.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Plugin filter does not support this image mode");
}

TEST_F(FilterCtTest, ErrorCodesBecomeMessagesAndLeaveNoStep)
{
    // A null message marks a code that fails silently. The code -30100 appears twice because its
    // text depends on whether there is a selection.
    const struct {
        const char* name;
        bool select;
        const char* message;
    } cases[] = {
        {"Fail -128", false, nullptr},
        {"Fail -30900", false, nullptr},
        {"Fail -30100", false, "Plugin filter cannot process the image"},
        {"Fail -30100", true, "Plugin filter cannot process the selection"},
        {"Fail -5", false, "Plugin filter failed: -5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        if (c.select) {
            doc->SetSelection(CCrestollDoc::NewCanvasSelection(kSize, kSize));
            doc->GetSelection()->SetRect(CRect(4, 4, 20, 20));
        } else {
            // Drops the selection of an earlier case; the last case follows one that selects.
            doc->SetSelection(nullptr);
        }
        const std::vector<uint32_t> before = Pixels(layer);
        const int steps = doc->GetUndoStack()->GetUndoCount();
        EXPECT_NE(Run("Errors", c.name), 0);
        EXPECT_EQ(doc->GetUndoStack()->GetUndoCount(), steps);
        EXPECT_EQ(Pixels(layer), before);
        if (c.message) {
            // ASSERT, because the next line reads the first element and must not run on an empty
            // list.
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], c.message);
        } else {
            EXPECT_TRUE(messages.empty());
        }
    }
}

TEST_F(FilterCtTest, AModuleThatCrashesOrHangsLeavesTheLayerAndTheUndoList)
{
    CPluginManager* manager = GetPluginManager();
    const std::string crash = LUMARBO_TEST_HOSTILE_DIR "/CrashEntryHostile.8bf";
    const std::string hang = LUMARBO_TEST_HOSTILE_DIR "/HangHostile.8bf";
    ASSERT_EQ(manager->GetModuleList().LoadModule(crash.c_str()), 1);
    ASSERT_EQ(manager->GetModuleList().LoadModule(hang.c_str()), 1);
    // The two modules were loaded after the scan, so the categories are rebuilt before the filters
    // are looked up by category and name.
    manager->RebuildCategories();
    // A short grace keeps the wait for a hanging module brief. The setting outlives this test's
    // objects, so the normal value is put back at the end.
    SetPluginCancelGrace(300);
    QObject target;
    const struct {
        const char* name;
        bool escape;
        // Set only together with `message`: it is dereferenced just in the branch that expects a
        // message.
        const std::string* module;
        const char* message;
    } cases[] = {
        {"Crash", false, &crash, "stopped unexpectedly. The picture was not changed."},
        // Ended after the user's Escape: a stop, not an error.
        {"Hang", true, nullptr, nullptr},
        {"Until Cancelled", true, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        const std::vector<uint32_t> before = Pixels(layer);
        const int steps = doc->GetUndoStack()->GetUndoCount();
        // The user's Escape, seen while the run waits.
        if (c.escape)
            QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        EXPECT_NE(Run("Hostile", c.name), 0);
        EXPECT_EQ(Pixels(layer), before);
        EXPECT_EQ(doc->GetUndoStack()->GetUndoCount(), steps);
        if (c.message) {
            ASSERT_EQ(messages.size(), 1u);
            // The message has to name the module by its full path, so that the user can tell which
            // one failed.
            EXPECT_NE(messages[0].find("The plug-in module " + *c.module), std::string::npos) << messages[0];
            EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
        } else {
            EXPECT_TRUE(messages.empty());
        }
        // The next plug-in runs as usual.
        ASSERT_EQ(Run("Lumarbo Tests", "Invert"), 0);
        EXPECT_EQ(Pixels(layer)[7], Inverted(before[7]));
        // Takes the inversion back, so each case starts from the same picture.
        doc->Undo();
    }
    SetPluginCancelGrace(kPluginCancelGraceMs);
}

TEST_F(FilterCtTest, ShowingAPluginCommandReadiesTheHostForTheLayer)
{
    CPluginManager* manager = GetPluginManager();
    ASSERT_EQ(manager->GetModuleList().LoadModule(LUMARBO_TEST_HOSTILE_DIR "/CrashEntryHostile.8bf"), 1);
    ASSERT_EQ(manager->GetModuleList().LoadModule(LUMARBO_TEST_HOSTILE_DIR "/HangHostile.8bf"), 1);
    manager->RebuildCategories();
    SetPluginCancelGrace(300);
    PluginHostProcess& host = PluginHostProcess::Instance();
    // Starts without a running host, so a live one later can only come from the menu update.
    host.Reset();
    QObject target;
    // The command's update as its menu shows.
    const auto showMenu = [&](const char* category, const char* name) {
        CAdobePlugin* entry = manager->FindPlugin(category, name);
        ASSERT_NE(entry, nullptr);
        int index = 0;
        // The command number is built from the plug-in's index, which is found by walking the list
        // until the same pointer turns up.
        while (manager->GetPlugin(index) != entry)
            ++index;
        QAction action;
        // Disabled first, so an enabled action afterwards proves that the update handler was
        // reached.
        action.setEnabled(false);
        CCmdUI item;
        item.m_nID = UINT(ID_PLUGIN_FIRST + index);
        item.m_pAction = &action;
        // Sends the update through the command routing, as a menu does, and does not run the
        // filter.
        ct.OnCmdMsg(item.m_nID, CN_UPDATE_COMMAND_UI, &item, nullptr);
        EXPECT_TRUE(action.isEnabled());
    };
    // A crash and a stop each end the host program that was readied; the
    // menu readies a new one, and the runs on it keep their guarantees.
    const struct {
        const char* category;
        const char* name;
        // The order matters: each Invert follows a run that ended its host, so it needs the new
        // host that its own menu update readies.
        bool escape;
    } cases[] = {{"Hostile", "Crash", false}, {"Lumarbo Tests", "Invert", false},
                 {"Hostile", "Hang", true},   {"Lumarbo Tests", "Invert", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showMenu(c.category, c.name);
        EXPECT_TRUE(host.IsAlive());
        // The mask memory for a layer of this size must be there before the run asks for it.
        EXPECT_NE(host.SharedMask(kSize, kSize), nullptr);

        const std::vector<uint32_t> before = Pixels(layer);
        const int steps = doc->GetUndoStack()->GetUndoCount();
        if (c.escape)
            QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        // Compared as a std::string, because == on two char pointers would compare addresses.
        if (std::string(c.name) != "Invert") {
            EXPECT_NE(Run(c.category, c.name), 0);
            EXPECT_EQ(Pixels(layer), before);
            EXPECT_EQ(doc->GetUndoStack()->GetUndoCount(), steps);
            // The hostile cases end here; what follows expects a run that succeeded.
            continue;
        }
        ASSERT_EQ(Run(c.category, c.name), 0);
        const std::vector<uint32_t> after = Pixels(layer);
        for (size_t i = 0; i < before.size(); ++i)
            ASSERT_EQ(after[i], Inverted(before[i])) << i;
        doc->Undo();
        EXPECT_EQ(Pixels(layer), before);
        doc->Redo();
        // The picture stays inverted for the next case, which is why `before` is read again each
        // time round.
        EXPECT_EQ(Pixels(layer), after);
    }
    SetPluginCancelGrace(kPluginCancelGraceMs);

    // A layer whose run would pass the picture memory limit is left to the run.
    host.Reset();
    // A larger bitmap together with a limit of 1 makes the run too big to be prepared in advance.
    ASSERT_TRUE(layer->CreateBitmap(300, 300, false));
    GetPreferences()->SetPictureMemoryLimit(1);
    // The update must still enable the command, which showMenu checks; only the early start of the
    // host is left out.
    showMenu("Lumarbo Tests", "Invert");
    GetPreferences()->SetPictureMemoryLimit(0);
    EXPECT_FALSE(host.IsAlive());
}

TEST_F(FilterCtTest, MaskBytesFollowTheSelectionAtTheLayersPosition)
{
    doc->SetSelection(CCrestollDoc::NewCanvasSelection(kSize, kSize));
    doc->GetSelection()->SetRect(CRect(10, 10, 20, 20));
    std::vector<BYTE> mask;
    CRect rect;
    // A layer moved to (5, 5): its pixel (5, 5) lies at the document's (10, 10).
    ASSERT_TRUE(CFilterCt::BuildSelectionMask(doc.get(), CPoint(5, 5), 30, 30, mask, rect));
    // The rectangle is in layer coordinates: document 10 to 20 less the layer's offset of 5 gives
    // 5 to 15.
    EXPECT_EQ(rect, CRect(5, 5, 15, 15));
    // Bytes are stored row by row, 30 to a row, with 0 for selected and 0xFF for not selected.
    // Index 5 * 30 + 5 is the first selected pixel and 4 * 30 + 5 the one above it.
    EXPECT_EQ(mask[size_t(5 * 30 + 5)], 0);
    EXPECT_EQ(mask[size_t(4 * 30 + 5)], 0xFF);
    // The last selected pixel is (14, 14), as 15 is exclusive; the next check takes the one below
    // it.
    EXPECT_EQ(mask[size_t(14 * 30 + 14)], 0);
    EXPECT_EQ(mask[size_t(15 * 30 + 14)], 0xFF);
    doc->GetSelection()->Clear();
    // With nothing selected there is no mask to build, which the false result tells the caller.
    EXPECT_FALSE(CFilterCt::BuildSelectionMask(doc.get(), CPoint(0, 0), 30, 30, mask, rect));
}

TEST_F(FilterCtTest, DistortFiltersRunThroughTheirDialogWithUndo)
{
    DistortFilterBinding binding;
    binding.getFirst = wx_GetFirstFilterIdentity;
    binding.getNext = wx_GetNextFilterIdentity;
    binding.go = wx_Go;
    // The binding is shared state outside the fixture, so an empty one replaces it at the end of
    // the test.
    SetDistortFilterBinding(binding);
    const std::vector<CString> names = CFilterCt::DistortFilterNames();
    ASSERT_EQ(names.size(), 4u);
    EXPECT_STREQ(names[3], "Pinch/Punch");

    // Presses a button of the modal "Distort" dialog once it shows.
    auto press = [](const char* text) {
        // RunFilter blocks in the modal dialog, so the click is queued beforehand and fires from
        // the dialog's own event loop. Each call serves one dialog and must come before the run.
        // The text has to match a button exactly, or nothing closes the dialog.
        QTimer::singleShot(0, [text] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), "Distort");
            for (QPushButton* b : dialog->findChildren<QPushButton*>())
                if (b->text() == text)
                    b->click();
        });
    };
    const std::vector<uint32_t> before = Pixels(layer);
    const int steps = doc->GetUndoStack()->GetUndoCount();
    CPluginFilter twirl;
    twirl.SetName("Twirl");
    press("Cancel");
    // Cancel returns 1 and leaves neither a pixel change nor an undo step.
    EXPECT_EQ(ct.RunFilter(twirl, "Twirl"), 1);
    EXPECT_EQ(Pixels(layer), before);
    EXPECT_EQ(doc->GetUndoStack()->GetUndoCount(), steps);

    press("Apply Filter");
    EXPECT_EQ(ct.RunFilter(twirl, "Twirl"), 0);
    const std::vector<uint32_t> after = Pixels(layer);
    EXPECT_NE(after, before);
    // The undo step carries the filter's own name here, while module filters are listed as
    // "Filter".
    EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString("Twirl"));
    doc->Undo();
    EXPECT_EQ(Pixels(layer), before);
    doc->Redo();
    EXPECT_EQ(Pixels(layer), after);
    SetDistortFilterBinding({});
}

}  // namespace
