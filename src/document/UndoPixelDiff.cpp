/*
 * Stores the difference between two states of a bitmap as XOR tiles, so the same bytes lead from
 * either state to the other. A CUndoPixelPlane covers one bitmap and is filled from two bitmaps,
 * while a change runs, or from an archive; CUndoPixelDiff joins an image plane, an optional mask
 * plane and a plane of raw pixels that the new state leaves transparent. Tiles with equal bytes
 * share one block, found through m_lastDistinct, which serves only during a build. KeepTransparent
 * must see the image in its new state, and Matches should pass before XorInto or Restore, which
 * check nothing themselves.
 */
#include "document/UndoPixelDiff.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/common/TCCompressedObject.h"
#include "platform/framework/Archive.h"
#include "raster/LockedLTB.h"

namespace {

// target = a ^ b over count bytes, eight at a time.
void XorCopy(uint8_t* target, const uint8_t* a, const uint8_t* b, size_t count)
{
    size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        // Both inputs are loaded before the store, so target may be the same buffer as a. The
        // memcpy calls also allow addresses that are not aligned for uint64_t.
        uint64_t x[4], y[4];
        std::memcpy(x, a + i, 32);
        std::memcpy(y, b + i, 32);
        for (int k = 0; k < 4; ++k)
            x[k] ^= y[k];
        std::memcpy(target + i, x, 32);
    }
    // Takes what is left of a count that is no multiple of 32: for 70 bytes the loop above does 64
    // and this one the last 6.
    for (; i < count; ++i)
        target[i] = uint8_t(a[i] ^ b[i]);
}

void XorInPlace(uint8_t* target, const uint8_t* source, size_t count)
{
    XorCopy(target, target, source, count);
}

}  // namespace

// Tests that a bitmap has pixels and the exact geometry the tiles were cut for. XorInto and
// PutTransparent compute addresses from the stored row size without looking at the bitmap's own,
// so a mismatch there would write to wrong places.
bool CUndoPixelPlane::Matches(const LockedLTB& bitmap) const
{
    return bitmap.pixels && bitmap.GetWidth() == m_nWidth && bitmap.GetHeight() == m_nHeight &&
           bitmap.surface.bitsPerPixel == m_nBitsPerPixel && int64_t(bitmap.GetByteSize()) == m_nByteSize;
}

// Lets a finished tile take over the block of the last distinct tile of its size when the bytes
// are equal; otherwise the tile becomes that last one. Only one candidate per size is compared,
// which keeps the cost to one memcmp: contents A, A, B, A end up as three blocks, since the last A
// meets B.
void CUndoPixelPlane::ShareEqual(size_t index)
{
    Tile& tile = m_tiles[index];
    const std::pair<int, int> size(tile.width, tile.height);
    auto it = std::find_if(m_lastDistinct.begin(), m_lastDistinct.end(),
                           [&](const auto& entry) { return entry.first == size; });
    if (it != m_lastDistinct.end()) {
        const Tile& other = m_tiles[it->second];
        if (std::memcmp(other.data.get(), tile.data.get(), size_t(tile.width) * size_t(tile.height)) == 0) {
            // Dropping the tile's own block frees it at once if nothing else holds it.
            tile.data = other.data;
            return;
        }
        it->second = index;
    } else {
        m_lastDistinct.emplace_back(size, index);
    }
}

// Empties the plane and takes the bitmap's geometry. 40000 bytes at height 100 become 100 rows of
// 400 bytes; 10 bytes at height 3 do not divide evenly and become one row of 10. The height test
// comes first because it guards the division.
void CUndoPixelPlane::SetLayout(const LockedLTB& bitmap)
{
    m_tiles.clear();
    m_lastDistinct.clear();
    m_nWidth = bitmap.GetWidth();
    m_nHeight = bitmap.GetHeight();
    m_nBitsPerPixel = bitmap.surface.bitsPerPixel;
    m_nByteSize = bitmap.GetByteSize();
    // Rows as the bitmap stores them; any other layout is one long row.
    if (m_nHeight > 0 && m_nByteSize % m_nHeight == 0) {
        m_nRows = m_nHeight;
        m_nRowBytes = m_nByteSize / m_nHeight;
    } else {
        m_nRows = 1;
        m_nRowBytes = m_nByteSize;
    }
}

