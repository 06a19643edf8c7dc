/*
 * Tests device-independent bitmaps from the raw memory block up to pictures that load, save,
 * archive, record and draw themselves. Most tests build a small block with known pixels, hand it
 * to a CDIBitmap and then compare bytes, pixels or the GDI calls it made. CRecordingDC keeps those
 * calls as a log, while CImageDC paints into a QImage whose pixels can be read back. File tests
 * share a temporary folder from the Pictures fixture, which also releases the standard objects
 * after each test.
 */
#include "Libraries/Geometry/LtGeneral.h"
#include "Libraries/Geometry/LtScale.h"
#include "Libraries/WindowsObjects/BitmapStrip.h"
#include "Libraries/WindowsObjects/BitmapWrite.h"
#include "Libraries/WindowsObjects/DIBitmap.h"
#include "Libraries/WindowsObjects/GlobalMemory.h"
#include "Libraries/WindowsObjects/PackedDib.h"
#include "Libraries/WindowsObjects/StandardPalette.h"
#include "Libraries/WindowsObjects/StdObjects.h"
#include "Libraries/WindowsObjects/TransparentBitmap.h"
#include "support/ArchiveBytes.h"
#include "platform/gdi/ImageDC.h"
#include "platform/gdi/RecordingDC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// A 24-bit bottom-up DIB whose pixel (x, y from the top) is (x, y, 7).
BITMAPINFOHEADER* MakeDib24(int w, int h, LONG pelsPerMetre = 0)
{
    // AllocDib gets only the dimensions and depth, and the header is filled in here. This must
    // come before DibStride and DibBits, which work from the header.
    BITMAPINFOHEADER* dib = AllocDib(w, h, 24);
    dib->biSize = 40;
    dib->biWidth = w;
    dib->biHeight = h;
    dib->biPlanes = 1;
    dib->biBitCount = 24;
    dib->biXPelsPerMeter = dib->biYPelsPerMeter = pelsPerMetre;
    size_t stride = DibStride(dib);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows are stored bottom-up and each pixel as blue, green, red. In a 3 x 2 picture
            // with a stride of 12, the top right pixel (2, 0) starts at 12 * 1 + 3 * 2 = 18.
            BYTE* p = DibBits(dib) + stride * size_t(h - 1 - y) + 3 * size_t(x);
            p[0] = 7;
            p[1] = BYTE(y);
            p[2] = BYTE(x);
        }
    return dib;
}

