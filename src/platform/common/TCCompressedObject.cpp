#include "platform/common/TCCompressedObject.h"

#include <zlib.h>

#include <cstdlib>
#include <memory>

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
    // Work on the archive's own block: undo steps of big layers are
    // compressed while idle, and every extra pass over them shows.
    const size_t rawSize = size_t(file.GetLength());
    const std::unique_ptr<BYTE, decltype(&std::free)> raw(file.Detach(), &std::free);
    if (rawSize > kMaxExpandedSize)
        AfxThrowMemoryException();
    if (!Deflates()) {
        m_data.assign(raw.get(), raw.get() + rawSize);
    } else {
        uLongf size = compressBound(uLong(rawSize));
        const std::unique_ptr<BYTE, decltype(&std::free)> out(static_cast<BYTE*>(std::malloc(size)), &std::free);
        if (!out)
            AfxThrowMemoryException();
        const int zlevel = m_nLevel >= 11 ? 9 : m_nLevel - 2;
        if (compress2(out.get(), &size, raw.get(), uLong(rawSize), zlevel) != Z_OK)
            AfxThrowMemoryException();
        m_data.assign(out.get(), out.get() + size);
    }
    m_nExpandedSize = UINT(rawSize);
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
