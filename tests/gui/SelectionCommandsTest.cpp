// The Select menu's commands, the number-of-pixels dialog and the
// selection tools' option controllers inside a running frame.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>

#include "ShellFixture.h"
#include "commands/NumPixelsDlg.h"
#include "commands/SelectionCt.h"
#include "commands/SelectionToolCt.h"
#include "document/Layer.h"
#include "document/UndoStack.h"
#include "platform/ui/TUIButtonFlyout.h"
#include "platform/ui/TUIDialog.h"
#include "raster/Selection.h"
#include "shell/CrestollApp.h"
#include "controls/EditUnit.h"
#include "controls/KSpinButton.h"
#include "shell/MainFrame.h"
#include "tools/FlexShapeMt.h"
#include "tools/LassoMt.h"
#include "tools/MagicWandMt.h"

namespace {

// Opens a small picture in a running frame and sends the Select menu's commands, or works the
// option bars, then looks at the selection levels, the undo stack and the stored settings. The
// picture is white with one black row, which splits the white into two parts that touch only
// through that row. Answer replaces the number-of-pixels dialog with typed text and notes its
// title and first value. Document, frame and tools all belong to the application, so the pointers
// are good only until TearDown destroys it.
class SelectionCommands : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(0xFFFFFFFF);
        // The black row at y 8 leaves 8 white rows above it and 7 below.
        for (int x = 0; x < 16; ++x)
            picture.setPixel(x, 8, 0xFF000000);
        m_app = std::make_unique<CCrestollApp>();
        m_app->SetShowMainWindow(false);
        ASSERT_TRUE(m_app->InitInstance({WritePicture(picture)}));
        frame = m_app->GetMainFrame();
        frame->show();
        QMdiArea* area = frame->GetMDIClient();
        // Commands act on the active document, so a sub-window has to be active before it is asked
        // for.
        area->setActiveSubWindow(area->subWindowList().first());
        doc = CBaseCt::GetActiveDocument();
        ASSERT_NE(doc, nullptr);
    }
    void TearDown() override
    {
        // The runner refers to this fixture and is removed before anything else goes.
        CSelectionCt::SetDialogRunner({});
        m_app.reset();
        ShellTest::TearDown();
    }
    // Returns the levels row by row, from 0 for outside to 255 for fully selected, so two
    // selections can be compared as lists.
    std::vector<int> Levels() const
    {
        std::vector<int> out;
        for (int y = 0; y < doc->GetHeight(); ++y)
            for (int x = 0; x < doc->GetWidth(); ++x)
                out.push_back(doc->GetSelection()->GetValueAt(x, y));
        return out;
    }
    // Answers the dialog with the text typed into its edit.
    void Answer(const char* typed)
    {
        CSelectionCt::SetDialogRunner([this, typed](CNumPixelsDlg& dialog) -> INT_PTR {
            dialog.InitDialog();
            titles.push_back(dialog.windowTitle().toStdString());
            shown.push_back(dialog.GetEdit()->text().toStdString());
            dialog.GetEdit()->setText(QString::fromUtf8(typed));
            // The dialog's own check decides: text it rejects ends the dialog as Cancel, just as
            // if the user had given up.
            return dialog.UpdateData(TRUE) ? IDOK : IDCANCEL;
        });
    }

    std::unique_ptr<CCrestollApp> m_app;
    CMainFrame* frame = nullptr;
    CCrestollDoc* doc = nullptr;
    std::vector<std::string> titles, shown;
};

TEST_F(SelectionCommands, SelectAllInvertAndDeselectAreStepsOfTheirOwn)
{
    const auto none = Levels();
    EXPECT_TRUE(frame->SendCommand(ID_SELECT_ALL));
    EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString("Select All"));
    EXPECT_EQ(doc->GetSelection()->GetBoundsRect(), doc->GetCanvasRect());
    frame->SendCommand(ID_SELECT_INVERT);
    // Inverting a selection of the whole canvas leaves nothing selected, and that is still a step
    // of its own.
    EXPECT_TRUE(doc->GetSelection()->IsEmpty());
    EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString("Invert Selection"));
    // Two commands were sent, so two undos lead back to the start.
    doc->Undo();
    doc->Undo();
    EXPECT_EQ(Levels(), none);

    // Right-click with a selection tool deselects.
    frame->SendCommand(ID_SELECT_ALL);
    frame->SendCommand(ID_TOOL_LASSO);
    GetToolManager()->OnRButtonDown(2, 3, 3);
    EXPECT_TRUE(doc->GetSelection()->IsEmpty());
    EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString("Deselect"));
}

