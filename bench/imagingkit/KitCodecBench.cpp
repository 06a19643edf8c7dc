// Decoding and encoding through the kit against the bare library call on the
// same bytes, so that the layer's own cost shows as the ratio of the two.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/imagingkit/KitBitmap.h"
#include "platform/imagingkit/KitColour.h"
#include "platform/imagingkit/KitFile.h"

namespace {

// Pairs each kit call with a hand-written use of the plain library (libjpeg, libpng, giflib) and
// reports both in megapixels per second. The source picture, its encoded forms, the frame list and
// the GIF file are static, built on first use and then shared by the benchmarks. Decoders take the
// bytes the kit saved, and encoders start from the same pixels. The settings of a pair, such as
// quality and pixel layout, have to be changed together or the ratio loses its meaning.
constexpr int kW = 6000, kH = 4000;
constexpr int kGifW = 320, kGifH = 240, kFrames = 100;

const KitBitmap& Photo() {
  static KitBitmap b = [] {
    KitBitmap p;
    KitCreateBitmap(p, kW, kH, 32);
    for (int y = 0; y < kH; ++y) {
      uint8_t* r = p.Row(y);
      for (int x = 0; x < kW; ++x) {
        // The bytes are blue, green, red, alpha, and the casts wrap: at the last pixel blue is 249
        // + 99 = 348, stored as 92, and green is 23990001 >> 12 = 5856, stored as 224.
        r[x * 4] = uint8_t(x / 24 + y / 40);
        r[x * 4 + 1] = uint8_t((x * y) >> 12);
        r[x * 4 + 2] = uint8_t(y / 16);
        r[x * 4 + 3] = 255;
      }
    }
    return p;
  }();
  return b;
}

const std::vector<uint8_t>& Encoded(int format) {
  static std::vector<uint8_t> jpeg, png;
  // Anything but JPEG lands in the PNG cache, so a third format needs a vector of its own. JPEG is
  // saved at 24 bits because it has no alpha.
  std::vector<uint8_t>& v = format == KIT_FORMAT_JPEG ? jpeg : png;
  if (v.empty()) KitSaveMemory(v, Photo(), format, format == KIT_FORMAT_JPEG ? 24 : 32);
  return v;
}

const KitBitmapList& Frames() {
  static KitBitmapList list = [] {
    KitBitmapList l;
    for (int i = 0; i < kFrames; ++i) {
      KitBitmap f;
      KitCreateBitmap(f, kGifW, kGifH, 8);
      f.palette = KitFixedPalette(8);
      // The pattern moves one pixel left per frame, so the frames differ. The largest index is
      // (319 + 99) / 8 + 239 / 8 = 52 + 29 = 81.
      for (int y = 0; y < kGifH; ++y)
        for (int x = 0; x < kGifW; ++x) f.Row(y)[x] = uint8_t(((x + i) / 8 + y / 8) % 200);
      KitListAppendMove(l, std::move(f), 40, 2);
    }
    return l;
  }();
  return list;
}

const std::string& GifPath() {
  static std::string path = [] {
    std::string p = "/tmp/kitbench-" + std::to_string(getpid()) + ".gif";
    KitSaveFileList(p, Frames(), KIT_FORMAT_GIF, 8);
    // The handler is registered while path is still being built, so at exit it runs after path is
    // destroyed; it therefore makes the name again from the process id.
    std::atexit([] { std::remove(("/tmp/kitbench-" + std::to_string(getpid()) + ".gif").c_str()); });
    return p;
  }();
  return path;
}

void Megapixels(benchmark::State& state, int64_t pixels) {
  state.counters["MP/s"] = benchmark::Counter(double(pixels) * double(state.iterations()) / 1e6,
                                              benchmark::Counter::kIsRate);
}

// ---- JPEG
void BM_KitJpegDecode(benchmark::State& state) {
  const auto& data = Encoded(KIT_FORMAT_JPEG);
  for (auto _ : state) {
    KitBitmap b;
    if (KitLoadMemory(data.data(), data.size(), b, 32, KIT_ORDER_BGR) != KIT_SUCCESS) state.SkipWithError("load");
    benchmark::DoNotOptimize(b.pixels);
  }
  Megapixels(state, int64_t(kW) * kH);
}

// The bare decoders write into memory touched beforehand, so they time the
// library alone and not the first-touch page faults of a fresh buffer (the
// kit's surfaces come from huge pages and hardly fault).
std::vector<uint8_t>& DecodeTarget() {
  static std::vector<uint8_t> out(size_t(kW) * kH * 4, 0);
  // Cleared on every call because the JPEG and PNG decoders share this buffer: pixels left by one
  // would let Decoded pass for the other.
  std::memset(out.data(), 0, out.size());
  return out;
}

// The middle row of a decoded picture is not all 0: the decoder did its work.
bool Decoded(const std::vector<uint8_t>& out) {
  const uint8_t* row = out.data() + size_t(kH / 2) * kW * 4;
  return std::any_of(row, row + size_t(kW) * 4, [](uint8_t v) { return v != 0; });
}

void BM_BareJpegDecode(benchmark::State& state) {
  const auto& data = Encoded(KIT_FORMAT_JPEG);
  std::vector<uint8_t>& out = DecodeTarget();
  for (auto _ : state) {
    jpeg_decompress_struct c;
    jpeg_error_mgr e;
    // The error manager has to be in place before the create call, which reports through it. The
    // standard one ends the process on a fatal error instead of returning.
    c.err = jpeg_std_error(&e);
    jpeg_create_decompress(&c);
    jpeg_mem_src(&c, data.data(), (unsigned long)data.size());
    jpeg_read_header(&c, TRUE);
    // Set after the header is read, which puts a default here, and before the start call, which
    // fixes the output format. It gives 4 bytes a pixel, as the row step below expects.
    c.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&c);
    while (c.output_scanline < c.output_height) {
      JSAMPROW row = out.data() + size_t(c.output_scanline) * kW * 4;
      jpeg_read_scanlines(&c, &row, 1);
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    benchmark::DoNotOptimize(out.data());
  }
  if (!Decoded(out)) state.SkipWithError("nothing decoded");
  Megapixels(state, int64_t(kW) * kH);
}

void BM_KitJpegEncode(benchmark::State& state) {
  KitSaveOptions o;
  o.quality = 27;  // the kit factor for libjpeg quality 90
  for (auto _ : state) {
    std::vector<uint8_t> out;
    KitSaveMemory(out, Photo(), KIT_FORMAT_JPEG, 24, o);
    benchmark::DoNotOptimize(out.data());
  }
  Megapixels(state, int64_t(kW) * kH);
}

void BM_BareJpegEncode(benchmark::State& state) {
  const KitBitmap& p = Photo();
  for (auto _ : state) {
    jpeg_compress_struct c;
    jpeg_error_mgr e;
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    // With a null buffer the library allocates and grows its own. It keeps the addresses of buf
    // and size and settles their values in jpeg_finish_compress, so both are read only after that,
    // and buf must be freed here.
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buf, &size);
    c.image_width = kW;
    c.image_height = kH;
    c.input_components = 4;
    c.in_color_space = JCS_EXT_BGRX;
    // Needs in_color_space already set, and resets the quality, so the quality call must come
    // after it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
      JSAMPROW row = p.Row(int(c.next_scanline));
      jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<uint8_t> out(buf, buf + size);  // the kit hands back a vector too
    free(buf);
    benchmark::DoNotOptimize(out.data());
  }
  Megapixels(state, int64_t(kW) * kH);
}

