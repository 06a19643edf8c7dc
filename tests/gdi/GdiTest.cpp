/*
 * Draws small figures through device contexts and checks single pixels, returned values or the
 * recorded calls. Most drawing tests put a CImageDC over a white QImage, draw, and read the image
 * back with Px, while mapping and saved states are tested on a plain CDC and the recording test
 * compares a log of calls. Expected values follow the Win32 conventions: right and bottom edges
 * are excluded, lines omit their end point, fixed map modes point y upwards and bottom-up bitmaps
 * start with the lowest row. The text test needs the shared QGuiApplication before it touches a
 * font.
 */
#include "platform/gdi/DC.h"
#include "platform/gdi/ImageDC.h"
#include "platform/gdi/KitPaint.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/imagingkit/KitBitmap.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cstring>
#include <random>

namespace {

// Fonts need a GUI application; one for the whole program.
QGuiApplication& App()
{
    // QGuiApplication keeps references to argc and argv for as long as it lives, so they are
    // static too and are set up before it.
    static int argc = 1;
    static char name[] = "test_gdi";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return app;
}

QImage White(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(0xFFFFFFFFu);
    return img;
}

// Drops the alpha byte, so the expected values are plain 0xRRGGBB.
uint32_t Px(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFFu; }

// Pixels of the colour, as a printable grid for readable failures.
std::string Grid(const QImage& img, uint32_t rgb)
{
    std::string s;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x)
            s += Px(img, x, y) == rgb ? '#' : '.';
        s += '\n';
    }
    return s;
}

}  // namespace

// ---- mapping ----------------------------------------------------------------

TEST(GdiMapMode, FixedModesScaleByResolutionWithYUp)
{
    // The expected values assume 96 pixels to the inch. MM_TWIPS has 1440 units to the inch, so y
    // = 720 is half an inch, 48 pixels, and becomes -48 because device y points down.
    struct Case {
        int mode;
        POINT logical;
        POINT device;
    } cases[] = {
        {MM_TEXT, {10, 20}, {10, 20}},
        {MM_LOMETRIC, {254, 254}, {96, -96}},  // 25.4 mm is one inch
        {MM_HIMETRIC, {2540, -1270}, {96, 48}},
        {MM_LOENGLISH, {100, 50}, {96, -48}},
        {MM_HIENGLISH, {1000, 1000}, {96, -96}},
        {MM_TWIPS, {1440, 720}, {96, -48}},
        {MM_LOMETRIC, {1, 1}, {0, 0}},  // 0.378 rounds to 0
        {MM_LOMETRIC, {4, -4}, {2, 2}}, // 1.51 rounds to 2
    };
    for (const Case& c : cases) {
        CDC dc;
        dc.SetMapMode(c.mode);
        CPoint p = c.logical;
        dc.LPtoDP(&p);
        EXPECT_EQ(p, CPoint(c.device)) << "mode " << c.mode;
    }
}

