// The PNG writer: every colour type and depth it offers, plain and
// interlaced, reads back pixel-exact through libpng and GraphicsMagick; the
// bytes do not depend on the number of threads; the file stays near the
// size zlib gives.
#include "platform/imagingkit/KitPngWriter.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/imagingkit/KitBitmap.h"
#include "platform/imagingkit/KitThreads.h"

namespace {

// Builds pictures row by row in PNG's own byte layout, encodes them into memory with KitPngWriter
// and compares what a second reader gets back. Header sets up a writer, MakeRows fills rows to
// suit it, Encode collects the file's bytes, and ReadRaw decodes them with libpng into rows of the
// same layout, so the two can be compared directly. LibpngEncode writes the same rows with libpng
// as a yardstick for pixels and size. The worker thread count is shared state, so the test that
// changes it ends by passing 0.
int Channels(int type) { return type == 0 || type == 3 ? 1 : type == 4 ? 2 : type == 2 ? 3 : 4; }

// Rows of a picture in PNG's layout: smooth ramps with noise, so that
// every filter has something to choose between.
std::vector<std::vector<uint8_t>> MakeRows(const KitPngWriter& w, uint32_t seed) {
  std::mt19937 rng(seed);
  const int bits = Channels(w.colourType) * w.bitDepth;
  const int maxValue = (1 << w.bitDepth) - 1;
  // Palette indices must stay below the number of entries, which can be less than the depth
  // allows: Header gives 200 at 8 bits, not 256.
  const int entries = w.colourType == KitPngWriter::kPalette ? int(w.palette.size() / 3) : maxValue + 1;
  // Rows start at zero because the packed branch below ORs its samples in, and the unused bits at
  // the end of a row must stay 0 to match what is read back.
  std::vector<std::vector<uint8_t>> rows(size_t(w.height), std::vector<uint8_t>(w.RowBytes(), 0));
  for (int y = 0; y < w.height; ++y)
    for (int x = 0; x < w.width; ++x)
      for (int c = 0; c < Channels(w.colourType); ++c) {
        int v = (x * 3 + y * 5 + c * 40 + int(rng() % 7)) % entries;
        if (v > maxValue) v = maxValue;
        if (bits >= 8) {
          rows[size_t(y)][size_t(x) * size_t(Channels(w.colourType)) + size_t(c)] = uint8_t(v);
        } else {
          // PNG puts the leftmost pixel in the highest bits. At depth 2, x = 5 starts at bit 10:
          // byte 1, shifted left by 8 - 2 - 2 = 4. The channel plays no part, as only one-channel
          // kinds have pixels under 8 bits.
          const size_t at = size_t(x) * size_t(bits);
          rows[size_t(y)][at / 8] = uint8_t(rows[size_t(y)][at / 8] | (v << (8 - bits - int(at % 8))));
        }
      }
  return rows;
}

std::vector<uint8_t> Encode(const KitPngWriter& w, const std::vector<std::vector<uint8_t>>& rows, int* rc = nullptr) {
  std::vector<uint8_t> out;
  // Copies a whole row, so the buffer passed in must hold RowBytes() bytes. The callback only
  // reads rows and keeps no state between calls.
  const int result = w.Write([&](int y, uint8_t* row) { std::memcpy(row, rows[size_t(y)].data(), rows[size_t(y)].size()); },
                             [&](const uint8_t* d, size_t n) {
                               out.insert(out.end(), d, d + n);
                               return true;
                             });
  if (rc) *rc = result;
  return out;
}

// Read position in a file held in memory. The bytes are not owned, and pos never passes their end.
struct Mem {
  const std::vector<uint8_t>* bytes;
  size_t pos;
};

// The rows as libpng reads them, without any transformation but the
// interlace; false when libpng refuses the file (a bad CRC, a bad stream).
bool ReadRaw(const std::vector<uint8_t>& file, std::vector<std::vector<uint8_t>>& rows, int& type, int& depth,
             int& interlace) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  Mem mem{&file, 0};
  std::vector<png_bytep> pointers;
  // libpng reports an error by jumping back here, so a failure in any call below frees both
  // structures and returns false.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &mem, [](png_structp p, png_bytep out, png_size_t n) {
    auto* m = static_cast<Mem*>(png_get_io_ptr(p));
    // Compares with what is left rather than adding n to pos, which cannot overflow. png_error
    // does not return, so the copy never runs past the end.
    if (n > m->bytes->size() - m->pos) png_error(p, "short");
    std::memcpy(out, m->bytes->data() + m->pos, n);
    m->pos += n;
  });
  png_read_info(png, info);
  type = png_get_color_type(png, info);
  depth = png_get_bit_depth(png, info);
  interlace = png_get_interlace_type(png, info);
  // Must come before png_read_update_info; png_read_image then goes through all the Adam7 passes
  // and leaves full rows.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  rows.assign(png_get_image_height(png, info), std::vector<uint8_t>(png_get_rowbytes(png, info)));
  // These pointers go straight into rows, which must not be resized until the image is read.
  for (auto& r : rows) pointers.push_back(r.data());
  png_read_image(png, pointers.data());
  // Reads on to IEND, so a file that breaks off after its last pixel is refused as well.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// The same picture written by libpng itself at the same level and filters.
