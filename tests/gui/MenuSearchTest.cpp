/*
 * Checks the search for a popup menu by the command id of its first entry.
 */
#include <gtest/gtest.h>

#include <QMenu>

#include "platform/ui/CmdUI.h"
#include "shell/MenuSearch.h"
#include "support/TestApp.h"

TEST(FindSubMenuByFirstId, PositionOfTheFirstMatchingPopup)
{
    TestApp();
    QMenu menu;
    TUISetCommandId(menu.addAction("Open"), 100);
    menu.addSeparator();
    QMenu* first = menu.addMenu("Colours");
    TUISetCommandId(first->addAction("Red"), 200);
    QMenu* second = menu.addMenu("Shapes");
    TUISetCommandId(second->addAction("Line"), 300);
    menu.addMenu("Empty");
    int pos = 0;
    // Returns the number of entries, five with the separator, which also counts towards the
    // position.
    EXPECT_EQ(FindSubMenuByFirstId(&menu, 300, pos), 5);
    EXPECT_EQ(pos, 3);
    FindSubMenuByFirstId(&menu, 100, pos);  // a plain item is no popup
    EXPECT_EQ(pos, -1);
}
