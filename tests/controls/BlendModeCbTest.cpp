/*
 * Checks a combo box that takes over a placeholder's id and position in a dialog and translates
 * between list positions and blend mode codes. The two numberings differ, so the conversion is
 * tried from both sides and for codes out of range.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "support/ControlTestSupport.h"
#include "controls/BlendModeCb.h"
#include "platform/ui/TUIDialog.h"

TEST(BlendModeCb, TakesThePlaceholdersPlace)
{
    TestApp();
    TUIDialog bar(300);
    auto* placeholder = new QLabel(&bar);
    placeholder->setGeometry(10, 20, 120, 22);
    bar.RegisterControl(placeholder, 1149);
    CBlendModeCb missing;
    EXPECT_EQ(missing.CreateInPlace(&bar, 1150), 0);

    // Lives on the heap because the bar becomes its Qt parent and deletes it.
    auto* combo = new CBlendModeCb;
    ASSERT_EQ(combo->CreateInPlace(&bar, 1149), 1);
    bar.show();
    EXPECT_EQ(combo->parentWidget(), &bar);
    EXPECT_EQ(combo->geometry().topLeft(), QPoint(10, 20));
    EXPECT_FALSE(placeholder->isVisible());
    EXPECT_EQ(bar.GetDlgItem(1149), combo);
    ASSERT_EQ(combo->count(), 17);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(combo->itemText(16), "Lightness");
    GrabToTmp(combo, "blend-combo");
}

TEST(BlendModeCb, ConvertsBetweenPositionsAndCodes)
{
    TestApp();
    CBlendModeCb combo;
    // This combo never goes through CreateInPlace, so its list is filled by hand, in TextAt's
    // order.
    for (int i = 0; i < CBlendModeCb::kModes; ++i)
        combo.addItem(QString::fromUtf8(CBlendModeCb::TextAt(i)));
    struct Case {
        int from;  // position before
        int code;  // SetBlendMode's argument
        int to;    // position after
        const char* text;
    } const cases[] = {
        {0, 13, 1, "Dissolve"}, {0, 15, 15, "Color"},  {4, 0, 0, "Normal"},
        {4, 17, 4, "Overlay"},  {4, -1, 4, "Overlay"}, {2, 16, 16, "Lightness"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        combo.setCurrentIndex(c.from);
        // Code 13 selects position 1, while 15 and 16 equal their positions. Codes outside 0 to 16
        // leave the selection where it was.
        CBlendModeCb::SetBlendMode(&combo, c.code);
        EXPECT_EQ(combo.currentIndex(), c.to);
        EXPECT_EQ(combo.currentText(), c.text);
    }
    combo.setCurrentIndex(15);
    EXPECT_EQ(CBlendModeCb::GetBlendMode(&combo), 15);
    // Every code 0..16 appears exactly once and comes back.
    for (int code = 0; code < 17; ++code) {
        CBlendModeCb::SetBlendMode(&combo, code);
        EXPECT_EQ(CBlendModeCb::GetBlendMode(&combo), code);
    }
    // No selection reads as 0, the code of Normal.
    combo.setCurrentIndex(-1);
    EXPECT_EQ(CBlendModeCb::GetBlendMode(&combo), 0);
}
