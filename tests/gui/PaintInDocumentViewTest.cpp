// The paintbrush driven through the document view: the view's zoom maps the
// pointer onto the picture, and the shared feedback DC and timers are the
// view's own.
#include <QMouseEvent>

#include "GuiTestApp.h"
#include "ToolTestSupport.h"
#include "shell/CrestollView.h"
#include "tools/AirbrushMt.h"
#include "tools/PaintbrushMt.h"

namespace {

TEST_F(ToolFixture, PaintbrushPaintsThroughTheDocumentViewAtItsZoom)
{
    TestApp();
    CLayer* layer = AddLayer(true, 0);
    auto docView = std::make_unique<CCrestollView>();
    doc->AddView(docView.get());
    docView->resize(400, 300);
    docView->OnCreate();
    docView->SetImageRect(doc->GetCanvasRect());
    docView->SetZoom(2, 1);
    AppKey().WriteDword("Preferences\\Paintbrush", "Index", 3);
    auto* brush = Install(std::make_unique<CPaintbrushMt>());
    GetPreferences()->LoadAll();
    manager->ActivateView(TRUE, docView.get(), nullptr);
    ASSERT_NE(GetToolViewSite(docView.get()), nullptr);

    // Image point (20, 30) is where the view shows it.
    const CPoint client = docView->GetImageToScreen().MapPoint(20, 30);
    manager->OnLButtonDown(1, client.x, client.y);
    manager->OnLButtonUp(0, client.x, client.y);
    EXPECT_FALSE(brush->IsDragging());
    EXPECT_EQ(Alpha(layer, 20, 30), 255);
    EXPECT_EQ(Alpha(layer, 40, 30), 0);
    EXPECT_EQ(docView->GetClientDCUseCount(), 0);

    manager->ForgetView(docView.get());
    docView.reset();
}

}  // namespace

namespace {

TEST_F(ToolFixture, ALostGrabEndsTheStrokeInTheDocumentView)
{
    TestApp();
    CLayer* layer = AddLayer(true, 0);
    auto docView = std::make_unique<CCrestollView>();
    doc->AddView(docView.get());
    docView->resize(300, 200);
    docView->OnCreate();
    docView->SetImageRect(doc->GetCanvasRect());
    docView->show();
    auto* brush = Install(std::make_unique<CPaintbrushMt>());
    GetPreferences()->LoadAll();
    manager->ActivateView(TRUE, docView.get(), nullptr);

    const CPoint client = docView->GetImageToScreen().MapPoint(20, 20);
    manager->OnLButtonDown(1, client.x, client.y);
    ASSERT_TRUE(brush->IsDragging());
    ASSERT_EQ(QWidget::mouseGrabber(), docView->viewport());
    // The release went to another window: the next move has no button down.
    const QPointF at(client.x + 5, client.y);
    QMouseEvent move(QEvent::MouseMove, at, docView->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(docView->viewport(), &move);
    EXPECT_FALSE(brush->IsDragging());
    EXPECT_EQ(doc->GetWorkLayer(), nullptr);
    EXPECT_GT(Alpha(layer, 20, 20), 0);
    EXPECT_NE(QWidget::mouseGrabber(), docView->viewport());

    manager->ForgetView(docView.get());
    docView.reset();
}

}  // namespace
