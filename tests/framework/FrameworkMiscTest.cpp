/*
 * Pins down exact results of the small framework helpers: scaled division, rectangles, message
 * boxes, memory and disk files, text encodings, random numbers and exceptions. Most tests compare
 * return values directly, while failures are checked both as thrown exceptions and as causes
 * stored in an exception object passed to Open. The message box handler outlives a test, so a test
 * that installs one keeps the previous handler and puts it back at its end. The default answers
 * are tested on the assumption that no handler is installed.
 */
#include "platform/framework/File.h"
#include "platform/framework/MemFile.h"
#include "platform/framework/MessageBox.h"
#include "platform/framework/MulDiv.h"
#include "platform/framework/Random.h"
#include "platform/framework/Rect.h"
#include "platform/framework/TextEncoding.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>

TEST(MulDiv, RoundsHalfAwayFromZeroAndFlagsErrors)
{
    // The result -1 doubles as the error value, for a zero divisor and for a quotient outside int.
    // 65536 * 65536 / 2 is 2147483648, one more than INT_MAX, so it gives -1, while dividing by 4
    // gives 1073741824, which fits. The product itself may exceed 32 bits.
    const struct {
        int a, b, c, expected;
    } cases[] = {
        {10, 3, 4, 8},      // 7.5
        {-10, 3, 4, -8},    // -7.5
        {10, -3, 4, -8},
        {10, 3, -4, -8},
        {-10, -3, -4, -8},
        {5, 1, 2, 3},
        {-5, 1, 2, -3},
        {7, 1, 3, 2},       // 2.33
        {2, 1, 3, 1},       // 0.67
        {0, -5, 3, 0},
        {7, 1, 0, -1},      // zero divisor
        {INT_MAX, 2, 1, -1},  // overflow
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {65536, 65536, 2, -1},
        {65536, 65536, 4, 1073741824},
        {INT_MIN, -1, 1, -1},
        {INT_MIN, 1, INT_MIN, 1},
        {1000000, 1000000, 1000000, 1000000},  // 64-bit product
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
}

TEST(CRect, Win32Rules)
{
    CRect r(10, 10, 20, 20);
    EXPECT_TRUE(r.PtInRect(CPoint(10, 10)));
    EXPECT_FALSE(r.PtInRect(CPoint(20, 15)));  // right edge excluded
    EXPECT_EQ(r.CenterPoint(), CPoint(15, 15));
    // The sum of the edges is halved towards zero: (-3 + 0) / 2 gives -1, not -2.
    EXPECT_EQ(CRect(-3, -3, 0, 0).CenterPoint(), CPoint(-1, -1));

    CRect i;
    EXPECT_FALSE(i.IntersectRect(r, CRect(20, 10, 30, 20)));  // touching edges
    EXPECT_TRUE(i.IsRectNull());
    EXPECT_TRUE(i.IntersectRect(r, CRect(15, 0, 30, 12)));
    EXPECT_EQ(i, CRect(15, 10, 20, 12));

    CRect u;
    EXPECT_TRUE(u.UnionRect(CRect(5, 5, 5, 50), r));  // an empty input is ignored
    EXPECT_EQ(u, r);
    // With both inputs empty there is nothing to unite. The second one is empty because its right
    // and bottom lie before its left and top.
    EXPECT_FALSE(u.UnionRect(CRect(), CRect(3, 3, 1, 1)));
    EXPECT_EQ((r | CRect(0, 0, 1, 1)), CRect(0, 0, 20, 20));

    CRect n(20, 20, 10, 10);
    EXPECT_TRUE(n.IsRectEmpty());
    n.NormalizeRect();
    EXPECT_EQ(n, r);
    n.InflateRect(1, 2);
    EXPECT_EQ(n, CRect(9, 8, 21, 22));
    // Takes a separate amount from each side: 9 + 1 to 21 - 3 and 8 + 2 to 22 - 4, which is 10 to
    // 18 both ways.
    n.DeflateRect(1, 2, 3, 4);
    EXPECT_EQ(n.Size(), CSize(8, 8));
    n.OffsetRect(CPoint(-10, -10));
    EXPECT_EQ(n.TopLeft(), CPoint(0, 0));
    EXPECT_EQ(CPoint(5, 5) - CPoint(2, 1), CSize(3, 4));
}

TEST(MessageBox, DefaultAnswerIsTheFirstButton)
{
    EXPECT_EQ(AfxMessageBox("x"), IDOK);
    EXPECT_EQ(AfxMessageBox("x", MB_OKCANCEL | MB_ICONQUESTION), IDOK);
    EXPECT_EQ(AfxMessageBox("x", MB_ABORTRETRYIGNORE), IDABORT);
    EXPECT_EQ(AfxMessageBox("x", MB_YESNO), IDYES);
    // The default-button flag does not change the unattended answer: it stays the first button.
    EXPECT_EQ(AfxMessageBox("x", MB_YESNOCANCEL | MB_DEFBUTTON2), IDYES);
    EXPECT_EQ(AfxMessageBox("x", MB_RETRYCANCEL), IDRETRY);

    CString seen;
    // The lambda refers to the local variable seen, so it must be uninstalled before this test
    // returns.
    auto previous = SetMessageBoxHandler([&](const CString& text, UINT type, UINT) {
        seen = text;
        return (type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDCANCEL;
    });
    EXPECT_EQ(AfxMessageBox("Save changes?", MB_YESNO), IDNO);
    EXPECT_EQ(seen, "Save changes?");
    SetMessageBoxHandler(previous);
}

TEST(MemFile, GrowsSeeksAndRefusesToGrowAFixedBuffer)
{
    CMemFile f(16);
    f.Write("abcdef", 6);
    f.Seek(10, CFile::begin);
    // Writing past the end fills the gap with zeros: bytes 6 to 9 are zero, z is byte 10 and the
    // length becomes 11.
    f.Write("z", 1);
    EXPECT_EQ(f.GetLength(), 11u);
    f.SeekToBegin();
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, 16), 11u);
    EXPECT_EQ(std::memcmp(buf, "abcdef\0\0\0\0z", 11), 0);
    EXPECT_THROW(f.Seek(-1, CFile::begin), CFileException);

    // Detach hands the block to the caller, who releases it with free, and leaves the file empty.
    BYTE* block = f.Detach();
    std::free(block);
    EXPECT_EQ(f.GetLength(), 0u);

    BYTE fixed[4] = {1, 2, 3, 4};
    CMemFile over(fixed, 4);
    over.Seek(2, CFile::begin);
    // Position 2 plus 3 bytes needs 5, but the attached buffer has 4 and belongs to the caller, so
    // it cannot be enlarged.
    EXPECT_THROW(over.Write("xyz", 3), CMemoryException);
}