TEST(GdiMapMode, AnisotropicRoundTripsAndIsotropicKeepsAspect)
{
    CDC dc;
    dc.SetMapMode(MM_ANISOTROPIC);
    // Device = (logical - window origin) * viewport extent / window extent + viewport origin. For
    // x = 1100 that is 1000 * 200 / 1000 + 10 = 210, and for y = 550 it is 500 * -300 / 500 + 10 =
    // -290.
    dc.SetWindowOrg(100, 50);
    dc.SetWindowExt(1000, 500);
    dc.SetViewportOrg(10, 10);
    dc.SetViewportExt(200, -300);
    CPoint pts[3] = {CPoint(100, 50), CPoint(1100, 550), CPoint(600, 300)};
    dc.LPtoDP(pts, 3);
    EXPECT_EQ(pts[0], CPoint(10, 10));
    EXPECT_EQ(pts[1], CPoint(210, -290));
    EXPECT_EQ(pts[2], CPoint(110, -140));
    dc.DPtoLP(pts, 3);
    EXPECT_EQ(pts[0], CPoint(100, 50));
    EXPECT_EQ(pts[1], CPoint(1100, 550));
    EXPECT_EQ(pts[2], CPoint(600, 300));
    // Half-way values round away from zero.
    dc.SetWindowOrg(0, 0);
    dc.SetViewportOrg(0, 0);
    dc.SetWindowExt(2, 2);
    dc.SetViewportExt(1, 1);
    // At a scale of one half, 1 becomes 0.5 and rounds to 1, and 3 becomes 1.5 and rounds to 2.
    // The negative values mirror this.
    CPoint h[2] = {CPoint(1, -1), CPoint(3, -3)};
    dc.LPtoDP(h, 2);
    EXPECT_EQ(h[0], CPoint(1, -1));
    EXPECT_EQ(h[1], CPoint(2, -2));

    CDC iso;
    iso.SetMapMode(MM_ISOTROPIC);
    iso.SetWindowExt(100, 100);
    // Both axes must use the same scale. The request means 4 across and 2 down, so the smaller
    // scale wins and the width shrinks to 200, while the negative sign of the height is kept.
    iso.SetViewportExt(400, -200);
    EXPECT_EQ(iso.GetViewportExt(), CSize(200, -200));
    // Extents do not change in fixed modes; zero extents are refused.
    CDC fixed;
    fixed.SetMapMode(MM_LOMETRIC);
    fixed.SetWindowExt(5, 5);
    EXPECT_EQ(fixed.GetWindowExt(), CSize(254, 254));
    iso.SetMapMode(MM_ANISOTROPIC);
    // A refused call returns a zero size instead of the previous extent, and the extent stays as
    // it was.
    EXPECT_EQ(iso.SetWindowExt(0, 5), CSize(0, 0));
    EXPECT_EQ(iso.GetWindowExt(), CSize(100, 100));
}

// ---- saved states -------------------------------------------------------------

TEST(GdiDC, SaveAndRestoreLevels)
{
    CDC dc;
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    // SaveDC returns the level it stored. Level 1 holds the defaults, level 2 the red pen with
    // MM_LOMETRIC and R2_NOT, and level 3 MM_TWIPS with a transparent background.
    EXPECT_EQ(dc.SaveDC(), 1);
    dc.SelectObject(&red);
    dc.SetMapMode(MM_LOMETRIC);
    dc.SetROP2(R2_NOT);
    EXPECT_EQ(dc.SaveDC(), 2);
    dc.SetMapMode(MM_TWIPS);
    dc.SetBkMode(TRANSPARENT);
    EXPECT_EQ(dc.SaveDC(), 3);
    // A negative number counts back from the newest level, a positive one names a level. Restoring
    // a level removes it and the ones above it.
    EXPECT_TRUE(dc.RestoreDC(-1));  // back to level 3's state
    EXPECT_EQ(dc.GetMapMode(), MM_TWIPS);
    EXPECT_TRUE(dc.RestoreDC(2));
    EXPECT_EQ(dc.GetMapMode(), MM_LOMETRIC);
    EXPECT_EQ(dc.GetBkMode(), OPAQUE);
    EXPECT_EQ(dc.GetCurrentPen(), &red);
    EXPECT_FALSE(dc.RestoreDC(2));  // consumed
    EXPECT_FALSE(dc.RestoreDC(0));
    // Level 1 was saved before the pen was selected, so restoring it also takes the red pen out of
    // the context.
    EXPECT_TRUE(dc.RestoreDC(-1));
    EXPECT_EQ(dc.GetMapMode(), MM_TEXT);
    EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
    EXPECT_NE(dc.GetCurrentPen(), &red);
    EXPECT_FALSE(dc.RestoreDC(-1));
}

// ---- filling ------------------------------------------------------------------

