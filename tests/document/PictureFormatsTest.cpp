// Every picture format the program opens, opened as a document and compared
// pixel by pixel with GraphicsMagick's reading of the same file; metafiles
// beside GraphicsMagick in one process; refused and partly read pictures.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <magick/api.h>
#include <zlib.h>

#include "FramePixels.h"
#include "InstalledSettingsFixture.h"
#include "Libraries/WindowsObjects/EnhMetafile.h"
#include "Libraries/WindowsObjects/Metafile.h"
#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "interchange/filters/FilterList.h"
#include "platform/framework/MessageBox.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/ImageDC.h"
#include "platform/gdi/Region.h"
#include "platform/imagingkit/KitFile.h"
#include "platform/settings/SettingsStore.h"

namespace {

// One page as GraphicsMagick reads it: RGBA rows and its place on the
// canvas.
struct Page {
    int width = 0, height = 0, left = 0, top = 0;
    int canvasWidth = 0, canvasHeight = 0;
    int dispose = 0;
    std::vector<uint8_t> rgba;
};

std::vector<Page> MagickPages(const std::string& path)
{
    InitializeMagick(nullptr);
    std::vector<Page> pages;
    ImageInfo* info = CloneImageInfo(nullptr);
    ExceptionInfo exception;
    GetExceptionInfo(&exception);
    std::strncpy(info->filename, path.c_str(), MaxTextExtent - 1);
    // Metafiles are drawn at the screen's resolution, as the program does.
    CloneString(&info->density, "96x96");
    Image* images = ReadImage(info, &exception);
    for (Image* image = images; image; image = image->next) {
        Page page;
        page.width = int(image->columns);
        page.height = int(image->rows);
        page.left = int(image->page.x);
        page.top = int(image->page.y);
        page.canvasWidth = image->page.width ? int(image->page.width) : page.width;
        page.canvasHeight = image->page.height ? int(image->page.height) : page.height;
        page.dispose = int(image->dispose);
        page.rgba.resize(size_t(page.width) * size_t(page.height) * 4);
        DispatchImage(image, 0, 0, image->columns, image->rows, image->matte ? "RGBA" : "RGBP", CharPixel,
                      page.rgba.data(), &exception);
        if (!image->matte)
            for (size_t i = 3; i < page.rgba.size(); i += 4)
                page.rgba[i] = 255;
        pages.push_back(std::move(page));
    }
    if (images)
        DestroyImageList(images);
    DestroyExceptionInfo(&exception);
    DestroyImageInfo(info);
    return pages;
}

// The pages of an animation composed on their canvas as a viewer shows
// them, each page's disposal applied before the next one is drawn.
std::vector<Page> Composed(const std::vector<Page>& pages)
{
    std::vector<Page> out;
    if (pages.empty())
        return out;
    Page canvas;
    canvas.width = pages[0].canvasWidth;
    canvas.height = pages[0].canvasHeight;
    canvas.rgba.assign(size_t(canvas.width) * size_t(canvas.height) * 4, 0);
    for (const Page& page : pages) {
        const std::vector<uint8_t> before = canvas.rgba;
        for (int y = 0; y < page.height; ++y)
            for (int x = 0; x < page.width; ++x) {
                const int cx = page.left + x, cy = page.top + y;
                const uint8_t* p = &page.rgba[(size_t(y) * size_t(page.width) + size_t(x)) * 4];
                if (cx < 0 || cy < 0 || cx >= canvas.width || cy >= canvas.height || p[3] == 0)
                    continue;
                std::memcpy(&canvas.rgba[(size_t(cy) * size_t(canvas.width) + size_t(cx)) * 4], p, 4);
            }
        out.push_back(canvas);
        if (page.dispose == BackgroundDispose) {
            for (int y = std::max(0, page.top); y < std::min(canvas.height, page.top + page.height); ++y)
                for (int x = std::max(0, page.left); x < std::min(canvas.width, page.left + page.width); ++x)
                    std::memset(&canvas.rgba[(size_t(y) * size_t(canvas.width) + size_t(x)) * 4], 0, 4);
        } else if (page.dispose == PreviousDispose) {
            canvas.rgba = before;
        }
    }
    return out;
}

// The largest difference of a layer from a page, over the canvas (0 when
// they agree; alpha compared everywhere, colour where the page is seen).
int Difference(const std::function<uint32_t(CPoint)>& pixelAt, const Page& page)
{
    int worst = 0;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            const uint32_t ours = pixelAt(CPoint(x, y));
            const uint8_t* p = &page.rgba[(size_t(y) * size_t(page.width) + size_t(x)) * 4];
            const int alpha = int(ours >> 24);
            worst = std::max(worst, std::abs(alpha - p[3]));
            if (alpha == 0 && p[3] == 0)
                continue;
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int(ours >> (8 * c) & 0xFF) - p[c]));
        }
    return worst;
}

