/*
 * Lists scanners and reads one image through SANE, using a short-lived session for each call.
 * KitAcquire opens the device, lets ReadFrame gather one or more frames into a shared RGB buffer,
 * and converts that buffer into a 32-bit bitmap at the end. SaneMutex is held for a whole call,
 * while CancelMutex is held only briefly, so that KitCancelAcquire can get through during a scan.
 * Results are assigned to the caller's object only on success.
 */
#include "platform/imagingkit/KitAcquire.h"

#include <sane/sane.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/imagingkit/KitInternal.h"

namespace {

// SANE is initialised for each call (so that its configuration is read
// afresh) and is not re-entrant: calls are serialised.
std::mutex& SaneMutex() {
  static std::mutex m;
  return m;
}

// The open scan's handle for KitCancelAcquire, which runs on another
// thread: SANE allows sane_cancel at any time while the handle is valid, so
// the handle is withdrawn under this lock before it is closed.
std::mutex& CancelMutex() {
  static std::mutex m;
  return m;
}
// Guarded by CancelMutex, and non-null only while a device opened by KitAcquire may be cancelled.
SANE_Handle g_scanning = nullptr;
std::atomic<bool> g_cancelled{false};

// Ties the handle and the library session to a scope, so each early return closes the device
// before sane_exit. Callers declare it after the SaneMutex lock; being destroyed first, it shuts
// down while the lock is still held.
struct SaneSession {
  bool ok = false;
  SANE_Handle handle = nullptr;
  SaneSession() {
    SANE_Int version = 0;
    ok = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
  }
  ~SaneSession() {
    if (handle) {
      {
        std::lock_guard<std::mutex> lock(CancelMutex());
        if (g_scanning == handle) g_scanning = nullptr;
      }
      sane_cancel(handle);
      sane_close(handle);
    }
    if (ok) sane_exit();
  }
};

// Shared by the frames of one image. In a three-pass scan each frame fills one channel of the same
// pixels.
struct Planes {
  int width = 0;
  int64_t lines = 0;
  // Per output pixel: red, green, blue.
  std::vector<uint8_t> rgb;
};

// Reads one frame into `planes`; `channel` is -1 for a grey or RGB frame, or
// 0/1/2 for a single colour of a three-pass scan.
int ReadFrame(SANE_Handle h, const SANE_Parameters& p, int channel, Planes& planes) {
  if (p.depth != 1 && p.depth != 8 && p.depth != 16) return KIT_UNSUPPORTED;
  if (p.bytes_per_line <= 0 || p.pixels_per_line <= 0) return KIT_FAILURE;
  // SANE reports -1 lines when the height is not known in advance, so 1 stands in here and the
  // real height is checked as lines arrive.
  int rc = KitCheckDimensions(p.pixels_per_line, std::max(p.lines, 1), 32);
  if (rc != KIT_SUCCESS) return rc;
  if (planes.width == 0) planes.width = p.pixels_per_line;
  if (planes.width != p.pixels_per_line) return KIT_FAILURE;
  int samples = p.format == SANE_FRAME_RGB ? 3 : 1;
  std::vector<uint8_t> line(size_t(p.bytes_per_line));
  size_t filled = 0;
  int64_t y = 0;
  std::vector<SANE_Byte> buf(65536);
  for (;;) {
    SANE_Int got = 0;
    SANE_Status st = sane_read(h, buf.data(), SANE_Int(buf.size()), &got);
    // Some back ends end a cancelled frame as if it were complete.
    if (g_cancelled) return KIT_FAILURE;
    if (st == SANE_STATUS_EOF) break;
    if (st != SANE_STATUS_GOOD) return KIT_FAILURE;
    for (SANE_Int i = 0; i < got; ++i) {
      line[filled++] = buf[size_t(i)];
      // Reads need not end at line boundaries. With 100-byte lines, a read of 250 bytes completes
      // two lines and carries 50 bytes over; an incomplete line at the end of the frame is
      // dropped.
      if (filled < line.size()) continue;
      filled = 0;
      // Checked before the buffer grows, so a device that keeps sending lines cannot push it past
      // the limits.
      if (y >= int64_t(KIT_MAX_SIDE) || (y + 1) * planes.width > KIT_MAX_PIXELS) return KIT_INVALID_DIMENSIONS;
      size_t need = size_t(y + 1) * size_t(planes.width) * 3;
      // Only grows: a later colour frame must find the channels already written by earlier ones.
      if (planes.rgb.size() < need) planes.rgb.resize(need, 0);
      uint8_t* out = &planes.rgb[size_t(y) * size_t(planes.width) * 3];
      for (int x = 0; x < planes.width; ++x) {
        for (int s = 0; s < samples; ++s) {
          int v;
          int idx = x * samples + s;
          if (p.depth == 1) v = (line[size_t(idx / 8)] >> (7 - idx % 8)) & 1 ? 0 : 255;  // 1 is black
          else if (p.depth == 8) v = line[size_t(idx)];
          else {
            uint16_t w16;
            // SANE delivers 16-bit samples in the machine's byte order. memcpy avoids an unaligned
            // read, and the shift keeps the high byte: 0x1234 becomes 0x12.
            std::memcpy(&w16, &line[size_t(idx) * 2], 2);
            v = w16 >> 8;
          }
          if (samples == 3) out[x * 3 + s] = uint8_t(v);
          else if (channel < 0) out[x * 3] = out[x * 3 + 1] = out[x * 3 + 2] = uint8_t(v);
          else out[x * 3 + channel] = uint8_t(v);
        }
      }
      ++y;
    }
  }
  // The longest frame sets the height; channels that a shorter frame did not reach stay 0.
  planes.lines = std::max(planes.lines, y);
  return KIT_SUCCESS;
}

}  // namespace

