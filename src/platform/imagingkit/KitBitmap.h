// The imaging kit's bitmap handle: pixels with their geometry, colour order,
// row direction, resolution, palette, transparent colour and an optional
// processing region, plus the kernel operations on it (create, copy, fill,
// rows, conversion between depths, alpha plane, orientation).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// Every kit call answers KIT_SUCCESS or one of the negative codes below.
constexpr int KIT_SUCCESS = 1;
constexpr int KIT_FAILURE = -1;             // generic failure
constexpr int KIT_NO_MEMORY = -2;           // an allocation failed
constexpr int KIT_INVALID_PARAMETER = -3;   // an argument is out of range
constexpr int KIT_FILE_READ = -4;           // the file could not be read
constexpr int KIT_FILE_WRITE = -5;          // the file could not be written
constexpr int KIT_INVALID_FORMAT = -9;      // damaged or unrecognised data
constexpr int KIT_FILE_NOT_FOUND = -10;     // the file does not exist
constexpr int KIT_UNSUPPORTED = -11;        // valid but not supported here
constexpr int KIT_INVALID_DIMENSIONS = -12; // too large or empty image
constexpr int KIT_NO_DEVICE = -13;          // no acquisition device answered
constexpr int KIT_BAD_BITMAP = -14;         // the bitmap is empty or of a depth the call does not take

// Colour orders: 1 means bytes blue, green, red(, alpha); 0 red first.
constexpr int KIT_ORDER_RGB = 0;
constexpr int KIT_ORDER_BGR = 1;

// View perspectives: 0 stores row 0 at the top; any other value stores the
// bottom row first (as a positive-height DIB does).
constexpr int KIT_TOP_DOWN = 0;
constexpr int KIT_BOTTOM_UP = 2;

// Largest image any call creates: each side at most 2^18 pixels and at most
// 2^28 pixels in all.
constexpr int64_t KIT_MAX_SIDE = int64_t(1) << 18;
constexpr int64_t KIT_MAX_PIXELS = int64_t(1) << 28;

// Colour words are 0x00BBGGRR; KIT_PALETTE_INDEX | i names palette entry i.
constexpr uint32_t KIT_PALETTE_INDEX = 0x01000000u;

struct KitRGBQuad {
  uint8_t blue = 0, green = 0, red = 0, reserved = 0;
  bool operator==(const KitRGBQuad&) const = default;
};

struct KitRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// Gives pixel memory back the way it was taken: large surfaces are mapped
// on their own (mappedBytes long), small ones come from the heap.
struct KitPixelRelease {
  size_t mappedBytes = 0;
  void operator()(uint8_t* p) const;
};

// The bitmap handle. Owns its pixel memory; move-only (copies are made with
// KitCopyBitmap). Rows are padded to 4 bytes at every depth.
struct KitBitmap {
  KitBitmap() = default;
  KitBitmap(KitBitmap&& other) noexcept { *this = std::move(other); }
  KitBitmap& operator=(KitBitmap&& other) noexcept;
  KitBitmap(const KitBitmap&) = delete;
  KitBitmap& operator=(const KitBitmap&) = delete;

  uint8_t* pixels = nullptr;     // first row in memory (see viewPerspective)
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;          // 1, 4, 8, 24 or 32
  int bytesPerLine = 0;
  int viewPerspective = KIT_TOP_DOWN;
  int colourOrder = KIT_ORDER_BGR;
  int xResolution = 96;          // dots per inch
  int yResolution = 96;
  std::vector<KitRGBQuad> palette;   // depths 1, 4 and 8; 8-bit bitmaps without one are grey
  bool hasTransparentColour = false;
  uint32_t transparentColour = 0;    // 0x00BBGGRR, or KIT_PALETTE_INDEX | index
  // Processing region: width*height levels (0 outside, 255 inside); empty
  // means the whole bitmap. Fills and image operations keep to it.
  std::vector<uint8_t> region;
  // The ICC colour profile embedded in the file the picture came from
  // (empty: none). Kept as read, so that saves can embed it unchanged.
  std::vector<uint8_t> iccProfile;

  bool IsEmpty() const { return pixels == nullptr; }
  size_t ByteSize() const { return size_t(bytesPerLine) * size_t(height); }
  // Row y of the picture, 0 being the top, whatever the view perspective.
  uint8_t* Row(int y) const {
    int r = viewPerspective == KIT_TOP_DOWN ? y : height - 1 - y;
    return pixels + size_t(r) * size_t(bytesPerLine);
  }

