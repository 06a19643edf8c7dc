// The Add Text dialog's font list names families as the user knows them.
#include <gtest/gtest.h>

#include "GuiTestApp.h"
#include "shell/FontComboBox.h"

namespace {

TEST(FontList, FoundriesShowOnlyWhereTwoRealOnesShareAFamily)
{
    const struct {
        QStringList database;
        QStringList shown;
    } cases[] = {
        // fontconfig's unknown foundry beside a nameless one: one family.
        {{"C059", "C059 [UKWN]"}, {"C059"}},
        {{"C059 [UKWN]"}, {"C059"}},
        {{"DejaVu Sans"}, {"DejaVu Sans"}},
        // Two real foundries: the user must be able to choose.
        {{"Courier [Adobe]", "Courier [IBM]", "Courier [UKWN]"}, {"Courier [Adobe]", "Courier [IBM]"}},
        {{"Nimbus [URW]", "Nimbus [UKWN]", "Arial"}, {"Nimbus", "Arial"}},
        // Brackets inside a name are not a foundry.
        {{"Odd [Name] Sans"}, {"Odd [Name] Sans"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFontComboBox::DisplayFamilies(c.database), c.shown) << c.database.join(", ").toStdString();
}

}  // namespace
