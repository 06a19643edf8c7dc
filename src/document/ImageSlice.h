// Slice cells for web export: each cell of the slice grid carries a link and
// an alternate text. A row of cells is a CImageSliceArray; the grid is a
// CImageSliceMatrix of rows. The document keeps the grid matching its guide
// lines: rows = horizontal guides + 1, cells per row = vertical guides + 1
// (after loading it should check that with IsGrid and reject the file
// otherwise).
#pragma once

#include "Libraries/Collections/KPtrArray.h"
#include "document/OwnedObjectArray.h"
#include "platform/framework/Object.h"
#include "platform/framework/String.h"

class CImageSlice : public CObject {
    DECLARE_SERIAL(CImageSlice)
public:
    static constexpr int nSchema = 11;

    CImageSlice() = default;
    ~CImageSlice() override = default;
    CImageSlice(const CImageSlice&) = delete;
    CImageSlice& operator=(const CImageSlice&) = delete;

    virtual void Copy(const CImageSlice& other);
    // Link + alternate text lengths + 10.
    virtual int GetMemorySize() const;

    CString GetURL() const { return m_strLink; }

    void Serialize(CArchive& ar) override;

    CString m_strLink;
    CString m_strAltText;
};

// One row of cells; the row owns them.
class CImageSliceArray : public COwnedObjectArray<CImageSlice> {
public:
    // A row of that many empty cells.
    explicit CImageSliceArray(int cells = 0);
};

// The slice grid: rows of cells; the matrix owns its rows.
class CImageSliceMatrix : public CKPtrArray<CImageSliceArray> {
public:
    static constexpr int nSchema = 11;

    // rows rows of cells empty cells each.
    CImageSliceMatrix(int rows = 0, int cells = 0);

    // The cell at (row, column); both must be valid.
    CImageSlice* GetCell(int row, int column) const { return GetAt(row)->GetAt(column); }
    // True when there are exactly rows rows of exactly cells cells.
    bool IsGrid(int rows, int cells) const;

    // 4 + the rows' sizes.
    int GetMemorySize() const;
    // Schema, row count, then each row's own record. Loading replaces the
    // grid only when the whole record was read.
    void Serialize(CArchive& ar) override;
};
