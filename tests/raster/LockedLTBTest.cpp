/*
 * Checks a bitmap held by an imaging kit together with the surface that describes its pixels. The
 * archive cases write and read two record forms, raw rows and an embedded image file, and expect
 * damaged records to raise archive errors and leave no pixels behind. The pixel cases fill small
 * bitmaps by hand and run alpha, filter, mapping and geometry operations on them. Operations may
 * replace the kit's storage, so several cases confirm that the surface still matches it
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <QImage>

#include "platform/framework/Archive.h"
#include "platform/framework/MemFile.h"
#include "platform/imagingkit/KitDib.h"
#include "platform/imagingkit/KitImageProcessing.h"
#include "raster/LockedLTB.h"

namespace {

// Characters that are not hex digits are skipped, so fixtures can be spaced freely; a lone last
// digit is dropped.
std::vector<uint8_t> Hex(const std::string& text)
{
    std::vector<uint8_t> out;
    std::string digits;
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits += c;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(uint8_t(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

std::vector<uint8_t> Store(LockedLTB& bitmap)
{
    // The archive is closed and destroyed in its own scope before the file's bytes are collected,
    // so buffered output is included.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        bitmap.Serialize(ar);
        ar.Close();
    }
    return file.GetBytes();
}

// The bytes are taken by value because the memory file wants a writable pointer, and the parameter
// outlives both the file and the archive.
void Load(LockedLTB& bitmap, std::vector<uint8_t> bytes)
{
    CMemFile file(bytes.data(), UINT(bytes.size()));
    CArchive ar(&file, CArchive::load);
    bitmap.Serialize(ar);
}

void Le32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(uint8_t(x >> (8 * i)));
}

// A layer record in the embedded-file form.
std::vector<uint8_t> EmbeddedRecord(const std::vector<uint8_t>& file)
{
    std::vector<uint8_t> record;
    record.reserve(4 + file.size());
    // The leading length tells the two forms apart: raw records start with a zero word where this
    // one has the file's size.
    Le32(record, uint32_t(file.size()));
    record.insert(record.end(), file.begin(), file.end());
    return record;
}

// A 24-bit BMP file of the given size whose pixel data may be left out.
std::vector<uint8_t> Bmp24Header(int32_t width, int32_t height, uint32_t dataSize)
{
    // Writes the 54 header bytes only. Callers append the rows, or leave them out to make the
    // claimed size untrue.
    std::vector<uint8_t> v = {'B', 'M'};
    Le32(v, 54 + dataSize);
    Le32(v, 0);
    Le32(v, 54);
    Le32(v, 40);
    Le32(v, uint32_t(width));
    Le32(v, uint32_t(height));
    v.push_back(1), v.push_back(0), v.push_back(24), v.push_back(0);
    Le32(v, 0);
    Le32(v, dataSize);
    Le32(v, 2835), Le32(v, 2835), Le32(v, 0), Le32(v, 0);
    return v;
}

// A rectangular selection for the selection-limited operations.
class RectSelection final : public LockedSelection {
public:
    // The mask is fully selected, one byte per pixel, and max keeps an inverted rectangle from
    // asking for a huge buffer.
    explicit RectSelection(CRect r) : rect(r), mask(size_t(std::max(0, r.Width() * r.Height())), 255) {}
    bool IsEmpty() const override { return rect.IsRectEmpty(); }
    CRect GetBoundsRect() const override { return rect; }
    void GetMaskSurface(RasterSurface* out) const override
    {
        *out = RasterSurface{};
        // The surface needs a writable pointer, hence the cast. It borrows the mask, so the
        // selection must outlive it. Its coordinates start at the corner of the bounds, not of the
        // bitmap.
        out->pixels = const_cast<uint8_t*>(mask.data());
        out->bitsPerPixel = 8;
        out->width = rect.Width();
        out->height = rect.Height();
        out->clip = RasterRect{0, 0, rect.Width(), rect.Height()};
    }
    CRect rect;
    std::vector<uint8_t> mask;
};

void FillBgra(LockedLTB& b, uint8_t blue, uint8_t green, uint8_t red, uint8_t alpha)
{
    // Walks the pixels as one run, which holds because 32-bit rows have no padding.
    for (int i = 0; i < b.surface.width * b.surface.height; ++i) {
        uint8_t* p = b.surface.pixels + i * 4;
        p[0] = blue, p[1] = green, p[2] = red, p[3] = alpha;
    }
}

}  // namespace

TEST(LockedLTB, CreateDescribesTheKitBitmap)
{
    struct Case {
        // Depth 0 stands for an 8-bit mask. Rows fill up to four bytes: 5 bytes take 3 more, and 5
        // pixels of 24 bits are 15 bytes and take 1.
        int bpp, width, wantBits, wantPadding;
    } cases[] = {{0, 5, 8, 3}, {8, 4, 8, 0}, {24, 5, 24, 1}, {32, 5, 32, 0}};
    for (const Case& c : cases) {
        LockedLTB b(1, 2);
        ASSERT_TRUE(b.Create(c.width, 3, c.bpp, false)) << c.bpp;
        EXPECT_EQ(b.surface.bitsPerPixel, c.wantBits);
        EXPECT_EQ(b.surface.rowPadding, c.wantPadding);
        EXPECT_EQ(b.surface.channelOrder, 1);
        EXPECT_EQ(b.surface.bottomUp, 1);
        EXPECT_EQ(b.surface.pixels, b.pixels);
        // Padding counts towards the size: the 24-bit case has 3 * (15 + 1) = 48 bytes.
        EXPECT_EQ(b.GetByteSize(), 3 * (c.wantBits / 8 * c.width + c.wantPadding));
        EXPECT_TRUE(b.accessed);
    }
    LockedLTB b;
    // An unsupported depth and a zero width are both refused, with the surface left unset.
    EXPECT_FALSE(b.Create(4, 4, 16, false));
    EXPECT_FALSE(b.Create(0, 4, 32, false));
    EXPECT_EQ(b.surface.pixels, nullptr);
}

TEST(LockedLTB, RawRecordMatchesFixtureAndRoundTrips)
{
    LockedLTB mask(1, 2);
    ASSERT_TRUE(mask.Create(5, 2, 0, false));
    // Fills the padding as well, so the fixture also shows that padding bytes are stored.
    for (int i = 0; i < 16; ++i)
        mask.surface.pixels[i] = uint8_t(0x10 + i);
    const std::vector<uint8_t> bytes = Store(mask);
    // Rows lie top first in memory but the record starts with the bottom one, so 18 to 1f come
    // before 10 to 17.
    const std::vector<uint8_t> expected = Hex(
        "00000000 05000000 02000000 08000000 03000000"  // raw form, 5 x 2, 8 bits, padding 3
        "0100 0100 0100 0200"                           // channel order, bottom-up, codes 1 and 2
        "10000000"                                      // 16 bytes, bottom row first
        "18191a1b1c1d1e1f 1011121314151617");
    EXPECT_EQ(bytes, expected);

    LockedLTB loaded;
    Load(loaded, bytes);
    EXPECT_EQ(loaded.GetWidth(), 5);
    EXPECT_EQ(loaded.GetHeight(), 2);
    EXPECT_EQ(loaded.surface.bitsPerPixel, 8);
    EXPECT_EQ(loaded.surface.rowPadding, 3);
    EXPECT_EQ(loaded.viewPerspective, 2);
    // Loading turns the rows back, so memory matches the original, padding included.
    EXPECT_EQ(std::memcmp(loaded.surface.pixels, mask.surface.pixels, 16), 0);
}

TEST(LockedLTB, StoredRowsFollowTheViewPerspective)
{
    // One column, two rows: top red, bottom blue (bytes B, G, R, A).
    struct Case {
        const char* hex;
        int perspective;
    };
    const Case cases[] = {
        // Marked bottom-up: the bottom row is stored first.
        {"00000000 01000000 02000000 20000000 00000000 0100 0100 0100 0200 08000000"
         "ff0000ff 0000ffff",
         2},
        // Marked top-down: the top row is stored first.
        {"00000000 01000000 02000000 20000000 00000000 0100 0000 0100 0000 08000000"
         "0000ffff ff0000ff",
         0},
    };
    for (const Case& c : cases) {
        LockedLTB b;
        Load(b, Hex(c.hex));
        EXPECT_EQ(b.viewPerspective, c.perspective);
        // The value has alpha in its top byte, then blue, green and red, so the stored bytes 00 00
        // ff ff read as 0xFF0000FF.
        EXPECT_EQ(b.GetPixel(0, 0), 0xFF0000FFu) << c.hex;  // red on top
        EXPECT_EQ(b.GetPixel(0, 1), 0xFFFF0000u) << c.hex;
        // Written back in the same form.
        EXPECT_EQ(Store(b), Hex(c.hex));
    }
}

TEST(LockedLTB, LayerImageRoundTripsAsArchiveObject)
{
    LockedLTB image(1, 2);
    ASSERT_TRUE(image.Create(3, 2, 32, false));
    for (int i = 0; i < 24; ++i)
        image.surface.pixels[i] = uint8_t(i * 7);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // Going through the base pointer makes the archive record the object's class, which the
        // typed read below uses to create it.
        ar << static_cast<const CObject*>(&image);
        ar.Close();
    }
    std::vector<uint8_t> bytes = file.GetBytes();
    CMemFile in(bytes.data(), UINT(bytes.size()));
    CArchive ar(&in, CArchive::load);
    LockedLTB* loaded = nullptr;
    ar >> loaded;
    ASSERT_NE(loaded, nullptr);
    // The archive allocates the object and the reader must delete it; the owner does so even if an
    // expectation fails.
    std::unique_ptr<LockedLTB> owner(loaded);
    EXPECT_EQ(loaded->surface.rowPadding, 0);
    EXPECT_EQ(std::memcmp(loaded->surface.pixels, image.surface.pixels, 24), 0);
}

TEST(LockedLTB, DamagedRawRecordsRaiseArchiveErrors)
{
    // The byte count and the number of bytes that follow are separate, so a record can contradict
    // itself or end early.
    auto record = [](uint32_t w, uint32_t h, uint32_t bpp, uint32_t count, size_t pixelBytes) {
        std::vector<uint8_t> v;
        // The words are the raw-form marker, width, height, depth and a row padding of 0.
        Le32(v, 0), Le32(v, w), Le32(v, h), Le32(v, bpp), Le32(v, 0);
        for (int i = 0; i < 4; ++i)
            v.push_back(i == 3 ? 2 : 1), v.push_back(0);
        Le32(v, count);
        v.resize(v.size() + pixelBytes, 0x55);
        return v;
    };
    struct Case {
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // A 2 x 2 bitmap at 32 bits needs 16 bytes. One record claims 15, another claims 16 but holds
    // 8, and the others fail on depth or dimensions.
    const Case bad[] = {
        {record(2, 2, 16, 16, 16), "pixel data has an unknown depth of 16 bits"},
        {record(2, 2, 32, 15, 15), "pixel data's byte count does not match its size"},
        {record(2, 2, 32, 16, 8), "pixel data is shorter than its size"},
        {record(100000, 100000, 32, 0x9502F900, 0), "pixel data has an impossible size of 100000 x 100000"},
        {record(0, 2, 32, 0, 0), "pixel data has an impossible size of 0 x 2"},
    };
    for (const Case& c : bad) {
        LockedLTB b;
        try {
            Load(b, c.bytes);
            // Reached only when loading did not throw.
            ADD_FAILURE() << c.message;
        } catch (const CArchiveException& e) {
            EXPECT_STREQ(e.GetErrorMessage().GetString(), c.message);
        }
        // A failed load must not leave a surface describing pixels that were never read.
        EXPECT_EQ(b.surface.pixels, nullptr);
    }
}

TEST(LockedLTB, EmbeddedFileFormDecodesToColourOrderOne)
{
    // 2 x 1 pixels, bottom-up: red, then blue (B, G, R bytes), padded to 8.
    std::vector<uint8_t> bmp = Bmp24Header(2, 1, 8);
    const std::vector<uint8_t> row = Hex("0000ff ff0000 0000");
    bmp.insert(bmp.end(), row.begin(), row.end());

    LockedLTB b(0, 0);
    Load(b, EmbeddedRecord(bmp));
    EXPECT_EQ(b.GetWidth(), 2);
    EXPECT_EQ(b.GetHeight(), 1);
    // The object was built with colour order 0, so the 1 comes from decoding the file.
    EXPECT_EQ(b.colourOrder, 1);
    EXPECT_EQ(b.surface.channelOrder, 1);
    EXPECT_TRUE(b.accessed);
    // The top byte is masked off because a 24-bit file carries no alpha to compare.
    EXPECT_EQ(b.GetPixel(0, 0) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(b.GetPixel(1, 0) & 0xFFFFFF, 0xFF0000u);
}

TEST(LockedLTB, EmbeddedFileClaimingHugeSizeFailsCleanly)
{
    LockedLTB b;
    // The header alone claims 100000 x 100000 pixels with no data behind it, which has to end in
    // an archive error.
    EXPECT_THROW(Load(b, EmbeddedRecord(Bmp24Header(100000, 100000, 0))), CArchiveException);
    EXPECT_EQ(b.surface.pixels, nullptr);
    EXPECT_FALSE(b.accessed);

    // A length beyond what the stream holds, and a file that does not decode.
    std::vector<uint8_t> longer;
    // The record promises 1000 bytes but only 36 follow the length word.
    Le32(longer, 1000);
    longer.resize(40, 0);
    EXPECT_THROW(Load(b, longer), CArchiveException);
    // The same object is used for all three failures, so each one has to leave it fit for another
    // load.
    EXPECT_THROW(Load(b, EmbeddedRecord(Hex("00112233445566778899"))), CArchiveException);
    EXPECT_EQ(b.surface.pixels, nullptr);
}

TEST(LockedLTB, GetPixelReadsByDepthAndOrder)
{
    LockedLTB bgr(1, 2);
    ASSERT_TRUE(bgr.Create(2, 2, 32, false));
    // Rows are top first with two pixels each, so (1, 1) is pixel 3.
    uint8_t* p = bgr.surface.pixels + 4 * 3;  // (1, 1)
    p[0] = 0x30, p[1] = 0x20, p[2] = 0x10, p[3] = 0x80;
    LockedLTB rgb(0, 2);
    // Order 0 stores red first and order 1 blue first. The two bitmaps hold mirrored bytes for the
    // same colour, so GetPixel must return one value.
    ASSERT_TRUE(rgb.Create(2, 2, 32, false));
    uint8_t* q = rgb.surface.pixels + 4 * 3;
    q[0] = 0x10, q[1] = 0x20, q[2] = 0x30, q[3] = 0x80;
    EXPECT_EQ(bgr.GetPixel(1, 1), 0x80302010u);
    EXPECT_EQ(rgb.GetPixel(1, 1), 0x80302010u);
    // A position just outside any of the four sides reads as 0 and touches no memory.
    for (auto [x, y] : {std::pair{-1, 0}, {2, 0}, {0, -1}, {0, 2}})
        EXPECT_EQ(bgr.GetPixel(x, y), 0u);

    LockedLTB grey;
    ASSERT_TRUE(grey.Create(3, 1, 0, false));
    grey.surface.pixels[2] = 0x40;
    // A grey level is repeated in the three colour bytes, and since the depth has no alpha, it
    // reads as 255.
    EXPECT_EQ(grey.GetPixel(2, 0), 0xFF404040u);
    LockedLTB rgb24;
    ASSERT_TRUE(rgb24.Create(3, 1, 24, false));
    // Pixel 2 starts at byte 6, and the bytes are blue, green, red.
    uint8_t* t = rgb24.surface.pixels + 6;
    t[0] = 0x30, t[1] = 0x20, t[2] = 0x10;
    EXPECT_EQ(rgb24.GetPixel(2, 0), 0xFF302010u);
}

TEST(LockedLTB, SoftenKeepsBorderAndCapsFlatWhiteAt247)
{
    LockedLTB b;
    ASSERT_TRUE(b.Create(4, 4, 32, false));
    FillBgra(b, 255, 255, 255, 255);
    b.Soften();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Only pixels with neighbours on all sides are filtered, which here is the middle 2 x
            // 2. Alpha is filtered along with the colours.
            const bool inner = x > 0 && x < 3 && y > 0 && y < 3;
            EXPECT_EQ(b.GetPixel(x, y), inner ? 0xF7F7F7F7u : 0xFFFFFFFFu) << x << "," << y;
        }

    LockedLTB row;
    // A single row has no such pixel, so nothing changes.
    ASSERT_TRUE(row.Create(5, 1, 32, false));
    FillBgra(row, 255, 255, 255, 255);
    row.Soften();
    EXPECT_EQ(row.GetPixel(2, 0), 0xFFFFFFFFu);
}

TEST(LockedLTB, AlphaOperations)
{
    LockedLTB b;
    ASSERT_TRUE(b.Create(2, 1, 32, false));
    FillBgra(b, 1, 2, 3, 200);
    uint8_t levels[2] = {255, 0};
    RasterSurface mask{levels, 8, 0, 0, 2, 1, 2, RasterRect{0, 0, 2, 1}};
    // Alpha becomes 0 where the mask is 255 and stays 200 where it is 0; the level 77 shows only
    // in the call without a mask, which sets the whole bitmap.
    b.ClearAlphaThroughMask(&mask, 77);
    EXPECT_EQ(b.GetPixel(0, 0) >> 24, 0u);
    EXPECT_EQ(b.GetPixel(1, 0) >> 24, 200u);
    b.ClearAlphaThroughMask(nullptr, 77);
    EXPECT_EQ(b.GetPixel(0, 0) >> 24, 77u);
    // Sums are held to 0..255: 77 + 300 gives 255 and 255 - 300 gives 0, with no wrap-around.
    b.AddToAlpha(300);
    EXPECT_EQ(b.GetPixel(1, 0) >> 24, 255u);
    b.AddToAlpha(-300);
    EXPECT_EQ(b.GetPixel(0, 0) >> 24, 0u);
    // The rectangle reaches beyond the bitmap above, below and to the right, so it is cut down to
    // pixel (1, 0).
    b.SetAlphaInRect(CRect(1, -5, 9, 9), 9);
    EXPECT_EQ(b.GetPixel(0, 0) >> 24, 0u);
    EXPECT_EQ(b.GetPixel(1, 0) >> 24, 9u);

    b.FillColour(nullptr, 0x80112233);
    EXPECT_EQ(b.GetPixel(1, 0), 0x80112233u);
    // The mask surface points at this array, so changing it here changes what the next fill
    // selects.
    levels[0] = 0, levels[1] = 255;
    b.FillColour(&mask, 0xFF445566);
    EXPECT_EQ(b.GetPixel(0, 0), 0x80112233u);
    EXPECT_EQ(b.GetPixel(1, 0), 0xFF445566u);

    LockedLTB grey;  // an 8-bit mask has no alpha to change
    ASSERT_TRUE(grey.Create(3, 1, 0, true));
    grey.AddToAlpha(-300);
    EXPECT_EQ(grey.surface.pixels[0], 255);
    EXPECT_EQ(grey.surface.pixels[2], 255);
}

TEST(LockedLTB, ApplyEffectKeepsToTheSelection)
{
    LockedLTB b;
    ASSERT_TRUE(b.Create(4, 3, 32, false));
    FillBgra(b, 10, 20, 30, 255);
    RectSelection empty{CRect()};
    // An empty selection counts as none, so the effect covers the whole bitmap.
    b.SetSelection(&empty);
    b.ApplyEffect(0);
    // Effect 0 inverts the colours and keeps alpha: 10, 20, 30 become 245, 235, 225, or F5, EB,
    // E1.
    EXPECT_EQ(b.GetPixel(0, 0), 0xFFF5EBE1u);
    EXPECT_EQ(b.GetPixel(3, 2), 0xFFF5EBE1u);

    // Bounds partly outside the bitmap: only the part inside changes.
    RectSelection rect{CRect(2, 1, 9, 9)};
    // SetSelection hands back the previous selection.
    EXPECT_EQ(b.SetSelection(&rect), &empty);
    b.ApplyEffect(0);
    EXPECT_EQ(b.GetPixel(1, 1), 0xFFF5EBE1u);
    EXPECT_EQ(b.GetPixel(2, 0), 0xFFF5EBE1u);
    // Inverting a second time restores 0A, 14, 1E inside the rectangle, while the pixels outside
    // stay inverted once.
    EXPECT_EQ(b.GetPixel(2, 1), 0xFF0A141Eu);
    EXPECT_EQ(b.GetPixel(3, 2), 0xFF0A141Eu);
    // The selections are destroyed before the bitmap, so it must let go of the pointer first.
    b.SetSelection(nullptr);
}

TEST(LockedLTB, AlphaIncludedFiltersRunOnTheAlphaPlane)
{
    LockedLTB b;
    ASSERT_TRUE(b.Create(5, 5, 32, false));
    FillBgra(b, 0, 0, 0, 0);
    // Sets the alpha byte of the centre pixel; everything else in the bitmap is zero.
    b.surface.pixels[(2 * 5 + 2) * 4 + 3] = 255;
    b.Blur(3);
    // Blurring moves some of the centre's alpha to its diagonal neighbour, while the corner two
    // pixels away stays at 0.
    EXPECT_GT(b.GetPixel(1, 1) >> 24, 0u);
    EXPECT_LT(b.GetPixel(2, 2) >> 24, 255u);
    EXPECT_EQ(b.GetPixel(0, 4) >> 24, 0u);

    LockedLTB d;
    ASSERT_TRUE(d.Create(5, 5, 32, false));
    FillBgra(d, 0, 0, 0, 0);
    d.surface.pixels[(2 * 5 + 2) * 4 + 3] = 255;
    d.FilterPreset4();  // dilation spreads the opaque pixel
    EXPECT_EQ(d.GetPixel(1, 1) >> 24, 255u);
    // (1, 1) has transparent neighbours outside the dilated block, so the erosion clears it again.
    d.FilterPreset0();  // erosion takes it back
    EXPECT_EQ(d.GetPixel(1, 1) >> 24, 0u);
}

TEST(LockedLTB, DenoiseRemovesASingleDot)
{
    LockedLTB b;
    ASSERT_TRUE(b.Create(5, 5, 24, false));
    std::memset(b.surface.pixels, 100, size_t(b.GetByteSize()));
    // The stride is 16 here, 15 bytes of pixels and 1 of padding, so the row offset has to come
    // from it and not from the width.
    uint8_t* dot = b.surface.pixels + 2 * GetSurfaceStride(&b.surface) + 2 * 3;
    dot[0] = dot[1] = dot[2] = 250;
    b.ApplyEffect7();
    // The dot gives way to the surrounding 100, which is 0x64.
    EXPECT_EQ(b.GetPixel(2, 2), 0xFF646464u);
}

TEST(LockedLTB, MapQuadSamplesBilinearlyAndClamps)
{
    LockedLTB src;
    ASSERT_TRUE(src.Create(4, 4, 32, false));
    FillBgra(src, 255, 255, 255, 255);
    LockedLTB dst;
    ASSERT_TRUE(dst.Create(4, 4, 32, false));
    // Starts from zero, so pixels that the mapping missed would show.
    FillBgra(dst, 0, 0, 0, 0);
    dst.PrepareQuadMapping();
    // Far outside the source on every side: clamped one pixel inside.
    dst.MapQuad(CRect(0, 0, 4, 4), &src, -0x100000, -0x100000, -0x100000, 0x1000000, 0x1000000, -0x100000,
                0x1000000, 0x1000000);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(dst.GetPixel(x, y), 0xFEFEFEFEu);

    FillBgra(dst, 0, 0, 0, 0);
    // Left equals right, so there is no column to step across.
    dst.MapQuad(CRect(1, 1, 1, 3), &src, 0, 0, 0, 0, 0, 0, 0, 0);  // no width: nothing
    EXPECT_EQ(dst.GetPixel(1, 1), 0u);
}

TEST(LockedLTB, SetFromDibConvertsAndRejectsDamagedBlocks)
{
    // 2 x 2, 8 bits, two palette entries, bottom-up rows.
    std::vector<uint8_t> dib;
    Le32(dib, 40), Le32(dib, 2), Le32(dib, 2);
    dib.push_back(1), dib.push_back(0), dib.push_back(8), dib.push_back(0);
    // The fifth word is the number of palette entries. Each entry is stored as blue, green, red
    // and a spare byte.
    Le32(dib, 0), Le32(dib, 0), Le32(dib, 0), Le32(dib, 0), Le32(dib, 2), Le32(dib, 0);
    const std::vector<uint8_t> rest = Hex("0000ff00 00ff0000"   // red, green
                                          "00010000 01000000"); // bottom row: red green; top: green red
    dib.insert(dib.end(), rest.begin(), rest.end());
    // The pointer is a view of the vector's bytes and is valid only while that vector lives
    // unchanged.
    auto header = [&](const std::vector<uint8_t>& v) { return reinterpret_cast<const BITMAPINFOHEADER*>(v.data()); };

    LockedLTB b(1, 2);
    ASSERT_TRUE(b.SetFromDIB(header(dib), dib.size()));
    EXPECT_EQ(b.surface.bitsPerPixel, 32);
    // Indices become 32-bit pixels with full alpha. The top row is stored last and begins with
    // index 1, green.
    EXPECT_EQ(b.GetPixel(0, 0), 0xFF00FF00u);  // top row first
    EXPECT_EQ(b.GetPixel(0, 1), 0xFF0000FFu);

    std::vector<uint8_t> tooManyColours = dib;
    // Bytes 32 and 33 are the low half of the palette count, and 0x0101 is 257, one more than 8
    // bits can index.
    tooManyColours[32] = 0x01, tooManyColours[33] = 0x01;  // 257 entries
    // Leaves the last row one byte short, so a check of the headers alone would not catch it.
    std::vector<uint8_t> shortRows(dib.begin(), dib.end() - 1);
    std::vector<uint8_t> smallHeader = dib;
    smallHeader[0] = 12;
    LockedLTB c;
    EXPECT_FALSE(c.SetFromDIB(nullptr, 0));
    EXPECT_FALSE(c.SetFromDIB(header(tooManyColours), tooManyColours.size()));
    EXPECT_FALSE(c.SetFromDIB(header(shortRows), shortRows.size()));
    EXPECT_FALSE(c.SetFromDIB(header(smallHeader), smallHeader.size()));
    // 20 bytes cannot even hold the 40-byte header, so the length has to be checked before the
    // fields are relied on.
    EXPECT_FALSE(c.SetFromDIB(header(dib), 20));
    EXPECT_EQ(c.surface.pixels, nullptr);

    // The kit's packed DIB of the bitmap reads back to the same pixels.
    std::vector<uint8_t> back = b.CreateDIB();
    LockedLTB d;
    ASSERT_TRUE(d.LoadFromDIB(header(back), back.size()));
    EXPECT_EQ(d.GetPixel(1, 0), b.GetPixel(1, 0));
}

TEST(LockedLTB, GeometryKeepsTheSurfaceInStep)
{
    LockedLTB b(1, 2);
    ASSERT_TRUE(b.Create(3, 2, 24, true));
    // A quarter turn of 3 x 2 gives 2 x 3, and two 24-bit pixels, 6 bytes, need 2 of padding.
    b.Rotate(9000, KIT_ROTATE_RESIZE, 0);
    EXPECT_EQ(b.surface.width, 2);
    EXPECT_EQ(b.surface.height, 3);
    EXPECT_EQ(b.surface.rowPadding, 2);
    // The kit's pixels may have moved during the rotation, so the surface has to be pointed at
    // them again.
    EXPECT_EQ(b.surface.pixels, b.kitBitmap.pixels);
    b.Resize(CSize(7, 5));
    EXPECT_EQ(b.GetWidth(), 7);
    // 7 pixels are 21 bytes and take 3 of padding. The clip must grow too, or later drawing would
    // stay inside the old size.
    EXPECT_EQ(b.surface.rowPadding, 3);
    EXPECT_EQ(b.surface.clip.right, 7);
    EXPECT_EQ(b.surface.clip.bottom, 5);
}

TEST(LockedLTB, CopiesRegionsDuplicatesAndHandsOverTheKitBitmap)
{
    LockedLTB b(1, 2);
    ASSERT_TRUE(b.Create(4, 3, 32, false));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            std::memset(b.surface.pixels + (y * 4 + x) * 4, y * 16 + x, 4);
    // The rectangle is cut to the bitmap, leaving columns 2 and 3 of rows 1 and 2.
    auto region = b.CopyRegion(CRect(2, 1, 10, 10));
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->GetWidth(), 2);
    EXPECT_EQ(region->GetHeight(), 2);
    EXPECT_EQ(region->GetPixel(0, 0), b.GetPixel(2, 1));
    EXPECT_EQ(region->GetPixel(1, 1), b.GetPixel(3, 2));
    // A rectangle wholly outside gives null rather than an empty bitmap.
    EXPECT_EQ(b.CopyRegion(CRect(5, 5, 9, 9)), nullptr);

    auto alpha = b.MakeAlphaImage();
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->GetPixel(3, 2), 0x23232323u);

    auto copy = b.Duplicate();
    ASSERT_NE(copy, nullptr);
    // The copy has storage of its own, so editing one does not alter the other.
    EXPECT_NE(copy->surface.pixels, b.surface.pixels);
    EXPECT_EQ(std::memcmp(copy->surface.pixels, b.surface.pixels, 48), 0);

    KitBitmap handle;
    // Passes the kit bitmap to the caller, after which this object no longer counts as accessed.
    b.GetBitmapHandle(handle);
    EXPECT_FALSE(b.accessed);
    EXPECT_EQ(handle.width, 4);
    LockedLTB adopted;
    ASSERT_TRUE(adopted.AdoptKitBitmap(std::move(handle)));
    EXPECT_EQ(adopted.GetPixel(3, 2), 0x23232323u);
    // Adopting takes the storage by move and leaves the flag unset, yet the pixels can be read.
    EXPECT_FALSE(adopted.accessed);
}

TEST(LockedLTB, PaintsTheSourceRectangle)
{
    LockedLTB b(1, 2);
    ASSERT_TRUE(b.Create(2, 2, 32, false));
    FillBgra(b, 0, 0, 255, 0);                     // red, alpha 0: copied as it stands
    // Three bytes only: pixel 3 turns white and its alpha stays 0.
    std::memset(b.surface.pixels + 12, 0xFF, 3);   // (1, 1) white
    QImage target(4, 4, QImage::Format_RGB32);
    target.fill(Qt::black);
    // Draws the 2 x 2 bitmap at (1, 1), so target (0, 0) stays black and source (1, 1) lands on
    // (2, 2).
    b.Paint(&target, 1, 1, 2, 2, 0, 0);
    EXPECT_EQ(target.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(target.pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(target.pixel(2, 2), qRgb(255, 255, 255));
    // The source is the single white pixel at (1, 1), enlarged over the whole target.
    b.PaintStretched(&target, 0, 0, 4, 4, 1, 1, 1, 1);
    EXPECT_EQ(target.pixel(3, 0), qRgb(255, 255, 255));
    // A null target must simply be ignored; the test passes if the call returns.
    b.Paint(nullptr, 0, 0, 2, 2, 0, 0);
}
