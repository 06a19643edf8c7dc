/*
 * Checks the small window that previews a flex shape, first by rendering its client area into an
 * image and then through the widget's own painting. Setting a shape computes an outline fitted to
 * the client area, and Render fills the background white and the outline in the colour given to
 * Create. Pixels at chosen spots stand for margin, ring and hole.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <memory>

#include "platform/gdi/ImageDC.h"
#include "tamsk2d/T2DFlexShape.h"
#include "tamsk2d/widgets/T2DFlexShapePreview.h"
#include "tamsk2d/T2DFlexShapesLibrary.h"

namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "test_Tamsk2D";
    static char* argv[] = {name, nullptr};
    static QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        app = new QApplication(argc, argv);
    return *app;
}

} // namespace

TEST(T2DFSPreviewWnd, FullDonutShowsItsHole)
{
    App();
    QWidget parent;
    parent.resize(300, 300);
    T2DFSPreviewWnd preview;
    ASSERT_TRUE(preview.Create(&parent, CRect(10, 10, 132, 132), 1234, RGB(255, 0, 0)));
    EXPECT_EQ(preview.GetDlgCtrlID(), 1234u);
    // The window is 122 pixels wide, and a border of one pixel on each side leaves 120.
    EXPECT_EQ(preview.GetClientRect(), CRect(0, 0, 120, 120));  // inside the border

    std::unique_ptr<T2DFlexShape> donut(T2DFlexShapesLibrary::Instance()->CreateFlexShape(3));
    // Parameter 0 is the enclosed angle in tenths of a degree, so 3600 closes the ring.
    donut->m_Params[0].SetValue(3600);
    preview.SetFlexShape(donut.get());
    // Fitted to the client area less 10 pixels each side.
    EXPECT_EQ(preview.GetOutline().GetBBox(), TCRect(10, 10, 110, 110));

    QImage image(120, 120, QImage::Format_ARGB32);
    // Black appears in neither the shape nor the background, so the white pixels below must come
    // from Render.
    image.fill(Qt::black);
    {
        // The inner scope ends the DC, and with it the painting, before the pixels are read.
        CImageDC dc(&image);
        preview.Render(&dc, preview.GetClientRect());
    }
    const QRgb red = qRgb(255, 0, 0);
    const QRgb white = qRgb(255, 255, 255);
    EXPECT_EQ(image.pixel(2, 2), white);       // margin
    EXPECT_EQ(image.pixel(60, 60), white);     // the hole, by the alternate rule
    // The centre is 60,60 and the outer radius 50; this pixel is 45 away, in the ring.
    EXPECT_EQ(image.pixel(60, 15), red);       // the ring
    EXPECT_EQ(image.pixel(15, 60), red);

    // Without a shape the window is plain white.
    preview.SetFlexShape(nullptr);
    EXPECT_TRUE(preview.GetOutline().IsEmpty());
    {
        CImageDC dc(&image);
        preview.Render(&dc, preview.GetClientRect());
    }
    // The same image is used again, so white here shows that the old red ring was painted over.
    EXPECT_EQ(image.pixel(60, 15), white);
}

TEST(T2DFSPreviewWnd, PaintsOnScreen)
{
    App();
    T2DFSPreviewWnd preview;
    preview.Create(nullptr, CRect(0, 0, 80, 80), 1, RGB(0, 0, 255));
    std::unique_ptr<T2DFlexShape> box(T2DFlexShapesLibrary::Instance()->CreateFlexShape(0));
    preview.SetFlexShape(box.get());
    // grab goes through the widget's paint event, unlike the direct Render calls above.
    const QImage shot = preview.grab().toImage();
    ASSERT_EQ(shot.width(), 80);
    EXPECT_EQ(shot.pixel(40, 40), qRgb(0, 0, 255));
    EXPECT_EQ(shot.pixel(5, 5), qRgb(255, 255, 255));
}
