/*
 * Checks how settings pass through the registry wrapper into the settings store, and two small
 * helpers for resource texts and file names. TCAppRegistry is one shared instance, so its tests
 * reset it before and after use. InitInstance must run before GetRegistry gives out anything;
 * after that, index 0 writes to the user's application settings and index 1 to the common ones.
 */
#include <gtest/gtest.h>

#include "support/SettingsFolder.h"
#include "platform/common/TCAppRegistry.h"
#include "platform/common/TCFileName.h"
#include "platform/common/TCResString.h"

using TCAppRegistryTest = SettingsFolder;

TEST_F(TCAppRegistryTest, SetWritesIntoTheUsersApplicationKey)
{
    TCAppRegistry::ResetInstance();
    TCAppRegistry* reg = TCAppRegistry::Instance();
    EXPECT_EQ(reg, TCAppRegistry::Instance());
    EXPECT_EQ(reg->GetRegistry(0), nullptr);
    reg->InitInstance("Software\\Tamsk", "Software\\Tamsk\\Common", "Lumarbo", "6.0", "Misc");

    TCRegistry* user = reg->GetRegistry(0);
    ASSERT_NE(user, nullptr);
    const TCResString section(TCResString::kCurrentFolderSection), value(TCResString::kCurrentFolderValue);
    EXPECT_TRUE(user->Set(section, value, "/home/pat/Pictures"));
    // Reads from the store directly, so the check does not depend on the wrapper's own Get.
    EXPECT_EQ(SettingsStore::Instance().ReadString(SettingsStore::Root::UserApp, section.GetText(), value.GetText()),
              "/home/pat/Pictures");

    CString text;
    EXPECT_TRUE(user->Get(section, value, text));
    EXPECT_EQ(text, "/home/pat/Pictures");
    // A marker value that must still be there after the failed Get.
    DWORD number = 7;
    EXPECT_FALSE(user->Get(section, value, number));  // wrong type reads as missing
    EXPECT_EQ(number, 7u);

    // A null section is the default one.
    EXPECT_TRUE(reg->GetRegistry(1)->Set(nullptr, "Shared", DWORD(3)));
    // Misc is the last argument given to InitInstance, and it is used when no section is named.
    EXPECT_EQ(SettingsStore::Instance().ReadDword(SettingsStore::Root::UserCommon, "Misc", "Shared"), 3u);
    TCAppRegistry::ResetInstance();
}

TEST_F(TCAppRegistryTest, AKeyTheStoreDoesNotKeepRefusesWrites)
{
    TCAppRegistry::ResetInstance();
    TCAppRegistry* reg = TCAppRegistry::Instance();
    reg->InitInstance("Software\\Other", "Software\\Other\\Common", "Thing", "1.0", "Misc");
    // The registry object exists even for these keys; it is the write that reports failure.
    EXPECT_FALSE(reg->GetRegistry(0)->Set("Misc", "x", "y"));
    EXPECT_EQ(reg->GetRegistry(4), nullptr);
    TCAppRegistry::ResetInstance();
}

TEST(TCResString, OwnTextsAndMissingIds)
{
    EXPECT_STREQ(TCResString(TCResString::kCurrentFolderSection).GetText(), "Directories");
    EXPECT_STREQ(TCResString(TCResString::kCurrentFolderValue).GetText(), "Current");
    // An unknown id gives an empty text and not a null pointer, which this comparison would
    // reject.
    EXPECT_STREQ(TCResString(987654).GetText(), "");
}

TEST(TCFileName, NameIsTheLastComponent)
{
    EXPECT_EQ(TCFileName::GetName("/home/pat/cat.lum"), "cat.lum");
    EXPECT_EQ(TCFileName::GetName("cat.lum"), "cat.lum");
    // A colon does not separate components.
    EXPECT_EQ(TCFileName::GetName("a:b"), "a:b");
    // Nothing follows the last slash, so the name is empty.
    EXPECT_EQ(TCFileName("/pics/").GetName(), "");
}
