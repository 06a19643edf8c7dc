/*
 * Fixes the exact behaviour of CString: extraction and searching with out-of-range arguments,
 * changes in place, comparison, tokenizing, direct buffer access, formatting and loading by
 * number. Text is handled as bytes, so a UTF-8 character beyond ASCII counts as several and is not
 * changed by case conversion. Most tests build their own strings; the last one also swaps the
 * string loader shared by the class and restores it.
 */
#include "platform/framework/String.h"

#include "platform/framework/Exception.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(CString, ExtractionClampsLikeTheFramework)
{
    const CString s("Hello, world");
    EXPECT_EQ(s.Left(5), "Hello");
    EXPECT_EQ(s.Left(99), s);
    EXPECT_EQ(s.Left(-1), "");
    EXPECT_EQ(s.Right(5), "world");
    EXPECT_EQ(s.Mid(7), "world");
    // A negative start becomes 0 while the count stays 2, so the result is not shortened by the
    // missing part.
    EXPECT_EQ(s.Mid(-3, 2), "He");
    EXPECT_EQ(s.Mid(10, 99), "ld");
    EXPECT_EQ(s.Mid(99), "");
    // The argument is a set of characters: H, e, l and l belong to it and the o ends the run.
    EXPECT_EQ(s.SpanIncluding("leH"), "Hell");
    EXPECT_EQ(s.SpanExcluding(",!"), "Hello");
    // The length is 12, so index 12 is the first invalid one.
    EXPECT_THROW(s.GetAt(12), CInvalidArgException);
    EXPECT_EQ(s[4], 'o');
}

TEST(CString, Searching)
{
    const CString s("a.b.c");
    EXPECT_EQ(s.Find('.'), 1);
    EXPECT_EQ(s.Find('.', 2), 3);
    EXPECT_EQ(s.Find('.', 99), -1);
    EXPECT_EQ(s.Find("b.c"), 2);
    // An empty pattern is found at the start position, even at the very end of the string.
    EXPECT_EQ(s.Find("", 5), 5);
    EXPECT_EQ(s.ReverseFind('.'), 3);
    EXPECT_EQ(s.FindOneOf("xc"), 4);
    EXPECT_EQ(s.FindOneOf("xyz"), -1);
}

TEST(CString, Changing)
{
    CString s("  \tMixed Case\xC3\xA9  ");
    s.Trim();
    EXPECT_EQ(s, "Mixed Case\xC3\xA9");
    s.MakeUpper();
    EXPECT_EQ(s, "MIXED CASE\xC3\xA9");  // multi-byte characters untouched
    s.MakeLower();
    EXPECT_EQ(s, "mixed case\xC3\xA9");

    CString t("xxabcxx");
    t.TrimLeft('x');
    EXPECT_EQ(t, "abcxx");
    // The argument is a set, not a suffix: both x and then c go, in any order.
    t.TrimRight("xc");
    EXPECT_EQ(t, "ab");

    CString r("one two two");
    EXPECT_EQ(r.Replace("two", "2"), 2);
    EXPECT_EQ(r, "one 2 2");
    // An empty pattern matches nothing, which also keeps the replacement from going on forever.
    EXPECT_EQ(r.Replace("", "x"), 0);
    EXPECT_EQ(r.Remove(' '), 2);
    EXPECT_EQ(r, "one22");
    // Insert and Delete return the new length, here 5 + 1. An index past the end appends, and a
    // count past the end is cut.
    EXPECT_EQ(r.Insert(3, '-'), 6);
    EXPECT_EQ(r.Insert(99, "!"), 7);
    EXPECT_EQ(r, "one-22!");
    EXPECT_EQ(r.Delete(3, 99), 3);
    EXPECT_EQ(r, "one");
}

TEST(CString, Comparison)
{
    EXPECT_EQ(CString("abc").Compare("abd"), -1);
    EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
    EXPECT_GT(CString("zebra").CompareNoCase("Apple"), 0);
    EXPECT_TRUE(CString("a") < CString("b"));
    EXPECT_TRUE(CString("a") == "a");
    EXPECT_TRUE("a" == CString("a"));
    EXPECT_TRUE(CString("\xC3\xA9") > CString("z"));  // bytes compare unsigned
    EXPECT_EQ(CString("ab") + 'c' + "d" + CString("e"), "abcde");
    EXPECT_EQ(CString('-', 3), "---");
}

TEST(CString, Tokenize)
{
    const CString s(", a,b  ,,c ");
    std::vector<CString> tokens;
    int pos = 0;
    // The end is signalled by pos becoming -1, not by an empty token, so pos is tested before the
    // token is stored. Runs of delimiters yield no empty tokens.
    for (CString t = s.Tokenize(", ", pos); pos != -1; t = s.Tokenize(", ", pos))
        tokens.push_back(t);
    EXPECT_EQ(tokens, (std::vector<CString>{"a", "b", "c"}));
}

TEST(CString, Buffers)
{
    CString s("abc");
    char* p = s.GetBuffer(10);
    std::strcpy(p, "longer");
    // Without an argument the length is found from the terminator, so the text written must end in
    // a zero. With an argument the length is taken as given.
    s.ReleaseBuffer();
    EXPECT_EQ(s, "longer");
    s.GetBufferSetLength(2);
    s.ReleaseBuffer(2);
    EXPECT_EQ(s, "lo");
}

TEST(CString, FormatIsCheckedAndBounded)
{
    // Arguments are converted to what the format asks for, so a wrong type or a missing argument
    // gives a harmless value. %hd keeps 16 bits: 70000 - 65536 is 4464. %c turns 0xE9 into the two
    // UTF-8 bytes of that character.
    const struct {
        CString out;
        const char* expected;
    } cases[] = {
        {[] { CString s; s.Format("%5.1f|%-4d|%04X|%s", 3.14159, 7, 255, CString("ab")); return s; }(), "  3.1|7   |00FF|ab"},
        {[] { CString s; s.Format("%d%%", 50); return s; }(), "50%"},
        {[] { CString s; s.Format("%hd", 70000); return s; }(), "4464"},
        {[] { CString s; s.Format("%d", 0x100000001ll); return s; }(), "1"},  // %d is 32 bits
        {[] { CString s; s.Format("%I64d", 0x100000001ll); return s; }(), "4294967297"},
        {[] { CString s; s.Format("%u", -1); return s; }(), "4294967295"},
        {[] { CString s; s.Format("%s and %d", 5); return s; }(), " and 0"},  // number for %s, missing arg
        {[] { CString s; s.Format("%.2s|%*d", "abcdef", 4, 9); return s; }(), "ab|   9"},
        {[] { CString s; s.Format("%c%c", 'A', 0xE9); return s; }(), "A\xC3\xA9"},
        {[] { CString s; s.Format("%d %f", 2.7, 3); return s; }(), "2 3.000000"},
        {[] { CString s; s.Format("tail %"); return s; }(), "tail %"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.out, c.expected);

    CString big;
    // The width is bounded so that a format string cannot demand a huge allocation.
    big.Format("%999999999d", 1);
    EXPECT_LE(big.GetLength(), 4096);
}

TEST(CString, LoadStringThroughInstalledLoader)
{
    CString s("old");
    auto previous = CString::SetStringLoader([](UINT id, CString& text) {
        if (id != 226)
            return false;
        text = "None";
        return true;
    });
    EXPECT_TRUE(s.LoadString(226));
    EXPECT_EQ(s, "None");
    EXPECT_FALSE(s.LoadString(1));
    // A failed load clears the string, so the earlier None does not linger.
    EXPECT_TRUE(s.IsEmpty());
    CString::SetStringLoader(previous);
}
