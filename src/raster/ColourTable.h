// CColourTable: a list of named colours against which colour references
// are resolved, and the one process-wide table used for that.
#pragma once

#include "platform/framework/PtrArray.h"
#include "raster/RefColour.h"

#include <memory>

class CColourTable : public CObject {
    DECLARE_SERIAL(CColourTable)
public:
    CColourTable() = default;
    ~CColourTable() override;
    CColourTable(const CColourTable&) = delete;
    CColourTable& operator=(const CColourTable&) = delete;

    // A copy of every entry of other, in order.
    virtual void Assign(const CColourTable& other);

    // The first entry with that name (names compare byte for byte), or -1.
    int Find(const CString& name) const;
    // The entry's colour, or black when there is none.
    COLORREF GetColourByName(const CString& name) const;
    void RemoveAll();

    // Appends a colour; the table owns it. Returns its index.
    INT_PTR Add(std::unique_ptr<CRefColour> colour);
    INT_PTR GetSize() const { return colours.GetSize(); }
    CRefColour* GetAt(INT_PTR index) const { return colours.GetAt(index); }

    // The entry count, then each entry as an object of class CRefColour.
    // Loading replaces every entry.
    void Serialize(CArchive& ar) override;

private:
    CTypedPtrArray<CObArray, CRefColour*> colours;  // owned
};

// The table that colour references resolve against; none is installed
// unless a caller sets one. The table stays the caller's.
CColourTable* GetColourTable();
void SetColourTable(CColourTable* table);
