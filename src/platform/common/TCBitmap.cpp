/*
 * Holds one kit bitmap and turns it into a compact archive record and back. Where the kit cannot
 * create or copy a bitmap, the constructors leave it empty, so callers test IsEmpty instead of
 * catching an error. SerializePixels works on any KitBitmap: storing converts the rows to 32-bit
 * BGR and deflates them as one block, and loading checks the stated sizes before it allocates and
 * inflates.
 */
#include "platform/common/TCBitmap.h"
#include "platform/common/TCCompressedObject.h"

#include <zlib.h>

#include <vector>

#include "platform/framework/Archive.h"

IMPLEMENT_SERIAL(TCBitmap, CObject, 1)

TCBitmap::TCBitmap(int width, int height, int colourOrder, int viewPerspective)
{
    if (KitCreateBitmap(m_bitmap, width, height, 32, colourOrder, viewPerspective) != KIT_SUCCESS)
        KitFreeBitmap(m_bitmap);
}

TCBitmap::TCBitmap(const KitBitmap& bitmap)
{
    if (!bitmap.IsEmpty() && KitCopyBitmap(m_bitmap, bitmap) != KIT_SUCCESS)
        KitFreeBitmap(m_bitmap);
}

TCBitmap::TCBitmap(KitBitmap&& bitmap) : m_bitmap(std::move(bitmap)) {}

TCBitmap::~TCBitmap() { KitFreeBitmap(m_bitmap); }

std::unique_ptr<TCBitmap> TCBitmap::Clone() const { return std::make_unique<TCBitmap>(m_bitmap); }

void TCBitmap::Serialize(CArchive& ar) { SerializePixels(ar, m_bitmap); }

void TCBitmap::SerializePixels(CArchive& ar, KitBitmap& bitmap)
{
    if (ar.IsStoring()) {
        const int width = bitmap.IsEmpty() ? 0 : bitmap.width;
        const int height = bitmap.IsEmpty() ? 0 : bitmap.height;
        const size_t rowBytes = size_t(width) * 4;
        std::vector<BYTE> raw(rowBytes * size_t(height));
        for (int y = 0; y < height; ++y) {
            if (KitConvertBuffer(raw.data() + rowBytes * size_t(y), 32, KIT_ORDER_BGR, {}, bitmap.Row(y),
                                 bitmap.bitsPerPixel, bitmap.colourOrder, bitmap.palette, width) != KIT_SUCCESS)
                AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
        }
        // compressBound gives the worst case as room; compress2 then sets packedSize to the bytes
        // really used, and only those are written.
        uLongf packedSize = compressBound(uLong(raw.size()));
        std::vector<BYTE> packed(packedSize);
        if (!raw.empty() && compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 6) != Z_OK)
            AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
        // compress2 was skipped, so packedSize still holds the bound and must become the 0 that
        // loading takes for an empty bitmap.
        if (raw.empty())
            packedSize = 0;
        ar << width << height << UINT(packedSize);
        ar.Write(packed.data(), UINT(packedSize));
        return;
    }

    int width = 0, height = 0;
    UINT packedSize = 0;
    ar >> width >> height >> packedSize;
    // Freed before the checks, so a record rejected below leaves the bitmap empty, not with its
    // former pixels.
    KitFreeBitmap(bitmap);
    if (width == 0 && height == 0 && packedSize == 0)
        return;
    if (KitCheckDimensions(width, height, 32) != KIT_SUCCESS)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    ar.EnsureAvailable(packedSize);
    // Stops a small record from claiming a huge picture before pixel memory is allocated: 100
    // packed bytes may state at most 164 * 1032 = 169248 bytes.
    if (!TCCompressedObject::CanInflateTo(packedSize, uint64_t(width) * uint64_t(height) * 4))
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    std::vector<BYTE> packed(packedSize);
    ar.Read(packed.data(), packedSize);
    KitBitmap result;
    if (KitCreateBitmap(result, width, height, 32, KIT_ORDER_BGR, KIT_TOP_DOWN) != KIT_SUCCESS)
        AfxThrowMemoryException();
    // 32-bit rows have no padding, so the pixels are one block.
    uLongf size = uLongf(result.ByteSize());
    // A valid stream that is too short still returns Z_OK with a smaller size, hence the second
    // test.
    if (uncompress(result.pixels, &size, packed.data(), packedSize) != Z_OK || size != result.ByteSize())
        AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
    bitmap = std::move(result);
}