// Same comparison as ShareEqual for bytes that are not in m_tiles yet. The result points into
// m_tiles, so it is valid only until the next push_back.
const CUndoPixelPlane::Tile* CUndoPixelPlane::FindEqual(int width, int height, const uint8_t* bytes) const
{
    const std::pair<int, int> size(width, height);
    for (const auto& entry : m_lastDistinct)
        if (entry.first == size) {
            const Tile& other = m_tiles[entry.second];
            return std::memcmp(other.data.get(), bytes, size_t(width) * size_t(height)) == 0 ? &other : nullptr;
        }
    return nullptr;
}

// Accepts only 32-bit bitmaps without padding between rows: 100 by 50 pixels must be exactly 20000
// bytes. BuildInPlace relies on this when it walks rows in steps of 4 bytes.
bool CUndoPixelPlane::CanBuildInPlace(const LockedLTB& bitmap)
{
    return bitmap.pixels && bitmap.surface.bitsPerPixel == 32 && bitmap.GetWidth() > 0 && bitmap.GetHeight() > 0 &&
           int64_t(bitmap.GetByteSize()) == int64_t(bitmap.GetWidth()) * bitmap.GetHeight() * 4;
}

// Applies change to the whole bitmap and records the difference on the way, without a second copy
// of the bitmap. change gets one tile row at a time, in no fixed order between bands and possibly
// from several threads at once, so it must not depend on order or shared state, and must not throw
// out of the parallel loop.
void CUndoPixelPlane::BuildInPlace(LockedLTB& bitmap, const std::function<void(uint8_t*, size_t)>& change,
                                   bool* transparent)
{
    SetLayout(bitmap);
    *transparent = false;
    // Rounds up, so a row one pixel longer than kTileBytes gets a second column that is 4 bytes
    // wide.
    const int columns = int((m_nRowBytes + kTileBytes - 1) / kTileBytes);
    const int bands = (m_nRows + kTileRows - 1) / kTileRows;
    // Bands are independent: each goes to a core with its own tiles, equal
    // tiles within it sharing their bytes; the bands' tiles are then joined
    // in order, sharing across bands as well.
    struct Band {
        std::vector<Tile> tiles;
        bool transparent = false;
        bool failed = false;
    };
    std::vector<Band> done(static_cast<size_t>(bands));
#pragma omp parallel for schedule(dynamic) if (bands >= 2)
    for (int b = 0; b < bands; ++b) {
        Band& out = done[size_t(b)];
        const int band = b * kTileRows;
        const int bandRows = std::min(kTileRows, m_nRows - band);
        // One tile's bytes before, then its difference: it stays in the cache.
        std::vector<uint8_t> scratch;
        // Per tile size: the band's last tile that kept its own bytes.
        std::vector<std::pair<std::pair<int, int>, size_t>> last;
        // Everything but the tiles' bytes is had before the band changes,
        // and nothing may leave a core's share of the loop.
        try {
            scratch.resize(size_t(kTileBytes) * kTileRows);
            last.reserve(size_t(columns));
            out.tiles.reserve(size_t(columns));
        } catch (const std::bad_alloc&) {
            out.failed = true;
        }
        for (int c = 0; c < columns; ++c) {
            const int x = c * kTileBytes;
            const int width = int(std::min<int64_t>(kTileBytes, m_nRowBytes - x));
            bool changed = false;
            for (int r = 0; r < bandRows; ++r) {
                uint8_t* pixels = bitmap.pixels + int64_t(band + r) * m_nRowBytes + x;
                if (out.failed) {
                    // After a failure the band still changes every remaining pixel but records
                    // nothing, so the bitmap never ends up half changed.
                    change(pixels, size_t(width));
                    continue;
                }
                // Rows are packed by the tile's own width, not by kTileBytes, so a narrow last
                // column also forms one gapless block that can be compared and copied whole.
                uint8_t* kept = scratch.data() + size_t(r) * size_t(width);
                std::memcpy(kept, pixels, size_t(width));
                change(pixels, size_t(width));
                // The difference, whether any byte changed, and whether a
                // changed pixel is left fully transparent, in one pass of
                // whole pixels (rows hold whole pixels here).
                uint32_t any = 0, cleared = 0;
                for (int k = 0; k < width; k += 4) {
                    uint32_t before, now;
                    std::memcpy(&before, kept + k, 4);
                    std::memcpy(&now, pixels + k, 4);
                    const uint32_t difference = before ^ now;
                    std::memcpy(kept + k, &difference, 4);
                    any |= difference;
                    // Alpha is the top byte of the pixel read as a number, so a value below
                    // 0x01000000 has alpha 0. Going from 0xFF102030 to 0x00102030 gives the
                    // difference 0xFF000000 and sets cleared; a pixel that was already transparent
                    // and did not change does not.
                    cleared |= uint32_t(now < 0x01000000u) & uint32_t(difference != 0);
                }
                // The row's difference, all zeros, stays in scratch, so the tile is complete even
                // if only another of its rows changed.
                if (any == 0)
                    continue;
                changed = true;
                out.transparent = out.transparent || cleared != 0;
            }
            if (!changed || out.failed)
                continue;
            Tile tile;
            tile.x = x;
            tile.y = band;
            tile.width = width;
            tile.height = bandRows;
            const size_t bytes = size_t(width) * size_t(bandRows);
            const std::pair<int, int> size(width, bandRows);
            auto it = std::find_if(last.begin(), last.end(), [&](const auto& e) { return e.first == size; });
            // The index in last names a tile of this band only; no other thread's tiles are
            // touched, so no lock is needed.
            if (it != last.end() && std::memcmp(out.tiles[it->second].data.get(), scratch.data(), bytes) == 0) {
                tile.data = out.tiles[it->second].data;
                out.tiles.push_back(std::move(tile));
                continue;
            }
            // An allocation refused here is reported once every band has
            // taken its change: the bitmap is then whole in its new state.
            uint8_t* data = new (std::nothrow) uint8_t[bytes];
            if (!data) {
                out.failed = true;
                continue;
            }
            std::memcpy(data, scratch.data(), bytes);
            tile.data = std::shared_ptr<uint8_t[]>(data);
            if (it != last.end())
                it->second = out.tiles.size();
            else
                last.emplace_back(size, out.tiles.size());
            out.tiles.push_back(std::move(tile));
        }
    }
    // Thrown only here, after the parallel loop, since an exception may not leave it. The bitmap
    // then has its new state while m_tiles is still empty from SetLayout, so the change can't be
    // undone from this plane.
    for (const Band& band : done)
        if (band.failed)
            throw std::bad_alloc();
    // Joined in order: a band's own block that equals the last distinct one
    // of its size before it gives way to that one.
    std::vector<std::pair<const uint8_t*, std::shared_ptr<uint8_t[]>>> replaced;
    for (Band& band : done) {
        *transparent = *transparent || band.transparent;
        replaced.clear();
        for (Tile& tile : band.tiles) {
            const uint8_t* own = tile.data.get();
            // Tiles that shared a block inside the band must follow it to its replacement. Looking
            // the block up by address settles them without comparing bytes again.
            auto seen = std::find_if(replaced.begin(), replaced.end(), [&](const auto& e) { return e.first == own; });
            if (seen != replaced.end()) {
                tile.data = seen->second;
                m_tiles.push_back(std::move(tile));
                continue;
            }
            if (const Tile* same = FindEqual(tile.width, tile.height, own)) {
                // The block is copied out of same before the push_back below, which may move
                // m_tiles and leave same dangling.
                replaced.emplace_back(own, same->data);
                tile.data = same->data;
                m_tiles.push_back(std::move(tile));
                continue;
            }
            replaced.emplace_back(own, tile.data);
            m_tiles.push_back(std::move(tile));
            // FindEqual has just found no match, so this call only records the tile as the last
            // distinct one of its size.
            ShareEqual(m_tiles.size() - 1);
        }
    }
    // The entries are indexes into m_tiles that serve no purpose once the plane is complete.
    m_lastDistinct.clear();
}