std::vector<BYTE> ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& p, const std::vector<BYTE>& bytes)
{
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class Pictures : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X characters in place, so it needs a writable string, and the
        // final folder name is known only after the call.
        std::string tmpl = (fs::temp_directory_path() / "lumarbo-pictures-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override
    {
        // The error_code overload reports a failed removal without throwing, so the release below
        // still runs.
        std::error_code ec;
        fs::remove_all(dir_, ec);
        ReleaseStandardObjects();
    }
    fs::path dir_;
};

// A DC that stands for a metafile recording.
class MetafileLikeDC : public CRecordingDC {
public:
    // Only the TECHNOLOGY answer differs from the base class. Drawing code that asks for it takes
    // its metafile path, while the calls are still recorded for inspection.
    int GetDeviceCaps(int nIndex) const override
    {
        return nIndex == TECHNOLOGY ? int(DT_METAFILE) : CRecordingDC::GetDeviceCaps(nIndex);
    }
};

// Keeps the matching records in the order they were made, which the band checks rely on.
std::vector<GdiRecord> Named(const CRecordingDC& dc, const char* name)
{
    std::vector<GdiRecord> out;
    for (const auto& r : dc.GetRecords())
        if (r.name == name)
            out.push_back(r);
    return out;
}

TEST(PackedDib, SizesAndStrides)
{
    // Strides round up to whole 4-byte units: 33 pixels at 1 bit need 5 bytes and take 8, and 3
    // pixels at 24 bits need 9 and take 12.
    EXPECT_EQ(DibStrideFor(1, 1), 4u);
    EXPECT_EQ(DibStrideFor(33, 1), 8u);
    EXPECT_EQ(DibStrideFor(3, 24), 12u);
    EXPECT_EQ(DibPaletteSizeFor(8), 1024u);
    EXPECT_EQ(DibPaletteSizeFor(24), 0u);
    // A negative height marks a top-down DIB and counts by its magnitude: 2 rows of 12 bytes make
    // 24.
    EXPECT_EQ(DibSizeFor(3, -2, 24), 40u + 24u);
    // Header, 16 colours of 4 bytes, then 10 rows: 10 pixels at 4 bits need 5 bytes, padded to 8.
    EXPECT_EQ(DibSizeFor(10, 10, 4), 40u + 64u + 80u);
    BITMAPINFOHEADER* dib = MakeDib24(3, 2);
    EXPECT_EQ(DibTotalSize(dib), 64u);
    EXPECT_EQ(DibBits(dib), reinterpret_cast<BYTE*>(dib) + 40);
    BITMAPINFOHEADER* copy = CopyDib(dib);
    EXPECT_EQ(std::memcmp(copy, dib, 64), 0);
    FreeDib(copy);
    FreeDib(dib);
    EXPECT_EQ(AllocDib(0, 5, 8), nullptr);
    // The pixel data would take 2^30 * 4 * 2^30 = 2^62 bytes. Such a request must give null and
    // not a small block from a wrapped product.
    EXPECT_EQ(AllocDib(0x40000000, 0x40000000, 32), nullptr);
}

TEST(PackedDib, AcceptsOnlyWhatTheBlockHolds)
{
    BITMAPINFOHEADER* dib = MakeDib24(3, 2);
    std::vector<BYTE> good(reinterpret_cast<BYTE*>(dib), reinterpret_cast<BYTE*>(dib) + 64);
    FreeDib(dib);
    EXPECT_TRUE(DibIsAcceptable(good.data(), good.size()));
    EXPECT_FALSE(DibIsAcceptable(good.data(), good.size() - 1));  // rows cut short
    // Each change is made to a fresh copy of the good block, so a refusal can come only from the
    // field changed in that call.
    auto with = [&](auto change) {
        std::vector<BYTE> b = good;
        change(*reinterpret_cast<BITMAPINFOHEADER*>(b.data()));
        return DibIsAcceptable(b.data(), b.size());
    };
    EXPECT_FALSE(with([](BITMAPINFOHEADER& h) { h.biSize = 12; }));
    EXPECT_FALSE(with([](BITMAPINFOHEADER& h) { h.biSize = 1000; }));
    EXPECT_FALSE(with([](BITMAPINFOHEADER& h) { h.biPlanes = 2; }));
    EXPECT_FALSE(with([](BITMAPINFOHEADER& h) { h.biBitCount = 7; }));
    EXPECT_FALSE(with([](BITMAPINFOHEADER& h) { h.biCompression = BI_RLE8; }));
    EXPECT_FALSE(with([](BITMAPINFOHEADER& h) { h.biClrUsed = 300; }));
    EXPECT_FALSE(with([](BITMAPINFOHEADER& h) { h.biWidth = 0; }));
    EXPECT_FALSE(with([](BITMAPINFOHEADER& h) { h.biHeight = 0; }));
    EXPECT_FALSE(with([](BITMAPINFOHEADER& h) { h.biWidth = 0x7FFFFFFF; h.biHeight = 0x7FFFFFFF; }));
    EXPECT_TRUE(with([](BITMAPINFOHEADER& h) { h.biHeight = -2; }));
    // An 8-bit DIB claiming 256 colours in a block holding fewer.
    std::vector<BYTE> pal8(40 + 16 + 4, 0);
    // The 60 bytes hold a 40-byte header, 4 colours and one padded row. With biClrUsed at 0 an
    // 8-bit DIB means 256 colours, or 1024 bytes, which cannot fit; setting it to 4 makes the
    // sizes agree exactly.
    auto* h8 = reinterpret_cast<BITMAPINFOHEADER*>(pal8.data());
    *h8 = BITMAPINFOHEADER{40, 1, 1, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
    EXPECT_FALSE(DibIsAcceptable(pal8.data(), pal8.size()));
    h8->biClrUsed = 4;
    EXPECT_TRUE(DibIsAcceptable(pal8.data(), pal8.size()));
}

TEST(PackedDib, ClearDibBitsUsesTheBrightestIndex)
{
    BITMAPINFOHEADER* dib = AllocDib(4, 2, 8);
    *dib = BITMAPINFOHEADER{40, 4, 2, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
    const auto& quads = GetStandardPalette()->GetRgbQuads();
    std::memcpy(DibColours(dib), quads.data(), 1024);
    // The loop runs on after a match, so it ends with the highest white index, in line with the
    // tie rule below.
    int white = -1;
    for (int i = 0; i < 256; ++i)
        if (quads[size_t(i)].rgbRed == 255 && quads[size_t(i)].rgbGreen == 255 && quads[size_t(i)].rgbBlue == 255)
            white = i;
    ClearDibBits(dib, DibImageSize(dib));
    EXPECT_EQ(DibBits(dib)[0], white);
    EXPECT_EQ(DibBits(dib)[7], white);
    // All black: 255 stays; 4 bits: the index in both nibbles, ties keep the higher.
    std::memset(DibColours(dib), 0, 1024);
    ClearDibBits(dib, 8);
    EXPECT_EQ(DibBits(dib)[3], 255);
    FreeDib(dib);
    BITMAPINFOHEADER* dib4 = AllocDib(2, 1, 4);
    *dib4 = BITMAPINFOHEADER{40, 2, 1, 1, 4, BI_RGB, 0, 0, 0, 0, 0};
    std::memset(DibColours(dib4), 0, 64);
    // Entries 3 and 9 are equally bright. Index 9 wins, and since one byte holds two pixels, the
    // fill byte is 0x99.
    DibColours(dib4)[3] = RGBQUAD{200, 200, 200, 0};
    DibColours(dib4)[9] = RGBQUAD{200, 200, 200, 0};
    ClearDibBits(dib4, 4);
    EXPECT_EQ(DibBits(dib4)[0], 0x99);
    FreeDib(dib4);
    ReleaseStandardObjects();
}

TEST_F(Pictures, BmpFileLayoutAndRoundTrip)
{
    CDIBitmap pic;
    ASSERT_TRUE(pic.SetFromPackedDib(MakeDib24(3, 2, 11811), FALSE));
    // 11811 * 0.0254 = 299.9994, so the conversion to dots per inch has to round; cutting the
    // fraction off would give 299.
    EXPECT_EQ(pic.GetResolution(), 300);  // 11811 pixels per metre
    EXPECT_EQ(pic.GetBounds(), CRect(0, 0, 3, 2));
    fs::path path = dir_ / "a.bmp";
    ASSERT_TRUE(pic.SaveToFile(path.c_str(), 0, nullptr));
    std::vector<BYTE> bytes = ReadAll(path);
    // The file header takes 14 bytes. The DIB after it is a 40-byte header and two rows of 12
    // bytes, written just as it lies in memory.
    ASSERT_EQ(bytes.size(), 14u + 64u);
    BITMAPFILEHEADER bfh;
    std::memcpy(&bfh, bytes.data(), 14);
    EXPECT_EQ(WORD(bfh.bfType), 0x4D42);
    EXPECT_EQ(DWORD(bfh.bfSize), 78u);
    EXPECT_EQ(DWORD(bfh.bfOffBits), 54u);
    EXPECT_EQ(std::memcmp(bytes.data() + 14, pic.GetDib(), 64), 0);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::owner_read, fs::perms::owner_read);

    CDIBitmap back;
    ASSERT_TRUE(back.LoadFromFile(path.c_str()));
    EXPECT_EQ(std::memcmp(back.GetDib(), pic.GetDib(), 64), 0);
    EXPECT_EQ(back.GetResolution(), 300);

    // An 8-bit picture: the offset counts its colour table.
    BITMAPINFOHEADER* dib8 = AllocDib(5, 1, 8);
    *dib8 = BITMAPINFOHEADER{40, 5, 1, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
    CDIBitmap pic8;
    ASSERT_TRUE(pic8.SetFromPackedDib(dib8, FALSE));
    // This header has 0 pixels per metre, so the resolution falls back to that of the screen.
    EXPECT_EQ(pic8.GetResolution(), GetScreenDpi().cx);
    ASSERT_TRUE(pic8.WriteBmpFile((dir_ / "b.bmp").c_str(), 0, nullptr));
    std::memcpy(&bfh, ReadAll(dir_ / "b.bmp").data(), 14);
    EXPECT_EQ(DWORD(bfh.bfOffBits), 54u + 1024u);
    // The single row of 5 one-byte pixels is padded to 8.
    EXPECT_EQ(DWORD(bfh.bfSize), 14u + 40u + 1024u + 8u);

    EXPECT_FALSE(CDIBitmap().SaveToFile((dir_ / "c.bmp").c_str(), 0, nullptr));
    EXPECT_FALSE(pic.SaveToFile((dir_ / "missing" / "d.bmp").c_str(), 0, nullptr));
}

TEST_F(Pictures, DamagedBmpFilesAreRefusedAndKeepThePicture)
{
    CDIBitmap pic;
    ASSERT_TRUE(pic.SetFromPackedDib(MakeDib24(3, 2), FALSE));
    ASSERT_TRUE(pic.SaveToFile((dir_ / "good.bmp").c_str(), 0, nullptr));
    std::vector<BYTE> good = ReadAll(dir_ / "good.bmp");
    // Comparing this pointer after each failed load shows that the old block is still in place,
    // not merely one with equal content.
    BITMAPINFOHEADER* before = pic.GetDib();

    std::vector<BYTE> ba = good;
    ba[1] = 'A';
    // Losing 4 bytes cuts the last row short while the header still promises 2 full rows.
    std::vector<BYTE> shortPixels(good.begin(), good.end() - 4);
    // 13 bytes is one less than a file header.
    std::vector<BYTE> noHeader(good.begin(), good.begin() + 13);
    std::vector<BYTE> badPlanes = good;
    // The planes field is at offset 12 of the DIB header, which itself follows the 14-byte file
    // header.
    badPlanes[14 + 12] = 3;
    for (const auto& bytes : {ba, shortPixels, noHeader, badPlanes}) {
        WriteAll(dir_ / "bad.bmp", bytes);
        EXPECT_FALSE(pic.LoadFromFile((dir_ / "bad.bmp").c_str()));
        EXPECT_EQ(pic.GetDib(), before);
    }
    EXPECT_FALSE(pic.LoadFromFile((dir_ / "none.bmp").c_str()));
    // A folder can be named like a file but must be refused as a picture.
    EXPECT_FALSE(pic.LoadFromFile(dir_.c_str()));
}

TEST_F(Pictures, LargerHeadersAreReadAsPlainOnes)
{
    // A 108-byte header with standard 32-bit bit fields, as many tools write.
    std::vector<BYTE> dib(108 + 8, 0);
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    *h = BITMAPINFOHEADER{108, 2, 1, 1, 32, BI_BITFIELDS, 8, 2835, 2835, 0, 0};
    // In a 108-byte header the masks lie inside the header, at offset 40, so the pixels start at
    // 108 and not after a separate mask table.
    const DWORD masks[3] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
    std::memcpy(dib.data() + 40, masks, 12);
    dib[108] = 1;
    dib[112] = 2;
    BITMAPFILEHEADER bfh{0x4D42, DWORD(14 + dib.size()), 0, 0, 14 + 108};
    std::vector<BYTE> file(14);
    std::memcpy(file.data(), &bfh, 14);
    file.insert(file.end(), dib.begin(), dib.end());
    WriteAll(dir_ / "v4.bmp", file);
    CDIBitmap pic;
    ASSERT_TRUE(pic.LoadFromFile((dir_ / "v4.bmp").c_str()));
    // The kept copy has a plain 40-byte header without masks. The pixel bytes must therefore move
    // up to follow it, and the two blue values written at 108 and 112 are found at offsets 0 and 4
    // of the bits.
    EXPECT_EQ(pic.GetDib()->biSize, 40u);
    EXPECT_EQ(pic.GetDib()->biCompression, DWORD(BI_RGB));
    EXPECT_EQ(DibBits(pic.GetDib())[0], 1);
    EXPECT_EQ(DibBits(pic.GetDib())[4], 2);
    EXPECT_EQ(pic.GetResolution(), 72);
}

TEST_F(Pictures, BoundsAtAnotherResolution)
{
    CGdiFile pic;
    pic.SetBounds(CRect(0, 0, 300, 150));
    pic.SetResolution(300);
    // Every edge is scaled by the new resolution over the old: 300 * 72 / 300 = 72 and 150 * 72 /
    // 300 = 36. The second case shows that the origin is scaled as well, from 30 to 15.
    EXPECT_EQ(pic.GetBoundsAt(72), CRect(0, 0, 72, 36));
    pic.SetBounds(CRect(30, 60, 330, 210));
    EXPECT_EQ(pic.GetBoundsAt(150), CRect(15, 30, 165, 105));
}

TEST_F(Pictures, DuplicateSharesAndDetachHandsOutACopy)
{
    CDIBitmap pic;
    ASSERT_TRUE(pic.SetFromPackedDib(MakeDib24(3, 2), FALSE));
    std::unique_ptr<CGdiFile> dup(pic.Duplicate());
    auto* dupDib = dynamic_cast<CDIBitmap*>(dup.get());
    ASSERT_NE(dupDib, nullptr);
    // Both pictures point to one counted CDibData, so duplicating copies no pixels.
    EXPECT_EQ(dupDib->GetDib(), pic.GetDib());
    EXPECT_EQ(pic.GetDibData()->GetRefCount(), 2);

    HANDLE h = dup->DetachHandle();
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(dup->IsValid());
    // The receiver of a handle may change or free it. While another picture shares the block,
    // detaching must hand out a separate copy and only drop this holder's reference; the original
    // still draws afterwards.
    EXPECT_NE(GlobalLock(h), static_cast<void*>(pic.GetDib()));
    GlobalUnlock(h);
    EXPECT_EQ(pic.GetDibData()->GetRefCount(), 1);
    CRecordingDC dc(CSize(10, 10));
    pic.Draw(&dc, CRect(0, 0, 3, 2));
    EXPECT_EQ(Named(dc, "StretchDIBits").size(), 1u);

    // The sole holder hands out its own block; a clipboard round trip.
    BITMAPINFOHEADER* own = pic.GetDib();
    HANDLE h2 = pic.DetachHandle();
    EXPECT_EQ(GlobalLock(h2), static_cast<void*>(own));
    GlobalUnlock(h2);
    CDIBitmap pasted;
    // TRUE makes the picture copy the block, so the handle still belongs to the caller and is
    // freed below. FALSE makes it adopt the block itself, which is why GetDib then returns the old
    // pointer.
    ASSERT_TRUE(pasted.AttachHandle(h, TRUE));
    EXPECT_EQ(std::memcmp(pasted.GetDib(), own, 64), 0);
    GlobalFree(h);
    ASSERT_TRUE(pasted.AttachHandle(h2, FALSE));
    EXPECT_EQ(pasted.GetDib(), own);

    // A clipboard block too small for its header's rows is refused.
    HGLOBAL bad = GlobalAlloc(GMEM_MOVEABLE, 50);
    std::memcpy(GlobalLock(bad), own, 50);
    GlobalUnlock(bad);
    // After the header only 10 of the 24 pixel bytes are left. A refused handle stays with the
    // caller even when FALSE offered it, so it can be tried again and is freed once at the end.
    EXPECT_FALSE(pasted.AttachHandle(bad, FALSE));
    EXPECT_FALSE(pasted.AttachHandle(bad, TRUE));
    EXPECT_EQ(pasted.GetDib(), own);
    GlobalFree(bad);
}

TEST_F(Pictures, ArchiveFormAndDamagedCounts)
{
    CDIBitmap pic;
    ASSERT_TRUE(pic.SetFromPackedDib(MakeDib24(3, 2), FALSE));
    pic.SetBounds(CRect(1, 2, 30, 40));
    pic.SetResolution(150);
    std::vector<BYTE> bytes = ArchiveBytes::SerializeToBytes(pic);
    // The archive form is four 32-bit bounds, the resolution, a byte count and then the DIB. The
    // numbers are little-endian: 1e is 30, 96 is 150 and 40 is 64.
    ASSERT_EQ(bytes.size(), 16u + 4u + 4u + 64u);
    EXPECT_EQ(ArchiveBytes::ToHex(std::vector<BYTE>(bytes.begin(), bytes.begin() + 24)),
              "01 00 00 00 02 00 00 00 1e 00 00 00 28 00 00 00 96 00 00 00 40 00 00 00");
    CDIBitmap back;
    EXPECT_EQ(ArchiveBytes::SerializeFromBytes(back, bytes), 0u);
    EXPECT_EQ(back.GetBounds(), CRect(1, 2, 30, 40));
    EXPECT_EQ(back.GetResolution(), 150);
    EXPECT_EQ(std::memcmp(back.GetDib(), pic.GetDib(), 64), 0);

    // A count beyond the data, a negative count, a header that lies.
    std::vector<BYTE> big = bytes;
    big[20] = 0xFF;
    big[21] = 0xFF;
    big[22] = 0xFF;
    big[23] = 0x7F;
    std::vector<BYTE> negative = bytes;
    negative[23] = 0x80;
    std::vector<BYTE> lying = bytes;
    // The height is at offset 8 of the DIB header. 50 rows of 12 bytes need 600 bytes, so the
    // count is honest but the header is not.
    lying[24 + 8] = 50;  // height 50 in 64 bytes
    for (const auto& b : {big, negative, lying})
        EXPECT_THROW(ArchiveBytes::SerializeFromBytes(back, b), CArchiveException);
    // The failed reads leave the earlier picture usable.
    EXPECT_TRUE(back.IsValid());

    CDIBitmap empty;
    std::vector<BYTE> none = ArchiveBytes::SerializeToBytes(empty);
    EXPECT_EQ(none.size(), 24u);
    // An archive without pixel data is valid input, and reading it clears the picture held before.
    ArchiveBytes::SerializeFromBytes(back, none);
    EXPECT_FALSE(back.IsValid());
}

TEST_F(Pictures, BandedDrawingCoversEveryRow)
{
    struct Case {
        int width, height;
        size_t bands;
    };
    // 24-bit rows of 4 bytes: 16384 rows a band.
    const Case cases[] = {{1, 1, 1}, {1, 16384, 1}, {1, 16385, 2}, {30000, 3, 3}};
    for (const auto& c : cases) {
        CDIBitmap pic;
        ASSERT_TRUE(pic.SetFromPackedDib(MakeDib24(c.width, c.height), FALSE));
        CRecordingDC dc(CSize(100, 100));
        pic.Draw(&dc, CRect(0, 0, 100, 100));
        auto calls = Named(dc, "StretchDIBits");
        ASSERT_EQ(calls.size(), c.bands) << c.width << "x" << c.height;
        // Arguments 1 and 3 are the destination top and height, and 7 is the source height. Each
        // band must start where the one before ended, so rounding leaves neither gap nor overlap,
        // and the heights must add up to the full 100.
        long long rows = 0, destH = 0, y = 0;
        for (const auto& r : calls) {
            EXPECT_EQ(r.args[1], y);
            y += r.args[3];
            destH += r.args[3];
            rows += r.args[7];
        }
        EXPECT_EQ(rows, c.height);
        EXPECT_EQ(destH, 100);
    }
}

TEST_F(Pictures, MetafileDCsGetThePictureWhole)
{
    // Each row takes 8 bytes, 240000 in all, which is well above the band size used for other DCs.
    // A metafile must still receive a single call.
    BITMAPINFOHEADER* dib = AllocDib(40, 30000, 1);
    *dib = BITMAPINFOHEADER{40, 40, 30000, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
    CDIBitmap pic;
    ASSERT_TRUE(pic.SetFromPackedDib(dib, FALSE));
    MetafileLikeDC dc;
    pic.Draw(&dc, CRect(0, 0, 40, 300));
    auto calls = Named(dc, "StretchDIBits");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, (std::vector<long long>{0, 0, 40, 300, 0, 0, 40, 30000, 0, SRCCOPY}));
}

TEST_F(Pictures, DrawnPixelsMatchThePicture)
{
    CDIBitmap pic;
    ASSERT_TRUE(pic.SetFromPackedDib(MakeDib24(6, 5), FALSE));
    QImage img(6, 5, QImage::Format_ARGB32);
    img.fill(0);
    CImageDC dc(&img);
    pic.Draw(&dc, CRect(0, 0, 6, 5));
    // The mask drops the alpha byte. MakeDib24 stores x as red and y as green, so a flipped or
    // shifted drawing fails at the pixel concerned.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(img.pixel(x, y) & 0xFFFFFFu, qRgb(x, y, 7) & 0xFFFFFFu) << x << "," << y;
}

TEST_F(Pictures, TransformedCopyAndDrawing)
{
    CDIBitmap pic;
    ASSERT_TRUE(pic.SetFromPackedDib(MakeDib24(4, 3), FALSE));
    CLtGeneral twice(2.0f, 0.0f, 0.0, 0.0f, 2.0f, 0.0);
    CDibData* copy = pic.TransformedCopy(twice);
    ASSERT_NE(copy, nullptr);
    // The test holds its own reference while it reads the copy and gives it up with Release after
    // the last comparison.
    copy->AddRef();
    const BITMAPINFOHEADER* d = copy->GetDib();
    EXPECT_EQ(d->biWidth, 8);
    EXPECT_EQ(d->biHeight, 6);
    // Memory row r of the copy comes from memory row r / 2 of the source.
    const BYTE* src = DibBits(pic.GetDib());
    for (int r = 0; r < 6; ++r)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(std::memcmp(DibBits(d) + DibStride(d) * size_t(r) + 3 * size_t(x),
                                  src + DibStride(pic.GetDib()) * size_t(r / 2) + 3 * size_t(x / 2), 3),
                      0);
    copy->Release();

    // Enlarging (det 4): resampled at unit scale, the stretch enlarges.
    CRecordingDC dc(CSize(100, 100));
    pic.DrawTransformed(&dc, CRect(0, 0, 8, 6), twice);
    auto calls = Named(dc, "StretchDIBits");
    ASSERT_EQ(calls.size(), 1u);
    // The source stays at 4 x 3 pixels and the destination is 8 x 6, so the enlarging is left to
    // StretchDIBits.
    EXPECT_EQ(calls[0].args, (std::vector<long long>{0, 0, 8, 6, 0, 0, 4, 3, 0, SRCCOPY}));
    // Shrinking: set 1:1 at the destination's corner.
    CRecordingDC dc2(CSize(100, 100));
    CLtGeneral half(0.5f, 0.0f, 0.0, 0.0f, 0.5f, 0.0);
    // Half of 4 x 3 is 2 x 1.5, and the height is cut to 1. The pixels are set at (5, 5) without
    // stretching, so the 2 x 2 destination gives only the position.
    pic.DrawTransformed(&dc2, CRect(5, 5, 7, 7), half);
    auto sets = Named(dc2, "SetDIBitsToDevice");
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].args[0], 5);
    EXPECT_EQ(sets[0].args[1], 5);
    EXPECT_EQ(sets[0].args[2], 2);
    EXPECT_EQ(sets[0].args[3], 1);
    // On a metafile the shrunken picture also goes through StretchDIBits, never SetDIBitsToDevice.
    MetafileLikeDC meta;
    pic.DrawTransformed(&meta, CRect(0, 0, 2, 1), half);
    EXPECT_EQ(Named(meta, "StretchDIBits").size(), 1u);
    EXPECT_TRUE(Named(meta, "SetDIBitsToDevice").empty());
}

TEST_F(Pictures, RecordingMakesADib)
{
    // Depth 0 stands for no choice and yields 32 bits; the other depths are kept as given.
    for (int depth : {0, 1, 8, 24}) {
        CDIBitmap pic;
        pic.SetRecordDepth(depth);
        CDC* pDC = pic.BeginRecord(CRect(10, 10, 30, 20), 300, nullptr, nullptr);
        ASSERT_NE(pDC, nullptr);
        // Drawing coordinates start at 0, 0 although the recorded rectangle starts at 10, 10. The
        // finished bounds keep only its size, 20 x 10.
        pDC->FillSolidRect(0, 0, 5, 10, RGB(0, 0, 0));
        ASSERT_TRUE(pic.EndRecord(pDC));
        const BITMAPINFOHEADER* dib = pic.GetDib();
        ASSERT_NE(dib, nullptr);
        EXPECT_EQ(dib->biWidth, 20);
        EXPECT_EQ(dib->biHeight, 10);
        EXPECT_EQ(dib->biBitCount, depth == 0 ? 32 : depth);
        EXPECT_EQ(dib->biXPelsPerMeter, 11811);
        EXPECT_EQ(pic.GetBounds(), CRect(0, 0, 20, 10));
        EXPECT_EQ(pic.GetResolution(), 300);
        // Left part black, the rest white as cleared.
        QImage img(20, 10, QImage::Format_ARGB32);
        CImageDC out(&img);
        pic.Draw(&out, CRect(0, 0, 20, 10));
        EXPECT_EQ(img.pixel(2, 5) & 0xFFFFFFu, 0u) << depth;
        EXPECT_EQ(img.pixel(12, 5) & 0xFFFFFFu, 0xFFFFFFu) << depth;
    }
    CBitmapWrite bw;
    CDC* pDC = bw.CreateMemoryDC(0, 0, nullptr);
    ASSERT_NE(pDC, nullptr);
    // An empty size is raised to 1 x 1, so a bitmap exists for the DC. It also remains after the
    // DC is released.
    EXPECT_EQ(bw.GetBitmapDimension(), CSize(1, 1));
    bw.ReleaseMemoryDC(pDC);
    EXPECT_TRUE(bw.IsCreated());
}

TEST_F(Pictures, TransparentBitmapDrawsThroughItsMask)
{
    auto* image = new CDIBitmap;
    ASSERT_TRUE(image->SetFromPackedDib(MakeDib24(4, 2, 3937), FALSE));
    // Mask: left half black (shows the image), right half white (transparent).
    BITMAPINFOHEADER* m = AllocDib(4, 2, 1);
    *m = BITMAPINFOHEADER{40, 4, 2, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
    DibColours(m)[0] = RGBQUAD{0, 0, 0, 0};
    DibColours(m)[1] = RGBQUAD{255, 255, 255, 0};
    // 0x30 is 0011 0000 in binary: the first two pixels use index 0, black, and the next two index
    // 1, white. Rows are padded to 4 bytes, so the second begins at byte 4.
    DibBits(m)[0] = 0x30;
    DibBits(m)[4] = 0x30;
    auto* mask = new CDIBitmap;
    ASSERT_TRUE(mask->SetFromPackedDib(m, FALSE));
    CTransparentBitmap pic;
    pic.SetImage(image);
    pic.SetMask(mask);
    EXPECT_EQ(pic.GetResolution(), 100);  // 3937 pixels per metre
    EXPECT_EQ(pic.GetBounds(), CRect(0, 0, 4, 2));
    QImage img(4, 2, QImage::Format_ARGB32);
    // The fill differs from every image pixel, so the right half shows whether the background came
    // through untouched.
    img.fill(qRgb(50, 60, 70));
    CImageDC dc(&img);
    pic.Draw(&dc, CRect(0, 0, 4, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(img.pixel(x, y) & 0xFFFFFFu, (x < 2 ? qRgb(x, y, 7) : qRgb(50, 60, 70)) & 0xFFFFFFu)
                << x << "," << y;
    std::vector<BYTE> bytes = ArchiveBytes::SerializeToBytes(pic);
    // This is just the size of the bounds and the resolution, so neither the image nor the mask is
    // written.
    EXPECT_EQ(bytes.size(), 20u);
}

TEST(BitmapStrip, CellsByIndexAndCentred)
{
    QImage strip(30, 20, QImage::Format_ARGB32);
    strip.fill(qRgb(192, 192, 192));
    CBitmapStrip cells(strip, 3, 2, TRUE);
    ASSERT_TRUE(cells.IsLoaded());
    EXPECT_EQ(cells.GetCellWidth(), 10);
    EXPECT_EQ(cells.GetCellHeight(), 10);
    CRecordingDC dc(CSize(100, 100));
    // Cells are numbered row by row: with 3 columns, index 4 is row 1, column 1, so the source
    // starts at (10, 10). The centred call names column 2 and row 1, and starts half a cell before
    // the point: 50 - 10 / 2 = 45.
    cells.DrawCell(&dc, 5, 6, SRCCOPY, 4);
    cells.DrawCellCentred(&dc, 50, 50, SRCCOPY, 2, 1);
    const std::vector<std::string> expected = {"BitBlt(5,6,10,10,10,10,13369376,\"dc\")",
                                               "BitBlt(45,45,10,10,20,10,13369376,\"dc\")"};
    EXPECT_EQ(dc.GetLog(), expected);
    CBitmapStrip missing(99999u, 2, 2, FALSE);
    EXPECT_FALSE(missing.IsLoaded());
    // Drawing from a strip that did not load does nothing, so the log keeps its two entries.
    missing.DrawCell(&dc, 0, 0, SRCCOPY, 0);
    EXPECT_EQ(dc.GetLog().size(), 2u);
}

}  // namespace
