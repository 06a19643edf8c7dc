// UndoBitmapCache: bitmaps that pixel-difference records no longer need,
// kept for the next record of a layer of the same layout. Copying a layer
// into a bitmap already in memory costs one pass; a new bitmap of a large
// picture costs its allocation and page faults on top. At most a few
// bitmaps are kept; the undo stacks empty the cache when they go.
#pragma once

#include <memory>

class LockedLTB;

namespace UndoBitmapCache {

// An exact copy of the bitmap (as LockedLTB::Duplicate makes), in a kept
// bitmap of the same layout when there is one; null without a source.
// Throws CMemoryException when no copy can be made.
std::unique_ptr<LockedLTB> Duplicate(const LockedLTB* source);
// Keeps the bitmap for a later Duplicate (null is ignored).
void Recycle(std::unique_ptr<LockedLTB> bitmap);
void Clear();

}  // namespace UndoBitmapCache
