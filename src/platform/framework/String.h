// CString: the framework's string, holding UTF-8 text. Lengths and indexes
// are in bytes, as with the Windows framework's narrow strings; case mapping and
// white space are ASCII only, so multi-byte characters pass through intact.
#pragma once

#include "platform/framework/WinTypes.h"

#include <compare>
#include <cstdarg>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>

class CArchive;

class CString {
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString(const char* psz) : m_str(psz ? psz : "") {}
    CString(const char* pch, int nLength) : m_str(pch && nLength > 0 ? std::string(pch, size_t(nLength)) : std::string()) {}
    CString(const unsigned char* psz) : CString(reinterpret_cast<const char*>(psz)) {}
    CString(const std::string& s) : m_str(s) {}
    CString(std::string&& s) noexcept : m_str(std::move(s)) {}
    explicit CString(std::string_view s) : m_str(s) {}
    explicit CString(char ch, int nRepeat = 1) : m_str(nRepeat > 0 ? size_t(nRepeat) : 0, ch) {}
    CString(std::nullptr_t) = delete;

    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(const char* psz) { m_str = psz ? psz : ""; return *this; }
    CString& operator=(const std::string& s) { m_str = s; return *this; }
    CString& operator=(char ch) { m_str.assign(1, ch); return *this; }

    // --- Size and access
    int GetLength() const { return int(m_str.size()); }
    bool IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    // Out-of-range indexes raise CInvalidArgException.
    char GetAt(int nIndex) const;
    void SetAt(int nIndex, char ch);
    char operator[](int nIndex) const { return GetAt(nIndex); }
    const char* GetString() const { return m_str.c_str(); }
    operator const char*() const { return m_str.c_str(); }
    const std::string& GetStdString() const { return m_str; }
    std::string_view View() const { return m_str; }

    // --- Concatenation
    CString& operator+=(const CString& s) { m_str += s.m_str; return *this; }
    CString& operator+=(const char* psz) { if (psz) m_str += psz; return *this; }
    CString& operator+=(char ch) { m_str += ch; return *this; }
    CString& operator+=(const std::string& s) { m_str += s; return *this; }
    void Append(const char* psz, int nLength) { if (psz && nLength > 0) m_str.append(psz, size_t(nLength)); }
    void AppendChar(char ch) { m_str += ch; }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_str + b.m_str); }
    friend CString operator+(const CString& a, const char* b) { CString r(a); r += b; return r; }
    friend CString operator+(const char* a, const CString& b) { CString r(a); r += b; return r; }
    friend CString operator+(const CString& a, char b) { CString r(a); r += b; return r; }
    friend CString operator+(char a, const CString& b) { CString r(a); r += b; return r; }

    // --- Comparison (byte order, as strcmp)
    int Compare(const char* psz) const;
    int CompareNoCase(const char* psz) const;  // ASCII case folding
    int Collate(const char* psz) const;        // locale collation
    int CollateNoCase(const char* psz) const;

    friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
    friend bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
    friend std::strong_ordering operator<=>(const CString& a, const CString& b) { return a.Compare(b.GetString()) <=> 0; }
    friend std::strong_ordering operator<=>(const CString& a, const char* b) { return a.Compare(b) <=> 0; }

    // --- Extraction (counts and positions are clamped as the framework does)
    CString Left(int nCount) const;
    CString Right(int nCount) const;
    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString SpanIncluding(const char* pszCharSet) const;
    CString SpanExcluding(const char* pszCharSet) const;
    // Next token after skipping leading delimiters; iStart becomes -1 once
    // nothing is left.
    CString Tokenize(const char* pszTokens, int& iStart) const;

    // --- Searching; -1 when not found
    int Find(char ch, int nStart = 0) const;
    int Find(const char* pszSub, int nStart = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* pszCharSet) const;

    // --- Changing
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    CString& TrimLeft();
    CString& TrimLeft(char chTarget);
    CString& TrimLeft(const char* pszTargets);
    CString& TrimRight();
    CString& TrimRight(char chTarget);
    CString& TrimRight(const char* pszTargets);
    CString& Trim() { return TrimRight().TrimLeft(); }
    CString& Trim(char chTarget) { return TrimRight(chTarget).TrimLeft(chTarget); }
    CString& Trim(const char* pszTargets) { return TrimRight(pszTargets).TrimLeft(pszTargets); }
    // Each returns the number of replacements or removals.
    int Replace(char chOld, char chNew);
    int Replace(const char* pszOld, const char* pszNew);
    int Remove(char ch);
    // Each returns the new length.
    int Insert(int nIndex, char ch);
    int Insert(int nIndex, const char* psz);
    int Delete(int nIndex, int nCount = 1);
    void Truncate(int nNewLength);

    // --- Formatting (printf-style). Arguments are checked against the
    // conversions at run time: a string conversion given a number, or a
    // missing argument, formats as nothing instead of reading stray memory.
    // CString and std::string arguments may be passed for %s directly.
    template <class... Args>
    void Format(const char* pszFormat, const Args&... args);
    template <class... Args>
    void AppendFormat(const char* pszFormat, const Args&... args);
    void FormatV(const char* pszFormat, va_list args);
    void AppendFormatV(const char* pszFormat, va_list args);

    // --- Raw buffer access
    // A writable buffer of at least nMinBufLength bytes (plus terminator).
    char* GetBuffer(int nMinBufLength = 0);
    char* GetBufferSetLength(int nNewLength);
    // Ends buffer access; -1 takes the length up to the first zero byte.
    void ReleaseBuffer(int nNewLength = -1);
    void ReleaseBufferSetLength(int nNewLength) { ReleaseBuffer(nNewLength); }

    // --- Resources: loads string nID through the installed loader (the
    // resources module installs it); false and empty when there is none.
    BOOL LoadString(UINT nID);
    using StringLoader = std::function<bool(UINT nID, CString& text)>;
    static StringLoader SetStringLoader(StringLoader loader);

    // --- Formatting engine, shared with other printf-style helpers.
    struct FormatArg {
        enum Kind { Int, UInt, Double, String, Pointer } kind;
        long long i = 0;
        unsigned long long u = 0;
        double d = 0;
        const char* s = nullptr;
        const void* p = nullptr;
    };
    static std::string FormatArgs(const char* pszFormat, const FormatArg* args, size_t nArgs);

    template <class T>
    static FormatArg MakeFormatArg(const T& value);

