/*
 * Checks that the warp dialog previews freely but changes the caller's picture only on OK, and
 * that wx_Go turns bad input away before a dialog appears. Each dialog test calls SetDib() with a
 * picture and a filter index, then OnInitDialog(), and only then uses the controls. Previews are
 * drawn into the working DIB, and expected pictures come from running a PlugInFilterList directly
 * on copies.
 */
#include "WarpixTestSupport.h"

#include "warpix/PlugInDialog.h"
#include "warpix/PlugInPreviewWnd.h"
#include "warpix/WarpixExports.h"

#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Repeats every 97 words, which does not divide the widths used here, so neighbouring rows differ
// and a pixel taken from a wrong row or column is likely to show. The largest value, 96 * 0x010203
// = 0x60C120, leaves the top byte 0.
uint32_t Gradient(int i) { return uint32_t(i % 97) * 0x010203u; }

} // namespace

TEST(PlugInDialog, CancelAfterPreviewsLeavesTheCallersPicture)
{
    WarpixTestApp();
    TestDib dib(300, 200, Gradient);
    const auto before = dib.bytes;
    PlugInDialog dlg;
    dlg.SetDib(dib.Header(), 0);
    ASSERT_TRUE(dlg.OnInitDialog());
    dlg.GetSlider(1004)->setValue(30);
    dlg.OnHScroll(true);
    dlg.GetEdgeList()->setCurrentIndex(2);
    dlg.SetRenderOrigin(-50, -40, true);
    dlg.reject();
    EXPECT_EQ(dib.bytes, before);
    // Shows that the previews really drew something; otherwise the unchanged picture above would
    // prove little. Adding 1 to the header pointer steps over the header to the pixels, four bytes
    // each.
    EXPECT_NE(0, std::memcmp(dlg.GetWorkingDib() + 1, dib.Words(), 300 * 200 * 4));
}

TEST(PlugInDialog, OkAppliesTheLastValuesAtFullResolution)
{
    WarpixTestApp();
    // The negative height makes this a top-down picture, so OK is tested on that row order too.
    TestDib dib(120, -90, Gradient);
    TestDib expected = dib;
    {
        PlugInFilterList list;
        list.SelectByName("Ripples");
        list.SetParameter(0, 12);
        list.SetParameter(1, 5);
        // The source is a separate copy because rendering overwrites the working picture, and
        // pixels already written must not be read as input.
        TestDib source = dib;
        list.SetSourceDib(source.Header());
        list.SetWorkingDib(expected.Header());
        list.RenderAll();
    }
    PlugInDialog dlg;
    dlg.SetDib(dib.Header(), 1);
    ASSERT_TRUE(dlg.OnInitDialog());
    QSlider* s1 = dlg.GetSlider(1004);
    QSlider* s2 = dlg.GetSlider(1008);
    EXPECT_EQ(s1->maximum(), 36);
    // The dialog opens with the filter's own default, so both sliders have to be moved to match
    // the list above.
    EXPECT_EQ(s1->value(), 30); // Ripples' default
    s1->setValue(12);
    s2->setValue(5);
    dlg.OnHScroll(true); // the last preview was coarse
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dib.bytes, expected.bytes);
}

TEST(PlugInDialog, SmallImageIsCentredAndKeepsTheOriginAtZero)
{
    WarpixTestApp();
    TestDib dib(20, 10, Gradient);
    PlugInDialog dlg;
    dlg.SetDib(dib.Header(), 2);
    ASSERT_TRUE(dlg.OnInitDialog());
    dlg.show();
    PlugInPreviewWnd* p = dlg.GetPreview();
    p->grab(); // paints, which centres the picture
    // The offset is half the view minus half the picture: 20 / 2 = 10 across and 10 / 2 = 5 down.
    EXPECT_EQ(p->GetViewOffset(), QPoint(p->width() / 2 - 10, p->height() / 2 - 5));
    dlg.SetRenderOrigin(-15, -7, false);
    // The whole picture fits in the view, so there is nowhere to scroll and any requested origin
    // ends at zero.
    EXPECT_EQ(dlg.GetRenderOrigin(), QPoint(0, 0));
    dlg.reject();
}

TEST(PlugInDialog, LargeImageOriginIsClampedToWhatFits)
{
    WarpixTestApp();
    TestDib dib(2000, 1500, Gradient);
    PlugInDialog dlg;
    dlg.SetDib(dib.Header(), 0);
    ASSERT_TRUE(dlg.OnInitDialog());
    const int pw = dlg.GetPreview()->width(), ph = dlg.GetPreview()->height();
    dlg.SetRenderOrigin(-100, 50, true);
    // The arguments are picture offsets, so the origin is their negative: -100 gives 100, while 50
    // gives -50, which is held at 0.
    EXPECT_EQ(dlg.GetRenderOrigin(), QPoint(100, 0));
    dlg.SetRenderOrigin(-5000, -5000, false);
    // The far limit is the picture size less the view size, so the view never runs past the last
    // column or row.
    EXPECT_EQ(dlg.GetRenderOrigin(), QPoint(2000 - pw, 1500 - ph));
}

