/*
 * Checks that a paint DC built from a widget and its paint event reports the event's rectangle and
 * draws through a world transform. QWidget::render drives the paint event into an image, the
 * widget records what it saw there, and the test then reads those fields and the pixels.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QWidget>

#include "tamsk2d/T2DLtTranslate.h"
#include "tamsk2d/widgets/T2DPaintDC.h"

namespace {

// Paints a filled rectangle through a translation inside the paint event.
class PaintedWidget : public QWidget {
public:
    CRect paintRect;
    bool painted = false;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        T2DPaintDC dc(this, event);
        paintRect = dc.GetPaintRect();
        dc.SetMapMode(1);
        dc.PushWorldTransform(T2DLtTranslate(10.0, 5.0));
        dc.CalculateTransform();
        CBrush black(RGB(0, 0, 0));
        dc.GetOutput()->SelectObject(&black);
        dc.Rectangle(0, 0, 20, 10);
        painted = true;
    }
};

QApplication& App()
{
    // Static because QApplication keeps a reference to argc and uses argv for as long as it lives.
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = qApp ? nullptr : new QApplication(argc, argv);
    (void)app;
    return *static_cast<QApplication*>(qApp);
}

}  // namespace

TEST(T2DPaintDC, PaintsTheWidgetInItsPaintEventWithTheEventRect)
{
    App();
    PaintedWidget w;
    w.resize(64, 48);
    QImage image(64, 48, QImage::Format_ARGB32);
    image.fill(Qt::white);
    w.render(&image);
    ASSERT_TRUE(w.painted);
    EXPECT_EQ(w.paintRect, CRect(0, 0, 64, 48));
    // The rectangle 0,0..20,10 moved by 10,5 covers 10,5..30,15, so 20,10 lies inside it.
    EXPECT_EQ(QColor(image.pixel(20, 10)), QColor(Qt::black));
    EXPECT_NE(QColor(image.pixel(2, 2)), QColor(Qt::black));  // outside the moved rectangle
}

TEST(T2DPaintDC, WithoutAWidgetNothingOpens)
{
    T2DPaintDC dc(nullptr, nullptr);
    EXPECT_TRUE(dc.GetPaintRect().IsRectEmpty());
}
