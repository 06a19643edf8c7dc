/*
 * Writes small images with CPngFile and checks the files in two independent ways: ReadChunks walks
 * the raw chunk structure, and ReadRgba lets libpng decode the pixels. TestPixels supplies the
 * input, so a decoded image can be compared byte for byte with what went in. The fixture gives
 * every test a fresh temporary folder and replaces the message box handler, so that reported
 * errors collect in messages_ instead of opening a window. PngOptions needs neither and checks the
 * option mapping alone.
 */
#include "Libraries/WindowsObjects/PngFile.h"

#include "platform/framework/MessageBox.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

// Here first keeps the data of the earliest chunk of each type, while order lists repeated types
// too. The image data may be split over several IDAT chunks but forms one zlib stream, so idat
// joins them.
struct Chunks {
    std::map<std::string, std::vector<BYTE>> first;
    std::vector<BYTE> idat;
    std::vector<std::string> order;
};

// Starts behind the 8-byte signature and steps from chunk to chunk by the stored lengths;
// checksums are not verified. A file that cannot be opened yields no bytes and so an empty result.
Chunks ReadChunks(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::vector<BYTE> b((std::istreambuf_iterator<char>(in)), {});
    Chunks c;
    size_t pos = 8;
    while (pos + 12 <= b.size()) {
        // Lengths are big-endian. Widening before the shift keeps a high byte of 0x80 or more out
        // of the sign bit of an int.
        size_t len = (size_t(b[pos]) << 24) | (size_t(b[pos + 1]) << 16) | (size_t(b[pos + 2]) << 8) | b[pos + 3];
        std::string type(reinterpret_cast<const char*>(&b[pos + 4]), 4);
        std::vector<BYTE> data(b.begin() + ptrdiff_t(pos + 8), b.begin() + ptrdiff_t(pos + 8 + len));
        if (type == "IDAT")
            c.idat.insert(c.idat.end(), data.begin(), data.end());
        if (!c.first.count(type))
            c.first[type] = data;
        c.order.push_back(type);
        // The 12 extra bytes are length, type and checksum, 4 each: an IHDR at 8 with 13 data
        // bytes puts the next chunk at 33.
        pos += 12 + len;
    }
    return c;
}

// Pixels as libpng reads them back, RGBA.
std::vector<BYTE> ReadRgba(const fs::path& p, int& w, int& h)
{
    png_image image;
    // libpng's simplified API requires a cleared structure with the version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, p.c_str()))
        return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<BYTE> out(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, top row first. No background colour is needed
    // because the output keeps its alpha. On failure w and h stay as the caller set them.
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr))
        return {};
    w = int(image.width);
    h = int(image.height);
    return out;
}

// Every channel follows its own formula, so swapped channels or exchanged axes change the result.
// Values wrap at 256: row 20 gives 260, stored as 4 in the second channel.
std::vector<BYTE> TestPixels(int w, int h)
{
    std::vector<BYTE> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            BYTE* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = BYTE(x * 7);
            p[1] = BYTE(y * 13);
            p[2] = BYTE(x ^ y);
            p[3] = BYTE(255 - x);
        }
    return px;
}

class PngFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "lumarbo-png-XXXXXX").string();
        // mkdtemp replaces the X characters inside the string itself, so dir_ can only be set
        // afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        // The handler captures this, so it must be taken out again before the fixture is
        // destroyed; TearDown does that first.
        previous_ = SetMessageBoxHandler([this](const CString& text, UINT type, UINT) {
            messages_.push_back({std::string(text), type});
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHandler(previous_);
        std::error_code ec;
        // With an error code argument a failed clean-up does not throw.
        fs::remove_all(dir_, ec);
    }
    // Counts the direct entries of the folder, which also reveals a temporary file left behind by
    // a write.
    size_t FilesInDir() const { return size_t(std::distance(fs::directory_iterator(dir_), {})); }

    fs::path dir_;
    MessageBoxHandler previous_;
    std::vector<std::pair<std::string, UINT>> messages_;
};

