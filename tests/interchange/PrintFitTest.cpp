// The turn-paper and scale prompts before printing, and the PostScript
// question with no CUPS scheduler to answer it.
#include <gtest/gtest.h>

#include "document/CrestollDoc.h"
#include "interchange/core/PrintFit.h"
#include "platform/framework/MessageBox.h"

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

namespace {

// Feeds ConfirmPrintFit() a table of documents, settings and scripted answers, then checks what it
// asked and what it left behind. Each row builds its own document, settings and printer and
// computes the page layout before the call. A message box handler plays the user, recording each
// text and handing out the answers, and the orientation, sheet count and scale are read back
// afterwards. A separate test queries IsPostScriptPrinter() while CUPS cannot be reached.
constexpr const char* kTurn = "The printer paper orientation does not\nmatch your document. Do you want to\nadjust the printer automatically?";
constexpr const char* kScale = "Your document is too large for\nthe paper you have chosen. Do\nyou want to scale it to fit?";

// A4 at 300 dpi for a 96 dpi picture: the sheet is 793 x 1122 pixels.
PrinterDescription A4At300()
{
    PrinterDescription printer;
    printer.dpiX = printer.dpiY = 300;
    printer.printableWidth = 2400;
    printer.printableHeight = 3400;
    printer.paperCode = 9;
    return printer;
}

struct Case {
    const char* name;
    CSize doc;
    bool fit;
    bool tile;
    bool direct;
    // Taken from the front, one per prompt, in the order the prompts appear.
    std::vector<int> answers;
    // Expected:
    bool result;
    std::vector<const char*> prompts;
    short orientation;
    int tiles;
    bool fitAfter;
    bool scaledDown;
};

TEST(ConfirmPrintFit, PromptTable)
{
    // No and cancel differ at the scale prompt: after no, the job goes on unscaled with one sheet,
    // while cancel returns false and leaves the count at two or three. Cancelling the turn prompt
    // still leaves the printer in landscape.
    const int Y = IDYES, N = IDNO, C = IDCANCEL;
    const short P = DMORIENT_PORTRAIT, L = DMORIENT_LANDSCAPE;
    // 1100 x 780 needs two portrait sheets but one landscape sheet;
    // 1600 x 1000 needs more sheets either way, and more turned.
    const Case cases[] = {
        {"fits: nothing asked", CSize(700, 1000), false, false, false, {}, true, {}, P, 1, false, false},
        {"turn: yes", CSize(1100, 780), false, false, false, {Y}, true, {kTurn}, L, 1, false, false},
        {"turn: cancel", CSize(1100, 780), false, false, false, {C}, false, {kTurn}, L, 1, false, false},
        {"turn: no, scale: yes", CSize(1100, 780), false, false, false, {N, Y}, true, {kTurn, kScale}, P, 1, true, true},
        {"turn: no, scale: no", CSize(1100, 780), false, false, false, {N, N}, true, {kTurn, kScale}, P, 1, false, false},
        {"turn: no, scale: cancel", CSize(1100, 780), false, false, false, {N, C}, false, {kTurn, kScale}, P, 2, false, false},
        {"turn: no, tiling on", CSize(1100, 780), false, true, false, {N}, true, {kTurn}, P, 2, false, false},
        {"direct keeps the better sheet", CSize(1100, 780), false, false, true, {}, true, {}, L, 1, false, false},
        {"fit: turned sheet needs less reduction", CSize(1100, 780), true, false, false, {Y}, true, {kTurn}, L, 1, true, false},
        {"worse turned: scale yes", CSize(1600, 1000), false, false, false, {Y}, true, {kScale}, P, 1, true, true},
        {"worse turned: scale cancel", CSize(1600, 1000), false, false, false, {C}, false, {kScale}, P, 3, false, false},
        {"worse turned: tiling on", CSize(1600, 1000), false, true, false, {}, true, {}, P, 3, false, false},
        {"direct: first page area only", CSize(1600, 1000), false, false, true, {}, true, {}, P, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::deque<int> answers(c.answers.begin(), c.answers.end());
        std::vector<std::string> prompts;
        SetMessageBoxHandler([&](const CString& text, UINT, UINT) -> int {
            prompts.push_back(text.GetString());
            // An unscripted prompt gets cancel, which avoids front() on an empty deque and still
            // shows up in the prompt count.
            if (answers.empty())
                return IDCANCEL;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        CCrestollDoc doc;
        doc.SetSize(c.doc.cx, c.doc.cy);
        doc.SetResolution(96);
        CKPrintInfo settings;
        settings.m_pDoc = &doc;
        settings.m_bReduceToFit = c.fit;
        settings.m_bTile = c.tile;
        CPrintInfo info;
        // ConfirmPrintFit() takes no settings argument; they reach it through this pointer.
        info.m_lpUserData = &settings;
        PrinterDescription printer = A4At300();
        ASSERT_TRUE(settings.ComputePageLayout(printer, &info));

        EXPECT_EQ(ConfirmPrintFit(&info, printer, c.direct), c.result);
        // A mismatch has to stop the test here, because the loop indexes both lists with one
        // counter.
        ASSERT_EQ(prompts.size(), c.prompts.size());
        for (size_t i = 0; i < prompts.size(); ++i)
            EXPECT_EQ(prompts[i], c.prompts[i]);
        EXPECT_EQ(printer.orientation, c.orientation);
        EXPECT_EQ(settings.GetTileCount(&info), c.tiles);
        EXPECT_EQ(bool(settings.m_bReduceToFit), c.fitAfter);
        // When fit was on from the start and scaledDown is false, the scale is left unchecked.
        if (c.scaledDown) {
            EXPECT_LT(settings.m_nScale, 100);
        } else if (!c.fit) {
            EXPECT_EQ(settings.m_nScale, 100);
        }
    }
    // The last handler captured locals of the loop body, which are gone by now.
    SetMessageBoxHandler({});
}

TEST(IsPostScriptPrinter, NoSchedulerPdfOrNoNameIsFalse)
{
    // A scheduler that is not there: nothing listens on this socket.
    setenv("CUPS_SERVER", "/nonexistent/lumarbo-cups.sock", 1);
    EXPECT_FALSE(IsPostScriptPrinter("Office"));
    EXPECT_FALSE(IsPostScriptPrinter("Office", true));
    EXPECT_FALSE(IsPostScriptPrinter(""));
    unsetenv("CUPS_SERVER");
}

}  // namespace