TEST(GdiFill, SelfIntersectingStarUnderBothFillModes)
{
    // A five-pointed star drawn in one stroke: its centre is wound twice.
    POINT star[5] = {{20, 2}, {31, 36}, {2, 15}, {38, 15}, {9, 36}};
    for (int mode : {ALTERNATE, WINDING}) {
        QImage img = White(40, 40);
        CImageDC dc(&img);
        CBrush black(RGB(0, 0, 0));
        dc.SelectObject(&black);
        // Without a pen no outline is drawn, so the tested pixels come from the fill alone.
        dc.SelectStockObject(NULL_PEN);
        dc.SetPolyFillMode(mode);
        ASSERT_TRUE(dc.Polygon(star, 5));
        EXPECT_EQ(Px(img, 20, 8), 0u) << "point of the star";
        // The outline runs round the centre twice. ALTERNATE fills where the crossing count is odd
        // and leaves it open, while WINDING fills where the winding number is not zero.
        EXPECT_EQ(Px(img, 20, 20), mode == WINDING ? 0u : 0xFFFFFFu) << Grid(img, 0);
        EXPECT_EQ(Px(img, 1, 1), 0xFFFFFFu);
    }
}

TEST(GdiFill, RectangleConventions)
{
    QImage img = White(12, 12);
    CImageDC dc(&img);
    CBrush black(RGB(0, 0, 0));
    CRect r(1, 1, 6, 6);
    dc.FillRect(&r, &black);  // right and bottom edges excluded
    // A row is 12 characters and a line break, so 26 characters are the first two rows: one blank
    // and one with columns 1 to 5 filled.
    EXPECT_EQ(Grid(img, 0).substr(0, 26), "............\n.#####......\n");
    EXPECT_EQ(Px(img, 5, 5), 0u);
    EXPECT_EQ(Px(img, 6, 5), 0xFFFFFFu);
    EXPECT_EQ(Px(img, 5, 6), 0xFFFFFFu);

    // Rectangle: the outline takes the last column and row inside the
    // rectangle; with a null pen the fill is one pixel smaller.
    QImage a = White(12, 12), b = White(12, 12);
    {
        CImageDC da(&a);
        CPen red(PS_SOLID, 1, RGB(255, 0, 0));
        da.SelectObject(&red);
        da.SelectObject(&black);
        // The outline takes columns and rows 2 and 7, and the brush fills 3 to 6.
        da.Rectangle(2, 2, 8, 8);
        CImageDC db(&b);
        db.SelectStockObject(NULL_PEN);
        db.SelectObject(&black);
        // The fill covers 2 to 6 here, so 7 stays white although the rectangle runs up to 8.
        db.Rectangle(2, 2, 8, 8);
    }
    EXPECT_EQ(Px(a, 2, 2), 0xFF0000u);
    EXPECT_EQ(Px(a, 7, 7), 0xFF0000u);
    EXPECT_EQ(Px(a, 8, 7), 0xFFFFFFu);
    EXPECT_EQ(Px(a, 3, 3), 0u);
    EXPECT_EQ(Px(a, 6, 6), 0u);
    EXPECT_EQ(Px(b, 2, 2), 0u);
    EXPECT_EQ(Px(b, 6, 6), 0u);
    EXPECT_EQ(Px(b, 7, 7), 0xFFFFFFu);
    EXPECT_EQ(Px(b, 7, 2), 0xFFFFFFu);
}

TEST(GdiFill, LinesLeaveOutTheirLastPixel)
{
    QImage img = White(10, 3);
    CImageDC dc(&img);
    dc.MoveTo(1, 1);
    dc.LineTo(6, 1);
    EXPECT_EQ(Grid(img, 0), "..........\n.#####....\n..........\n");
    // The position moves to the end point although that pixel was not drawn. A following line
    // starts there and draws it, so joined lines touch each pixel at the joint once.
    EXPECT_EQ(dc.GetCurrentPosition(), CPoint(6, 1));
}

TEST(GdiFill, HatchBrushLeavesGapsInTransparentMode)
{
    QImage img = White(8, 8);
    CImageDC dc(&img);
    CBrush hatch(HS_BDIAGONAL, RGB(0, 0, 255));
    dc.SetBkMode(TRANSPARENT);
    CRect r(0, 0, 8, 8);
    dc.FillRect(&r, &hatch);
    int blue = 0, white = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            (Px(img, x, y) == 0x0000FFu ? blue : white)++;
    // The pattern is a diagonal across 8 x 8 pixels, one pixel in each row. The other 56 stay as
    // they were because the background is not painted in transparent mode.
    EXPECT_EQ(blue, 8);
    EXPECT_EQ(white, 56);
}

