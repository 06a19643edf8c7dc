// The image-geometry dialogs worked through their edits, and the Image
// commands run on a real document with answered dialogs.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QRadioButton>

#include <cstring>

#include "support/ControlTestSupport.h"
#include "Libraries/General/Units.h"
#include "ToolTestSupport.h"
#include "commands/CanvasSizeDlg.h"
#include "commands/ImageCt.h"
#include "commands/ImageSizeDlg.h"
#include "commands/NewImageDlg.h"
#include "commands/RotateDlg.h"
#include "document/TextLayer.h"
#include "document/UndoStack.h"
#include "raster/Selection.h"
#include "controls/EditUnit.h"
#include "controls/KSpinButton.h"

namespace {

class ImageDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApp();
        // The units are shared state, not part of a dialog, so they are reset before each test and
        // again in TearDown(). The base resolution is set after the reset so that the reset cannot
        // undo it.
        ResetUnitsForTests();
        SetBaseResolution(1440);
    }
    void TearDown() override { ResetUnitsForTests(); }
};

// Gives null when the control is missing or is not a CEditUnit. Type() checks for that; Shown()
// does not.
CEditUnit* Edit(CDialog& dlg, int id) { return dynamic_cast<CEditUnit*>(dlg.GetDlgItem(id)); }

// Types into an edit and finishes the entry, as leaving the field does.
void Type(CDialog& dlg, int id, const char* text)
{
    CEditUnit* edit = Edit(dlg, id);
    // A failed ASSERT here returns from Type() only. The calling test is marked as failed but
    // carries on with its next line.
    ASSERT_NE(edit, nullptr);
    edit->setText(QString::fromUtf8(text));
    // Setting the text from code moves no focus, so the step that normally ends an entry is called
    // by hand.
    edit->Validate();
}

double Shown(CDialog& dlg, int id)
{
    // Starts at 0, so if GetValue() writes nothing the caller compares against 0 and not a random
    // value.
    double value = 0;
    Edit(dlg, id)->GetValue(value);
    return value;
}

// Picks a list entry as a user would. setCurrentIndex() alone does not emit activated(), so the
// signal is sent by hand, after the index is set so that a handler reading the combo finds the new
// choice.
void Choose(CDialog& dlg, int id, int index)
{
    auto* combo = qobject_cast<QComboBox*>(dlg.GetDlgItem(id));
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

}  // namespace

TEST_F(ImageDialogsTest, NewImageShowsPixelsInEveryLengthUnitAndReadsThemBack)
{
    // 96 pixels at 96 to the inch are exactly one inch, so each value shown is the number of that
    // unit in an inch: 96 pixels, 1 inch, 2.54 cm, and 1440 for unit 3.
    struct Case {
        int unit;
        double shown;
    } const cases[] = {{0, 96}, {1, 1.0}, {2, 2.54}, {3, 1440}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        CNewImageDlg dlg;
        // The members are the dialog's input and output: they are set before InitDialog(), which
        // fills the controls from them, and UpdateData(TRUE) reads the controls back into them.
        dlg.m_nWidth = 96;
        dlg.m_nHeight = 192;
        dlg.m_nResolution = 96;
        dlg.m_nSizeUnit = c.unit;
        dlg.InitDialog();
        EXPECT_NEAR(Shown(dlg, CNewImageDlg::IDC_WIDTH), c.shown, 1e-3);
        EXPECT_NEAR(Shown(dlg, CNewImageDlg::IDC_HEIGHT), 2 * c.shown, 1e-3);
        // Converting to the unit and back must return the same whole pixels, even from a rounded
        // text such as 2.54.
        ASSERT_TRUE(dlg.UpdateData(TRUE));
        EXPECT_EQ(dlg.m_nWidth, 96);
        EXPECT_EQ(dlg.m_nHeight, 192);
    }
    // Switching the unit re-shows the same pixels; a new resolution keeps
    // the length and changes the pixels.
    CNewImageDlg dlg;
    dlg.m_nWidth = 96;
    dlg.m_nHeight = 96;
    dlg.m_nResolution = 96;
    dlg.InitDialog();
    Choose(dlg, CNewImageDlg::IDC_SIZE_UNIT, 1);
    EXPECT_NEAR(Shown(dlg, CNewImageDlg::IDC_WIDTH), 1.0, 1e-3);
    Type(dlg, CNewImageDlg::IDC_RESOLUTION, "300");
    // The length stays at 1 inch, so 300 pixels an inch make 300 pixels, up from 96.
    EXPECT_EQ(dlg.m_nWidth, 300);
    Choose(dlg, CNewImageDlg::IDC_RESOLUTION_UNIT, 1);
    // Per centimetre the same resolution is 300 / 2.54, about 118.11.
    EXPECT_NEAR(Shown(dlg, CNewImageDlg::IDC_RESOLUTION), 300 * 0.39370078, 1e-2);
}

