/*
 * Reports errors in two ways: RaiseAssert records a source and line and throws, unwinding the
 * caller, while FatalTrace asks the user and may return, leaving the caller to abandon its
 * operation. Message texts come from the string table, and an id that is not found gives an empty
 * text. The assertion instance, the loaded text and the report depth are program-wide statics, so
 * each new use replaces the last.
 */
#include "Libraries/General/AssertException.h"

#include "platform/resources/ResourceStringTable.h"

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

IMPLEMENT_DYNAMIC(CKAssertException, CException)

namespace {

const char* LibraryText(UINT id)
{
    const std::string* text = FindResourceString(id);
    return text ? text->c_str() : "";
}

bool DebuggerAttached()
{
    // On Linux the TracerPid line holds 0 when no process is tracing this one. If the file cannot
    // be opened, the loop does not run and the answer is false.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 10, "TracerPid:") == 0)
            return std::strtol(line.c_str() + 10, nullptr, 10) != 0;
    }
    return false;
}

// Ends the program at once, as the framework's abort does: no unwinding,
// no further message loop.
[[noreturn]] void EndProgram()
{
    std::fflush(stderr);
    std::abort();
}

void BreakIntoDebugger()
{
    // Without a debugger the default action of SIGTRAP would end the process.
    if (DebuggerAttached())
        std::raise(SIGTRAP);
}

// Cutting a message to its buffer must not leave half a UTF-8 sequence.
void TrimPartialUtf8(char* text)
{
    size_t len = std::strlen(text);
    size_t i = len;
    while (i > 0 && (static_cast<unsigned char>(text[i - 1]) & 0xC0) == 0x80)
        --i;
    if (i == 0)
        return;
    unsigned char lead = static_cast<unsigned char>(text[i - 1]);
    if (lead < 0xC0)
        return;  // ASCII or stray continuation bytes: leave as is
    // A three-byte character cut after E2 82 has 2 of its 3 bytes, so the text is ended at E2. A
    // complete last character is kept.
    size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (len - (i - 1) < need)
        text[i - 1] = '\0';
}

}  // namespace

CKAssertException::CKAssertException() = default;

CString CKAssertException::GetErrorMessage() const
{
    CString text;
    if (m_pszSource)
        text.Format(LibraryText(IDS_ASSERT_AT), m_pszSource, m_nLine);
    else
        text = LibraryText(IDS_ASSERT);
    return text;
}

BOOL CKAssertException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    if (lpszError && nMaxError > 0) {
        std::snprintf(lpszError, nMaxError, "%s", GetErrorMessage().GetString());
        TrimPartialUtf8(lpszError);
    }
    return TRUE;
}

CKAssertException* GetAssertException()
{
    static CKAssertException instance;
    return &instance;
}

void RaiseAssert(const char* source, int line)
{
    CKAssertException* e = GetAssertException();
    e->m_pszSource = source;
    e->m_nLine = line;
    // Throwing *e copies the shared instance, so a later RaiseAssert does not change an exception
    // already in flight.
    throw *e;
}

int& FatalTraceDepth()
{
    static int depth = 0;
    return depth;
}

int FatalTrace(const char* format, ...)
{
    int& depth = FatalTraceDepth();
    // The message box runs its own message loop, in which other code can fail and arrive here
    // again.
    if (depth > 0) {
        static const char kNested[] = "Fatal within Fatal\n";
        std::fputs(kNested, stderr);
        BreakIntoDebugger();
        EndProgram();
    }

    char buffer[128];
    va_list args;
    va_start(args, format);
    // Formatting happens before the box opens because format may point to the string shared by
    // LoadResStringShared, which code running meanwhile could replace.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    TrimPartialUtf8(buffer);
    std::string message = buffer;
    message += '\n';

    ++depth;
    std::fputs(message.c_str(), stderr);
    int answer = AfxMessageBox(message.c_str(), MB_ABORTRETRYIGNORE | MB_ICONSTOP | MB_TASKMODAL | MB_SETFOREGROUND);
    if (answer == IDABORT)
        EndProgram();
    if (answer == IDRETRY)
        BreakIntoDebugger();  // without a debugger Retry is Ignore
    --depth;
    return 0;
}

const char* LoadResStringShared(UINT id)
{
    static CString text;
    text = LibraryText(id);
    return text;
}

const char* GetRuntimeClassName(const CObject* object)
{
    return object->GetRuntimeClass()->m_lpszClassName;
}
