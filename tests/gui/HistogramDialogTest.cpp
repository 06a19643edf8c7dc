// The histogram window: counting levels in and out of a selection, the
// figures it shows, the level under the mouse and the graph's drawing.
#include <QComboBox>
#include <QLabel>

#include <cmath>

#include "support/ControlTestSupport.h"
#include "ToolTestSupport.h"
#include "commands/ImageCt.h"
#include "raster/Selection.h"
#include "shell/HistogramDialog.h"

namespace {

class HistogramTest : public ToolFixture {
protected:
    void SetUp() override
    {
        // Qt cannot build a widget without an application object, so TestApp() runs before
        // anything that could make one.
        TestApp();
        ToolFixture::SetUp();
    }
    static std::string Field(TUIHistogramDialog& dlg, int id)
    {
        // The cast gives null when the id is not a QLabel's, and the result is used unchecked, so
        // pass label ids only.
        return qobject_cast<QLabel*>(dlg.GetDlgItem(id))->text().toStdString();
    }
};

TEST_F(HistogramTest, MeanAndDeviationComeFromTheExactMean)
{
    // Half the pixels red 0, half red 1 (bytes B, G, R, A).
    CLayer* layer = AddLayer(false, 0xFF000000);
    // Half of the rows are set to 1, giving a mean of 0.5 and a deviation of sqrt((0.25 + 0.25) /
    // 2) = 0.5. A mean cut to 0 would give sqrt(0.5), about 0.71, instead.
    for (int y = 0; y < kSize / 2; ++y)
        for (int x = 0; x < kSize; ++x)
            Pixel(layer, x, y) = 0xFF010000;
    TUIHistogramDialog dlg;
    dlg.SetImage(layer);
    dlg.SetDocument(doc.get());
    dlg.InitDialog();
    EXPECT_EQ(dlg.GetPixelCount(), kSize * kSize);
    EXPECT_DOUBLE_EQ(dlg.GetMeanValue(), 0.5);
    EXPECT_DOUBLE_EQ(dlg.GetDeviationValue(), 0.5);
    EXPECT_EQ(Field(dlg, TUIHistogramDialog::IDC_MEAN), "0.5");
    EXPECT_EQ(Field(dlg, TUIHistogramDialog::IDC_PIXELS), std::to_string(kSize * kSize));
    // Level 0 alone already holds half of the pixels, so the median stops there and does not
    // average 0 and 1.
    EXPECT_EQ(Field(dlg, TUIHistogramDialog::IDC_MEDIAN), "0");

    // The mouse at x = 1 shows level 1; 255 shows level 255; 256 nothing.
    SendMessageTo(&dlg, TUIHistogramGraphWnd::WM_HISTOGRAM_GRAPH_X, 1, 0);
    EXPECT_EQ(Field(dlg, TUIHistogramDialog::IDC_LEVEL), "1");
    EXPECT_EQ(Field(dlg, TUIHistogramDialog::IDC_COUNT), std::to_string(kSize * kSize / 2));
    // The scale bar's message fills the same two fields as the graph's. No pixel has red 255, so
    // the count is 0.
    SendMessageTo(&dlg, TUIHistogramScaleBar::WM_HISTOGRAM_SCALE_X, 255, 0);
    EXPECT_EQ(Field(dlg, TUIHistogramDialog::IDC_LEVEL), "255");
    EXPECT_EQ(Field(dlg, TUIHistogramDialog::IDC_COUNT), "0");
    // One past the last level: the field keeps the 255 left by the message before. WPARAM(-1)
    // below checks the other end the same way.
    SendMessageTo(&dlg, TUIHistogramGraphWnd::WM_HISTOGRAM_GRAPH_X, 256, 0);
    EXPECT_EQ(Field(dlg, TUIHistogramDialog::IDC_LEVEL), "255");
    SendMessageTo(&dlg, TUIHistogramGraphWnd::WM_HISTOGRAM_GRAPH_X, WPARAM(-1), 0);
    EXPECT_EQ(Field(dlg, TUIHistogramDialog::IDC_LEVEL), "255");
    EXPECT_EQ(dlg.GetGraph()->width(), 256);
    GrabToTmp(&dlg, "histogram");
}

TEST_F(HistogramTest, TheSelectionIsTestedAtTheLayerPixelsCanvasPlace)
{
    // A layer moved 10 pixels right; the selection covers canvas columns
    // 0..19, so only the layer's columns 0..9 count.
    CLayer* layer = AddLayer(true, 0x00402010);  // transparent, still counted
    layer->SetPosition(CPoint(10, 0));
    auto selection = std::make_unique<CSelection>();
    selection->SetRect(CRect(0, 0, 20, 4));
    doc->SetSelection(std::move(selection));
    std::vector<int> counts;
    // Columns 0..9 of the layer in canvas rows 0..3 make 40 pixels. Channel 0 is red, here 0x40.
    EXPECT_EQ(TUIHistogramDialog::CountLevels(layer, doc->GetSelection(), 0, counts), 10 * 4);
    EXPECT_EQ(counts[0x40], 40);
    EXPECT_EQ(TUIHistogramDialog::CountLevels(layer, doc->GetSelection(), 3, counts), 40);
    // Channel 3 is the average of the three colours in whole numbers: (64 + 32 + 16) / 3 = 37.
    EXPECT_EQ(counts[(0x40 + 0x20 + 0x10) / 3], 40);

    // A selection the layer does not meet counts nothing and shows 0.
    auto away = std::make_unique<CSelection>();
    // Columns 0..4 end before the layer's first column at canvas x = 10. With no pixel counted,
    // the mean and deviation have nothing to divide by and must show 0.
    away->SetRect(CRect(0, 30, 5, 40));
    layer->SetPosition(CPoint(10, 0));
    doc->SetSelection(std::move(away));
    TUIHistogramDialog dlg;
    dlg.SetImage(layer);
    dlg.SetDocument(doc.get());
    dlg.InitDialog();
    EXPECT_EQ(dlg.GetPixelCount(), 0);
    EXPECT_EQ(Field(dlg, TUIHistogramDialog::IDC_MEAN), "0");
    EXPECT_EQ(Field(dlg, TUIHistogramDialog::IDC_DEVIATION), "0");
    EXPECT_EQ(dlg.GetGraph()->GetMaximum(), 0);
    // grab() paints the widget at once, though the dialog is never shown, so the drawing code runs
    // with a maximum of 0.
    dlg.GetGraph()->grab();  // an all-zero graph draws nothing
}

TEST_F(HistogramTest, ChannelsAndColours)
{
    CLayer* layer = AddLayer(false, 0xFF30C060);  // R 0x30, G 0xC0, B 0x60
    TUIHistogramDialog dlg;
    dlg.SetImage(layer);
    dlg.SetDocument(doc.get());
    dlg.InitDialog();
    // One colour fills the layer, so each channel has a single level holding all the pixels. The
    // average is (48 + 192 + 96) / 3 = 112.
    const int expected[] = {0x30, 0xC0, 0x60, (0x30 + 0xC0 + 0x60) / 3};
    auto* combo = qobject_cast<QComboBox*>(dlg.GetDlgItem(TUIHistogramDialog::IDC_CHANNEL));
    for (int channel = 0; channel < 4; ++channel) {
        combo->setCurrentIndex(channel);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a user's choice, so the
        // handler is called directly.
        dlg.OnSelchangeChannel();
        EXPECT_EQ(dlg.GetHistogram()[size_t(expected[channel])], kSize * kSize) << channel;
        EXPECT_EQ(dlg.GetGraph()->GetPen(), TUIHistogramDialog::GraphColour(channel));
    }
    EXPECT_EQ(TUIHistogramScaleBar::ColourAt(0, RGB(255, 0, 0), 0, 256), 0u);
    // Half way along the 256 pixels: 255 * 128 / 256 = 127.5, with the fraction dropped.
    EXPECT_EQ(TUIHistogramScaleBar::ColourAt(0, RGB(255, 0, 0), 128, 256), RGB(127, 0, 0));
}

TEST_F(HistogramTest, TheImageCommandOpensItOnTheCurrentLayer)
{
    AddLayer(false, 0xFF808080);
    manager->ActivateView(TRUE, &view, nullptr);
    CImageCt ct(nullptr);
    // No count can be -1, so the last check also fails if the runner is not called.
    int64_t seen = -1;
    // The runner stands in for the modal loop, which would wait for a user. The reference cast
    // throws if the command opens some other dialog.
    auto previous = CImageCt::SetDialogRunner([&](CDialog& dlg) -> INT_PTR {
        dlg.InitDialog();
        seen = dynamic_cast<TUIHistogramDialog&>(dlg).GetPixelCount();
        return IDOK;
    });
    ct.OnHistogram();
    // The lambda refers to a local variable and the runner is static, so the previous one goes
    // back before the test ends.
    CImageCt::SetDialogRunner(previous);
    EXPECT_EQ(seen, kSize * kSize);
}

}  // namespace
