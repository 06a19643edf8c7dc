// TRACE, ASSERT and VERIFY. ASSERT checks programming errors in debug
// builds only and is never used to check input; VERIFY always evaluates its
// expression. TRACE writes to standard error in debug builds.
#pragma once

#include "platform/framework/String.h"

// Reports a failed assertion and aborts.
[[noreturn]] void AfxAssertFailedLine(const char* lpszFileName, int nLine, const char* lpszExpression);
// Writes a line of diagnostics to standard error.
void AfxTraceText(const CString& text);

template <class... Args>
void AfxTrace(const char* lpszFormat, const Args&... args)
{
    CString text;
    text.Format(lpszFormat, args...);
    AfxTraceText(text);
}

#ifdef NDEBUG
#define ASSERT(f) ((void)0)
#define VERIFY(f) ((void)(f))
#define ASSERT_VALID(pOb) ((void)0)
#define TRACE(...) ((void)0)
#else
#define ASSERT(f) ((f) ? (void)0 : AfxAssertFailedLine(__FILE__, __LINE__, #f))
#define VERIFY(f) ASSERT(f)
#define ASSERT_VALID(pOb) ((pOb)->AssertValid())
#define TRACE(...) AfxTrace(__VA_ARGS__)
#endif
#define ASSERT_KINDOF(class_name, object) ASSERT((object)->IsKindOf(RUNTIME_CLASS(class_name)))
#define TRACE0(sz) TRACE(sz)
#define TRACE1(sz, p1) TRACE(sz, p1)
#define TRACE2(sz, p1, p2) TRACE(sz, p1, p2)
#define TRACE3(sz, p1, p2, p3) TRACE(sz, p1, p2, p3)
