#include "platform/imagingkit/KitRowBands.h"

#include <cstring>
#include <new>

namespace kit {

namespace {

// Bands per thread: enough that threads finishing early find more work,
// few enough that the rows held back at the band ends stay a small part.
constexpr int kBandsPerThread = 16;

}  // namespace

KitRowBands::KitRowBands(KitBitmap& bitmap, int above, int below, size_t scratchBytes)
    : m_bitmap(bitmap),
      m_above(above),
      m_below(below),
      m_rowBytes(size_t(bitmap.width) * size_t(bitmap.bitsPerPixel / 8)),
      m_scratchBytes(scratchBytes) {
  if (bitmap.IsEmpty() || above < 0 || below < 0) return;
  const int h = bitmap.height;
  m_threads = std::max(1, omp_get_max_threads());
  if (m_threads > 1) {
    const int wanted = m_threads * kBandsPerThread;
    // A band at least as tall as its window: windows reach no further than
    // the next band's held-back rows.
    m_rowsPerBand = std::max({(h + wanted - 1) / wanted, above + below, 1});
  } else {
    m_rowsPerBand = h;
  }
  m_bands = (h + m_rowsPerBand - 1) / m_rowsPerBand;
  m_deferred.reset(new (std::nothrow) uint8_t[size_t(m_bands) * size_t(above + below) * m_rowBytes]);
  m_perThreadMemory.reset(new (std::nothrow) uint8_t[size_t(m_threads) * PerThreadBytes() + 64]);
  if (m_perThreadMemory)
    m_perThread = m_perThreadMemory.get() + (64 - uintptr_t(m_perThreadMemory.get()) % 64) % 64;
  try {
    m_rows.resize(size_t(m_threads) * size_t(Window()));
    m_meetings.reset(new std::atomic<int>[size_t(std::max(m_bands - 1, 1))]());
  } catch (const std::bad_alloc&) {
    return;
  }
  m_ok = m_deferred && m_perThread;
}

uint8_t* KitRowBands::Deferred(int band, int first, int end, int y) const {
  size_t slot;
  if (band > 0 && y < first + m_below)
    slot = size_t(y - first);
  else if (band + 1 < m_bands && y >= end - m_above)
    slot = size_t(m_below) + size_t(y - (end - m_above));
  else
    return nullptr;
  return m_deferred.get() + (size_t(band) * size_t(m_above + m_below) + slot) * m_rowBytes;
}

void KitRowBands::Finish(int band, int first, int end, int y, const uint8_t* result) const {
  if (uint8_t* later = Deferred(band, first, end, y))
    std::memcpy(later, result, m_rowBytes);
  else
    Store(y, result);
}

void KitRowBands::StoreMeeting(int k) const {
  const int h = m_bitmap.height, first = k * m_rowsPerBand, end = std::min(first + m_rowsPerBand, h);
  // Band k's last rows (its first ones belong to the meeting above when the
  // band is that short), then band k + 1's first rows.
  for (int y = std::max(first, end - m_above); y < end; ++y)
    if (k == 0 || y >= first + m_below) Store(y, Deferred(k, first, end, y));
  const int nextEnd = std::min(end + m_rowsPerBand, h);
  for (int y = end; y < std::min(nextEnd, end + m_below); ++y) Store(y, Deferred(k + 1, end, nextEnd, y));
}

void KitRowBands::Store(int y, const uint8_t* result) const {
  const KitBitmap& b = m_bitmap;
  const int w = b.width, bpp = b.bitsPerPixel / 8, ch = bpp == 1 ? 1 : 3;
  uint8_t* out = b.Row(y);
  if (b.region.empty() && ch == bpp) {
    std::memcpy(out, result, m_rowBytes);
  } else if (b.region.empty()) {
    // Colour from the result, alpha from the picture.
    for (int x = 0; x < w; ++x) {
      uint32_t o, r;
      std::memcpy(&o, out + size_t(x) * 4, 4);
      std::memcpy(&r, result + size_t(x) * 4, 4);
      o = (o & 0xFF000000u) | (r & 0x00FFFFFFu);
      std::memcpy(out + size_t(x) * 4, &o, 4);
    }
  } else {
    const uint8_t* inside = b.region.data() + size_t(y) * size_t(w);
    for (int x = 0; x < w; ++x) {
      if (!inside[x]) continue;
      for (int c = 0; c < ch; ++c) out[size_t(x) * bpp + c] = result[size_t(x) * bpp + c];
    }
  }
}

}  // namespace kit
