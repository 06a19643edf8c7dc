// Files that must not open, or open only within limits, and what the user
// is told: content that is no picture the program offers whatever its name,
// pictures too large for the kit or the memory the preferences allow,
// animations whose frames keep to their own rectangles, and damaged
// documents.
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FramePixels.h"
#include "InstalledSettingsFixture.h"
#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "document/Preferences.h"
#include "interchange/filters/PictureWriters.h"
#include "platform/imagingkit/KitFile.h"

namespace {

class PictureOpenRefusalTest : public InstalledSettingsFixture {
protected:
    void TearDown() override
    {
        GetPreferences()->SetPictureMemoryLimit(0);
        InstalledSettingsFixture::TearDown();
    }

    void Write(const std::string& path, const std::string& bytes) const
    {
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    void Write(const std::string& path, const std::vector<uint8_t>& bytes) const
    {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // Opens the file, expecting a refusal; gives the one message shown.
    std::string Refusal(const std::string& path)
    {
        messages_.clear();
        CCrestollDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(path.c_str()));
        EXPECT_EQ(doc.GetLayerCount(), 0);
        EXPECT_EQ(messages_.size(), 1u);
        return messages_.empty() ? std::string() : messages_.back();
    }
};

uint32_t Crc(const uint8_t* data, size_t size, uint32_t crc = 0xFFFFFFFFu)
{
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc;
}

void PutBe32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

// A PNG that is only its signature and a header claiming the size.
std::vector<uint8_t> PngHeaderOnly(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> chunk = {'I', 'H', 'D', 'R'};
    PutBe32(chunk, width);
    PutBe32(chunk, height);
    chunk.insert(chunk.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    PutBe32(png, 13);
    png.insert(png.end(), chunk.begin(), chunk.end());
    PutBe32(png, Crc(chunk.data(), chunk.size()) ^ 0xFFFFFFFFu);
    return png;
}

// A TIFF directory claiming the size, with one tiny strip.
std::vector<uint8_t> TiffHeaderOnly(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> t = {'I', 'I', 42, 0, 8, 0, 0, 0};
    const uint16_t tags[][2] = {{256, 4}, {257, 4}, {258, 3}, {259, 3}, {262, 3}, {273, 4}, {277, 3}, {278, 4}, {279, 4}};
    const uint32_t values[] = {width, height, 8, 1, 1, 8 + 2 + 9 * 12 + 4, 1, height, 1};
    t.insert(t.end(), {9, 0});
    for (int i = 0; i < 9; ++i) {
        const uint32_t entry[] = {uint32_t(tags[i][0]) | uint32_t(tags[i][1]) << 16, 1, values[i]};
        for (uint32_t word : entry)
            for (int shift = 0; shift < 32; shift += 8)
                t.push_back(uint8_t(word >> shift));
    }
    t.insert(t.end(), {0, 0, 0, 0, 0});  // no next directory; the strip's byte
    return t;
}

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A WordPerfect graphic whose only record is a PostScript record holding
// the given picture.
std::vector<uint8_t> WpgHolding(const std::vector<uint8_t>& picture)
{
    std::vector<uint8_t> wpg = {0xFF, 'W', 'P', 'C', 16, 0, 0, 0, 1, 0x16, 1, 0, 0, 0, 0, 0};
    wpg.insert(wpg.end(), {0x0F, 6, 1, 0x16, 0, 0, 0, 0});  // start of the picture
    std::vector<uint8_t> record(8, 0);
    record.insert(record.end(), picture.begin(), picture.end());
    wpg.insert(wpg.end(), {0x11, 0xFF, uint8_t(record.size()), uint8_t(record.size() >> 8)});
    wpg.insert(wpg.end(), record.begin(), record.end());
    wpg.insert(wpg.end(), {0x10, 0});  // end
    return wpg;
}

// 4 x 4 pictures of formats the program does not offer: red and blue.
std::vector<uint8_t> RgbPixels()
{
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 16; ++i)
        rgb.insert(rgb.end(), {uint8_t(i % 2 ? 0 : 255), 0, uint8_t(i % 2 ? 255 : 0)});
    return rgb;
}

std::vector<uint8_t> Pnm()
{
    std::vector<uint8_t> pnm = Bytes("P6\n4 4\n255\n");
    const std::vector<uint8_t> rgb = RgbPixels();
    pnm.insert(pnm.end(), rgb.begin(), rgb.end());
    return pnm;
}

std::vector<uint8_t> Miff()
{
    std::vector<uint8_t> miff = Bytes("id=ImageMagick\nclass=DirectClass columns=4 rows=4 depth=8\n\f\n:\x1a");
    const std::vector<uint8_t> rgb = RgbPixels();
    miff.insert(miff.end(), rgb.begin(), rgb.end());
    return miff;
}

std::vector<uint8_t> Xpm()
{
    return Bytes("/* XPM */\nstatic char *x[] = {\n\"4 4 2 1\",\n\"a c #FF0000\",\n\"b c #0000FF\",\n"
                 "\"abab\",\n\"baba\",\n\"abab\",\n\"baba\"\n};\n");
}

// Big-endian header: magic, verbatim, 1 byte a sample, 3 dimensions of
// 4 x 4 x 3, values 0 to 255; then the planes, bottom row first.
std::vector<uint8_t> Sgi()
{
    std::vector<uint8_t> sgi(512, 0);
    const uint8_t head[] = {0x01, 0xDA, 0, 1, 0, 3, 0, 4, 0, 4, 0, 3, 0, 0, 0, 0, 0, 0, 0, 255};
    std::copy(std::begin(head), std::end(head), sgi.begin());
    const std::vector<uint8_t> rgb = RgbPixels();
    for (int channel = 0; channel < 3; ++channel)
        for (int i = 0; i < 16; ++i)
            sgi.push_back(rgb[size_t(i) * 3 + size_t(channel)]);
    return sgi;
}

// Content that must never reach a coder that runs programs or reads other
// files, under names that claim a picture format or none.
TEST_F(PictureOpenRefusalTest, ContentThatIsNoOfferedPictureIsRefusedWhateverItsName)
{
    const std::string marker = Path("written-by-the-file");
    // A picture the vector formats point at; read, it would show.
    KitBitmap secret;
    ASSERT_EQ(KitCreateBitmap(secret, 4, 4, 24), KIT_SUCCESS);
    KitFillBitmap(secret, 0x0000FF);
    const std::string photo = Path("private-photo.png");
    ASSERT_EQ(KitSaveFile(photo, secret, KIT_FORMAT_PNG, 24), KIT_SUCCESS);
    // Any opening of the picture, by this process or a program it runs.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, photo.c_str(), IN_OPEN | IN_ACCESS), 0);

    struct Content {
        const char* what;
        std::string bytes;
    };
    const Content contents[] = {
        {"PostScript", "%!PS-Adobe-3.0\n(" + marker + ") (w) file dup (x) writestring closefile\n"
                       "/Helvetica findfont 12 scalefont setfont 10 10 moveto (hello) show showpage\n"},
        {"SVG with an outside image",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
         "width=\"4\" height=\"4\">\n<image xlink:href=\"" + photo + "\" width=\"4\" height=\"4\"/>\n</svg>\n"},
        {"MVG with an outside image", "viewbox 0 0 4 4\nimage over 0,0 4,4 '" + photo + "'\n"},
        {"text", "These are three lines\nof plain text,\nnot a picture.\n"},
    };
    for (const Content& content : contents)
        for (const char* name : {"file.png", "file.pcx", "file.tga", "file"}) {
            SCOPED_TRACE(std::string(content.what) + " as " + name);
            const std::string path = Path(name);
            Write(path, content.bytes);
            const std::string message = Refusal(path);
            EXPECT_EQ(message, path + "\nFailed to open document.\nThe file is not a picture that can be read.");
            EXPECT_FALSE(std::filesystem::exists(marker));
            KitFileInfo info;
            EXPECT_LT(KitGetFileInfo(path, info), 0);
            std::filesystem::remove(path);
        }
    char events[4096];
    EXPECT_LE(read(watch, events, sizeof events), 0) << "the private picture was opened";
    close(watch);
}

// The formats offered are still read, decided by their content.
TEST_F(PictureOpenRefusalTest, OfferedFormatsOpenByContentUnderAnyName)
{
    KitBitmap picture;
    ASSERT_EQ(KitCreateBitmap(picture, 6, 4, 24), KIT_SUCCESS);
    KitFillBitmap(picture, 0x00FF00);
    for (int format : {KIT_FORMAT_PCX, KIT_FORMAT_SUN_RASTER, KIT_FORMAT_PNG, KIT_FORMAT_TGA}) {
        SCOPED_TRACE(format);
        const std::string path = Path("picture.dat");
        ASSERT_EQ(KitSaveFile(path, picture, format, 24), KIT_SUCCESS);
        messages_.clear();
        CCrestollDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path.c_str())) << (messages_.empty() ? "" : messages_.back());
        EXPECT_EQ(doc.GetSize(), CSize(6, 4));
        EXPECT_EQ(doc.GetLayer(0)->GetPixel(CPoint(2, 2)), 0xFF00FF00u);
    }
}

