// The library's error reporting: the exception raised when an internal
// consistency check fails, and the fatal-error report (Abort, Retry, Ignore)
// used for array bounds errors and division by zero.
#pragma once

#include "platform/framework/Exception.h"
#include "platform/framework/MessageBox.h"
#include "platform/framework/Object.h"
#include "platform/framework/String.h"

// String-table ids of the library's own texts.
enum : UINT {
    IDS_UNKNOWN = 6000,                   // "Unknown"
    IDS_ASSERT_AT = 6051,                 // "Assertion failed at %s, %d"
    IDS_ASSERT = 6052,                    // "Assertion failed"
    IDS_SHARED_DLL_DIR_VALUE = 6111,      // "Shared32DllDir"
    IDS_SHARED_DLL_FOLDER = 6112,         // "TamskDll"
    IDS_ARRAY_SET_ALLOC_SIZE = 6139,      // "%s: SetAllocSize %d (%d)"
    IDS_ARRAY_INSERT_ARRAY_AT = 6142,     // "%s: InsertArrayAt %d,%d (%d)"
    IDS_ARRAY_INSERT_AT = 6143,           // "%s: InsertAt %d,%d (%d)"
    IDS_ARRAY_REMOVE_AT = 6144,           // "%s: RemoveAt %d,%d (%d)"
    IDS_FRACTION_DIVIDE_BY_ZERO = 6145,   // "CFraction: divide by zero"
};

// Raised when a check of the library's own consistency fails. RaiseAssert
// fills the one global instance and throws it; like every framework
// exception it is thrown by value and caught by reference.
class CKAssertException : public CException {
    DECLARE_DYNAMIC(CKAssertException)
public:
    CKAssertException();

    using CException::GetErrorMessage;
    // "Assertion failed at <source>, <line>", or "Assertion failed" without
    // a source; cut to the buffer. The help context is 0.
    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;
    CString GetErrorMessage() const override;

    const char* m_pszSource = nullptr;  // e.g. "Collections\\Array"; null when none
    int m_nLine = 0;
};

// The global instance that RaiseAssert fills and throws.
CKAssertException* GetAssertException();

// Stores the source name and line in the global exception and throws it.
[[noreturn]] void RaiseAssert(const char* source, int line);

// The fatal-error report: formats the message (cut to 128 characters, a line
// feed appended) and asks Abort, Retry or Ignore. Abort ends the program;
// otherwise 0 is returned and the caller's operation does not take place.
// A report raised while another one is open ends the program at once.
int FatalTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// How many fatal reports are open (tests reset it after a scripted abort).
int& FatalTraceDepth();

// Loads a string-table text into one program-wide string and returns it; the
// text stays valid until the next call.
const char* LoadResStringShared(UINT id);

// The class name in the object's runtime class.
const char* GetRuntimeClassName(const CObject* object);
