#include "platform/common/TCCompressedObject.h"

#include <zlib.h>

#include <cstdlib>

#include "platform/framework/Archive.h"
#include "platform/framework/MemFile.h"

IMPLEMENT_SERIAL(TCCompressedObject, CObject, 1)

TCCompressedObject::TCCompressedObject(int method, int level) : m_nMethod(method), m_nLevel(level) {}

TCCompressedObject::~TCCompressedObject() = default;

bool TCCompressedObject::Deflates() const { return (m_nMethod == 2 || m_nMethod == 3) && m_nLevel > 1; }

void TCCompressedObject::Compress(const CObject* object, CObject* document)
{
    m_data.clear();
    m_nExpandedSize = 0;
    if (!object)
        return;
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.m_pDocument = document;
        ar << object;
        ar.Close();
    }
    const std::vector<BYTE> raw = file.GetBytes();
    if (raw.size() > kMaxExpandedSize)
        AfxThrowMemoryException();
    if (!Deflates()) {
        m_data = raw;
    } else {
        uLongf size = compressBound(uLong(raw.size()));
        m_data.resize(size);
        const int zlevel = m_nLevel >= 11 ? 9 : m_nLevel - 2;
        if (compress2(m_data.data(), &size, raw.data(), uLong(raw.size()), zlevel) != Z_OK)
            AfxThrowMemoryException();
        m_data.resize(size);
        m_data.shrink_to_fit();
    }
    m_nExpandedSize = UINT(raw.size());
}

CObject* TCCompressedObject::Expand(CObject* document) const
{
    if (m_nExpandedSize == 0)
        return nullptr;
    std::vector<BYTE> raw;
    if (!Deflates()) {
        if (m_data.size() != m_nExpandedSize)
            AfxThrowArchiveException(CArchiveException::genericException);
        raw = m_data;
    } else {
        if (!CanInflateTo(m_data.size(), m_nExpandedSize))
            AfxThrowArchiveException(CArchiveException::genericException);
        raw.resize(m_nExpandedSize);
        uLongf size = m_nExpandedSize;
        if (uncompress(raw.data(), &size, m_data.data(), uLong(m_data.size())) != Z_OK || size != m_nExpandedSize)
            AfxThrowArchiveException(CArchiveException::genericException);
    }
    CMemFile file(raw.data(), UINT(raw.size()), 0);
    CArchive ar(&file, CArchive::load);
    ar.m_pDocument = document;
    CObject* object = ar.ReadObject(nullptr);
    ar.Close();
    return object;
}

void TCCompressedObject::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int(1) << m_nMethod << m_nLevel << m_nExpandedSize << UINT(m_data.size());
        ar.Write(m_data.data(), UINT(m_data.size()));
        return;
    }
    // Read into locals: a damaged record leaves the object as it was.
    int version = 0, method = 0, level = 0;
    UINT expanded = 0, compressed = 0;
    ar >> version >> method >> level >> expanded >> compressed;
    if (expanded > kMaxExpandedSize || !CanInflateTo(compressed, expanded))
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    ar.EnsureAvailable(compressed);
    std::vector<BYTE> data(compressed);
    ar.Read(data.data(), compressed);
    m_nMethod = method;
    m_nLevel = level;
    m_data = std::move(data);
    m_nExpandedSize = expanded;
}