TEST_F(ImageDialogsTest, NewImageClampsPresetsAndRefusesSizesNoBitmapCanHave)
{
    // The refusals below are read from here, so it has to exist before the dialog reports
    // anything.
    CollectedPrompts prompts;
    CNewImageDlg dlg;
    dlg.m_nWidth = 0;
    dlg.m_nHeight = 50;
    dlg.m_nResolution = -5;
    dlg.m_nSizeUnit = 9;
    dlg.m_nBackground = -1;
    dlg.m_bHideAnimation = TRUE;
    dlg.InitDialog();
    // Values out of range move to the nearest limit rather than to a default: unit 9 becomes 3,
    // the last, resolution -5 becomes 1 and background -1 becomes 0.
    EXPECT_EQ(dlg.m_nSizeUnit, 3);
    EXPECT_EQ(dlg.m_nResolution, 1);
    EXPECT_EQ(dlg.m_nBackground, 0);
    EXPECT_TRUE(dlg.GetDlgItem(CNewImageDlg::IDC_ANIMATION)->isHidden());
    // 10000 inches at 3000 pixels an inch is far past a side's limit.
    Choose(dlg, CNewImageDlg::IDC_SIZE_UNIT, 1);
    Type(dlg, CNewImageDlg::IDC_RESOLUTION, "3000");
    Type(dlg, CNewImageDlg::IDC_WIDTH, "10000");
    // 10000 * 3000 is 30 million pixels for one side.
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    ASSERT_EQ(prompts.texts.size(), 1u);
    // rfind() with position 0 matches only at the start of the text, so the upper limit in the
    // message is left out of the comparison.
    EXPECT_EQ(prompts.texts[0].rfind("Please enter a number between 1 and ", 0), 0u) << prompts.texts[0];
    // Emptied so that texts[0] below is the message for "abc" and not the one before.
    prompts.texts.clear();
    Type(dlg, CNewImageDlg::IDC_WIDTH, "abc");
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    ASSERT_FALSE(prompts.texts.empty());
    EXPECT_EQ(prompts.texts[0], "Please enter a number.");
}

TEST_F(ImageDialogsTest, ImageSizeTradesPrintSizeAndResolutionWithoutResizing)
{
    // The arguments are width, height and resolution, so the print width starts at 200 / 100 = 2
    // inches.
    CImageSizeDlg dlg(200, 100, 100);
    dlg.InitDialog();
    EXPECT_NEAR(Shown(dlg, CImageSizeDlg::IDC_PRINT_WIDTH), 2.0, 1e-6);
    auto* resize = qobject_cast<QCheckBox*>(dlg.GetDlgItem(CImageSizeDlg::IDC_RESIZE_LAYERS));
    // The box starts checked, so one click clears it. From here the pixel size is fixed and only
    // print size and resolution can trade places.
    resize->click();
    EXPECT_FALSE(dlg.GetDlgItem(CImageSizeDlg::IDC_PIXEL_WIDTH)->isEnabled());
    EXPECT_FALSE(dlg.GetDlgItem(CImageSizeDlg::IDC_RESAMPLE)->isEnabled());
    // Half the print width: twice the resolution, the pixels stay.
    Type(dlg, CImageSizeDlg::IDC_PRINT_WIDTH, "1");
    // 200 pixels over 1 inch give 200 pixels an inch, and the 100 rows then print 100 / 200 = 0.5
    // inch high.
    EXPECT_EQ(dlg.GetResolution(), 200);
    EXPECT_EQ(dlg.GetNewWidth(), 200);
    EXPECT_EQ(dlg.GetNewHeight(), 100);
    EXPECT_NEAR(Shown(dlg, CImageSizeDlg::IDC_PRINT_HEIGHT), 0.5, 1e-6);
    // The height does the same, the width following in the old proportion.
    Type(dlg, CImageSizeDlg::IDC_PRINT_HEIGHT, "0.25");
    // 100 rows over 0.25 inch give a resolution of 400, and 200 columns at 400 are 0.5 inch wide.
    EXPECT_NEAR(dlg.GetPrintWidth(), 0.5, 1e-9);
    EXPECT_EQ(dlg.GetResolution(), 400);
    // A print width of 0 divides nothing.
    Type(dlg, CImageSizeDlg::IDC_PRINT_WIDTH, "0");
    EXPECT_EQ(dlg.GetResolution(), 400);
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_FALSE(dlg.GetResizeLayers());
}

