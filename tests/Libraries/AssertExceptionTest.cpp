/*
 * Covers the assertion exception, the fatal report with its message box, and the library's
 * resource texts. Box answers are scripted through ScriptedFatalReports or a handler, so no user
 * is needed, and cases that end the process run as death tests.
 */
#include "KArrayTestSupport.h"

#include "Libraries/General/AssertException.h"
#include "platform/resources/ResourceStringTable.h"

#include <gtest/gtest.h>

#include <string>

TEST(AssertException, RaiseAndMessages)
{
    try {
        RaiseAssert("Geometry\\Ltgenerl", 123);
        // Reached only if RaiseAssert returns instead of throwing.
        FAIL();
    } catch (CKAssertException& e) {
        char buffer[64];
        UINT help = 99;
        EXPECT_TRUE(e.GetErrorMessage(buffer, sizeof buffer, &help));
        EXPECT_STREQ(buffer, "Assertion failed at Geometry\\Ltgenerl, 123");
        EXPECT_EQ(help, 0u);
        // Ten bytes hold the nine letters of "Assertion" and the terminator.
        EXPECT_TRUE(e.GetErrorMessage(buffer, 10, nullptr));
        EXPECT_STREQ(buffer, "Assertion");  // cut to the buffer
        EXPECT_STREQ(e.what(), "Assertion failed at Geometry\\Ltgenerl, 123");
    }
    // The global instance holds the last raise.
    EXPECT_EQ(GetAssertException()->m_nLine, 123);
    EXPECT_TRUE(GetAssertException()->IsKindOf(RUNTIME_CLASS(CException)));

    CKAssertException none;
    EXPECT_EQ(none.GetErrorMessage(), "Assertion failed");
}

TEST(AssertException, FatalTraceFormatsAndGoesOn)
{
    for (int answer : {IDIGNORE, IDRETRY}) {
        ScriptedFatalReports reports(answer);
        // Ignore and Retry both let the program go on, and the depth must be back at 0 or the next
        // report would count as nested.
        EXPECT_EQ(FatalTrace("%s: %d", "x", 5), 0);
        ASSERT_EQ(reports.messages.size(), 1u);
        EXPECT_EQ(reports.messages[0], "x: 5\n");
        EXPECT_EQ(FatalTraceDepth(), 0);
    }
    ScriptedFatalReports reports;
    FatalTrace("%s", std::string(300, 'a').c_str());
    // The text is limited to 127 bytes before the newline. In the next case 126 letters and a
    // two-byte character make 128, so the whole character is dropped.
    EXPECT_EQ(reports.messages[0], std::string(127, 'a') + "\n");
    // A cut never leaves half a character.
    FatalTrace("%s%s", std::string(126, 'a').c_str(), "\xC3\xA9");
    EXPECT_EQ(reports.messages[1], std::string(126, 'a') + "\n");
}

TEST(AssertExceptionDeathTest, AbortEndsTheProgram)
{
    EXPECT_DEATH(
        {
            ScriptedFatalReports reports(IDABORT);
            FatalTrace("bad %d", 1);
        },
        "bad 1");
}

TEST(AssertExceptionDeathTest, NestedReportEndsWithoutASecondBox)
{
    // The statement runs in a child process, so the handler set here does not reach other tests.
    // The expected output has no "inner": the nested report ends the process with its own message.
    EXPECT_DEATH(
        {
            // The first box raises a second report before it is answered.
            SetMessageBoxHandler([](const CString&, UINT, UINT) {
                FatalTrace("inner");
                return IDIGNORE;
            });
            FatalTrace("outer");
        },
        "outer\nFatal within Fatal\n");
}

TEST(AssertException, LibraryTextsRegisteredWithoutClashes)
{
    EXPECT_STREQ(LoadResStringShared(IDS_UNKNOWN), "Unknown");
    // The one %s and three %d fix the arguments a caller has to pass, so the format is compared
    // whole.
    EXPECT_STREQ(LoadResStringShared(IDS_ARRAY_REMOVE_AT), "%s: RemoveAt %d,%d (%d)");
    EXPECT_TRUE(ResourceStringTable::Instance().Conflicts().empty());
}
