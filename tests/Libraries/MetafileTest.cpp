#include "Libraries/General/AssertException.h"
#include "Libraries/WindowsObjects/GlobalMemory.h"
#include "Libraries/WindowsObjects/MetaFileDC.h"
#include "Libraries/WindowsObjects/Metafile.h"
#include "platform/gdi/ImageDC.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Hand-built WMF records: the size in words, the function, the parameters.
struct WmfBuilder {
    std::vector<BYTE> bytes;
    WmfBuilder() { bytes.resize(18); }
    void Word(int v)
    {
        bytes.push_back(BYTE(v & 0xFF));
        bytes.push_back(BYTE((v >> 8) & 0xFF));
    }
    void Record(int function, std::initializer_list<int> words, DWORD sizeWords = 0)
    {
        DWORD size = sizeWords ? sizeWords : DWORD(3 + words.size());
        Word(int(size & 0xFFFF));
        Word(int(size >> 16));
        Word(function);
        for (int w : words)
            Word(w);
    }
    std::vector<BYTE> Finish(DWORD sizeFieldDelta = 0)
    {
        Record(0, {});
        METAHEADER h{1, 9, 0x0300, DWORD(bytes.size() / 2) + sizeFieldDelta, 4, 16, 0};
        std::memcpy(bytes.data(), &h, sizeof h);
        return bytes;
    }
};

// A red square on the left half of a 10 x 10 picture, in MM_ANISOTROPIC
// with the window set by the records, as drawing programs write them
// (without the end record).
WmfBuilder RedHalfWmfBuilder()
{
    WmfBuilder b;
    b.Record(0x020C, {10, 10});                   // SetWindowExt (y, x)
    b.Record(0x020B, {0, 0});                     // SetWindowOrg
    b.Record(0x02FC, {0 /*BS_SOLID*/, 0x00FF, 0x0000, 0});  // CreateBrushIndirect red
    b.Record(0x02FA, {5 /*PS_NULL*/, 0, 0, 0, 0});  // CreatePenIndirect null
    b.Record(0x012D, {0});                        // SelectObject brush
    b.Record(0x012D, {1});                        // SelectObject pen
    b.Record(0x0199, {1, 2, 3});                  // unknown record: skipped
    b.Record(0x041B, {10, 5, 0, 0});              // Rectangle (bottom, right, top, left)
    return b;
}

std::vector<BYTE> RedHalfWmf()
{
    return RedHalfWmfBuilder().Finish();
}

std::string TempPath(const char* name)
{
    return (fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid()))).string();
}

std::vector<BYTE> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::vector<BYTE>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

QRgb Px(const QImage& img, int x, int y)
{
    return img.pixel(x, y) & 0xFFFFFF;
}

}  // namespace

TEST(MetafileTest, PlaceableHeaderChecksumAndFields)
{
    auto h = MakePlaceableHeader(CRect(0, 0, 2540, 1270), 2540);
    uint16_t checksum;
    std::memcpy(&checksum, &h[20], 2);
    EXPECT_EQ(checksum, 0x53E7);
    const BYTE expected[] = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 0xEC, 0x09, 0xF6, 0x04, 0xEC, 0x09, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(h.data(), expected, sizeof expected));
}

TEST(MetafileTest, PlaysScaledIntoDestination)
{
    std::vector<BYTE> bytes = RedHalfWmf();
    CMetafile mf;
    ASSERT_TRUE(mf.Attach(SetMetaFileBitsEx(UINT(bytes.size()), bytes.data()), nullptr, nullptr));
    mf.SetBounds(CRect(0, 0, 10, 10));
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    CImageDC dc(&img);
    CBrush* before = dc.GetCurrentBrush();
    mf.Draw(&dc, CRect(0, 0, 40, 20));
    EXPECT_EQ(Px(img, 5, 10), 0xFF0000u);
    EXPECT_EQ(Px(img, 18, 3), 0xFF0000u);
    EXPECT_EQ(Px(img, 22, 10), 0xFFFFFFu);
    // The caller's DC is as it was.
    EXPECT_EQ(dc.GetMapMode(), MM_TEXT);
    EXPECT_EQ(dc.GetCurrentBrush(), before);
}