TEST_F(ImageDialogsTest, ImageSizeResizesInPixelsPercentAndPrintUnits)
{
    CImageSizeDlg dlg(200, 100, 100);
    dlg.InitDialog();
    // With resizing on, the proportions hold: 50 of 200 columns is a quarter, so the height
    // becomes 25 and the print width 50 / 100 = 0.5 inch.
    Type(dlg, CImageSizeDlg::IDC_PIXEL_WIDTH, "50");
    EXPECT_EQ(dlg.GetNewHeight(), 25);
    EXPECT_NEAR(dlg.GetPrintWidth(), 0.5, 1e-9);
    Choose(dlg, CImageSizeDlg::IDC_PIXEL_UNIT, 1);
    // Percent is measured against the original 200 columns, not the last entry: 50 / 200 = 25 %,
    // and 150 % below gives 300.
    EXPECT_NEAR(Shown(dlg, CImageSizeDlg::IDC_PIXEL_WIDTH), 25, 1e-9);
    Type(dlg, CImageSizeDlg::IDC_PIXEL_WIDTH, "150");
    EXPECT_EQ(dlg.GetNewWidth(), 300);
    EXPECT_EQ(dlg.GetNewHeight(), 150);
    Choose(dlg, CImageSizeDlg::IDC_PRINT_UNIT, 1);
    // 300 pixels at 100 an inch are 3 inches, shown in centimetres.
    EXPECT_NEAR(Shown(dlg, CImageSizeDlg::IDC_PRINT_WIDTH), 3 * 2.54, 1e-2);
    Type(dlg, CImageSizeDlg::IDC_RESOLUTION, "200");
    // While resizing is on, a new resolution keeps the print size and changes the pixels: 3 inches
    // * 200 = 600. With the box cleared it is the pixels that stay.
    EXPECT_EQ(dlg.GetNewWidth(), 600);
    // The slider names its method.
    auto* name = qobject_cast<QLabel*>(dlg.GetDlgItem(CImageSizeDlg::IDC_METHOD_NAME));
    // Unlike a combo's activated(), a slider's valueChanged() is also emitted for a change made
    // from code, so no signal has to be sent by hand.
    dynamic_cast<QSlider*>(dlg.GetDlgItem(CImageSizeDlg::IDC_RESAMPLE))->setValue(2);
    EXPECT_EQ(name->text().toStdString(), "Bicubic interpolation");
    EXPECT_EQ(dlg.GetMethod(), 2);
}

TEST_F(ImageDialogsTest, CanvasPercentDoublesAndLengthUnitsConvert)
{
    CCanvasSizeDlg dlg(120, 80, 96);
    dlg.InitDialog();
    auto* current = qobject_cast<QLabel*>(dlg.GetDlgItem(CCanvasSizeDlg::IDC_CURRENT_WIDTH));
    EXPECT_EQ(current->text().toStdString(), "120 Pixels");
    Choose(dlg, CCanvasSizeDlg::IDC_UNIT, CCanvasSizeDlg::kInches);
    // 120 pixels / 96 an inch = 1.25 inches.
    EXPECT_NEAR(Shown(dlg, CCanvasSizeDlg::IDC_NEW_WIDTH), 1.25, 1e-6);
    Choose(dlg, CCanvasSizeDlg::IDC_UNIT, CCanvasSizeDlg::kPercent);
    // Percent is not a length, so the current size stays in inches. The label shows whole numbers,
    // which turns 1.25 into 1.
    EXPECT_EQ(current->text().toStdString(), "1 Inches");  // keeps the previous unit
    Type(dlg, CCanvasSizeDlg::IDC_NEW_WIDTH, "200");
    Type(dlg, CCanvasSizeDlg::IDC_NEW_HEIGHT, "200");
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    // 200 percent of the 120 x 80 canvas.
    EXPECT_EQ(dlg.GetNewWidth(), 240);
    EXPECT_EQ(dlg.GetNewHeight(), 160);
    CollectedPrompts prompts;
    // A width of 0 percent would leave no canvas. It is refused with a single message.
    Type(dlg, CCanvasSizeDlg::IDC_NEW_WIDTH, "0");
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    EXPECT_EQ(prompts.texts.size(), 1u);
}

