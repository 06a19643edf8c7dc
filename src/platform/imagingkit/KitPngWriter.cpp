#include "platform/imagingkit/KitPngWriter.h"

#include <libdeflate.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "platform/imagingkit/KitBitmap.h"

namespace {

int Channels(int colourType) {
  switch (colourType) {
    case KitPngWriter::kGrey:
    case KitPngWriter::kPalette: return 1;
    case KitPngWriter::kGreyAlpha: return 2;
    case KitPngWriter::kRgb: return 3;
    case KitPngWriter::kRgba: return 4;
    default: return 0;
  }
}

bool ValidDepth(int colourType, int depth) {
  switch (colourType) {
    case KitPngWriter::kGrey: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case KitPngWriter::kPalette: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case KitPngWriter::kRgb:
    case KitPngWriter::kGreyAlpha:
    case KitPngWriter::kRgba: return depth == 8;
    default: return false;
  }
}

// Filter types in the order the heuristic tries them (ties go to the first).
constexpr int kFilterBits[5] = {KitPngWriter::kFilterNone, KitPngWriter::kFilterSub, KitPngWriter::kFilterUp,
                                KitPngWriter::kFilterAverage, KitPngWriter::kFilterPaeth};

// Writes the filter type byte and the filtered row; prev is the raw row
// above in the same pass (zeros for the first).
void FilterRow(int type, const uint8_t* raw, const uint8_t* prev, size_t n, size_t bpp, uint8_t* out) {
  out[0] = uint8_t(type);
  uint8_t* o = out + 1;
  const size_t lead = std::min(bpp, n);
  switch (type) {
    case 0:
      std::memcpy(o, raw, n);
      break;
    case 1:
      std::memcpy(o, raw, lead);
#pragma omp simd
      for (size_t i = lead; i < n; ++i) o[i] = uint8_t(raw[i] - raw[i - bpp]);
      break;
    case 2:
#pragma omp simd
      for (size_t i = 0; i < n; ++i) o[i] = uint8_t(raw[i] - prev[i]);
      break;
    case 3:
      for (size_t i = 0; i < lead; ++i) o[i] = uint8_t(raw[i] - (prev[i] >> 1));
#pragma omp simd
      for (size_t i = lead; i < n; ++i) o[i] = uint8_t(raw[i] - ((unsigned(raw[i - bpp]) + prev[i]) >> 1));
      break;
    default:
      // With no left neighbour Paeth predicts from the byte above.
      for (size_t i = 0; i < lead; ++i) o[i] = uint8_t(raw[i] - prev[i]);
#pragma omp simd
      for (size_t i = lead; i < n; ++i) {
        const int a = raw[i - bpp], b = prev[i], c = prev[i - bpp];
        const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
        const int p = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
        o[i] = uint8_t(raw[i] - p);
      }
      break;
  }
}

// The sum of the filtered bytes read as signed: the smaller, the better
// the row tends to compress.
uint64_t SignedSum(const uint8_t* row, size_t n) {
  uint64_t sum = 0;
#pragma omp simd reduction(+ : sum)
  for (size_t i = 0; i < n; ++i) sum += row[i] < 128 ? row[i] : 256u - row[i];
  return sum;
}

// Filters one row with the mask's best filter. scratch holds n + 1 bytes.
void FilterBest(int mask, const uint8_t* raw, const uint8_t* prev, size_t n, size_t bpp, uint8_t* out,
                uint8_t* scratch) {
  int only = -1, count = 0;
  for (int t = 0; t < 5; ++t)
    if (mask & kFilterBits[t]) {
      only = t;
      ++count;
    }
  if (count <= 1) {
    FilterRow(count == 0 ? 0 : only, raw, prev, n, bpp, out);
    return;
  }
  uint64_t best = UINT64_MAX;
  for (int t = 0; t < 5; ++t) {
    if (!(mask & kFilterBits[t])) continue;
    FilterRow(t, raw, prev, n, bpp, scratch);
    const uint64_t sum = SignedSum(scratch + 1, n);
    if (sum < best) {
      best = sum;
      std::memcpy(out, scratch, n + 1);
    }
  }
}

// Pictures smaller than this are filtered on the calling thread: waking the
// others would cost more than the work.
constexpr size_t kParallelBytes = size_t(256) << 10;

// The Adam7 passes: first column, first row, column step, row step.
constexpr int kPass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                             {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

// Copies pixels x0, x0 + dx, ... of a packed row into a packed pass row.
void PickPixels(const uint8_t* raw, uint8_t* out, int x0, int dx, int count, int bits) {
  if (bits >= 8) {
    const size_t bytes = size_t(bits / 8);
    for (int i = 0; i < count; ++i)
      std::memcpy(out + size_t(i) * bytes, raw + (size_t(x0) + size_t(i) * size_t(dx)) * bytes, bytes);
    return;
  }
  std::memset(out, 0, (size_t(count) * size_t(bits) + 7) / 8);
  const unsigned mask = (1u << bits) - 1;
  for (int i = 0; i < count; ++i) {
    const size_t from = (size_t(x0) + size_t(i) * size_t(dx)) * size_t(bits);
    const unsigned v = (raw[from / 8] >> (8 - bits - int(from % 8))) & mask;
    const size_t to = size_t(i) * size_t(bits);
    out[to / 8] = uint8_t(out[to / 8] | (v << (8 - bits - int(to % 8))));
  }
}

// The filtered image data of every pass, one after the other.
int FilterInterlaced(const KitPngWriter& w, const KitPngWriter::RowSource& rows, int mask, std::vector<uint8_t>& data) {
  const int bits = Channels(w.colourType) * w.bitDepth;
  const size_t bpp = size_t(std::max(1, bits / 8));
  const size_t rb = w.RowBytes();
  std::vector<uint8_t> raw(rb * size_t(w.height));
  const bool parallel = raw.size() >= kParallelBytes;
#pragma omp parallel for schedule(static) if (parallel)
  for (int y = 0; y < w.height; ++y) rows(y, raw.data() + rb * size_t(y));
  size_t total = 0;
  for (const auto& p : kPass) {
    if (w.width <= p[0] || w.height <= p[1]) continue;
    const size_t pw = size_t((w.width - p[0] + p[2] - 1) / p[2]), ph = size_t((w.height - p[1] + p[3] - 1) / p[3]);
    total += ph * (1 + (pw * size_t(bits) + 7) / 8);
  }
  data.resize(total);
  size_t at = 0;
  std::vector<uint8_t> pass;
  for (const auto& p : kPass) {
    if (w.width <= p[0] || w.height <= p[1]) continue;
    const int pw = (w.width - p[0] + p[2] - 1) / p[2], ph = (w.height - p[1] + p[3] - 1) / p[3];
    const size_t prb = (size_t(pw) * size_t(bits) + 7) / 8;
    pass.assign(prb * size_t(ph + 1), 0);  // the first row: zeros above the pass
    uint8_t* passRows = pass.data() + prb;
#pragma omp parallel for schedule(static) if (parallel)
    for (int j = 0; j < ph; ++j)
      PickPixels(raw.data() + rb * size_t(p[1] + j * p[3]), passRows + prb * size_t(j), p[0], p[2], pw, bits);
    uint8_t* out = data.data() + at;
    std::atomic<bool> failed{false};
#pragma omp parallel if (parallel)
    {
      std::unique_ptr<uint8_t[]> scratch(new (std::nothrow) uint8_t[prb + 1]);
      if (!scratch) failed = true;
#pragma omp for schedule(static)
      for (int j = 0; j < ph; ++j)
        if (scratch)
          FilterBest(mask, passRows + prb * size_t(j), passRows + prb * size_t(j) - prb, prb, bpp,
                     out + (prb + 1) * size_t(j), scratch.get());
    }
    if (failed) return KIT_NO_MEMORY;
    at += (prb + 1) * size_t(ph);
  }
  return KIT_SUCCESS;
}

// The filtered rows of a plain picture. Threads take bands of rows; each
// band fetches the row above it again, so no thread waits for another.
int FilterRows(const KitPngWriter& w, const KitPngWriter::RowSource& rows, int mask, std::vector<uint8_t>& data) {
  const int bits = Channels(w.colourType) * w.bitDepth;
  const size_t bpp = size_t(std::max(1, bits / 8));
  const size_t rb = w.RowBytes();
  data.resize((rb + 1) * size_t(w.height));
  constexpr int kBand = 64;
  const int bands = (w.height + kBand - 1) / kBand;
  std::atomic<bool> failed{false};
#pragma omp parallel if (data.size() >= kParallelBytes)
  {
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[3 * rb + 1]);
    if (!buffer) failed = true;
#pragma omp for schedule(dynamic, 1)
    for (int b = 0; b < bands; ++b) {
      if (!buffer) continue;
      uint8_t* prev = buffer.get();
      uint8_t* cur = prev + rb;
      uint8_t* scratch = cur + rb;
      const int y0 = b * kBand, y1 = std::min(w.height, y0 + kBand);
      if (y0 > 0)
        rows(y0 - 1, prev);
      else
        std::memset(prev, 0, rb);
      for (int y = y0; y < y1; ++y) {
        rows(y, cur);
        FilterBest(mask, cur, prev, rb, bpp, data.data() + (rb + 1) * size_t(y), scratch);
        std::swap(prev, cur);
      }
    }
  }
  return failed ? KIT_NO_MEMORY : KIT_SUCCESS;
}

void PutBe32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

bool WriteChunk(const KitPngWriter::Sink& sink, const char* type, const uint8_t* data, size_t size) {
  uint8_t head[8], tail[4];
  PutBe32(head, uint32_t(size));
  std::memcpy(head + 4, type, 4);
  uint32_t crc = libdeflate_crc32(0, head + 4, 4);
  if (size > 0) crc = libdeflate_crc32(crc, data, size);
  PutBe32(tail, crc);
  return sink(head, 8) && (size == 0 || sink(data, size)) && sink(tail, 4);
}

// libdeflate's level for a zlib level: the fastest that keeps photos and
// flat graphics within a few per cent of zlib's size at that level.
int DeflateLevel(int zlibLevel) {
  static constexpr int kLevels[10] = {0, 2, 3, 4, 4, 4, 4, 6, 8, 9};
  return kLevels[zlibLevel];
}

// The zlib stream around the deflated data. The header's level field says
// what zlib would have said for the level asked for.
int Compress(const std::vector<uint8_t>& data, int zlibLevel, std::vector<uint8_t>& out) {
  libdeflate_compressor* c = libdeflate_alloc_compressor(DeflateLevel(zlibLevel));
  if (!c) return KIT_NO_MEMORY;
  int rc = KIT_SUCCESS;
  try {
    out.resize(2 + libdeflate_deflate_compress_bound(c, data.size()) + 4);
    const size_t n = libdeflate_deflate_compress(c, data.data(), data.size(), out.data() + 2, out.size() - 6);
    if (n == 0) {
      rc = KIT_NO_MEMORY;
    } else {
      const int flevel = zlibLevel < 2 ? 0 : zlibLevel < 6 ? 1 : zlibLevel == 6 ? 2 : 3;
      out[0] = 0x78;  // deflate, 32 KiB window
      out[1] = uint8_t(flevel << 6);
      out[1] = uint8_t(out[1] + (31 - (out[0] * 256 + out[1]) % 31));
      PutBe32(out.data() + 2 + n, libdeflate_adler32(1, data.data(), data.size()));
      out.resize(2 + n + 4);
    }
  } catch (const std::bad_alloc&) {
    rc = KIT_NO_MEMORY;
  }
  libdeflate_free_compressor(c);
  return rc;
}

}  // namespace

