// A photo-sized JPEG made once per run and djpeg's work on it, shared by the
// benchmarks that weigh an open against a bare libjpeg decode.
#pragma once

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/imagingkit/KitBitmap.h"
#include "platform/imagingkit/KitFile.h"

namespace bench_photo {

constexpr int kW = 6000, kH = 4000;
using Clock = std::chrono::steady_clock;

inline std::string PhotoPathOf(pid_t pid) { return "/tmp/lumarbo-bench-photo-" + std::to_string(pid) + ".jpg"; }


// A photo-like picture (smooth gradients with some texture) saved as a
// JPEG file once per run.
inline const std::string& PhotoPath() {
  static const std::string path = [] {
    KitBitmap p;
    KitCreateBitmap(p, kW, kH, 24);
    uint32_t noise = 1;
    for (int y = 0; y < kH; ++y) {
      uint8_t* r = p.Row(y);
      for (int x = 0; x < kW; ++x) {
        noise = noise * 1664525u + 1013904223u;
        const int n = int(noise >> 29);
        r[x * 3] = uint8_t(x / 24 + y / 40 + n);
        r[x * 3 + 1] = uint8_t(((x * y) >> 13) + n);
        r[x * 3 + 2] = uint8_t(y / 16 + n);
      }
    }
    const std::string file = PhotoPathOf(getpid());
    KitSaveFile(file, p, KIT_FORMAT_JPEG, 24);
    std::atexit([] { std::remove(PhotoPathOf(getpid()).c_str()); });
    return file;
  }();
  return path;
}

template <typename Op>
double Seconds(Op op) {
  const auto t0 = Clock::now();
  op();
  benchmark::ClobberMemory();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// djpeg's work: read the file and decode it to BGRA rows of one buffer that
// has been written before.
inline void BareDecode(const std::string& path, uint8_t* out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return;
  jpeg_decompress_struct c;
  jpeg_error_mgr e;
  c.err = jpeg_std_error(&e);
  jpeg_create_decompress(&c);
  jpeg_stdio_src(&c, f);
  jpeg_read_header(&c, TRUE);
  c.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&c);
  while (c.output_scanline < c.output_height) {
    JSAMPROW row = out + size_t(c.output_scanline) * kW * 4;
    jpeg_read_scanlines(&c, &row, 1);
  }
  jpeg_finish_decompress(&c);
  jpeg_destroy_decompress(&c);
  std::fclose(f);
}

}  // namespace bench_photo
