// What a print job gives and says: PDF pages that keep the picture's pixels,
// where a direct job went, the page count in the print dialog, and the
// tile overlap that is refused or kept as stored.
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QWidget>

#include "ShellFixture.h"
#include "Libraries/General/Units.h"
#include "document/KPrintInfo.h"
#include "interchange/ui/KPrintDialog.h"
#include "interchange/ui/PrintLayoutPage.h"
#include "shell/CrestollView.h"
#include "shell/CrestollViewPrint.h"
#include "controls/EditUnit.h"
#include "controls/KSpinButton.h"

namespace {

class PrintJobOutputTest : public ShellTest {
protected:
    CCrestollView* OpenView(const QImage& picture)
    {
        m_doc = std::make_unique<CCrestollDoc>();
        EXPECT_TRUE(m_doc->OnOpenDocument(WritePicture(picture).toUtf8().constData()));
        m_parent = std::make_unique<QWidget>();
        auto* view = new CCrestollView(m_parent.get());
        m_doc->AddView(view);
        view->OnCreate();
        view->OnInitialUpdate();
        return view;
    }
    void TearDown() override
    {
        CKPrintDialog::SetRunner({});
        CKPrintInfo::ResetSharedSwitches();
        ResetUnitsForTests();
        m_parent.reset();
        m_doc.reset();
        ShellTest::TearDown();
    }
    // Prints to a PDF file through the dialog at the given resolution.
    void PrintToPdf(CCrestollView* view, const QString& pdf, int dpi)
    {
        CKPrintDialog::SetRunner([&](CKPrintDialog& dialog) {
            dialog.PrinterBox()->setCurrentIndex(dialog.PrinterBox()->count() - 1);
            dialog.FileEdit()->setText(pdf);
            dialog.GetPrinter()->setResolution(dpi);
            dialog.GetPrinter()->setPageSize(QPageSize(QPageSize::A4));
            dialog.OkButton()->click();
            return dialog.result();
        });
        view->OnFilePrint();
    }

    std::unique_ptr<CCrestollDoc> m_doc;
    std::unique_ptr<QWidget> m_parent;
};

// Sharp one-pixel stripes are where JPEG shows its damage.
QImage Stripes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, (x + y / 4) % 2 ? 0xFFFF0000 : 0xFF00FF00);
    return image;
}

}  // namespace

TEST_F(PrintJobOutputTest, PdfPagesKeepThePicturesPixelsLosslessly)
{
    CCrestollView* view = OpenView(Stripes(120, 80));
    const QString pdf = m_dir.path() + "/stripes.pdf";
    PrintToPdf(view, pdf, 96);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("/Subtype /Image")) << "no picture in the PDF";
    EXPECT_FALSE(bytes.contains("/DCTDecode")) << "the picture was stored as JPEG";
    EXPECT_EQ(LastPrintDestination(), "the PDF file " + pdf.toStdString());
}

TEST_F(PrintJobOutputTest, DirectJobSaysWhereItWent)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "a printer is installed: a direct job would go to it";
    // With no printer the job goes to print.pdf in the home folder.
    const QByteArray home = qgetenv("HOME");
    setenv("HOME", m_dir.path().toUtf8().constData(), 1);
    CCrestollView* view = OpenView(Stripes(40, 30));
    view->OnFilePrintDirect();
    setenv("HOME", home.constData(), 1);
    const std::string pdf = (m_dir.path() + "/print.pdf").toStdString();
    EXPECT_EQ(LastPrintDestination(), "the PDF file " + pdf);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(pdf)));

    // A job the user cancels went nowhere.
    CKPrintDialog::SetRunner([](CKPrintDialog&) { return int(QDialog::Rejected); });
    view->OnFilePrint();
    EXPECT_EQ(LastPrintDestination(), "");
}

TEST_F(PrintJobOutputTest, DialogShowsThePageCountAndJobRefusesAnOverlapAsLargeAsThePaper)
{
    // At 400% an A4 sheet holds about 198 x 280 pixels of a 96 dpi picture:
    // a 300 x 200 picture takes two tiles across.
    CPreferences* prefs = GetPreferences();
    prefs->SetPrintZoom(400);
    prefs->SetPrintToFit(false);
    prefs->SetPrintTile(true);
    CCrestollView* view = OpenView(Stripes(300, 200));
    QString shown;
    CKPrintDialog::SetRunner([&](CKPrintDialog& dialog) {
        dialog.PrinterBox()->setCurrentIndex(dialog.PrinterBox()->count() - 1);
        dialog.FileEdit()->setText(m_dir.path() + "/count.pdf");
        shown = dialog.PageCountLabel()->text();
        return int(QDialog::Rejected);
    });
    view->OnFilePrint();
    EXPECT_EQ(shown, "2 pages");

    // An overlap as large as the paper: the dialog says so, and printing
    // stops with a message instead of sending thousands of pages.
    prefs->SetPrintTileOverlap(780, 780);
    view->OnFilePrint();
    EXPECT_EQ(shown, "The tile overlap is too large for the paper");
    m_messages.clear();
    CKPrintDialog::SetRunner([&](CKPrintDialog& dialog) {
        dialog.PrinterBox()->setCurrentIndex(dialog.PrinterBox()->count() - 1);
        dialog.FileEdit()->setText(m_dir.path() + "/refused.pdf");
        dialog.OkButton()->click();
        return dialog.result();
    });
    view->OnFilePrint();
    EXPECT_EQ(m_messages, std::vector<std::string>{kOverlapTooLargeMessage});
    EXPECT_FALSE(QFile::exists(m_dir.path() + "/refused.pdf"));
    EXPECT_EQ(LastPrintDestination(), "");
}