TEST(MetafileTest, DrawWithoutMetafileRaises)
{
    CMetafile mf;
    QImage img(4, 4, QImage::Format_RGB32);
    CImageDC dc(&img);
    EXPECT_THROW(mf.Draw(&dc, CRect(0, 0, 4, 4)), CKAssertException);
}

TEST(MetafileTest, MalformedRecordsAreRefusedOrSkipped)
{
    // A record whose size runs past the metafile: refused outright.
    WmfBuilder over;
    over.Record(0x041B, {10, 5, 0, 0}, 400);
    std::vector<BYTE> bytes = over.Finish();
    EXPECT_EQ(SetMetaFileBitsEx(UINT(bytes.size()), bytes.data()), nullptr);
    // A polygon claiming more points than its record holds is skipped; the
    // records after it still play.
    WmfBuilder poly;
    poly.Record(0x0324, {30000, 0, 0, 5, 5});     // Polygon, 30000 points in 2
    poly.Record(0x0538, {2, 60000, 60000, 0, 0});  // PolyPolygon, counts overflow
    poly.Record(0x0A32, {1, 1, 2000, 0, 'A'});     // ExtTextOut, 2000 characters
    poly.Record(0x0521, {30000, 'A', 1, 1});       // TextOut, 30000 characters
    poly.Record(0x0521, {0x8001, 'A', 1, 1});      // TextOut, negative length
    poly.Record(0x0F43, {0, 0x20, 0xCC, 0, 1, 1, 0, 0, 1, 1, 0, 0, 40, 0});  // StretchDIB, truncated DIB
    poly.Record(0x06FF, {0, 6, 0, 99, 50, 4, 0, 0, 1, 1});  // CreateRegion, scans outside
    poly.Record(0x02FC, {0, 0x00FF, 0x0000, 0});
    poly.Record(0x012D, {1});
    poly.Record(0x041B, {4, 4, 0, 0});
    bytes = poly.Finish();
    HMETAFILE hMF = SetMetaFileBitsEx(UINT(bytes.size()), bytes.data());
    ASSERT_NE(hMF, nullptr);
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::white);
    CImageDC dc(&img);
    EXPECT_TRUE(PlayMetaFile(&dc, hMF));
    EXPECT_EQ(Px(img, 1, 1), 0xFF0000u);
    DeleteMetaFile(hMF);
}

TEST(MetafileTest, ClipboardPictureExtents)
{
    struct Case {
        LONG mm, x, y;
        CRect bounds;
        int resolution;
        BOOL fixed;
    } cases[] = {
        {MM_ANISOTROPIC, -4, -3, CRect(0, 0, 2540, 1905), 2540, FALSE},
        {MM_ANISOTROPIC, 5000, 2500, CRect(0, 0, 5000, 2500), 2540, TRUE},
        {MM_ANISOTROPIC, 0, 0, CRect(0, 0, 2540, 2540), 2540, FALSE},
        {MM_TWIPS, 2880, 1440, CRect(0, 0, 2880, 1440), 1440, TRUE},
        // The most negative extent still gives a ratio (its magnitude has
        // no 32-bit negation).
        {MM_ISOTROPIC, INT32_MIN, -1073741824, CRect(0, 0, 2540, 1270), 2540, FALSE},
    };
    std::vector<BYTE> bytes = RedHalfWmf();
    for (const Case& c : cases) {
        HGLOBAL hMem = GlobalAlloc(GHND, sizeof(METAFILEPICT));
        auto* p = static_cast<METAFILEPICT*>(GlobalLock(hMem));
        *p = METAFILEPICT{c.mm, c.x, c.y, SetMetaFileBitsEx(UINT(bytes.size()), bytes.data())};
        GlobalUnlock(hMem);
        CMetafile mf;
        ASSERT_TRUE(mf.AttachHandle(hMem, FALSE));
        EXPECT_EQ(mf.GetBounds(), c.bounds) << c.x << "," << c.y;
        EXPECT_EQ(mf.GetResolution(), c.resolution);
        EXPECT_EQ(mf.IsFixedSize(), c.fixed);
        GlobalFree(hMem);
    }

    CMetafile mf;
    mf.Attach(SetMetaFileBitsEx(UINT(bytes.size()), bytes.data()), nullptr, nullptr);
    mf.SetBounds(CRect(0, 0, 300, 150));
    mf.SetResolution(300);
    HGLOBAL hMem = mf.DetachHandle();
    ASSERT_NE(hMem, nullptr);
    EXPECT_FALSE(mf.IsValid());
    auto* p = static_cast<METAFILEPICT*>(GlobalLock(hMem));
    EXPECT_EQ(p->mm, MM_ANISOTROPIC);
    EXPECT_EQ(p->xExt, 2540);
    EXPECT_EQ(p->yExt, 1270);
    DeleteMetaFile(p->hMF);
    GlobalUnlock(hMem);
    GlobalFree(hMem);
}

