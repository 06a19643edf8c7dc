// The selection's outline: edge points, marching ants and the inverting
// outline of the selection tools.
#include <gtest/gtest.h>

#include <QImage>
#include <set>
#include <utility>
#include <vector>

#include "platform/gdi/ImageDC.h"
#include "raster/Selection.h"
#include "SelectionTestSupport.h"

using SelectionTest::Build;

namespace {

std::vector<CPoint> Points(const SelectionPointList& list)
{
    return std::vector<CPoint>(list.GetData(), list.GetData() + list.GetCount());
}

// A picture whose every pixel differs from its neighbours.
QImage Background(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 37) & 255, (y * 53) & 255, (x * y * 7 + 11) & 255));
    return img;
}

Affine2D Scale(float s, float dx = 0, float dy = 0)
{
    Affine2D m;
    m.Set(s, 0, dx, 0, s, dy);
    return m;
}

}  // namespace

TEST(SelectionOutline, EdgePointsAlongRowsAndColumns)
{
    CSelection s;
    Build(s, {"##", "#."}, CPoint(3, 5));
    EXPECT_EQ(s.GetRowTransitions().GetLastIndex(), -1);
    s.BuildOutline();
    EXPECT_EQ(Points(s.GetRowTransitions()),
              (std::vector<CPoint>{{3, 5}, {5, 5}, {3, 6}, {4, 6}}));
    EXPECT_EQ(Points(s.GetColumnTransitions()),
              (std::vector<CPoint>{{3, 5}, {3, 7}, {4, 5}, {4, 6}}));
    // Any change drops the cache.
    s.SetOrigin(CPoint(0, 0));
    EXPECT_EQ(s.GetRowTransitions().GetLastIndex(), -1);
    EXPECT_EQ(s.GetColumnTransitions().GetLastIndex(), -1);
}

TEST(SelectionOutline, MarchingAntsDashAndMarch)
{
    const COLORREF a = RGB(255, 0, 0), b = RGB(0, 0, 255);
    CSelection s;
    s.SetRect(CRect(2, 2, 12, 12));
    QImage first(16, 16, QImage::Format_ARGB32), second;
    first.fill(qRgb(128, 128, 128));
    second = first;
    CSelection::ResetOutlinePhase();
    {
        CImageDC dc(&first);
        s.DrawOutline(&dc, a, b, Affine2D(), Affine2D());
    }
    EXPECT_EQ(CSelection::GetOutlinePhase(), 1);
    {
        CImageDC dc(&second);
        s.DrawOutline(&dc, a, b, Affine2D(), Affine2D());
    }
    // Left edge: colour A where (phase + x + y) & 4, four on and four off.
    CImageDC check(&first);
    for (int y = 2; y < 12; ++y)
        EXPECT_EQ(check.GetPixel(2, y), ((2 + y) & 4) ? a : b) << y;
    // Right and bottom edges sit on the last pixel inside.
    EXPECT_EQ(check.GetPixel(11, 5), ((11 + 5) & 4) ? a : b);
    EXPECT_EQ(check.GetPixel(5, 11), ((5 + 11) & 4) ? a : b);
    EXPECT_EQ(check.GetPixel(12, 5), RGB(128, 128, 128));
    EXPECT_EQ(check.GetPixel(5, 5), RGB(128, 128, 128));
    // The second drawing is the first shifted by one pixel.
    for (int y = 2; y < 11; ++y)
        EXPECT_EQ(second.pixel(2, y), first.pixel(2, y + 1)) << y;
}

