// The public BMP suite: good files pixel-exact against their reference
// pictures, questionable files as a good reader takes them, bad files
// refused or opened with a warning, and none of them crashing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/imagingkit/KitBitmap.h"
#include "platform/imagingkit/KitFile.h"

namespace {

// The suite lies next to the checkout, not in it. The folders g, q and b hold the good,
// questionable and bad files, and html holds the reference pictures.
const std::string kSuite = std::string(LUMARBO_SOURCE_DIR) + "/../shared/testdata/bmpsuite";

// Each test asks this first and skips when the folder is absent, so a checkout without the suite
// does not fail.
bool SuiteMissing() { return !std::filesystem::is_directory(kSuite); }

// What one load gave: its return code, the picture, and whether the reader had something to say
// about it.
struct Loaded {
  int rc = -1;
  KitBitmap bitmap;
  bool warned = false;
};

// Asks for 32 bits in BGR order whatever the file holds, so Differences can step through any two
// results 4 bytes at a time. The report is that of the last load, so it has to be read before
// another file is loaded.
Loaded Load(const std::string& path) {
  Loaded l;
  l.rc = KitLoadFile(path, l.bitmap, 32, KIT_ORDER_BGR);
  l.warned = KitLastLoadReport().incomplete || KitLastLoadReport().warning;
  return l;
}

// Counts pixels whose colour, or alpha where either side has any, differs.
int Differences(const KitBitmap& a, const KitBitmap& b, std::string& first, int tolerance) {
  if (a.width != b.width || a.height != b.height) {
    first = "size " + std::to_string(a.width) + "x" + std::to_string(a.height) + " against " +
            std::to_string(b.width) + "x" + std::to_string(b.height);
    // One more than the number of pixels, so a size mismatch never reads as 0, even for an empty
    // picture, and cannot be taken for a count of differing pixels.
    return a.width * a.height + 1;
  }
  int count = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const uint8_t* p = a.Row(y) + 4 * x;
      const uint8_t* q = b.Row(y) + 4 * x;
      // Fully transparent pixels may carry any colour.
      const bool clear = p[3] == 0 && q[3] == 0;
      // Bytes 0 to 2 are blue, green and red, and byte 3 is alpha. With a tolerance of 1, 200
      // against 201 passes and 200 against 202 counts.
      auto off = [&](int i) { return std::abs(int(p[i]) - int(q[i])) > tolerance; };
      // Alpha is compared in any case; the colours are passed over when both pixels are fully
      // transparent.
      if (off(3) || (!clear && (off(0) || off(1) || off(2)))) {
        // The first differing pixel alone is described, in red, green, blue, alpha order, to keep
        // the failure message short.
        if (count++ == 0)
          first = "(" + std::to_string(x) + "," + std::to_string(y) + ") " + std::to_string(p[2]) + "," +
                  std::to_string(p[1]) + "," + std::to_string(p[0]) + "," + std::to_string(p[3]) +
                  " against " + std::to_string(q[2]) + "," + std::to_string(q[1]) + "," + std::to_string(q[0]) +
                  "," + std::to_string(q[3]);
      }
    }
  return count;
}

// Whether the file matches one of the reference pictures exactly.
void ExpectMatchesOneOf(const std::string& file, const std::vector<std::string>& references, int tolerance = 0) {
  SCOPED_TRACE(file);
  Loaded l = Load(kSuite + "/" + file);
  // An ASSERT here leaves this helper but not the test that called it, so the remaining files are
  // still checked.
  ASSERT_EQ(l.rc, KIT_SUCCESS);
  std::string why;
  // The references are alternatives. The first that matches ends the search, and the reasons
  // gathered so far are dropped; if none matches, the message tells how far off each one was.
  for (const std::string& reference : references) {
    KitBitmap ref;
    // A reference that cannot be read is a failure of its own, since without it the comparison
    // would mean nothing.
    ASSERT_EQ(KitLoadFile(kSuite + "/html/" + reference, ref, 32, KIT_ORDER_BGR), KIT_SUCCESS) << reference;
    std::string first;
    const int diff = Differences(l.bitmap, ref, first, tolerance);
    if (diff == 0) return;
    why += reference + ": " + std::to_string(diff) + " pixels differ, first " + first + "; ";
  }
  ADD_FAILURE() << why;
}

}  // namespace

