/*
 * Copies layer bitmaps, overwriting a retired bitmap of identical layout where one is kept and
 * allocating a new one otherwise. Recycle puts bitmaps into a shared list and Duplicate takes a
 * match out of it, so each bitmap has one owner at a time. The mutex guards only the list: pixels
 * are copied after it is released, into a bitmap that no other thread can reach through the list.
 */
#include "document/UndoBitmapCache.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "platform/framework/Exception.h"
#include "raster/LockedLTB.h"

namespace {

// One image and one mask.
constexpr size_t kKept = 2;

std::mutex g_mutex;
std::vector<std::unique_ptr<LockedLTB>> g_kept;

// Same pixel layout and the same surface made from it, so copying the pixels
// and the descriptive fields makes the kept bitmap equal to the source.
bool SameLayout(const LockedLTB& a, const LockedLTB& b)
{
    const KitBitmap& ka = a.kitBitmap;
    const KitBitmap& kb = b.kitBitmap;
    const RasterSurface& sa = a.surface;
    const RasterSurface& sb = b.surface;
    // The pointer tests require the bitmap, its kit bitmap and its surface to share one buffer, so
    // a single copy of the pixels updates all three.
    return ka.pixels && kb.pixels && ka.width == kb.width && ka.height == kb.height &&
           ka.bitsPerPixel == kb.bitsPerPixel && ka.bytesPerLine == kb.bytesPerLine &&
           ka.viewPerspective == kb.viewPerspective && ka.colourOrder == kb.colourOrder &&
           a.colourOrder == b.colourOrder && a.viewPerspective == b.viewPerspective && a.pixels == ka.pixels &&
           b.pixels == kb.pixels && sa.pixels == ka.pixels && sb.pixels == kb.pixels &&
           sa.bitsPerPixel == sb.bitsPerPixel && sa.channelOrder == sb.channelOrder && sa.bottomUp == sb.bottomUp &&
           sa.width == sb.width && sa.height == sb.height && sa.rowPadding == sb.rowPadding;
}

std::unique_ptr<LockedLTB> TakeKept(const LockedLTB& source)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    for (auto it = g_kept.begin(); it != g_kept.end(); ++it) {
        if (SameLayout(**it, source)) {
            std::unique_ptr<LockedLTB> bitmap = std::move(*it);
            g_kept.erase(it);
            return bitmap;
        }
    }
    return nullptr;
}

}  // namespace

namespace UndoBitmapCache {

std::unique_ptr<LockedLTB> Duplicate(const LockedLTB* source)
{
    if (!source)
        return nullptr;
    if (std::unique_ptr<LockedLTB> kept = TakeKept(*source)) {
        const KitBitmap& from = source->kitBitmap;
        KitBitmap& to = kept->kitBitmap;
        std::memcpy(to.pixels, from.pixels, from.ByteSize());
        to.xResolution = from.xResolution;
        to.yResolution = from.yResolution;
        to.palette = from.palette;
        to.hasTransparentColour = from.hasTransparentColour;
        to.transparentColour = from.transparentColour;
        to.region = from.region;
        // The previous use may have left a narrower clip or old edge lists, which would not fit
        // the new pixels.
        kept->surface.clip = RasterRect{0, 0, to.width, to.height};
        kept->accessed = true;
        kept->leftEdges.clear();
        kept->rightEdges.clear();
        return kept;
    }
    std::unique_ptr<LockedBitmap> copy = source->Duplicate();
    auto* typed = dynamic_cast<LockedLTB*>(copy.get());
    if (!typed)
        AfxThrowMemoryException();
    // Released only once the cast has succeeded; until then `copy` still frees the bitmap if the
    // throw above is taken.
    copy.release();
    return std::unique_ptr<LockedLTB>(typed);
}

void Recycle(std::unique_ptr<LockedLTB> bitmap)
{
    if (!bitmap || !bitmap->kitBitmap.pixels)
        return;
    std::lock_guard<std::mutex> lock(g_mutex);
    // Newest first, so the resize drops the oldest: with A and B kept, recycling C leaves C and A
    // and frees B.
    g_kept.insert(g_kept.begin(), std::move(bitmap));
    if (g_kept.size() > kKept)
        g_kept.resize(kKept);
}

void Clear()
{
    // Declared before the lock and so destroyed after it: the bitmaps are freed with the mutex
    // already released.
    std::vector<std::unique_ptr<LockedLTB>> gone;
    std::lock_guard<std::mutex> lock(g_mutex);
    gone.swap(g_kept);
}

}  // namespace UndoBitmapCache
