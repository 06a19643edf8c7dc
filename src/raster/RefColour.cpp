/*
 * Resolves a colour that either holds its own value or names an entry of the installed colour
 * table, which may in turn name another. GetColour and RefersTo both walk that chain afresh on
 * each call, so a change in the table shows up at the next query. Unlink ends the dependence by
 * storing the resolved value. ApplyTint does the lightening and darkening for each level.
 */
#include "raster/RefColour.h"

#include "platform/framework/Archive.h"
#include "raster/ColourTable.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <vector>

IMPLEMENT_SERIAL(CRefColour, CObject, 0)

CRefColour::CRefColour(int kind) : value(kind == 1 ? 0xFFFFFFu : 0u) {}

CRefColour::CRefColour(COLORREF value, const CString& name) : name(name), value(value) {}

CRefColour::CRefColour(const CRefColour& other) : CObject() { Assign(other); }

CRefColour& CRefColour::operator=(const CRefColour& other)
{
    Assign(other);
    return *this;
}

std::unique_ptr<CRefColour> CRefColour::CreateCopy(const CRefColour& source)
{
    return std::make_unique<CRefColour>(source);
}

void CRefColour::Assign(const CRefColour& other)
{
    if (&other == this)
        return;
    name = other.name;
    refName = other.refName;
    value = other.value;
    tint = other.tint;
}

bool CRefColour::IsEqual(const CRefColour& other) const
{
    return name == other.name && refName == other.refName && value == other.value && tint == other.tint;
}

COLORREF CRefColour::GetColour() const
{
    // Without a reference the tint is not applied.
    if (refName.IsEmpty())
        return value;
    // Walk the chain of references, remembering each level's tint, then
    // apply the tints from the bottom up. Each table entry is entered at
    // most once, so a chain that loops (possible in stored tables) ends as
    // an unknown name: black.
    std::vector<int> tints{tint};
    COLORREF base = 0;
    const CColourTable* table = GetColourTable();
    std::unordered_set<int> visited;
    const CRefColour* current = this;
    while (table) {
        const int index = table->Find(current->refName);
        if (index < 0 || !visited.insert(index).second)
            break;
        current = table->GetAt(index);
        if (current->refName.IsEmpty()) {
            base = current->value;
            break;
        }
        tints.push_back(current->tint);
    }
    // The last tint belongs to the level nearest the base. For a base channel of 200, a middle
    // colour with tint -50 gives 100, then this colour's tint 50 gives 255 - 155 * 50 / 100 = 178.
    // After a failed lookup the tints still act on black, so a lone tint of 20 yields 51.
    for (auto it = tints.rbegin(); it != tints.rend(); ++it)
        base = ApplyTint(base, *it);
    return base;
}

bool CRefColour::RefersTo(const CString& otherName) const
{
    if (otherName == name)
        return true;
    const CColourTable* table = GetColourTable();
    std::unordered_set<int> visited;
    const CRefColour* current = this;
    while (!current->refName.IsEmpty()) {
        // Compared before the lookup, so a reference counts even when the table has no such entry.
        if (current->refName == otherName)
            return true;
        const int index = table ? table->Find(current->refName) : -1;
        if (index < 0 || !visited.insert(index).second)
            return false;
        current = table->GetAt(index);
    }
    return false;
}

void CRefColour::Unlink()
{
    // Must come first, since GetColour still needs the reference and the tint cleared below.
    value = GetColour();
    tint = 0;
    name.Empty();
    refName.Empty();
}

void CRefColour::Rename(const CString& oldName, const CString& newName)
{
    if (refName == oldName)
        refName = newName;
    if (name == oldName)
        name = newName;
}

void CRefColour::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << name << refName;
        ar << DWORD(value) << tint;
    } else {
        // Read as the same types and in the same order as they are stored; changing either side
        // alone breaks existing archives.
        DWORD storedValue = 0;
        int storedTint = 0;
        ar >> name >> refName;
        ar >> storedValue >> storedTint;
        value = storedValue;
        tint = storedTint;
    }
}

COLORREF ApplyTint(COLORREF colour, int tint)
{
    if (tint == 0)
        return colour;
    // In 64 bits: a tint read from a file may lie far outside -100..100.
    const int64_t t = tint;
    // A negative tint scales the channel towards 0, a positive one shrinks its distance to 255.
    // Channel 200 becomes 200 * 75 / 100 = 150 at -25 and 255 - 55 * 75 / 100 = 214 at 25. Tints
    // beyond 100 either way overshoot and are clamped, which also keeps each channel within its
    // byte when packed.
    auto channel = [t](int64_t c) -> COLORREF {
        const int64_t result = t < 0 ? c * (t + 100) / 100 : 255 - (255 - c) * (100 - t) / 100;
        return COLORREF(std::clamp<int64_t>(result, 0, 255));
    };
    return channel(GetBValue(colour)) << 16 | channel(GetGValue(colour)) << 8 | channel(GetRValue(colour));
}
