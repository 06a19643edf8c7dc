// The tool and effect tables: the running frame's Tools bar, tool roles and
// Effects menu hold what users know, in the order they know it. A further
// tool or effect may join them; none of these may go or move.
#include <QMenu>
#include <QMenuBar>

#include <map>
#include <set>

#include "HiddenFrameFixture.h"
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

// Whether every item of part appears in whole, in the same order.
bool InOrder(const std::vector<UINT>& part, const std::vector<UINT>& whole)
{
    size_t at = 0;
    for (UINT id : whole)
        if (at < part.size() && part[at] == id)
            ++at;
    return at == part.size();
}

class CommandTablesTest : public HiddenFrameTest {};

TEST_F(CommandTablesTest, ToolsBarAndToolRolesFollowTheToolTable)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    std::vector<UINT> buttons;
    for (int i = 0; i < frame->GetToolsBar()->GetCount(); ++i)
        buttons.push_back(frame->GetToolsBar()->GetItemID(i));
    const std::vector<UINT> expected = {32823, 32822, 32888, 32837, 32972, 32838, 32897, 32825, 32826, 32824, 32829,
                                        32819, 32836, 32828, 32827, 32821, 269,   32908, 32915, 32925, 32916, 32917};
    EXPECT_TRUE(InOrder(expected, buttons));
    EXPECT_EQ(buttons.back(), 32917u);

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
    std::map<QString, std::vector<UINT>> menus;
    std::vector<QString> titles;
    for (QAction* sub : effects->actions()) {
        ASSERT_NE(sub->menu(), nullptr);
        titles.push_back(sub->text());
        for (QAction* item : sub->menu()->actions())
            menus[sub->text()].push_back(TUIGetCommandId(item));
    }
    EXPECT_EQ(titles, (std::vector<QString>{"&Adjust", "&Distort", "&Blur", "&Edge", "&Noise", "&Render", "&Other"}));
    const std::pair<QString, std::vector<UINT>> expected[] = {
        {"&Adjust", {32771, 32772, 32962, 32775, 32774, 32773, 32929, 32977, 32848, 32883}},
        {"&Distort", {32873, 32874, 32875, 32876}},
        {"&Blur", {32853, 32854, 32865, 32884}},
        {"&Edge", {32856, 32857, 32858, 32859, 32864}},
        {"&Noise", {32861, 32863}},
        {"&Render", {32886, 32913, 32887}},
        {"&Other", {32868, 32870, 32872, 32889, 32978}},
    };
    for (const auto& [title, ids] : expected) {
        EXPECT_TRUE(InOrder(ids, menus[title])) << title.toStdString();
        // The text-layer greying finds each sub-menu by its first item.
        EXPECT_EQ(menus[title].front(), ids.front()) << title.toStdString();
    }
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
