// CArchive: the framework's serialization stream, in its documented wire
// format. Values are little-endian; objects are written with a tag word
// (0 null, 0xFFFF new class record, 0x8000|n class reference, n object
// reference, 0x7FFF followed by a DWORD once indexes outgrow a word), and a
// new class record is WORD schema, WORD name length and the name bytes.
//
// Every read checks what is left in the file: a short file, a count or
// length beyond the end, or a bad index raises CArchiveException instead of
// reading stray memory or allocating without bound.
#pragma once

#include "platform/framework/Exception.h"
#include "platform/framework/Object.h"
#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"

#include <bit>
#include <concepts>
#include <unordered_map>
#include <vector>

class CFile;

class CArchive {
public:
    enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

    // Tags of the object stream.
    static constexpr WORD wNullTag = 0;
    static constexpr WORD wNewClassTag = 0xFFFF;
    static constexpr WORD wClassTag = 0x8000;
    static constexpr DWORD dwBigClassTag = 0x80000000u;
    static constexpr WORD wBigObjectTag = 0x7FFF;
    static constexpr DWORD nMaxMapCount = 0x3FFFFFFE;

    // The archive uses the file without owning it; nBufSize bytes are
    // buffered (lpBuf is accepted for compatibility and not used).
    CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return (m_nMode & load) != 0; }
    bool IsStoring() const { return (m_nMode & load) == 0; }
    bool IsByteSwapping() const { return false; }
    bool IsBufferEmpty() const { return m_nBufCur == m_nBufMax; }
    CFile* GetFile() const { return m_pFile; }

    // The schema of the object being loaded, once: later calls give -1
    // (0xFFFFFFFF) until the next object sets it again.
    UINT GetObjectSchema();
    void SetObjectSchema(UINT nSchema) { m_nObjectSchema = nSchema; }

    // Raw bytes. Read throws endOfFile when fewer than nMax bytes are left.
    UINT Read(void* lpBuf, UINT nMax);
    void Write(const void* lpBuf, UINT nMax);
    // Storing: writes the buffer to the file. Loading: gives unread
    // buffered bytes back to the file (seeks back), so another reader can
    // continue right after what this archive consumed.
    void Flush();
    void Close();
    // Detaches from the file without flushing.
    void Abort();

    // Bytes still to be read: buffered bytes plus the rest of the file.
    ULONGLONG GetBytesLeft() const;
    // Throws endOfFile unless nCount elements of nElementSize bytes can
    // still be read. Use before allocating for a count read from the file.
    void EnsureAvailable(ULONGLONG nCount, ULONGLONG nElementSize = 1) const;

    // Text lines: WriteString writes the text as it is (no terminator);
    // ReadString reads up to a line feed and drops "\r\n" or "\n". False at
    // the end of the file with nothing read.
    void WriteString(LPCTSTR lpsz);
    bool ReadString(CString& rString);

    // Objects and classes.
    void WriteObject(const CObject* pOb);
    // Reads an object (new, reference or null). With pClassRefRequested
    // the object must be of that kind, otherwise badClass.
    CObject* ReadObject(const CRuntimeClass* pClassRefRequested);
    void WriteClass(const CRuntimeClass* pClassRef);
    // Reads a class record or class reference. pSchema receives the stored
    // schema; without it the schema becomes the archive's object schema.
    CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = nullptr, UINT* pSchema = nullptr,
                             DWORD* pObTag = nullptr);
    void SerializeClass(const CRuntimeClass* pClassRef);
    // Enters an object in the reference map without writing or reading it.
    void MapObject(const CObject* pOb);

    // Element counts: WORD, or 0xFFFF then a DWORD. ReadCount does not know
    // the element size; callers check with EnsureAvailable.
    void WriteCount(DWORD_PTR dwCount);
    DWORD_PTR ReadCount();

    // --- Values, little-endian. BOOL is an int (4 bytes). `bool`, `long`
    // and `unsigned long` have no stored form of their own (their widths
    // differ from the Windows build's), so they must be cast explicitly.
    CArchive& operator<<(BYTE by) { return PutRaw(by); }
    CArchive& operator<<(char ch) { return PutRaw(ch); }
    CArchive& operator<<(signed char ch) { return PutRaw(ch); }
    CArchive& operator<<(WORD w) { return PutRaw(w); }
    CArchive& operator<<(short w) { return PutRaw(w); }
    CArchive& operator<<(int i) { return PutRaw(i); }
    CArchive& operator<<(unsigned int u) { return PutRaw(u); }
    CArchive& operator<<(LONGLONG q) { return PutRaw(q); }
    CArchive& operator<<(ULONGLONG q) { return PutRaw(q); }
    CArchive& operator<<(float f) { return PutRaw(f); }
    CArchive& operator<<(double d) { return PutRaw(d); }
    CArchive& operator<<(char16_t wch) { return PutRaw(wch); }
    CArchive& operator<<(bool) = delete;
    CArchive& operator<<(long) = delete;
    CArchive& operator<<(unsigned long) = delete;
    CArchive& operator<<(long double) = delete;

    CArchive& operator>>(BYTE& by) { return GetRaw(by); }
    CArchive& operator>>(char& ch) { return GetRaw(ch); }
    CArchive& operator>>(signed char& ch) { return GetRaw(ch); }
    CArchive& operator>>(WORD& w) { return GetRaw(w); }
    CArchive& operator>>(short& w) { return GetRaw(w); }
    CArchive& operator>>(int& i) { return GetRaw(i); }
    CArchive& operator>>(unsigned int& u) { return GetRaw(u); }
    CArchive& operator>>(LONGLONG& q) { return GetRaw(q); }
    CArchive& operator>>(ULONGLONG& q) { return GetRaw(q); }
    CArchive& operator>>(float& f) { return GetRaw(f); }
    CArchive& operator>>(double& d) { return GetRaw(d); }
    CArchive& operator>>(char16_t& wch) { return GetRaw(wch); }
    CArchive& operator>>(bool&) = delete;
    CArchive& operator>>(long&) = delete;
    CArchive& operator>>(unsigned long&) = delete;
    CArchive& operator>>(long double&) = delete;

    // Geometry values as the framework stores them (raw records).
    CArchive& operator<<(const POINT& pt) { return PutRaw(pt); }
    CArchive& operator<<(const SIZE& sz) { return PutRaw(sz); }
    CArchive& operator<<(const RECT& rc) { return PutRaw(rc); }
    CArchive& operator>>(POINT& pt) { return GetRaw(pt); }
    CArchive& operator>>(SIZE& sz) { return GetRaw(sz); }
    CArchive& operator>>(RECT& rc) { return GetRaw(rc); }

    // The document being loaded or stored, for objects that need it.
    CObject* m_pDocument = nullptr;
    // Name used in the exceptions this archive raises.
    CString m_strFileName;

    [[noreturn]] void ThrowException(int cause) const;