// ---- raster operations ------------------------------------------------------

TEST(GdiRop, InvertingDrawingTwiceRestoresThePicture)
{
    QImage img(40, 30, QImage::Format_ARGB32);
    // A fixed seed makes a failure repeatable. Random colours are used because a plain background
    // could hide a wrong operation.
    std::mt19937 rng(7);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, rng() | 0xFF000000u);
    // A deep copy, so drawing on img cannot reach it.
    const QImage before = img.copy();
    POINT tri[3] = {{3, 3}, {35, 8}, {12, 27}};
    CRect box(5, 5, 30, 20);
    // All three operations amount to an exclusive or of the pixel with a constant. Drawing the
    // same figures twice therefore cancels out, even where figures overlap, as long as both passes
    // hit exactly the same pixels.
    for (int rop : {R2_NOT, R2_XORPEN, R2_NOTXORPEN}) {
        CImageDC dc(&img);
        CPen pen(PS_SOLID, 1, RGB(0, 0, 255));
        CPen wide(PS_SOLID, 3, RGB(10, 200, 30));
        dc.SetROP2(rop);
        dc.SelectStockObject(NULL_BRUSH);
        for (int pass = 0; pass < 2; ++pass) {
            dc.SelectObject(&pen);
            dc.MoveTo(0, 0);
            dc.LineTo(39, 29);
            dc.Polygon(tri, 3);
            dc.Ellipse(&box);
            dc.SelectObject(&wide);
            dc.MoveTo(2, 25);
            dc.LineTo(38, 4);
            if (pass == 0) {
                // Without this check the test would also pass if nothing were drawn at all.
                EXPECT_NE(img, before) << "rop " << rop;
            }
        }
        // The focus rectangle and DSTINVERT invert by themselves, so a pair of calls must cancel
        // out under any of the modes.
        dc.DrawFocusRect(&box);
        dc.DrawFocusRect(&box);
        dc.PatBlt(4, 4, 10, 10, DSTINVERT);
        dc.PatBlt(4, 4, 10, 10, DSTINVERT);
        EXPECT_EQ(img, before) << "rop " << rop;
    }
}

TEST(GdiRop, BlitOperations)
{
    // The values follow bit by bit from the three colours. For SRCINVERT, 0x00F0F0 xor 0x0F0FF0 is
    // 0x0FFF00, and for PATINVERT, 0x123456 xor 0x0F0FF0 is 0x1D3BA6.
    struct Case {
        DWORD rop;
        uint32_t expect;  // for source 0x00F0F0, destination 0x0F0FF0, brush 0x123456
    } cases[] = {
        {SRCCOPY, 0x00F0F0}, {SRCPAINT, 0x0FFFF0}, {SRCAND, 0x0000F0},   {SRCINVERT, 0x0FFF00},
        {NOTSRCCOPY, 0xFF0F0F}, {DSTINVERT, 0xF0F00F}, {PATCOPY, 0x123456}, {PATINVERT, 0x1D3BA6},
        {BLACKNESS, 0x000000}, {WHITENESS, 0xFFFFFF},
    };
    // Declared before the memory DC that selects it, so the DC is destroyed first and does not
    // outlive its bitmap.
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(nullptr, 4, 4));
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    mem.SelectObject(&bmp);
    CRect all(0, 0, 4, 4);
    mem.FillSolidRect(&all, RGB(0x00, 0xF0, 0xF0));
    for (const Case& c : cases) {
        QImage img(4, 4, QImage::Format_ARGB32);
        img.fill(0xFF0F0FF0u);
        CImageDC dc(&img);
        CBrush brush(RGB(0x12, 0x34, 0x56));
        dc.SelectObject(&brush);
        // Only the middle 2 x 2 pixels are the target. The border around them shows whether the
        // operation spills over, which matters for those that ignore the source.
        ASSERT_TRUE(dc.BitBlt(1, 1, 2, 2, &mem, 0, 0, c.rop));
        EXPECT_EQ(Px(img, 1, 1), c.expect) << std::hex << c.rop;
        EXPECT_EQ(Px(img, 0, 0), 0x0F0FF0u);
        EXPECT_EQ(Px(img, 3, 3), 0x0F0FF0u);
    }
}