// Gives a plane with a layout but no tiles: Matches still checks the bitmap, and XorInto leaves it
// alone.
void CUndoPixelPlane::BuildUnchanged(const LockedLTB& bitmap)
{
    SetLayout(bitmap);
}

// Compares two whole bitmaps and keeps a tile for each block that differs. Returns false if the
// layouts differ or pixels are missing; equal bitmaps give true with no tiles.
bool CUndoPixelPlane::Build(const LockedLTB& before, const LockedLTB& after)
{
    SetLayout(before);
    if (!Matches(after) || !before.pixels)
        return false;
    if (m_nByteSize <= 0)
        return true;

    // Rounds up, so the last column may be narrower than kTileBytes.
    const int columns = int((m_nRowBytes + kTileBytes - 1) / kTileBytes);
    // Per column of the current band: the tile begun in it, or -1.
    std::vector<int> open(size_t(columns), -1);
    for (int band = 0; band < m_nRows; band += kTileRows) {
        const int bandRows = std::min(kTileRows, m_nRows - band);
        std::fill(open.begin(), open.end(), -1);
        // Row by row across the whole width, so both bitmaps stream.
        for (int r = 0; r < bandRows; ++r) {
            const int64_t rowStart = int64_t(band + r) * m_nRowBytes;
            const uint8_t* a = before.pixels + rowStart;
            const uint8_t* b = after.pixels + rowStart;
            for (int c = 0; c < columns; ++c) {
                const int x = c * kTileBytes;
                const int width = int(std::min<int64_t>(kTileBytes, m_nRowBytes - x));
                int index = open[size_t(c)];
                if (index < 0) {
                    // A tile is begun only at its first changed row, so untouched areas cost a
                    // memcmp and no memory.
                    if (std::memcmp(a + x, b + x, size_t(width)) == 0)
                        continue;
                    Tile tile;
                    tile.x = x;
                    tile.y = band;
                    tile.width = width;
                    tile.height = bandRows;
                    tile.data = std::shared_ptr<uint8_t[]>(new uint8_t[size_t(width) * size_t(bandRows)]);
                    // The rows above held no change.
                    std::memset(tile.data.get(), 0, size_t(width) * size_t(r));
                    // Kept as an index, not a pointer, because later push_back calls may move the
                    // tiles.
                    index = int(m_tiles.size());
                    open[size_t(c)] = index;
                    m_tiles.push_back(std::move(tile));
                }
                Tile& tile = m_tiles[size_t(index)];
                // Once a tile is begun, its later rows are written even where nothing changed. The
                // block comes uninitialised, and equal rows have to become zeros.
                XorCopy(tile.data.get() + size_t(r) * size_t(width), a + x, b + x, size_t(width));
            }
        }
        // The band's tiles are complete: a repeat gives its bytes back at
        // once, so the next band's tiles reuse the memory.
        for (int index : open)
            if (index >= 0)
                ShareEqual(size_t(index));
    }
    m_lastDistinct.clear();
    return true;
}