// ---- PNG
void BM_KitPngDecode(benchmark::State& state) {
  const auto& data = Encoded(KIT_FORMAT_PNG);
  for (auto _ : state) {
    KitBitmap b;
    if (KitLoadMemory(data.data(), data.size(), b, 32, KIT_ORDER_BGR) != KIT_SUCCESS) state.SkipWithError("load");
    benchmark::DoNotOptimize(b.pixels);
  }
  Megapixels(state, int64_t(kW) * kH);
}

void BM_BarePngDecode(benchmark::State& state) {
  const auto& data = Encoded(KIT_FORMAT_PNG);
  std::vector<uint8_t>& out = DecodeTarget();
  for (auto _ : state) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    // Reads the header and fills in img; the format is chosen afterwards, before the pixels are
    // decoded. Row stride 0 in the next step means packed rows of 24000 bytes, the layout Decoded
    // expects.
    png_image_begin_read_from_memory(&img, data.data(), data.size());
    img.format = PNG_FORMAT_BGRA;
    png_image_finish_read(&img, nullptr, out.data(), 0, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
  if (!Decoded(out)) state.SkipWithError("nothing decoded");
  Megapixels(state, int64_t(kW) * kH);
}

void BM_KitPngEncode(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<uint8_t> out;
    KitSaveMemory(out, Photo(), KIT_FORMAT_PNG, 32);
    benchmark::DoNotOptimize(out.data());
  }
  Megapixels(state, int64_t(kW) * kH);
}