// ---- clipping ---------------------------------------------------------------

TEST(GdiClip, RectanglesAndRegions)
{
    QImage img = White(20, 20);
    CImageDC dc(&img);
    CBrush black(RGB(0, 0, 0));
    // The result names the shape of the clip: one rectangle is simple, and cutting a hole into it
    // makes it complex.
    EXPECT_EQ(dc.IntersectClipRect(5, 5, 15, 15), SIMPLEREGION);
    EXPECT_EQ(dc.ExcludeClipRect(8, 8, 10, 10), COMPLEXREGION);
    CRect box;
    EXPECT_EQ(dc.GetClipBox(&box), COMPLEXREGION);
    // The hole lies inside, so the bounding box is still the whole rectangle.
    EXPECT_EQ(box, CRect(5, 5, 15, 15));
    CRect all(0, 0, 20, 20);
    dc.FillRect(&all, &black);
    EXPECT_EQ(Px(img, 4, 4), 0xFFFFFFu);
    EXPECT_EQ(Px(img, 5, 5), 0u);
    EXPECT_EQ(Px(img, 14, 14), 0u);
    EXPECT_EQ(Px(img, 15, 14), 0xFFFFFFu);
    EXPECT_EQ(Px(img, 8, 9), 0xFFFFFFu);

    // A region replaces the clip; null removes it; GetClipBox is logical.
    CRgn a, b, c;
    a.CreateRectRgn(0, 0, 4, 4);
    b.CreateEllipticRgn(10, 10, 20, 20);
    // CombineRgn stores into an existing region, so c is created first, as an empty one.
    c.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(c.CombineRgn(&a, &b, RGN_OR), COMPLEXREGION);
    EXPECT_TRUE(c.PtInRegion(15, 15));
    // The corner of the bounding square lies outside the curve of the ellipse.
    EXPECT_FALSE(c.PtInRegion(10, 10));
    dc.SelectClipRgn(&c);
    dc.SetMapMode(MM_ANISOTROPIC);
    // The window extent is still 1, so one logical unit is two pixels and the device box of 0 to
    // 20 reads as 0 to 10.
    dc.SetViewportExt(2, 2);
    EXPECT_EQ(dc.GetClipBox(&box), COMPLEXREGION);
    EXPECT_EQ(box, CRect(0, 0, 10, 10));
    EXPECT_FALSE(dc.PtVisible(3, 3));  // device (6, 6)
    EXPECT_TRUE(dc.PtVisible(7, 7));   // device (14, 14)
    // Without a clip the box is the whole image, again 20 pixels or 10 logical units.
    dc.SelectClipRgn(nullptr);
    EXPECT_EQ(dc.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, CRect(0, 0, 10, 10));
}

TEST(GdiClip, RegionsFromPolygonsFollowTheFillMode)
{
    POINT star[5] = {{20, 2}, {31, 36}, {2, 15}, {38, 15}, {9, 36}};
    CRgn alt, wind;
    ASSERT_TRUE(alt.CreatePolygonRgn(star, 5, ALTERNATE));
    ASSERT_TRUE(wind.CreatePolygonRgn(star, 5, WINDING));
    EXPECT_FALSE(alt.PtInRegion(20, 20));
    EXPECT_TRUE(wind.PtInRegion(20, 20));
    EXPECT_FALSE(alt.CreatePolygonRgn(star, -3, ALTERNATE));
    int counts[2] = {3, 1};
    // The second polygon has one point and encloses nothing, so the whole call is refused even
    // though the first is valid.
    EXPECT_FALSE(alt.CreatePolyPolygonRgn(star, counts, 2, ALTERNATE));
    CRect box;
    EXPECT_EQ(wind.GetRgnBox(&box), COMPLEXREGION);
    EXPECT_EQ(box, CRect(2, 3, 38, 36));  // the apex row holds no pixel centre
    wind.OffsetRgn(-2, -2);
    wind.GetRgnBox(&box);
    EXPECT_EQ(box, CRect(0, 1, 36, 34));
}