TEST(PngOptions, ChoicesMapToLibraryValues)
{
    // These are libpng's filter flags; the last choice is all five together. An index outside the
    // table gives 0, an empty mask.
    const int masks[] = {0x08, 0x10, 0x20, 0x40, 0x80, 0xF8};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(PngFilterMask(i), masks[i]);
    EXPECT_EQ(PngFilterMask(6), 0);
    EXPECT_EQ(PngFilterMask(-1), 0);
    EXPECT_EQ(PngCompressionLevel(0), 0);
    EXPECT_EQ(PngCompressionLevel(1), 1);
    EXPECT_EQ(PngCompressionLevel(2), Z_DEFAULT_COMPRESSION);
    EXPECT_EQ(PngCompressionLevel(3), 9);
    EXPECT_EQ(PngCompressionLevel(4), kPngLevelNotSet);
    EXPECT_EQ(std::string(PngLibraryVersion()), std::string(PNG_LIBPNG_VER_STRING));
}

TEST_F(PngFileTest, InterlacedWhiteBackgroundLevelNineReadsBackExactly)
{
    const int w = 37, h = 23;
    std::vector<BYTE> px = TestPixels(w, h);
    PngImage image{px.data(), w, h, 0};
    PngWriteOptions options;
    // The options are choice indexes, not library values: filter 5 allows all filters and
    // compression 3 means level 9.
    options.nInterlace = 1;
    options.nFilter = 5;
    options.nCompression = 3;
    options.nBackground = 2;
    fs::path path = dir_ / "a.png";
    CPngFile png;
    ASSERT_TRUE(png.WritePng(path.c_str(), image, &options));
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(FilesInDir(), 1u);

    Chunks c = ReadChunks(path);
    ASSERT_EQ(c.first["IHDR"].size(), 13u);
    EXPECT_EQ(c.first["IHDR"][8], 8);   // bit depth
    EXPECT_EQ(c.first["IHDR"][9], 6);   // RGBA
    EXPECT_EQ(c.first["IHDR"][12], 1);  // Adam7
    // For colour images bKGD holds three 16-bit samples even at bit depth 8, so white is 0, 255
    // for each channel.
    EXPECT_EQ(c.first["bKGD"], (std::vector<BYTE>{0, 255, 0, 255, 0, 255}));
    ASSERT_GE(c.idat.size(), 2u);
    EXPECT_EQ(c.idat[1] >> 6, 3);  // zlib's level field: best compression
    EXPECT_EQ(c.order.front(), "IHDR");
    EXPECT_EQ(c.order.back(), "IEND");
    // Nothing beyond these four types may appear, such as a time stamp or text chunk.
    for (const auto& type : c.order)
        EXPECT_TRUE(type == "IHDR" || type == "bKGD" || type == "IDAT" || type == "IEND") << type;

    int rw = 0, rh = 0;
    EXPECT_EQ(ReadRgba(path, rw, rh), px);
    EXPECT_EQ(rw, w);
    EXPECT_EQ(rh, h);
}

TEST_F(PngFileTest, FilterAndLevelChoicesReachTheStream)
{
    const int w = 9, h = 4;
    std::vector<BYTE> px = TestPixels(w, h);
    PngImage image{px.data(), w, h, 0};
    struct Case {
        int filter, compression, background;
        // The filter type byte that starts each row in the unpacked data.
        int rowFilter;  // -1: not checked
        // The two-bit field from the zlib header, not the level itself: levels 0 and 1 both give
        // 0, the default gives 2 and level 9 gives 3.
        int zlibLevel;
        bool bkgd;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, false}, {1, 1, 1, 1, 0, true},   {2, 2, 3, 2, 2, false},
        {4, 4, 0, 4, 2, false}, {9, 3, 0, -1, 3, false},  // an empty mask leaves libpng its own choice
    };
    for (const auto& k : cases) {
        PngWriteOptions o;
        o.nFilter = k.filter;
        o.nCompression = k.compression;
        o.nBackground = k.background;
        // The same name is used for all cases, so each write after the first must also replace an
        // existing file.
        fs::path path = dir_ / "f.png";
        ASSERT_TRUE(CPngFile().WritePng(path.c_str(), image, &o));
        Chunks c = ReadChunks(path);
        EXPECT_EQ(c.first["IHDR"][12], 0);
        EXPECT_EQ(c.idat[1] >> 6, k.zlibLevel) << k.compression;
        EXPECT_EQ(c.first.count("bKGD") == 1, k.bkgd);
        if (k.bkgd) {
            EXPECT_EQ(c.first["bKGD"], (std::vector<BYTE>(6, 0)));
        }
        // Without interlacing each row is one filter byte plus 4 bytes per pixel: 4 rows of 37
        // bytes make 148. The IHDR check above ensures this layout.
        std::vector<BYTE> raw(size_t(h) * (1 + size_t(w) * 4));
        uLongf n = uLongf(raw.size());
        ASSERT_EQ(uncompress(raw.data(), &n, c.idat.data(), uLong(c.idat.size())), Z_OK);
        for (int y = 0; y < h && k.rowFilter >= 0; ++y)
            EXPECT_EQ(raw[size_t(y) * (1 + size_t(w) * 4)], k.rowFilter) << "filter " << k.filter;
        int rw, rh;
        EXPECT_EQ(ReadRgba(path, rw, rh), px);
    }
}