// A landscape picture on portrait paper, tiled: the job offers to turn the
// paper, so the dialog gives the count for either answer, and the PDF holds
// as many pages as it said for the answer given.
TEST_F(PrintJobOutputTest, DialogCountsThePagesForEitherAnswerToTurningThePaper)
{
    CPreferences* prefs = GetPreferences();
    prefs->SetPrintZoom(400);
    prefs->SetPrintToFit(false);
    prefs->SetPrintTile(true);
    CCrestollView* view = OpenView(Stripes(500, 180));
    const QRegularExpression pageObject(R"(/Type\s*/Page[^s])");
    const QRegularExpression counts(R"(^(\d+) pages?(?: \((\d+) pages? with the paper turned\))?$)");
    int offered = 0;
    for (const int overlap : {0, 20, 60}) {
        SCOPED_TRACE(overlap);
        prefs->SetPrintTileOverlap(overlap, overlap);
        for (const int answer : {IDYES, IDNO}) {
            SetMessageBoxHandler([answer](const CString&, UINT, UINT) { return answer; });
            const QString pdf = m_dir.path() + QString("/turn-%1-%2.pdf").arg(overlap).arg(answer);
            QString shown;
            CKPrintDialog::SetRunner([&](CKPrintDialog& dialog) {
                dialog.PrinterBox()->setCurrentIndex(dialog.PrinterBox()->count() - 1);
                dialog.FileEdit()->setText(pdf);
                dialog.GetPrinter()->setResolution(96);
                dialog.GetPrinter()->setPageSize(QPageSize(QPageSize::A4));
                dialog.GetPrinter()->setPageOrientation(QPageLayout::Portrait);
                dialog.UpdatePageCount();
                shown = dialog.PageCountLabel()->text();
                dialog.OkButton()->click();
                return dialog.result();
            });
            view->OnFilePrint();
            const QRegularExpressionMatch said = counts.match(shown);
            ASSERT_TRUE(said.hasMatch()) << shown.toStdString();
            QFile file(pdf);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const qsizetype printed = QString::fromLatin1(file.readAll()).count(pageObject);
            const bool turned = !said.captured(2).isEmpty();
            offered += turned ? 1 : 0;
            EXPECT_EQ(printed, said.captured(answer == IDYES && turned ? 2 : 1).toInt()) << shown.toStdString();
        }
    }
    EXPECT_GT(offered, 0);
}

// The overlap edit shows centimetres with two decimals; OK without a change
// must not store the rounded value.
TEST_F(PrintJobOutputTest, LayoutPageKeepsAnOverlapTheUserDidNotChange)
{
    SetBaseResolution(1440);
    SetDefaultUnit(kUnitCentimeters);
    CKPrintInfo settings;
    CPrintInfo info;
    info.m_lpUserData = &settings;
    settings.m_bTile = TRUE;
    for (int stored : {30, 100, 37, 1441}) {
        SCOPED_TRACE(stored);
        settings.m_nOverlapX = settings.m_nOverlapY = stored;
        CPrintLayoutPage page(&settings, &info);
        page.InitDialog();
        ASSERT_TRUE(page.UpdateData(TRUE));
        EXPECT_EQ(settings.m_nOverlapX, stored);
        EXPECT_EQ(settings.m_nOverlapY, stored);
    }
    // A value the user types is taken as the edit reads it.
    CPrintLayoutPage page(&settings, &info);
    page.InitDialog();
    page.GetOverlapEdit()->setText("1 cm");
    ASSERT_TRUE(page.UpdateData(TRUE));
    EXPECT_NEAR(settings.m_nOverlapX, 567, 1);
}

TEST_F(PrintJobOutputTest, LayoutPageRefusesAnOverlapLeavingUnderATenthOfThePage)
{
    CCrestollDoc doc;
    doc.SetSize(300, 200);
    CKPrintInfo settings;
    settings.m_pDoc = &doc;
    settings.m_bTile = TRUE;
    CPrintInfo info;
    info.m_lpUserData = &settings;
    // An A4 sheet fully printable at the document's resolution: one device
    // pixel per document pixel.
    const int r = doc.GetResolution();
    PrinterDescription printer;
    printer.dpiX = printer.dpiY = r;
    printer.printableWidth = PaperSizeTwips(9).cx * r / 1440;
    printer.printableHeight = PaperSizeTwips(9).cy * r / 1440;
    printer.paperCode = 9;
    CPrintLayoutPage page(&settings, &info);
    page.InitDialog();
    page.GetPane()->SetPrinter(printer);
    const int width = printer.printableWidth;
    for (const auto& [overlap, accepted] :
         {std::pair{width * 85 / 100, true}, std::pair{width * 95 / 100, false}, std::pair{14400, false}}) {
        SCOPED_TRACE(overlap);
        page.GetOverlapEdit()->SetValue(overlap);
        m_messages.clear();
        EXPECT_EQ(bool(page.UpdateData(TRUE)), accepted);
        EXPECT_EQ(m_messages.size(), accepted ? 0u : 1u);
    }
}