TEST_F(SelectionCommands, ContractExpandAndFeatherAskForZeroToOneHundredPixels)
{
    doc->GetSelection()->SetRect(CRect(4, 4, 12, 12));
    const auto square = Levels();
    Answer("0");
    for (UINT id : {ID_SELECT_CONTRACT, ID_SELECT_EXPAND}) {
        const int steps = doc->GetUndoStack()->GetUndoCount();
        frame->SendCommand(id);
        EXPECT_EQ(Levels(), square) << id;
        // Zero pixels changes no level, but the accepted command still records a step.
        EXPECT_EQ(doc->GetUndoStack()->GetUndoCount(), steps + 1);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Contract Selection", "Expand Selection"}));
    // The value the dialog offers before anything is typed.
    EXPECT_EQ(shown.front(), "5");

    // One above the limit: the dialog complains, the command is cancelled and the undo count stays
    // where it was.
    Answer("101");
    const int steps = doc->GetUndoStack()->GetUndoCount();
    frame->SendCommand(ID_SELECT_EXPAND);
    EXPECT_EQ(doc->GetUndoStack()->GetUndoCount(), steps);
    ASSERT_FALSE(m_messages.empty());
    EXPECT_EQ(m_messages.back(), "Please enter a number between 0 and 100");

    Answer("2");
    frame->SendCommand(ID_SELECT_FEATHER);
    EXPECT_EQ(titles.back(), "Feather Selection");
    EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString("Feather Selection"));
    // Feathering by 2 softens the edge, so the levels differ from the hard square. One undo must
    // bring that square back exactly.
    EXPECT_NE(Levels(), square);
    doc->Undo();
    EXPECT_EQ(Levels(), square);
}

TEST_F(SelectionCommands, GrowAndSimilarUseTheWandToleranceHeldToItsRange)
{
    struct Case {
        DWORD stored;
        int selected;  // pixels after Grow from the white top-left corner
    } const cases[] = {{DWORD(-5), 8 * 16}, {300, 16 * 16}};
    for (const Case& c : cases) {
        GetRegistryKey(0)->WriteDword("Preferences\\MagicWand", "Tolerance", c.stored);
        doc->GetSelection()->SetRect(CRect(0, 0, 2, 2));
        frame->SendCommand(ID_SELECT_GROW);
        EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString("Similar Selection"));
        int n = 0;
        for (int v : Levels())
            n += v == 255;
        EXPECT_EQ(n, c.selected) << c.stored;
    }
    // With tolerance 0 only exact white matches. Grow would stop at the black row, but Similar
    // takes matching pixels wherever they are, so row 12 is selected too.
    GetRegistryKey(0)->WriteDword("Preferences\\MagicWand", "Tolerance", 0);
    doc->GetSelection()->SetRect(CRect(0, 0, 2, 2));
    frame->SendCommand(ID_SELECT_SIMILAR);
    EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString("Similar Selection"));
    EXPECT_EQ(doc->GetSelection()->GetValueAt(5, 12), 255) << "white below the black line too";
}

