// CFilter: one graphic import or export filter of the registry. It knows its
// display name, extension and format numbers from its descriptor and turns
// one file into a picture (import) or one picture into a file (export).
#pragma once

#include <cstdint>
#include <functional>

#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"

class CGdiFile;
struct KitBitmap;

// Result codes of every filter operation.
enum FilterResult : int {
    FILTER_OK = 0,
    FILTER_UNSUPPORTED = 1,   // no filter, or the operation is not offered
    FILTER_FILE_MISSING = 2,
    FILTER_FAILED = 3,
    FILTER_CANCELLED = 4
};

// The message a caller shows for a result: "" for 0 and 4 (and codes
// outside 0..4), the path formatted into the missing-file text.
CString GetFilterResultMessage(int nResult, const char* pszPath);
// String-table ids of those messages.
constexpr unsigned IDS_FILTER_NOT_FOUND = 215;
constexpr unsigned IDS_ERROR_CONVERTING = 216;
constexpr unsigned IDS_FILE_DOES_NOT_EXIST = 219;

// Where conversions report progress: the shell installs a handler that
// sends (message, position, range) to the main frame. Nothing is sent while
// no handler is installed or the message is 0.
using FilterProgressHandler = std::function<void(UINT nMessage, WPARAM wParam, LPARAM lParam)>;
void SetFilterProgressHandler(FilterProgressHandler handler);
void SendFilterProgress(UINT nMessage, WPARAM wParam, LPARAM lParam);

class CFilter {
public:
    CFilter() = default;
    virtual ~CFilter() = default;
    CFilter(const CFilter&) = delete;
    CFilter& operator=(const CFilter&) = delete;

    // Stores the name and parses the descriptor; answers the file-type code.
    virtual int16_t Init(const char* pszName, const char* pszDescriptor);
    // The picture made (owned by the caller) goes to *ppPicture.
    virtual int Import(const char* pszPath, CGdiFile** ppPicture, int nMode, int* pFlag);
    // The filter takes the bitmap's pixels over: it is empty afterwards.
    virtual int ExportBitmap(const char* pszPath, KitBitmap* pBitmap, int nReserved, const void* pOptions);
    virtual int ExportObject(const char* pszPath, CGdiFile* pPicture, int nReserved, const void* pOptions);
    // One process-wide setting for the base, built-in and DLL filters.
    virtual void SetProgressMessage(UINT nMessage);

    const CString& GetName() const { return m_strName; }
    const CString& GetDllName() const { return m_strDll; }
    const CString& GetExtension() const { return m_strExtension; }
    int GetKitCode() const { return m_nKitCode; }
    int GetFormatNumber() const { return m_nFormat; }
    bool IsVector() const { return m_bVector != 0; }
    char GetTypeLetter() const { return m_cType; }
    int16_t GetFileTypeCode() const { return m_nFileType; }

    static UINT GetProgressMessage() { return s_nProgressMessage; }

protected:
    CString m_strName;
    CString m_strDll;
    CString m_strExtension;
    int m_nKitCode = 0;
    int m_nFormat = 0;
    int m_bVector = 0;
    char m_cType = 0;
    int16_t m_nFileType = 0;

private:
    static UINT s_nProgressMessage;
};

// Turns (done, total) into a percentage and sends the process-wide progress
// message with (percentage, 100); nothing when total is 0.
void ReportFilterProgress(long nDone, long nTotal);