std::vector<uint8_t> LibpngEncode(const KitPngWriter& w, const std::vector<std::vector<uint8_t>>& rows) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> pointers;
  for (auto& r : rows) pointers.push_back(const_cast<png_bytep>(r.data()));
  std::vector<png_color> pal;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  // The flush callback is empty because a vector has nothing to flush; given null, libpng would
  // use its own, which takes the pointer for a FILE.
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep d, png_size_t n) {
        auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        v->insert(v->end(), d, d + n);
      },
      [](png_structp) {});
  // A negative level or filter mask leaves libpng's own default in place. The mask is passed on
  // unchanged, so its bits are libpng's filter flags.
  if (w.level >= 0) png_set_compression_level(png, w.level);
  if (w.filterMask >= 0) png_set_filter(png, 0, w.filterMask);
  png_set_IHDR(png, info, png_uint_32(w.width), png_uint_32(w.height), w.bitDepth, w.colourType,
               w.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, 0, 0);
  if (w.colourType == KitPngWriter::kPalette) {
    for (size_t i = 0; i + 2 < w.palette.size(); i += 3) pal.push_back({w.palette[i], w.palette[i + 1], w.palette[i + 2]});
    png_set_PLTE(png, info, pal.data(), int(pal.size()));
    if (!w.paletteAlpha.empty())
      png_set_tRNS(png, info, w.paletteAlpha.data(), int(w.paletteAlpha.size()), nullptr);
  }
  png_write_info(png, info);
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The process id keeps test runs at the same time apart, and the tag separates files within one
// run. The file is removed when the object goes out of scope, also when an ASSERT returns early.
struct TempFile {
  std::string path;
  explicit TempFile(const char* tag) {
    path = "/tmp/kitpngwriter-" + std::to_string(getpid()) + "-" + tag + ".png";
  }
  ~TempFile() { std::remove(path.c_str()); }
  void Put(const std::vector<uint8_t>& bytes) const {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
};

bool HaveGm() { return std::system("gm version >/dev/null 2>&1") == 0; }

struct Case {
  int type, depth;
};
// Colour type, then bit depth. Depths below 8 come only with the one-channel types 0 and 3, which
// the packing in MakeRows relies on.
const Case kCases[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {3, 1}, {3, 2}, {3, 4}, {3, 8}, {2, 8}, {4, 8}, {6, 8}};

KitPngWriter Header(const Case& k, int width, int height, bool interlaced) {
  KitPngWriter w;
  w.width = width;
  w.height = height;
  w.colourType = k.type;
  w.bitDepth = k.depth;
  w.interlaced = interlaced;
  if (k.type == KitPngWriter::kPalette) {
    // Gives 2, 4, 16 and 200 entries for depths 1, 2, 4 and 8. The second component, 255 - i,
    // differs for every entry, so a wrong index always shows as a wrong colour.
    const int entries = std::min(1 << k.depth, 200);
    for (int i = 0; i < entries; ++i) w.palette.insert(w.palette.end(), {uint8_t(i * 7), uint8_t(255 - i), uint8_t(i * 13)});
    w.paletteAlpha = {255, 0, 128};
    // A depth of 1 has only two entries, and PNG allows no more alpha values than palette entries.
    if (entries < 3) w.paletteAlpha.resize(size_t(entries));
  }
  return w;
}

TEST(KitPngWriter, EveryKindReadsBackExactlyThroughLibpngAndGraphicsMagick) {
  const bool gm = HaveGm();
  if (!gm) std::printf("GraphicsMagick missing: libpng alone checks the files\n");
  // Odd sizes leave some interlace passes empty (1 x 1, 3 x 2) or narrow.
  const int sizes[][2] = {{37, 23}, {1, 1}, {3, 2}, {9, 17}};
  for (const Case& k : kCases)
    for (bool interlaced : {false, true})
      for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << "type " << k.type << " depth " << k.depth << " interlaced " << interlaced
                                        << " " << size[0] << "x" << size[1]);
        KitPngWriter w = Header(k, size[0], size[1], interlaced);
        w.filterMask = KitPngWriter::kAllFilters;
        const auto rows = MakeRows(w, uint32_t(k.type * 10 + k.depth));
        int rc = 0;
        const std::vector<uint8_t> file = Encode(w, rows, &rc);
        ASSERT_EQ(rc, KIT_SUCCESS);
        std::vector<std::vector<uint8_t>> back;
        int type = -1, depth = -1, interlace = -1;
        ASSERT_TRUE(ReadRaw(file, back, type, depth, interlace));
        EXPECT_EQ(type, k.type);
        EXPECT_EQ(depth, k.depth);
        EXPECT_EQ(interlace, interlaced ? 1 : 0);
        EXPECT_EQ(back, rows);
        // Only the 37 x 23 pictures go to GraphicsMagick, which has to be started anew for each
        // comparison.
        if (!gm || size[0] != 37) continue;
        // GraphicsMagick sees the same pixels as in libpng's own file.
        TempFile ours("ours"), theirs("libpng");
        ours.Put(file);
        theirs.Put(LibpngEncode(w, rows));
        // The pipeline's exit status is grep's: 0 only if the Total line shows no difference. If
        // gm fails and prints no such line, the check fails too.
        const std::string cmd = "OMP_NUM_THREADS=1 gm compare -metric MAE " + theirs.path + " " + ours.path +
                                " 2>&1 | grep -Eq 'Total: 0\\.0+ +0\\.0'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
      }
}

