/*
 * Checks the process-wide table that finds texts by number. A static object registers three texts
 * at start-up; the tests look them up, ask for a missing one and register further modules to
 * provoke a clash. The table outlives each test, so the one that adds modules removes them again.
 */
#include "platform/resources/ResourceStringTable.h"

#include <gtest/gtest.h>

namespace {

// Ids far above the program's own, so the test cannot meet real texts.
const StringEntry kTestStrings[] = {
    {4000000001u, "Graphic \"test\" text"},
    {4000000002u, "Grüße ✓"},
    {4000000003u, ""},
};
// Must stay below the array it reads, as objects in one file are initialised in order.
const ResourceStringRegistration kRegistration(kTestStrings, "resources-test");

TEST(ResourceStringTable, StaticRegistrationIsFoundById)
{
    const std::string* text = FindResourceString(4000000001u);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text, "Graphic \"test\" text");
    EXPECT_EQ(LoadResourceString(4000000002u), "Grüße ✓");
    // The pointer is the table's own: a second lookup gives the same object.
    EXPECT_EQ(FindResourceString(4000000001u), text);
}

TEST(ResourceStringTable, MissingAndEmptyTextsLoadEmpty)
{
    EXPECT_EQ(FindResourceString(4000000099u), nullptr);
    EXPECT_EQ(LoadResourceString(4000000099u), "");
    // This text exists but is empty, so LoadResourceString alone cannot tell it from a missing
    // one.
    EXPECT_EQ(LoadResourceString(4000000003u), "");
}

TEST(ResourceStringTable, DuplicateIdWithOtherTextIsReportedAndFirstKept)
{
    ResourceStringTable& table = ResourceStringTable::Instance();
    EXPECT_TRUE(table.Conflicts().empty());

    // The same text again (a library registering a shared text) is no clash.
    const StringEntry same[] = {{4000000001u, "Graphic \"test\" text"}};
    table.Register(same, 1, "other-module");
    EXPECT_TRUE(table.Conflicts().empty());

    const StringEntry clash[] = {{4000000002u, "Something else"}, {4000000010u, "New"}};
    // Entries are judged one by one: the first is rejected, the second still goes in.
    table.Register(clash, 2, "clashing-module");
    auto conflicts = table.Conflicts();
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(conflicts[0].id, 4000000002u);
    EXPECT_EQ(conflicts[0].keptModule, "resources-test");
    EXPECT_EQ(conflicts[0].keptText, "Grüße ✓");
    EXPECT_EQ(conflicts[0].rejectedModule, "clashing-module");
    EXPECT_EQ(conflicts[0].rejectedText, "Something else");
    EXPECT_EQ(LoadResourceString(4000000002u), "Grüße ✓");
    EXPECT_EQ(LoadResourceString(4000000010u), "New");

    // Removing a module takes out its texts and its conflicts. Text 4000000001 stays, as the
    // module that registered it first still holds it.
    table.RemoveModuleForTests("clashing-module");
    table.RemoveModuleForTests("other-module");
    EXPECT_TRUE(table.Conflicts().empty());
    EXPECT_EQ(FindResourceString(4000000010u), nullptr);
    EXPECT_EQ(LoadResourceString(4000000001u), "Graphic \"test\" text");
}

}  // namespace
