// Runs a neighbourhood kernel over a bitmap's rows in place, on every core,
// without a copy of the picture. Internal to the kit.
//
// The rows are cut into bands that the threads take as they come free.
// Within a band a row's result is held back until the last window that
// reads the row has read it. The rows at a band's ends that the
// neighbouring band's windows reach are written only once both bands are
// done, by whichever thread finishes the second, so each band reads its
// neighbours' rows as they were. A kernel therefore always sees the
// unchanged picture, whatever the number of threads, and no thread waits
// for another before it starts or between bands.
#pragma once

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/framework/OperationCancel.h"
#include "platform/imagingkit/KitBitmap.h"

namespace kit {

class KitRowBands {
 public:
  // A window reaching `above` rows up and `below` rows down (the border rows
  // repeat beyond the picture); each thread gets `scratchBytes` of its own.
  KitRowBands(KitBitmap& bitmap, int above, int below, size_t scratchBytes);

  // False when the buffers could not be had; nothing was changed then.
  bool Allocated() const { return m_ok; }

  // Calls kernel(y, rows, out, scratch, fresh) for every row y: rows[i] is
  // the unchanged row y - above + i (i up to above + below), out receives
  // the row's results at the row's byte layout (only the colour channels of
  // the pixels in the region are stored; alpha stays). A thread calls it for
  // the rows of a band in order, so a kernel may carry sums from row to row
  // in its scratch (64-byte aligned) unless `fresh` says that y starts a band.
  // Between rows a cancel point is checked: a stopped band leaves its rows
  // part done.
  template <typename Kernel>
  void Run(Kernel&& kernel);

 private:
  int Window() const { return m_above + m_below + 1; }
  // Each thread's held-back rows, then its scratch, each rounded to a cache
  // line so that threads share none.
  static size_t Lines(size_t bytes) { return (bytes + 63) / 64 * 64; }
  size_t HeldBytes() const { return Lines((size_t(m_above) + 1) * m_rowBytes); }
  size_t PerThreadBytes() const { return HeldBytes() + Lines(m_scratchBytes); }
  // Where the result of row y of band [first, end) waits until every band
  // is done, or null when it may go to the picture at once.
  uint8_t* Deferred(int band, int first, int end, int y) const;
  void Finish(int band, int first, int end, int y, const uint8_t* result) const;
  // Writes the held-back rows where band k meets band k + 1.
  void StoreMeeting(int k) const;
  void Store(int y, const uint8_t* result) const;

  KitBitmap& m_bitmap;
  int m_above, m_below;
  size_t m_rowBytes;
  size_t m_scratchBytes;
  int m_threads = 1;
  int m_rowsPerBand = 1;
  int m_bands = 0;
  bool m_ok = false;
  std::unique_ptr<uint8_t[]> m_deferred;  // results of the rows at each band's ends
  // Per meeting of band k and k + 1: how many of the two are done.
  std::unique_ptr<std::atomic<int>[]> m_meetings;
  std::unique_ptr<uint8_t[]> m_perThreadMemory;
  uint8_t* m_perThread = nullptr;          // held-back results and scratch
  std::vector<const uint8_t*> m_rows;      // each thread's window of rows
};

template <typename Kernel>
void KitRowBands::Run(Kernel&& kernel) {
  if (!m_ok) return;
  const int h = m_bitmap.height, window = Window();
  const size_t ring = size_t(m_above) + 1, heldBytes = HeldBytes(), perThread = PerThreadBytes();
#pragma omp parallel num_threads(m_threads)
  {
    const int t = omp_get_thread_num();
    uint8_t* const held = m_perThread + size_t(t) * perThread;
    uint8_t* const scratch = held + heldBytes;
    const uint8_t** const rows = m_rows.data() + size_t(t) * size_t(window);
    auto slot = [&](int y) { return held + size_t(y) % ring * m_rowBytes; };
    // Bands are handed out one at a time so that a thread slowed by other
    // work on the machine holds up no one.
#pragma omp for schedule(dynamic, 1)
    for (int k = 0; k < m_bands; ++k) {
      const int first = k * m_rowsPerBand, end = std::min(first + m_rowsPerBand, h);
      bool stopped = false;
      for (int y = first; y < end; ++y) {
        if (OperationCancelPoint()) {  // stopped: the caller drops the rows
          stopped = true;
          break;
        }
        for (int i = 0; i < window; ++i) rows[i] = m_bitmap.Row(std::clamp(y - m_above + i, 0, h - 1));
        kernel(y, static_cast<const uint8_t* const*>(rows), slot(y), scratch, y == first);
        // Row y - above has been read for the last time in this band.
        if (y - m_above >= first) Finish(k, first, end, y - m_above, slot(y - m_above));
      }
      if (stopped) continue;
      for (int y = std::max(first, end - m_above); y < end; ++y) Finish(k, first, end, y, slot(y));
      // The second band done at a meeting writes the rows both held back.
      if (k > 0 && m_meetings[size_t(k) - 1].fetch_add(1, std::memory_order_acq_rel) == 1) StoreMeeting(k - 1);
      if (k + 1 < m_bands && m_meetings[size_t(k)].fetch_add(1, std::memory_order_acq_rel) == 1) StoreMeeting(k);
    }
  }
}

}  // namespace kit