// A WordPerfect graphic opens, but a picture it carries of a format the
// program does not offer is refused as a file of that format is.
TEST_F(PictureOpenRefusalTest, PicturesInsideAWordPerfectGraphicKeepToTheOfferedFormats)
{
    const std::pair<const char*, std::vector<uint8_t>> embedded[] = {
        {"MIFF", Miff()}, {"PNM", Pnm()}, {"SGI", Sgi()}, {"XPM", Xpm()}};
    for (const auto& [format, picture] : embedded) {
        SCOPED_TRACE(format);
        const std::string alone = Path(std::string("alone.") + format);
        Write(alone, picture);
        const std::string refused = alone + "\nFailed to open document.\nThe file is not a picture that can be read.";
        EXPECT_EQ(Refusal(alone), refused);
        const std::string path = Path("drawing.wpg");
        Write(path, WpgHolding(picture));
        const std::string message = Refusal(path);
        const std::string head = path + "\nFailed to open document.\nThe file is not a picture that can be read.";
        EXPECT_EQ(message.substr(0, head.size()), head) << message;
    }
}

// A MacPaint document with the MacBinary header it carries off the
// Macintosh opens as it does without.
TEST_F(PictureOpenRefusalTest, MacPaintOpensAfterItsMacBinaryHeader)
{
    KitBitmap picture;
    ASSERT_EQ(KitCreateBitmap(picture, 576, 720, 24), KIT_SUCCESS);
    KitFillBitmap(picture, 0xFFFFFF);
    for (int y = 100; y < 200; ++y)
        std::memset(picture.Row(y) + 50 * 3, 0, 100 * 3);
    const std::string plain = Path("plain.mac");
    ASSERT_EQ(WritePictureFile(plain.c_str(), picture, KIT_FORMAT_MACPAINT), KIT_SUCCESS);
    std::ifstream in(plain, std::ios::binary);
    const std::vector<uint8_t> paint((std::istreambuf_iterator<char>(in)), {});

    std::vector<uint8_t> macBinary(128, 0);
    const char name[] = "Drawing";
    macBinary[1] = uint8_t(sizeof name - 1);
    std::memcpy(&macBinary[2], name, sizeof name - 1);
    std::memcpy(&macBinary[65], "PNTGMPNT", 8);
    for (int i = 0; i < 4; ++i)
        macBinary[size_t(83 + i)] = uint8_t(paint.size() >> (24 - 8 * i));
    macBinary.insert(macBinary.end(), paint.begin(), paint.end());
    const std::string wrapped = Path("wrapped.mac");
    Write(wrapped, macBinary);

    for (const std::string& path : {plain, wrapped}) {
        SCOPED_TRACE(path);
        messages_.clear();
        CCrestollDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path.c_str())) << (messages_.empty() ? "" : messages_.back());
        EXPECT_TRUE(messages_.empty());
        EXPECT_EQ(doc.GetSize(), CSize(576, 720));
        EXPECT_EQ(doc.GetLayer(0)->GetPixel(CPoint(60, 150)), 0xFF000000u);
        EXPECT_EQ(doc.GetLayer(0)->GetPixel(CPoint(10, 10)), 0xFFFFFFFFu);
    }
}

