// What the recording DC writes: one record per drawing call, and the frame
// of an enhanced metafile recorded without one.
#include "Libraries/WindowsObjects/MetaFileDC.h"
#include "platform/framework/MulDiv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kEmrPolygon = 3, kEmrPolyPolygon = 8, kEmrSelectClipPath = 67, kEmrAbortPath = 68,
                   kEmrExtSelectClipRgn = 75;
constexpr uint32_t kWmrPolygon = 0x0324, kWmrPolyPolygon = 0x0538;

// Record type -> how many, of a Windows metafile's or an enhanced one's bytes.
std::map<uint32_t, int> CountWmfRecords(const std::vector<BYTE>& b)
{
    std::map<uint32_t, int> n;
    size_t at = 18;
    while (at + 6 <= b.size()) {
        uint32_t words;
        uint16_t type;
        std::memcpy(&words, &b[at], 4);
        std::memcpy(&type, &b[at + 4], 2);
        ++n[type];
        if (words < 3)
            break;
        at += size_t(words) * 2;
    }
    return n;
}

std::map<uint32_t, int> CountEmfRecords(const std::vector<BYTE>& b)
{
    std::map<uint32_t, int> n;
    size_t at = 0;
    while (at + 8 <= b.size()) {
        uint32_t type, size;
        std::memcpy(&type, &b[at], 4);
        std::memcpy(&size, &b[at + 4], 4);
        ++n[type];
        if (size < 8)
            break;
        at += size;
    }
    return n;
}

std::vector<BYTE> WmfBytes(HMETAFILE h)
{
    std::vector<BYTE> b(GetMetaFileBitsEx(h, 0, nullptr));
    GetMetaFileBitsEx(h, UINT(b.size()), b.data());
    DeleteMetaFile(h);
    return b;
}

std::vector<BYTE> EmfBytes(HENHMETAFILE h)
{
    std::vector<BYTE> b(GetEnhMetaFileBits(h, 0, nullptr));
    GetEnhMetaFileBits(h, UINT(b.size()), b.data());
    return b;
}

ENHMETAHEADER Header(HENHMETAFILE h)
{
    ENHMETAHEADER head{};
    GetEnhMetaFileHeader(h, sizeof head, &head);
    return head;
}

}  // namespace