TEST_F(SelectionCommands, FlyoutShapesSelectTheirToolAndOptionsAreClamped)
{
    TUIButtonFlyout* lassoFlyout = frame->GetFlyout(ID_TOOL_LASSO);
    ASSERT_NE(lassoFlyout, nullptr);
    EXPECT_TRUE(lassoFlyout->OnButtonClicked(3));  // "Polygon"
    auto* lasso = dynamic_cast<CLassoMt*>(GetToolManager()->GetTool(ID_TOOL_LASSO));
    ASSERT_NE(lasso, nullptr);
    // Picking a shape from the fly-out also makes its tool the current one.
    EXPECT_EQ(GetToolManager()->GetSelectedId(), ID_TOOL_LASSO);
    EXPECT_EQ(lasso->GetShape(), CLassoMt::SHAPE_POLYGON);

    TUIButtonFlyout* shapeFlyout = frame->GetFlyout(ID_TOOL_FLEX_SHAPE);
    ASSERT_NE(shapeFlyout, nullptr);
    EXPECT_TRUE(shapeFlyout->OnButtonClicked(3));  // "Donut"
    auto* shapes = dynamic_cast<CFlexShapeMt*>(GetToolManager()->GetTool(ID_TOOL_FLEX_SHAPE));
    EXPECT_EQ(GetToolManager()->GetSelectedId(), ID_TOOL_FLEX_SHAPE);
    EXPECT_EQ(shapes->GetShapeKind(), 3);

    // A shape command from elsewhere than a fly-out is not the controller's.
    frame->SendCommand(CLassoCt::ID_SHAPE_RECTANGLE);
    EXPECT_EQ(lasso->GetShape(), CLassoMt::SHAPE_POLYGON);

    int value = 0;
    struct Case {
        const char* text;
        bool number;
        int value;
    } const cases[] = {{"300", true, 300}, {"-5", true, -5}, {"99999999999", true, INT_MAX}, {"x", false, 0}, {"", false, 0}};
    for (const Case& c : cases) {
        // Reset so that a value left from the case before cannot pass for this one.
        value = 0;
        EXPECT_EQ(ParseSaturatingInt(CString(c.text), value), c.number) << c.text;
        if (c.number) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST_F(SelectionCommands, OptionBarsSetTheToolsOptionsClamped)
{
    auto* lasso = dynamic_cast<CLassoMt*>(GetToolManager()->GetTool(ID_TOOL_LASSO));
    auto* wand = dynamic_cast<CMagicWandMt*>(GetToolManager()->GetTool(ID_TOOL_MAGIC_WAND));
    auto* shapes = dynamic_cast<CFlexShapeMt*>(GetToolManager()->GetTool(ID_TOOL_FLEX_SHAPE));
    ASSERT_TRUE(lasso && wand && shapes);
    TUIDialog* lassoBar = frame->GetDialog(CLassoCt::IDD_OPTIONS);
    auto* feather = dynamic_cast<QLineEdit*>(lassoBar->GetDlgItem(CLassoCt::IDC_FEATHER));
    ASSERT_NE(feather, nullptr);
    // Feather is held to 0 to 250. The eleven-digit text has to become 250 as well, which a number
    // that wrapped round might not give.
    for (auto [typed, stored] : {std::pair<const char*, int>{"300", 250}, {"-5", 0}, {"99999999999", 250}, {"12", 12}}) {
        feather->setText(QString::fromUtf8(typed));
        // The tool takes the held value as soon as the text changes, without waiting for the edit
        // to lose focus.
        EXPECT_EQ(lasso->GetFeather(), stored) << typed;
        // The edit still shows what was typed until the controls are updated from the tool, which
        // puts the held value in it.
        lassoBar->UpdateDialogControls(FALSE);
        EXPECT_EQ(feather->text().toInt(), stored) << typed;
    }
    auto* antialias = dynamic_cast<QAbstractButton*>(lassoBar->GetDlgItem(CLassoCt::IDC_ANTIALIAS));
    ASSERT_NE(antialias, nullptr);
    antialias->click();
    // Compares the tool with the button and not with a fixed value, so the test does not depend on
    // how the option started.
    EXPECT_EQ(lasso->GetAntiAlias() != 0, antialias->isChecked());

    TUIDialog* shapeBar = frame->GetDialog(CSelShapeCt::IDD_OPTIONS);
    dynamic_cast<QLineEdit*>(shapeBar->GetDlgItem(CSelShapeCt::IDC_FEATHER))->setText(QStringLiteral("300"));
    EXPECT_EQ(shapes->GetFeather(), 250);
    EXPECT_EQ(lasso->GetFeather(), 12) << "each bar serves its own tool";

    TUIDialog* wandBar = frame->GetDialog(CMagicWandCt::IDD_OPTIONS);
    dynamic_cast<QLineEdit*>(wandBar->GetDlgItem(CMagicWandCt::IDC_TOLERANCE))->setText(QStringLiteral("300"));
    EXPECT_EQ(wand->GetTolerance(), 255);
    DWORD value = 0;
    // The option reaches the settings along with the tool, already held to 255 and not as the
    // typed 300.
    EXPECT_TRUE(GetRegistryKey(0)->ReadDword("Preferences\\MagicWand", "Tolerance", value));
    EXPECT_EQ(value, 255u);
    auto* all = dynamic_cast<QAbstractButton*>(wandBar->GetDlgItem(CMagicWandCt::IDC_ALL_LAYERS));
    ASSERT_NE(all, nullptr);
    const BOOL before = wand->GetUseAllLayers();
    all->click();
    EXPECT_NE(wand->GetUseAllLayers(), before);
    EXPECT_TRUE(GetRegistryKey(0)->ReadDword("Preferences\\MagicWand", "Sample Merged", value));
    // The setting is stored as 1 or 0 and must match the tool after the click.
    EXPECT_EQ(value, wand->GetUseAllLayers() ? 1u : 0u);
}

}  // namespace
