#include "Libraries/General/AssertException.h"
#include "Libraries/WindowsObjects/EnhMetafile.h"
#include "Libraries/WindowsObjects/MetaFileDC.h"
#include "platform/gdi/ImageDC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

QRgb Px(const QImage& img, int x, int y)
{
    return img.pixel(x, y) & 0xFFFFFF;
}

// A 100 x 50 picture at 100 units per inch: red left half, a green ellipse
// in the right half, drawn in the caller's own logical units.
void RecordPicture(CEnhMetafile& emf)
{
    CDC* pDC = emf.BeginRecord(CRect(0, 0, 100, 50), 100, nullptr, nullptr);
    ASSERT_NE(pDC, nullptr);
    pDC->SetWindowOrg(0, 0);
    pDC->SetWindowExt(1000, 500);
    pDC->SelectStockObject(NULL_PEN);
    CBrush red(RGB(255, 0, 0));
    pDC->SelectObject(&red);
    pDC->Rectangle(0, 0, 501, 501);
    pDC->SaveDC();
    CBrush green(RGB(0, 255, 0));
    pDC->SelectObject(&green);
    pDC->Ellipse(600, 100, 900, 400);
    pDC->RestoreDC(-1);
    POINT tri[] = {{950, 450}, {1000, 450}, {1000, 500}};
    pDC->Polygon(tri, 3);
    ASSERT_TRUE(emf.EndRecord(pDC));
}

// Hand-built EMF: header, the given records, end of file.
std::vector<BYTE> BuildEmf(const std::vector<std::vector<uint32_t>>& records)
{
    std::vector<uint32_t> words(22, 0);  // 88-byte header
    words[0] = 1;
    words[1] = 88;
    words[4] = words[5] = 0;  // bounds
    words[6] = 0;
    words[7] = 0;
    words[8] = 1000;  // frame right (0.01 mm)
    words[9] = 1000;
    words[10] = ENHMETA_SIGNATURE;
    words[11] = 0x10000;
    words[18] = 100;  // device 100 x 100 pixels ...
    words[19] = 100;
    words[20] = 10;   // ... over 10 x 10 mm
    words[21] = 10;
    uint32_t n = 1;
    for (const auto& r : records) {
        words.insert(words.end(), r.begin(), r.end());
        ++n;
    }
    words.insert(words.end(), {14, 20, 0, 0, 20});
    words[12] = uint32_t(words.size() * 4);
    words[13] = n + 1;
    words[14] = 4;  // handles
    std::vector<BYTE> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

}  // namespace