// ---- bitmaps ----------------------------------------------------------------

TEST(GdiDib, StretchDIBitsOfBottomUp24BitDib)
{
    // 3 x 2 pixels, bottom row first; rows padded to 12 bytes.
    BITMAPINFO info{};
    // A row has 3 pixels of 3 bytes, which is 9 and is padded to 12, so two rows need 24 bytes.
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 3;
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    const uint8_t bits[24] = {
        0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0,        // bottom: red, green, blue
        0, 0, 0, 255, 255, 255, 128, 128, 128, 0, 0, 0,  // top: black, white, grey
    };
    QImage img = White(6, 4);
    CImageDC dc(&img);
    // The return value is the number of source rows used, not the number of rows drawn. The
    // stretch doubles both directions, so a source pixel covers 2 x 2 pixels of the image.
    EXPECT_EQ(dc.StretchDIBits(0, 0, 6, 4, 0, 0, 3, 2, bits, sizeof bits, &info, sizeof(BITMAPINFOHEADER),
                               DIB_RGB_COLORS, SRCCOPY),
              2);
    EXPECT_EQ(Px(img, 0, 0), 0x000000u);
    EXPECT_EQ(Px(img, 3, 1), 0xFFFFFFu);
    EXPECT_EQ(Px(img, 5, 1), 0x808080u);
    // The first row in memory is the lowest in the picture, so red shows at the bottom left.
    EXPECT_EQ(Px(img, 1, 3), 0xFF0000u);
    EXPECT_EQ(Px(img, 2, 2), 0x00FF00u);
    EXPECT_EQ(Px(img, 5, 3), 0x0000FFu);

    // A source rectangle of a bottom-up DIB counts from the bottom row.
    QImage one = White(1, 1);
    CImageDC d1(&one);
    // Source row 0 is the first row in memory, so x = 2 picks blue from it. Counting from the top
    // would give grey.
    d1.StretchDIBits(0, 0, 1, 1, 2, 0, 1, 1, bits, sizeof bits, &info, sizeof(BITMAPINFOHEADER), DIB_RGB_COLORS,
                     SRCCOPY);
    EXPECT_EQ(Px(one, 0, 0), 0x0000FFu);

    // Short bits, short headers and bad geometry are refused untouched.
    const QImage before = img.copy();
    // One byte less than the 24 the two rows need.
    EXPECT_EQ(dc.StretchDIBits(0, 0, 6, 4, 0, 0, 3, 2, bits, 23, &info, sizeof(BITMAPINFOHEADER), DIB_RGB_COLORS,
                               SRCCOPY),
              0);
    // The header structure has 40 bytes, so 39 is one short.
    EXPECT_EQ(dc.StretchDIBits(0, 0, 6, 4, 0, 0, 3, 2, bits, sizeof bits, &info, 39, DIB_RGB_COLORS, SRCCOPY), 0);
    BITMAPINFO bad = info;
    bad.bmiHeader.biBitCount = 8;  // needs a 256-entry colour table
    // BITMAPINFO has room for a single colour, so the size given cannot hold the table of 256
    // entries.
    EXPECT_EQ(dc.StretchDIBits(0, 0, 6, 4, 0, 0, 3, 2, bits, sizeof bits, &bad, sizeof(BITMAPINFO), DIB_RGB_COLORS,
                               SRCCOPY),
              0);
    bad = info;
    bad.bmiHeader.biWidth = -3;
    EXPECT_EQ(dc.StretchDIBits(0, 0, 6, 4, 0, 0, 3, 2, bits, sizeof bits, &bad, sizeof(BITMAPINFOHEADER),
                               DIB_RGB_COLORS, SRCCOPY),
              0);
    EXPECT_EQ(img, before);
}