// Turns either state into the other. A byte that went from 0x50 to 0x53 is stored as 0x03: 0x53 ^
// 0x03 gives 0x50 back, and 0x50 ^ 0x03 gives 0x53 again. The bitmap must hold exactly one of the
// two states, or the result is neither.
void CUndoPixelPlane::XorInto(LockedLTB& bitmap) const
{
    // Tiles never overlap: a photo's difference goes back on every core.
    const int64_t count = int64_t(m_tiles.size());
#pragma omp parallel for schedule(dynamic, 16) if (count >= 64)
    for (int64_t i = 0; i < count; ++i) {
        const Tile& tile = m_tiles[size_t(i)];
        for (int r = 0; r < tile.height; ++r)
            XorInPlace(bitmap.pixels + int64_t(tile.y + r) * m_nRowBytes + tile.x,
                       tile.data.get() + size_t(r) * size_t(tile.width), size_t(tile.width));
    }
}

// Fills this plane with the raw bytes, not a difference, of changed pixels that have alpha 0 in
// state. Their colour is invisible and may get lost, yet the XOR needs it exactly. Returns false
// when there is nothing to keep or the layout does not suit. difference must be another plane,
// since this one is cleared first.
bool CUndoPixelPlane::KeepTransparent(const CUndoPixelPlane& difference, const CUndoPixelPlane* maskDifference,
                                      const LockedLTB& state)
{
    m_tiles.clear();
    m_lastDistinct.clear();
    m_nWidth = difference.m_nWidth;
    m_nHeight = difference.m_nHeight;
    m_nBitsPerPixel = difference.m_nBitsPerPixel;
    m_nByteSize = difference.m_nByteSize;
    m_nRows = difference.m_nRows;
    m_nRowBytes = difference.m_nRowBytes;
    // Tiles start on whole pixels only when rows are whole pixels.
    if (m_nBitsPerPixel != 32 || m_nRows != m_nHeight || m_nRowBytes % 4 != 0 || !difference.Matches(state))
        return false;

    // Tiles laid out as Build lays them, made as pixels need them; the
    // other pixels in them carry a non-zero alpha.
    std::map<std::pair<int, int>, Tile> tiles;
    // Neighbouring pixels share a tile: look it up once for them.
    Tile* last = nullptr;
    auto keep = [&](int row, int64_t byte) {
        const uint8_t* pixel = state.pixels + row * m_nRowBytes + byte;
        // Needed for pixels that come from the mask loop, which has not looked at the image's
        // alpha.
        if (pixel[3] != 0)
            return;
        // Rounds the byte and the row down to the corner of the tile that holds them.
        const int x = int(byte / kTileBytes) * kTileBytes;
        const int y = row / kTileRows * kTileRows;
        // The pointer in last survives new entries because std::map does not move its elements.
        if (!last || last->x != x || last->y != y)
            last = &tiles[{y, x}];
        Tile& tile = *last;
        if (!tile.data) {
            tile.x = x;
            tile.y = y;
            tile.width = int(std::min<int64_t>(kTileBytes, m_nRowBytes - x));
            tile.height = std::min(kTileRows, m_nRows - y);
            const size_t bytes = size_t(tile.width) * size_t(tile.height);
            tile.data = std::shared_ptr<uint8_t[]>(new uint8_t[bytes]);
            // Every pixel starts with alpha 0xFF, which PutTransparent skips; only pixels copied
            // in below have alpha 0.
            std::memset(tile.data.get(), 0xFF, bytes);
        }
        std::memcpy(tile.data.get() + size_t(row - y) * size_t(tile.width) + size_t(byte - x), pixel, 4);
    };
    // Changed pixels the state leaves transparent, found for every tile on
    // every core: most tiles of a photo have none.
    const auto transparentChange = [&](const Tile& changed, int r, int i) {
        const uint8_t* change = changed.data.get() + size_t(r) * size_t(changed.width) + i;
        // The state's alpha first: most pixels are not transparent.
        return state.pixels[int64_t(changed.y + r) * m_nRowBytes + changed.x + i + 3] == 0 &&
               (change[0] | change[1] | change[2] | change[3]);
    };
    const int64_t changedCount = int64_t(difference.m_tiles.size());
    // One char per tile, not vector<bool>: threads set neighbouring entries, and packed bits would
    // make them write the same byte.
    std::vector<char> hasTransparent(size_t(changedCount), 0);
#pragma omp parallel for schedule(dynamic, 16) if (changedCount >= 64)
    for (int64_t t = 0; t < changedCount; ++t) {
        const Tile& changed = difference.m_tiles[size_t(t)];
        for (int r = 0; r < changed.height && !hasTransparent[size_t(t)]; ++r)
            for (int i = 0; i + 4 <= changed.width; i += 4)
                if (transparentChange(changed, r, i)) {
                    hasTransparent[size_t(t)] = 1;
                    break;
                }
    }
    // Runs on one thread because keep changes the shared map and last. The flags limit it to tiles
    // known to hold such a pixel.
    for (int64_t t = 0; t < changedCount; ++t) {
        if (!hasTransparent[size_t(t)])
            continue;
        const Tile& changed = difference.m_tiles[size_t(t)];
        for (int r = 0; r < changed.height; ++r)
            for (int i = 0; i + 4 <= changed.width; i += 4)
                if (transparentChange(changed, r, i))
                    keep(changed.y + r, changed.x + i);
    }
    // A pixel whose mask alone changed loses its colour the same way.
    if (maskDifference && maskDifference->m_nRows == m_nRows && maskDifference->m_nWidth == m_nWidth)
        for (const Tile& changed : maskDifference->m_tiles)
            for (int r = 0; r < changed.height; ++r) {
                const uint8_t* change = changed.data.get() + size_t(r) * size_t(changed.width);
                // Leaves out padding at the end of a mask row: with width 10 and rows of 12 bytes,
                // a tile at x 0 has at most 10 columns that count.
                const int columns = std::min(changed.width, m_nWidth - changed.x);
                // A mask byte stands for one pixel, an image pixel takes four: mask column 5 leads
                // to image byte 20.
                for (int i = 0; i < columns; ++i)
                    if (change[i])
                        keep(changed.y + r, int64_t(changed.x + i) * 4);
            }
    // The map is ordered by y, then x, so the tiles come out top to bottom and left to right.
    for (auto& entry : tiles)
        m_tiles.push_back(std::move(entry.second));
    return !m_tiles.empty();
}