TEST(KitPngWriter, ChunksOfAnySizeAndEveryChoiceOfFilter) {
  KitPngWriter w = Header({6, 8}, 61, 40, false);
  w.pixelsPerMetre = 3780;
  w.hasBackground = true;
  w.background[0] = w.background[1] = w.background[2] = 255;
  const auto rows = MakeRows(w, 5);
  for (int mask : {0, 0x08, 0x10, 0x20, 0x40, 0x80, 0xF8, 0x30})
    for (size_t idat : {size_t(1), size_t(1000), size_t(1) << 20}) {
      SCOPED_TRACE(testing::Message() << "mask " << mask << " idat " << idat);
      w.filterMask = mask;
      w.idatBytes = idat;
      const std::vector<uint8_t> file = Encode(w, rows);
      // Walks the chunks from just after the 8-byte signature. Each has a 4-byte length, high byte
      // first, a 4-byte tag, the data and a 4-byte CRC, hence the 12 added to each length.
      size_t pos = 8, idats = 0;
      std::string order;
      while (pos + 12 <= file.size()) {
        const size_t len = size_t(file[pos]) << 24 | size_t(file[pos + 1]) << 16 | size_t(file[pos + 2]) << 8 | file[pos + 3];
        const std::string tag(reinterpret_cast<const char*>(&file[pos + 4]), 4);
        if (tag == "IDAT") {
          EXPECT_LE(len, idat);
          ++idats;
        }
        // Adds a tag only when it differs from the last one, so a run of IDAT chunks counts once
        // and the order is the same for every chunk size.
        if (order.empty() || order.substr(order.size() - 4) != tag) order += tag;
        pos += len + 12;
      }
      // Holds only if the chunk lengths lead exactly to the end, with no stray bytes left over.
      EXPECT_EQ(pos, file.size());
      EXPECT_EQ(order, "IHDRbKGDpHYsIDATIEND");
      if (idat == 1) {
        EXPECT_GT(idats, 100u);
      }
      std::vector<std::vector<uint8_t>> back;
      int type, depth, interlace;
      ASSERT_TRUE(ReadRaw(file, back, type, depth, interlace));
      EXPECT_EQ(back, rows);
    }
}

