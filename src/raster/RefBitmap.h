// CRefBitmap: how a bitmap fill or transparency names its texture. It holds
// only the image's file path and keeps the shared bitmap table's reference
// count right for its whole life.
#pragma once

#include "platform/framework/Object.h"
#include "platform/framework/String.h"

class LockedBitmap;

class CRefBitmap : public CObject {
    DECLARE_SERIAL(CRefBitmap)
public:
    CRefBitmap();
    CRefBitmap(const CRefBitmap& other);
    CRefBitmap& operator=(const CRefBitmap& other);
    ~CRefBitmap() override;

    // Moves this reference to other's path (release first, then add: the
    // only holder of a path assigned to itself loses the loaded image).
    virtual void Assign(const CRefBitmap& other);
    // Same path, byte for byte.
    virtual bool IsEqual(const CRefBitmap& other) const;

    // Loads the image into the table. Always true: a file that cannot be
    // loaded drops this reference and leaves the path empty.
    bool Load();
    // Frees the loaded pixels; the entry and its count stay.
    void Unload();
    // The loaded image, the table's fallback, or null.
    LockedBitmap* GetBitmap() const;

    // The path as an archive string; loading moves the reference.
    void Serialize(CArchive& ar) override;

    const CString& GetPath() const { return path; }
    // Names another file (moves the reference as Assign does).
    void SetPath(const CString& newPath);

private:
    CString path;
};
