// The Color tab on its own: number boxes, colour models, the spectrum and
// the swatches; then in the running frame with its controller: the
// preferences follow the tab, the mode menu while a mask is edited, the
// Dropper, and document switches between mask and normal editing.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>

#include "ShellFixture.h"
#include "Libraries/General/ColourConvert.h"
#include "commands/ColourCt.h"
#include "controls/RegColourTable.h"
#include "document/Layer.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/TUIColourDialog.h"
#include "platform/ui/TUIFlatButton.h"
#include "shell/ChildFrame.h"
#include "shell/ColourPropertiesDlg.h"
#include "shell/ColourSwatchWnd.h"
#include "shell/CrestollApp.h"
#include "shell/CrestollView.h"
#include "shell/MainFrame.h"
#include "controls/SliderCtrlEx.h"
#include "tools/BaseCt.h"

namespace {

// Sends both events straight to the widget, so the click has been handled when this returns. The
// release reports no buttons held, since the one that was down has just gone up.
void Click(QWidget* w, QPoint at, Qt::MouseButton button)
{
    const QPointF local(at), global(w->mapToGlobal(local));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

bool IsGrey(COLORREF c) { return GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c); }

// Counts the tab's change reports.
class ChangeCounter : public TUICmdTarget {
public:
    // Needs a live tab. It registers in both directions, as an observer of the tab and with the
    // tab as its broadcaster, and counts command 108, which the tab sends when its colour changes.
    explicit ChangeCounter(TUIBroadcast* tab)
    {
        tab->AddObserver(this);
        AddBroadcast(tab);
        MapCommandEx(108, [this](UINT) {
            ++changes;
            return TRUE;
        });
    }
    int changes = 0;
};

class ColourPaneTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Set before the tab is built, because it takes its starting colours from the preferences.
        // The tests below rely on these channel values.
        GetPreferences()->SetForeColour(RGB(200, 30, 60));
        GetPreferences()->SetBackColour(RGB(10, 200, 90));
        m_pane = std::make_unique<CColourPropertiesDlg>();
        // Gives the spectrum a real area to click in; a tab that was never laid out might leave it
        // too small.
        m_pane->resize(220, 170);
        m_pane->show();
    }
    void TearDown() override
    {
        // The tab goes first, while the colour table and the shell it works with still exist.
        m_pane.reset();
        DeleteRegColourTable();
        ShellTest::TearDown();
    }
    std::unique_ptr<CColourPropertiesDlg> m_pane;
};

// The cases run in order on one tab, and the last depends on the one before: the empty box must
// keep the 42 just typed.
TEST_F(ColourPaneTest, NumberBoxesSaturateAndAnEmptyBoxChangesNothing)
{
    ChangeCounter counter(m_pane.get());
    const struct {
        const char* typed;
        int red;
        const char* shown;
    } cases[] = {{"300", 255, "255"}, {"99999999999", 255, "255"}, {"-7", 0, "0"}, {"42", 42, "42"}, {"", 42, "42"}};
    for (const auto& c : cases) {
        const int before = counter.changes;
        m_pane->GetBox(0)->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(GetRValue(m_pane->GetForeColour()), c.red) << c.typed;
        // Kept as typed until the box loses focus.
        EXPECT_EQ(m_pane->GetBox(0)->text().toStdString(), c.typed);
        // Setting the text from code does not emit this signal, so it is sent by hand to stand for
        // the box losing focus.
        emit m_pane->GetBox(0)->editingFinished();
        EXPECT_EQ(m_pane->GetBox(0)->text().toStdString(), c.shown) << c.typed;
        EXPECT_EQ(m_pane->GetSlider(0)->GetPos(), c.red) << c.typed;
        // One report covers typing and leaving the box. Rewriting 300 as 255 must not send a
        // second one, and the empty box still sends its one.
        EXPECT_EQ(counter.changes, before + 1) << c.typed;
        // The other channels keep their values.
        EXPECT_EQ(GetGValue(m_pane->GetForeColour()), 30) << c.typed;
    }
    // Parsing saturates at the limits of int, not at those of a channel; holding -7 to 0 is a
    // separate step. Parsing also stops at the first character that is not a digit, so 12abc gives
    // 12.
    EXPECT_EQ(CColourPropertiesDlg::ParseSaturating("-99999999999"), INT_MIN);
    EXPECT_EQ(CColourPropertiesDlg::ParseSaturating("12abc"), 12);
}