TEST_F(PngFileTest, BlueFirstPixelsAreWrittenInPlace)
{
    const int w = 5, h = 3;
    std::vector<BYTE> px = TestPixels(w, h);
    std::vector<BYTE> bgra = px;
    for (size_t i = 0; i < bgra.size(); i += 4)
        std::swap(bgra[i], bgra[i + 2]);
    // The last field set to 1 declares blue-first pixels; the file must then decode to the
    // unswapped px.
    PngImage image{bgra.data(), w, h, 1};
    fs::path path = dir_ / "bgr.png";
    ASSERT_TRUE(CPngFile().WritePng(path.c_str(), image, nullptr));
    int rw, rh;
    EXPECT_EQ(ReadRgba(path, rw, rh), px);
    EXPECT_EQ(ReadChunks(path).first.count("bKGD"), 0u);
}

TEST_F(PngFileTest, FailuresKeepTheOldFile)
{
    fs::path path = dir_ / "keep.png";
    {
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before the write is tried.
        std::ofstream(path) << "old";
    }
    // libpng refuses a width beyond its limit: its message, then false.
    const int w = 1000001;
    // The buffer really holds the full row of 4,000,004 bytes, so the refusal comes from the width
    // and not from missing pixels.
    std::vector<BYTE> px(size_t(w) * 4, 0);
    PngImage wide{px.data(), w, 1, 0};
    EXPECT_FALSE(CPngFile().WritePng(path.c_str(), wide, nullptr));
    ASSERT_FALSE(messages_.empty());
    // The mask isolates the icon, leaving the button flags open.
    EXPECT_EQ(messages_.back().second & MB_ICONMASK, UINT(MB_ICONSTOP));
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "old");
    EXPECT_EQ(FilesInDir(), 1u);

    // A folder that does not exist: false without a message.
    messages_.clear();
    std::vector<BYTE> one = TestPixels(1, 1);
    EXPECT_FALSE(CPngFile().WritePng((dir_ / "no" / "x.png").c_str(), PngImage{one.data(), 1, 1, 0}, nullptr));
    EXPECT_TRUE(messages_.empty());
    EXPECT_FALSE(CPngFile().WritePng((dir_ / "y.png").c_str(), PngImage{nullptr, 1, 1, 0}, nullptr));
}

// Owns the pixels that the returned PngImage merely points to, so it must outlive any use of that
// image. The size is fixed at 2 x 2, which requires 16 bytes.
class FixedSource : public CPngSource {
public:
    explicit FixedSource(std::vector<BYTE> px) : px_(std::move(px)) {}
    bool GetPngImage(PngImage& image) override
    {
        image = PngImage{px_.data(), 2, 2, 0};
        return true;
    }

private:
    std::vector<BYTE> px_;
};

TEST_F(PngFileTest, PictureSlots)
{
    CPngFile png;
    // Recording yields no device context, yet the bounds are kept, moved to the origin: 10..110 by
    // 20..70 becomes 100 x 50.
    EXPECT_EQ(png.BeginRecord(CRect(10, 20, 110, 70), 150, nullptr, nullptr), nullptr);
    EXPECT_EQ(png.GetBounds(), CRect(0, 0, 100, 50));
    EXPECT_EQ(png.GetResolution(), 150);
    EXPECT_TRUE(png.EndRecord(nullptr));
    EXPECT_FALSE(png.IsValid());
    fs::path path = dir_ / "s.png";
    // Saving has nothing to write until a source is set; afterwards SaveToFile takes the pixels
    // from it and passes the options on.
    EXPECT_FALSE(png.SaveToFile(path.c_str(), 0, nullptr));
    png.SetSource(std::make_unique<FixedSource>(TestPixels(2, 2)));
    PngWriteOptions o;
    o.nInterlace = 1;
    ASSERT_TRUE(png.SaveToFile(path.c_str(), 0, &o));
    EXPECT_EQ(ReadChunks(path).first["IHDR"][12], 1);
    int rw, rh;
    EXPECT_EQ(ReadRgba(path, rw, rh), TestPixels(2, 2));
}

}  // namespace