// Many files share one reference because they hold the same picture in different forms. Plain,
// run-length coded and top-down files with 8-bit palettes, for instance, must all come out as
// pal8.png.
TEST(BmpSuite, GoodFilesMatchTheirReferences) {
  if (SuiteMissing()) GTEST_SKIP() << "the BMP suite is not beside the checkout: " << kSuite;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"pal1.bmp", "pal1.png"},         {"pal1wb.bmp", "pal1.png"},       {"pal1bg.bmp", "pal1bg.png"},
      {"pal4.bmp", "pal4.png"},         {"pal4gs.bmp", "pal4gs.png"},     {"pal4rle.bmp", "pal4.png"},
      {"pal8.bmp", "pal8.png"},         {"pal8-0.bmp", "pal8.png"},       {"pal8gs.bmp", "pal8gs.png"},
      {"pal8rle.bmp", "pal8.png"},      {"pal8w126.bmp", "pal8w126.png"}, {"pal8w125.bmp", "pal8w125.png"},
      {"pal8w124.bmp", "pal8w124.png"}, {"pal8topdown.bmp", "pal8.png"},  {"pal8nonsquare.bmp", "pal8nonsquare-e.png"},
      {"pal8os2.bmp", "pal8.png"},      {"pal8v4.bmp", "pal8.png"},       {"pal8v5.bmp", "pal8.png"},
      {"rgb16.bmp", "rgb16.png"},       {"rgb16bfdef.bmp", "rgb16.png"},  {"rgb16-565.bmp", "rgb16-565.png"},
      {"rgb16-565pal.bmp", "rgb16-565.png"}, {"rgb24.bmp", "rgb24.png"},  {"rgb24pal.bmp", "rgb24.png"},
      {"rgb32.bmp", "rgb24.png"},       {"rgb32bfdef.bmp", "rgb24.png"},  {"rgb32bf.bmp", "rgb24.png"},
  };
  for (const auto& [file, reference] : cases) {
    ExpectMatchesOneOf("g/" + file, {reference});
    // Loaded a second time because the helper keeps its result to itself. A good file must also
    // open without a warning.
    EXPECT_FALSE(Load(kSuite + "/g/" + file).warned) << file;
  }
}

