// What a photo-sized surface costs the kit beyond the work on its pixels:
// opening a 6000 x 4000 JPEG file against a bare libjpeg decode of the same
// file into memory that is already touched (what djpeg does), and creating
// such a surface and writing it once against a memset of a touched one.
// Each iteration times the bare step too, right before the kit's, and the
// ratio of the two sums is reported (x_djpeg, x_memset), so a loaded
// machine weighs on both alike.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/imagingkit/KitBitmap.h"
#include "platform/imagingkit/KitFile.h"

namespace {

constexpr int kW = 6000, kH = 4000;
constexpr size_t kBytes = size_t(kW) * kH * 4;
using Clock = std::chrono::steady_clock;

std::string PhotoPathOf(pid_t pid) { return "/tmp/kitbench-photo-" + std::to_string(pid) + ".jpg"; }

// A photo-like picture (smooth gradients with some texture) saved as a
// JPEG file once per run.
const std::string& PhotoPath() {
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
void BareDecode(const std::string& path, uint8_t* out) {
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

void BM_KitJpegOpen(benchmark::State& state) {
  const std::string& path = PhotoPath();
  std::vector<uint8_t> touched(kBytes, 1);
  double total = 0, bare = 0;
  for (auto _ : state) {
    bare += Seconds([&] { BareDecode(path, touched.data()); });
    const double dt = Seconds([&] {
      KitBitmap b;
      if (KitLoadFile(path, b, 32, KIT_ORDER_BGR) != KIT_SUCCESS) state.SkipWithError("load");
      benchmark::DoNotOptimize(b.pixels);
    });
    state.SetIterationTime(dt);
    total += dt;
  }
  state.counters["MP/s"] =
      benchmark::Counter(double(kW) * kH * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
  state.counters["x_djpeg"] = total / bare;
}

void BM_SurfaceFirstWrite(benchmark::State& state) {
  std::vector<uint8_t> touched(kBytes, 1);
  double total = 0, bare = 0;
  for (auto _ : state) {
    bare += Seconds([&] { std::memset(touched.data(), 0x5A, kBytes); });
    // Freeing counts too: every surface is given back.
    const double dt = Seconds([&] {
      KitBitmap b;
      if (KitCreateBitmap(b, kW, kH, 32) != KIT_SUCCESS) state.SkipWithError("create");
      std::memset(b.pixels, 0x5A, b.ByteSize());
      benchmark::DoNotOptimize(b.pixels);
    });
    state.SetIterationTime(dt);
    total += dt;
  }
  state.counters["x_memset"] = total / bare;
}

}  // namespace

BENCHMARK(BM_KitJpegOpen)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurfaceFirstWrite)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