void BM_BarePngEncode(benchmark::State& state) {
  const KitBitmap& p = Photo();
  for (auto _ : state) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = kW;
    img.height = kH;
    img.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    // Given no memory, this call stores nothing and puts the byte count in size; the second call
    // takes size as the room it has. Stride 0 means packed rows, so p must have no padding after
    // each 24000 bytes.
    png_image_write_to_memory(&img, nullptr, &size, 0, p.pixels, 0, nullptr);
    std::vector<uint8_t> out(size);
    png_image_write_to_memory(&img, out.data(), &size, 0, p.pixels, 0, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
  Megapixels(state, int64_t(kW) * kH);
}

// ---- GIF, 100 frames
int ReadMem(GifFileType* g, GifByteType* out, int n) {
  // UserData is the caller's pair: the next byte and the count left. Both move on here, so a
  // request for 100 bytes with 40 left gives 40, and later ones give 0.
  auto* s = static_cast<std::pair<const uint8_t*, size_t>*>(g->UserData);
  size_t k = std::min(size_t(n), s->second);
  std::memcpy(out, s->first, k);
  s->first += k;
  s->second -= k;
  return int(k);
}

std::vector<uint8_t> GifBytes() {
  std::vector<uint8_t> v;
  FILE* f = std::fopen(GifPath().c_str(), "rb");
  if (!f) return v;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) v.insert(v.end(), buf, buf + n);
  std::fclose(f);
  return v;
}

void BM_KitGifDecode(benchmark::State& state) {
  const std::string& path = GifPath();
  for (auto _ : state) {
    KitBitmapList l;
    if (KitLoadFileList(path, l, 0, KIT_ORDER_BGR) != KIT_SUCCESS) state.SkipWithError("load");
    benchmark::DoNotOptimize(l.items.data());
  }
  Megapixels(state, int64_t(kGifW) * kGifH * kFrames);
}

void BM_BareGifDecode(benchmark::State& state) {
  static const std::vector<uint8_t> bytes = GifBytes();
  for (auto _ : state) {
    // ReadMem uses the pair up, so each pass needs a fresh one over the same bytes.
    std::pair<const uint8_t*, size_t> src{bytes.data(), bytes.size()};
    int err = 0;
    GifFileType* g = DGifOpen(&src, ReadMem, &err);
    DGifSlurp(g);
    benchmark::DoNotOptimize(g->SavedImages);
    DGifCloseFile(g, &err);
  }
  Megapixels(state, int64_t(kGifW) * kGifH * kFrames);
}

int WriteMem(GifFileType* g, const GifByteType* d, int n) {
  // Appends to the vector given to EGifOpen; giflib takes a return other than n as a failed write.
  static_cast<std::vector<uint8_t>*>(g->UserData)->insert(static_cast<std::vector<uint8_t>*>(g->UserData)->end(), d, d + n);
  return n;
}

void BM_KitGifEncode(benchmark::State& state) {
  const std::string path = "/tmp/kitbench-enc-" + std::to_string(getpid()) + ".gif";
  const KitBitmapList& l = Frames();
  for (auto _ : state) {
    if (KitSaveFileList(path, l, KIT_FORMAT_GIF, 8) != KIT_SUCCESS) state.SkipWithError("save");
  }
  std::remove(path.c_str());
  Megapixels(state, int64_t(kGifW) * kGifH * kFrames);
}

void BM_BareGifEncode(benchmark::State& state) {
  const KitBitmapList& l = Frames();
  const std::string path = "/tmp/kitbench-bare-" + std::to_string(getpid()) + ".gif";
  for (auto _ : state) {
    std::vector<uint8_t> out;
    int err = 0;
    GifFileType* g = EGifOpen(&out, WriteMem, &err);
    // The version is written out with the screen descriptor, so it must be set before that call.
    EGifSetGifVersion(g, true);
    EGifPutScreenDesc(g, kGifW, kGifH, 8, 0, nullptr);
    for (const KitListItem& it : l.items) {
      // Disposal 2, no wait for input, a delay of 4 hundredths of a second and no transparent
      // colour. The extension has to come before the image it applies to.
      GraphicsControlBlock gcb{2, false, 4, NO_TRANSPARENT_COLOR};
      GifByteType ext[4];
      EGifGCBToExtension(&gcb, ext);
      EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, 4, ext);
      GifColorType colours[256];
      // Each frame carries its own colour map, as the screen descriptor has none. The palette must
      // hold all 256 entries, though the pixels use none above 81.
      for (int i = 0; i < 256; ++i)
        colours[i] = {it.bitmap.palette[size_t(i)].red, it.bitmap.palette[size_t(i)].green, it.bitmap.palette[size_t(i)].blue};
      ColorMapObject* map = GifMakeMapObject(256, colours);
      EGifPutImageDesc(g, 0, 0, kGifW, kGifH, false, map);
      for (int y = 0; y < kGifH; ++y) EGifPutLine(g, it.bitmap.Row(y), kGifW);
      GifFreeMapObject(map);
    }
    EGifCloseFile(g, &err);
    // Written to a file as the kit does.
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(out.data(), 1, out.size(), f);
    fsync(fileno(f));
    std::fclose(f);
  }
  std::remove(path.c_str());
  Megapixels(state, int64_t(kGifW) * kGifH * kFrames);
}

}  // namespace

BENCHMARK(BM_KitJpegDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareJpegDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KitJpegEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareJpegEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KitPngDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePngDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KitPngEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePngEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KitGifDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareGifDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KitGifEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareGifEncode)->Unit(benchmark::kMillisecond);
