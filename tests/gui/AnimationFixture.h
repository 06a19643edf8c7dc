// A running frame with an animation document: n frames, each showing one
// layer of its own (a coloured square), for the Frames tab and the frame
// commands.
#pragma once

#include <QImage>
#include <QMdiArea>

#include <memory>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "commands/FrameCt.h"
#include "document/CrestollDoc.h"
#include "document/Frame.h"
#include "document/Layer.h"
#include "document/UpdateHints.h"
#include "platform/ui/CmdUI.h"
#include "raster/LockedLTB.h"
#include "shell/AnimationOptions.h"
#include "shell/AnimationDialog.h"
#include "shell/CrestollApp.h"
#include "shell/MainFrame.h"
#include "shell/PreviewList.h"
#include "tools/BaseCt.h"

// Starts the application on a blank 16 x 16 white picture and hands each test the main frame,
// document and Frames tab that belong to it. SetUp has to succeed first, because the helpers go
// through the raw pointers it fills in. MakeAnimation then gives the document its frames, Command
// and UpdateTab drive the user interface, and Current and Caption read back what happened.
class AnimationTest : public ShellTest {
protected:
    static constexpr int kSide = 16;

    void SetUp() override
    {
        ShellTest::SetUp();
        CAnimationDialog::ResetTickState();
        m_app = std::make_unique<CCrestollApp>();
        m_app->SetShowMainWindow(false);
        QImage white(kSide, kSide, QImage::Format_RGB32);
        white.fill(Qt::white);
        ASSERT_TRUE(m_app->InitInstance({WritePicture(white)}));
        m_frame = m_app->GetMainFrame();
        m_frame->show();
        QMdiArea* area = m_frame->GetMDIClient();
        // Makes the picture's window the active one before the active document is asked for;
        // first() relies on the picture having opened a window.
        area->setActiveSubWindow(area->subWindowList().first());
        m_doc = CBaseCt::GetActiveDocument();
        ASSERT_NE(m_doc, nullptr);
        m_tab = CAnimationDialog::GetFramesTab();
        ASSERT_NE(m_tab, nullptr);
    }
    void TearDown() override
    {
        // The runner is reached through a static accessor, so a test's lambda would outlive the
        // locals it captured by reference. Going back to DoModal drops it.
        CFrameCt::AnimationOptionsRunner() = [](CAnimationOptions& dlg) { return dlg.DoModal(); };
        m_app.reset();
        ShellTest::TearDown();
    }

    // Turns the document into an animation of these frame delays; frame i
    // shows layer i + 1 (a square at (i, i)) and nothing else.
    void MakeAnimation(const std::vector<int>& delays)
    {
        m_doc->SetAnimation(true);
        for (size_t i = 0; i < delays.size(); ++i) {
            auto layer = std::make_unique<CLayer>();
            ASSERT_TRUE(layer->CreateBitmap(4, 4, true));
            // Layer 1 gets 40 in the lowest colour byte, layer 2 gets 80. From the seventh layer
            // on, 280 spills into the next byte.
            layer->GetImage()->FillColour(nullptr, 0xFF000000u | uint32_t(40 * (i + 1)));
            layer->SetName(CString(("Square " + std::to_string(i + 1)).c_str()));
            CLayer* added = m_doc->AddLayer(std::move(layer));
            auto frame = std::make_unique<CFrame>();
            // The id comes from the pointer AddLayer returned, since the unique_ptr has been moved
            // from.
            frame->IncludeLayer(added->GetId(), int(i), int(i), 100);
            frame->SetDelay(delays[i]);
            m_doc->AddFrame(std::move(frame));
        }
        m_doc->SelectFrame(0);
        // Selecting comes first, because this applies whichever frame is current at that moment.
        m_doc->ApplyFrame(m_doc->GetCurrentFrame());
        m_doc->UpdateAllViewsAndItems(kHintOperationDone);
    }

    // ASSERT_TRUE returns from this helper only, so after a failure the calling test still runs
    // on.
    void Command(UINT id) { ASSERT_TRUE(m_frame->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr)); }
    // The update handler's verdict on a tab control.
    void UpdateTab() { m_tab->UpdateDialogControls(FALSE); }
    int Current() const { return m_doc->GetCurrentFrameIndex(); }
    CPreviewList* List() const { return m_tab->GetList(); }
    std::string Caption(int index) const { return List()->GetItem(index)->text.GetString(); }
    // Null when no controller is a CFrameCt; the frame keeps ownership of the result.
    CFrameCt* Controller() const
    {
        for (const auto& c : m_frame->GetControllers())
            if (auto* frames = dynamic_cast<CFrameCt*>(c.get()))
                return frames;
        return nullptr;
    }

    std::unique_ptr<CCrestollApp> m_app;
    CMainFrame* m_frame = nullptr;
    CCrestollDoc* m_doc = nullptr;
    CAnimationDialog* m_tab = nullptr;
};