// Writes back the kept pixels and nothing else; alpha 0 in the kept bytes marks them. The bitmap
// must have the layout this plane was made from.
void CUndoPixelPlane::PutTransparent(LockedLTB& bitmap) const
{
    for (const Tile& tile : m_tiles) {
        for (int r = 0; r < tile.height; ++r) {
            const uint8_t* kept = tile.data.get() + size_t(r) * size_t(tile.width);
            uint8_t* pixel = bitmap.pixels + int64_t(tile.y + r) * m_nRowBytes + tile.x;
            for (int i = 0; i + 4 <= tile.width; i += 4)
                if (kept[i + 3] == 0)
                    std::memcpy(pixel + i, kept + i, 4);
        }
    }
}

// Counts each shared block once: three tiles of 1000 bytes, two of them on one block, give 2000.
// Blocks shared with another plane are not recognised.
int64_t CUndoPixelPlane::GetDataSize() const
{
    int64_t size = 0;
    std::unordered_set<const uint8_t*> counted;
    for (const Tile& tile : m_tiles)
        if (counted.insert(tile.data.get()).second)
            size += int64_t(tile.width) * tile.height;
    return size;
}

// Writes the layout, then each tile with a share index: -1 when its bytes follow, else the number
// of the earlier tile that has them. If tile 2 shares with tile 0, the three indexes are -1, -1,
// 0. Read depends on this exact order.
void CUndoPixelPlane::Write(CArchive& ar) const
{
    ar << m_nWidth << m_nHeight << m_nBitsPerPixel << LONGLONG(m_nByteSize) << m_nRows << LONGLONG(m_nRowBytes)
       << int(m_tiles.size());
    // The first tile written with each block of bytes.
    std::unordered_map<const uint8_t*, int> written;
    for (size_t i = 0; i < m_tiles.size(); ++i) {
        const Tile& tile = m_tiles[i];
        ar << tile.x << tile.y << tile.width << tile.height;
        // emplace leaves an existing entry alone, so the index written is that of the tile whose
        // bytes are really in the archive.
        const auto [it, first] = written.emplace(tile.data.get(), int(i));
        ar << (first ? -1 : it->second);
        // Tiles never change once made: compression may share them.
        if (first)
            TCSharedBytesFile::WriteBlock(ar, tile.data, UINT(size_t(tile.width) * size_t(tile.height)));
    }
}

