// The tool option bars inside a running frame: each bar's controls, labels
// and order, the blend-mode list over its placeholder, the tool commands
// bringing their bars forward, controls waiting for their controller, and
// the selection bars' data exchange.
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include <functional>

#include "HiddenFrameFixture.h"
#include "controls/BlendModeCb.h"
#include "platform/ui/TUIDialog.h"
#include "platform/ui/TUITabDlgControlBar.h"
#include "platform/ui/TUITabDlgControlBarMgr.h"
#include "platform/ui/TUITabDlgCtrl.h"
#include "shell/CrestollApp.h"
#include "shell/MainFrame.h"
#include "tools/BaseCt.h"
#include "tools/BaseMt.h"
#include "tools/BrushOptionBars.h"
#include "tools/FillOptionBars.h"
#include "tools/LineShapeOptionBars.h"
#include "tools/NoOptions.h"
#include "tools/SelectionOptionBars.h"

namespace {

class StubTool : public CBaseMt {
public:
    explicit StubTool(int id) : CBaseMt(id) {}
};

// A controller serving one edit of a bar, as the option controllers do.
class StubCt : public CBaseCt {
public:
    // An empty handler is enough, as a mapped notification is what makes a control count as
    // served. Both calls are made in the constructor, so the controller has to exist before the
    // bar is updated.
    StubCt(TUIBroadcast* bar, UINT id)
    {
        RegisterWith(bar);
        MapControlNotify(id, EN_CHANGE, [] {});
    }
};

class ToolOptionBarsTest : public HiddenFrameTest {
protected:
    // Gives null when the tab bar is missing, so callers check the result before using it.
    static TUIDialog* FrontToolOptions(CMainFrame* frame)
    {
        TUITabDlgControlBar* bar = frame->GetTabManager()->FindTabBar(CMainFrame::TAB_TOOL_PROPERTIES);
        return bar ? bar->GetTabCtrl()->GetFrontDialog(CMainFrame::TAB_TOOL_PROPERTIES) : nullptr;
    }

};

// The bar's items in layout order: texts as they read, controls as their
// kind, id and text.
void ReadLayout(QLayout* layout, QStringList& out);

// Works in mutual recursion with ReadLayout: nested layouts are flattened into the same list in
// the order they are met. Empty form cells arrive as null, and spacers have neither layout nor
// widget, so both add nothing.
void ReadItem(QLayoutItem* item, QStringList& out)
{
    if (!item)
        return;
    if (QLayout* inner = item->layout()) {
        ReadLayout(inner, out);
        return;
    }
    QWidget* w = item->widget();
    if (!w)
        return;
    const QString id = QString::number(TUIGetDlgCtrlID(w));
    // Labels give their bare text without an id. The remaining kinds are told apart by class, and
    // an unknown one still shows up as "widget", so an unexpected control makes the comparison
    // fail.
    if (auto* label = qobject_cast<QLabel*>(w))
        out << label->text();
    else if (auto* check = qobject_cast<QCheckBox*>(w))
        out << "check " + id + " " + check->text();
    else if (qobject_cast<QLineEdit*>(w))
        out << "edit " + id;
    else if (qobject_cast<QComboBox*>(w))
        out << "list " + id;
    else
        out << "widget " + id;
}

void ReadLayout(QLayout* layout, QStringList& out)
{
    // A form is read row by row, label before field, so the result follows what the user sees
    // instead of the order in which items were added.
    if (auto* form = qobject_cast<QFormLayout*>(layout)) {
        for (int row = 0; row < form->rowCount(); ++row) {
            ReadItem(form->itemAt(row, QFormLayout::LabelRole), out);
            // Either the field or the spanning item is read, so a row that spans both columns
            // appears once.
            QLayoutItem* field = form->itemAt(row, QFormLayout::FieldRole);
            ReadItem(field ? field : form->itemAt(row, QFormLayout::SpanningRole), out);
        }
        return;
    }
    for (int i = 0; i < layout->count(); ++i)
        ReadItem(layout->itemAt(i), out);
}

// A missing bar or one without a layout reads as an empty string, which matches no entry in kBars.
// A label "Opacity:", edit 1024 and a label "%" in a row read as "Opacity: | edit 1024 | %".
std::string ReadBar(TUIDialog* bar)
{
    QStringList items;
    if (bar && bar->layout())
        ReadLayout(bar->layout(), items);
    return items.join(" | ").toStdString();
}

// One option bar: a command that shows it, its template id, a test for its class and the text
// ReadBar must return for it.
struct BarCase {
    UINT command;  // a tool command showing the bar
    UINT bar;
    std::function<bool(TUIDialog*)> isClass;
    const char* items;
};

// A null dialog gives false, so the result also covers a bar that was not found.
template <class T>
bool Is(TUIDialog* d)
{
    return dynamic_cast<T*>(d) != nullptr;
}

// Each bar appears once, with one of the commands that lead to it. The front-bar test lists
// further commands that share these bars.
const BarCase kBars[] = {
    {32824, 251, Is<CToolPropertiesDlg>,
     "list 1149 | Opacity: | edit 1024 | % | Stylus: | check 1152 Size | check 1153 Opacity | Fade: | edit 1025 | steps"},
    {32828, 291, Is<CAirbrushOptionsDlg>,
     "list 1149 | Pressure: | edit 1024 | % | Stylus: | check 1153 Opacity | Fade: | edit 1025 | steps"},
    {32829, 292, Is<CCloneOptionsDlg>,
     "list 1149 | Opacity: | edit 1024 | % | Stylus: | check 1152 Size | check 1153 Opacity | check 1158 Aligned"},
    {32836, 290, Is<CEraserOptionsDlg>,
     "Opacity: | edit 1024 | % | Stylus: | check 1152 Size | check 1153 Opacity | Fade: | edit 1025 | steps"},
    {32819, 293, Is<CSmudgeOptionsDlg>,
     "list 1149 | Opacity: | edit 1024 | % | Stylus: | check 1152 Size | check 1153 Opacity"},
    {521, 288, Is<CFloodFillOptionsDlg>,
     "list 1149 | Opacity: | edit 1024 | % | Tolerance: | edit 1150 | check 1157 Use All Layers"},
    {32825, 287, Is<CMagicWandOptionsDlg>, "Tolerance: | edit 1150 | check 1157 Use All Layers"},
    {32908, 298, Is<CLineOptionsDlg>,
     "list 1149 | Opacity: | edit 1024 | % | Weight: | edit 1163 | pixels | check 1162 Anti-aliased"},
    {269, 303, Is<CShapeOptionsDlg>, "list 1149 | Opacity: | edit 1024 | % | check 1162 Anti-aliased"},
    {32995, 404, Is<CGradientFillOptionsDlg>,
     "Fill Type: | list 1322 | list 1149 | Opacity: | edit 1323 | to | edit 1025 | %"},
    {32838, 301, Is<CLassoOptionsDlg>, "Feather: | edit 1166 | pixels | check 1165 Antialias"},
    {32897, 302, Is<CSelShapeOptionsDlg>, "Feather: | edit 1166 | pixels | check 1165 Antialias"},
    {32823, 289, Is<CNoOptions>, "No options available"},
};

TEST_F(ToolOptionBarsTest, EachBarHasItsControlsLabelsAndOrderAndTheBlendListWhereItHasOne)
{
    CMainFrame* frame = Start();
    for (const BarCase& c : kBars) {
        TUIDialog* bar = frame->GetDialog(c.bar);
        ASSERT_NE(bar, nullptr) << c.bar;
        EXPECT_TRUE(c.isClass(bar)) << c.bar;
        EXPECT_EQ(ReadBar(bar), c.items) << c.bar;

        // The list replaced its placeholder, under the placeholder's id.
        const bool hasList = QString::fromUtf8(c.items).contains("list 1149");
        // The cast fails for a missing control and also for one of another class, so a placeholder
        // left under this id gives null just as an absent list does.
        auto* list = dynamic_cast<CBlendModeCb*>(bar->GetDlgItem(1149));
        EXPECT_EQ(list != nullptr, hasList) << c.bar;
        if (list) {
            EXPECT_EQ(list->count(), CBlendModeCb::kModes);
            EXPECT_EQ(list->currentText(), "Normal");
        }
        // Counts the widgets carrying the list's id. A placeholder left beside the new list would
        // make it 2.
        int withId = 0;
        for (QWidget* w : bar->findChildren<QWidget*>())
            withId += TUIGetDlgCtrlID(w) == 1149;
        EXPECT_EQ(withId, hasList ? 1 : 0) << c.bar;
    }

    // The order of the entries matters here as well as their texts.
    auto* fillType = qobject_cast<QComboBox*>(frame->GetDialog(404)->GetDlgItem(1322));
    ASSERT_NE(fillType, nullptr);
    QStringList types;
    for (int i = 0; i < fillType->count(); ++i)
        types << fillType->itemText(i);
    EXPECT_EQ(types, QStringList({"Linear", "Radial", "Conical", "Square"}));
}

TEST_F(ToolOptionBarsTest, EveryToolCommandBringsItsBarToTheFrontAndOnlyThatBarShows)
{
    CMainFrame* frame = Start();
    // A child of a hidden window never counts as visible, so the frame must be shown for the
    // isVisible checks below to mean anything.
    frame->show();
    TUITabDlgControlBar* tab = frame->GetTabManager()->FindTabBar(CMainFrame::TAB_TOOL_PROPERTIES);
    ASSERT_NE(tab, nullptr);
    const std::vector<TUIDialog*> bars = tab->GetTabCtrl()->GetDialogs(CMainFrame::TAB_TOOL_PROPERTIES);
    // The 13 bars of kBars and bar 396, which appears in the second list below, make 14.
    ASSERT_GE(bars.size(), 14u);
    // Tools this build does not have yet stand in, so that every command
    // selects one.
    for (int id : {32823, 32822, 32837, 32825, 32826, 32827, 32995, 32821, 32838, 32888, 32972, 32897, 269,
                   32908, 32915, 32926, 32927, 32964, 32928})
        if (!GetToolManager()->GetTool(id))
            GetToolManager()->AddTool(new StubTool(id));

    for (const BarCase& c : kBars) {
        // Another tool is chosen first, so the bar under test has to come forward by its own
        // command. Command 32823 itself is preceded by 32824, the others by 32823.
        frame->SendCommand(32823 == c.command ? 32824 : 32823);
        EXPECT_TRUE(frame->SendCommand(c.command));
        TUIDialog* front = FrontToolOptions(frame);
        ASSERT_NE(front, nullptr) << c.command;
        EXPECT_EQ(front->GetTemplateID(), c.bar) << c.command;
        EXPECT_TRUE(c.isClass(front)) << c.command;
        // Goes through all bars of the tab, so a bar left showing behind or beside the front one
        // is noticed.
        for (TUIDialog* bar : bars)
            EXPECT_EQ(bar->isVisible(), bar == front) << c.command << " " << bar->GetTemplateID();
    }
    // Further commands, each with the template id of the bar it must show; many of them share bar
    // 289.
    const std::pair<UINT, UINT> more[] = {{32822, 289}, {32837, 289}, {32826, 289}, {32821, 289}, {32888, 289},
                                          {32915, 289}, {32926, 289}, {32927, 289}, {32964, 289}, {32928, 289},
                                          {522, 404},   {32827, 404}, {32972, 396}};
    for (auto [command, bar] : more) {
        // Command 32824 brings up bar 251, which no entry in this list expects, so the bar found
        // afterwards is the work of the command under test.
        frame->SendCommand(32824);
        EXPECT_TRUE(frame->SendCommand(command));
        ASSERT_NE(FrontToolOptions(frame), nullptr);
        EXPECT_EQ(FrontToolOptions(frame)->GetTemplateID(), bar) << command;
    }
}

TEST_F(ToolOptionBarsTest, ControlsWithoutAControllerShowDisabledUntilOneServesThem)
{
    CMainFrame* frame = Start();
    for (const BarCase& c : kBars) {
        // Bars whose controllers serve them.
        if (c.bar != 289)
            continue;
        TUIDialog* bar = frame->GetDialog(c.bar);
        // Controls take their enabled state during this call, so it has to come before the checks.
        bar->UpdateDialogControls(FALSE);
        for (QWidget* w : bar->findChildren<QWidget*>()) {
            const int id = TUIGetDlgCtrlID(w);
            // Labels are left out here, as they are expected to stay enabled.
            if (id > 0 && !qobject_cast<QLabel*>(w)) {
                EXPECT_FALSE(w->isEnabled()) << c.bar << " " << id;
            }
        }
        // Texts stay readable.
        for (QLabel* label : bar->findChildren<QLabel*>())
            EXPECT_TRUE(label->isEnabled()) << c.bar;
    }

    TUIDialog* paintbrush = frame->GetDialog(251);
    // The controller must be in place before the update below, which looks for who serves each
    // control.
    StubCt controller(paintbrush, 1024);
    paintbrush->UpdateDialogControls(FALSE);
    EXPECT_TRUE(paintbrush->GetDlgItem(1024)->isEnabled());
    // The brush controller serves the fade and the blend-mode list too.
    EXPECT_TRUE(paintbrush->GetDlgItem(1025)->isEnabled());
    EXPECT_TRUE(paintbrush->GetDlgItem(1149)->isEnabled());
}

TEST_F(ToolOptionBarsTest, SelectionBarsExchangeFeatherAndAntialiasWithTheirMembers)
{
    CMainFrame* frame = Start();
    for (UINT id : {301u, 302u}) {
        TUIDialog* bar = frame->GetDialog(id);
        // The two bar classes hold equally named members of their own. Pointers to them let one
        // sequence of checks serve both classes.
        int* antialias = nullptr;
        CString* feather = nullptr;
        if (auto* lasso = dynamic_cast<CLassoOptionsDlg*>(bar)) {
            antialias = &lasso->m_nAntialias;
            feather = &lasso->m_strFeather;
        } else if (auto* shape = dynamic_cast<CSelShapeOptionsDlg*>(bar)) {
            antialias = &shape->m_nAntialias;
            feather = &shape->m_strFeather;
        }
        // Null here means the bar is of neither class. Both pointers are set together, so this
        // check covers feather too.
        ASSERT_NE(antialias, nullptr) << id;

        // Initialised from the members' start values.
        EXPECT_EQ(bar->GetDlgItemText(1166), CString("0"));
        EXPECT_EQ(bar->IsDlgButtonChecked(1165), 0u);

        // Changing the controls does not touch the members; UpdateData(TRUE) carries the values
        // over.
        bar->SetDlgItemText(1166, "12");
        bar->CheckDlgButton(1165, 1);
        ASSERT_TRUE(bar->UpdateData(TRUE));
        EXPECT_EQ(*antialias, 1);
        EXPECT_EQ(*feather, CString("12"));

        *antialias = 0;
        *feather = "3";
        // The opposite direction: the members were changed, and FALSE writes them into the
        // controls.
        ASSERT_TRUE(bar->UpdateData(FALSE));
        EXPECT_EQ(bar->GetDlgItemText(1166), CString("3"));
        EXPECT_EQ(bar->IsDlgButtonChecked(1165), 0u);
    }
}

}  // namespace
