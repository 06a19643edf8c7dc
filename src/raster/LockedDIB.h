// LockedDIB: a locked bitmap over a packed device-independent bitmap
// (header, palette, rows) in one block, as painting and printing take it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "raster/LockedBitmap.h"

class LockedDIB : public LockedBitmap {
    DECLARE_DYNCREATE(LockedDIB)
public:
    // Where the block came from.
    enum Storage { kNone = 0, kLoaded = 2, kCreated = 3 };

    LockedDIB() = default;
    ~LockedDIB() override;

    void Serialize(CArchive&) override {}

    // A BMP file: 8 bits with a full palette, or 24 bits.
    bool LoadFromFile(LPCTSTR path) override;
    // 8, 24 or 32 bits; 8-bit DIBs get a palette from white (0) to black (255).
    bool Create(int width, int height, int bitsPerPixel, bool fill) override;
    // Reads the packed DIB resource ":/BITMAP/<id>" of the program's resources.
    bool LoadFromResource(HANDLE instance, UINT id) override;
    std::unique_ptr<LockedBitmap> Duplicate() const override;
    void PaintStretched(LockedPaintTarget* dc, int x, int y, int width, int height, int srcX, int srcY,
                        int srcWidth, int srcHeight) override;
    void Paint(LockedPaintTarget* dc, int x, int y, int width, int height, int srcX, int srcY) override;
    int GetWidth() const override;
    int GetHeight() const override;
    int GetXResolution() const override;
    int GetYResolution() const override;

    void FreeStorage();
    void FlipVertical();
    // A new 8-bit plate of one ink (0 cyan, 1 magenta, 2 yellow, 3 black)
    // from this 24-bit image; white gives 0. The table answers a colour
    // 0x00BBGGRR with the four inks packed from bit 24 down.
    template <class Table>
    std::unique_ptr<LockedDIB> ExtractSeparation(int ink, Table& table) const
    {
        return ExtractSeparationWith(ink, [&table](uint32_t colour) { return uint32_t(table.Lookup(colour)); });
    }
    std::unique_ptr<LockedDIB> ExtractSeparationWith(int ink, const std::function<uint32_t(uint32_t)>& lookup) const;

    int32_t storage = kNone;
    uint8_t* loadedBlock = nullptr;
    int32_t loadedSize = 0;
    BITMAPINFO* bitmapInfo = nullptr;
    BITMAPINFOHEADER* header = nullptr;
    uint8_t* createdBlock = nullptr;

private:
    // Adopts a packed DIB block of `size` bytes; false when it is not a DIB
    // this class reads (8 bits with 256 palette entries, or 24 bits).
    bool AdoptPackedDib(std::unique_ptr<uint8_t[]> block, size_t size, int channelOrderFor8);

    std::unique_ptr<uint8_t[]> block_;
};