// Reads into locals and sets the members only at the end, so an exception on the way leaves the
// plane as it was.
void CUndoPixelPlane::Read(CArchive& ar)
{
    int width = 0, height = 0, bits = 0, rows = 0, count = 0;
    LONGLONG byteSize = 0, rowBytes = 0;
    ar >> width >> height >> bits >> byteSize >> rows >> rowBytes >> count;
    // XorInto trusts these numbers for its addresses, so they must agree: 100 rows of 400 bytes go
    // only with a size of 40000.
    if (width < 0 || height < 0 || byteSize < 0 || rows < 0 || rowBytes < 0 || count < 0 ||
        int64_t(rows) * rowBytes != byteSize)
        ar.ThrowException(CArchiveException::genericException);
    ar.EnsureAvailable(ULONGLONG(count), 16);
    std::vector<Tile> tiles;
    tiles.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        Tile tile;
        ar >> tile.x >> tile.y >> tile.width >> tile.height;
        // Every tile must lie inside the plane.
        if (tile.x < 0 || tile.y < 0 || tile.width <= 0 || tile.height <= 0 || tile.x + int64_t(tile.width) > rowBytes ||
            tile.y + int64_t(tile.height) > rows)
            ar.ThrowException(CArchiveException::genericException);
        int shares = -1;
        ar >> shares;
        if (shares >= 0) {
            // Only an earlier tile of the same size can lend its bytes.
            if (shares >= i || tiles[size_t(shares)].width != tile.width || tiles[size_t(shares)].height != tile.height)
                ar.ThrowException(CArchiveException::genericException);
            tile.data = tiles[size_t(shares)].data;
            tiles.push_back(std::move(tile));
            continue;
        }
        // Read from a compressed step, the tile keeps its part of the
        // expanded bytes rather than a copy.
        tile.data = TCSharedBytesFile::ReadBlock(ar, UINT(size_t(tile.width) * size_t(tile.height)));
        tiles.push_back(std::move(tile));
    }
    m_nWidth = width;
    m_nHeight = height;
    m_nBitsPerPixel = bits;
    m_nByteSize = byteSize;
    m_nRows = rows;
    m_nRowBytes = rowBytes;
    m_tiles = std::move(tiles);
}

