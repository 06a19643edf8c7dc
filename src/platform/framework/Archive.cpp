/*
 * Moves raw bytes, counts, strings and objects between memory and a CFile through one buffer, in
 * the manner of MFC archives. When storing, m_nBufCur counts the bytes waiting to be written; when
 * loading, the unread bytes lie between m_nBufCur and m_nBufMax. Classes and objects take
 * consecutive indexes as they are first met, and later references carry only the index, so loading
 * must assign them in the same order as storing. Call Flush or Close before using the file
 * directly, since its position does not account for the buffer.
 */
#include "platform/framework/Archive.h"

#include "platform/framework/File.h"
#include "platform/framework/TextEncoding.h"

#include <algorithm>
#include <cstring>
#include <memory>

CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void*)
    : m_pFile(pFile), m_nMode(nMode)
{
    if (!pFile)
        AfxThrowInvalidArgException();
    // A zero or negative nBufSize still gives 128 bytes. With an empty buffer FillBuffer would
    // read nothing, which counts as the end of the file.
    m_buffer.resize(size_t(std::max(nBufSize, 128)));
    if (pFile)
        m_strFileName = pFile->GetFilePath();
}

CArchive::~CArchive()
{
    // Close and Abort clear m_pFile, so an archive already ended by either is left alone here.
    if (m_pFile && !(m_nMode & bNoFlushOnDelete)) {
        try {
            Close();
        } catch (...) {
            // Destructors must not throw; callers who care call Close.
        }
    }
}

void CArchive::ThrowException(int cause) const
{
    AfxThrowArchiveException(cause, m_strFileName);
}

void CArchive::CheckStoring() const
{
    if (!m_pFile)
        ThrowException(CArchiveException::genericException);
    if (IsLoading())
        ThrowException(CArchiveException::readOnly);
}

void CArchive::CheckLoading() const
{
    if (!m_pFile)
        ThrowException(CArchiveException::genericException);
    if (IsStoring())
        ThrowException(CArchiveException::writeOnly);
}

// Reading the schema also clears it: a second call during the same Serialize gets UINT(-1).
UINT CArchive::GetObjectSchema()
{
    const UINT nResult = m_nObjectSchema;
    m_nObjectSchema = UINT(-1);
    return nResult;
}

// ---------------------------------------------------------------------------
// Raw bytes

void CArchive::FlushStore()
{
    // The count is reset only after the write has returned, so the bytes stay in the buffer if it
    // throws.
    if (m_nBufCur > 0) {
        m_pFile->Write(m_buffer.data(), UINT(m_nBufCur));
        m_nBufCur = 0;
    }
}

void CArchive::Write(const void* lpBuf, UINT nMax)
{
    CheckStoring();
    if (nMax == 0)
        return;
    const BYTE* p = static_cast<const BYTE*>(lpBuf);
    // A block at least as large as the buffer bypasses it. The waiting bytes must go out first to
    // keep the order.
    if (nMax >= m_buffer.size()) {
        FlushStore();
        m_pFile->Write(p, nMax);
        return;
    }
    // nMax is smaller than the buffer here, so it fits after a flush: with 4000 of 4096 bytes
    // waiting, 200 more flush the 4000 and then start at 0.
    if (m_nBufCur + nMax > m_buffer.size())
        FlushStore();
    std::memcpy(m_buffer.data() + m_nBufCur, p, nMax);
    m_nBufCur += nMax;
}

void CArchive::FillBuffer()
{
    m_nBufCur = 0;
    m_nBufMax = m_pFile->Read(m_buffer.data(), UINT(m_buffer.size()));
}