// A GIF of `frames` one-pixel frames on a logical screen of the size given.
std::vector<uint8_t> GifOnScreen(uint16_t width, uint16_t height, int frames)
{
    std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', uint8_t(width), uint8_t(width >> 8), uint8_t(height),
                                uint8_t(height >> 8), 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
    for (int i = 0; i < frames; ++i)
        // The frame at (0, 0), then LZW codes clear, 1, end in 3-bit codes.
        gif.insert(gif.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0});
    gif.push_back(0x3B);
    return gif;
}

TEST_F(PictureOpenRefusalTest, PicturesTooLargeSayTheirSizeAndTheLimit)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* size;
    };
    const Case cases[] = {
        {"wide.png", PngHeaderOnly(30000, 30000), "30,000 \u00d7 30,000 pixels"},
        {"huge.png", PngHeaderOnly(100000, 100000), "100,000 \u00d7 100,000 pixels"},
        {"wide.tif", TiffHeaderOnly(30000, 30000), "30,000 \u00d7 30,000 pixels"},
        {"wide.gif", GifOnScreen(30000, 30000, 1), "30,000 \u00d7 30,000 pixels"},
        {"wide-frames.gif", GifOnScreen(30000, 30000, 2), "30,000 \u00d7 30,000 pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(c.name);
        Write(path, c.bytes);
        EXPECT_EQ(Refusal(path), path + "\nFailed to open document.\nThe picture is too large to open: " + c.size +
                                     "; the limit is 268,435,456 pixels in all and 262,144 on a side.");
    }

    // Within the kit's limits but beyond the memory the preferences allow.
    KitBitmap picture;
    ASSERT_EQ(KitCreateBitmap(picture, 1000, 600, 24), KIT_SUCCESS);
    const std::string path = Path("photo.png");
    ASSERT_EQ(KitSaveFile(path, picture, KIT_FORMAT_PNG, 24), KIT_SUCCESS);
    GetPreferences()->SetPictureMemoryLimit(2);
    EXPECT_EQ(Refusal(path), path + "\nFailed to open document.\nThe picture is too large to open: 1,000 \u00d7 600 "
                                    "pixels would need 2.3 MB of memory; the limit is 2.0 MB (set in the preferences).");
    GetPreferences()->SetPictureMemoryLimit(3);
    CCrestollDoc doc;
    EXPECT_TRUE(doc.OnOpenDocument(path.c_str()));
}

