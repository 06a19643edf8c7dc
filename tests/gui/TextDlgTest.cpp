// The Add Text dialog: the font it makes from the shared settings, choices
// that outlive the dialog, alignment on the live edit, the size box and the
// line breaks of the text.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <cstring>

#include "ShellFixture.h"
#include "controls/RegColourTable.h"
#include "commands/TextDlg.h"
#include "document/TextDialogHook.h"
#include "platform/framework/MessageBox.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/ui/TUIColourDialog.h"
#include "platform/ui/TUIFlatButton.h"
#include "shell/FontComboBox.h"

namespace {

// Settings in a temporary folder: the colour picker's custom colours are
// saved there.
class TextDlgTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The text settings are shared by all dialogs and outlive them, so they are reset before
        // each test as well as after it.
        ResetTextDialogSettings();
    }
    void TearDown() override
    {
        // The hooks may capture locals of the test body by reference, so they must not outlast it.
        CTextDlg::SetModalHook({});
        TUIColourDialog::SetRunner({});
        DeleteRegColourTable();
        ResetTextDialogSettings();
        ShellTest::TearDown();
    }

    // Reads back the font the dialog really creates, so the tests check the result and not just
    // the settings behind it.
    static LOGFONT FontOf(const CTextDlg& dialog)
    {
        LOGFONT lf{};
        dialog.CreateTextFont()->GetLogFont(&lf);
        return lf;
    }
};

TEST_F(TextDlgTest, FontFollowsTheSettingsAtTheScreenResolution)
{
    CTextDlg dialog;
    // The heights expected below hold only at 96 dots per inch, so the test stops here at any
    // other resolution.
    ASSERT_EQ(dialog.GetScreenResolution(), 96);
    CTextDialogSettings& settings = CTextDlg::Settings();
    EXPECT_EQ(settings.lastPointSize, 28);
    EXPECT_TRUE(settings.lastAntiAlias);
    EXPECT_EQ(settings.lastAlignment, 0);
    settings.faceName = "DejaVu Sans";

    LOGFONT lf = FontOf(dialog);
    // 28 points x 96 / 72 = 37.33, rounded to 37. The minus sign tells GDI that this is the
    // character height, without the internal leading.
    EXPECT_EQ(lf.lfHeight, -37);
    EXPECT_EQ(lf.lfWeight, FW_NORMAL);
    EXPECT_EQ(lf.lfItalic, 0);
    EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(lf.lfQuality, ANTIALIASED_QUALITY);
    EXPECT_STREQ(lf.lfFaceName, "DejaVu Sans");

    settings.bold = true;
    settings.italic = true;
    settings.lastPointSize = 10;
    lf = FontOf(dialog);
    // 10 x 96 / 72 = 13.33, rounded to 13.
    EXPECT_EQ(lf.lfHeight, -13);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 1);

    // A layer's font brings face, bold and italic.
    LOGFONT layer{};
    // 600 is less than FW_BOLD, which is 700, but still has to count as bold. The zeroed lfItalic
    // clears the italic set above.
    layer.lfWeight = 600;
    std::strcpy(layer.lfFaceName, "DejaVu Serif");
    dialog.SetLogFont(&layer);
    ASSERT_NE(dialog.GetStoredLogFont(), nullptr);
    EXPECT_STREQ(settings.faceName.GetString(), "DejaVu Serif");
    EXPECT_TRUE(settings.bold);
    EXPECT_FALSE(settings.italic);
}

