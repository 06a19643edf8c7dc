// A long effect stopped by the user: Escape pressed while the Gaussian
// blur runs from the Effects menu leaves the layer's bytes and the undo
// list as they were; Escape during a slow preview stops only the preview,
// the dialog stays and previews again; its Cancel button stops the preview
// and closes the dialog. The status bar's Cancel shows during a run and
// stops it; other clicks and keys are dropped until the run ends.
#include <gtest/gtest.h>

#include "support/ControlTestSupport.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QWindow>

#include "GuiTestApp.h"
#include "ToolTestSupport.h"
#include "commands/ImageCt.h"
#include "document/UndoStack.h"
#include "effects/core/ImageKernelEffects.h"
#include "effects/ui/CommonFilterDialog.h"
#include "effects/ui/EffectRunGuard.h"
#include "effects/ui/FilterDialog.h"
#include "platform/framework/MessageBox.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/TUIMDIFrameWnd.h"
#include "controls/MainWnd.h"
#include "shell/PaintStatusBar.h"

namespace {

// Large enough, with the radius below, for the blur to run well past the
// first look at the events on any machine.
constexpr int kSide = 1600;
constexpr int kSlowRadius = 250;

void PostEscape(QWidget* to)
{
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
}

void PostClick(QWidget* button)
{
    const QPointF at(button->width() / 2.0, button->height() / 2.0);
    const QPointF global = button->mapToGlobal(at);
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
}

class EffectCancelGuiTest : public ToolFixture {
protected:
    void SetUp() override
    {
        TestApp();
        ToolFixture::SetUp();
        doc->SetSize(kSide, kSide);
        auto big = std::make_unique<CLayer>();
        ASSERT_TRUE(big->CreateBitmap(kSide, kSide, false));
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                Pixel(big.get(), x, y) = 0xFF000000u | uint32_t(x * 31 + y * 17) * 0x010101u % 0xFFFFFFu;
        layer = doc->AddLayer(std::move(big));
        doc->SelectLayer(doc->GetLayerIndex(layer));
        manager->ActivateView(TRUE, &view, nullptr);
        before = Pixels(layer);
    }
    void TearDown() override
    {
        CImageCt::SetDialogRunner(nullptr);
        ToolFixture::TearDown();
    }

    static ImageGaussianFilter* Blur(CCommonFilterDialog& host)
    {
        return dynamic_cast<ImageGaussianFilter*>(host.GetFilter());
    }

