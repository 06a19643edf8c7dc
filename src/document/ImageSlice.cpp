/*
 * Builds, measures and serializes the slice grid from the top down: the matrix handles its row
 * count and passes the archive to each row in turn. Loading accepts rows of differing lengths, so
 * IsGrid has to be asked separately whether the result is a proper grid.
 */
#include "document/ImageSlice.h"

#include "document/ReadOwnedObject.h"
#include "platform/common/TCFF.h"

#include <memory>
#include <vector>

IMPLEMENT_SERIAL(CImageSlice, CObject, VERSIONABLE_SCHEMA | CImageSlice::nSchema)

void CImageSlice::Copy(const CImageSlice& other)
{
    m_strLink = other.m_strLink;
    m_strAltText = other.m_strAltText;
}

int CImageSlice::GetMemorySize() const
{
    // A link of 20 characters and a text of 5 count as 20 + 5 + 10 = 35.
    return m_strLink.GetLength() + m_strAltText.GetLength() + 10;
}

void CImageSlice::Serialize(CArchive& ar)
{
    int schema = nSchema;
    TCFF::SerializeSchema(ar, schema);
    if (ar.IsStoring()) {
        ar << m_strLink << m_strAltText;
    } else {
        ar >> m_strLink >> m_strAltText;
    }
}

CImageSliceArray::CImageSliceArray(int cells)
{
    for (int i = 0; i < cells; ++i)
        Add(new CImageSlice);
}

CImageSliceMatrix::CImageSliceMatrix(int rows, int cells)
{
    for (int i = 0; i < rows; ++i)
        Add(new CImageSliceArray(cells));
}

bool CImageSliceMatrix::IsGrid(int rows, int cells) const
{
    if (GetSize() != rows)
        return false;
    // With no rows there is nothing to compare, so an empty matrix matches 0 rows whatever cells
    // is.
    for (int i = 0; i < GetSize(); ++i) {
        if (GetAt(i)->GetSize() != cells)
            return false;
    }
    return true;
}

int CImageSliceMatrix::GetMemorySize() const
{
    int size = 4;
    for (int i = 0; i < GetSize(); ++i)
        size += GetAt(i)->GetMemorySize();
    return size;
}

void CImageSliceMatrix::Serialize(CArchive& ar)
{
    int schema = nSchema;
    TCFF::SerializeSchema(ar, schema);
    if (ar.IsStoring()) {
        ar << int(GetSize());
        for (int i = 0; i < GetSize(); ++i)
            GetAt(i)->Serialize(ar);
        return;
    }

    int count = 0;
    ar >> count;
    // Every row record takes at least its schema and count.
    if (count < 0)
        ar.ThrowException(CArchiveException::genericException);
    // Done before the reserve below, so a count the archive cannot back up never leads to a large
    // allocation.
    ar.EnsureAvailable(ULONGLONG(count), 8);
    // Owns the rows while they are read: if one throws, those already read are freed and the old
    // grid stays.
    std::vector<std::unique_ptr<CImageSliceArray>> rows;
    rows.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        auto row = std::make_unique<CImageSliceArray>();
        row->Serialize(ar);
        rows.push_back(std::move(row));
    }
    // The old rows go only now, when nothing is left to read; release then hands each new row to
    // the matrix.
    DeleteRange(0, int(GetSize()));
    for (auto& row : rows)
        Add(row.release());
}
