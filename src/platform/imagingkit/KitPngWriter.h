// KitPngWriter: writes a PNG file from picture rows. The rows are filtered
// over the cores (each row depends only on itself and the row above, so the
// bytes are the same whatever the number of threads) and the whole image
// data is deflated in one pass by libdeflate, which is several times faster
// than zlib at the same size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct KitPngWriter {
  // Colour types as the format numbers them.
  static constexpr int kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6;
  // Row filter bits, libpng's mask values.
  static constexpr int kFilterNone = 0x08, kFilterSub = 0x10, kFilterUp = 0x20, kFilterAverage = 0x40,
                       kFilterPaeth = 0x80, kAllFilters = 0xF8;
  // The widest and tallest picture libpng's readers take by default.
  static constexpr int kMaxSide = 1000000;

  int width = 0;
  int height = 0;
  int colourType = kRgba;
  int bitDepth = 8;         // 8, or 1, 2 or 4 for grey and palette pictures
  bool interlaced = false;  // Adam7
  int level = -1;           // zlib's scale, 0..9; -1 its default
  // A mask of filter bits; each row gets the one of them that leaves the
  // smallest sum of signed bytes. -1: libpng's own choice (all five for
  // 8-bit grey and colour, none for palettes and smaller depths); 0: none.
  int filterMask = -1;
  std::vector<uint8_t> palette;       // red, green, blue per entry
  std::vector<uint8_t> paletteAlpha;  // tRNS: alpha of the first entries
  bool hasBackground = false;
  uint16_t background[3] = {};  // red, green, blue (grey: the first)
  uint8_t backgroundIndex = 0;  // the background of a palette picture
  uint32_t pixelsPerMetre = 0;  // 0: no pHYs chunk
  // An ICC profile written as it is (iCCP); left out when empty or when it
  // is not of the picture's colour space (KitProfileFits).
  std::vector<uint8_t> iccProfile;
  size_t idatBytes = size_t(1) << 18;  // the largest IDAT chunk written

  // Puts picture row y (0 = top) into row in PNG's byte layout: samples
  // in the colour type's order, depths below 8 packed most significant
  // first. Called from several threads at once, for any row in any order.
  using RowSource = std::function<void(int y, uint8_t* row)>;
  // Takes the next bytes of the file; false stops the write.
  using Sink = std::function<bool(const uint8_t* data, size_t size)>;

  size_t RowBytes() const;
  // KIT_SUCCESS; KIT_INVALID_PARAMETER for a header the format does not
  // allow (depth, colour type, palette); KIT_INVALID_DIMENSIONS beyond
  // kMaxSide; KIT_NO_MEMORY; KIT_FILE_WRITE when the sink refused.
  int Write(const RowSource& rows, const Sink& sink) const;
};
