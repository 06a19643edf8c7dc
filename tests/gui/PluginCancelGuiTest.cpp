// A plug-in filter stopped by the user from the Filters menu's run: Escape
// or the status bar's Cancel, whether the module asks its abort test or
// not, leaves the layer's bytes and the undo list as they were, with no
// message and no crash listing, and the next run works. A colour picker the
// module opens during the run takes its clicks.
#include <gtest/gtest.h>

#include "support/ControlTestSupport.h"

#include <functional>
#include <memory>

#include <QColorDialog>
#include <QElapsedTimer>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include "PluginFilterFixture.h"
#include "controls/MainWnd.h"
#include "document/UndoStack.h"
#include "effects/core/PluginCrashList.h"
#include "effects/core/PluginFilter.h"
#include "effects/core/PluginManager.h"
#include "platform/framework/MessageBox.h"
#include "platform/ui/TUIMDIFrameWnd.h"
#include "shell/PaintStatusBar.h"

namespace {

const char* const kModule = LUMARBO_TEST_HOSTILE_DIR "/SlowHostile.8bf";

// Runs action once test() holds, looking every 5 ms from the run's event
// processing; gives up after the time.
void WhenReady(std::function<QWidget*()> test, std::function<void(QWidget*)> action, int giveUpMs = 5000)
{
    auto* timer = new QTimer;
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [=] {
        *waited += 5;
        if (QWidget* w = test()) {
            timer->stop();
            timer->deleteLater();
            action(w);
        } else if (*waited > giveUpMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(5);
}

class PluginCancelGuiTest : public PluginFilterFixture {
protected:
    void SetUp() override
    {
        PluginFilterFixture::SetUp();
        ASSERT_EQ(GetPluginManager()->GetModuleList().LoadModule(kModule), 1);
        GetPluginManager()->RebuildCategories();
        SetPluginCancelGrace(kPluginCancelGraceMs);
        frame = std::make_unique<TUIMDIFrameWnd>();
        bar = new CPaintStatusBar;
        ASSERT_TRUE(bar->Create(frame.get()));
        AfxSetMainWnd(frame.get());
        frame->show();
    }
    void TearDown() override
    {
        AfxSetMainWnd(nullptr);
        frame.reset();
        PluginFilterFixture::TearDown();
    }
    int Run(const char* name) { return RunNamed("Hostile", name, true); }

    std::unique_ptr<TUIMDIFrameWnd> frame;
    CPaintStatusBar* bar = nullptr;
};

TEST_F(PluginCancelGuiTest, EscapeOrTheStatusBarCancelKeepsLayerAndUndo)
{
    const struct {
        const char* name;
        bool escape; // else the status bar's Cancel
    } cases[] = {
        {"Slow Invert", true},
        {"Slow Deaf Invert", true},
        {"Slow Invert", false},
        {"Slow Deaf Invert", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.escape ? ", Escape" : ", Cancel"));
        messages.clear();
        const std::vector<uint32_t> before = Pixels(layer);
        const int steps = doc->GetUndoStack()->GetUndoCount();
        if (c.escape) {
            // The key waits in the queue until the run takes its events, as
            // one pressed during the run does.
            QCoreApplication::postEvent(frame.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        } else {
            WhenReady(
                [this]() -> QWidget* {
                    QPushButton* cancel = bar->GetCancelButton();
                    return cancel && !cancel->isHidden() ? cancel : nullptr;
                },
                [](QWidget* cancel) { PostWindowClick(cancel); });
        }
        const QElapsedTimer timer = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        EXPECT_EQ(Run(c.name), kPluginUserCancelled);
        // Unstopped, the module sleeps 10 ms on each of the 64 rows.
        EXPECT_LT(timer.elapsed(), 640) << "the run went on to its end";
        EXPECT_EQ(Pixels(layer), before);
        EXPECT_EQ(doc->GetUndoStack()->GetUndoCount(), steps);
        EXPECT_TRUE(messages.empty()) << messages.front();
        EXPECT_FALSE(CPluginCrashList::IsListed(kModule));
        ASSERT_NE(bar->GetCancelButton(), nullptr);
        EXPECT_TRUE(bar->GetCancelButton()->isHidden());
    }
    // Nobody stops it now: the same module runs to its end as one step.
    const std::vector<uint32_t> before = Pixels(layer);
    const int steps = doc->GetUndoStack()->GetUndoCount();
    EXPECT_EQ(Run("Slow Deaf Invert"), 0);
    EXPECT_EQ(Pixels(layer)[70], (before[70] & 0xFF000000u) | (~before[70] & 0xFFFFFFu));
    EXPECT_EQ(doc->GetUndoStack()->GetUndoCount(), steps + 1);
}

TEST_F(PluginCancelGuiTest, TheModulesColourPickerTakesItsClicksDuringTheRun)
{
    bool shown = false;
    WhenReady([]() -> QWidget* { return qobject_cast<QColorDialog*>(QApplication::activeModalWidget()); },
              [&shown](QWidget* w) {
                  shown = true;
                  auto* dialog = static_cast<QColorDialog*>(w);
                  dialog->setCurrentColor(QColor(10, 20, 30));
                  auto* buttons = dialog->findChild<QDialogButtonBox*>();
                  ASSERT_NE(buttons, nullptr);
                  PostWindowClick(buttons->button(QDialogButtonBox::Ok));
                  // Should the click be dropped, the test fails rather than
                  // waiting for ever (hidden, the dialog ends as cancelled).
                  QTimer::singleShot(3000, dialog, [dialog] { dialog->hide(); });
              });
    const int steps = doc->GetUndoStack()->GetUndoCount();
    EXPECT_EQ(Run("Slow Picked Colour"), 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(Pixels(layer)[5] & 0xFFFFFFu, 0x0A141Eu) << "the picker's OK click was dropped";
    EXPECT_EQ(doc->GetUndoStack()->GetUndoCount(), steps + 1);
}

}  // namespace
