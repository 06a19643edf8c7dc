// Animations whose frames each change a little of a large screen: opened,
// every frame shows what a viewer shows while listing only a few layers;
// saved back (Save Original), each frame is written over the part it
// changes and a viewer sees the same frames; the loop setting comes back as
// the file had it.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "InstalledSettingsFixture.h"
#include "document/CrestollDoc.h"
#include "document/Frame.h"
#include "document/FrameRender.h"
#include "document/Layer.h"
#include "platform/imagingkit/KitBitmapList.h"
#include "platform/imagingkit/KitFile.h"
#include "raster/LockedLTB.h"

namespace {

class SparseAnimationTest : public InstalledSettingsFixture {};

using Picture = std::vector<uint32_t>;  // 0xAARRGGBB, clear pixels 0

// What a viewer shows after each frame of a GIF, by the file's disposals.
std::vector<Picture> ViewerFrames(const std::string& path, int& width, int& height)
{
    KitBitmapList list;
    EXPECT_EQ(KitLoadFileList(path, list, 0, KIT_ORDER_BGR), KIT_SUCCESS);
    width = list.width;
    height = list.height;
    Picture screen(size_t(width) * size_t(height), 0), saved;
    std::vector<Picture> frames;
    for (const KitListItem& page : list.items) {
        const KitBitmap& b = page.bitmap;
        EXPECT_EQ(b.bitsPerPixel, 8);
        if (page.disposal == KIT_DISPOSAL_PREVIOUS)
            saved = screen;
        const int clear = b.hasTransparentColour ? int(b.transparentColour & 0xFF) : -1;
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x) {
                const int sx = page.left + x, sy = page.top + y;
                const int index = b.Row(y)[x];
                if (index == clear || sx >= width || sy >= height)
                    continue;
                const KitRGBQuad& c = b.palette[size_t(index)];
                screen[size_t(sy) * size_t(width) + size_t(sx)] =
                    0xFF000000u | uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
            }
        frames.push_back(screen);
        if (page.disposal == KIT_DISPOSAL_BACKGROUND) {
            for (int y = page.top; y < std::min(height, page.top + b.height); ++y)
                for (int x = page.left; x < std::min(width, page.left + b.width); ++x)
                    screen[size_t(y) * size_t(width) + size_t(x)] = 0;
        } else if (page.disposal == KIT_DISPOSAL_PREVIOUS) {
            screen = saved;
        }
    }
    return frames;
}

// What the document's frame shows.
Picture DocumentFrame(CCrestollDoc& doc, int index)
{
    std::unique_ptr<CLayer> picture = RenderFramePicture(doc, *doc.GetFrame(index));
    const KitBitmap& b = picture->GetImage()->kitBitmap;
    Picture out;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const uint8_t* p = b.Row(y) + x * 4;
            const uint32_t r = b.colourOrder == KIT_ORDER_RGB ? p[0] : p[2];
            const uint32_t bl = b.colourOrder == KIT_ORDER_RGB ? p[2] : p[0];
            out.push_back(p[3] ? uint32_t(p[3]) << 24 | r << 16 | uint32_t(p[1]) << 8 | bl : 0);
        }
    return out;
}

int IncludedCount(const CFrame& frame)
{
    int count = 0;
    for (int i = 0; i < frame.GetEntryCount(); ++i)
        count += frame.GetEntry(i)->included ? 1 : 0;
    return count;
}

KitBitmap Page(int w, int h, uint8_t index, bool holes)
{
    KitBitmap b;
    EXPECT_EQ(KitCreateBitmap(b, w, h, 8), KIT_SUCCESS);
    b.palette.assign(8, KitRGBQuad{});
    b.palette[1] = {255, 0, 0, 0};
    b.palette[2] = {0, 0, 255, 0};
    b.palette[3] = {0, 255, 0, 0};
    b.palette[4] = {255, 255, 255, 0};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row(y)[x] = holes && (x + y) % 2 ? 0 : index;
    if (holes) {
        b.hasTransparentColour = true;
        b.transparentColour = KIT_PALETTE_INDEX | 0;
    }
    return b;
}