TEST(EnhMetafileTest, RecordAndPlay)
{
    CEnhMetafile emf;
    EXPECT_EQ(emf.GetBounds(), CRect(0, 0, 2540, 2540));
    RecordPicture(emf);
    EXPECT_EQ(emf.GetBounds(), CRect(0, 0, 2540, 1270));
    EXPECT_EQ(emf.GetResolution(), 2540);
    EXPECT_EQ(emf.GetBoundsAt(100), CRect(0, 0, 100, 50));

    QImage img(200, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    CImageDC dc(&img);
    emf.Draw(&dc, CRect(0, 0, 200, 100));
    EXPECT_EQ(Px(img, 10, 10), 0xFF0000u);
    EXPECT_EQ(Px(img, 95, 90), 0xFF0000u);
    EXPECT_EQ(Px(img, 150, 50), 0x00FF00u);
    EXPECT_EQ(Px(img, 110, 50), 0xFFFFFFu);
    EXPECT_EQ(Px(img, 198, 98), 0xFF0000u);  // the triangle, after the restore
    EXPECT_EQ(dc.GetMapMode(), MM_TEXT);
}

TEST(EnhMetafileTest, DuplicateSaveLoad)
{
    CEnhMetafile emf;
    RecordPicture(emf);
    std::unique_ptr<CGdiFile> dup(emf.Duplicate());
    ASSERT_TRUE(dup && dup->IsValid());
    HANDLE h = emf.DetachHandle();
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(emf.IsValid());
    DeleteEnhMetaFile(static_cast<HENHMETAFILE>(h));

    std::string path = (fs::temp_directory_path() / ("pic-" + std::to_string(getpid()) + ".emf")).string();
    ASSERT_TRUE(dup->SaveToFile(path.c_str(), 0, nullptr));
    EXPECT_FALSE(dup->IsValid());
    CEnhMetafile back;
    ASSERT_TRUE(back.LoadFromFile(path.c_str()));
    EXPECT_EQ(back.GetBounds(), CRect(0, 0, 2540, 1270));
    QImage img(100, 50, QImage::Format_RGB32);
    img.fill(Qt::white);
    CImageDC dc(&img);
    back.Draw(&dc, CRect(0, 0, 100, 50));
    EXPECT_EQ(Px(img, 20, 20), 0xFF0000u);
    EXPECT_EQ(Px(img, 75, 25), 0x00FF00u);
    fs::remove(path);

    EXPECT_FALSE(back.SaveToFile("/nonexistent-dir/x.emf", 0, nullptr));
    EXPECT_TRUE(back.IsValid());
    EXPECT_THROW(back.BeginRecord(CRect(0, 0, 1, 1), 96, nullptr, nullptr), CKAssertException);
    CEnhMetafile empty;
    EXPECT_THROW(empty.Draw(&dc, CRect(0, 0, 1, 1)), CKAssertException);
}

TEST(EnhMetafileTest, HandBuiltRecordsAndBadCounts)
{
    // Brush, selected; a polygon claiming a million points; an unknown
    // record; then a rectangle that must still draw. Frame: 10 x 10 mm on
    // a 10 pixels-per-mm device, so logical units are 0.1 mm.
    std::vector<BYTE> bytes = BuildEmf({
        {39, 24, 1, 0, 0x0000FF, 0},                      // CreateBrushIndirect #1 red
        {37, 12, 1},                                      // SelectObject #1
        {37, 12, 0x80000008},                             // SelectObject NULL_PEN
        {3, 44, 0, 0, 0, 0, 1000000, 0, 0, 5, 5},         // Polygon, too many points
        {200, 12, 7},                                     // unknown record
        {43, 24, 0, 0, 50, 100},                          // Rectangle left half
    });
    HENHMETAFILE hEMF = SetEnhMetaFileBits(UINT(bytes.size()), bytes.data());
    ASSERT_NE(hEMF, nullptr);
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    CImageDC dc(&img);
    CRect dest(0, 0, 20, 20);
    EXPECT_TRUE(PlayEnhMetaFile(&dc, hEMF, &dest));
    EXPECT_EQ(Px(img, 3, 10), 0xFF0000u);
    EXPECT_EQ(Px(img, 15, 10), 0xFFFFFFu);
    DeleteEnhMetaFile(hEMF);

    // A record running past the end is refused when the handle is made.
    std::vector<BYTE> over = BuildEmf({{43, 400, 0, 0, 50, 100}});
    EXPECT_EQ(SetEnhMetaFileBits(UINT(over.size()), over.data()), nullptr);
}

// Writers that miscount the header's byte count by a few bytes: the records
// present are read up to the end-of-file record, and the copy kept states
// its own length.
TEST(EnhMetafileTest, ByteCountOffByAFewBytesStillReads)
{
    const std::vector<BYTE> good = BuildEmf({
        {39, 24, 1, 0, 0x0000FF, 0},  // CreateBrushIndirect #1 red
        {37, 12, 1},
        {37, 12, 0x80000008},  // NULL_PEN
        {43, 24, 0, 0, 50, 100},
    });
    const std::string path =
        (fs::temp_directory_path() / ("count-" + std::to_string(getpid()) + ".emf")).string();
    for (int delta : {-6, -4, 4, 8, 100}) {
        SCOPED_TRACE(delta);
        std::vector<BYTE> bytes = good;
        uint32_t nBytes = uint32_t(bytes.size()) + uint32_t(delta);
        std::memcpy(&bytes[48], &nBytes, 4);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     std::streamsize(bytes.size()));
        CEnhMetafile emf;
        ASSERT_TRUE(emf.LoadFromFile(path.c_str()));
        QImage img(20, 20, QImage::Format_RGB32);
        img.fill(Qt::white);
        CImageDC dc(&img);
        emf.Draw(&dc, CRect(0, 0, 20, 20));
        EXPECT_EQ(Px(img, 3, 10), 0xFF0000u);
        EXPECT_EQ(Px(img, 15, 10), 0xFFFFFFu);
        ENHMETAHEADER h{};
        ASSERT_TRUE(emf.SaveToFile(path.c_str(), 0, nullptr));
        std::ifstream in(path, std::ios::binary);
        std::vector<char> saved((std::istreambuf_iterator<char>(in)), {});
        std::memcpy(&h, saved.data(), sizeof h);
        EXPECT_EQ(h.nBytes, good.size());
        EXPECT_EQ(h.nRecords, 6u);
    }
    fs::remove(path);
}