    CLayer* layer = nullptr;
    std::vector<uint32_t> before;
};

TEST_F(EffectCancelGuiTest, EscapeDuringTheBlurFromTheEffectsMenuKeepsLayerAndUndo)
{
    const int undoBefore = doc->GetUndoStack()->GetUndoCount();
    bool ran = false;
    CImageCt::SetDialogRunner([&](CDialog& dlg) -> INT_PTR {
        dlg.InitDialog();
        auto& host = dynamic_cast<CCommonFilterDialog&>(dlg);
        Blur(host)->m_nRadius = kSlowRadius;
        // The key waits in the queue until the running blur takes its
        // events, as one pressed during the run does.
        PostEscape(&host);
        host.OnOK();
        ran = true;
        return host.result();
    });
    CImageCt ct(nullptr);
    EXPECT_TRUE(ct.DispatchCmdMsg(ID_EFFECT_GAUSSIAN, CN_COMMAND, nullptr, nullptr));
    ASSERT_TRUE(ran);
    EXPECT_EQ(doc->GetUndoStack()->GetUndoCount(), undoBefore);
    EXPECT_TRUE(Pixels(layer) == before) << "the stopped blur changed the layer";

    // Without the key the same command blurs, as one undo step.
    CImageCt::SetDialogRunner([&](CDialog& dlg) -> INT_PTR {
        dlg.InitDialog();
        auto& host = dynamic_cast<CCommonFilterDialog&>(dlg);
        Blur(host)->m_nRadius = 2;
        host.OnOK();
        return host.result();
    });
    EXPECT_TRUE(ct.DispatchCmdMsg(ID_EFFECT_GAUSSIAN, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(doc->GetUndoStack()->GetUndoCount(), undoBefore + 1);
    EXPECT_FALSE(Pixels(layer) == before);
}

TEST_F(EffectCancelGuiTest, EscapeDuringAPreviewStopsItAndTheDialogGoesOn)
{
    CCommonFilterDialog host;
    host.SetDocument(doc.get());
    host.SetPane(CImageCt::CreateEffectPane(ID_EFFECT_GAUSSIAN));
    host.InitDialog();
    CImagePreviewWnd* preview = host.GetPreviewWindow();
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(host.GetResultLayer(), nullptr);
    // Zoomed out, the preview covers the whole picture: a slow run.
    preview->SetZoom(0.125f);
    Blur(host)->m_nRadius = kSlowRadius;
    host.setResult(-1);
    PostEscape(&host);
    host.OnParametersChanged();
    EXPECT_EQ(host.GetResultLayer(), nullptr) << "a stopped preview shows the picture unprocessed";
    EXPECT_EQ(host.result(), -1) << "Escape during the preview ended the dialog";
    EXPECT_TRUE(Pixels(layer) == before);

    // The dialog goes on: a quick preview shows a result, and OK applies.
    Blur(host)->m_nRadius = 2;
    host.OnParametersChanged();
    EXPECT_NE(host.GetResultLayer(), nullptr);
    host.OnOK();
    EXPECT_EQ(host.result(), IDOK);
    EXPECT_FALSE(Pixels(layer) == before);
}

TEST_F(EffectCancelGuiTest, CancelButtonDuringAPreviewStopsItAndClosesTheDialog)
{
    CCommonFilterDialog host;
    host.SetDocument(doc.get());
    host.SetPane(CImageCt::CreateEffectPane(ID_EFFECT_GAUSSIAN));
    host.InitDialog();
    host.GetPreviewWindow()->SetZoom(0.125f);
    Blur(host)->m_nRadius = kSlowRadius;
    auto* cancel = qobject_cast<QPushButton*>(host.GetDlgItem(IDCANCEL));
    ASSERT_NE(cancel, nullptr);
    host.setResult(-1);
    PostClick(cancel);
    host.OnParametersChanged();
    EXPECT_EQ(host.result(), IDCANCEL);
    EXPECT_TRUE(Pixels(layer) == before);
}

TEST_F(EffectCancelGuiTest, OtherInputIsDroppedWhileAnEffectRuns)
{
    QPushButton other;
    other.show();
    int clicks = 0;
    QObject::connect(&other, &QPushButton::clicked, [&] { ++clicks; });
    {
        CEffectRunGuard guard;
        PostWindowClick(&other);
        QCoreApplication::postEvent(&other, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier));
        // Long enough for the first look at the events.
        while (guard.GetPumpCount() == 0)
            OperationCancelPoint();
        EXPECT_FALSE(guard.IsCancelled());
    }
    EXPECT_EQ(clicks, 0);
}

TEST_F(EffectCancelGuiTest, TheStatusBarCancelShowsDuringARunAndStopsIt)
{
    TUIMDIFrameWnd frame;
    auto* bar = new CPaintStatusBar;
    ASSERT_TRUE(bar->Create(&frame));
    AfxSetMainWnd(&frame);
    frame.show();
    {
        CEffectRunGuard guard(CEffectRunGuard::kStatusBarCancel);
        EXPECT_EQ(bar->GetCancelButton(), nullptr) << "no button for a run too short to be stopped";
        while (guard.GetPumpCount() == 0)
            OperationCancelPoint();
        QPushButton* cancel = bar->GetCancelButton();
        ASSERT_NE(cancel, nullptr);
        EXPECT_FALSE(cancel->isHidden());
        PostWindowClick(cancel);
        while (guard.GetPumpCount() < 2)
            OperationCancelPoint();
        EXPECT_TRUE(guard.IsCancelled());
    }
    EXPECT_TRUE(bar->GetCancelButton()->isHidden());
    AfxSetMainWnd(nullptr);
}

}  // namespace