private:
    std::string m_str;
};

template <class T>
CString::FormatArg CString::MakeFormatArg(const T& value)
{
    FormatArg a{FormatArg::Int};
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, CString>) {
        a.kind = FormatArg::String;
        a.s = value.GetString();
    } else if constexpr (std::is_same_v<U, std::string>) {
        a.kind = FormatArg::String;
        a.s = value.c_str();
    } else if constexpr (std::is_same_v<std::decay_t<U>, const char*> || std::is_same_v<std::decay_t<U>, char*>) {
        a.kind = FormatArg::String;
        a.s = value;
    } else if constexpr (std::is_same_v<std::decay_t<U>, const unsigned char*> || std::is_same_v<std::decay_t<U>, unsigned char*>) {
        a.kind = FormatArg::String;
        a.s = reinterpret_cast<const char*>(value);
    } else if constexpr (std::is_floating_point_v<U>) {
        a.kind = FormatArg::Double;
        a.d = double(value);
    } else if constexpr (std::is_enum_v<U>) {
        a.kind = FormatArg::Int;
        a.i = static_cast<long long>(value);
        a.u = static_cast<unsigned long long>(value);
    } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
        a.kind = FormatArg::Int;
        a.i = value;
        a.u = static_cast<unsigned long long>(static_cast<long long>(value));
    } else if constexpr (std::is_integral_v<U>) {
        a.kind = FormatArg::UInt;
        a.u = value;
        a.i = static_cast<long long>(value);
    } else if constexpr (std::is_pointer_v<std::decay_t<U>> || std::is_null_pointer_v<U>) {
        a.kind = FormatArg::Pointer;
        a.p = static_cast<const void*>(value);
    } else {
        static_assert(sizeof(U) == 0, "CString::Format: unsupported argument type");
    }
    return a;
}

template <class... Args>
void CString::Format(const char* pszFormat, const Args&... args)
{
    if constexpr (sizeof...(Args) == 0) {
        m_str = FormatArgs(pszFormat, nullptr, 0);
    } else {
        const FormatArg a[] = {MakeFormatArg(args)...};
        m_str = FormatArgs(pszFormat, a, sizeof...(Args));
    }
}

template <class... Args>
void CString::AppendFormat(const char* pszFormat, const Args&... args)
{
    if constexpr (sizeof...(Args) == 0) {
        m_str += FormatArgs(pszFormat, nullptr, 0);
    } else {
        const FormatArg a[] = {MakeFormatArg(args)...};
        m_str += FormatArgs(pszFormat, a, sizeof...(Args));
    }
}

// Archive form: length prefix (BYTE; 0xFF then WORD; 0xFFFF then DWORD).
// Pure ASCII is stored narrow; anything else in the wide form (0xFF 0xFFFE
// marker, then the length in UTF-16 code units and UTF-16LE units). Narrow
// strings read from older files are Windows-1252 and become UTF-8.
CArchive& operator<<(CArchive& ar, const CString& string);
CArchive& operator>>(CArchive& ar, CString& string);

std::ostream& operator<<(std::ostream& os, const CString& string);

template <>
struct std::hash<CString> {
    size_t operator()(const CString& s) const noexcept { return std::hash<std::string>()(s.GetStdString()); }
};