namespace {

int CountColour(const QImage& img, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += Px(img, x, y) == colour;
    return n;
}

QImage PlayOnWhite(const std::vector<BYTE>& bytes)
{
    QImage img(100, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    HENHMETAFILE hEMF = SetEnhMetaFileBits(UINT(bytes.size()), bytes.data());
    EXPECT_NE(hEMF, nullptr);
    if (!hEMF)
        return img;
    CImageDC dc(&img);
    CRect dest(0, 0, 100, 100);
    EXPECT_TRUE(PlayEnhMetaFile(&dc, hEMF, &dest));
    DeleteEnhMetaFile(hEMF);
    return img;
}

}  // namespace

// A circle of radius 40 filled as a path, its four quarter curves given in
// one record or in four: both fill the whole disc (about 5,027 pixels).
TEST(EnhMetafileTest, PathFromSeveralBezierRecordsIsOneFigure)
{
    using Rec = std::vector<uint32_t>;
    const std::vector<Rec> quarters = {
        {90, 72, 72, 90, 50, 90}, {28, 90, 10, 72, 10, 50}, {10, 28, 28, 10, 50, 10}, {72, 10, 90, 28, 90, 50}};
    auto build = [&](bool split) {
        std::vector<Rec> recs = {{39, 24, 1, 0, 0x0000FF, 0}, {37, 12, 1}, {59, 8}, {27, 16, 90, 50}};
        if (split) {
            for (const Rec& q : quarters) {
                Rec r = {5, 52, 0, 0, 0, 0, 3};
                r.insert(r.end(), q.begin(), q.end());
                recs.push_back(r);
            }
        } else {
            Rec r = {5, 124, 0, 0, 0, 0, 12};
            for (const Rec& q : quarters)
                r.insert(r.end(), q.begin(), q.end());
            recs.push_back(r);
        }
        recs.insert(recs.end(), {{61, 8}, {60, 8}, {62, 24, 0, 0, 0, 0}});
        return BuildEmf(recs);
    };
    const int whole = CountColour(PlayOnWhite(build(false)), 0xFF0000);
    const int split = CountColour(PlayOnWhite(build(true)), 0xFF0000);
    EXPECT_NEAR(whole, 5027, 150);
    EXPECT_NEAR(split, whole, 60);
}

// Pen slot 1 is green, draws, is deleted and made again purple: the second
// line is purple. Brushes and fonts in a reused slot likewise.
TEST(EnhMetafileTest, ReusedObjectSlotTakesTheNewObject)
{
    const uint32_t green = 0x00FF00, purple = 0x800080;  // COLORREF, blue high
    std::vector<BYTE> bytes = BuildEmf({
        {38, 28, 1, 0, 1, 0, green},  // CreatePen #1
        {37, 12, 1},
        {27, 16, 10, 20},
        {54, 16, 90, 20},
        {40, 12, 1},  // DeleteObject #1
        {38, 28, 1, 0, 1, 0, purple},
        {37, 12, 1},
        {27, 16, 10, 60},
        {54, 16, 90, 60},
        // Brush slot 2 red, deleted, made blue: the rectangle is blue.
        {39, 24, 2, 0, 0x0000FF, 0},
        {37, 12, 2},
        {40, 12, 2},
        {39, 24, 2, 0, 0xFF0000, 0},
        {37, 12, 2},
        {37, 12, 0x80000008},  // NULL_PEN
        {43, 24, 10, 70, 30, 90},
    });
    QImage img = PlayOnWhite(bytes);
    EXPECT_EQ(Px(img, 50, 20), 0x00FF00u);
    EXPECT_EQ(Px(img, 50, 60), 0x800080u);
    EXPECT_EQ(Px(img, 20, 80), 0x0000FFu);
}
// User-style pens draw their own dashes, thin (lengths in pixels) and wide
// (lengths in logical units).
TEST(EnhMetafileTest, UserStylePensDrawTheirDashes)
{
    struct Case {
        uint32_t style, width;
    };
    for (Case c : {Case{7, 1}, Case{0x10007, 5}}) {  // PS_USERSTYLE, cosmetic and geometric
        SCOPED_TRACE(c.style);
        std::vector<BYTE> bytes = BuildEmf({
            {95, 60, 1, 0, 0, 0, 0, c.style, c.width, 0, 0, 0, 2, 10, 10},  // ExtCreatePen, 10 on, 10 off
            {37, 12, 1},
            {27, 16, 0, 50},
            {54, 16, 100, 50},
            {43, 24, 10, 70, 91, 91},  // Rectangle: its outline dashed too
        });
        QImage img = PlayOnWhite(bytes);
        int on = 0, edge = 0;
        for (int x = 0; x < 100; ++x) {
            on += Px(img, x, 50) == 0;
            edge += x >= 10 && x <= 90 && Px(img, x, 70) == 0;
        }
        EXPECT_GT(on, 30);
        EXPECT_LT(on, 80);
        EXPECT_EQ(Px(img, 5, 50), 0u);
        EXPECT_EQ(Px(img, 15, 50), 0xFFFFFFu);
        EXPECT_GT(edge, 25);
        EXPECT_LT(edge, 70);
        EXPECT_EQ(Px(img, 50, 80), 0xFFFFFFu);  // filled with the white brush
    }
}

TEST(EnhMetafileTest, BlitsPastTheIntegerRangeAndEmptyTextPlay)
{
    // A pattern blit and a DIB stretch whose far edge lies beyond 2^31,
    // then a rectangle that must still draw.
    const uint32_t one = 0x3F800000;  // 1.0f
    std::vector<BYTE> bytes = BuildEmf({
        {39, 24, 1, 0, 0x0000FF, 0},  // CreateBrushIndirect #1 red
        {37, 12, 1},
        {37, 12, 0x80000008},  // NULL_PEN
        {76, 100, 0, 0, 0, 0, 0x7FFFFF00, 0, 0x7FFFFFFF, 10, 0x00F00021, 0, 0, one, 0, 0, one, 0, 0, 0, 0, 0, 0,
         0, 0},  // BitBlt, PATCOPY
        {81, 80, 0, 0, 0, 0, 0x7FFFFFF0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0x00CC0020, 0x7FFFFFFF, 5},  // StretchDIBits
        // ExtTextOutW with no characters: only its opaque rectangle.
        {84, 76, 0, 0, 0, 0, 1, one, one, 0, 0, 0, 76, 0x2 /*ETO_OPAQUE*/, 0, 0, 10, 10, 76},
        {43, 24, 0, 0, 50, 100},
    });
    HENHMETAFILE hEMF = SetEnhMetaFileBits(UINT(bytes.size()), bytes.data());
    ASSERT_NE(hEMF, nullptr);
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    CImageDC dc(&img);
    CRect dest(0, 0, 20, 20);
    EXPECT_TRUE(PlayEnhMetaFile(&dc, hEMF, &dest));
    EXPECT_EQ(Px(img, 3, 10), 0xFF0000u);
    DeleteEnhMetaFile(hEMF);
}
