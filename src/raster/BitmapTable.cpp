/*
 * Keeps path-named entries in an array of slots, where a lookup is a linear search that skips null
 * slots. AddRef creates an entry without an image, LoadEntry reads the file into it, and Release
 * deletes it once its count runs out. GetBitmap never loads, so a caller needs AddRef and then a
 * successful LoadEntry before it gets the image of its own path. Serialize and Assign both rebuild
 * the slots in place, keeping each surviving entry at its index.
 */
#include "raster/BitmapTable.h"

#include "platform/framework/Archive.h"
#include "raster/LockedLTB.h"

#include <unordered_set>

IMPLEMENT_SERIAL(CBitmapTableEntry, CObject, 1)
IMPLEMENT_SERIAL(CBitmapTable, CObject, 1)

namespace {

// Creation values of texture images: channel order 1, top-down view.
std::unique_ptr<LockedLTB> NewTextureImage()
{
    return std::make_unique<LockedLTB>(1, 2);
}

} // namespace

CBitmapTable& GetBitmapTable()
{
    static CBitmapTable table;
    return table;
}

// Bound during static initialisation, so initialisers in other source files should call
// GetBitmapTable() instead: this reference may not be set yet.
CBitmapTable& theBitmapTable = GetBitmapTable();

bool CBitmapTableEntry::Load()
{
    if (bitmap)
        return true;
    // Filled through a local, so a failed read leaves `bitmap` null and a later call tries again.
    std::unique_ptr<LockedLTB> image = NewTextureImage();
    if (!image->LoadFromFile(path.GetString()))
        return false;
    bitmap = std::move(image);
    return true;
}

void CBitmapTableEntry::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Checked before anything is written, so a refused entry leaves no partial record.
        if (!bitmap)
            ar.ThrowException(CArchiveException::genericException);
        ar << path;
        ar << refCount;
        bitmap->Serialize(ar);
        return;
    }
    ar >> path;
    ar >> refCount;
    bitmap.reset();
    std::unique_ptr<LockedLTB> image = NewTextureImage();
    image->Serialize(ar);
    bitmap = std::move(image);
}

CBitmapTable::~CBitmapTable()
{
    for (CBitmapTableEntry* entry : entries)
        delete entry;
}

void CBitmapTable::Assign(const CBitmapTable& other)
{
    // Without this, RemoveAll would delete the very entries about to be copied.
    if (&other == this)
        return;
    RemoveAll();
    entries.SetSize(other.entries.GetSize());
    for (INT_PTR i = 0; i < other.entries.GetSize(); ++i) {
        const CBitmapTableEntry* source = other.entries[i];
        if (!source)
            continue;
        auto entry = std::make_unique<CBitmapTableEntry>(source->path);
        if (source->bitmap)
            entry->bitmap = source->bitmap->Duplicate();
        // Ownership passes to the slot only once Duplicate has succeeded; if it throws, the
        // unique_ptr frees the new entry.
        entries[i] = entry.release();
    }
}

int CBitmapTable::Find(const CString& path) const
{
    for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
        if (entries[i] && entries[i]->path == path)
            return int(i);
    }
    return -1;
}

CBitmapTableEntry* CBitmapTable::FindEntry(const CString& path) const
{
    const int index = Find(path);
    return index >= 0 ? entries[index] : nullptr;
}

void CBitmapTable::AddRef(const CString& path)
{
    if (CBitmapTableEntry* entry = FindEntry(path)) {
        ++entry->refCount;
        return;
    }
    auto entry = std::make_unique<CBitmapTableEntry>(path);
    entry->refCount = 1;
    // Appends rather than reusing null slots: after RemoveAll leaves 10, the next new path lands
    // at index 10. Releasing the pointer only afterwards avoids a leak if growing the array
    // throws.
    entries.Add(entry.get());
    entry.release();
}

void CBitmapTable::Release(const CString& path)
{
    if (path.IsEmpty())
        return;
    const int index = Find(path);
    if (index < 0)
        return;
    CBitmapTableEntry* entry = entries[index];
    // A count read from an archive may start at 0: never let it go below.
    if (--entry->refCount <= 0) {
        entries[index] = nullptr;
        delete entry;
    }
}

bool CBitmapTable::LoadEntry(const CString& path)
{
    CBitmapTableEntry* entry = FindEntry(path);
    return entry && entry->Load();
}

void CBitmapTable::UnloadEntry(const CString& path)
{
    if (CBitmapTableEntry* entry = FindEntry(path))
        entry->Unload();
}

LockedBitmap* CBitmapTable::GetBitmap(const CString& path) const
{
    if (const CBitmapTableEntry* entry = FindEntry(path); entry && entry->bitmap)
        return entry->bitmap.get();
    if (entries.GetSize() > 0 && entries[0])
        return entries[0]->bitmap.get();
    return nullptr;
}

void CBitmapTable::RemoveAll()
{
    for (CBitmapTableEntry*& entry : entries) {
        delete entry;
        entry = nullptr;
    }
    entries.SetSize(10, 10);
}

void CBitmapTable::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        // Null slots count too, so indexes survive a round trip. Entries without an image come
        // back as null, losing their path and count.
        ar.WriteCount(DWORD_PTR(entries.GetSize()));
        for (const CBitmapTableEntry* entry : entries)
            ar << static_cast<const CObject*>(entry && entry->bitmap ? entry : nullptr);
        return;
    }
    for (CBitmapTableEntry*& entry : entries) {
        delete entry;
        entry = nullptr;
    }
    entries.RemoveAll();
    const DWORD_PTR count = ar.ReadCount();
    ar.EnsureAvailable(count, 2);  // each slot takes at least a tag word
    entries.SetSize(INT_PTR(count));
    for (DWORD_PTR i = 0; i < count; ++i) {
        // A back-reference (at most a 6-byte tag) would give the entry two
        // slots and so two deletes; a new entry takes far more bytes.
        const ULONGLONG before = ar.GetBytesLeft();
        CBitmapTableEntry* entry = nullptr;
        ar >> entry;
        // Thrown before the slot is set, so a repeated entry stays owned by its earlier slot
        // alone.
        if (entry && before - ar.GetBytesLeft() <= 6)
            ar.ThrowException(CArchiveException::badIndex);
        entries[INT_PTR(i)] = entry;
    }
}