// --- CUndoPixelDiff

bool CUndoPixelDiff::Build(const LockedLTB* beforeImage, const LockedLTB* beforeMask, const LockedLTB* afterImage,
                           const LockedLTB* afterMask)
{
    // Either both states have a mask or neither does.
    if (!beforeImage || !afterImage || !beforeMask != !afterMask)
        return false;
    m_bMask = beforeMask != nullptr;
    // When this or the mask build fails, the old difference is already gone, so a false result
    // means the object must not be applied.
    if (!m_image.Build(*beforeImage, *afterImage))
        return false;
    m_mask = CUndoPixelPlane();
    return !m_bMask || m_mask.Build(*beforeMask, *afterMask);
}

// Changes the image and records it in one go; the mask is taken as unchanged. False comes before
// any pixel is touched, so the caller can still take another way. A bad_alloc from the plane, by
// contrast, comes after the image has changed.
bool CUndoPixelDiff::BuildInPlace(LockedLTB* image, const LockedLTB* mask,
                                  const std::function<void(uint8_t*, size_t)>& change)
{
    if (!image || !CUndoPixelPlane::CanBuildInPlace(*image))
        return false;
    m_bMask = mask != nullptr;
    bool transparent = false;
    m_image.BuildInPlace(*image, change, &transparent);
    m_mask = CUndoPixelPlane();
    if (m_bMask)
        m_mask.BuildUnchanged(*mask);
    m_transparent = CUndoPixelPlane();
    m_bTransparent = false;
    // The image now holds the new state, as KeepTransparent needs. The flag spares a second pass
    // when no changed pixel became transparent.
    if (transparent)
        KeepTransparent(image);
    return true;
}