TEST(SelectionOutline, MarchingAntsThroughTheZoom)
{
    const COLORREF a = RGB(255, 255, 255), b = RGB(0, 0, 0);
    CSelection s;
    s.SetRect(CRect(1, 1, 3, 2));
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(qRgb(128, 128, 128));
    CSelection::ResetOutlinePhase();
    CImageDC dc(&img);
    // Four device pixels per document pixel, shifted by one.
    s.DrawOutline(&dc, a, b, Scale(0.25f, -0.25f, -0.25f), Scale(4, 1, 1));
    // Left edge: x 1 -> 5, a dash of four from y 5; right edge 3 -> 13 - 1.
    for (int y = 5; y < 9; ++y) {
        EXPECT_EQ(dc.GetPixel(5, y), ((5 + 5 + (y - 5)) & 4) ? a : b) << y;
        EXPECT_EQ(dc.GetPixel(12, y), ((12 + 5 + (y - 5)) & 4) ? a : b) << y;
    }
    EXPECT_EQ(dc.GetPixel(5, 9), RGB(128, 128, 128));
    // Bottom edge: y 2 -> 9 - 1, a dash of four to the right from x 5 and 9.
    for (int x = 5; x < 13; ++x)
        EXPECT_EQ(dc.GetPixel(x, 8), ((x + 8) & 4) ? a : b) << x;
}

TEST(SelectionOutline, NothingOutsideTheClipOrWithoutAMask)
{
    CSelection s;
    QImage img(8, 8, QImage::Format_ARGB32);
    img.fill(qRgb(1, 2, 3));
    const QImage before = img;
    CImageDC dc(&img);
    s.DrawOutline(&dc, 0, 0xFFFFFF, Affine2D(), Affine2D());
    s.DrawOutlineInverted(&dc, Affine2D(), Affine2D());
    EXPECT_EQ(img, before);
    s.SetRect(CRect(20, 20, 30, 30));  // beyond the device
    s.DrawOutline(&dc, 0, 0xFFFFFF, Affine2D(), Affine2D());
    EXPECT_EQ(img, before);
}

TEST(SelectionOutline, InvertedOutlineInvertsOnceAndRestoresTheContext)
{
    struct Case {
        const char* what;
        Affine2D toDocument, toDevice;
        std::set<std::pair<int, int>> pixels;
    };
    std::set<std::pair<int, int>> zoomedIn;
    // Runs of four device pixels: rows give vertical runs at x 4 and 12,
    // columns horizontal runs at y 4 and 8. (4, 4) is reached twice but
    // inverted once.
    for (int k = 0; k < 4; ++k) {
        zoomedIn.insert({4, 4 + k});
        zoomedIn.insert({12, 4 + k});
        zoomedIn.insert({4 + k, 4});
        zoomedIn.insert({4 + k, 8});
        zoomedIn.insert({8 + k, 4});
        zoomedIn.insert({8 + k, 8});
    }
    const Case cases[] = {
        {"one to one", Affine2D(), Affine2D(), {{1, 1}, {3, 1}, {1, 2}, {2, 1}, {2, 2}}},
        {"zoomed in", Scale(0.25f), Scale(4), zoomedIn},
        {"zoomed out by 2", Scale(2), Scale(0.5f, 5, 5), {{5, 5}, {6, 5}, {5, 6}}},
    };
    ASSERT_EQ(zoomedIn.size(), 23u);
    for (const Case& c : cases) {
        CSelection s;
        s.SetRect(CRect(1, 1, 3, 2));
        QImage img = Background(16, 16);
        const QImage before = img;
        CImageDC dc(&img);
        CPen pen(PS_SOLID, 3, RGB(0, 255, 0));
        dc.SelectObject(&pen);
        dc.SetROP2(R2_COPYPEN);

        s.DrawOutlineInverted(&dc, c.toDocument, c.toDevice);
        std::set<std::pair<int, int>> changed;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                if (img.pixel(x, y) == before.pixel(x, y))
                    continue;
                changed.insert({x, y});
                EXPECT_EQ(img.pixel(x, y) & 0xFFFFFF, ~before.pixel(x, y) & 0xFFFFFF) << c.what;
            }
        EXPECT_EQ(changed, c.pixels) << c.what;
        EXPECT_EQ(dc.GetROP2(), R2_COPYPEN) << c.what;
        EXPECT_EQ(dc.GetCurrentPen(), &pen) << c.what;

        s.DrawOutlineInverted(&dc, c.toDocument, c.toDevice);
        EXPECT_EQ(img, before) << c.what;
    }
}