TEST(KitPngWriter, SameBytesOnOneThreadAndMany) {
  for (const Case& k : {Case{2, 8}, Case{6, 8}, Case{3, 4}, Case{0, 8}})
    for (bool interlaced : {false, true}) {
      SCOPED_TRACE(testing::Message() << "type " << k.type << " interlaced " << interlaced);
      KitPngWriter w = Header(k, 301, 517, interlaced);
      w.filterMask = KitPngWriter::kAllFilters;
      const auto rows = MakeRows(w, 9);
      KitSetWorkerThreads(1);
      const std::vector<uint8_t> one = Encode(w, rows);
      KitSetWorkerThreads(7);
      const std::vector<uint8_t> many = Encode(w, rows);
      KitSetWorkerThreads(0);
      // Encode returns nothing when the writer refuses, and two empty files would be equal.
      ASSERT_FALSE(one.empty());
      EXPECT_EQ(one, many);
    }
}

// A photo-like picture at zlib's default level: the file stays within 5 %
// of what libpng and zlib write with the same filters.
TEST(KitPngWriter, FileStaysNearZlibsSize) {
  // With -1 libpng picks its own filters; 0x80 allows it only Paeth and 0x08 only the unfiltered
  // row.
  for (int mask : {-1, 0x80, 0x08}) {
    SCOPED_TRACE(testing::Message() << "mask " << mask);
    KitPngWriter w = Header({2, 8}, 640, 480, false);
    w.filterMask = mask;
    std::vector<std::vector<uint8_t>> rows(480, std::vector<uint8_t>(640 * 3));
    std::mt19937 rng(3);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        // One noise value serves all three channels. The first can reach 213 + 95 + 8 = 316 and
        // wraps, which puts some hard edges among the ramps.
        const int n = int(rng() % 9);
        rows[size_t(y)][size_t(x) * 3] = uint8_t(x / 3 + y / 5 + n);
        rows[size_t(y)][size_t(x) * 3 + 1] = uint8_t(((x * y) >> 10) + n);
        rows[size_t(y)][size_t(x) * 3 + 2] = uint8_t(y / 2 + n);
      }
    const size_t ours = Encode(w, rows).size(), theirs = LibpngEncode(w, rows).size();
    ASSERT_GT(theirs, 0u);
    // Bounds the size from above only; a smaller file passes.
    EXPECT_LE(double(ours), double(theirs) * 1.05) << ours << " against " << theirs;
  }
}

TEST(KitPngWriter, RefusesWhatTheFormatDoesNotAllow) {
  // There are no rows to copy, so these cases rely on Write refusing before it asks for one.
  const std::vector<std::vector<uint8_t>> none;
  int rc = 0;
  KitPngWriter w = Header({2, 8}, 4, 4, false);
  // PNG allows true colour only 8 or 16 bits a sample.
  w.bitDepth = 4;
  EXPECT_TRUE(Encode(w, none, &rc).empty());
  EXPECT_EQ(rc, KIT_INVALID_PARAMETER);
  w = Header({3, 2}, 4, 4, false);
  w.palette.resize(5 * 3);  // five entries do not fit two bits
  Encode(w, none, &rc);
  EXPECT_EQ(rc, KIT_INVALID_PARAMETER);
  w = Header({6, 8}, KitPngWriter::kMaxSide + 1, 1, false);
  Encode(w, none, &rc);
  EXPECT_EQ(rc, KIT_INVALID_DIMENSIONS);
  w = Header({6, 8}, 0, 1, false);
  Encode(w, none, &rc);
  EXPECT_EQ(rc, KIT_INVALID_DIMENSIONS);
  // A sink that refuses stops the write.
  w = Header({6, 8}, 4, 4, false);
  const auto rows = MakeRows(w, 1);
  int calls = 0;
  // The sink accepts two calls and refuses the third; a count of exactly 3 shows that nothing more
  // is sent after the refusal.
  rc = w.Write([&](int y, uint8_t* row) { std::memcpy(row, rows[size_t(y)].data(), rows[size_t(y)].size()); },
               [&](const uint8_t*, size_t) { return ++calls < 3; });
  EXPECT_EQ(rc, KIT_FILE_WRITE);
  EXPECT_EQ(calls, 3);
}

}  // namespace
