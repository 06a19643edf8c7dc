// CUndoPixelDiff: the XOR of a layer's bitmaps before and after a change,
// kept only where it is not zero. Each plane is cut into tiles of rows and
// row bytes; a tile is held only when some byte of it changed, so a brush
// stroke on a large picture costs the tiles it touched, not the picture.
// Applying the difference to either state gives the other.
#pragma once

#include <cstdint>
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
    // True when the bitmap has the layout the difference was taken on.
    bool Matches(const LockedLTB& bitmap) const;
    // bitmap ^= difference; the layout must match.
    void XorInto(LockedLTB& bitmap) const;
    // Bytes held by the tiles.
    int64_t GetDataSize() const;
    int GetTileCount() const { return int(m_tiles.size()); }

    void Write(CArchive& ar) const;
    // Throws on data that cannot be a plane.
    void Read(CArchive& ar);

private:
    struct Tile {
        int x = 0;  // first byte of the row
        int y = 0;  // first row
        int width = 0;  // bytes
        int height = 0;  // rows
        std::unique_ptr<uint8_t[]> data;
    };

    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nBitsPerPixel = 0;
    int64_t m_nByteSize = 0;
    // The bytes are seen as m_nRows rows of m_nRowBytes.
    int m_nRows = 0;
    int64_t m_nRowBytes = 0;
    std::vector<Tile> m_tiles;
};

class CUndoPixelDiff {
public:
    // The difference of image and mask; false when either plane's layouts
    // differ (the mask present in one state only among them).
    bool Build(const LockedLTB* beforeImage, const LockedLTB* beforeMask, const LockedLTB* afterImage,
               const LockedLTB* afterMask);
    bool Matches(const LockedLTB* image, const LockedLTB* mask) const;
    void XorInto(LockedLTB* image, LockedLTB* mask) const;
    int64_t GetDataSize() const;

    void Write(CArchive& ar) const;
    void Read(CArchive& ar);

private:
    CUndoPixelPlane m_image;
    CUndoPixelPlane m_mask;
    bool m_bMask = false;
};