TEST(MetafileTest, FilesPlaceableAndPlain)
{
    std::vector<BYTE> wmf = RedHalfWmf();
    std::string path = TempPath("plain.wmf");

    // Placeable with a wrong checksum and an empty rectangle at 1440.
    std::vector<BYTE> file(22, 0);
    auto head = MakePlaceableHeader(CRect(3, 4, 3, 4), 1440);
    std::memcpy(file.data(), head.data(), 22);
    file[20] ^= 0xFF;
    file.insert(file.end(), wmf.begin(), wmf.end());
    WriteAll(path, file);
    CMetafile mf;
    ASSERT_TRUE(mf.LoadFromFile(path.c_str()));
    EXPECT_EQ(mf.GetBounds(), CRect(3, 4, 3 + 1440, 4 + 1440));
    EXPECT_EQ(mf.GetResolution(), 1440);
    EXPECT_TRUE(mf.IsFixedSize());

    // Plain file: defaults stay.
    WriteAll(path, wmf);
    ASSERT_TRUE(mf.LoadFromFile(path.c_str()));
    EXPECT_EQ(mf.GetBounds(), CRect(0, 0, 2540, 2540));
    EXPECT_FALSE(mf.IsFixedSize());

    // A wrong key is read as a plain metafile, which fails here.
    file[0] ^= 1;
    WriteAll(path, file);
    EXPECT_FALSE(mf.LoadFromFile(path.c_str()));

    fs::remove(path);
}

// Size fields that count more than the file holds (one writer counts its
// placeable header too), and files cut short: the records present are
// read, up to the end record or the last whole record, and the picture
// saves as a well-formed metafile.
TEST(MetafileTest, SizeFieldLargerThanTheFileReadsTheRecordsPresent)
{
    const std::vector<BYTE> wmf = RedHalfWmf();
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"placeable header counted", WmfBuilder(RedHalfWmfBuilder()).Finish(11)});
    cases.push_back({"end record cut off", std::vector<BYTE>(wmf.begin(), wmf.end() - 6)});
    cases.push_back({"last record cut in two", std::vector<BYTE>(wmf.begin(), wmf.end() - 10)});
    const std::string path = TempPath("oversize.wmf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> file(22, 0);
        auto head = MakePlaceableHeader(CRect(0, 0, 10, 10), 1440);
        std::memcpy(file.data(), head.data(), 22);
        file.insert(file.end(), c.bytes.begin(), c.bytes.end());
        WriteAll(path, file);
        CMetafile mf;
        ASSERT_TRUE(mf.LoadFromFile(path.c_str()));
        EXPECT_EQ(mf.GetBounds(), CRect(0, 0, 10, 10));
        QImage img(20, 20, QImage::Format_RGB32);
        img.fill(Qt::white);
        CImageDC dc(&img);
        mf.Draw(&dc, CRect(0, 0, 20, 20));
        const bool rectanglePresent = c.bytes.size() + 10 > wmf.size();
        EXPECT_EQ(Px(img, 4, 10), rectanglePresent ? 0xFF0000u : 0xFFFFFFu);
        EXPECT_EQ(Px(img, 15, 10), 0xFFFFFFu);

        // The saved file states its own length and ends with an end record.
        ASSERT_TRUE(mf.SaveToFile(path.c_str(), 0, nullptr));
        std::vector<BYTE> saved = ReadAll(path);
        ASSERT_GE(saved.size(), 24u);
        METAHEADER h;
        std::memcpy(&h, saved.data(), sizeof h);
        EXPECT_EQ(size_t(h.mtSize) * 2, saved.size());
        EXPECT_EQ(std::vector<BYTE>(saved.end() - 6, saved.end()), (std::vector<BYTE>{3, 0, 0, 0, 0, 0}));
    }
    fs::remove(path);
}

