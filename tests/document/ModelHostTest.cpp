// The model host: the quiet answers without one, hosts stacked over each
// other answering what they override, and hosts leaving in any order.
#include <gtest/gtest.h>

#include "document/CrestollDoc.h"
#include "document/AppServices.h"
#include "document/ModelHost.h"
#include "document/NewImageDialog.h"
#include "document/OleServerItem.h"
#include "document/SaveAsPrompt.h"
#include "document/TextDialogHook.h"

namespace {

// Answers Save As with a fixed path and counts what it was asked.
struct SaveAsHost : CModelHost {
    explicit SaveAsHost(const char* answer) : answer(answer) {}
    bool AskSaveAsPath(CCrestollDoc&, CString& path) override
    {
        ++asked;
        path = answer;
        return true;
    }
    const char* answer;
    int asked = 0;
};

struct ActiveHost : CModelHost {
    CCrestollDoc* doc = nullptr;
    CCrestollDoc* GetActiveDocument() override { return doc; }
};

TEST(ModelHost, WithoutAHostEveryServiceGivesItsQuietAnswer)
{
    CCrestollDoc doc;
    CString path("proposed.vkp");
    EXPECT_FALSE(AskSaveAsPath(doc, path));
    EXPECT_EQ(path, CString("proposed.vkp"));
    CNewImageValues values;
    values.width = 30;
    EXPECT_EQ(RunNewImageDialog(values), 1);  // the presets stand
    EXPECT_EQ(values.width, 30);
    CTextDialogData text;
    EXPECT_FALSE(RunTextDialog(text));
    EXPECT_EQ(GetActiveMDIDocument(), nullptr);
    EXPECT_FALSE(GetModelHost().PutOnClipboard({ClipboardFormatData{}}));
}

TEST(ModelHost, AHostOverAnotherAnswersWhatItOverridesAndPassesTheRest)
{
    CCrestollDoc doc;
    ActiveHost program;
    program.doc = &doc;
    program.Install();
    SaveAsHost script("scripted.vkp");
    script.Install();

    CString path;
    EXPECT_TRUE(AskSaveAsPath(doc, path));
    EXPECT_EQ(path, CString("scripted.vkp"));
    EXPECT_EQ(GetActiveMDIDocument(), &doc);  // from the host below

    // The lower host leaves first: the upper one now stands alone.
    program.Uninstall();
    EXPECT_EQ(GetActiveMDIDocument(), nullptr);
    EXPECT_TRUE(AskSaveAsPath(doc, path));
    EXPECT_EQ(script.asked, 2);
    // Installing twice changes nothing; a host that goes takes itself out.
    script.Install();
    {
        SaveAsHost inner("inner.vkp");
        inner.Install();
        EXPECT_TRUE(AskSaveAsPath(doc, path));
        EXPECT_EQ(path, CString("inner.vkp"));
    }
    EXPECT_TRUE(AskSaveAsPath(doc, path));
    EXPECT_EQ(path, CString("scripted.vkp"));
    script.Uninstall();
    EXPECT_FALSE(AskSaveAsPath(doc, path));
}

}  // namespace
