/*
 * Implements CString over one std::string, m_str, whose bytes its methods search, slice and edit
 * in place. Case changes and case-blind comparison fold only A to Z, so other bytes pass through
 * unchanged. Slicing clamps out-of-range positions, searches answer -1, while GetAt, SetAt and
 * Tokenize throw on a bad index. Formatting takes two routes: FormatV and AppendFormatV hand a
 * va_list to vsnprintf, and FormatArgs parses the format itself against an array of tagged
 * arguments. LoadString gets its text from a process-wide callback that SetStringLoader installs
 * under a mutex.
 */
#include "platform/framework/String.h"

#include "platform/framework/Exception.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <ostream>
#include <vector>

namespace {

const char kWhiteSpace[] = " \t\n\v\f\r";

// Does not depend on the locale, and leaves bytes from 0x80 up alone, so the parts of a multi-byte
// UTF-8 character are never altered.
int AsciiLower(int c)
{
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

// A function-local static is built on first use, so the mutex exists even when a static
// initializer in another source file installs a loader. Hold it for every access to Loader().
std::mutex& LoaderMutex()
{
    static std::mutex m;
    return m;
}

CString::StringLoader& Loader()
{
    static CString::StringLoader loader;
    return loader;
}

// strcmp and strcoll promise only the sign of their result; this narrows it to exactly -1, 0 or 1.
int Sign(int v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

} // namespace

// The terminator is out of range here: an index equal to the length throws, and so does any index
// into an empty string.
char CString::GetAt(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetLength())
        AfxThrowInvalidArgException();
    return m_str[size_t(nIndex)];
}

void CString::SetAt(int nIndex, char ch)
{
    if (nIndex < 0 || nIndex >= GetLength())
        AfxThrowInvalidArgException();
    m_str[size_t(nIndex)] = ch;
}

// A null argument compares as the empty string. The comparison stops at the first zero byte on
// either side.
int CString::Compare(const char* psz) const
{
    return Sign(std::strcmp(m_str.c_str(), psz ? psz : ""));
}

int CString::CompareNoCase(const char* psz) const
{
    // Bytes are compared unsigned, as strcmp does, so those from 0x80 up sort after ASCII instead
    // of before it.
    const unsigned char* a = reinterpret_cast<const unsigned char*>(m_str.c_str());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(psz ? psz : "");
    for (;; ++a, ++b) {
        const int ca = AsciiLower(*a);
        const int cb = AsciiLower(*b);
        // Equal bytes end the loop only at the terminator. When one string is shorter, its zero
        // differs from the other's byte, so neither pointer runs past its end.
        if (ca != cb || ca == 0)
            return Sign(ca - cb);
    }
}

// The order follows the LC_COLLATE setting of the C locale in force, so it can differ from that of
// Compare.
int CString::Collate(const char* psz) const
{
    return Sign(std::strcoll(m_str.c_str(), psz ? psz : ""));
}

// Folds ASCII letters in two copies before collating them; this string is not changed.
int CString::CollateNoCase(const char* psz) const
{
    CString a(*this), b(psz);
    a.MakeLower();
    b.MakeLower();
    return a.Collate(b);
}

CString CString::Left(int nCount) const
{
    nCount = std::clamp(nCount, 0, GetLength());
    return CString(m_str.substr(0, size_t(nCount)));
}

CString CString::Right(int nCount) const
{
    nCount = std::clamp(nCount, 0, GetLength());
    return CString(m_str.substr(m_str.size() - size_t(nCount)));
}

CString CString::Mid(int nFirst) const
{
    // The full length is at least as long as what remains, and the other overload cuts it down.
    return Mid(nFirst, GetLength());
}

CString CString::Mid(int nFirst, int nCount) const
{
    nFirst = std::clamp(nFirst, 0, GetLength());
    // nFirst must be clamped first: that keeps the upper bound here from going negative, which
    // std::clamp does not allow. Mid(3, 10) of "hello" becomes start 3, count 2 and gives "lo".
    nCount = std::clamp(nCount, 0, GetLength() - nFirst);
    return CString(m_str.substr(size_t(nFirst), size_t(nCount)));
}

CString CString::SpanIncluding(const char* pszCharSet) const
{
    return Left(int(std::strspn(m_str.c_str(), pszCharSet ? pszCharSet : "")));
}

// A null set excludes nothing, so the text comes back up to its first zero byte, whereas
// SpanIncluding with a null set gives an empty string.
CString CString::SpanExcluding(const char* pszCharSet) const
{
    return Left(int(std::strcspn(m_str.c_str(), pszCharSet ? pszCharSet : "")));
}

// Call with iStart at 0 and pass it back unchanged until it becomes -1; one more call after that
// throws. Runs of delimiters count as one, so no empty tokens appear between them. With "a,,b" and
// ",", the first call returns "a" and sets iStart to 2, the second skips the comma there, returns
// "b" and sets 5, and the third sets -1.
CString CString::Tokenize(const char* pszTokens, int& iStart) const
{
    if (iStart < 0)
        AfxThrowInvalidArgException();
    if (!pszTokens || !*pszTokens) {
        // No delimiters: the rest is one token.
        if (iStart < GetLength()) {
            CString rest = Mid(iStart);
            iStart = GetLength();
            return rest;
        }
    } else if (iStart < GetLength()) {
        const char* place = m_str.c_str() + iStart;
        const size_t nIncluding = std::strspn(place, pszTokens);
        if (size_t(iStart) + nIncluding < m_str.size()) {
            place += nIncluding;
            const size_t nExcluding = std::strcspn(place, pszTokens);
            const int iFrom = iStart + int(nIncluding);
            // Steps over the delimiter that ended the token. For a token at the very end this
            // lands one past the length, which the next call takes as finished.
            iStart = iFrom + int(nExcluding) + 1;
            return Mid(iFrom, int(nExcluding));
        }
    }
    // Reached when only delimiters or nothing remain. The -1 tells the end apart from a token.
    iStart = -1;
    return CString();
}

int CString::Find(char ch, int nStart) const
{
    if (nStart < 0 || nStart >= GetLength())
        return -1;
    const size_t pos = m_str.find(ch, size_t(nStart));
    return pos == std::string::npos ? -1 : int(pos);
}

int CString::Find(const char* pszSub, int nStart) const
{
    // Unlike the search for a single character, a start equal to the length is allowed, so an
    // empty substring can be found at the end.
    if (!pszSub || nStart < 0 || nStart > GetLength())
        return -1;
    const size_t pos = m_str.find(pszSub, size_t(nStart));
    return pos == std::string::npos ? -1 : int(pos);
}

int CString::ReverseFind(char ch) const
{
    const size_t pos = m_str.rfind(ch);
    return pos == std::string::npos ? -1 : int(pos);
}

int CString::FindOneOf(const char* pszCharSet) const
{
    if (!pszCharSet)
        return -1;
    const size_t pos = m_str.find_first_of(pszCharSet);
    return pos == std::string::npos ? -1 : int(pos);
}

CString& CString::MakeUpper()
{
    for (char& c : m_str)
        if (c >= 'a' && c <= 'z')
            c = char(c - ('a' - 'A'));
    return *this;
}

CString& CString::MakeLower()
{
    for (char& c : m_str)
        c = char(AsciiLower(static_cast<unsigned char>(c)));
    return *this;
}

CString& CString::MakeReverse()
{
    std::reverse(m_str.begin(), m_str.end());
    return *this;
}

CString& CString::TrimLeft()
{
    return TrimLeft(kWhiteSpace);
}

CString& CString::TrimLeft(char chTarget)
{
    const size_t pos = m_str.find_first_not_of(chTarget);
    // When every character is a target there is no position to keep from, and the whole string
    // goes.
    m_str.erase(0, pos == std::string::npos ? m_str.size() : pos);
    return *this;
}

CString& CString::TrimLeft(const char* pszTargets)
{
    if (!pszTargets || !*pszTargets)
        return *this;
    const size_t pos = m_str.find_first_not_of(pszTargets);
    m_str.erase(0, pos == std::string::npos ? m_str.size() : pos);
    return *this;
}

CString& CString::TrimRight()
{
    return TrimRight(kWhiteSpace);
}

CString& CString::TrimRight(char chTarget)
{
    const size_t pos = m_str.find_last_not_of(chTarget);
    // The position is that of the last character kept, so erasing starts one after it; with
    // nothing to keep it starts at 0.
    m_str.erase(pos == std::string::npos ? 0 : pos + 1);
    return *this;
}

CString& CString::TrimRight(const char* pszTargets)
{
    if (!pszTargets || !*pszTargets)
        return *this;
    const size_t pos = m_str.find_last_not_of(pszTargets);
    m_str.erase(pos == std::string::npos ? 0 : pos + 1);
    return *this;
}

int CString::Replace(char chOld, char chNew)
{
    int n = 0;
    for (char& c : m_str) {
        if (c == chOld) {
            c = chNew;
            ++n;
        }
    }
    return n;
}

// Returns the number of replacements. A null pszNew deletes the matches. An empty pszOld is
// refused because it would match without moving pos, and the loop would never end.
int CString::Replace(const char* pszOld, const char* pszNew)
{
    if (!pszOld || !*pszOld)
        return 0;
    const std::string from(pszOld);
    const std::string to(pszNew ? pszNew : "");
    std::string out;
    int n = 0;
    size_t pos = 0;
    for (;;) {
        const size_t hit = m_str.find(from, pos);
        if (hit == std::string::npos)
            break;
        out.append(m_str, pos, hit - pos);
        out += to;
        // The search resumes after the match in the unchanged source, so inserted text is never
        // searched again and matches do not overlap: replacing "aa" by "b" in "aaa" gives "ba" and
        // a count of 1.
        pos = hit + from.size();
        ++n;
    }
    if (n) {
        out.append(m_str, pos, std::string::npos);
        m_str.swap(out);
    }
    return n;
}

int CString::Remove(char ch)
{
    const size_t before = m_str.size();
    // std::remove only moves the kept characters forward; the erase cuts off the tail it leaves,
    // and the change in size is the count.
    m_str.erase(std::remove(m_str.begin(), m_str.end(), ch), m_str.end());
    return int(before - m_str.size());
}

int CString::Insert(int nIndex, char ch)
{
    nIndex = std::clamp(nIndex, 0, GetLength());
    m_str.insert(size_t(nIndex), 1, ch);
    return GetLength();
}

int CString::Insert(int nIndex, const char* psz)
{
    nIndex = std::clamp(nIndex, 0, GetLength());
    if (psz)
        m_str.insert(size_t(nIndex), psz);
    return GetLength();
}

int CString::Delete(int nIndex, int nCount)
{
    // A negative index becomes 0 without shortening the count, so Delete(-2, 3) removes the first
    // three characters.
    nIndex = std::max(nIndex, 0);
    if (nCount > 0 && nIndex < GetLength())
        m_str.erase(size_t(nIndex), size_t(std::min(nCount, GetLength() - nIndex)));
    return GetLength();
}

// Only ever shortens; a negative or larger length is ignored.
void CString::Truncate(int nNewLength)
{
    if (nNewLength >= 0 && nNewLength < GetLength())
        m_str.resize(size_t(nNewLength));
}

void CString::FormatV(const char* pszFormat, va_list args)
{
    // Clearing first means a null format, or one vsnprintf rejects, leaves the string empty, as
    // AppendFormatV then returns without adding anything.
    m_str.clear();
    AppendFormatV(pszFormat, args);
}

void CString::AppendFormatV(const char* pszFormat, va_list args)
{
    if (!pszFormat)
        return;
    // vsnprintf uses up the va_list it is given, so the measuring pass runs on a copy and args
    // stays usable for the real one.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, pszFormat, copy);
    va_end(copy);
    if (n <= 0)
        return;
    // One byte more than measured, for the terminator, which is not appended. Formatting into a
    // separate buffer also lets arguments point into this string.
    std::vector<char> buf(size_t(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), pszFormat, args);
    m_str.append(buf.data(), size_t(n));
}

// Grows the string if needed, filling with zero bytes, but never shrinks it. Follow writes with
// ReleaseBuffer: after GetBuffer(260) and a five-letter C string, the length stays 260 until
// ReleaseBuffer(-1) measures it and cuts it to 5.
char* CString::GetBuffer(int nMinBufLength)
{
    if (nMinBufLength > GetLength())
        m_str.resize(size_t(nMinBufLength));
    return m_str.data();
}

char* CString::GetBufferSetLength(int nNewLength)
{
    m_str.resize(size_t(std::max(nNewLength, 0)));
    return m_str.data();
}

void CString::ReleaseBuffer(int nNewLength)
{
    // The string's own terminator bounds the search.
    if (nNewLength < 0)
        nNewLength = int(std::strlen(m_str.c_str()));
    // Can shorten but not lengthen: a length beyond the current one is cut to it.
    m_str.resize(size_t(std::min(nNewLength, GetLength())));
}

BOOL CString::LoadString(UINT nID)
{
    StringLoader loader;
    {
        std::lock_guard lock(LoaderMutex());
        // The loader is copied under the lock and called outside it, so it may itself call
        // LoadString or SetStringLoader without deadlock. A replaced loader may therefore still be
        // running after SetStringLoader returns.
        loader = Loader();
    }
    CString text;
    if (loader && loader(nID, text)) {
        *this = std::move(text);
        return TRUE;
    }
    // A failed load discards both the old content and whatever the loader put in text.
    Empty();
    return FALSE;
}

// Returns the loader that was installed before, so a caller can put it back later.
CString::StringLoader CString::SetStringLoader(StringLoader loader)
{
    std::lock_guard lock(LoaderMutex());
    StringLoader previous = std::move(Loader());
    Loader() = std::move(loader);
    return previous;
}

std::ostream& operator<<(std::ostream& os, const CString& string)
{
    return os << string.GetStdString();
}

// ---------------------------------------------------------------------------
// printf-style formatting over checked arguments

namespace {

// Width counts bytes, not characters, and never cuts a longer body. A width of -1, meaning none
// given, adds no padding.
void AppendPadded(std::string& out, const std::string& body, bool leftAlign, int width)
{
    if (width > 0 && int(body.size()) < width) {
        if (leftAlign) {
            out += body;
            out.append(size_t(width) - body.size(), ' ');
        } else {
            out.append(size_t(width) - body.size(), ' ');
            out += body;
        }
    } else {
        out += body;
    }
}

// Widths and precisions beyond this are cut, so a stray "%999999999d"
// cannot make a huge string.
constexpr int kMaxWidth = 4096;

} // namespace

// Each argument carries its kind, so a mismatch with the format yields a converted or empty value
// instead of misread memory. A null format gives an empty string.
std::string CString::FormatArgs(const char* pszFormat, const FormatArg* args, size_t nArgs)
{
    std::string out;
    if (!pszFormat)
        return out;
    size_t next = 0;
    // Past the last argument this gives null, which the conversions below print as zero or as
    // empty text.
    auto take = [&]() -> const FormatArg* { return next < nArgs ? &args[next++] : nullptr; };
    auto asInt = [](const FormatArg* a) -> long long {
        if (!a) return 0;
        // A floating value under an integer conversion loses its fraction: 3.7 prints as 3 with
        // "%d".
        if (a->kind == FormatArg::Double) return static_cast<long long>(a->d);
        if (a->kind == FormatArg::Int || a->kind == FormatArg::UInt) return a->i;
        return 0;
    };

    for (const char* p = pszFormat; *p;) {
        if (*p != '%') {
            const char* q = std::strchr(p, '%');
            const size_t n = q ? size_t(q - p) : std::strlen(p);
            out.append(p, n);
            p += n;
            continue;
        }
        const char* specStart = p++;
        if (*p == '%') {
            out += '%';
            ++p;
            continue;
        }
        std::string flags;
        while (*p && std::strchr("-+ #0", *p))
            flags += *p++;
        int width = -1;
        if (*p == '*') {
            width = int(asInt(take()));
            // As in printf, a negative width taken from an argument means left alignment: -8
            // becomes the flag '-' and width 8.
            if (width < 0) {
                flags += '-';
                width = -width;
            }
            ++p;
        } else if (*p >= '0' && *p <= '9') {
            width = 0;
            // Capping at each digit keeps the product from overflowing however many digits follow.
            while (*p >= '0' && *p <= '9')
                width = std::min(width * 10 + (*p++ - '0'), kMaxWidth);
        }
        int precision = -1;
        if (*p == '.') {
            ++p;
            precision = 0;
            if (*p == '*') {
                // A negative precision stays negative and so counts as not given.
                precision = int(asInt(take()));
                ++p;
            } else {
                while (*p >= '0' && *p <= '9')
                    precision = std::min(precision * 10 + (*p++ - '0'), kMaxWidth);
            }
        }
        // Caps the values that came from '*'; those written as digits are already within the
        // limit.
        width = std::min(width, kMaxWidth);
        precision = std::min(precision, kMaxWidth);
        // Length modifiers: h, hh, l, ll, L, I64, I32, z, j, t.
        int size = 0;  // -2 char, -1 short, 0 int, 1 64-bit
        // A single 'l' leaves the size at 32 bits; only "ll" and the other 64-bit forms widen it.
        // A second 'h' turns short into char.
        for (;;) {
            if (*p == 'h') { size = size == -1 ? -2 : -1; ++p; }
            else if (*p == 'l') { ++p; if (*p == 'l') { size = 1; ++p; } }
            else if (*p == 'L' || *p == 'q' || *p == 'j' || *p == 'z' || *p == 't') { size = 1; ++p; }
            else if (p[0] == 'I' && p[1] == '6' && p[2] == '4') { size = 1; p += 3; }
            else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') { size = 0; p += 3; }
            else break;
        }
        const char conv = *p;
        if (!conv) {
            out.append(specStart);  // incomplete conversion: kept as text
            break;
        }
        ++p;

        // Rebuilds the directive from the parsed parts without the caller's length modifier,
        // because the integer cases always pass a long long: "%-6hd" becomes "%-6lld".
        std::string directive = "%" + flags;
        if (width >= 0) directive += std::to_string(width);
        if (precision >= 0) directive += "." + std::to_string(precision);
        char buf[kMaxWidth * 2 + 64];

        switch (conv) {
        case 'd':
        case 'i': {
            long long v = asInt(take());
            // Narrowing before printing gives what the stated size would hold: 300 under "%hhd"
            // prints 44.
            if (size == 0) v = static_cast<int>(v);
            else if (size == -1) v = static_cast<short>(v);
            else if (size == -2) v = static_cast<signed char>(v);
            std::snprintf(buf, sizeof buf, (directive + "lld").c_str(), v);
            out += buf;
            break;
        }
        case 'u':
        case 'x':
        case 'X':
        case 'o': {
            unsigned long long v = static_cast<unsigned long long>(asInt(take()));
            // Without this cut a negative int would print as 64 bits: -1 under "%x" gives
            // ffffffff, not sixteen digits.
            if (size == 0) v = static_cast<unsigned int>(v);
            else if (size == -1) v = static_cast<unsigned short>(v);
            else if (size == -2) v = static_cast<unsigned char>(v);
            std::snprintf(buf, sizeof buf, (directive + "ll" + conv).c_str(), v);
            out += buf;
            break;
        }
        case 'c': {
            const FormatArg* a = take();
            const unsigned char c = static_cast<unsigned char>(asInt(a));
            std::string body;
            // Latin-1 characters become two UTF-8 bytes: 0xE9 turns into 0xC3 0xA9. A zero
            // character adds no byte, only padding.
            if (c >= 0x80) {
                // A byte above ASCII is a Latin-1 character.
                body += char(0xC0 | (c >> 6));
                body += char(0x80 | (c & 0x3F));
            } else if (c) {
                body += char(c);
            }
            AppendPadded(out, body, flags.find('-') != std::string::npos, width);
            break;
        }
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'a':
        case 'A': {
            const FormatArg* a = take();
            double v = 0;
            if (a && a->kind == FormatArg::Double) v = a->d;
            else if (a && a->kind == FormatArg::Int) v = double(a->i);
            else if (a && a->kind == FormatArg::UInt) v = double(a->u);
            std::snprintf(buf, sizeof buf, (directive + conv).c_str(), v);
            out += buf;
            break;
        }
        case 's':
        case 'S': {
            const FormatArg* a = take();
            // A null string prints "(null)", while a missing argument or one of another kind
            // prints nothing.
            const char* s = (a && a->kind == FormatArg::String && a->s) ? a->s : (a && a->kind == FormatArg::String ? "(null)" : "");
            // strnlen looks no further than the precision, so text limited that way needs no
            // terminator.
            std::string body = precision >= 0 ? std::string(s, strnlen(s, size_t(precision))) : std::string(s);
            AppendPadded(out, body, flags.find('-') != std::string::npos, width);
            break;
        }
        case 'p': {
            const FormatArg* a = take();
            const void* v = (a && a->kind == FormatArg::Pointer) ? a->p : nullptr;
            // At least eight uppercase digits, more when the address needs them; null, or an
            // argument that is not a pointer, gives 00000000.
            std::snprintf(buf, sizeof buf, "%08llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(v)));
            AppendPadded(out, buf, flags.find('-') != std::string::npos, width);
            break;
        }
        case 'n':
            take();  // never writes through an argument
            break;
        default:
            // An unknown conversion is copied as written and takes no value of its own, so later
            // conversions still get theirs.
            out.append(specStart, size_t(p - specStart));
            break;
        }
    }
    return out;
}
