#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>

#include <unistd.h>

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

// SANE backends are loaded and unloaded inside the library, and some keep
// memory past sane_exit; each check runs in a child process that leaves with
// _exit, so only the parent's own allocations face the leak checker. The
// child returns the number of the first check that failed, 0 when all held.
int AcquireFromTestBackend() {
  TempDir dir;
  SaneConfig cfg(dir, "test\n",
                 "number_of_devices 1\nmode Color\ndepth 8\nresolution 25\ntest-picture \"Color pattern\"\n"
                 "br_x 40.0\nbr_y 20.0\n");
  std::vector<KitScanDevice> devices;
  if (KitListScanDevices(devices) != KIT_SUCCESS) return 1;
  if (devices.empty()) return 2;
  if (devices[0].name.rfind("test:", 0) != 0) return 3;
  KitBitmap b;
  if (KitAcquire(devices[0].name, b) != KIT_SUCCESS) return 4;
  if (b.bitsPerPixel != 32 || b.width <= 0 || b.height <= 0) return 5;
  std::set<uint32_t> colours;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) {
      const uint8_t* p = b.Row(y) + x * 4;
      if (p[3] != 255) return 6;
      colours.insert(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16);
    }
  return colours.size() > 2 ? 0 : 7;
}

int AcquireWithoutDevice() {
  TempDir dir;
  SaneConfig cfg(dir, "# no backends\n", "");
  std::vector<KitScanDevice> devices{{"stale", "", "", ""}};
  if (KitListScanDevices(devices) != KIT_SUCCESS) return 1;
  if (!devices.empty()) return 2;
  KitBitmap b;
  if (KitAcquire("", b) != KIT_NO_DEVICE) return 3;
  if (KitAcquire("nosuchbackend:0", b) != KIT_NO_DEVICE) return 4;
  return b.IsEmpty() ? 0 : 5;
}

// A slow scan (a few bytes a read, a pause before each) stopped from
// another thread ends as a failure instead of running to its end.
int CancelStopsAScan() {
  TempDir dir;
  SaneConfig cfg(dir, "test\n",
                 "number_of_devices 1\nmode Color\ndepth 8\nresolution 100\nbr_x 200.0\nbr_y 200.0\n"
                 "read-limit true\nread-limit-size 64\nread-delay true\nread-delay-duration 200000\n");
  KitBitmap b;
  int rc = KIT_SUCCESS;
  std::thread scan([&] { rc = KitAcquire("", b); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  KitCancelAcquire();
  scan.join();
  if (rc != KIT_FAILURE) return 1;
  if (!b.IsEmpty()) return 2;
  // The next scan is not cancelled by the last one's cancel.
  SaneConfig quick(dir, "test\n", "number_of_devices 1\nresolution 25\nbr_x 10.0\nbr_y 10.0\n");
  return KitAcquire("", b) == KIT_SUCCESS && KitScanAvailable() ? 0 : 3;
}

TEST(KitAcquire, CancelFromAnotherThreadStopsTheScan) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(_exit(CancelStopsAScan()), ::testing::ExitedWithCode(0), "");
}

TEST(KitAcquire, TestBackendDeliversA32BitImage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(_exit(AcquireFromTestBackend()), ::testing::ExitedWithCode(0), "");
}

TEST(KitAcquire, NoDeviceFailsCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(_exit(AcquireWithoutDevice()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
