#include "raster/ColourTable.h"

#include "platform/framework/Archive.h"

#include <unordered_set>

IMPLEMENT_SERIAL(CColourTable, CObject, 1)

namespace {

CColourTable* theColourTable = nullptr;

} // namespace

CColourTable* GetColourTable() { return theColourTable; }
void SetColourTable(CColourTable* table) { theColourTable = table; }

CColourTable::~CColourTable()
{
    if (theColourTable == this)
        theColourTable = nullptr;
    RemoveAll();
}

void CColourTable::Assign(const CColourTable& other)
{
    if (&other == this)
        return;
    RemoveAll();
    for (const CRefColour* colour : other.colours)
        Add(CRefColour::CreateCopy(*colour));
}

int CColourTable::Find(const CString& name) const
{
    for (INT_PTR i = 0; i < colours.GetSize(); ++i) {
        if (colours[i]->GetName() == name)
            return int(i);
    }
    return -1;
}

COLORREF CColourTable::GetColourByName(const CString& name) const
{
    const int index = Find(name);
    return index >= 0 ? colours[index]->GetColour() : 0;
}

void CColourTable::RemoveAll()
{
    for (CRefColour* colour : colours)
        delete colour;
    colours.RemoveAll();
}

INT_PTR CColourTable::Add(std::unique_ptr<CRefColour> colour)
{
    const INT_PTR index = colours.Add(colour.get());
    colour.release();
    return index;
}

void CColourTable::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD_PTR(colours.GetSize()));
        for (const CRefColour* colour : colours)
            ar << colour;
        return;
    }
    RemoveAll();
    const DWORD_PTR count = ar.ReadCount();
    ar.EnsureAvailable(count, 2);  // each entry takes at least a tag word
    std::unordered_set<const CRefColour*> seen;
    for (DWORD_PTR i = 0; i < count; ++i) {
        CRefColour* colour = nullptr;
        ar >> colour;  // anything but a CRefColour is a bad class
        // The table owns its entries: a null entry, or a reference back to
        // an entry already read, would leave it with a hole or a pointer it
        // frees twice.
        if (!colour || !seen.insert(colour).second)
            ar.ThrowException(CArchiveException::badIndex);
        colours.Add(colour);
    }
}
