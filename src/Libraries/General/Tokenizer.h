// Splits a text into tokens at a set of delimiter characters; a part in
// double quotes is taken literally, delimiters included. Used for the
// graphic-filter descriptors and other comma-separated settings.
#pragma once

#include "platform/framework/String.h"

class CTokenizer {
public:
    // The text and the delimiter list must outlive the tokenizer. Null
    // delimiters mean comma, blank, tab, line feed and carriage return.
    // Leading delimiters are skipped.
    explicit CTokenizer(const char* text, const char* delimiters = nullptr);
    virtual ~CTokenizer() = default;

    // The current character, 0 at the end of the text; when not 0, moves past
    // it and past the delimiters that follow.
    char NextChar();
    // The text up to the next delimiter (possibly empty), without quotes;
    // the delimiters after it are skipped.
    CString& NextString(CString& token);
    // The next token as a decimal integer (an optional '-', then at least one
    // digit; what follows the digits is ignored) when it lies in
    // [minimum, maximum], otherwise the default.
    int NextIntInRange(int minimum, int maximum, int defaultValue);
    int NextInt();

    static const char kDefaultDelimiters[];

private:
    bool IsDelimiter(char c) const;
    void SkipDelimiters();

    const char* m_pszCurrent;
    const char* m_pszDelimiters;
    int m_nLength;
};
