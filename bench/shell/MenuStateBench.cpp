// What keeping the menu states true costs, on the main window with a
// 3000 x 2000 picture open and all of it selected, on the offscreen
// platform: one pass of every menu item's update handler (what one change,
// a command or a document update, costs however many come together), an
// idle round with no change (tool bars, status bar and visible panes only:
// what every pointer move and marquee tick costs), and an idle round that
// also walked the menus, as it did before the passes were kept to changes.
// Target: a pass under 1 ms, the idle round without change under half of
// the round with the menus.
#include "ShellBenchApp.h"
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QTemporaryDir>

#include <memory>

#include "commands/SelectionCt.h"
#include "document/Preferences.h"
#include "shell/CrestollApp.h"
#include "shell/MainFrame.h"
#include "shell/MenuStateUpdater.h"

namespace {

struct Window {
    QTemporaryDir dir;
    std::unique_ptr<CCrestollApp> app;
    CMainFrame* frame = nullptr;
    Window()
    {
        ShellBenchApp();
        GetPreferences()->SetStartupWizard(false);
        QImage picture(3000, 2000, QImage::Format_RGB32);
        picture.fill(Qt::white);
        const QString path = dir.filePath("picture.png");
        picture.save(path);
        app = std::make_unique<CCrestollApp>();
        app->SetShowMainWindow(false);
        if (!app->InitInstance({path}))
            return;
        frame = app->GetMainFrame();
        frame->show();
        QMdiArea* area = frame->GetMDIClient();
        if (!area->subWindowList().isEmpty())
            area->setActiveSubWindow(area->subWindowList().first());
        frame->SendCommand(ID_SELECT_ALL);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
};

Window& TheWindow()
{
    static Window window;
    return window;
}

// The open window's frame, or null with the row skipped.
CMainFrame* OpenFrame(benchmark::State& state)
{
    CMainFrame* frame = TheWindow().frame;
    if (!frame)
        state.SkipWithError("the window did not open");
    return frame;
}

void BM_MenuStatePass(benchmark::State& state)
{
    CMainFrame* frame = OpenFrame(state);
    if (!frame)
        return;
    CMenuStateUpdater* menus = frame->GetMenuStates();
    for (auto _ : state) {
        menus->MarkStale();
        menus->UpdateIfStale();
    }
    QApplication::processEvents();
}
BENCHMARK(BM_MenuStatePass)->Unit(benchmark::kMicrosecond);

void BM_IdleRoundWithoutChange(benchmark::State& state)
{
    CMainFrame* frame = OpenFrame(state);
    if (!frame)
        return;
    for (auto _ : state)
        frame->OnIdleUpdateCmdUI();
}
BENCHMARK(BM_IdleRoundWithoutChange)->Unit(benchmark::kMicrosecond);

void BM_IdleRoundWalkingTheMenus(benchmark::State& state)
{
    CMainFrame* frame = OpenFrame(state);
    if (!frame)
        return;
    CMenuStateUpdater* menus = frame->GetMenuStates();
    for (auto _ : state) {
        menus->MarkStale();
        frame->OnIdleUpdateCmdUI();
    }
    QApplication::processEvents();
}
BENCHMARK(BM_IdleRoundWalkingTheMenus)->Unit(benchmark::kMicrosecond);

}  // namespace
