// The Dropper's status text speaks the Color tab's colour model.
#include <string>

#include "GuiTestApp.h"
#include "ShellFixture.h"
#include "ToolTestSupport.h"
#include "shell/ColourPropertiesDlg.h"
#include "shell/CrestollApp.h"
#include "shell/MainFrame.h"
#include "tools/DropperMt.h"

namespace {

class DropperStatus : public ToolFixture {
protected:
    void SetUp() override
    {
        TestApp();
        ToolFixture::SetUp();
    }
};

TEST_F(DropperStatus, EachModelHasItsFormAndItsDashes)
{
    CLayer* layer = AddLayer(true, 0);
    Pixel(layer, 5, 5) = 0xFF0000FF;  // blue: catches swapped channels
    Pixel(layer, 6, 5) = 0x01FF0000;  // alpha 1: shows as opacity 0
    // Grey 85 for pure blue is the plain mean, (0 + 0 + 255) / 3; a luminance weighting would give
    // a much darker value. The faint pixel's opacity is 1 / 255, about 0.4%, which rounds to 0 and
    // turns the channels into dashes.
    const struct {
        int model;
        const char* blue;
        const char* faint;
    } cases[] = {
        {0, "(5,5), R:0, G:0, B:255, O:100%", "(6,5), R:--, G:--, B:--, O:0%"},
        {1, "(5,5), C:100, M:100, Y:0, K:0, O:100%", "(6,5), C:--, M:--, Y:--, K:--, O:0%"},
        {2, "(5,5), H:240, S:100, L:50, O:100%", "(6,5), H:--, S:--, L:--, O:0%"},
        {3, "(5,5), Grey:85, O:100%", "(6,5), Grey:--, O:0%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        EXPECT_EQ(std::string(CDropperMt::FormatColourAt(doc.get(), {5, 5}, c.model).GetString()), c.blue);
        EXPECT_EQ(std::string(CDropperMt::FormatColourAt(doc.get(), {6, 5}, c.model).GetString()), c.faint);
        // Columns run from 0 to kSize - 1, so kSize is the first one outside.
        EXPECT_TRUE(CDropperMt::FormatColourAt(doc.get(), {kSize, 5}, c.model).IsEmpty()) << "off the picture";
    }

    // A mask's level is a grey, told in the model too.
    ASSERT_TRUE(layer->CreateMask(CLayer::kMaskRevealAll, nullptr));
    // From here the mask's level of 255 is read at (5,5) instead of the blue pixel.
    doc->SetViewingMask(true);
    EXPECT_EQ(std::string(CDropperMt::FormatColourAt(doc.get(), {5, 5}, 3).GetString()), "(5,5), Grey:255, O:100%");
    EXPECT_EQ(std::string(CDropperMt::FormatColourAt(doc.get(), {5, 5}, 2).GetString()),
              "(5,5), H:0, S:0, L:100, O:100%");
}

class DropperModelSource : public ShellTest {
protected:
    void TearDown() override
    {
        // The application goes before the base class takes down what it ran in.
        m_app.reset();
        ShellTest::TearDown();
    }
    std::unique_ptr<CCrestollApp> m_app;
};

TEST_F(DropperModelSource, TheModelIsTheColourTabs)
{
    // Asked before the application exists, so the fallback is what answers.
    EXPECT_EQ(CDropperMt::WorkingColourModel(), 0) << "no window: RGB";
    m_app = std::make_unique<CCrestollApp>();
    m_app->SetShowMainWindow(false);
    ASSERT_TRUE(m_app->InitInstance({}));
    auto* tab = dynamic_cast<CColourPropertiesDlg*>(m_app->GetMainFrame()->GetDialog(CColourPropertiesDlg::IDD));
    ASSERT_NE(tab, nullptr);
    // RGB comes last because it is also the fallback; only after another model does a 0 show that
    // the tab was followed.
    for (int mode : {1, 2, 3, 0}) {
        // The command ids of the four models are consecutive, so the model number serves as the
        // offset.
        tab->OnCmdMsg(UINT(ID_COLOUR_RGB + mode), CN_COMMAND, nullptr, nullptr);
        EXPECT_EQ(CDropperMt::WorkingColourModel(), mode);
    }
}

}  // namespace
