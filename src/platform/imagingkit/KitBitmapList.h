// The imaging kit's bitmap lists: the pages of a multi-page file or the
// frames of an animation, each with its offset, delay and disposal.
#pragma once

#include <vector>

#include "platform/imagingkit/KitBitmap.h"

// Disposal after a frame: 0 none/leave, 1 leave in place, 2 restore the
// background, 3 restore the previous picture.
constexpr int KIT_DISPOSAL_NONE = 0;
constexpr int KIT_DISPOSAL_LEAVE = 1;
constexpr int KIT_DISPOSAL_BACKGROUND = 2;
constexpr int KIT_DISPOSAL_PREVIOUS = 3;

struct KitListItem {
  KitBitmap bitmap;          // palette and transparent colour travel with it
  int left = 0;              // page offset on the logical screen
  int top = 0;
  int delay = 0;             // milliseconds
  int disposal = KIT_DISPOSAL_NONE;
};

struct KitBitmapList {
  std::vector<KitListItem> items;
  int width = 0;             // logical screen
  int height = 0;
  int loop = -1;             // as KitFileInfo::loop

  int Count() const { return int(items.size()); }
};

// Appends a copy of the bitmap.
int KitListAppend(KitBitmapList& list, const KitBitmap& bitmap, int delay, int disposal, int left = 0, int top = 0);
// Takes the bitmap over.
int KitListAppendMove(KitBitmapList& list, KitBitmap&& bitmap, int delay, int disposal, int left = 0, int top = 0);
// A copy of item i (its bitmap included).
int KitListGetItem(const KitBitmapList& list, int index, KitListItem& item);
// Replaces item i with a copy of `item`.
int KitListSetItem(KitBitmapList& list, int index, const KitListItem& item);
void KitListDestroy(KitBitmapList& list);