TEST(File, OpenErrorsCarryTheirCause)
{
    CFile f;
    CFileException e;
    EXPECT_FALSE(f.Open("/nonexistent-dir/none.bin", CFile::modeRead, &e));
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    // A folder exists but cannot be read as a file, so the cause differs from that of a missing
    // path.
    EXPECT_FALSE(f.Open("/tmp", CFile::modeRead, &e));
    EXPECT_EQ(e.m_cause, CFileException::accessDenied);
    try {
        CFile g("/nonexistent-dir/x/y", CFile::modeCreate | CFile::modeWrite);
        FAIL();
    } catch (const CFileException& ex) {
        EXPECT_EQ(ex.m_cause, CFileException::fileNotFound);
        EXPECT_EQ(ex.m_strFileName, "/nonexistent-dir/x/y");
    }
}

TEST(TextEncoding, RoundTrips)
{
    // Byte 0x81 has no character in Windows-1252 and passes through as U+0081, so no input byte is
    // lost.
    EXPECT_EQ(Utf8FromCp1252("\x80\x81\xFF"), "\xE2\x82\xAC\xC2\x81\xC3\xBF");
    // The last character, U+4E00, does not exist in Windows-1252 and becomes a question mark.
    EXPECT_EQ(Cp1252FromUtf8("\xE2\x82\xAC\xC3\xBF\xE4\xB8\x80"), "\x80\xFF?");
    EXPECT_EQ(Utf8FromUtf16(Utf16FromUtf8("a\xF0\x9F\x98\x80")), "a\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf16FromUtf8("\xE9"), u"\u00E9");  // invalid UTF-8 byte read as Windows-1252
}

TEST(Random, MatchesTheRuntimeSequence)
{
    CrtSrand(1);
    EXPECT_EQ(CrtRand(), 41);
    EXPECT_EQ(CrtRand(), 18467);
    EXPECT_EQ(CrtRand(), 6334);
    // The same seed has to restart the same sequence.
    CrtSrand(1);
    EXPECT_EQ(CrtRand(), 41);
}

TEST(Exceptions, MessagesAndKinds)
{
    const CArchiveException e(CArchiveException::endOfFile, "doc.lmb");
    char buf[16];
    UINT help = 7;
    EXPECT_TRUE(e.GetErrorMessage(buf, sizeof buf, &help));
    // Fifteen characters and the terminator fill the 16 bytes.
    EXPECT_EQ(std::strlen(buf), 15u);  // cut to the buffer
    EXPECT_EQ(help, 0u);
    EXPECT_NE(CString(e.what()).Find("doc.lmb"), -1);
    EXPECT_TRUE(e.IsKindOf(RUNTIME_CLASS(CException)));
    try {
        AfxThrowFileException(CFileException::diskFull, 28, "x");
    } catch (const CException& base) {
        // The catch is by base reference, so the run-time class must still be the derived one.
        EXPECT_TRUE(base.IsKindOf(RUNTIME_CLASS(CFileException)));
    }
    EXPECT_EQ(CFileException::OsErrorToException(2), CFileException::fileNotFound);
}

TEST(ExceptionReport, ShowsTheMessageAndReturnsTheAnswer)
{
    CString shown;
    UINT shownType = 0;
    auto previous = SetMessageBoxHandler([&](const CString& text, UINT type, UINT) {
        shown = text;
        shownType = type;
        return IDRETRY;
    });
    CArchiveException e(CArchiveException::endOfFile);
    EXPECT_EQ(e.ReportError(MB_RETRYCANCEL), IDRETRY);
    EXPECT_EQ(shown, e.GetErrorMessage());
    EXPECT_EQ(shownType, UINT(MB_RETRYCANCEL));
    SetMessageBoxHandler(previous);
}
