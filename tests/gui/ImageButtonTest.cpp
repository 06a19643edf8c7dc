/*
 * Presses an image button, drags the mouse off it and releases there: the pressed look ends once
 * the mouse is outside, yet the parent dialog still receives the command.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>

#include "controls/TUIDirectionCtrl.h"
#include "platform/ui/TUIImageList.h"
#include "shell/TUIImageButton.h"
#include "support/ControlTestSupport.h"

TEST(TUIImageButton, ReleaseOutsideStillSendsTheCommand)
{
    TestApp();
    RecordingDialog parent;
    TUIImageList images;
    ASSERT_TRUE(images.Create(TUIDirectionCtrl::DrawArrowStrip(true), 16, 16, RGB(255, 0, 255)));
    auto* button = new TUIImageButton;
    button->Create("", RECT{0, 0, 22, 22}, &parent, 1202);
    button->SetImageList(&images);
    button->SetImageIndex(2);
    parent.show();
    SendMouse(button, QEvent::MouseButtonPress, {10, 10});
    EXPECT_TRUE(button->IsPressedLook());
    GrabToTmp(button, "image-button-pressed");
    SendMouse(button, QEvent::MouseMove, {60, 60});
    EXPECT_FALSE(button->IsPressedLook());
    SendMouse(button, QEvent::MouseButtonRelease, {60, 60});
    // Exactly one entry, with the id given to Create(), though (60, 60) is beyond the 22 x 22
    // button.
    EXPECT_EQ(parent.Commands(), (std::vector<std::pair<int, int>>{{1202, 0}}));
    GrabToTmp(button, "image-button");
}