  std::unique_ptr<uint8_t[], KitPixelRelease> storage;
};

// Bytes per row for a width and depth, padded to 4 bytes; -1 when too large.
int64_t KitBytesPerLine(int64_t width, int bitsPerPixel);
// KIT_SUCCESS when width x height at bitsPerPixel is within the limits.
int KitCheckDimensions(int64_t width, int64_t height, int bitsPerPixel);

// True when `profile` is an ICC profile of grey (`grey`) or RGB data, the
// only kinds a grey or colour picture file may embed.
bool KitProfileFits(const std::vector<uint8_t>& profile, bool grey);

// Frees the pixels and resets every field.
void KitFreeBitmap(KitBitmap& bitmap);
// Creates a bitmap (bits 0 means the 8-bit grey kind). Pixels start at 0.
int KitCreateBitmap(KitBitmap& bitmap, int width, int height, int bitsPerPixel,
                    int colourOrder = KIT_ORDER_BGR, int viewPerspective = KIT_TOP_DOWN);
// Deep copy of src into dst (dst freed first).
int KitCopyBitmap(KitBitmap& dst, const KitBitmap& src);
// Copies the rectangle (x, y, w, h) of src into a new bitmap dst; the
// rectangle is cut to src first and must not be empty afterwards.
int KitCopyRect(KitBitmap& dst, const KitBitmap& src, int x, int y, int w, int h);
// Fills the bitmap (inside its region) with a colour word, or a palette index
// as KIT_PALETTE_INDEX | i. 32-bit pixels get alpha from bits 24-31 unless the
// word is a palette index; the word 0x00BBGGRR fills with alpha 0.
int KitFillBitmap(KitBitmap& bitmap, uint32_t colour);

// Rows in picture order (0 = top); the buffer holds bytesPerLine bytes.
int KitGetRow(const KitBitmap& bitmap, int y, uint8_t* buffer, size_t bufferSize);
int KitPutRow(KitBitmap& bitmap, int y, const uint8_t* buffer, size_t bufferSize);

// Converts `width` pixels from one depth and order to another. Source
// palettes apply to depths 1-8; targets of 1-8 bits take the nearest entry of
// dstPalette. 32-bit targets get alpha 255 unless the source is 32-bit.
int KitConvertBuffer(uint8_t* dst, int dstBits, int dstOrder, const std::vector<KitRGBQuad>& dstPalette,
                     const uint8_t* src, int srcBits, int srcOrder, const std::vector<KitRGBQuad>& srcPalette,
                     int width);

// Rewrites the pixels for another colour order (24 and 32 bits; a no-op on
// palette depths, where only the meaning of the order field changes).
int KitChangeColourOrder(KitBitmap& bitmap, int colourOrder);
// Reorders the rows in memory so that the picture stays the same.
int KitChangeViewPerspective(KitBitmap& bitmap, int viewPerspective);
// The alpha of a 32-bit bitmap as an 8-bit grey bitmap (rows padded to 4).
int KitGetAlphaPlane(KitBitmap& alpha, const KitBitmap& bitmap);
// Puts an 8-bit plane of the same size into a 32-bit bitmap's alpha bytes.
int KitSetAlphaPlane(KitBitmap& bitmap, const KitBitmap& alpha);

// The colour of palette entry `index` for a palette depth (grey when the
// bitmap has no palette).
KitRGBQuad KitPaletteEntry(const KitBitmap& bitmap, int index);
// The standard grey palette of 2^bits entries.
std::vector<KitRGBQuad> KitGreyPalette(int bitsPerPixel);

// Regions: restrict fills and image operations to part of the bitmap.
int KitSetRegionRect(KitBitmap& bitmap, const KitRect& rect);
// Every pixel whose colour (or palette index, as KIT_PALETTE_INDEX | i) equals
// `colour` joins the region.
int KitSetRegionColour(KitBitmap& bitmap, uint32_t colour);
// Pixels where the mask (8-bit, same size) is non-zero form the region.
int KitSetRegionFromMask(KitBitmap& bitmap, const KitBitmap& mask);
// An 8-bit mask of the region (255 inside); the whole bitmap when none is set.
int KitGetRegionMask(KitBitmap& mask, const KitBitmap& bitmap);
void KitFreeRegion(KitBitmap& bitmap);