TEST_F(ColourPaneTest, MovingASliderSetsItsBoxAndTheEditedColour)
{
    // Swatch 1 is the background, so the slider must change its green from 200 to 17 and leave the
    // foreground alone.
    m_pane->SelectSwatch(1);
    m_pane->GetSlider(1)->setValue(17);
    EXPECT_EQ(m_pane->GetBox(1)->text(), "17");
    EXPECT_EQ(m_pane->GetBackColour(), RGB(10, 17, 90));
    EXPECT_EQ(m_pane->GetForeColour(), RGB(200, 30, 60));
    // Hue in the HSL model goes to 360.
    m_pane->OnCmdMsg(ID_COLOUR_HSL, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(m_pane->GetSlider(0)->maximum(), 360);
    // Hue 120 at full saturation and half lightness is pure green. The colour is checked only
    // after the third slider, since the earlier steps give mixtures with the old values.
    m_pane->GetSlider(0)->setValue(120);
    m_pane->GetSlider(1)->setValue(100);
    m_pane->GetSlider(2)->setValue(50);
    EXPECT_EQ(m_pane->GetBackColour(), RGB(0, 255, 0));
}

TEST_F(ColourPaneTest, GreyscaleThenRgbLeavesBothColoursGrey)
{
    m_pane->OnCmdMsg(ID_COLOUR_GRAYSCALE, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(m_pane->GetCaption()->text(), "Color Mode - Grayscale");
    // Asks whether the slider would show within the tab, which does not depend on the tab's own
    // window being visible.
    EXPECT_TRUE(m_pane->GetSlider(0)->isVisibleTo(m_pane.get()));
    EXPECT_FALSE(m_pane->GetSlider(1)->isVisibleTo(m_pane.get()));
    EXPECT_EQ(m_pane->GetLabel(0)->text(), "K");
    // Going back to RGB does not bring the old colours back: the grey values have replaced them.
    m_pane->OnCmdMsg(ID_COLOUR_RGB, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(m_pane->GetMode(), CColourPropertiesDlg::MODE_RGB);
    EXPECT_TRUE(IsGrey(m_pane->GetForeColour())) << std::hex << m_pane->GetForeColour();
    EXPECT_TRUE(IsGrey(m_pane->GetBackColour())) << std::hex << m_pane->GetBackColour();
    // Each colour gets its own grey, so the two must not collapse into one.
    EXPECT_NE(m_pane->GetForeColour(), m_pane->GetBackColour());
    EXPECT_EQ(m_pane->GetSlider(2)->GetPos(), GetBValue(m_pane->GetForeColour()));
    EXPECT_EQ(m_pane->GetCaption()->text(), "Color Mode - RGB");
}

TEST_F(ColourPaneTest, CmykShowsWholePercentsAndStoresTheirRgb)
{
    m_pane->OnCmdMsg(ID_COLOUR_CMYK, CN_COMMAND, nullptr, nullptr);
    // Holds the percents as shown, to work out the expected colour from them.
    int v[4];
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(m_pane->GetSlider(i)->isVisibleTo(m_pane.get()));
        EXPECT_EQ(m_pane->GetSlider(i)->maximum(), 100);
        bool ok = false;
        v[i] = m_pane->GetBox(i)->text().toInt(&ok);
        ASSERT_TRUE(ok) << m_pane->GetBox(i)->text().toStdString();
        EXPECT_EQ(m_pane->GetSlider(i)->GetPos(), v[i]);
    }
    // The stored colour is the one the whole percents stand for, so it may differ a little from
    // the RGB the tab started with.
    const COLORREF expected = ColourValue(ColourValue::PackCMYK(v[0], v[1], v[2], v[3]), ColourValue::modelCMYK).ToRGB();
    EXPECT_EQ(m_pane->GetForeColour(), expected);
    // A typed percent is stored as its RGB too.
    m_pane->GetBox(3)->setText("50");
    // Only the fourth value changes; the other three must keep the percents read above.
    EXPECT_EQ(m_pane->GetForeColour(),
              ColourValue(ColourValue::PackCMYK(v[0], v[1], v[2], 50), ColourValue::modelCMYK).ToRGB());
}

TEST_F(ColourPaneTest, SpectrumPicksByButtonAndEditedSwatch)
{
    CColourSwatchWnd* spectrum = m_pane->GetSpectrum();
    ASSERT_GT(spectrum->width(), 10);
    const QPoint at(spectrum->width() / 3, spectrum->height() / 2);
    // The spectrum has a border one pixel wide, so the position moves by 1 and each dimension
    // shrinks by 2 before the lookup.
    const COLORREF picked = *CColourSwatchWnd::ColourAt(at.x() - 1, at.y() - 1, spectrum->width() - 2, spectrum->height() - 2);
    const COLORREF fore = m_pane->GetForeColour();

    // Right: the background, while the foreground is being edited.
    ASSERT_TRUE(m_pane->IsEditingFore());
    Click(spectrum, at, Qt::RightButton);
    EXPECT_EQ(m_pane->GetBackColour(), picked);
    EXPECT_EQ(m_pane->GetForeColour(), fore);
    EXPECT_EQ(m_pane->GetPreviewColour(), (long long)picked);

    // Left: the edited swatch, which a click on the swatch chose.
    m_pane->GetBox(0)->setText("1");
    Click(m_pane.get(), m_pane->GetBackSwatchRect().center(), Qt::LeftButton);
    EXPECT_FALSE(m_pane->IsEditingFore());
    // With the border taken off, point (1, 1) becomes (0, 0), the white top row.
    Click(spectrum, QPoint(1, 1), Qt::LeftButton);
    EXPECT_EQ(m_pane->GetBackColour(), RGB(255, 255, 255));
    EXPECT_EQ(GetRValue(m_pane->GetForeColour()), 1);
}

TEST_F(ColourPaneTest, SpectrumGeometry)
{
    const struct {
        int x, y, w, h;
        bool picks;
        COLORREF colour;
    } cases[] = {
        {0, 0, 100, 50, true, RGB(255, 255, 255)},  // top: white
        {50, 49, 100, 50, true, RGB(0, 0, 0)},      // bottom: black
        {-5, 80, 100, 50, true, RGB(0, 0, 0)},      // outside: held to the edges
        {0, 0, 100, 1, false, 0},                   // too low to divide by
        {0, 0, 0, 50, false, 0},                    // no width
    };
    // Positions outside are clamped, so y 80 in a height of 50 reads row 49. An area too small to
    // work with gives no colour at all.
    for (const auto& c : cases) {
        const auto colour = CColourSwatchWnd::ColourAt(c.x, c.y, c.w, c.h);
        ASSERT_EQ(colour.has_value(), c.picks) << c.w << "x" << c.h;
        if (c.picks) {
            EXPECT_EQ(*colour, c.colour) << c.x << "," << c.y;
        }
    }
    // Pure red half way down the left edge.
    EXPECT_EQ(*CColourSwatchWnd::ColourAt(0, 50, 100, 101), RGB(255, 0, 0));
}

TEST_F(ColourPaneTest, SwapAndColourPicker)
{
    m_pane->SwapColours();
    EXPECT_EQ(m_pane->GetForeColour(), RGB(10, 200, 90));
    EXPECT_EQ(m_pane->GetBackColour(), RGB(200, 30, 60));
    // The foreground is still the edited swatch after the swap, so the green slider shows its new
    // value of 200.
    EXPECT_EQ(m_pane->GetSlider(1)->GetPos(), 200);

    // The first entry of the table must come up as the dialog's custom colour 0.
    GetRegColourTable()->Add(RGB(1, 2, 3));
    COLORREF offered = 0;
    // Stands in for the modal dialog: it notes what was offered, picks a colour, changes custom
    // colour 1 and accepts.
    auto previous = TUIColourDialog::SetRunner([&](TUIColourDialog& dialog) -> INT_PTR {
        offered = dialog.GetCustomColour(0);
        dialog.setCurrentColor(QColor(12, 34, 56));
        dialog.setCustomColor(1, QColor(7, 8, 9));
        return IDOK;
    });
    // Editing swatch 1 also selects it, so the sliders then show the background. Custom colour 1
    // must come back to the table at the same index.
    m_pane->EditSwatchColour(1);
    TUIColourDialog::SetRunner(previous);
    EXPECT_EQ(offered, RGB(1, 2, 3));
    EXPECT_EQ(m_pane->GetBackColour(), RGB(12, 34, 56));
    EXPECT_FALSE(m_pane->IsEditingFore());
    EXPECT_EQ(m_pane->GetSlider(0)->GetPos(), 12);
    EXPECT_EQ(GetRegColourTable()->GetAt(1), RGB(7, 8, 9));
}

// ---- in the running frame

class ColourTabInFrameTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_app = std::make_unique<CCrestollApp>();
        m_app->SetShowMainWindow(false);
        // Both pictures are solid blue, so the Dropper test knows what colour to expect wherever
        // it clicks on them.
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(QColor(0, 0, 255));
        ASSERT_TRUE(m_app->InitInstance({WritePicture(picture, "a.png"), WritePicture(picture, "b.png")}));
        m_frame = m_app->GetMainFrame();
        m_frame->resize(1000, 800);
        m_frame->show();
        // Lets the pending layout and show events run before the tests use the frame.
        QApplication::processEvents();
        m_tab = dynamic_cast<CColourPropertiesDlg*>(m_frame->GetDialog(CColourPropertiesDlg::IDD));
        ASSERT_NE(m_tab, nullptr);
        for (const auto& c : m_frame->GetControllers())
            if (auto* colour = dynamic_cast<CColourCt*>(c.get()))
                m_ct = colour;
        ASSERT_NE(m_ct, nullptr);
    }
    void TearDown() override
    {
        // The frame, tab and controller pointers are borrowed from the application and must not be
        // used after this.
        m_app.reset();
        ShellTest::TearDown();
    }
    // Makes the document at this index of the subwindow list active, and runs the events so that
    // the controllers have seen the switch before the test goes on.
    void Activate(int index)
    {
        QMdiArea* area = m_frame->GetMDIClient();
        area->setActiveSubWindow(area->subWindowList().at(index));
        area->subWindowList().at(index)->resize(300, 200);
        QApplication::processEvents();
    }
    // Gives nullptr if the subwindow is not a document frame; the index itself must be in range.
    CCrestollDoc* Doc(int index)
    {
        auto* child = dynamic_cast<CChildFrame*>(m_frame->GetMDIClient()->subWindowList().at(index));
        return child ? child->GetDocument() : nullptr;
    }
    // The layer needs a mask before mask editing can be turned on. The function returns void
    // because ASSERT_TRUE leaves with a bare return.
    void EditMask(CCrestollDoc* doc)
    {
        ASSERT_TRUE(doc->GetCurrentLayer()->CreateMask(CLayer::kMaskRevealAll, nullptr));
        doc->SetEditingMask(true);
    }

    std::unique_ptr<CCrestollApp> m_app;
    CMainFrame* m_frame = nullptr;
    CColourPropertiesDlg* m_tab = nullptr;
    CColourCt* m_ct = nullptr;
};