size_t KitPngWriter::RowBytes() const {
  return (size_t(std::max(width, 0)) * size_t(Channels(colourType)) * size_t(bitDepth) + 7) / 8;
}

int KitPngWriter::Write(const RowSource& rows, const Sink& sink) const {
  if (!rows || !sink || !ValidDepth(colourType, bitDepth)) return KIT_INVALID_PARAMETER;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return KIT_INVALID_DIMENSIONS;
  const size_t colours = palette.size() / 3;
  if (colourType == kPalette &&
      (palette.size() % 3 != 0 || colours < 1 || colours > (size_t(1) << bitDepth) || paletteAlpha.size() > colours))
    return KIT_INVALID_PARAMETER;
  if (level < -1 || level > 9 || idatBytes == 0 || idatBytes > 0x7FFFFFFF) return KIT_INVALID_PARAMETER;
  const int mask = filterMask >= 0 ? filterMask
                   : (colourType == kPalette || bitDepth < 8) ? kFilterNone
                                                               : kAllFilters;
  std::vector<uint8_t> filtered, deflated;
  try {
    const int rc = interlaced ? FilterInterlaced(*this, rows, mask, filtered) : FilterRows(*this, rows, mask, filtered);
    if (rc != KIT_SUCCESS) return rc;
  } catch (const std::bad_alloc&) {
    return KIT_NO_MEMORY;
  }
  int rc = Compress(filtered, level < 0 ? 6 : level, deflated);
  if (rc != KIT_SUCCESS) return rc;
  std::vector<uint8_t>().swap(filtered);

  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!sink(kSignature, 8)) return KIT_FILE_WRITE;
  uint8_t ihdr[13];
  PutBe32(ihdr, uint32_t(width));
  PutBe32(ihdr + 4, uint32_t(height));
  ihdr[8] = uint8_t(bitDepth);
  ihdr[9] = uint8_t(colourType);
  ihdr[10] = 0;  // deflate
  ihdr[11] = 0;  // adaptive filtering
  ihdr[12] = interlaced ? 1 : 0;
  bool ok = WriteChunk(sink, "IHDR", ihdr, sizeof ihdr);
  // A profile of the wrong colour space would make readers refuse it (or
  // the whole picture); such a profile is left out.
  const bool greyImage = colourType == kGrey || colourType == kGreyAlpha;
  if (ok && KitProfileFits(iccProfile, greyImage)) {
    static const char kName[] = "ICC profile";
    std::vector<uint8_t> body(kName, kName + sizeof kName);  // the name and its terminating 0
    body.push_back(0);  // zlib
    std::vector<uint8_t> packed;
    rc = Compress(iccProfile, 9, packed);
    if (rc != KIT_SUCCESS) return rc;
    body.insert(body.end(), packed.begin(), packed.end());
    ok = WriteChunk(sink, "iCCP", body.data(), body.size());
  }
  if (ok && colourType == kPalette) {
    ok = WriteChunk(sink, "PLTE", palette.data(), colours * 3);
    if (ok && !paletteAlpha.empty()) ok = WriteChunk(sink, "tRNS", paletteAlpha.data(), paletteAlpha.size());
  }
  if (ok && hasBackground) {
    uint8_t b[6];
    size_t n;
    if (colourType == kPalette) {
      b[0] = backgroundIndex;
      n = 1;
    } else if (colourType == kGrey || colourType == kGreyAlpha) {
      b[0] = uint8_t(background[0] >> 8);
      b[1] = uint8_t(background[0]);
      n = 2;
    } else {
      for (int i = 0; i < 3; ++i) {
        b[2 * i] = uint8_t(background[i] >> 8);
        b[2 * i + 1] = uint8_t(background[i]);
      }
      n = 6;
    }
    ok = WriteChunk(sink, "bKGD", b, n);
  }
  if (ok && pixelsPerMetre > 0) {
    uint8_t phys[9];
    PutBe32(phys, pixelsPerMetre);
    PutBe32(phys + 4, pixelsPerMetre);
    phys[8] = 1;  // metres
    ok = WriteChunk(sink, "pHYs", phys, sizeof phys);
  }
  for (size_t at = 0; ok && at < deflated.size(); at += idatBytes)
    ok = WriteChunk(sink, "IDAT", deflated.data() + at, std::min(idatBytes, deflated.size() - at));
  if (ok) ok = WriteChunk(sink, "IEND", nullptr, 0);
  return ok ? KIT_SUCCESS : KIT_FILE_WRITE;
}