TEST(GdiDib, SetDIBitsToDeviceCopiesOneToOneAndClipsToTheImage)
{
    // 2 x 2, 8 bits with a two-entry table, top-down.
    struct {
        // The colour table must follow the header directly, as in a packed bitmap, because the
        // structure is later passed as a BITMAPINFO.
        BITMAPINFOHEADER h;
        RGBQUAD colors[2];
    } info{};
    info.h.biSize = sizeof(BITMAPINFOHEADER);
    info.h.biWidth = 2;
    // A negative height means that the first row in memory is the top one.
    info.h.biHeight = -2;
    info.h.biPlanes = 1;
    info.h.biBitCount = 8;
    info.h.biClrUsed = 2;
    info.colors[0] = RGBQUAD{0, 0, 0, 0};
    info.colors[1] = RGBQUAD{255, 0, 0, 0};  // blue
    // The two pixels of a row are padded to 4 bytes. They are indexes into the table, so the blue
    // ones lie on the diagonal.
    const uint8_t bits[8] = {1, 0, 0, 0, 0, 1, 0, 0};
    QImage img = White(3, 3);
    CImageDC dc(&img);
    // Both rows are reported as used although three of the four pixels fall outside the image.
    EXPECT_EQ(dc.SetDIBitsToDevice(2, 2, 2, 2, 0, 0, 0, 2, bits, sizeof bits,
                                   reinterpret_cast<const BITMAPINFO*>(&info), sizeof info, DIB_RGB_COLORS),
              2);
    EXPECT_EQ(Px(img, 2, 2), 0x0000FFu);  // only the top-left pixel fits
    EXPECT_EQ(Px(img, 1, 1), 0xFFFFFFu);
}

TEST(GdiDib, KitBitmapPaintsThroughTheDC)
{
    KitBitmap kb;
    ASSERT_EQ(KitCreateBitmap(kb, 2, 1, 24), KIT_SUCCESS);
    // Only two bytes are set, so the exact colours below also rely on the new bitmap starting out
    // as zeros.
    uint8_t* row = kb.Row(0);
    row[0] = 255;  // blue pixel, then a red one (bytes B, G, R)
    row[5] = 255;
    QImage img = White(4, 2);
    CImageDC dc(&img);
    RECT dst{0, 0, 4, 2};
    ASSERT_TRUE(GdiPaintKitBitmap(&dc, kb, nullptr, &dst));
    // The two source pixels are stretched twice over, so columns 0 and 1 are blue and columns 2
    // and 3 red.
    EXPECT_EQ(Px(img, 1, 1), 0x0000FFu);
    EXPECT_EQ(Px(img, 2, 0), 0xFF0000u);
}

// ---- argument checks --------------------------------------------------------

TEST(GdiDC, CountsAreChecked)
{
    QImage img = White(8, 8);
    CImageDC dc(&img);
    POINT p[3] = {{0, 0}, {5, 0}, {0, 5}};
    int bad[2] = {3, -1};
    EXPECT_FALSE(dc.Polygon(p, -3));
    EXPECT_FALSE(dc.Polygon(p, 1));
    EXPECT_FALSE(dc.Polygon(nullptr, 3));
    // The negative second count has to be found before anything is drawn from the valid first
    // polygon.
    EXPECT_FALSE(dc.PolyPolygon(p, bad, 2));
    EXPECT_FALSE(dc.PolyPolygon(p, bad, 0));
    EXPECT_FALSE(dc.Polyline(p, 0));
    // A Bezier chain needs one start point and three more for each curve, so 4 or 7 points would
    // fit but 3 do not.
    EXPECT_FALSE(dc.PolyBezier(p, 3));
    // Coordinates far outside the image draw only what falls inside.
    dc.MoveTo(-2000000000, -2000000000);
    // The distance between the ends is 4000000000, which does not fit in an int, so clipping must
    // calculate in a wider type. The line still has to pass exactly through the diagonal.
    EXPECT_TRUE(dc.LineTo(2000000000, 2000000000));
    EXPECT_EQ(Px(img, 4, 4), 0u);
    POINT huge[3] = {{-2000000000, 4}, {2000000000, 4}, {0, 2000000000}};
    EXPECT_TRUE(dc.Polygon(huge, 3));
}

// ---- text -------------------------------------------------------------------