// Returns nMax or throws endOfFile. Bytes found before the end have then been copied and consumed
// already.
UINT CArchive::Read(void* lpBuf, UINT nMax)
{
    CheckLoading();
    BYTE* p = static_cast<BYTE*>(lpBuf);
    UINT nLeft = nMax;
    while (nLeft > 0) {
        if (m_nBufCur == m_nBufMax) {
            if (nLeft >= m_buffer.size()) {
                // Large blocks go straight from the file.
                const UINT n = m_pFile->Read(p, nLeft);
                // A short read is not the end: the loop asks again for the rest, and only a result
                // of 0 stops it.
                if (n == 0)
                    ThrowException(CArchiveException::endOfFile);
                p += n;
                nLeft -= n;
                continue;
            }
            FillBuffer();
            if (m_nBufMax == 0)
                ThrowException(CArchiveException::endOfFile);
        }
        const size_t n = std::min<size_t>(nLeft, m_nBufMax - m_nBufCur);
        std::memcpy(p, m_buffer.data() + m_nBufCur, n);
        m_nBufCur += n;
        p += n;
        nLeft -= UINT(n);
    }
    return nMax;
}

ULONGLONG CArchive::GetBytesLeft() const
{
    if (!m_pFile || IsStoring())
        return 0;
    const ULONGLONG nLength = m_pFile->GetLength();
    const ULONGLONG nPosition = m_pFile->GetPosition();
    const ULONGLONG nInFile = nLength > nPosition ? nLength - nPosition : 0;
    // The file's position is ahead by what the buffer still holds: with length 1000, position 512
    // and 12 bytes unread, 488 + 12 = 500 are left.
    return nInFile + (m_nBufMax - m_nBufCur);
}

void CArchive::EnsureAvailable(ULONGLONG nCount, ULONGLONG nElementSize) const
{
    if (nCount == 0 || nElementSize == 0)
        return;
    const ULONGLONG nLeft = GetBytesLeft();
    // Dividing avoids an overflow of count times size: with 10 bytes left and elements of 4, a
    // count of 2 passes and 3 throws.
    if (nCount > nLeft / nElementSize)
        ThrowException(CArchiveException::endOfFile);
}

// When loading, the file is moved back over the unread bytes, so that whoever uses it next starts
// where the archive stopped: 12 unread bytes mean a seek by -12.
void CArchive::Flush()
{
    if (!m_pFile)
        return;
    if (IsStoring()) {
        FlushStore();
        m_pFile->Flush();
    } else if (m_nBufMax != m_nBufCur) {
        // Give back what was read ahead.
        m_pFile->Seek(-LONGLONG(m_nBufMax - m_nBufCur), CFile::current);
        m_nBufCur = m_nBufMax = 0;
    }
}

void CArchive::Close()
{
    if (!m_pFile)
        return;
    // If this throws, m_pFile stays set and the archive counts as open. The CFile itself is not
    // closed here.
    Flush();
    m_pFile = nullptr;
}

// Leaves the file untouched: bytes waiting to be written are lost, and bytes read ahead are not
// given back.
void CArchive::Abort()
{
    m_pFile = nullptr;
    m_nBufCur = m_nBufMax = 0;
}

// ---------------------------------------------------------------------------
// Text lines

void CArchive::WriteString(LPCTSTR lpsz)
{
    // Neither a length nor a line end is written, so text meant for ReadString must bring its own
    // '\n'.
    if (lpsz)
        Write(lpsz, UINT(std::strlen(lpsz)));
}

bool CArchive::ReadString(CString& rString)
{
    CheckLoading();
    std::string line;
    bool bAny = false;
    for (;;) {
        if (m_nBufCur == m_nBufMax) {
            FillBuffer();
            if (m_nBufMax == 0)
                break;
        }
        // Tells an empty line from the end of the file: "\n" gives "" and true, no bytes at all
        // give "" and false. A last line without '\n' also gives true.
        bAny = true;
        const char c = char(m_buffer[m_nBufCur++]);
        if (c == '\n')
            break;
        line += c;
    }
    // Makes "\r\n" read like "\n". A '\r' inside the line is kept.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    rString = std::move(line);
    return bAny;
}

// ---------------------------------------------------------------------------
// Counts