// 1 x 1 frames on a large screen: each frame's layer is its own pixel, and
// the budget is weighed before anything is decoded.
TEST_F(PictureOpenRefusalTest, AnimationFramesKeepToTheirRectanglesWithinTheBudget)
{
    KitBitmapList list;
    list.width = 8000;
    list.height = 6000;
    for (int i = 0; i < 40; ++i) {
        KitBitmap frame;
        ASSERT_EQ(KitCreateBitmap(frame, 1, 1, 8), KIT_SUCCESS);
        frame.palette.assign(256, KitRGBQuad{0, 0, 255, 0});
        ASSERT_EQ(KitListAppendMove(list, std::move(frame), 10, KIT_DISPOSAL_NONE, i * 199, i * 149), KIT_SUCCESS);
    }
    const std::string path = Path("dots.gif");
    ASSERT_EQ(KitSaveFileList(path, list, KIT_FORMAT_GIF, 8), KIT_SUCCESS);

    CCrestollDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str())) << (messages_.empty() ? "" : messages_.back());
    ASSERT_EQ(doc.GetLayerCount(), 40);
    ASSERT_EQ(doc.GetFrameCount(), 40);
    EXPECT_EQ(doc.GetSize(), CSize(8000, 6000));
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(doc.GetLayer(i)->GetRect(), CRect(i * 199, i * 149, i * 199 + 1, i * 149 + 1)) << i;
    // Every dot drawn so far stays on screen.
    EXPECT_EQ(FramePixel(doc, 39, CPoint(0, 0)), 0xFF0000FFu);
    EXPECT_EQ(FramePixel(doc, 39, CPoint(39 * 199, 39 * 149)), 0xFF0000FFu);
    EXPECT_EQ(FramePixel(doc, 0, CPoint(199, 149)), 0u);

    // Full-screen frames of the same count need far more than 1 MB.
    KitBitmapList big;
    big.width = 100;
    big.height = 100;
    for (int i = 0; i < 40; ++i) {
        KitBitmap frame;
        ASSERT_EQ(KitCreateBitmap(frame, 100, 100, 8), KIT_SUCCESS);
        frame.palette.assign(256, KitRGBQuad{0, 0, 255, 0});
        ASSERT_EQ(KitListAppendMove(big, std::move(frame), 10, KIT_DISPOSAL_NONE), KIT_SUCCESS);
    }
    const std::string bigPath = Path("frames.gif");
    ASSERT_EQ(KitSaveFileList(bigPath, big, KIT_FORMAT_GIF, 8), KIT_SUCCESS);
    GetPreferences()->SetPictureMemoryLimit(1);
    EXPECT_EQ(Refusal(bigPath), bigPath + "\nFailed to open document.\nThe picture is too large to open: its 40 "
                                          "frames of up to 100 \u00d7 100 pixels would need 2.0 MB of memory; the limit "
                                          "is 1.0 MB (set in the preferences).");
}