TEST_F(ImageDialogsTest, RotateTurnsClockwiseAsTheRestOfATurn)
{
    // The result is a counter-clockwise angle, so a clockwise turn by a comes back as 360 - a: 90
    // gives 270 and 30 gives 330. Half a turn is 180 either way. A case with custom text leaves
    // angleId at 0, which is not used then.
    struct Case {
        int angleId;
        const char* custom;
        int directionId;
        int result;
    } const cases[] = {
        {CRotateDlg::IDC_ANGLE_90, nullptr, CRotateDlg::IDC_CLOCKWISE, 270},
        {CRotateDlg::IDC_ANGLE_180, nullptr, CRotateDlg::IDC_COUNTER_CLOCKWISE, 180},
        {0, "45", CRotateDlg::IDC_COUNTER_CLOCKWISE, 45},
        {0, "30", CRotateDlg::IDC_CLOCKWISE, 330},
    };
    for (const Case& c : cases) {
        CRotateDlg dlg(nullptr);
        dlg.InitDialog();
        EXPECT_TRUE(qobject_cast<QRadioButton*>(dlg.GetDlgItem(CRotateDlg::IDC_TARGET_IMAGE))->isChecked());
        if (c.custom) {
            dlg.GetCustomEdit()->setText(QString::fromUtf8(c.custom));
            // setText() does not emit textEdited(), which Qt keeps for typing. The signal is what
            // moves the choice to the custom angle, as the next line checks.
            emit dlg.GetCustomEdit()->textEdited(dlg.GetCustomEdit()->text());
            EXPECT_TRUE(qobject_cast<QRadioButton*>(dlg.GetDlgItem(CRotateDlg::IDC_ANGLE_CUSTOM))->isChecked());
        } else {
            qobject_cast<QRadioButton*>(dlg.GetDlgItem(c.angleId))->setChecked(true);
        }
        qobject_cast<QRadioButton*>(dlg.GetDlgItem(c.directionId))->setChecked(true);
        dlg.OnOK();
        EXPECT_EQ(dlg.result(), IDOK);
        EXPECT_EQ(dlg.GetAngle(), c.result);
    }
}

// ---- the commands on a document

class ImageCtTest : public ToolFixture {
protected:
    void SetUp() override
    {
        TestApp();
        ToolFixture::SetUp();
        ResetUnitsForTests();
        layer = AddLayer(false, 0xFF102030);
        // A starting value unlike the resolutions typed in the tests, so that undo can be seen to
        // bring it back.
        doc->SetResolution(72);
        manager->ActivateView(TRUE, &view, nullptr);
    }
    void TearDown() override
    {
        // The runner is static and the tests here leave theirs installed, so it is taken off
        // before the next test can meet it.
        CImageCt::SetDialogRunner(nullptr);
        ToolFixture::TearDown();
    }
    CLayer* layer = nullptr;
};

TEST_F(ImageCtTest, ImageSizeAndCanvasSizeChangeTheDocumentAndUndoTogether)
{
    CImageCt ct(nullptr);
    // One runner answers both commands and tells the dialogs apart by their class.
    CImageCt::SetDialogRunner([](CDialog& dlg) -> INT_PTR {
        dlg.InitDialog();
        if (auto* size = dynamic_cast<CImageSizeDlg*>(&dlg)) {
            // A new resolution with resizing on keeps the print size.
            Type(*size, CImageSizeDlg::IDC_RESOLUTION, "144");
            // Going from 72 to 144 doubles the pixels. The width typed next replaces that, and the
            // height follows it, so the document ends at 32 x 32.
            EXPECT_EQ(size->GetNewWidth(), 2 * kSize);
            Type(*size, CImageSizeDlg::IDC_PIXEL_WIDTH, "32");
        } else if (auto* canvas = dynamic_cast<CCanvasSizeDlg*>(&dlg)) {
            Type(*canvas, CCanvasSizeDlg::IDC_NEW_WIDTH, "100");
        }
        // An entry the dialog refuses becomes a cancel, which shows up below as a document that
        // did not change.
        return dlg.UpdateData(TRUE) ? IDOK : IDCANCEL;
    });
    ct.OnImageSize();
    EXPECT_EQ(doc->GetSize(), CSize(32, 32));
    EXPECT_EQ(doc->GetResolution(), 144);
    ct.OnCanvasSize();
    EXPECT_EQ(doc->GetSize(), CSize(100, 32));
    // Each command is one undo step: the first undo takes back the canvas alone, the second the
    // size, the resolution and the layer's pixels together.
    doc->Undo();
    EXPECT_EQ(doc->GetSize(), CSize(32, 32));
    doc->Undo();
    EXPECT_EQ(doc->GetSize(), CSize(kSize, kSize));
    EXPECT_EQ(doc->GetResolution(), 72);
    EXPECT_EQ(doc->GetLayer(0)->GetWidth(), kSize);
}