TEST_F(ColourTabInFrameTest, TabChangesReachThePreferences)
{
    m_tab->GetBox(1)->setText("77");
    EXPECT_EQ(GetPreferences()->GetForeColour(), m_tab->GetForeColour());
    EXPECT_EQ(GetGValue(GetPreferences()->GetForeColour()), 77);
    // After the swap the marked green of 77 belongs to the background, and the preferences must
    // follow.
    m_tab->SwapColours();
    EXPECT_EQ(GetPreferences()->GetBackColour(), m_tab->GetBackColour());
    EXPECT_EQ(GetGValue(GetPreferences()->GetBackColour()), 77);
    // Command 108 from elsewhere (the frame's tab toggle) is not a colour report.
    GetPreferences()->SetForeColour(RGB(1, 1, 1));
    m_frame->OnCmdMsg(108, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(GetPreferences()->GetForeColour(), RGB(1, 1, 1));
}

TEST_F(ColourTabInFrameTest, ModeMenuOffersOnlyGrayscaleWhileAMaskIsEdited)
{
    Activate(0);
    // Builds a new menu on each call, so the result reflects the editing state at that moment.
    auto enabled = [this] {
        std::vector<std::string> names;
        const auto menu = m_ct->CreateModeMenu();
        for (QAction* a : menu->actions())
            if (a->isEnabled())
                names.push_back(a->text().toStdString());
        return names;
    };
    EXPECT_EQ(enabled(), (std::vector<std::string>{"RGB", "CMYK", "HSL", "Grayscale"}));
    EditMask(CBaseCt::GetActiveDocument());
    EXPECT_EQ(enabled(), (std::vector<std::string>{"Grayscale"}));

    // The button pops the menu up; its choice reaches the tab.
    m_tab->GetModeButton()->click();
    QMenu* menu = m_ct->GetModeMenu();
    ASSERT_NE(menu, nullptr);
    // Entry 3 is Grayscale, in the order checked above, and the one entry still enabled.
    menu->actions().at(3)->trigger();
    EXPECT_EQ(m_tab->GetMode(), CColourPropertiesDlg::MODE_GREY);
    menu->close();
}

TEST_F(ColourTabInFrameTest, DropperUpdatesTheTabAndThePreferences)
{
    Activate(0);
    auto* view = dynamic_cast<CCrestollView*>(CBaseCt::GetActiveView());
    ASSERT_NE(view, nullptr);
    ToolManager* tools = GetToolManager();
    tools->SelectTool(ID_TOOL_DROPPER);
    // The tool manager needs to know which view the mouse is over before it gets the button
    // events.
    tools->SetMouseView(view);
    // Editing the background does not make a left click pick it.
    m_tab->SelectSwatch(1);
    // Remembered to show that the Dropper leaves the edited background alone, both in the tab and
    // in the preferences.
    const COLORREF back = m_tab->GetBackColour();
    const QPoint at = view->viewport()->rect().center();
    tools->OnLButtonDown(1, at.x(), at.y());
    tools->OnLButtonUp(0, at.x(), at.y());
    EXPECT_EQ(m_tab->GetForeColour(), RGB(0, 0, 255));
    EXPECT_EQ(m_tab->GetBackColour(), back);
    EXPECT_EQ(GetPreferences()->GetForeColour(), RGB(0, 0, 255));
    EXPECT_EQ(GetPreferences()->GetBackColour(), back);
    // Picking a foreground colour must not move the selection off the background swatch.
    EXPECT_FALSE(m_tab->IsEditingFore());
}

TEST_F(ColourTabInFrameTest, SwitchingDocumentsSwapsMaskAndNormalColours)
{
    Activate(1);
    // Document 1 is left in mask editing and document 0 stays normal, so each switch below crosses
    // between the two states.
    EditMask(Doc(1));
    Activate(0);
    // HSL is neither the grey mode of mask editing nor the RGB another test goes back to, so
    // finding it again later shows that the mode was really restored.
    m_tab->OnCmdMsg(ID_COLOUR_HSL, CN_COMMAND, nullptr, nullptr);
    // Gives the normal side a strong colour, which would visibly lose its hue if the grey version
    // were kept after switching back.
    SendMessageTo(m_tab, CColourPropertiesDlg::WM_COLOUR_TAB_UPDATE, RGB(255, 0, 0), 0);
    const COLORREF fore = m_tab->GetForeColour(), back = m_tab->GetBackColour();

    Activate(1);
    EXPECT_EQ(m_tab->GetMode(), CColourPropertiesDlg::MODE_GREY);
    EXPECT_TRUE(IsGrey(m_tab->GetForeColour()));
    EXPECT_TRUE(IsGrey(GetPreferences()->GetForeColour()));

    // Leaving the mask brings back the mode and both colours, and the preferences get the restored
    // foreground too.
    Activate(0);
    EXPECT_EQ(m_tab->GetMode(), CColourPropertiesDlg::MODE_HSL);
    EXPECT_EQ(m_tab->GetForeColour(), fore);
    EXPECT_EQ(m_tab->GetBackColour(), back);
    EXPECT_EQ(GetPreferences()->GetForeColour(), fore);
}

}  // namespace
