// The shared bitmap table: texture images of bitmap fills and transparencies,
// held once per file path, counted by the CRefBitmap objects that name them
// and loaded from disk only when first needed.
#pragma once

#include <memory>

#include "platform/framework/PtrArray.h"
#include "platform/framework/String.h"
#include "raster/LockedBitmap.h"

class CBitmapTableEntry : public CObject {
    DECLARE_SERIAL(CBitmapTableEntry)
public:
    CBitmapTableEntry() = default;
    explicit CBitmapTableEntry(const CString& entryPath) : path(entryPath) {}
    ~CBitmapTableEntry() override = default;
    CBitmapTableEntry(const CBitmapTableEntry&) = delete;
    CBitmapTableEntry& operator=(const CBitmapTableEntry&) = delete;

    // True at once when loaded; otherwise loads the file of `path`.
    bool Load();
    void Unload() { bitmap.reset(); }

    // path, refCount, then the image's layer-pixel record. An entry without
    // an image has no stored form (CArchiveException::genericException).
    void Serialize(CArchive& ar) override;

    int refCount = 0;
    std::unique_ptr<LockedBitmap> bitmap;  // a LockedLTB once loaded
    CString path;
};

class CBitmapTable : public CObject {
    DECLARE_SERIAL(CBitmapTable)
public:
    CBitmapTable() = default;
    ~CBitmapTable() override;
    CBitmapTable(const CBitmapTable&) = delete;
    CBitmapTable& operator=(const CBitmapTable&) = delete;

    // Fresh entries with the same paths and copies of the images, counts 0.
    virtual void Assign(const CBitmapTable& other);

    // Index of the first entry with that path, or -1.
    int Find(const CString& path) const;
    void AddRef(const CString& path);
    // The empty path is never released; at count 0 the entry is deleted and
    // its slot left null, so other entries keep their indexes.
    void Release(const CString& path);
    bool LoadEntry(const CString& path);
    void UnloadEntry(const CString& path);
    // The path's image; when there is none, slot 0's image, which may be null.
    LockedBitmap* GetBitmap(const CString& path) const;
    // Deletes every entry and leaves 10 empty slots.
    void RemoveAll();

    INT_PTR GetSize() const { return entries.GetSize(); }
    CBitmapTableEntry* GetAt(INT_PTR index) const { return entries.GetAt(index); }

    // The slots as an object array. Entries without an image are written
    // as null slots; loading replaces every entry.
    void Serialize(CArchive& ar) override;

private:
    CBitmapTableEntry* FindEntry(const CString& path) const;

    CTypedPtrArray<CObArray, CBitmapTableEntry*> entries;  // owned; slots may be null
};

// The one table of the process, created on first use and destroyed at exit.
CBitmapTable& GetBitmapTable();
extern CBitmapTable& theBitmapTable;
