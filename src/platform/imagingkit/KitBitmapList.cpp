/*
 * Keeps an ordered list of bitmaps with offset, delay and disposal, handing bitmaps in and out as
 * deep copies or by move. The copying append runs through the moving one, so both share the same
 * checks. Calls that can fail do so before they change the list or the caller's item.
 */
#include "platform/imagingkit/KitBitmapList.h"

int KitListAppendMove(KitBitmapList& list, KitBitmap&& bitmap, int delay, int disposal, int left, int top) {
  if (bitmap.IsEmpty()) return KIT_BAD_BITMAP;
  if (delay < 0 || disposal < 0 || disposal > 3) return KIT_INVALID_PARAMETER;
  KitListItem item;
  item.bitmap = std::move(bitmap);
  item.delay = delay;
  item.disposal = disposal;
  item.left = left;
  item.top = top;
  // The first item sets an unset logical screen: left 10 and width 100 give 110. Later items don't
  // enlarge it.
  if (list.items.empty() && list.width == 0 && list.height == 0) {
    list.width = left + item.bitmap.width;
    list.height = top + item.bitmap.height;
  }
  list.items.push_back(std::move(item));
  return KIT_SUCCESS;
}

int KitListAppend(KitBitmapList& list, const KitBitmap& bitmap, int delay, int disposal, int left, int top) {
  KitBitmap copy;
  int rc = KitCopyBitmap(copy, bitmap);
  if (rc != KIT_SUCCESS) return rc;
  return KitListAppendMove(list, std::move(copy), delay, disposal, left, top);
}

int KitListGetItem(const KitBitmapList& list, int index, KitListItem& item) {
  if (index < 0 || index >= list.Count()) return KIT_INVALID_PARAMETER;
  const KitListItem& src = list.items[size_t(index)];
  // Copying into a local first leaves the caller's item whole if the copy fails.
  KitBitmap copy;
  int rc = KitCopyBitmap(copy, src.bitmap);
  if (rc != KIT_SUCCESS) return rc;
  item.bitmap = std::move(copy);
  item.left = src.left;
  item.top = src.top;
  item.delay = src.delay;
  item.disposal = src.disposal;
  return KIT_SUCCESS;
}

int KitListSetItem(KitBitmapList& list, int index, const KitListItem& item) {
  if (index < 0 || index >= list.Count()) return KIT_INVALID_PARAMETER;
  if (item.disposal < 0 || item.disposal > 3 || item.delay < 0) return KIT_INVALID_PARAMETER;
  // The copy is complete before the old entry is overwritten, so `item` may even be that same
  // entry.
  KitBitmap copy;
  int rc = KitCopyBitmap(copy, item.bitmap);
  if (rc != KIT_SUCCESS) return rc;
  KitListItem& dst = list.items[size_t(index)];
  dst.bitmap = std::move(copy);
  dst.left = item.left;
  dst.top = item.top;
  dst.delay = item.delay;
  dst.disposal = item.disposal;
  return KIT_SUCCESS;
}

void KitListDestroy(KitBitmapList& list) { list = KitBitmapList(); }
