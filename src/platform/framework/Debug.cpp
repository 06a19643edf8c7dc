/*
 * Writes assertion failures and trace text to standard error; an assertion then aborts, while
 * tracing adds no newline.
 */
#include "platform/framework/Debug.h"

#include <cstdio>
#include <cstdlib>

void AfxAssertFailedLine(const char* lpszFileName, int nLine, const char* lpszExpression)
{
    std::fprintf(stderr, "Assertion failed: %s (%s, line %d)\n", lpszExpression, lpszFileName, nLine);
    std::abort();
}

void AfxTraceText(const CString& text)
{
    std::fputs(text.GetString(), stderr);
}