// Hundreds of dots left on screen among boxes that are cleared, restored
// and see-through: every frame shows what a viewer shows, none lists more
// than a few layers, and the file saved back shows the same.
TEST_F(SparseAnimationTest, ManyFramesLeftInPlaceOpenAsAViewerShowsThem)
{
    KitBitmapList list;
    list.width = 64;
    list.height = 48;
    uint32_t seed = 7;
    auto next = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    constexpr int kPages = 400;
    for (int i = 0; i < kPages; ++i) {
        const uint32_t kind = next(20);
        const uint8_t colour = uint8_t(1 + next(4));
        if (kind < 15) {
            const int disposal = kind < 8 ? KIT_DISPOSAL_LEAVE : KIT_DISPOSAL_NONE;
            KitListAppendMove(list, Page(1, 1, colour, false), 10, disposal, int(next(64)), int(next(48)));
        } else {
            const int disposal = kind == 15   ? KIT_DISPOSAL_BACKGROUND
                                 : kind == 16 ? KIT_DISPOSAL_PREVIOUS
                                              : KIT_DISPOSAL_LEAVE;
            const int w = 1 + int(next(20)), h = 1 + int(next(15));
            KitListAppendMove(list, Page(w, h, colour, kind >= 18), 10, disposal, int(next(60)), int(next(45)));
        }
    }
    const std::string path = Path("dots.gif");
    ASSERT_EQ(KitSaveFileList(path, list, KIT_FORMAT_GIF, 8), KIT_SUCCESS);

    CCrestollDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str())) << (messages_.empty() ? "" : messages_.back());
    int width = 0, height = 0;
    const std::vector<Picture> expected = ViewerFrames(path, width, height);
    ASSERT_EQ(doc.GetFrameCount(), kPages);
    ASSERT_EQ(doc.GetLayerCount(), kPages);
    for (int i = 0; i < kPages; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LE(IncludedCount(*doc.GetFrame(i)), 24);
        ASSERT_EQ(DocumentFrame(doc, i), expected[size_t(i)]);
    }

    // Saved back, a viewer shows the same frames.
    answer_ = IDNO;
    const std::string saved = Path("dots-saved.gif");
    ASSERT_TRUE(doc.SaveThroughFilter(saved.c_str()));
    EXPECT_TRUE(ViewerFrames(saved, width, height) == expected);
}

// One-pixel frames on a 400 x 400 screen, saved back: the pages written
// are small and a viewer shows the same frames as from the file opened.
TEST_F(SparseAnimationTest, SaveOriginalWritesEachFrameOverWhatItChanges)
{
    struct Case {
        const char* name;
        int disposal;
        bool holes;  // boxes with clear pixels, over the dots
    };
    const Case cases[] = {
        {"left", KIT_DISPOSAL_LEAVE, false},
        {"cleared", KIT_DISPOSAL_BACKGROUND, false},
        {"restored", KIT_DISPOSAL_PREVIOUS, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KitBitmapList list;
        list.width = 400;
        list.height = 400;
        for (int i = 0; i < 25; ++i) {
            const bool box = c.holes && i % 5 == 4;
            KitListAppendMove(list, box ? Page(6, 4, 2, true) : Page(1, 1, uint8_t(1 + i % 4), false), 100,
                              box ? c.disposal : i % 2 ? c.disposal : KIT_DISPOSAL_LEAVE, 13 * i + 3, 11 * i + 5);
        }
        const std::string source = Path(std::string(c.name) + ".gif");
        ASSERT_EQ(KitSaveFileList(source, list, KIT_FORMAT_GIF, 8), KIT_SUCCESS);
        CCrestollDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(source.c_str()));
        answer_ = IDNO;
        const std::string saved = Path(std::string(c.name) + "-saved.gif");
        ASSERT_TRUE(doc.SaveThroughFilter(saved.c_str())) << (messages_.empty() ? "" : messages_.back());

        KitPageLayout layout;
        ASSERT_EQ(KitGetFilePages(saved, layout), KIT_SUCCESS);
        ASSERT_EQ(layout.pages.size(), 25u);
        EXPECT_EQ(layout.width, 400);
        int64_t written = 0;
        for (const KitPageInfo& page : layout.pages)
            written += int64_t(page.width) * page.height;
        EXPECT_LT(written, 10000);
        int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
        EXPECT_TRUE(ViewerFrames(saved, w2, h2) == ViewerFrames(source, w1, h1));
    }
}

// The loop setting is written back as the file had it: none (played once)
// stays none, endless stays endless, a count stays that count.
TEST_F(SparseAnimationTest, SaveOriginalKeepsTheLoopSetting)
{
    for (int loop : {KIT_LOOP_NONE, 0, 3}) {
        SCOPED_TRACE(loop);
        KitBitmapList list;
        list.width = 4;
        list.height = 4;
        KitListAppendMove(list, Page(4, 4, 1, false), 100, KIT_DISPOSAL_LEAVE);
        KitListAppendMove(list, Page(2, 2, 2, false), 100, KIT_DISPOSAL_LEAVE, 1, 1);
        KitSaveOptions options;
        options.loop = loop;
        const std::string source = Path("loop.gif");
        ASSERT_EQ(KitSaveFileList(source, list, KIT_FORMAT_GIF, 8, options), KIT_SUCCESS);
        CCrestollDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(source.c_str()));
        answer_ = IDNO;
        const std::string saved = Path("loop-saved.gif");
        ASSERT_TRUE(doc.SaveThroughFilter(saved.c_str()));
        KitFileInfo info;
        ASSERT_EQ(KitGetFileInfo(saved, info), KIT_SUCCESS);
        EXPECT_EQ(info.loop, loop);
    }
}

}  // namespace
