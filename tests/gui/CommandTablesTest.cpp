// The tool and effect tables: the running frame's Tools bar, tool roles and
// Effects menu are what the tables say, in the order users know them.
#include <QMenu>
#include <QMenuBar>

#include <set>

#include "ShellFixture.h"
#include "commands/ImageCt.h"
#include "effects/ui/EffectTable.h"
#include "effects/ui/FilterDialog.h"
#include "platform/resources/CommandIds.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/TUIToolBar.h"
#include "shell/CrestollApp.h"
#include "shell/MainFrame.h"
#include "tools/BaseMt.h"
#include "tools/ToolTable.h"

namespace {

class CommandTablesTest : public ShellTest {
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

TEST_F(CommandTablesTest, ToolsBarAndToolRolesFollowTheToolTable)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    std::vector<UINT> buttons;
    for (int i = 0; i < frame->GetToolsBar()->GetCount(); ++i)
        buttons.push_back(frame->GetToolsBar()->GetItemID(i));
    const std::vector<UINT> expected = {32823, 32822, 32888, 32837, 32972, 32838, 32897, 32825, 32826, 32824, 32829,
                                        32819, 32836, 32828, 32827, 32821, 269,   32908, 32915, 32925, 32916, 32917};
    EXPECT_EQ(buttons, expected);

    ToolManager* tools = GetToolManager();
    CBaseMt* dropper = tools->GetTool(32826);
    ASSERT_NE(dropper, nullptr);
    EXPECT_EQ(tools->GetEraserTool(), tools->GetTool(32836));
    const std::set<UINT> altDropper = {32824, 32828, 32827, 32995, 32821, 32908, 269};
    for (const ToolDescriptor& row : ToolTable()) {
        CBaseMt* tool = tools->GetTool(int(row.id));
        ASSERT_NE(tool, nullptr) << row.id;
        EXPECT_EQ(tool->GetCommandId(), int(row.id));
        EXPECT_EQ(tool->GetAltSubstitute(), altDropper.count(row.id) ? dropper : nullptr) << row.id;
    }
    EXPECT_EQ(ToolTable().size(), 24u);
}

TEST_F(CommandTablesTest, EffectsMenuFollowsTheEffectTable)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    QMenu* effects = nullptr;
    for (QAction* top : frame->menuBar()->actions())
        if (top->text() == "Effe&cts")
            effects = top->menu();
    ASSERT_NE(effects, nullptr);
    std::vector<std::pair<QString, std::vector<UINT>>> menus;
    for (QAction* sub : effects->actions()) {
        ASSERT_NE(sub->menu(), nullptr);
        std::vector<UINT> ids;
        for (QAction* item : sub->menu()->actions())
            ids.push_back(TUIGetCommandId(item));
        menus.emplace_back(sub->text(), ids);
    }
    const std::vector<std::pair<QString, std::vector<UINT>>> expected = {
        {"&Adjust", {32771, 32772, 32962, 32775, 32774, 32773, 32929, 32977, 32848, 32883}},
        {"&Distort", {32873, 32874, 32875, 32876}},
        {"&Blur", {32853, 32854, 32865, 32884}},
        {"&Edge", {32856, 32857, 32858, 32859, 32864}},
        {"&Noise", {32861, 32863}},
        {"&Render", {32886, 32913, 32887}},
        {"&Other", {32868, 32870, 32872, 32889, 32978}},
    };
    EXPECT_EQ(menus, expected);
    EXPECT_EQ(effects->actions()[0]->menu()->actions()[1]->text(), "&Hue/Saturation/Lightness...");

    // Every pane row makes its pane; the rest run without one.
    for (const EffectDescriptor& row : EffectTable()) {
        const bool pane = row.run == EffectRun::Pane || row.run == EffectRun::LivePane;
        EXPECT_EQ(CImageCt::CreateEffectPane(row.id) != nullptr, pane) << row.id;
    }
    EXPECT_EQ(CImageCt::CreateEffectPane(ID_LAYER_NEW), nullptr);
    // Despeckle has a command but no item.
    ASSERT_NE(FindEffectDescriptor(32862), nullptr);
    EXPECT_EQ(FindEffectDescriptor(32862)->menu, nullptr);
}

}  // namespace