// LOGFONT has room for 32 bytes of face name including the final zero, so 31 remain. The cut must
// not split a UTF-8 character: 30 letters and é make 32 bytes and lose the whole é, while 29 and é
// make exactly 31 and keep it.
TEST_F(TextDlgTest, FaceNamesAreCutToThirtyOneBytesOnAWholeCharacter)
{
    const std::string e = "\xC3\xA9";  // é, two bytes
    const struct {
        std::string face;
        std::string cut;
    } cases[] = {
        {"Short", "Short"},
        {std::string(31, 'a'), std::string(31, 'a')},
        {std::string(40, 'b'), std::string(31, 'b')},
        {std::string(30, 'c') + e, std::string(30, 'c')},  // é would end at byte 32
        {std::string(29, 'd') + e + "x", std::string(29, 'd') + e},
    };
    for (const auto& c : cases) {
        // Checks the cut on its own and then again in the created font, since the setting itself
        // holds the uncut name.
        EXPECT_EQ(std::string(CTextDlg::CutFaceName(CString(c.face.c_str())).GetString()), c.cut) << c.face;
        CTextDlg::Settings().faceName = CString(c.face.c_str());
        CTextDlg dialog;
        EXPECT_EQ(std::string(FontOf(dialog).lfFaceName), c.cut) << c.face;
    }
}

