#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "KitTestSupport.h"
#include "platform/imagingkit/KitAcquire.h"

namespace {

// Points SANE at a private configuration for the test's lifetime.
class SaneConfig {
 public:
  SaneConfig(const TempDir& dir, const std::string& dll, const std::string& test) {
    WriteText(dir.File("dll.conf"), dll);
    WriteText(dir.File("test.conf"), test);
    const char* old = std::getenv("SANE_CONFIG_DIR");
    if (old) old_ = old, hadOld_ = true;
    // The trailing colon would add the default folders; leave it off.
    setenv("SANE_CONFIG_DIR", dir.Path().c_str(), 1);
  }
  ~SaneConfig() {
    if (hadOld_) setenv("SANE_CONFIG_DIR", old_.c_str(), 1);
    else unsetenv("SANE_CONFIG_DIR");
  }

 private:
  static void WriteText(const std::string& path, const std::string& text) {
    WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
  }
  std::string old_;
  bool hadOld_ = false;
};

TEST(KitAcquire, TestBackendDeliversA32BitImage) {
  TempDir dir;
  SaneConfig cfg(dir, "test\n",
                 "number_of_devices 1\nmode Color\ndepth 8\nresolution 25\ntest-picture \"Color pattern\"\n"
                 "br_x 40.0\nbr_y 20.0\n");
  std::vector<KitScanDevice> devices;
  ASSERT_EQ(KitListScanDevices(devices), KIT_SUCCESS);
  ASSERT_FALSE(devices.empty());
  EXPECT_EQ(devices[0].name.rfind("test:", 0), 0u);
  KitBitmap b;
  ASSERT_EQ(KitAcquire(devices[0].name, b), KIT_SUCCESS);
  EXPECT_EQ(b.bitsPerPixel, 32);
  EXPECT_GT(b.width, 0);
  EXPECT_GT(b.height, 0);
  std::set<uint32_t> colours;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) {
      const uint8_t* p = b.Row(y) + x * 4;
      EXPECT_EQ(p[3], 255);
      colours.insert(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16);
    }
  EXPECT_GT(colours.size(), 2u);
}

TEST(KitAcquire, NoDeviceFailsCleanly) {
  TempDir dir;
  SaneConfig cfg(dir, "# no backends\n", "");
  std::vector<KitScanDevice> devices{{"stale", "", "", ""}};
  ASSERT_EQ(KitListScanDevices(devices), KIT_SUCCESS);
  EXPECT_TRUE(devices.empty());
  KitBitmap b;
  EXPECT_EQ(KitAcquire("", b), KIT_NO_DEVICE);
  EXPECT_EQ(KitAcquire("nosuchbackend:0", b), KIT_NO_DEVICE);
  EXPECT_TRUE(b.IsEmpty());
}

}  // namespace