// Also requires a mask exactly when one was recorded, since XorInto dereferences the mask without
// a test.
bool CUndoPixelDiff::Matches(const LockedLTB* image, const LockedLTB* mask) const
{
    if (!image || !m_image.Matches(*image) || m_bMask != (mask != nullptr))
        return false;
    return !mask || m_mask.Matches(*mask);
}

void CUndoPixelDiff::XorInto(LockedLTB* image, LockedLTB* mask) const
{
    m_image.XorInto(*image);
    if (m_bMask)
        m_mask.XorInto(*mask);
}

// Must run while the image is in its new state; it replaces what was kept before. The mask
// difference goes along because a pixel may need keeping when only its mask changed.
void CUndoPixelDiff::KeepTransparent(const LockedLTB* image)
{
    m_transparent = CUndoPixelPlane();
    m_bTransparent = image && m_transparent.KeepTransparent(m_image, m_bMask ? &m_mask : nullptr, *image);
}

// Leads from the new state back to the old one. Say a pixel went from 0xFF102030 to 0x00102030,
// stored as 0xFF000000, and its hidden colour was since cleared to 0. XOR alone would give
// 0xFF000000; with 0x00102030 put back first it gives 0xFF102030.
void CUndoPixelDiff::Restore(LockedLTB* image, LockedLTB* mask) const
{
    if (m_bTransparent)
        m_transparent.PutTransparent(*image);
    XorInto(image, mask);
}

int64_t CUndoPixelDiff::GetDataSize() const
{
    return m_image.GetDataSize() + (m_bMask ? m_mask.GetDataSize() : 0) +
           (m_bTransparent ? m_transparent.GetDataSize() : 0);
}

void CUndoPixelDiff::Write(CArchive& ar) const
{
    ar << BYTE(m_bMask ? 1 : 0);
    m_image.Write(ar);
    if (m_bMask)
        m_mask.Write(ar);
    ar << BYTE(m_bTransparent ? 1 : 0);
    if (m_bTransparent)
        m_transparent.Write(ar);
}

// withTransparent must be false for data that lacks the trailing flag byte. The flag then counts
// as 0 and nothing more is read.
void CUndoPixelDiff::Read(CArchive& ar, bool withTransparent)
{
    BYTE mask = 0;
    ar >> mask;
    m_bMask = mask != 0;
    m_image.Read(ar);
    m_mask = CUndoPixelPlane();
    if (m_bMask)
        m_mask.Read(ar);
    m_transparent = CUndoPixelPlane();
    BYTE transparent = 0;
    if (withTransparent)
        ar >> transparent;
    m_bTransparent = transparent != 0;
    if (m_bTransparent) {
        // PutTransparent uses this plane's own row size on the image's pixels, hence the layout
        // check that follows.
        m_transparent.Read(ar);
        // Put back over the image: it must share the image's layout.
        if (!m_transparent.SameLayout(m_image))
            ar.ThrowException(CArchiveException::genericException);
    }
}
