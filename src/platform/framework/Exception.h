// The framework's exception family. Exceptions are thrown by value and caught
// by reference (catch (CArchiveException& e)); each is also a std::exception
// whose what() is its error message.
#pragma once

#include "platform/framework/Object.h"
#include "platform/framework/String.h"

#include <exception>

class CException : public CObject, public std::exception {
    DECLARE_DYNAMIC(CException)
public:
    CException() = default;
    CException(const CException&) = default;
    CException& operator=(const CException&) = default;
    ~CException() override = default;

    // Copies the message into the buffer (cut to fit, always terminated);
    // the help context is 0. True when a message exists.
    virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const;
    // The message as text.
    virtual CString GetErrorMessage() const;
    // Shows the message in a message box of the given type; without a
    // message, the text of string nMessageID (or a generic text) is shown.
    // Returns the button chosen.
    virtual int ReportError(UINT nType = 0 /* MB_OK */, UINT nMessageID = 0) const;
    // Frees nothing: exceptions are values in this port. Kept for ported code.
    void Delete() {}

    const char* what() const noexcept override;

private:
    mutable CString m_strWhat;
};

class CMemoryException : public CException {
    DECLARE_DYNAMIC(CMemoryException)
public:
    using CException::GetErrorMessage;
    CString GetErrorMessage() const override;
};

class CResourceException : public CException {
    DECLARE_DYNAMIC(CResourceException)
public:
    using CException::GetErrorMessage;
    CString GetErrorMessage() const override;
};

// Thrown after the user has been told, so that the operation ends quietly.
class CUserException : public CException {
    DECLARE_DYNAMIC(CUserException)
public:
    using CException::GetErrorMessage;
    CString GetErrorMessage() const override;
};

class CNotSupportedException : public CException {
    DECLARE_DYNAMIC(CNotSupportedException)
public:
    using CException::GetErrorMessage;
    CString GetErrorMessage() const override;
};

class CInvalidArgException : public CException {
    DECLARE_DYNAMIC(CInvalidArgException)
public:
    using CException::GetErrorMessage;
    CString GetErrorMessage() const override;
};

class CArchiveException : public CException {
    DECLARE_DYNAMIC(CArchiveException)
public:
    enum {
        none,
        genericException,
        readOnly,
        endOfFile,
        writeOnly,
        badIndex,
        badClass,
        badSchema,
        bufferFull,
    };

    explicit CArchiveException(int cause = none, LPCTSTR lpszArchiveName = nullptr);
    using CException::GetErrorMessage;
    CString GetErrorMessage() const override;

    int m_cause;
    CString m_strFileName;
};

class CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)
public:
    enum {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };

    explicit CFileException(int cause = none, LONG lOsError = -1, LPCTSTR lpszArchiveName = nullptr);
    using CException::GetErrorMessage;
    CString GetErrorMessage() const override;

    // The cause for an errno value.
    static int OsErrorToException(LONG lOsError);
    static int ErrnoToException(int nErrno) { return OsErrorToException(nErrno); }
    [[noreturn]] static void ThrowOsError(LONG lOsError, LPCTSTR lpszFileName = nullptr);
    [[noreturn]] static void ThrowErrno(int nErrno, LPCTSTR lpszFileName = nullptr) { ThrowOsError(nErrno, lpszFileName); }

    int m_cause;
    LONG m_lOsError;  // errno, -1 when none
    CString m_strFileName;
};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowResourceException();
[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowInvalidArgException();
[[noreturn]] void AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName = nullptr);
[[noreturn]] void AfxThrowFileException(int cause, LONG lOsError = -1, LPCTSTR lpszFileName = nullptr);