TEST(MetafileTest, RecordSaveLoadAndOtherReader)
{
    CMetafile mf;
    CDC* pDC = mf.BeginRecord(CRect(0, 0, 2540, 1270), 2540, nullptr, nullptr);
    ASSERT_NE(pDC, nullptr);
    pDC->SetMapMode(MM_ANISOTROPIC);
    pDC->SetWindowOrg(0, 0);
    pDC->SetWindowExt(2540, 1270);
    CBrush blue(RGB(0, 0, 255));
    pDC->SelectObject(&blue);
    pDC->SelectStockObject(NULL_PEN);
    pDC->Rectangle(1270, 0, 2541, 1271);
    pDC->SaveDC();
    CBrush green(RGB(0, 255, 0));
    pDC->SelectObject(&green);
    pDC->Ellipse(0, 0, 1000, 1000);
    pDC->RestoreDC(-1);
    pDC->Polygon(std::vector<POINT>{{0, 1200}, {100, 1200}, {100, 1100}}.data(), 3);
    ASSERT_TRUE(mf.EndRecord(pDC));
    ASSERT_TRUE(mf.IsValid());
    EXPECT_THROW(mf.BeginRecord(CRect(0, 0, 1, 1), 96, nullptr, nullptr), CKAssertException);

    std::string path = TempPath("rec.wmf");
    ASSERT_TRUE(mf.SaveToFile(path.c_str(), 1, nullptr));
    EXPECT_FALSE(mf.IsValid());
    std::vector<BYTE> bytes = ReadAll(path);
    ASSERT_GT(bytes.size(), 22u + 18u);
    auto head = MakePlaceableHeader(CRect(0, 0, 2540, 1270), 2540);
    EXPECT_EQ(0, std::memcmp(bytes.data(), head.data(), 22));

    CMetafile back;
    ASSERT_TRUE(back.LoadFromFile(path.c_str()));
    EXPECT_EQ(back.GetBounds(), CRect(0, 0, 2540, 1270));
    std::unique_ptr<CGdiFile> dup(back.Duplicate());
    QImage img(100, 50, QImage::Format_RGB32);
    img.fill(Qt::white);
    CImageDC dc(&img);
    dup->Draw(&dc, CRect(0, 0, 100, 50));
    EXPECT_EQ(Px(img, 75, 25), 0x0000FFu);  // blue after the restore
    EXPECT_EQ(Px(img, 15, 15), 0x00FF00u);
    EXPECT_EQ(Px(img, 45, 10), 0xFFFFFFu);

    // A failed save keeps the picture.
    EXPECT_FALSE(back.SaveToFile("/nonexistent-dir/x.wmf", 0, nullptr));
    EXPECT_TRUE(back.IsValid());

    if (std::system("command -v gm >/dev/null 2>&1") != 0) {
        fs::remove(path);
        GTEST_SKIP() << "GraphicsMagick's gm is not installed";
    }
    std::string cmd = "gm identify '" + path + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    fs::remove(path);
}
