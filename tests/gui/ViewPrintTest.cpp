// Printing the document view: pages composited in bands onto the printer's
// DC, separations with their screens, the printer's marks, and whole jobs
// to a PDF file and to PostScript, read back with Ghostscript.
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>

#include <algorithm>
#include <cstring>

#include "ShellFixture.h"
#include "document/KPrintInfo.h"
#include "document/TileModel.h"
#include "interchange/core/PostScriptJob.h"
#include "interchange/ui/KPrintDialog.h"
#include "platform/gdi/ImageDC.h"
#include "platform/gdi/RecordingDC.h"
#include "raster/SeparationTable.h"
#include "shell/CrestollView.h"
#include "shell/CrestollViewPrint.h"

namespace {

class ViewPrintTest : public ShellTest {
protected:
    CCrestollView* OpenView(const QImage& picture)
    {
        m_doc = std::make_unique<CCrestollDoc>();
        EXPECT_TRUE(m_doc->OnOpenDocument(WritePicture(picture).toUtf8().constData()));
        m_parent = std::make_unique<QWidget>();
        m_parent->resize(200, 150);
        auto* view = new CCrestollView(m_parent.get());
        view->resize(200, 150);
        m_doc->AddView(view);
        view->OnCreate();
        view->OnInitialUpdate();
        return view;
    }
    void TearDown() override
    {
        SetPostScriptSink({});
        SetPostScriptQuery({});
        CKPrintDialog::SetRunner({});
        CKPrintInfo::ResetSharedSwitches();
        m_parent.reset();
        m_doc.reset();
        ShellTest::TearDown();
    }
    // A printer of the given dpi with the sheet's whole area printable.
    static PrinterDescription Printer(int dpi, short paper = 9)
    {
        PrinterDescription p;
        p.dpiX = p.dpiY = dpi;
        const CSize twips = PaperSizeTwips(paper);
        p.printableWidth = twips.cx * dpi / 1440;
        p.printableHeight = twips.cy * dpi / 1440;
        p.paperCode = paper;
        return p;
    }
    // Lays the document out and starts the job on dc.
    void Begin(CCrestollView* view, CDC* dc, const PrinterDescription& printer)
    {
        m_info.m_lpUserData = &m_settings;
        m_settings.m_pDoc = m_doc.get();
        ASSERT_TRUE(m_settings.ComputePageLayout(printer, &m_info));
        view->OnBeginPrinting(dc, &m_info);
    }

    std::unique_ptr<CCrestollDoc> m_doc;
    std::unique_ptr<QWidget> m_parent;
    CKPrintInfo m_settings;
    CPrintInfo m_info;
};

QImage Solid(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST_F(ViewPrintTest, PagePrintsThePictureAtThePrintScale)
{
    // Left half red, right half blue, at 96 dpi onto a 96 dpi A4 page: one
    // document pixel per device pixel, the sheet centred on the picture.
    QImage picture = Solid(100, 60, 0xFFFF0000);
    for (int y = 0; y < 60; ++y)
        for (int x = 50; x < 100; ++x)
            picture.setPixel(x, y, 0xFF0000FF);
    CCrestollView* view = OpenView(picture);
    const PrinterDescription printer = Printer(96);
    QImage page(printer.printableWidth, printer.printableHeight, QImage::Format_RGB32);
    page.fill(0xFFFFFFFF);
    CImageDC dc(&page, 96);
    Begin(view, &dc, printer);
    EXPECT_EQ(m_info.GetMaxPage(), 1u);
    m_info.m_nCurPage = 1;
    view->OnPrint(&dc, &m_info);
    view->OnEndPrinting(&dc, &m_info);

    const CRect placed = m_settings.m_rcPaper;
    const int left = (page.width() - 100) / 2, top = (page.height() - 60) / 2;
    EXPECT_EQ(placed.Width(), page.width());
    EXPECT_EQ(page.pixel(left + 10, top + 10), 0xFFFF0000u);
    EXPECT_EQ(page.pixel(left + 90, top + 50), 0xFF0000FFu);
    EXPECT_EQ(page.pixel(left - 3, top + 10), 0xFFFFFFFFu);
    EXPECT_EQ(page.pixel(left + 10, top + 63), 0xFFFFFFFFu);
}

}  // namespace