TEST_F(TextDlgTest, BoldChosenBeforeCancelStaysForTheNextDialog)
{
    // DoModal hands the dialog to this hook, which plays the user and has to end the dialog with
    // OnOK or OnCancel.
    CTextDlg::SetModalHook([](CTextDlg& dialog) {
        EXPECT_FALSE(dialog.GetButton(CTextDlg::IDC_BOLD)->isChecked());
        dialog.GetButton(CTextDlg::IDC_BOLD)->click();
        dialog.OnCancel();
    });
    {
        CTextDlg dialog;
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
    // The click writes straight to the shared settings, so Cancel does not take it back.
    EXPECT_TRUE(CTextDlg::Settings().bold);
    bool shownPressed = false;
    CTextDlg::SetModalHook([&](CTextDlg& dialog) {
        shownPressed = dialog.GetButton(CTextDlg::IDC_BOLD)->isChecked();
        dialog.OnOK();
    });
    CTextDlg dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The flag starts false, so this also proves that the second hook ran.
    EXPECT_TRUE(shownPressed);
    EXPECT_EQ(FontOf(dialog).lfWeight, FW_BOLD);
}

TEST_F(TextDlgTest, AlignmentKeepsTheTextAndItsSelection)
{
    CTextDlg dialog;
    dialog.SetText("first line\r\nsecond");
    dialog.InitDialog();
    QPlainTextEdit* edit = dialog.GetTextEdit();
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(3);
    // The edit counts the line break as one character: "first line" takes 0 to 9, the break 10,
    // and 14 falls after "sec". In the stored text the same break is two characters.
    cursor.setPosition(14, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);

    // Left comes last because it is the default: by then the text is right-aligned, so each click
    // makes a real change.
    const struct {
        int button;
        int alignment;
        Qt::Alignment shown;
    } cases[] = {{CTextDlg::IDC_CENTRE, 1, Qt::AlignHCenter},
                 {CTextDlg::IDC_RIGHT, 2, Qt::AlignRight},
                 {CTextDlg::IDC_LEFT, 0, Qt::AlignLeft}};
    for (const auto& c : cases) {
        dialog.GetButton(c.button)->click();
        EXPECT_EQ(CTextDlg::Settings().lastAlignment, c.alignment);
        // The mask leaves out the vertical flags, which are not under test.
        EXPECT_EQ(edit->document()->defaultTextOption().alignment() & Qt::AlignHorizontal_Mask, c.shown);
        EXPECT_EQ(edit->toPlainText(), QStringLiteral("first line\nsecond"));
        EXPECT_EQ(edit->textCursor().anchor(), 3);
        EXPECT_EQ(edit->textCursor().position(), 14);
        // The three buttons exclude each other: only the one just clicked may be down.
        for (int id : {CTextDlg::IDC_LEFT, CTextDlg::IDC_CENTRE, CTextDlg::IDC_RIGHT})
            EXPECT_EQ(dialog.GetButton(id)->isChecked(), id == c.button) << id;
    }
    dialog.OnOK();
    // Lines come back joined as the stored text joins them.
    EXPECT_STREQ(dialog.GetText().GetString(), "first line\r\nsecond");
}

TEST_F(TextDlgTest, SizeBoxTakesThreeDigitsAboveZero)
{
    CTextDlg dialog;
    dialog.InitDialog();
    QComboBox* size = dialog.GetSizeBox();
    EXPECT_EQ(size->currentText(), QStringLiteral("28"));

    // shown is the text left in the box and pointSize the stored size. Refused input leaves the
    // box empty but keeps the last good size, so 36 stays until 123 is accepted.
    const struct {
        const char* typed;
        const char* shown;
        int pointSize;
    } cases[] = {
        {"36", "36", 36},
        {"0", "", 36},       // refused: a size must be above 0
        {"-5", "", 36},
        {"abc", "", 36},
        {"1234", "123", 123},  // three digits at most
        {"7", "7", 7},
    };
    for (const auto& c : cases) {
        size->lineEdit()->clear();
        // insert() checks the text as typing does, while setText() would get past the validator.
        size->lineEdit()->insert(QString::fromUtf8(c.typed));
        EXPECT_EQ(size->currentText(), QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_EQ(CTextDlg::Settings().lastPointSize, c.pointSize) << c.typed;
    }
    const int index = size->findText(QStringLiteral("72"));
    ASSERT_GE(index, 0);
    size->setCurrentIndex(index);
    // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
    // user, so the test emits it itself.
    emit size->activated(index);
    EXPECT_EQ(CTextDlg::Settings().lastPointSize, 72);
    EXPECT_EQ(FontOf(dialog).lfHeight, -96);
}

TEST_F(TextDlgTest, ColourButtonFollowsTheCallerAndFaceFollowsTheList)
{
    CTextDlg dialog;
    // Called before the button exists, so the dialog has to remember the state for InitDialog; the
    // later call takes effect at once.
    dialog.EnableColourButton(false);
    dialog.InitDialog();
    EXPECT_FALSE(dialog.GetButton(CTextDlg::IDC_COLOUR)->isEnabled());
    dialog.EnableColourButton(true);
    EXPECT_TRUE(dialog.GetButton(CTextDlg::IDC_COLOUR)->isEnabled());

    // The picker starts on the colour; OK takes its colour and custom colours.
    dialog.m_crColour = 0x00102030;
    COLORREF started = 0;
    // The runner takes the place of the picker's modal loop, and its return value is the button
    // pressed.
    TUIColourDialog::SetRunner([&started](TUIColourDialog& picker) -> INT_PTR {
        started = picker.GetColor();
        picker.setCurrentColor(QColor(0x40, 0x50, 0x60));
        picker.ClearCustomColours();
        picker.AddCustomColour(0x00ABCDEF);
        return IDOK;
    });
    dialog.GetButton(CTextDlg::IDC_COLOUR)->click();
    EXPECT_EQ(started, 0x00102030u);
    // A COLORREF is stored as 0x00BBGGRR, so red 0x40, green 0x50 and blue 0x60 read in reverse
    // order.
    EXPECT_EQ(dialog.m_crColour, 0x00605040u);
    ASSERT_GT(GetRegColourTable()->GetSize(), 0);
    EXPECT_EQ(GetRegColourTable()->GetAt(0), 0x00ABCDEFu);

    // Without a face chosen, the text uses the face the list shows.
    CFontComboBox* list = dialog.GetFontList();
    // A second row is needed for the choice further down.
    ASSERT_GT(list->count(), 1);
    EXPECT_EQ(list->currentIndex(), 0);
    const QString shown = QString::fromUtf8(FontOf(dialog).lfFaceName);
    EXPECT_FALSE(shown.isEmpty());
    // The row may carry a foundry after the family name, so only its beginning has to match.
    EXPECT_TRUE(list->itemText(0).startsWith(shown));
    // A family several foundries offer is listed with the foundry; the
    // face name is the family alone.
    EXPECT_FALSE(shown.endsWith(QLatin1Char(']')));
    list->setCurrentIndex(1);
    emit list->activated(1);
    const QString chosen = QString::fromUtf8(CTextDlg::Settings().faceName.GetString());
    EXPECT_TRUE(list->itemText(1).startsWith(chosen));
    EXPECT_FALSE(chosen.endsWith(QLatin1Char(']')));
}

}  // namespace
