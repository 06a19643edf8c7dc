// An object kept as its archived bytes, compressed: undo steps shrink their
// events this way while idle and expand them again when they are applied.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/framework/Object.h"
#include "platform/framework/WinTypes.h"

class TCCompressedObject : public CObject {
    DECLARE_SERIAL(TCCompressedObject)
public:
    // Methods: 1 keeps the bytes as they are, 2 and 3 deflate. Levels 3 to 11
    // are the deflate levels 1 to 9 (2 and below store plainly).
    enum { methodNone = 1, methodZLib = 3 };

    TCCompressedObject(int method = methodZLib, int level = 8);
    ~TCCompressedObject() override;

    // Archives the object (as an object record, with `document` as the
    // archive's document) and keeps the bytes compressed. Throws on failure.
    void Compress(const CObject* object, CObject* document);
    // A new copy of the object, or null when nothing is held. Damaged bytes
    // throw a CArchiveException.
    CObject* Expand(CObject* document) const;

    bool IsEmpty() const { return m_nExpandedSize == 0; }
    int GetMethod() const { return m_nMethod; }
    int GetLevel() const { return m_nLevel; }
    UINT GetCompressedSize() const { return UINT(m_data.size()); }
    UINT GetExpandedSize() const { return m_nExpandedSize; }

    // Stored: version, method, level, expanded size, compressed size, bytes.
    void Serialize(CArchive& ar) override;

    // Largest object held (its archived bytes).
    static constexpr UINT kMaxExpandedSize = 0x7FFFFFFFu;

    // Deflate cannot expand more than about 1032 to 1: a larger stated size
    // comes from damaged bytes and must not be allocated.
    static constexpr bool CanInflateTo(uint64_t compressedSize, uint64_t expandedSize)
    {
        return expandedSize <= (compressedSize + 64) * 1032;
    }

private:
    bool Deflates() const;

    int m_nMethod;
    int m_nLevel;
    UINT m_nExpandedSize = 0;
    std::vector<BYTE> m_data;
};
