/*
 * Walks a text with one cursor, which each Next call moves past what it took and past the
 * delimiters behind it. A run of delimiters therefore counts as one: "a,,b" gives "a" and "b". At
 * the end of the text NextString gives "" and the integer calls give their default.
 */
#include "Libraries/General/Tokenizer.h"

#include <climits>
#include <cstring>
#include <string>

const char CTokenizer::kDefaultDelimiters[] = ", \t\n\r";

CTokenizer::CTokenizer(const char* text, const char* delimiters)
    : m_pszCurrent(text ? text : ""),
      m_pszDelimiters(delimiters ? delimiters : kDefaultDelimiters),
      m_nLength(int(std::strlen(m_pszCurrent)))
{
    SkipDelimiters();
}

bool CTokenizer::IsDelimiter(char c) const
{
    // strchr would find the list's own terminator for c == 0.
    return c != '\0' && std::strchr(m_pszDelimiters, c) != nullptr;
}

void CTokenizer::SkipDelimiters()
{
    while (IsDelimiter(*m_pszCurrent))
        ++m_pszCurrent;
}

char CTokenizer::NextChar()
{
    char c = *m_pszCurrent;
    if (c != '\0') {
        ++m_pszCurrent;
        SkipDelimiters();
    }
    return c;
}

CString& CTokenizer::NextString(CString& token)
{
    std::string text;
    text.reserve(size_t(m_nLength));
    const char* p = m_pszCurrent;
    while (*p != '\0' && !IsDelimiter(*p)) {
        // Quotes may open in the middle of a token: ab"c,d"e gives abc,de. An unclosed quote runs
        // to the end of the text.
        if (*p == '"') {
            ++p;
            while (*p != '\0' && *p != '"')
                text += *p++;
            if (*p == '"')
                ++p;
            continue;
        }
        text += *p++;
    }
    m_pszCurrent = p;
    SkipDelimiters();
    token = text.c_str();
    return token;
}

int CTokenizer::NextIntInRange(int minimum, int maximum, int defaultValue)
{
    CString token;
    NextString(token);
    const char* p = token;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    if (*p < '0' || *p > '9')
        return defaultValue;
    // Leading digits only; a value beyond 32 bits is out of every range.
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // The bound is 2147483648, one above INT_MAX, so that "-2147483648" still parses. Stopping
        // here also keeps the sum from overflowing on long digit strings.
        if (value > 1LL + INT_MAX)
            return defaultValue;
    }
    if (negative)
        value = -value;
    if (value < minimum || value > maximum)
        return defaultValue;
    return int(value);
}

int CTokenizer::NextInt()
{
    // INT_MIN doubles as the failure value, so a typed -2147483648 looks the same as a missing
    // number.
    return NextIntInRange(INT_MIN, INT_MAX, INT_MIN);
}
