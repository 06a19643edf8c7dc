// Shared helpers of the imaging-kit tests.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/imagingkit/KitBitmap.h"

// A fresh temporary folder, removed with the object.
class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the six X characters in place, so it needs a writable, null-terminated
    // copy instead of the string itself.
    std::string tmpl = (std::filesystem::temp_directory_path() / "kittestXXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    path_ = mkdtemp(buf.data());
  }
  ~TempDir() {
    // The error_code overload reports failure without throwing, which matters because an exception
    // leaving a destructor ends the program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A 32-bit test picture: colour varies with x and y, alpha with x.
inline KitBitmap MakeGradient(int w, int h, bool withAlpha = true) {
  KitBitmap b;
  KitCreateBitmap(b, w, h, 32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = b.Row(y) + x * 4;
      // Dividing by w - 1 makes the last column reach 255: w = 5 gives 0, 63, 127, 191, 255. A
      // width of 1 divides by 1 instead of 0.
      p[0] = uint8_t(x * 255 / (w > 1 ? w - 1 : 1));
      p[1] = uint8_t(y * 255 / (h > 1 ? h - 1 : 1));
      p[2] = uint8_t((x + y) * 7);
      p[3] = withAlpha ? uint8_t(255 - x * 200 / (w > 1 ? w - 1 : 1)) : 255;
    }
  return b;
}

inline std::vector<uint8_t> Pixels(const KitBitmap& b) {
  std::vector<uint8_t> v;
  // Rounds up to whole bytes and leaves out row padding: 10 pixels of 1 bit take 2 bytes.
  int rowBytes = (b.width * b.bitsPerPixel + 7) / 8;
  for (int y = 0; y < b.height; ++y) v.insert(v.end(), b.Row(y), b.Row(y) + rowBytes);
  return v;
}