void CArchive::WriteCount(DWORD_PTR dwCount)
{
    // The word 0xFFFF announces a 32-bit count, so it cannot be a count itself: 65534 takes two
    // bytes, 65535 takes six.
    if (dwCount < 0xFFFF) {
        *this << WORD(dwCount);
    } else {
        if (dwCount > 0xFFFFFFFFu)
            ThrowException(CArchiveException::genericException);
        *this << WORD(0xFFFF) << DWORD(dwCount);
    }
}

DWORD_PTR CArchive::ReadCount()
{
    WORD wCount;
    *this >> wCount;
    if (wCount != 0xFFFF)
        return wCount;
    DWORD dwCount;
    *this >> dwCount;
    return dwCount;
}

// ---------------------------------------------------------------------------
// Objects and classes

void CArchive::CheckCount() const
{
    // Called before an index is given out, so that none reaches nMaxMapCount.
    if (m_nMapCount >= nMaxMapCount)
        ThrowException(CArchiveException::badIndex);
}

void CArchive::WriteTag(DWORD nIndex, bool bClass)
{
    // A small index shares one word with the class bit. From wBigObjectTag on, that word is only a
    // marker and the tag follows in 32 bits. ReadClass undoes both forms.
    if (nIndex < wBigObjectTag) {
        *this << WORD(bClass ? (wClassTag | nIndex) : nIndex);
    } else {
        *this << wBigObjectTag;
        *this << DWORD(bClass ? (dwBigClassTag | nIndex) : nIndex);
    }
}

void CArchive::WriteClass(const CRuntimeClass* pClassRef)
{
    CheckStoring();
    if (!pClassRef)
        AfxThrowInvalidArgException();
    if (!pClassRef->IsSerializable())
        AfxThrowNotSupportedException();
    auto it = m_storeMap.find(pClassRef);
    if (it != m_storeMap.end()) {
        WriteTag(it->second, true);
        return;
    }
    *this << wNewClassTag;
    pClassRef->Store(*this);
    // The class takes its index after its description is stored, the point at which ReadClass
    // gives it one.
    CheckCount();
    m_storeMap[pClassRef] = m_nMapCount++;
}

void CArchive::WriteObject(const CObject* pOb)
{
    CheckStoring();
    if (!pOb) {
        *this << wNullTag;
        return;
    }
    auto it = m_storeMap.find(pOb);
    if (it != m_storeMap.end()) {
        WriteTag(it->second, false);
        return;
    }
    // The class comes first and so takes the lower index, as ReadObject expects.
    WriteClass(pOb->GetRuntimeClass());
    CheckCount();
    // Must precede Serialize: a member that points back to this object then finds it in the map
    // and writes a tag instead of storing it again without end.
    m_storeMap[pOb] = m_nMapCount++;
    const_cast<CObject*>(pOb)->Serialize(*this);
}

CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema, DWORD* pObTag)
{
    CheckLoading();
    // The requested class is only a kind to check against: it may be an
    // abstract or dynamic-only base such as CObject.
    if (m_loadArray.empty())
        m_loadArray.push_back(LoadEntry{});  // index 0: the null object

    WORD wTag;
    *this >> wTag;
    // Both forms are brought to 32 bits: the short tag's class bit moves up 16 places, so that one
    // test against dwBigClassTag serves both.
    DWORD obTag;
    if (wTag == wBigObjectTag)
        *this >> obTag;
    else
        obTag = (DWORD(wTag & wClassTag) << 16) | (wTag & ~wClassTag);

    if (!(obTag & dwBigClassTag)) {
        // An object tag where a class was expected.
        if (!pObTag)
            ThrowException(CArchiveException::badIndex);
        *pObTag = obTag;
        // Null together with *pObTag tells ReadObject that the tag refers to an object by index.
        return nullptr;
    }

    CRuntimeClass* pClassRef;
    UINT nSchema;
    if (wTag == wNewClassTag) {
        pClassRef = CRuntimeClass::Load(*this, &nSchema);
        if (!pClassRef || !pClassRef->IsSerializable())
            ThrowException(CArchiveException::badClass);
        // A stored schema that differs from the class's own is accepted only for a versionable
        // class. It is remembered, since later tags for the class carry no schema.
        if ((pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA) != nSchema) {
            if (!(pClassRef->m_wSchema & VERSIONABLE_SCHEMA))
                ThrowException(CArchiveException::badSchema);
            m_schemaMap[pClassRef] = nSchema;
        }
        CheckCount();
        m_loadArray.push_back(LoadEntry{nullptr, pClassRef});
        ++m_nMapCount;
    } else {
        const DWORD nClassIndex = obTag & ~dwBigClassTag;
        // The index must name a class already read: 0 is the null object, and an entry without
        // pClass belongs to an object.
        if (nClassIndex == 0 || nClassIndex >= m_loadArray.size() || !m_loadArray[nClassIndex].pClass)
            ThrowException(CArchiveException::badIndex);
        pClassRef = m_loadArray[nClassIndex].pClass;
        auto it = m_schemaMap.find(pClassRef);
        nSchema = it != m_schemaMap.end() ? it->second : (pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA);
    }

    if (pClassRefRequested && !pClassRef->IsDerivedFrom(pClassRefRequested))
        ThrowException(CArchiveException::badClass);

    // A caller that passes pSchema takes charge of the schema, and m_nObjectSchema stays as it
    // was. ReadObject relies on this to set it just around Serialize.
    if (pSchema)
        *pSchema = nSchema;
    else
        m_nObjectSchema = nSchema;
    if (pObTag)
        *pObTag = obTag;
    return pClassRef;
}

CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested)
{
    UINT nSchema = 0;
    DWORD obTag = 0;
    CRuntimeClass* pClassRef = ReadClass(pClassRefRequested, &nSchema, &obTag);

    if (!pClassRef) {
        // A reference to an object already read (or the null object).
        if (obTag >= m_loadArray.size() || m_loadArray[obTag].pClass)
            ThrowException(CArchiveException::badIndex);
        // The pointer from the first reading is returned again, so shared references come back
        // shared. The caller does not get a new object to own.
        CObject* pOb = m_loadArray[obTag].pObject;
        if (obTag != 0 && !pOb)
            ThrowException(CArchiveException::badIndex);  // object still being read or lost
        if (pOb && pClassRefRequested && !pOb->IsKindOf(pClassRefRequested))
            ThrowException(CArchiveException::badClass);
        return pOb;
    }

    std::unique_ptr<CObject> pOb(pClassRef->CreateObject());
    if (!pOb)
        ThrowException(CArchiveException::badClass);  // class is not creatable
    CheckCount();
    const size_t nIndex = m_loadArray.size();
    // Entered before Serialize so that members can refer back to it. In a fresh archive, an object
    // of a new class finds its class at index 1 and takes 2.
    m_loadArray.push_back(LoadEntry{pOb.get(), nullptr});
    ++m_nMapCount;

    // Serialize may read nested objects, each with a schema of its own, so the outer value is put
    // back afterwards, on failure too.
    const UINT nSchemaSave = m_nObjectSchema;
    m_nObjectSchema = nSchema;
    try {
        pOb->Serialize(*this);
    } catch (...) {
        // The half-read object is ours alone: drop it and forget its index.
        m_loadArray[nIndex].pObject = nullptr;
        m_nObjectSchema = nSchemaSave;
        throw;
    }
    m_nObjectSchema = nSchemaSave;
    return pOb.release();
}

void CArchive::SerializeClass(const CRuntimeClass* pClassRef)
{
    if (IsStoring())
        WriteClass(pClassRef);
    else
        ReadClass(pClassRef);
}

