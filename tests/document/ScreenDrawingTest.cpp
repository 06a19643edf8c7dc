// The screen drawing writes its tiles straight into an opaque 32-bit view
// picture, skipping the checkerboard under opaque tiles. Whatever the
// layers, zoom, clip and checker flag, it must leave the colours that the
// drawing layer leaves when it paints the same tiles (an image with alpha,
// or a mapped DC, still goes through the drawing layer).
#include "document/CrestollDoc.h"

#include "Libraries/Geometry/LtGeneral.h"
#include "document/Layer.h"
#include "platform/gdi/ImageDC.h"
#include "raster/LockedLTB.h"

#include <QImage>
#include <QRegion>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

constexpr int kView = 130;

std::unique_ptr<CLayer> Picture(int x, int y, int width, int height, bool transparent, int seed)
{
    auto layer = std::make_unique<CLayer>();
    EXPECT_TRUE(layer->CreateBitmap(width, height, transparent));
    LockedLTB* image = layer->GetImage();
    for (int64_t i = 0; i < image->GetByteSize(); ++i) {
        const int pixel = int(i / 4);
        image->pixels[i] = i % 4 != 3 ? uint8_t(pixel * 13 + seed * 7 + i % 4 * 50)
                           : transparent ? uint8_t(pixel % 3 == 0 ? 0 : pixel % 3 == 1 ? 128 : 255)
                                         : 255;
    }
    layer->SetPosition(CPoint(x, y));
    return layer;
}

// Device to document: zoom out by `out` (or in by `in`) and scroll.
CLtGeneral View(double scale, int dx, int dy)
{
    return CLtGeneral(float(scale), 0.0f, double(dx), 0.0f, float(scale), double(dy));
}

// Draws into an image of the format over a sentinel, through the clip.
QImage Draw(CCrestollDoc& doc, QImage::Format format, const CLtGeneral& view, const QRegion& clip, bool checker,
            const std::function<void(CDC&)>& prepare = {})
{
    QImage image(kView, kView, format);
    image.fill(0xFF00FF00u);
    CImageDC dc(&image);
    if (prepare)
        prepare(dc);
    CRgn region;
    region.CreateFromRegion(clip);
    dc.SelectClipRgn(&region);
    CRect box;
    dc.GetClipBox(&box);
    doc.DrawComposite(&dc, &box, view, checker);
    return image;
}

// The colours only: the drawing layer keeps the tiles' alpha in an image
// that has one.
void ExpectSameColours(const QImage& direct, const QImage& drawn)
{
    for (int y = 0; y < kView; ++y)
        for (int x = 0; x < kView; ++x)
            ASSERT_EQ(direct.pixel(x, y) & 0xFFFFFFu, drawn.pixel(x, y) & 0xFFFFFFu) << "at " << x << ", " << y;
}

TEST(ScreenDrawingTest, DirectTilesGiveTheDrawingLayersColours)
{
    struct Case {
        const char* name;
        bool bottomTransparent;
        bool upper;  // a half-transparent layer over part of it
        CLtGeneral view;
        QRegion clip;
        bool checker;
    };
    const QRegion whole(0, 0, kView, kView);
    const QRegion twoParts = QRegion(3, 7, 40, 90) + QRegion(60, 55, 61, 70);
    const Case cases[] = {
        {"opaque at 1:1", false, false, View(1, 0, 0), whole, true},
        {"opaque with a transparent layer over it, scrolled", false, true, View(1, 17, 9), whole, true},
        {"transparent over the checkerboard", true, false, View(1, 0, 0), whole, true},
        {"transparent over white", true, true, View(1, 5, 3), whole, false},
        {"zoomed out 1:3 through two clip parts", false, true, View(3, 4, 0), twoParts, true},
        {"zoomed in 2:1, canvas smaller than the view", true, true, View(0.5, -20, -10), whole, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CCrestollDoc doc;
        doc.SetSize(150, 120);
        doc.AddLayer(Picture(0, 0, 150, 120, test.bottomTransparent, 1));
        if (test.upper)
            doc.AddLayer(Picture(30, -10, 70, 60, true, 2));
        const QImage direct = Draw(doc, QImage::Format_RGB32, test.view, test.clip, test.checker);
        const QImage drawn = Draw(doc, QImage::Format_ARGB32, test.view, test.clip, test.checker);
        ExpectSameColours(direct, drawn);
        // Outside the clip nothing is touched.
        if (test.clip != whole) {
            EXPECT_EQ(direct.pixel(0, 0), 0xFF00FF00u);
        }
    }
}

TEST(ScreenDrawingTest, AMappedDCStillDrawsThroughTheDrawingLayer)
{
    CCrestollDoc doc;
    doc.SetSize(150, 120);
    doc.AddLayer(Picture(0, 0, 150, 120, false, 3));
    const auto shifted = [](CDC& dc) { dc.SetViewportOrg(10, 20); };
    const QRegion whole(0, 0, kView, kView);
    const QImage direct = Draw(doc, QImage::Format_RGB32, View(1, 0, 0), whole, true, shifted);
    const QImage drawn = Draw(doc, QImage::Format_ARGB32, View(1, 0, 0), whole, true, shifted);
    ExpectSameColours(direct, drawn);
    // The mapping moved the picture: its corner lands at the origin set.
    EXPECT_EQ(direct.pixel(5, 5), 0xFF00FF00u);
    EXPECT_NE(direct.pixel(12, 22), 0xFF00FF00u);
}

}  // namespace