int KitListScanDevices(std::vector<KitScanDevice>& devices) {
  std::lock_guard<std::mutex> lock(SaneMutex());
  SaneSession s;
  if (!s.ok) return KIT_NO_DEVICE;
  const SANE_Device** list = nullptr;
  if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD) return KIT_NO_DEVICE;
  std::vector<KitScanDevice> out;
  for (int i = 0; list && list[i]; ++i) {
    // Copies the strings, with null as empty, because SANE owns the list and the session ends on
    // return.
    auto str = [](const char* p) { return std::string(p ? p : ""); };
    out.push_back({str(list[i]->name), str(list[i]->vendor), str(list[i]->model), str(list[i]->type)});
  }
  devices = std::move(out);
  return KIT_SUCCESS;
}

int KitAcquire(const std::string& deviceName, KitBitmap& bitmap, int colourOrder) {
  if (colourOrder != KIT_ORDER_RGB && colourOrder != KIT_ORDER_BGR) return KIT_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(SaneMutex());
  // Cleared only once SaneMutex is held, so a call still waiting its turn cannot erase the cancel
  // meant for the running scan.
  g_cancelled = false;
  SaneSession s;
  if (!s.ok) return KIT_NO_DEVICE;
  std::string name = deviceName;
  if (name.empty()) {
    const SANE_Device** list = nullptr;
    if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list || !list[0]) return KIT_NO_DEVICE;
    name = list[0]->name ? list[0]->name : "";
  }
  if (sane_open(name.c_str(), &s.handle) != SANE_STATUS_GOOD) {
    // Keeps the destructor from closing a handle that was never opened.
    s.handle = nullptr;
    return KIT_NO_DEVICE;
  }
  {
    std::lock_guard<std::mutex> cancel(CancelMutex());
    // Testing the flag and publishing the handle under one lock leaves no gap: a cancel either
    // came earlier and is seen here, or comes later and finds the handle.
    if (g_cancelled) return KIT_FAILURE;
    g_scanning = s.handle;
  }
  Planes planes;
  // A grey or RGB image normally takes one pass and separate colours take three; last_frame ends
  // the loop. Parameters are read after each sane_start, when they are exact for that frame.
  for (;;) {
    if (g_cancelled) return KIT_FAILURE;
    if (sane_start(s.handle) != SANE_STATUS_GOOD) return KIT_FAILURE;
    SANE_Parameters p;
    if (sane_get_parameters(s.handle, &p) != SANE_STATUS_GOOD) return KIT_FAILURE;
    int channel = -1;
    switch (p.format) {
      case SANE_FRAME_GRAY: case SANE_FRAME_RGB: break;
      case SANE_FRAME_RED: channel = 0; break;
      case SANE_FRAME_GREEN: channel = 1; break;
      case SANE_FRAME_BLUE: channel = 2; break;
      default: return KIT_UNSUPPORTED;
    }
    int rc = ReadFrame(s.handle, p, channel, planes);
    if (rc != KIT_SUCCESS) return rc;
    if (p.last_frame) break;
  }
  if (planes.width <= 0 || planes.lines <= 0) return KIT_FAILURE;
  KitBitmap out;
  int rc = KitCreateBitmap(out, planes.width, int(planes.lines), 32, colourOrder);
  if (rc != KIT_SUCCESS) return rc;
  for (int y = 0; y < out.height; ++y) {
    const uint8_t* src = &planes.rgb[size_t(y) * size_t(planes.width) * 3];
    uint8_t* d = out.Row(y);
    for (int x = 0; x < out.width; ++x, src += 3, d += 4) {
      d[0] = colourOrder == KIT_ORDER_BGR ? src[2] : src[0];
      d[1] = src[1];
      d[2] = colourOrder == KIT_ORDER_BGR ? src[0] : src[2];
      d[3] = 255;
    }
  }
  bitmap = std::move(out);
  return KIT_SUCCESS;
}

void KitCancelAcquire() {
  std::lock_guard<std::mutex> lock(CancelMutex());
  // Set even without an open handle, so that KitAcquire can notice it between opening the device
  // and starting the scan.
  g_cancelled = true;
  if (g_scanning) sane_cancel(g_scanning);
}

// Waits for a running scan to finish, since it needs SaneMutex too.
bool KitScanAvailable() {
  std::lock_guard<std::mutex> lock(SaneMutex());
  SaneSession s;
  return s.ok;
}