// Restoring the background under a page cuts into a page below that stays:
// the next frame still shows exactly what a viewer shows.
TEST_F(PictureOpenRefusalTest, RestoredBackgroundCuttingIntoEarlierFrames)
{
    auto page = [](int w, int h, uint8_t index) {
        KitBitmap b;
        KitCreateBitmap(b, w, h, 8);
        b.palette.assign(256, KitRGBQuad{});
        b.palette[1] = {255, 0, 0, 0};      // blue
        b.palette[2] = {0, 0, 255, 0};      // red
        b.palette[3] = {255, 255, 255, 0};  // white
        KitFillBitmap(b, KIT_PALETTE_INDEX | index);
        return b;
    };
    KitBitmapList list;
    list.width = 6;
    list.height = 6;
    KitListAppendMove(list, page(6, 6, 1), 10, KIT_DISPOSAL_NONE);
    KitListAppendMove(list, page(4, 4, 2), 10, KIT_DISPOSAL_BACKGROUND, 2, 2);
    KitListAppendMove(list, page(1, 1, 3), 10, KIT_DISPOSAL_NONE);
    const std::string path = Path("cut.gif");
    ASSERT_EQ(KitSaveFileList(path, list, KIT_FORMAT_GIF, 8), KIT_SUCCESS);

    CCrestollDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    ASSERT_EQ(doc.GetFrameCount(), 3);
    EXPECT_EQ(FramePixel(doc, 1, CPoint(3, 3)), 0xFF0000FFu);
    EXPECT_EQ(FramePixel(doc, 1, CPoint(0, 5)), 0xFFFF0000u);
    EXPECT_EQ(FramePixel(doc, 2, CPoint(0, 0)), 0xFFFFFFFFu);
    EXPECT_EQ(FramePixel(doc, 2, CPoint(1, 1)), 0xFFFF0000u);
    EXPECT_EQ(FramePixel(doc, 2, CPoint(3, 3)), 0u);  // cleared, not the blue below
    EXPECT_EQ(FramePixel(doc, 2, CPoint(5, 5)), 0u);
}

// A cut or garbled native document says it is damaged, names itself and
// says what is wrong in plain words; a folder or a missing file is not
// called damaged.
TEST_F(PictureOpenRefusalTest, DamagedDocumentsSaySoAndNameThemselves)
{
    auto doc = std::make_unique<CCrestollDoc>();
    KitBitmap picture;
    ASSERT_EQ(KitCreateBitmap(picture, 20, 10, 24), KIT_SUCCESS);
    const std::string png = Path("source.png");
    ASSERT_EQ(KitSaveFile(png, picture, KIT_FORMAT_PNG, 24), KIT_SUCCESS);
    ASSERT_TRUE(doc->OnOpenDocument(png.c_str()));
    doc->SetNativeFormat(1);
    const std::string whole = Path("whole.vkp");
    ASSERT_TRUE(doc->OnSaveDocument(whole.c_str()));
    std::ifstream in(whole, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 1024u);

    const std::string cut = Path("cut.vkp");
    const std::string head = cut + "\nFailed to open document.\nThe document \"cut.vkp\" is damaged or incomplete.\n";
    const std::string table = "The table of the parts it holds is damaged or cut short.";
    const std::pair<std::string, std::string> cases[] = {
        {"", "The file is empty."},
        {bytes.substr(0, 300), table},
        {bytes.substr(0, 600), table},
        {bytes.substr(0, bytes.size() / 2), table},
        {bytes.substr(0, bytes.size() - 100), table},
        {"These are not the bytes of a document.", "The file is not a compound file, the form the program's documents have."},
    };
    for (const auto& [content, words] : cases) {
        SCOPED_TRACE(content.size());
        Write(cut, content);
        EXPECT_EQ(Refusal(cut), head + words);
    }
    // A missing document is not called damaged, nor is a folder.
    const std::string message = Refusal(Path("missing.vkp"));
    EXPECT_EQ(message.find("damaged"), std::string::npos) << message;
    const std::string folder = Path("folder.vkp");
    std::filesystem::create_directory(folder);
    EXPECT_EQ(Refusal(folder), folder + "\nFailed to open document.\n\"folder.vkp\" is a folder, not a document.");
}

}  // namespace
