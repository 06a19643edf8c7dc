// The button pictures: every tool-bar button and fly-out entry of the
// running frame shows a picture of its own, sharp at 20 and 40 pixels, with
// its command's tool tip; a fly-out's choice carries both to its button.
#include <QAbstractButton>
#include <QToolButton>

#include <set>

#include "HiddenFrameFixture.h"
#include "platform/resources/ResourceIcon.h"
#include "platform/resources/ResourceStringTable.h"
#include "platform/ui/TUIButtonFlyout.h"
#include "platform/ui/TUIToolBar.h"
#include "shell/CrestollApp.h"
#include "shell/MainFrame.h"

namespace {

// The picture as drawn at size x size device pixels (20 logical pixels at
// the given density); empty when nothing is drawn.
QImage Drawn(const QIcon& icon, qreal density = 1)
{
    const QImage image = icon.pixmap(QSize(20, 20), density).toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return image;
    return QImage();
}

class ToolBarIconsTest : public HiddenFrameTest {
protected:
    // Pictures within one bar or fly-out must tell the buttons apart.
    static void ExpectDistinct(const std::vector<QImage>& images, const char* where)
    {
        for (size_t i = 0; i < images.size(); ++i)
            for (size_t j = i + 1; j < images.size(); ++j)
                EXPECT_NE(images[i], images[j]) << where << ": buttons " << i << " and " << j;
    }
};

TEST_F(ToolBarIconsTest, EveryBarButtonAndFlyoutEntryShowsItsOwnPictureAndTip)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->windowIcon().isNull());

    for (TUIToolBar* bar : {frame->GetStandardBar(), frame->GetToolsBar()}) {
        ASSERT_NE(bar, nullptr);
        std::vector<QImage> pictures;
        for (int i = 0; i < bar->GetCount(); ++i) {
            const UINT id = bar->GetItemID(i);
            if (!id)
                continue;
            TUIToolBarButton* button = bar->GetButton(id);
            const QIcon icon = button->GetAction()->icon();
            const QImage picture = Drawn(icon);
            EXPECT_FALSE(picture.isNull()) << id;
            EXPECT_EQ(Drawn(icon, 2).size(), QSize(40, 40)) << id;
            EXPECT_EQ(button->iconSize(), QSize(20, 20)) << id;
            EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly) << id;
            const QString tip = button->GetAction()->toolTip();
            EXPECT_FALSE(tip.isEmpty() || tip.contains('\n') || tip == QString::number(id)) << id;
            pictures.push_back(picture);
        }
        ExpectDistinct(pictures, bar->windowTitle().toUtf8().constData());
    }

    for (UINT tool : {32897u, 269u, 32925u, 32821u, 32838u, 32827u}) {
        TUIButtonFlyout* flyout = frame->GetFlyout(tool);
        ASSERT_NE(flyout, nullptr) << tool;
        std::vector<QImage> pictures;
        for (int i = 0; i < flyout->GetButtonCount(); ++i) {
            QToolButton* entry = flyout->GetButtonWidget(i);
            const QImage picture = Drawn(entry->icon());
            EXPECT_FALSE(picture.isNull()) << tool << " entry " << i;
            EXPECT_EQ(entry->iconSize(), QSize(20, 20));
            EXPECT_TRUE(entry->text().isEmpty()) << tool << " entry " << i;
            EXPECT_FALSE(entry->toolTip().isEmpty() || entry->toolTip().contains('\n')) << tool << " entry " << i;
            pictures.push_back(picture);
        }
        ExpectDistinct(pictures, "fly-out");

        // The choice shows on the two-part button, picture and tip.
        const int last = flyout->GetButtonCount() - 1;
        flyout->SelectButton(last);
        TUITwoPartButton* button = frame->GetToolsBar()->GetTwoPartButton(tool);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(Drawn(button->GetAction()->icon()), pictures.back()) << tool;
        EXPECT_EQ(button->GetAction()->toolTip(), flyout->GetButtonWidget(last)->toolTip());
    }

    // The shape fly-outs' tips are the commands' own names.
    EXPECT_EQ(frame->GetFlyout(269)->GetButtonWidget(0)->toolTip(), QString("Rectangle"));
    EXPECT_EQ(frame->GetFlyout(32897)->GetButtonWidget(0)->toolTip(), QString("Cornered Rectangle"));
    EXPECT_TRUE(ResourceStringTable::Instance().Conflicts().empty());
}

TEST(ResourceIcon, PicturesAreFoundByIdAndByGroupImage)
{
    TestApp();
    EXPECT_FALSE(LoadResourceIcon(32823).isNull());
    EXPECT_TRUE(LoadResourceIcon(1).isNull());
    // Group 318 holds the twenty library shapes, index for index with the
    // Shape tool's commands.
    EXPECT_EQ(Drawn(LoadResourceGroupIcon(318, 0)), Drawn(LoadResourceIcon(446)));
    EXPECT_EQ(Drawn(LoadResourceGroupIcon(318, 19)), Drawn(LoadResourceIcon(549)));
    EXPECT_TRUE(LoadResourceGroupIcon(318, 20).isNull());
    EXPECT_TRUE(LoadResourceGroupIcon(318, -1).isNull());
    EXPECT_FALSE(Drawn(LoadProgramIcon()).isNull());
}

// Pictures are drawn when a size is first asked for: each size comes out
// sharp at exactly that size, and the disabled look is the greyed picture.
TEST(ResourceIcon, EachSizeIsDrawnWhenAskedAndDisabledLooksGrey)
{
    TestApp();
    const QIcon icon = LoadResourceIcon(32823);
    for (int side : {16, 20, 22, 24, 48})
        EXPECT_EQ(icon.pixmap(QSize(side, side)).size(), QSize(side, side)) << side;
    EXPECT_EQ(icon.actualSize(QSize(24, 24)), QSize(24, 24));
    EXPECT_FALSE(icon.availableSizes().isEmpty());

    const QImage normal = icon.pixmap(QSize(20, 20)).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage disabled =
        icon.pixmap(QSize(20, 20), QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(disabled.size(), normal.size());
    EXPECT_NE(disabled, normal);
    bool coloured = false;
    for (int y = 0; y < disabled.height(); ++y)
        for (int x = 0; x < disabled.width(); ++x) {
            const QRgb p = disabled.pixel(x, y);
            coloured |= qAlpha(p) > 0 && (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p));
        }
    EXPECT_FALSE(coloured);
}

}  // namespace