// A 48 x 36 picture: colours vary with x and y; with alpha, the alpha too
// (a clear column on the left).
KitBitmap Source(bool alpha, int seed)
{
    KitBitmap bitmap;
    KitCreateBitmap(bitmap, 48, 36, 32);
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 48; ++x) {
            uint8_t* p = bitmap.Row(y) + x * 4;
            p[0] = uint8_t(x * 5 + seed * 40);
            p[1] = uint8_t(y * 7 + seed * 20);
            p[2] = uint8_t((x * y + seed * 60) & 0xFF);
            p[3] = alpha ? uint8_t(x == 0 ? 0 : 120 + x * 2) : 255;
        }
    return bitmap;
}

// Records a blue rectangle on the left half and a red ellipse on the right
// of a 48 x 36 picture (at 96 per inch).
template <class Picture>
void RecordPicture(Picture& picture)
{
    CDC* pDC = picture.BeginRecord(CRect(0, 0, 48, 36), 96, nullptr, nullptr);
    ASSERT_NE(pDC, nullptr);
    pDC->SetMapMode(MM_ANISOTROPIC);
    pDC->SetWindowOrg(0, 0);
    pDC->SetWindowExt(48, 36);
    pDC->SelectStockObject(NULL_PEN);
    CBrush blue(RGB(0, 0, 255));
    pDC->SelectObject(&blue);
    pDC->Rectangle(0, 0, 25, 37);
    CBrush red(RGB(255, 0, 0));
    pDC->SelectObject(&red);
    pDC->Ellipse(26, 4, 47, 32);
    picture.EndRecord(pDC);
}

