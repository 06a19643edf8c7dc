// What the kit hands GraphicsMagick, and what comes back from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KitTestSupport.h"
#include "platform/imagingkit/KitFile.h"

namespace {

// A WordPerfect graphic (an offered format) whose only record is a
// PostScript page: GraphicsMagick would hand that to Ghostscript.
std::vector<uint8_t> WpgWithPostScript() {
  const std::string ps =
      "%!PS-Adobe-3.0\n/Helvetica findfont 12 scalefont setfont 10 10 moveto (hello) show showpage\n";
  std::vector<uint8_t> wpg = {0xFF, 'W', 'P', 'C', 16, 0, 0, 0, 1, 0x16, 1, 0, 0, 0, 0, 0};
  wpg.insert(wpg.end(), {0x0F, 6, 1, 0x16, 0, 0, 0, 0});  // start of the picture
  std::vector<uint8_t> record(8, 0);
  record.insert(record.end(), ps.begin(), ps.end());
  wpg.insert(wpg.end(), {0x11, 0xFF, uint8_t(record.size()), uint8_t(record.size() >> 8)});
  wpg.insert(wpg.end(), record.begin(), record.end());
  wpg.insert(wpg.end(), {0x10, 0});  // end
  return wpg;
}

TEST(KitReadableFormats, EmbeddedPostScriptRunsNoProgram) {
  TempDir dir;
  const std::string path = dir.File("drawing.wpg");
  WriteBytes(path, WpgWithPostScript());
  KitBitmap b;
  KitFileInfo info;
  EXPECT_LT(KitGetFileInfo(path, info), 0);
  EXPECT_LT(KitLoadFile(path, b, 32, KIT_ORDER_BGR), 0);
  EXPECT_TRUE(b.IsEmpty());
}

// GraphicsMagick's words name the user's file, never a name of the kit's.
TEST(KitReadableFormats, CodecWordsNameTheUsersFile) {
  TempDir dir;
  std::vector<uint8_t> pcx;
  ASSERT_EQ(KitSaveMemory(pcx, MakeGradient(40, 30, false), KIT_FORMAT_PCX, 24), KIT_SUCCESS);
  pcx.resize(140);
  const std::string path = dir.File("holiday.pcx");
  WriteBytes(path, pcx);
  KitBitmap b;
  EXPECT_LT(KitLoadFile(path, b, 32, KIT_ORDER_BGR), 0);
  const std::string& words = KitLastLoadReport().message;
  EXPECT_NE(words.find("holiday.pcx"), std::string::npos) << words;
  EXPECT_EQ(words.find("kit-picture"), std::string::npos) << words;
  EXPECT_EQ(words.find("image."), std::string::npos) << words;
}

}  // namespace