private:
    template <class T>
    CArchive& PutRaw(const T& v)
    {
        // This platform is little-endian, as the stored format is.
        static_assert(std::endian::native == std::endian::little);
        Write(&v, sizeof v);
        return *this;
    }
    template <class T>
    CArchive& GetRaw(T& v)
    {
        Read(&v, sizeof v);
        return *this;
    }

    void CheckStoring() const;
    void CheckLoading() const;
    void FlushStore();
    void FillBuffer();
    void CheckCount() const;
    void WriteTag(DWORD nIndex, bool bClass);

    struct LoadEntry {
        CObject* pObject = nullptr;
        CRuntimeClass* pClass = nullptr;
    };

    CFile* m_pFile;
    UINT m_nMode;
    std::vector<BYTE> m_buffer;
    size_t m_nBufCur = 0;  // loading: next unread byte; storing: bytes held
    size_t m_nBufMax = 0;  // loading: bytes in the buffer
    UINT m_nObjectSchema = UINT(-1);
    DWORD m_nMapCount = 1;  // index 0 is the null object
    std::unordered_map<const void*, DWORD> m_storeMap;
    std::vector<LoadEntry> m_loadArray;
    std::unordered_map<const CRuntimeClass*, UINT> m_schemaMap;
};

// Objects through pointers: WriteObject / ReadObject. Loading checks that
// the stored object is a T (badClass otherwise).
CArchive& operator<<(CArchive& ar, const CObject* pOb);

template <class T>
    requires std::derived_from<T, CObject>
CArchive& operator>>(CArchive& ar, T*& pOb)
{
    CObject* p = ar.ReadObject(T::GetThisClass());
    T* typed = dynamic_cast<T*>(p);
    if (p && !typed)
        ar.ThrowException(CArchiveException::badClass);
    pOb = typed;
    return ar;
}

template <class T>
    requires std::derived_from<T, CObject>
CArchive& operator>>(CArchive& ar, const T*& pOb)
{
    T* p = nullptr;
    ar >> p;
    pOb = p;
    return ar;
}
