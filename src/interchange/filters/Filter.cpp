/*
 * Holds what the filters have in common: a base class that parses the descriptor and refuses each
 * conversion, the texts for result codes, and the way progress reaches the shell.
 * ReportFilterProgress makes a percentage, takes the message number from CFilter and goes through
 * SendFilterProgress to the one installed handler.
 */
#include "interchange/filters/Filter.h"

#include <utility>

#include "Libraries/General/Tokenizer.h"
#include "platform/resources/ResourceStringTable.h"

UINT CFilter::s_nProgressMessage = 0;

namespace {

// Built on first use, so a handler can be installed even while other static objects are still
// being set up.
FilterProgressHandler& ProgressHandler()
{
    static FilterProgressHandler handler;
    return handler;
}

}  // namespace

void SetFilterProgressHandler(FilterProgressHandler handler)
{
    ProgressHandler() = std::move(handler);
}

void SendFilterProgress(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // Calling an empty std::function would throw, so the handler is tested first.
    if (nMessage != 0 && ProgressHandler())
        ProgressHandler()(nMessage, wParam, lParam);
}

CString GetFilterResultMessage(int nResult, const char* pszPath)
{
    CString text;
    switch (nResult) {
    case FILTER_UNSUPPORTED:
        text = LoadResourceString(IDS_FILTER_NOT_FOUND);
        break;
    case FILTER_FILE_MISSING:
        text.Format(LoadResourceString(IDS_FILE_DOES_NOT_EXIST).c_str(), pszPath ? pszPath : "");
        break;
    case FILTER_FAILED:
        text = LoadResourceString(IDS_ERROR_CONVERTING);
        break;
    default:
        break;
    }
    return text;
}

int16_t CFilter::Init(const char* pszName, const char* pszDescriptor)
{
    m_strName = pszName ? pszName : "";
    const char* descriptor = pszDescriptor ? pszDescriptor : "";
    CTokenizer tokens(descriptor);
    CString field;
    // Each call takes the next token, so the order of these reads is the descriptor's field order.
    m_cType = tokens.NextString(field).IsEmpty() ? 0 : field[0];
    tokens.NextString(m_strDll);
    tokens.NextString(m_strExtension);
    m_nKitCode = tokens.NextIntInRange(0, 100, 0);
    m_nFormat = tokens.NextIntInRange(0, 100, 0);
    tokens.NextString(field);
    m_bVector = !field.IsEmpty() && field[0] == 'V';
    // Kept as 16 bits: -1 is stored as 0xFFFF, which no detection answers.
    m_nFileType = int16_t(tokens.NextIntInRange(INT32_MIN, INT32_MAX, 0));
    return m_nFileType;
}

int CFilter::Import(const char*, CGdiFile** ppPicture, int, int*)
{
    if (ppPicture)
        *ppPicture = nullptr;
    return FILTER_UNSUPPORTED;
}

int CFilter::ExportBitmap(const char*, KitBitmap*, int, const void*)
{
    return FILTER_UNSUPPORTED;
}

int CFilter::ExportObject(const char*, CGdiFile*, int, const void*)
{
    return FILTER_UNSUPPORTED;
}

void CFilter::SetProgressMessage(UINT nMessage)
{
    s_nProgressMessage = nMessage;
}

void ReportFilterProgress(long nDone, long nTotal)
{
    if (nTotal == 0)
        return;
    // Widened to 64 bits before the multiplication, since long has 32 bits on Windows: 30000000 of
    // 60000000 passes through 3000000000 and gives 50.
    SendFilterProgress(CFilter::GetProgressMessage(), WPARAM(int64_t(nDone) * 100 / nTotal), 100);
}