TEST(GdiText, AlignmentAndExtent)
{
    // Has to come first, because the font created below needs the application.
    App();
    CFont font;
    LOGFONT lf{};
    // A negative height asks for the size of the characters themselves, without the extra space
    // above them, so the line height can only be 20 or more.
    lf.lfHeight = -20;
    lf.lfWeight = FW_BOLD;
    std::strcpy(lf.lfFaceName, "DejaVu Sans");
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    QImage img = White(120, 60);
    CImageDC dc(&img);
    dc.SelectObject(&font);
    CSize ext = dc.GetTextExtent("HHHH");
    EXPECT_GT(ext.cx, 20);
    EXPECT_GE(ext.cy, 20);
    TEXTMETRIC tm{};
    ASSERT_TRUE(dc.GetTextMetrics(&tm));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    dc.SetBkMode(TRANSPARENT);
    // The point given to TextOut is now the right end of the text on its baseline, not the top
    // left corner.
    dc.SetTextAlign(TA_RIGHT | TA_BASELINE);
    dc.TextOut(100, 40, "HHHH");
    // Ink lies left of x and above the baseline only.
    int inkLeft = 120, inkRight = -1, inkBottom = -1;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x)
            if (Px(img, x, y) != 0xFFFFFFu) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
                inkBottom = std::max(inkBottom, y);
            }
    EXPECT_LE(inkRight, 100);
    EXPECT_GE(inkRight, 90);
    EXPECT_LE(inkBottom, 40);
    // The extent includes the blank margins beside the letters, so the ink may start a few pixels
    // away from the computed edge.
    EXPECT_NEAR(inkLeft, 100 - ext.cx, 4);
}

// ---- recording ----------------------------------------------------------------

TEST(GdiRecording, LogsCallsAndKeepsState)
{
    CRecordingDC dc(CSize(100, 100));
    CPen pen(PS_DOT, 1, RGB(0, 0, 255));
    CBrush hatch(HS_DIAGCROSS, RGB(255, 0, 0));
    dc.SelectObject(&pen);
    dc.SelectObject(&hatch);
    dc.SetROP2(R2_NOTXORPEN);
    dc.SetMapMode(MM_LOMETRIC);
    // These coordinates appear unchanged in the log, so the recording keeps logical values and not
    // pixels.
    POINT p[3] = {{0, 0}, {10, 0}, {0, -10}};
    dc.Polygon(p, 3);
    dc.MoveTo(1, 2);
    dc.LineTo(3, 4);
    dc.TextOut(5, 6, "Hi");
    CRect r(0, 0, 10, 10);
    dc.FillRect(&r, &hatch);
    EXPECT_FALSE(dc.Polygon(p, -1));  // refused calls are not recorded
    // Colours are logged as COLORREF values with blue in the highest byte, so the blue pen reads
    // FF0000 and the red brush 0000FF. The other numbers are Win32 constants, such as 10 for
    // R2_NOTXORPEN and 2 for MM_LOMETRIC.
    std::vector<std::string> expected = {
        "SelectObject(\"pen 2 1 FF0000\")",
        "SelectObject(\"brush 2 0000FF 5\")",
        "SetROP2(10)",
        "SetMapMode(2)",
        "Polygon(0,0,10,0,0,-10)",
        "MoveTo(1,2)",
        "LineTo(3,4)",
        "TextOut(5,6,\"Hi\")",
        "FillRect(0,0,10,10,\"brush 2 0000FF 5\")",
    };
    EXPECT_EQ(dc.GetLog(), expected);
    EXPECT_EQ(dc.GetCurrentPosition(), CPoint(3, 4));
    EXPECT_EQ(dc.GetROP2(), R2_NOTXORPEN);
    CRect box;
    dc.GetClipBox(&box);
    // 100 pixels at 96 to the inch are 100 * 254 / 96 = 264.6 tenths of a millimetre, rounded to
    // 265. With y pointing up the area reaches from -265 to 0, and the box comes back with top
    // below bottom in value.
    EXPECT_EQ(box, CRect(0, -265, 265, 0));
}
