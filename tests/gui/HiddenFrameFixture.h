// A shell test that starts the program with its main frame hidden and no
// document open.
#pragma once

#include <memory>

#include "ShellFixture.h"
#include "shell/CrestollApp.h"
#include "shell/MainFrame.h"

class HiddenFrameTest : public ShellTest {
protected:
    void TearDown() override
    {
        m_app.reset();
        ShellTest::TearDown();
    }
    CMainFrame* Start()
    {
        m_app = std::make_unique<CCrestollApp>();
        m_app->SetShowMainWindow(false);
        EXPECT_TRUE(m_app->InitInstance({}));
        return m_app->GetMainFrame();
    }
    std::unique_ptr<CCrestollApp> m_app;
};
