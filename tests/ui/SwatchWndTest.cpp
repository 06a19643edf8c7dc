// The swatch window: cells laid out in a grid, hit tests, selection, and
// the clicks its dialog parent hears of.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <memory>
#include <utility>
#include <vector>

#include "UiTestApp.h"
#include "platform/ui/TUIDialog.h"
#include "platform/ui/TUISwatchWnd.h"

namespace {

class FilledCell : public TUISwatchCell {
public:
    void Draw(QPainter& painter, const QRect& rect, bool) override { painter.fillRect(rect, Qt::red); }
};

void Press(QWidget* w, QPoint at, Qt::MouseButton button, QEvent::Type type = QEvent::MouseButtonPress)
{
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, button, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST(SwatchWnd, CellsSitInAGridAndClicksReachTheDialog)
{
    TestApp();
    TUIDialog dialog(1);
    std::vector<std::pair<int, int>> heard;  // (id, code)
    for (int code : {TUISwatchWnd::SWN_SELCHANGE, TUISwatchWnd::SWN_DBLCLK, TUISwatchWnd::SWN_RCLICKCELL,
                     TUISwatchWnd::SWN_RCLICKEMPTY})
        dialog.MapControlNotify(114, code, [&heard, code] { heard.emplace_back(114, code); });
    auto* swatches = new TUISwatchWnd(&dialog);
    const QRect place(2, 5, 110, 100);
    // Cells 28 wide with a 1-pixel selection frame and 2-pixel gaps in a
    // 5-pixel margin: three to a row in 110 pixels.
    ASSERT_TRUE(swatches->Create(&dialog, 0, &place, TRUE, TRUE, FALSE, 28, 28, 5, 1, 2, 2, TRUE, 114));
    for (int i = 0; i < 5; ++i)
        swatches->SetCell(i, std::make_unique<FilledCell>());
    dialog.resize(200, 150);
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(swatches->GetColumns(), 3);
    EXPECT_EQ(swatches->GetCellRect(0), QRect(6, 6, 28, 28));
    EXPECT_EQ(swatches->GetCellRect(4), QRect(38, 38, 28, 28));
    EXPECT_EQ(swatches->HitTest(QPoint(40, 40)), 4);
    EXPECT_EQ(swatches->HitTest(QPoint(90, 40)), -1);
    EXPECT_EQ(swatches->GetCurSel(), -1);

    QWidget* cells = swatches->viewport();
    Press(cells, QPoint(40, 10), Qt::LeftButton);
    EXPECT_EQ(swatches->GetCurSel(), 1);
    Press(cells, QPoint(40, 10), Qt::LeftButton, QEvent::MouseButtonDblClick);
    Press(cells, QPoint(10, 40), Qt::RightButton);
    EXPECT_EQ(swatches->GetCurSel(), 3);
    Press(cells, QPoint(90, 40), Qt::RightButton);
    EXPECT_EQ(swatches->GetCurSel(), 3);
    const std::vector<std::pair<int, int>> expected = {
        {114, TUISwatchWnd::SWN_SELCHANGE}, {114, TUISwatchWnd::SWN_DBLCLK},     {114, TUISwatchWnd::SWN_SELCHANGE},
        {114, TUISwatchWnd::SWN_RCLICKCELL}, {114, TUISwatchWnd::SWN_RCLICKEMPTY}};
    EXPECT_EQ(heard, expected);

    // Removing the selected last cell moves the selection to the new last.
    swatches->SetCurSel(4);
    swatches->RemoveCell(4);
    EXPECT_EQ(swatches->GetCurSel(), 3);
    swatches->SetCurSel(9);
    EXPECT_EQ(swatches->GetCurSel(), -1);
}

}  // namespace
