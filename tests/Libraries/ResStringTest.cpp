/*
 * Checks that a string resource object looks its text up by id when asked, keeps a text once found
 * and tries again while the result is empty. The text is registered as a named module and removed
 * again, so the last lookup finds nothing.
 */
#include <gtest/gtest.h>

#include "Libraries/General/ResString.h"
#include "platform/resources/ResourceStringTable.h"

TEST(ResString, LoadsOnFirstUseAndRetriesWhileEmpty)
{
    const CResString later(987001);
    EXPECT_STREQ(later.GetText(), "");

    const StringEntry entries[] = {{987001, "Arrived late"}};
    ResourceStringTable::Instance().Register(entries, 1, "ResStringTest");
    EXPECT_STREQ(later.GetText(), "Arrived late");

    const CResString copy(later);  // copies the loaded text with the id
    ResourceStringTable::Instance().RemoveModuleForTests("ResStringTest");
    EXPECT_STREQ(copy.GetText(), "Arrived late");
    EXPECT_EQ(copy.GetID(), 987001);
    EXPECT_STREQ(CResString(987001).GetText(), "");
}

TEST(ResString, RegistryNamesAreInTheStringTable)
{
    EXPECT_STREQ(CResString(6049).GetText(), "Misc");
    EXPECT_STREQ(CResString(6053).GetText(), "Directories");
    EXPECT_STREQ(CResString(-1).GetText(), "");
}
