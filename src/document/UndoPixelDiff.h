// CUndoPixelDiff: the XOR of a layer's bitmaps before and after a change,
// kept only where it is not zero. Each plane is cut into tiles of rows and
// row bytes; a tile is held only when some byte of it changed, so a brush
// stroke on a large picture costs the tiles it touched, not the picture.
// Applying the difference to either state gives the other. Tiles of equal
// content share one block of bytes: a change that does the same to every
// pixel (an invert) costs one tile, in memory and when compressed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CArchive;
class LockedLTB;

class CUndoPixelPlane {
public:
    // Tile size: rows, and bytes of a row.
    static constexpr int kTileRows = 64;
    static constexpr int kTileBytes = 256;

    // The difference between two bitmaps of the same layout (Matches);
    // false when they do not share one.
    bool Build(const LockedLTB& before, const LockedLTB& after);
    // True when BuildInPlace can run on the bitmap: 32-bit rows without
    // padding.
    static bool CanBuildInPlace(const LockedLTB& bitmap);
    // Runs change over the bitmap a tile at a time and keeps what it
    // changed: one pass over the pixels, its bands on several cores (change
    // is called for disjoint pieces at once). *transparent tells whether a
    // changed pixel is left fully transparent (KeepTransparent is due).
    void BuildInPlace(LockedLTB& bitmap, const std::function<void(uint8_t*, size_t)>& change, bool* transparent);
    // No change, on the bitmap's layout.
    void BuildUnchanged(const LockedLTB& bitmap);
    // True when the bitmap has the layout the difference was taken on.
    bool Matches(const LockedLTB& bitmap) const;
    bool SameLayout(const CUndoPixelPlane& other) const
    {
        return m_nWidth == other.m_nWidth && m_nHeight == other.m_nHeight && m_nBitsPerPixel == other.m_nBitsPerPixel &&
               m_nByteSize == other.m_nByteSize && m_nRows == other.m_nRows && m_nRowBytes == other.m_nRowBytes;
    }
    // bitmap ^= difference; the layout must match.
    void XorInto(LockedLTB& bitmap) const;
    // Of the pixels a 32-bit difference (or the mask's) changes, those the
    // state leaves fully transparent, kept whole in tiles of the image's
    // layout (others in them marked by a non-zero alpha). Making another
    // layer current cuts a layer to its visible pixels and grows it back
    // with fresh ones, so the colours under these may be gone when the
    // difference is applied. False when there are none.
    bool KeepTransparent(const CUndoPixelPlane& difference, const CUndoPixelPlane* maskDifference,
                         const LockedLTB& state);
    // Writes the kept pixels back; the layout must match.
    void PutTransparent(LockedLTB& bitmap) const;
    // Bytes held by the tiles, each shared block counted once.
    int64_t GetDataSize() const;
    int GetTileCount() const { return int(m_tiles.size()); }

    // A tile whose bytes an earlier tile holds is written as that tile's
    // number.
    void Write(CArchive& ar) const;
    // Throws on data that cannot be a plane.
    void Read(CArchive& ar);

private:
    struct Tile {
        int x = 0;  // first byte of the row
        int y = 0;  // first row
        int width = 0;  // bytes
        int height = 0;  // rows
        std::shared_ptr<uint8_t[]> data;
    };
    // Lets the tile share the bytes of an earlier tile of the same content
    // (the last distinct one of its size is the candidate).
    void ShareEqual(size_t index);
    // The last distinct tile of the size whose bytes equal these, or null.
    const Tile* FindEqual(int width, int height, const uint8_t* bytes) const;
    // The plane takes the bitmap's size and row layout.
    void SetLayout(const LockedLTB& bitmap);

    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nBitsPerPixel = 0;
    int64_t m_nByteSize = 0;
    // The bytes are seen as m_nRows rows of m_nRowBytes.
    int m_nRows = 0;
    int64_t m_nRowBytes = 0;
    std::vector<Tile> m_tiles;
    // Per tile size (width, height): the last tile that kept its own bytes.
    std::vector<std::pair<std::pair<int, int>, size_t>> m_lastDistinct;
};

class CUndoPixelDiff {
public:
    // The difference of image and mask; false when either plane's layouts
    // differ (the mask present in one state only among them).
    bool Build(const LockedLTB* beforeImage, const LockedLTB* beforeMask, const LockedLTB* afterImage,
               const LockedLTB* afterMask);
    // Changes the image in place and keeps the difference (the mask stays
    // as it is); false, with nothing changed, when the image cannot be
    // built in place.
    bool BuildInPlace(LockedLTB* image, const LockedLTB* mask,
                      const std::function<void(uint8_t*, size_t)>& change);
    bool Matches(const LockedLTB* image, const LockedLTB* mask) const;
    void XorInto(LockedLTB* image, LockedLTB* mask) const;
    // Keeps the changed pixels (image or mask) that the state leaves fully
    // transparent, with their colours (CUndoPixelPlane::KeepTransparent).
    void KeepTransparent(const LockedLTB* image);
    // XorInto, after putting those pixels back as they were kept: the image
    // then goes to the other state whatever a canvas change did to the
    // colours under its transparent pixels.
    void Restore(LockedLTB* image, LockedLTB* mask) const;
    int64_t GetDataSize() const;

    void Write(CArchive& ar) const;
    // withTransparent: the record holds the kept transparent pixels.
    void Read(CArchive& ar, bool withTransparent);

private:
    CUndoPixelPlane m_image;
    CUndoPixelPlane m_mask;
    bool m_bMask = false;
    CUndoPixelPlane m_transparent;
    bool m_bTransparent = false;
};