TEST(PlugInDialog, FillShowsTheColourButtonAndKeepsTheColour)
{
    WarpixTestApp();
    TestDib dib(50, 40, Gradient);
    PlugInDialog dlg;
    dlg.SetDib(dib.Header(), 3);
    ASSERT_TRUE(dlg.OnInitDialog());
    // isVisible() is false for any child of a hidden window, so the dialog must be shown before
    // the button's state means anything.
    dlg.show();
    QPushButton* colour = dlg.GetColourButton();
    EXPECT_EQ(colour->text(), "Colour");
    EXPECT_FALSE(colour->isVisible());
    dlg.GetEdgeList()->setCurrentIndex(2);
    EXPECT_TRUE(colour->isVisible());
    // Set while fill is chosen, then kept through a switch to another edge mode and back.
    dlg.SetFillColour(0x00FF8000);
    dlg.GetEdgeList()->setCurrentIndex(0);
    EXPECT_FALSE(colour->isVisible());
    dlg.GetEdgeList()->setCurrentIndex(2);
    EXPECT_EQ(dlg.GetFillColour(), 0x00FF8000u);
    dlg.reject();
}

TEST(WarpixExports, GoRefusesBadPicturesAndIdsWithoutADialog)
{
    WarpixTestApp();
    TestDib good(10, 10);
    // Each bad picture differs from a good one in a single header field, so each refusal can be
    // traced to that field.
    TestDib bits24(10, 10);
    bits24.Header()->biBitCount = 24;
    TestDib noWidth(0, 10);
    TestDib noHeight(10, 10);
    noHeight.Header()->biHeight = 0;
    TestDib badSize(10, 10);
    badSize.Header()->biSize = 12;

    bool dialogShown = false;
    QTimer watch;
    // A zero interval fires on every turn of the event loop, including the one a modal dialog
    // runs. Without it, wx_Go would wait for a user once a dialog opened.
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            dialogShown = true;
            static_cast<QDialog*>(w)->reject();
        }
    });
    watch.start();
    // Valid ids run from 0 to 3, so 4 and -1 are the nearest values outside.
    EXPECT_EQ(wx_Go(good.Header(), 4), 0);
    EXPECT_EQ(wx_Go(good.Header(), -1), 0);
    EXPECT_EQ(wx_Go(bits24.Header(), 0), 0);
    EXPECT_EQ(wx_Go(noWidth.Header(), 0), 0);
    EXPECT_EQ(wx_Go(noHeight.Header(), 0), 0);
    EXPECT_EQ(wx_Go(badSize.Header(), 0), 0);
    EXPECT_EQ(wx_Go(nullptr, 0), 0);
    EXPECT_FALSE(dialogShown);

    // A real run, cancelled by the "user", returns 0 and leaves the picture.
    const auto before = good.bytes;
    EXPECT_EQ(wx_Go(good.Header(), 0), 0);
    EXPECT_TRUE(dialogShown);
    EXPECT_EQ(good.bytes, before);
}

TEST(PlugInDialog, TopDownPreviewRendersTheRowsInView)
{
    WarpixTestApp();
    // Far taller than the view, so the preview covers only some rows, and taking them from the
    // wrong end of memory would show.
    TestDib dib(200, -900, Gradient);
    TestDib full = dib;
    {
        PlugInFilterList list;
        list.SelectByName("Twirl");
        TestDib source = dib;
        list.SetSourceDib(source.Header());
        list.SetWorkingDib(full.Header());
        list.RenderAll();
    }
    PlugInDialog dlg;
    dlg.SetDib(dib.Header(), 0);
    ASSERT_TRUE(dlg.OnInitDialog());
    // The picture may be narrower than the view, so columns are compared only where it has pixels.
    const int pw = std::min(200, dlg.GetPreview()->width());
    const int ph = dlg.GetPreview()->height();
    ASSERT_LT(ph, 900);
    // A top-down picture shows its first memory rows at the top of the view.
    const uint32_t* shown = reinterpret_cast<const uint32_t*>(dlg.GetWorkingDib() + 1);
    // Steps of 7 and 5 sample the visible part; a row is 200 words long whatever the width of the
    // view.
    for (int row = 0; row < ph; row += 7)
        for (int x = 0; x < pw; x += 5)
            ASSERT_EQ(shown[row * 200 + x], full.Words()[row * 200 + x]) << row << "," << x;
}
