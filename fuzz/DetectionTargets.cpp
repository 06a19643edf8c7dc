// Recognising a file by its first bytes, and the Photo CD picture pack read
// through the Photo CD library.
#include "Fuzzer.h"

#include "Libraries/WindowsObjects/GlobalMemory.h"
#include "interchange/filters/FileTypeDetector.h"
#include "interchange/filters/PcdLibrary.h"

#include <magick/api.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace fuzz {
namespace {

// Feeds arbitrary bytes to the file type detection and to the Photo CD reader. The first target
// compares two routes, detection from a file and from memory, and throws when they disagree on a
// small input. The second opens the input as a picture pack and loads it at two resolutions; its
// seed is written by GraphicsMagick. The helpers here build the seeds, and both targets put the
// input in a scratch file because the code under test takes a path.
Bytes Text(const char* s, size_t n) { return Bytes(reinterpret_cast<const uint8_t*>(s), reinterpret_cast<const uint8_t*>(s) + n); }

// Only lengthens: a head of 18 bytes padded to 128 gets 110 zeros, and one already longer than
// size stays as it is.
Bytes Padded(Bytes head, size_t size)
{
    head.resize(std::max(head.size(), size), 0);
    return head;
}

Register fileType({"file-type",
                   [] {
                       std::vector<Bytes> samples{RecordedPicture("wmf"), RecordedPicture("emf")};
                       // The lengths are given by hand because several heads contain zero bytes,
                       // where strlen would stop: "II*\0" counts as 4 bytes, not 3.
                       const std::pair<const char*, size_t> heads[] = {
                           {"\x89PNG\r\n\x1a\n", 8}, {"GIF89a", 6}, {"\xFF\xD8\xFF\xE0", 4}, {"II*\0", 4},
                           {"8BPS", 4}, {"\xD7\xCD\xC6\x9A", 4}, {"%!PS-Adobe-3.0 EPSF-3.0", 23},
                           {"BM\x36\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0", 18}, {"\x0A\x05\x01\x08", 4},
                           {"\0\x01\0\x08\0\x01\0\x02\0\x55\0\x55\0\x10\0\x10", 16},
                       };
                       for (const auto& [text, n] : heads)
                           samples.push_back(Padded(Text(text, n), 128));
                       // The mark begins at offset 2048 and takes 7 bytes, so one filler byte is
                       // left after it.
                       Bytes pcd(2056, 0xFF);
                       std::memcpy(pcd.data() + 2048, "PCD_IPI", 7);
                       samples.push_back(pcd);
                       return samples;
                   },
                   [](const Bytes& input) {
                       const std::string path = ScratchPath("bin");
                       WriteFile(path, input);
                       const uint16_t fromFile = DetectFileTypeOfFile(path.c_str());
                       const uint16_t fromBytes = DetectFileType(input.data(), input.size());
                       // The file is looked at no further than its first 2 KiB and a bit.
                       if (fromFile != fromBytes && input.size() <= 2048)
                           throw std::logic_error("the file and its bytes are recognised differently");
                   }});

// A picture pack written by GraphicsMagick, whose writer stores a flat picture
// at the three base resolutions.
Bytes WrittenPack()
{
    InitializeMagick(nullptr);
    const int w = 96, h = 64;
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    // The value wraps at 256: byte 36 is 252 and byte 37 is 259 - 256 = 3.
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(i * 7);
    ExceptionInfo exception;
    GetExceptionInfo(&exception);
    Image* image = ConstituteImage(w, h, "RGB", CharPixel, rgb.data(), &exception);
    const std::string path = ScratchPath("pcd");
    bool written = false;
    if (image) {
        ImageInfo* info = CloneImageInfo(nullptr);
        // The PCD: prefix tells GraphicsMagick which format to write, whatever the file's
        // extension.
        std::snprintf(image->filename, MaxTextExtent, "PCD:%s", path.c_str());
        written = WriteImage(info, image) != 0;
        DestroyImageInfo(info);
        DestroyImage(image);
    }
    DestroyExceptionInfo(&exception);
    // Empty when the image could not be made or written; the seed function below then offers no
    // sample rather than a broken one.
    return written ? ReadFile(path) : Bytes{};
}

Register pcdPack({"pcd-pack",
                  [] {
                      std::vector<Bytes> samples;
                      if (Bytes pack = WrittenPack(); !pack.empty())
                          samples.push_back(std::move(pack));
                      return samples;
                  },
                  [](const Bytes& input) {
                      const std::string path = ScratchPath("pcd");
                      WriteFile(path, input);
                      PcdLibrary library;
                      PcdHandle photo = nullptr;
                      if (library.PCDopen(path.c_str(), &photo) != 0)
                          return;
                      // The smallest picture, and in grey the next, as the import takes them.
                      for (const auto& [resolution, format] : {std::pair{0, PCD_FORMAT_RGB}, std::pair{1, PCD_FORMAT_GREY}}) {
                          // A failed call skips to the next resolution instead of returning, so
                          // that PCDclose below is still reached.
                          if (library.PCDsetResolution(photo, resolution) != 0 || library.PCDsetFormat(photo, format) != 0)
                              continue;
                          PcdRect rect;
                          HGLOBAL dib = nullptr;
                          int word = 0;
                          if (library.PCDgetSize(photo, &rect) != 0 || library.PCDloadImage(photo, &word, &dib) != 0)
                              continue;
                          // The loaded picture is not looked at, only freed; the same area is then
                          // read a second time through PCDgetBlock.
                          library.PCDfreeBitmap(dib);
                          // RGB takes 3 bytes a pixel and grey 1. For a rectangle of 192 by 128 in
                          // RGB a row is 576 bytes and the band 73,728.
                          const long rowBytes = long(rect.r3 - rect.r1) * (format == PCD_FORMAT_GREY ? 1 : 3);
                          std::vector<uint8_t> band(size_t(rowBytes) * size_t(rect.r2 - rect.r0));
                          library.PCDgetBlock(photo, &rect, band.data(), rowBytes);
                      }
                      library.PCDclose(photo);
                  }});

}  // namespace
}  // namespace fuzz
