/*
 * Checks the conversion of a hue to a channel value, and the free functions that pass progress and
 * the active document through an installed host. A host receives these calls from Install until it
 * is uninstalled or destroyed; with none, progress does nothing and there is no active document.
 */
#include <gtest/gtest.h>

#include "DocumentFixture.h"
#include "document/AppServices.h"
#include "Libraries/General/ColourConvert.h"
#include "document/CrestollDoc.h"
#include "document/DocParams.h"
#include "document/ModelHost.h"
#include "document/Progress.h"

namespace {

class RecordingProgress : public CModelHost {
public:
    void SetProgressText(const char* text) override { this->text = text; }
    void SendProgress(WPARAM step, LPARAM total) override
    {
        this->step = step;
        this->total = total;
    }
    void EndProgress() override { ended = true; }
    std::string text;
    WPARAM step = 0;
    LPARAM total = 0;
    bool ended = false;
};

using AppServicesTest = DocumentFixture;

}  // namespace

TEST(HueToChannel, PiecesOfTheHueCircle)
{
    // The value climbs from 0.2 to 0.8 over the first 60 degrees, stays there up to 180 and falls
    // back by 240, so 210 gives 0.5. Hues outside the circle wrap: 390 and -330 both count as 30.
    const struct {
        float hue;
        float expected;
    } cases[] = {
        {0.0f, 0.2f},  {30.0f, 0.2f + 30.0f * 0.016666668f * 0.6f},
        {60.0f, 0.8f}, {179.0f, 0.8f},
        {210.0f, 0.2f + 0.6f * (30.0f * 0.016666668f)},
        {240.0f, 0.2f}, {390.0f, 0.2f + 30.0f * 0.016666668f * 0.6f},
        {-330.0f, 0.2f + 30.0f * 0.016666668f * 0.6f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HueToChannel(0.2f, 0.8f, c.hue), c.expected) << c.hue;
}

TEST_F(AppServicesTest, ProgressGoesToTheInstalledHandler)
{
    ShowProgress(40);  // no handler: nothing happens
    RecordingProgress progress;
    progress.Install();
    EXPECT_EQ(&GetModelHost(), &progress);
    SetProgressText("Flipping...");
    // The step is cut to its low byte, so 0x1FF arrives as 0xFF, and the total is 100.
    ShowProgress(0x1FF);
    EXPECT_EQ(progress.text, "Flipping...");
    EXPECT_EQ(progress.step, 0xFFu);
    EXPECT_EQ(progress.total, 100);
    SendProgressMessage(3, 9);
    EXPECT_EQ(progress.step, 3u);
    EXPECT_EQ(progress.total, 9);
    EndProgress();
    EXPECT_TRUE(progress.ended);
    progress.Uninstall();
    EXPECT_NE(&GetModelHost(), &progress);
}

TEST_F(AppServicesTest, GifSupportNewDocParamsAndActiveDocument)
{
    EXPECT_EQ(IsGifSupportInstalled(), 0u);

    SetNewDocParams(CDocParams(1, 2, 3, 4, 5, 6));
    CDocParams params;
    GetNewDocParams(params);
    EXPECT_EQ(params.m_nHeight, 3);
    EXPECT_EQ(params.m_nAnimation, 6);
    // The parameters outlive the test, so the defaults are put back.
    SetNewDocParams(CDocParams());

    EXPECT_EQ(GetActiveMDIDocument(), nullptr);
    CCrestollDoc doc;
    {
        struct Active : CModelHost {
            CCrestollDoc* doc = nullptr;
            CCrestollDoc* GetActiveDocument() override { return doc; }
        } host;
        host.doc = &doc;
        host.Install();
        EXPECT_EQ(GetActiveMDIDocument(), &doc);
    }
    // The host went out of scope without a call to Uninstall and must not be asked any more.
    EXPECT_EQ(GetActiveMDIDocument(), nullptr);
}