// Gives an object an index without storing it, so that later references can be written as tags.
// Both directions must call it at the same point of the sequence, or the indexes after it no
// longer match.
void CArchive::MapObject(const CObject* pOb)
{
    if (IsStoring()) {
        if (pOb && !m_storeMap.count(pOb)) {
            CheckCount();
            m_storeMap[pOb] = m_nMapCount++;
        }
    } else {
        // Entry 0 has to be the null object. A first call with null creates just that entry.
        if (m_loadArray.empty()) {
            m_loadArray.push_back(LoadEntry{});
            if (!pOb)
                return;
        }
        CheckCount();
        m_loadArray.push_back(LoadEntry{const_cast<CObject*>(pOb), nullptr});
        ++m_nMapCount;
    }
}

CArchive& operator<<(CArchive& ar, const CObject* pOb)
{
    ar.WriteObject(pOb);
    return ar;
}

// ---------------------------------------------------------------------------
// Strings

namespace {

// Writes the shortest form that fits: 200 is one byte, 300 is 0xFF and a word, 70000 is 0xFF,
// 0xFFFF and a DWORD. A length of 0xFFFE takes the longest form because that word marks Unicode
// text.
void WriteStringLength(CArchive& ar, size_t nLength, bool bUnicode)
{
    if (bUnicode)
        ar << BYTE(0xFF) << WORD(0xFFFE);
    if (nLength < 0xFF) {
        ar << BYTE(nLength);
    } else if (nLength < 0xFFFE) {
        ar << BYTE(0xFF) << WORD(nLength);
    } else {
        if (nLength >= 0xFFFFFFFFu)
            ar.ThrowException(CArchiveException::genericException);
        ar << BYTE(0xFF) << WORD(0xFFFF) << DWORD(nLength);
    }
}

ULONGLONG ReadStringLength(CArchive& ar, bool& bUnicode)
{
    bUnicode = false;
    BYTE bLength;
    ar >> bLength;
    if (bLength < 0xFF)
        return bLength;
    WORD wLength;
    ar >> wLength;
    if (wLength == 0xFFFE) {
        bUnicode = true;
        // After the Unicode mark the length starts afresh with its one-byte form.
        ar >> bLength;
        if (bLength < 0xFF)
            return bLength;
        ar >> wLength;
    }
    if (wLength < 0xFFFF)
        return wLength;
    DWORD dwLength;
    ar >> dwLength;
    if (dwLength < 0xFFFFFFFFu)
        return dwLength;
    // WriteStringLength does not produce this form. It is read so that operator>> can refuse the
    // length by its limit.
    ULONGLONG qwLength;
    ar >> qwLength;
    return qwLength;
}

} // namespace

CArchive& operator<<(CArchive& ar, const CString& string)
{
    const std::string& s = string.GetStdString();
    // ASCII text has the same bytes in UTF-8 and Windows-1252, so it is written as it is. Other
    // text goes out as UTF-16, and its length counts units, not bytes.
    if (IsAscii(s)) {
        WriteStringLength(ar, s.size(), false);
        ar.Write(s.data(), UINT(s.size()));
    } else {
        const std::u16string units = Utf16FromUtf8(s);
        WriteStringLength(ar, units.size(), true);
        for (char16_t u : units)
            ar << u;
    }
    return ar;
}

CArchive& operator>>(CArchive& ar, CString& string)
{
    bool bUnicode = false;
    const ULONGLONG nLength = ReadStringLength(ar, bUnicode);
    // The length comes from the file, so it is held against the bytes left before memory is
    // allocated for it.
    ar.EnsureAvailable(nLength, bUnicode ? 2 : 1);
    // The limit also keeps nLength * 2 within a UINT for the read below.
    if (nLength > 0x3FFFFFFF)
        ar.ThrowException(CArchiveException::genericException);  // beyond any string we store
    if (bUnicode) {
        std::u16string units(size_t(nLength), u'\0');
        if (nLength)
            ar.Read(units.data(), UINT(nLength * 2));
        string = Utf8FromUtf16(units);
    } else {
        std::string bytes(size_t(nLength), '\0');
        if (nLength)
            ar.Read(bytes.data(), UINT(nLength));
        string = Utf8FromCp1252(bytes);
    }
    return ar;
}