// What a good reader does with each questionable file: match one of the
// pictures the suite shows for it; the few forms meant for printers or
// long gone (embedded JPEG and PNG, Huffman, RLE24, 64-bit) may be refused.
TEST(BmpSuite, QuestionableFilesAsAGoodReaderTakesThem) {
  if (SuiteMissing()) GTEST_SKIP() << "the BMP suite is not beside the checkout: " << kSuite;
  // Fields wider than 8 bits may be a level off: the references round
  // their scaling their own way.
  struct Case {
    // Relative to the q folder, while the references are relative to html.
    std::string file;
    // More than one where the suite accepts several readings, such as pixels an RLE file skips
    // being shown as transparent or filled in.
    std::vector<std::string> references;
    // Largest difference allowed in a channel: 1 for some files with wide fields, 0 for the rest.
    int tolerance;
  };
  const std::vector<Case> cases = {
      {"pal1p1.bmp", {"pal1p1.png"}, 0},
      {"pal2.bmp", {"pal2.png"}, 0},
      {"pal2color.bmp", {"pal2color.png"}, 0},
      {"pal4rletrns.bmp", {"pal4rletrns.png", "pal4rletrns-0.png", "pal4rletrns-b.png"}, 0},
      {"pal4rlecut.bmp", {"pal4rlecut.png", "pal4rlecut-0.png", "pal4rlecut-b.png"}, 0},
      {"pal8rletrns.bmp", {"pal8rletrns.png", "pal8rletrns-0.png", "pal8rletrns-b.png"}, 0},
      {"pal8rlecut.bmp", {"pal8rlecut.png", "pal8rlecut-0.png", "pal8rlecut-b.png"}, 0},
      {"pal8offs.bmp", {"pal8.png"}, 0},
      {"pal8oversizepal.bmp", {"pal8.png"}, 0},
      {"pal8os2-sz.bmp", {"pal8.png"}, 0},
      {"pal8os2-hs.bmp", {"pal8.png"}, 0},
      {"pal8os2sp.bmp", {"pal8.png"}, 0},
      {"pal8os2v2.bmp", {"pal8.png"}, 0},
      {"pal8os2v2-16.bmp", {"pal8.png"}, 0},
      {"pal8os2v2-sz.bmp", {"pal8.png"}, 0},
      {"pal8os2v2-40sz.bmp", {"pal8.png"}, 0},
      {"rgb16faketrns.bmp", {"rgb16.png", "rgb16faketrns.png"}, 0},
      {"rgb16-231.bmp", {"rgb16-231.png"}, 0},
      {"rgb16-3103.bmp", {"rgb16-3103.png"}, 1},
      {"rgba16-4444.bmp", {"rgba16-4444.png"}, 0},
      {"rgba16-5551.bmp", {"rgba16-5551.png"}, 0},
      {"rgba16-1924.bmp", {"rgba16-1924.png"}, 0},
      {"rgb24largepal.bmp", {"rgb24.png"}, 0},
      {"rgb24prof.bmp", {"rgb24.png"}, 0},
      {"rgb24lprof.bmp", {"rgb24.png"}, 0},
      {"rgb32h52.bmp", {"rgb24.png"}, 0},
      {"rgb32-xbgr.bmp", {"rgb24.png"}, 0},
      {"rgb32fakealpha.bmp", {"rgb24.png", "fakealpha.png"}, 0},
      {"rgb32-111110.bmp", {"rgb24.png"}, 1},
      {"rgb32-7187.bmp", {"rgb32-7187.png"}, 1},
      {"rgba32-1.bmp", {"rgba32.png"}, 0},
      {"rgba32-2.bmp", {"rgba32.png"}, 0},
      {"rgba32-1010102.bmp", {"rgba32-1010102.png"}, 1},
      {"rgba32-81284.bmp", {"rgba32-81284.png"}, 1},
      {"rgba32-61754.bmp", {"rgba32-61754.png"}, 1},
      {"rgba32abf.bmp", {"rgba32.png"}, 0},
      {"rgba32h56.bmp", {"rgba32.png"}, 0},
  };
  for (const Case& c : cases) ExpectMatchesOneOf("q/" + c.file, c.references, c.tolerance);
  // Colour profiles, embedded JPEG and PNG, Huffman, RLE24 and 64-bit
  // pixels: read or refused, never a crash.
  for (const char* file : {"rgb24prof2.bmp", "rgb24jpeg.bmp", "rgb24png.bmp", "rgb24rle24.bmp",
                           "pal1huffmsb.bmp", "rgba64.bmp"}) {
    Loaded l = Load(kSuite + "/q/" + file);
    // Refusal is accepted without a check, but a load that claims success must deliver a picture
    // with some width.
    if (l.rc == KIT_SUCCESS) {
      EXPECT_GT(l.bitmap.width, 0) << file;
    }
  }
}

TEST(BmpSuite, BadFilesAreRefusedOrOpenWithAWarning) {
  if (SuiteMissing()) GTEST_SKIP() << "the BMP suite is not beside the checkout: " << kSuite;
  // Goes through the folder instead of a list of names, so a file added there is tested without a
  // change here.
  for (const auto& entry : std::filesystem::directory_iterator(kSuite + "/b")) {
    const std::string file = entry.path().filename().string();
    Loaded l = Load(entry.path().string());
    // The one outcome that fails is success without a warning. An error code passes, and so does a
    // picture that was reported as incomplete or doubtful.
    EXPECT_TRUE(l.rc != KIT_SUCCESS || l.warned) << file << " opened without a word";
  }
}