class PictureFormatsTest : public InstalledSettingsFixture {
protected:
    // Runs `gm convert ARGS` in the test's folder.
    void Gm(const std::string& args) const
    {
        std::string command = "cd '" + folder_ + "' && gm convert " + args + " 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
};

TEST_F(PictureFormatsTest, EveryFormatOpensAsGraphicsMagickReadsIt)
{
    if (std::system("command -v gm >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "GraphicsMagick's gm is not installed (scripts/setup)";
    // Sources written by the kit; the pictures themselves by gm where it
    // writes the format.
    ASSERT_EQ(KitSaveFile(Path("opaque.png"), Source(false, 0), KIT_FORMAT_PNG, 24), KIT_SUCCESS);
    ASSERT_EQ(KitSaveFile(Path("alpha.png"), Source(true, 1), KIT_FORMAT_PNG, 32), KIT_SUCCESS);
    ASSERT_EQ(KitSaveFile(Path("second.png"), Source(false, 2), KIT_FORMAT_PNG, 24), KIT_SUCCESS);
    KitBitmap square;
    KitCreateBitmap(square, 12, 10, 32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            uint8_t* p = square.Row(y) + x * 4;
            p[0] = uint8_t(x * 20);
            p[1] = uint8_t(200 - y * 15);
            p[2] = 30;
            p[3] = (x + y) % 5 == 0 ? 0 : 255;  // some clear pixels
        }
    ASSERT_EQ(KitSaveFile(Path("square.png"), square, KIT_FORMAT_PNG, 32), KIT_SUCCESS);
    ASSERT_EQ(KitSaveFile(Path("small.png"), Source(false, 3), KIT_FORMAT_PNG, 24), KIT_SUCCESS);
    Gm("small.png -crop 16x12+5+5 +repage small2.png");

    // The 64-byte OS/2 2.x header: gm's Windows file with 24 more header
    // bytes.
    auto os2v2 = [this] {
        Gm("opaque.png BMP3:win3.bmp");
        std::ifstream in(Path("win3.bmp"), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        ASSERT_GE(bytes.size(), 54u);
        ASSERT_EQ(bytes[14], 40);
        bytes.insert(bytes.begin() + 54, 24, 0);
        bytes[14] = 64;
        const uint32_t size = uint32_t(bytes.size());
        const uint32_t offBits = uint32_t(bytes[10] | bytes[11] << 8) + 24;
        for (int i = 0; i < 4; ++i) {
            bytes[size_t(2 + i)] = uint8_t(size >> (8 * i));
            bytes[size_t(10 + i)] = uint8_t(offBits >> (8 * i));
        }
        std::ofstream(Path("os2v2.bmp"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    auto wmf = [this] {
        CMetafile picture;
        RecordPicture(picture);
        ASSERT_TRUE(picture.SaveToFile(Path("drawing.wmf").c_str(), 1, nullptr));
    };

    struct Case {
        const char* file;
        std::function<void()> make;
        int pages;       // layers the document gets
        int tolerance;   // largest channel difference allowed
        double misses;   // share of pixels that may differ more (drawn edges)
    };
    // Every disposal: none, previous twice in a row, background, unspecified;
    // the square has clear pixels, so transparency is read too.
    const std::string animation =
        "-delay 10 -dispose 1 -page 48x36+0+0 opaque.png -dispose 3 -page +2+2 square.png "
        "-dispose 3 -page +20+4 square.png -dispose 2 -page +6+14 small2.png "
        "-dispose 0 -page +24+18 square.png -dispose 1 -page +30+1 square.png GIF:anim.gif";
    const Case cases[] = {
        {"png8.png", [&] { Gm("opaque.png PNG24:png8.png"); }, 1, 0, 0},
        {"png8a.png", [&] { Gm("alpha.png PNG32:png8a.png"); }, 1, 0, 0},
        // 16-bit samples: GraphicsMagick rounds them to 8 bits, libpng drops
        // the low byte.
        {"png16.png", [&] { Gm("opaque.png PNG48:png16.png"); }, 1, 1, 0},
        {"png16a.png", [&] { Gm("alpha.png PNG64:png16a.png"); }, 1, 1, 0},
        {"photo.jpg", [&] { Gm("opaque.png -quality 90 JPEG:photo.jpg"); }, 1, 2, 0},
        {"pages.tif", [&] { Gm("opaque.png second.png alpha.png TIFF:pages.tif"); }, 3, 0, 0},
        {"anim.gif", [&] { Gm(animation); }, 6, 0, 0},
        {"win3.bmp", [&] { Gm("opaque.png BMP3:win3.bmp"); }, 1, 0, 0},
        {"os2.bmp", [&] { Gm("opaque.png BMP2:os2.bmp"); }, 1, 0, 0},
        {"os2v2.bmp", os2v2, 1, 0, 0},
        {"picture.tga", [&] { Gm("alpha.png TGA:picture.tga"); }, 1, 0, 0},
        {"picture.pcx", [&] { Gm("opaque.png PCX:picture.pcx"); }, 1, 0, 0},
        {"picture.pict", [&] { Gm("opaque.png PICT:picture.pict"); }, 1, 0, 0},
        // Written by our recorder (gm writes no metafile). GraphicsMagick
        // smooths the edges and draws the rectangle a pixel further right
        // and down than the platform fills it; shapes and colours agree.
        {"drawing.wmf", wmf, 1, 8, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        c.make();
        const std::string path = Path(c.file);
        std::vector<Page> pages = MagickPages(path);
        ASSERT_EQ(int(pages.size()), c.pages);
        if (std::string(c.file) == "anim.gif")
            pages = Composed(pages);

        messages_.clear();
        CCrestollDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path.c_str())) << (messages_.empty() ? "" : messages_.back());
        EXPECT_TRUE(messages_.empty()) << messages_.front();
        ASSERT_EQ(doc.GetLayerCount(), c.pages);
        EXPECT_EQ(doc.GetSize(), CSize(pages[0].width, pages[0].height));
        for (int i = 0; i < c.pages; ++i) {
            SCOPED_TRACE(i);
            const Page& page = pages[size_t(i)];
            if (c.misses == 0) {
                // An animation's frames are compared as they show.
                const bool animation = std::string(c.file) == "anim.gif";
                const CLayer* layer = doc.GetLayer(i);
                EXPECT_LE(Difference([&](CPoint p) { return animation ? FramePixel(doc, i, p) : layer->GetPixel(p); },
                                     page),
                          c.tolerance);
                continue;
            }
            int missed = 0;
            for (int y = 0; y < page.height; ++y)
                for (int x = 0; x < page.width; ++x) {
                    const uint32_t ours = doc.GetLayer(i)->GetPixel(CPoint(x, y));
                    const uint8_t* p = &page.rgba[(size_t(y) * size_t(page.width) + size_t(x)) * 4];
                    // Both over white: GraphicsMagick gives metafiles a
                    // white page, the document a clear layer.
                    auto overWhite = [](int c, int a) { return (c * a + 255 * (255 - a)) / 255; };
                    int worst = 0;
                    for (int ch = 0; ch < 3; ++ch)
                        worst = std::max(worst, std::abs(overWhite(int(ours >> (8 * ch) & 0xFF), int(ours >> 24)) -
                                                         overWhite(p[ch], p[3])));
                    missed += worst > c.tolerance;
                }
            EXPECT_LE(missed, int(c.misses * page.width * page.height));
        }
    }
}

TEST_F(PictureFormatsTest, EnhancedMetafileOpensThroughOurOwnReader)
{
    // GraphicsMagick reads no EMF: the pixels are the recorded ones.
    CEnhMetafile picture;
    RecordPicture(picture);
    const std::string path = Path("drawing.emf");
    ASSERT_TRUE(picture.SaveToFile(path.c_str(), 0, nullptr));
    KitFileInfo info;
    EXPECT_LT(KitGetFileInfo(path, info), 0);

    CCrestollDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str())) << (messages_.empty() ? "" : messages_.back());
    ASSERT_EQ(doc.GetLayerCount(), 1);
    EXPECT_NEAR(doc.GetSize().cx, 48, 1);
    EXPECT_NEAR(doc.GetSize().cy, 36, 1);
    const CLayer& layer = *doc.GetLayer(0);
    EXPECT_EQ(layer.GetPixel(CPoint(10, 18)), 0xFFFF0000u);  // blue, opaque
    EXPECT_EQ(layer.GetPixel(CPoint(36, 18)), 0xFF0000FFu);  // red
    EXPECT_EQ(layer.GetPixel(CPoint(46, 1)) >> 24, 0u);      // nothing drawn there
    EXPECT_TRUE(layer.IsTransparent());
}

// A clip region whose rectangle lies at the ends of the 32-bit range opens
// (the device rectangle made from it once overflowed).
TEST_F(PictureFormatsTest, EnhancedMetafileWithFarClipRegionOpens)
{
    CEnhMetafile picture;
    CDC* pDC = picture.BeginRecord(CRect(0, 0, 48, 36), 96, nullptr, nullptr);
    ASSERT_NE(pDC, nullptr);
    CRgn clip;
    clip.CreateRectRgn(1, 2, 30, 20);
    pDC->SelectClipRgn(&clip);
    CBrush blue(RGB(0, 0, 255));
    const CRect all(0, 0, 48, 36);
    pDC->FillRect(&all, &blue);
    picture.EndRecord(pDC);
    const std::string path = Path("far.emf");
    ASSERT_TRUE(picture.SaveToFile(path.c_str(), 0, nullptr));

    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), {});
    bool patched = false;
    for (size_t at = 0; at + 8 <= bytes.size();) {
        uint32_t type, size;
        std::memcpy(&type, &bytes[at], 4);
        std::memcpy(&size, &bytes[at + 4], 4);
        if (size < 8 || size > bytes.size() - at)
            break;
        // EMR_EXTSELECTCLIPRGN: its first region rectangle follows the
        // record's 16 bytes and the region's 32-byte header.
        if (type == 75 && size >= 16 + 32 + 16) {
            const int32_t far[4] = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
            std::memcpy(&bytes[at + 16 + 32], far, sizeof far);
            patched = true;
        }
        at += size;
    }
    ASSERT_TRUE(patched);
    file.seekp(0);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    file.close();

    CCrestollDoc doc;
    EXPECT_TRUE(doc.OnOpenDocument(path.c_str())) << (messages_.empty() ? "" : messages_.back());
}

// GraphicsMagick's WMF reader and our metafile classes in one process: both
// libraries define wmf_free, and GraphicsMagick must get its own.
TEST_F(PictureFormatsTest, GraphicsMagickAndOurMetafileClassesReadOneWmf)
{
    CMetafile recorded;
    RecordPicture(recorded);
    const std::string path = Path("both.wmf");
    ASSERT_TRUE(recorded.SaveToFile(path.c_str(), 1, nullptr));

    KitFileInfo info;
    ASSERT_EQ(KitGetFileInfo(path, info), KIT_SUCCESS);
    EXPECT_EQ(info.format, KIT_FORMAT_WMF);
    KitBitmap bitmap;
    ASSERT_EQ(KitLoadFile(path, bitmap, 32, KIT_ORDER_BGR), KIT_SUCCESS);
    EXPECT_GT(bitmap.width, 0);

    CMetafile ours;
    ASSERT_TRUE(ours.LoadFromFile(path.c_str()));
    QImage image(48, 36, QImage::Format_ARGB32);
    image.fill(0);
    CImageDC dc(&image);
    ours.Draw(&dc, CRect(0, 0, 48, 36));
    EXPECT_EQ(image.pixel(10, 18), 0xFF0000FFu);
    // And the kit once more after our classes ran.
    EXPECT_EQ(KitGetFileInfo(path, info), KIT_SUCCESS);
}

// Refused pictures say why in the codec's words; pictures read only in part
// open with a warning.
TEST_F(PictureFormatsTest, RefusedAndIncompletePicturesSayWhy)
{
    std::vector<uint8_t> png, jpeg;
    ASSERT_EQ(KitSaveMemory(png, Source(false, 0), KIT_FORMAT_PNG, 24), KIT_SUCCESS);
    ASSERT_EQ(KitSaveMemory(jpeg, Source(false, 0), KIT_FORMAT_JPEG, 24), KIT_SUCCESS);
    // The IDAT chunk's checksum damaged.
    std::vector<uint8_t> badCrc = png;
    size_t idat = 8;
    while (std::memcmp(&png[idat + 4], "IDAT", 4) != 0)
        idat += 12 + (size_t(png[idat + 2]) << 8 | png[idat + 3]);
    badCrc[idat + 8 + (size_t(png[idat + 2]) << 8 | png[idat + 3])] ^= 0xFF;
    std::vector<uint8_t> cutJpeg(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2));
    // Colour types the format does not define (as PngSuite's xc1n0g08 and
    // xc9n2c08), with the header's checksum made right.
    auto colourType = [&png](uint8_t type) {
        std::vector<uint8_t> bytes = png;
        bytes[25] = type;
        const uLong crc = crc32(0, &bytes[12], 17);
        for (int i = 0; i < 4; ++i)
            bytes[29 + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
        return bytes;
    };
    // An animation whose second frame reaches outside its screen.
    KitBitmapList list;
    list.width = 10;
    list.height = 8;
    for (int i = 0; i < 2; ++i) {
        KitBitmap frame;
        KitCreateBitmap(frame, 6, 6, 8);
        frame.palette.assign(256, KitRGBQuad{0, 0, 255, 0});
        KitListAppendMove(list, std::move(frame), 10, 0, i * 3, i * 2);
    }
    ASSERT_EQ(KitSaveFileList(Path("outside.gif"), list, KIT_FORMAT_GIF, 8), KIT_SUCCESS);
    std::vector<uint8_t> outside;
    {
        std::ifstream in(Path("outside.gif"), std::ios::binary);
        outside.assign(std::istreambuf_iterator<char>(in), {});
        outside[6] = 8;  // the screen is 8 wide, the second frame 9
    }

    // Metafiles cut before their end record; a whole one whose size field
    // also counts the placeable header, as some writers do, is no damage.
    auto saved = [&](CGdiFile& picture, const char* file, int flag) {
        EXPECT_TRUE(picture.SaveToFile(Path(file).c_str(), flag, nullptr));
        std::ifstream in(Path(file), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    };
    CMetafile wmfPicture;
    RecordPicture(wmfPicture);
    const std::vector<uint8_t> wmf = saved(wmfPicture, "whole.wmf", 1);
    CEnhMetafile emfPicture;
    RecordPicture(emfPicture);
    const std::vector<uint8_t> emf = saved(emfPicture, "whole.emf", 0);
    std::vector<uint8_t> miscounted = wmf;
    uint32_t words = 0;
    std::memcpy(&words, &miscounted[22 + 6], 4);
    words += 11;
    std::memcpy(&miscounted[22 + 6], &words, 4);

    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;
        bool opens;
        const char* words;
    };
    std::vector<Case> cases = {
        {"crc.png", badCrc, false, "IDAT: CRC error"},
        {"xc1n0g08.png", colourType(1), false, "colour type 1"},
        {"xc9n2c08.png", colourType(9), false, "colour type 9"},
        {"cut.jpg", cutJpeg, true, "The picture is incomplete"},
        // Whole frames, partly off the screen: nothing to warn of.
        {"outside.gif", outside, true, nullptr},
        {"cut.wmf", std::vector<uint8_t>(wmf.begin(), wmf.end() - 30), true, "The picture is incomplete"},
        {"cut.emf", std::vector<uint8_t>(emf.begin(), emf.end() - 40), true, "The picture is incomplete"},
        {"miscounted.wmf", miscounted, true, nullptr},
    };
    // Damaged files of the public BMP suite, when it lies beside the checkout.
    const std::string suite = std::string(LUMARBO_SOURCE_DIR) + "/../shared/testdata/bmpsuite/b/";
    const std::pair<const char*, const char*> bmps[] = {
        {"badrle.bmp", "The picture is incomplete"},
        {"pal8badindex.bmp", "colours the palette does not have"},
        {"badfilesize.bmp", "its file is damaged"},
        {"baddens1.bmp", "resolution"},
    };
    for (const auto& [file, words] : bmps) {
        std::ifstream in(suite + file, std::ios::binary);
        if (in)
            cases.push_back({file, std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), true, words});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = Path(c.file);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
        messages_.clear();
        CCrestollDoc doc;
        EXPECT_EQ(doc.OnOpenDocument(path.c_str()) != FALSE, c.opens);
        if (!c.words) {
            EXPECT_TRUE(messages_.empty()) << messages_.front();
            continue;
        }
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_NE(messages_[0].find(path), std::string::npos) << messages_[0];
        EXPECT_NE(messages_[0].find(c.words), std::string::npos) << messages_[0];
    }
}

}  // namespace