TEST_F(ImageCtTest, ResolutionAloneIsUndoneToo)
{
    CImageCt ct(nullptr);
    CImageCt::SetDialogRunner([](CDialog& dlg) -> INT_PTR {
        dlg.InitDialog();
        // Clears the box, so the 300 typed next changes the resolution and leaves the pixels as
        // they are.
        qobject_cast<QCheckBox*>(dlg.GetDlgItem(CImageSizeDlg::IDC_RESIZE_LAYERS))->click();
        Type(dlg, CImageSizeDlg::IDC_RESOLUTION, "300");
        return dlg.UpdateData(TRUE) ? IDOK : IDCANCEL;
    });
    ct.OnImageSize();
    EXPECT_EQ(doc->GetResolution(), 300);
    EXPECT_EQ(doc->GetSize(), CSize(kSize, kSize));
    doc->Undo();
    EXPECT_EQ(doc->GetResolution(), 72);
}

// Image Size scales the picture about the canvas origin: every layer keeps
// its place scaled with it, wherever it stood, and undo puts them back.
TEST_F(ImageCtTest, ImageSizeKeepsEveryLayerInItsScaledPlace)
{
    // A transparent 10 x 8 layer at (10, 20) with a mask; its bottom-right
    // pixel blue, the mask's top-left level 9.
    auto small = std::make_unique<CLayer>();
    ASSERT_TRUE(small->CreateBitmap(10, 8, true));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            Pixel(small.get(), x, y) = 0xFFFF0000;
    Pixel(small.get(), 9, 7) = 0xFF0000FF;
    ASSERT_TRUE(small->CreateMask(CLayer::kMaskRevealAll, nullptr));
    small->GetMask()->surface.pixels[0] = 9;
    small->SetPosition(CPoint(10, 20));
    CLayer* pixels = doc->AddLayer(std::move(small));
    auto text = std::make_unique<CTextLayer>();
    LOGFONT font{};
    font.lfHeight = -12;
    font.lfWeight = FW_NORMAL;
    std::strcpy(font.lfFaceName, "DejaVu Sans");
    text->SetText(CString("Hi"), font, 9, 0, 0, true);
    text->SetPosition(CPoint(21, 30));
    auto* words = static_cast<CTextLayer*>(doc->AddLayer(std::move(text)));
    // Four corners as x, y pairs, taken before the command because the scaled ones are compared
    // with them.
    double corners[8];
    words->GetCornerPoints(corners);
    // The places before the command, in the order base layer, pixel layer, text layer, for the
    // check after undo.
    const CRect rects[] = {layer->GetRect(), pixels->GetRect(), words->GetRect()};

    CImageCt ct(nullptr);
    CImageCt::SetDialogRunner([](CDialog& dlg) -> INT_PTR {
        dlg.InitDialog();
        Type(dlg, CImageSizeDlg::IDC_PIXEL_WIDTH, "127");  // 2x: (127 - 1) / (64 - 1)
        return dlg.UpdateData(TRUE) ? IDOK : IDCANCEL;
    });
    ct.OnImageSize();
    ASSERT_EQ(doc->GetSize(), CSize(127, 127));
    EXPECT_EQ(layer->GetRect(), CRect(0, 0, 127, 127));
    // Pixel centres 10..19 and 20..27 land on 20..38 and 40..54.
    EXPECT_EQ(pixels->GetRect(), CRect(20, 40, 39, 55));
    // The old corner pixel (9, 7) doubles to (18, 14), the last pixel of the 19 x 15 layer, so its
    // colour arrives unmixed.
    EXPECT_EQ(Pixel(pixels, 18, 14), 0xFF0000FFu);
    ASSERT_NE(pixels->GetMask(), nullptr);
    EXPECT_EQ(pixels->GetMask()->GetWidth(), 19);
    EXPECT_EQ(pixels->GetMask()->surface.pixels[0], 9);
    double scaled[8];
    words->GetCornerPoints(scaled);
    // The text has to double its distance from the canvas origin as well as its size. The
    // tolerance allows for small differences in the fitted text.
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(scaled[i], 2 * corners[i], 0.2) << i;

    // A single undo restores the document's size and all three layers.
    doc->Undo();
    EXPECT_EQ(doc->GetSize(), CSize(kSize, kSize));
    EXPECT_EQ(layer->GetRect(), rects[0]);
    EXPECT_EQ(pixels->GetRect(), rects[1]);
    EXPECT_EQ(words->GetRect(), rects[2]);
}