// Each drawing call writes its own record once, in both kinds of metafile,
// also where the base class reaches other calls of the DC.
TEST(MetaFileDCTest, EachCallWritesOneRecord)
{
    const POINT tri[] = {{0, 0}, {40, 0}, {40, 30}};
    const int counts[] = {3, 3};
    const POINT two[] = {{0, 0}, {4, 0}, {4, 3}, {10, 10}, {14, 10}, {14, 13}};
    struct Case {
        const char* what;
        std::function<void(CDC&)> draw;
        uint32_t wmfType, emfType;
        std::map<uint32_t, int> emfAbsent;  // records of types that must not be written
    } cases[] = {
        {"Polygon", [&](CDC& dc) { dc.Polygon(tri, 3); }, kWmrPolygon, kEmrPolygon, {{kEmrPolyPolygon, 0}}},
        {"PolyPolygon", [&](CDC& dc) { dc.PolyPolygon(two, counts, 2); }, kWmrPolyPolygon, kEmrPolyPolygon,
         {{kEmrPolygon, 0}}},
        {"SelectClipPath",
         [&](CDC& dc) {
             dc.BeginPath();
             dc.Polygon(tri, 3);
             dc.EndPath();
             dc.SelectClipPath(RGN_XOR);
         },
         0, kEmrSelectClipPath, {{kEmrExtSelectClipRgn, 0}, {kEmrAbortPath, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.wmfType) {
            CMetaFileDC wmf;
            ASSERT_TRUE(wmf.Create());
            c.draw(wmf);
            std::map<uint32_t, int> n = CountWmfRecords(WmfBytes(wmf.Close()));
            EXPECT_EQ(n[c.wmfType], 1);
            EXPECT_EQ(n[kWmrPolygon] + n[kWmrPolyPolygon], 1);
        }
        CMetaFileDC emf;
        const RECT frame{0, 0, 1000, 1000};
        ASSERT_TRUE(emf.CreateEnhanced(nullptr, nullptr, &frame, nullptr));
        c.draw(emf);
        HENHMETAFILE h = emf.CloseEnhanced();
        std::map<uint32_t, int> n = CountEmfRecords(EmfBytes(h));
        DeleteEnhMetaFile(h);
        EXPECT_EQ(n[c.emfType], 1);
        for (const auto& [type, count] : c.emfAbsent)
            EXPECT_EQ(n[type], count) << "record type " << type;
    }
}

// Recorded without a frame, an enhanced metafile is as large as what was
// drawn: its bounds in reference pixels and its frame in 0.01 mm.
TEST(MetaFileDCTest, NullFrameIsTheDrawingsOwnBounds)
{
    const POINT tri[] = {{100, 50}, {300, 50}, {300, 149}};
    struct Case {
        const char* what;
        std::function<void(CDC&)> draw;
        RECT bounds;  // inclusive pixels at 96 dots per inch
    } cases[] = {
        {"rectangle", [](CDC& dc) { dc.Rectangle(10, 20, 110, 70); }, {10, 20, 109, 69}},
        {"polygon", [&](CDC& dc) { dc.Polygon(tri, 3); }, {100, 50, 300, 149}},
        {"wide pen line",
         [](CDC& dc) {
             CPen pen(PS_SOLID, 10, RGB(0, 0, 0));
             dc.SelectObject(&pen);
             dc.MoveTo(50, 50);
             dc.LineTo(150, 50);
             dc.SelectStockObject(BLACK_PEN);
         },
         {45, 45, 155, 55}},
        {"two shapes, scaled",
         [](CDC& dc) {
             dc.SetMapMode(MM_ANISOTROPIC);
             dc.SetWindowExt(2, 2);
             dc.SetViewportExt(1, 1);
             dc.PatBlt(20, 40, 40, 20, PATCOPY);
             dc.Ellipse(100, 100, 200, 120);
         },
         {10, 20, 99, 59}},
        {"filled path",
         [&](CDC& dc) {
             dc.MoveTo(500, 500);  // a point never drawn
             dc.BeginPath();
             dc.Polygon(tri, 3);
             dc.EndPath();
             dc.FillPath();
             dc.BeginPath();
             dc.Rectangle(0, 0, 900, 900);
             dc.AbortPath();  // an abandoned path draws nothing
         },
         {100, 50, 300, 149}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMetaFileDC dc;
        ASSERT_TRUE(dc.CreateEnhanced(nullptr, nullptr, nullptr, nullptr));
        c.draw(dc);
        HENHMETAFILE h = dc.CloseEnhanced();
        ASSERT_NE(h, nullptr);
        const ENHMETAHEADER head = Header(h);
        DeleteEnhMetaFile(h);
        EXPECT_EQ(CRect(head.rclBounds), CRect(c.bounds));
        const CRect frame(MulDiv(c.bounds.left, 2540, 96), MulDiv(c.bounds.top, 2540, 96),
                          MulDiv(c.bounds.right + 1, 2540, 96), MulDiv(c.bounds.bottom + 1, 2540, 96));
        EXPECT_EQ(CRect(head.rclFrame), frame);
    }

    // A frame given by the caller stays as it is.
    CMetaFileDC given;
    const RECT frame{0, 0, 5080, 2540};
    ASSERT_TRUE(given.CreateEnhanced(nullptr, nullptr, &frame, nullptr));
    given.Rectangle(10, 10, 20, 20);
    HENHMETAFILE h = given.CloseEnhanced();
    EXPECT_EQ(CRect(Header(h).rclFrame), CRect(frame));
    DeleteEnhMetaFile(h);
}

// Another program reading the file sees a page the size of the drawing.
TEST(MetaFileDCTest, OtherReaderSeesTheDrawingsSize)
{
    if (std::system("command -v emf2svg-conv >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "emf2svg-conv is not installed";
    const fs::path dir = fs::temp_directory_path() / ("metafiledc-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string emfPath = (dir / "drawn.emf").string();
    const std::string svgPath = (dir / "drawn.svg").string();
    {
        CMetaFileDC dc;
        ASSERT_TRUE(dc.CreateEnhanced(nullptr, emfPath.c_str(), nullptr, nullptr));
        dc.Rectangle(50, 30, 250, 130);  // 200 x 100 pixels
        HENHMETAFILE h = dc.CloseEnhanced();
        ASSERT_NE(h, nullptr);
        DeleteEnhMetaFile(h);
    }
    const std::string cmd = "emf2svg-conv -i '" + emfPath + "' -o '" + svgPath + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(svgPath);
    std::stringstream svg;
    svg << in.rdbuf();
    const std::string text = svg.str();
    auto attribute = [&](const char* name) {
        const std::string key = std::string(" ") + name + "=\"";
        const size_t at = text.find(key);
        return at == std::string::npos ? -1.0 : std::atof(text.c_str() + at + key.size());
    };
    // The page is the drawing's 200 x 100 reference pixels (this reader
    // takes the inclusive bounds as exclusive: one less each way).
    EXPECT_NEAR(attribute("width"), 200, 1.01) << text.substr(0, 400);
    EXPECT_NEAR(attribute("height"), 100, 1.01) << text.substr(0, 400);
    fs::remove_all(dir);
}
