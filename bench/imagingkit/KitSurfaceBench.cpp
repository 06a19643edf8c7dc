// What a photo-sized surface costs the kit beyond the work on its pixels:
// opening a 6000 x 4000 JPEG file against a bare libjpeg decode of the same
// file into memory that is already touched (what djpeg does), and creating
// such a surface and writing it once against a memset of a touched one.
// Each iteration times the bare step too, right before the kit's, and the
// ratio of the two sums is reported (x_djpeg, x_memset), so a loaded
// machine weighs on both alike.
#include <benchmark/benchmark.h>
#include <sys/mman.h>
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
#include "../PhotoJpegFixture.h"

namespace {

using namespace bench_photo;

constexpr size_t kBytes = size_t(kW) * kH * 4;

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

// A surface's first write against the first write of plain fresh memory
// (small pages, mapped and given back each time, as a plain allocation of
// this size is).
void BM_SurfaceFirstWrite(benchmark::State& state) {
  double total = 0, bare = 0;
  bool written = true;
  for (auto _ : state) {
    bare += Seconds([&] {
      void* fresh = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (fresh == MAP_FAILED) {
        state.SkipWithError("mmap");
        return;
      }
      std::memset(fresh, 0x5A, kBytes);
      benchmark::DoNotOptimize(fresh);
      munmap(fresh, kBytes);
    });
    // Freeing counts too: every surface is given back.
    const double dt = Seconds([&] {
      KitBitmap b;
      if (KitCreateBitmap(b, kW, kH, 32) != KIT_SUCCESS) state.SkipWithError("create");
      std::memset(b.pixels, 0x5A, b.ByteSize());
      benchmark::DoNotOptimize(b.pixels);
      written = written && b.pixels[b.ByteSize() - 1] == 0x5A;
    });
    state.SetIterationTime(dt);
    total += dt;
  }
  if (!written) state.SkipWithError("the surface was not written");
  state.counters["x_fresh_memset"] = total / bare;
}

}  // namespace

BENCHMARK(BM_KitJpegOpen)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurfaceFirstWrite)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
