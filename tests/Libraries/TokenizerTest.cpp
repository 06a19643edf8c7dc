/*
 * Checks how text is split into tokens, single characters and numbers. Each call moves the
 * tokenizer past what it read and the delimiters after it, so the order of calls matters.
 */
#include "Libraries/General/Tokenizer.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// Collects tokens until an empty one, which marks the end of the text. The limit of 100 keeps a
// tokenizer that never reports its end from hanging the test.
std::vector<std::string> Tokens(const char* text, const char* delimiters = nullptr)
{
    CTokenizer t(text, delimiters);
    std::vector<std::string> out;
    CString token;
    // The text is finite: stop when the tokenizer reports its end.
    for (int guard = 0; guard < 100; ++guard) {
        t.NextString(token);
        if (token.IsEmpty())
            break;
        out.push_back(std::string(token.GetString()));
    }
    return out;
}

}  // namespace

TEST(Tokenizer, QuotesAndDelimiters)
{
    EXPECT_EQ(Tokens("a, \"b, c\",  d"), (std::vector<std::string>{"a", "b, c", "d"}));
    EXPECT_EQ(Tokens(" ,\t a,b ,\r\n"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Tokens("x\"y z\"w v"), (std::vector<std::string>{"xy zw", "v"}));
    EXPECT_EQ(Tokens("open \"runs to, the end"), (std::vector<std::string>{"open", "runs to, the end"}));
    EXPECT_EQ(Tokens("-,-,PNG,5,5,R"), (std::vector<std::string>{"-", "-", "PNG", "5", "5", "R"}));
    // Delimiters given by the caller replace the default set, so the space stays inside "b c".
    EXPECT_EQ(Tokens("a;b c;;d", ";"), (std::vector<std::string>{"a", "b c", "d"}));
}

TEST(Tokenizer, NextCharSkipsFollowingDelimiters)
{
    CTokenizer t("L, x");
    EXPECT_EQ(t.NextChar(), 'L');
    EXPECT_EQ(t.NextChar(), 'x');
    EXPECT_EQ(t.NextChar(), '\0');
    EXPECT_EQ(t.NextChar(), '\0');
}

TEST(Tokenizer, NextIntInRange)
{
    struct Case {
        const char* token;
        int expected;
    };
    const Case cases[] = {
        {"12abc", 12}, {"abc", -1}, {"150", -1}, {"-", -1}, {"0", 0}, {"100", 100},
        {"-5", -1},    {"\"42\"", 42}, {"99999999999999999999", -1}, {"", -1},
    };
    for (const Case& c : cases) {
        CTokenizer t(c.token);
        // Out-of-range numbers give the default and are not clamped: 150 becomes -1, not 100.
        // Letters after the digits are ignored.
        EXPECT_EQ(t.NextIntInRange(0, 100, -1), c.expected) << c.token;
    }

    CTokenizer full("-2147483648 2147483647 2147483648 -2147483649 7");
    EXPECT_EQ(full.NextInt(), INT_MIN);
    EXPECT_EQ(full.NextInt(), INT_MAX);
    // A number that does not fit is still consumed, so the later calls go on to the next token and
    // finally reach 7.
    EXPECT_EQ(full.NextInt(), INT_MIN);  // out of range: the default
    EXPECT_EQ(full.NextInt(), INT_MIN);
    EXPECT_EQ(full.NextInt(), 7);
}
