// A running program with one white picture open in an active window, for
// tests of what the user meets in the frame: menus, bars, panes, prompts.
#pragma once

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>

#include <functional>
#include <memory>

#include "ShellFixture.h"
#include "platform/ui/CmdUI.h"
#include "shell/CrestollApp.h"
#include "shell/MainFrame.h"
#include "tools/BaseCt.h"

class FrameTest : public ShellTest {
protected:
    void TearDown() override
    {
        m_app.reset();
        ShellTest::TearDown();
    }
    void Start(int side = 24)
    {
        GetPreferences()->SetStartupWizard(false);
        QImage white(side, side, QImage::Format_RGB32);
        white.fill(Qt::white);
        m_app = std::make_unique<CCrestollApp>();
        m_app->SetShowMainWindow(false);
        ASSERT_TRUE(m_app->InitInstance({WritePicture(white)}));
        m_frame = m_app->GetMainFrame();
        m_frame->show();
        QMdiArea* area = m_frame->GetMDIClient();
        area->setActiveSubWindow(area->subWindowList().first());
        QCoreApplication::processEvents();
        m_doc = CBaseCt::GetActiveDocument();
        ASSERT_NE(m_doc, nullptr);
    }
    // The menu item of a command, searched through every menu.
    QAction* FindAction(UINT id) const
    {
        std::function<QAction*(QMenu*)> find = [&](QMenu* menu) -> QAction* {
            for (QAction* a : menu->actions()) {
                if (a->menu()) {
                    if (QAction* found = find(a->menu()))
                        return found;
                } else if (TUIGetCommandId(a) == id) {
                    return a;
                }
            }
            return nullptr;
        };
        for (QAction* a : m_frame->menuBar()->actions())
            if (a->menu())
                if (QAction* found = find(a->menu()))
                    return found;
        return nullptr;
    }
    // Whether the command's update handlers enable it now.
    bool Enabled(UINT id) const
    {
        QAction probe;
        CCmdUI ui;
        ui.m_nID = id;
        ui.m_pAction = &probe;
        ui.DoUpdate(m_frame, TRUE);
        return probe.isEnabled();
    }

    std::unique_ptr<CCrestollApp> m_app;
    CMainFrame* m_frame = nullptr;
    CCrestollDoc* m_doc = nullptr;
};
