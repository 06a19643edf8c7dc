// An animated GIF saved back unchanged keeps its transparent pixels, as the
// animated export writes them.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "InstalledSettingsFixture.h"
#include "document/CrestollDoc.h"
#include "platform/imagingkit/KitBitmapList.h"
#include "platform/imagingkit/KitFile.h"

namespace {

class AnimationSaveBackTest : public InstalledSettingsFixture {};

// A 2 x 1 page: pixel 0 in colour `colour` (1 red, 2 blue, 3 green), pixel
// 1 the transparent entry 0.
KitBitmap HalfTransparentPage(int colour)
{
    KitBitmap page;
    // EXPECT and not ASSERT, because a fatal gtest assertion can only stand in a function that
    // returns void.
    EXPECT_EQ(KitCreateBitmap(page, 2, 1, 8), KIT_SUCCESS);
    page.palette.assign(4, KitRGBQuad{});
    // The quads run blue, green, red, so {0, 0, 255, 0} is red.
    page.palette[1] = KitRGBQuad{0, 0, 255, 0};
    page.palette[2] = KitRGBQuad{255, 0, 0, 0};
    page.palette[3] = KitRGBQuad{0, 255, 0, 0};
    page.Row(0)[0] = uint8_t(colour);
    page.Row(0)[1] = 0;
    page.hasTransparentColour = true;
    // The flag marks the value as a palette index, here 0, and not as a colour.
    page.transparentColour = KIT_PALETTE_INDEX | 0;
    return page;
}

// Runs a shell command and returns what it prints, without its error text. The result is empty if
// the command cannot be run, which the caller takes as a missing tool. Quoting the arguments is up
// to the caller.
std::string Output(const std::string& command)
{
    std::string out;
    if (std::FILE* p = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p))
            out += buffer;
        pclose(p);
    }
    return out;
}

TEST_F(AnimationSaveBackTest, TransparentPixelsStayTransparent)
{
    KitBitmapList list;
    list.width = 2;
    list.height = 1;
    for (int colour : {1, 2, 3})
        KitListAppendMove(list, HalfTransparentPage(colour), 100, KIT_DISPOSAL_BACKGROUND);
    const std::string gif = Path("three.gif");
    ASSERT_EQ(KitSaveFileList(gif, list, KIT_FORMAT_GIF, 8, KitSaveOptions{}), KIT_SUCCESS);

    CCrestollDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(gif.c_str()));
    ASSERT_EQ(doc.GetFrameCount(), 3);
    answer_ = IDNO;
    ASSERT_TRUE(doc.OnSaveDocument(gif.c_str()));

    KitBitmapList back;
    // At 32 bits a pixel is four bytes: blue, green, red, alpha. So p[3] is the alpha of the
    // coloured pixel and p[4 + 3] that of the transparent one.
    ASSERT_EQ(KitLoadFileList(gif, back, 32, KIT_ORDER_BGR), KIT_SUCCESS);
    ASSERT_EQ(back.items.size(), 3u);
    const uint32_t colours[] = {0xFF0000, 0x0000FF, 0x00FF00};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        KitListItem item;
        ASSERT_EQ(KitListGetItem(back, i, item), KIT_SUCCESS);
        const uint8_t* p = item.bitmap.Row(0);
        EXPECT_EQ(p[3], 255);
        EXPECT_EQ(uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0], colours[i]);
        EXPECT_EQ(p[4 + 3], 0);  // still transparent
    }

    // An outside reader agrees that every frame has a transparent colour.
    const std::string info = Output("gifsicle --info '" + gif + "'");
    // The pixel checks above have run by now, so a missing tool costs just the count below.
    if (info.empty())
        GTEST_SKIP() << "gifsicle is not installed";
    size_t count = 0;
    // Searching on from at + 1 steps past the last match, so the loop ends.
    for (size_t at = info.find("transparent"); at != std::string::npos; at = info.find("transparent", at + 1))
        ++count;
    EXPECT_EQ(count, 3u) << info;
}

}  // namespace
