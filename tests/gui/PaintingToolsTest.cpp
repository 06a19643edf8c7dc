/*
 * Drives the painting tools through the tool manager on an in-memory document and checks the
 * pixels, the undo steps and the hints and timers recorded by a test view. A test usually stores
 * settings, installs a tool, loads the settings and then sends a press, moves and a release.
 * During a stroke on the image the paint gathers in a work layer, which the document shows until
 * the stroke ends and the result goes into the layer as one named undo step. Strokes on a layer
 * mask go into the mask itself. The tools share one brush tip table, so a stroke must not alter a
 * tip in it.
 */
#include <QCursor>

#include "GuiTestApp.h"
#include "ToolTestSupport.h"
#include "document/TextLayer.h"
#include "document/UndoStack.h"
#include "document/UpdateHints.h"
#include "raster/BrushTip.h"
#include "raster/Stamper.h"
#include "tools/AirbrushMt.h"
#include "tools/CloneMt.h"
#include "tools/EraserMt.h"
#include "tools/PaintbrushMt.h"
#include "tools/SmudgeMt.h"

namespace {

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;
constexpr uint32_t kOpaqueRed = 0xFFFF0000;  // bytes B 0, G 0, R 255, A 255
// A COLORREF keeps red in its lowest byte, so the same red is 0x0000FF here and 0xFFFF0000 as a
// pixel.
constexpr COLORREF kRed = 0x0000FF;
// The built-in 9-pixel hard tip.
constexpr int kHardTip = 3;

class PaintingTools : public ToolFixture {
protected:
    // Stores the tool's settings and loads them the way start-up does.
    void Store(const char* section, const char* name, DWORD value) { AppKey().WriteDword(section, name, value); }
    // Call it after Store and Install; a value stored later is not seen until the next load.
    void LoadSettings() { GetPreferences()->LoadAll(); }

    // Each pixel a colour of its own position: B = 4x, G = 4y, opaque.
    CLayer* AddPatternLayer()
    {
        CLayer* layer = AddLayer(false, 0);
        // Pixel (10, 12) becomes 0xFF003028: green 48, blue 40. A copied pixel therefore tells
        // where it came from, as long as 4x and 4y fit into a byte, which holds up to 63.
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                Pixel(layer, x, y) = 0xFF000000u | uint32_t(y * 4) << 8 | uint32_t(x * 4);
        return layer;
    }

    // Bytes count from the low end: 0 is blue, 1 green, 2 red and 3 alpha. For 0xFFFF0000, byte 2
    // gives 255.
    static int Channel(uint32_t pixel, int byte) { return int(pixel >> (byte * 8)) & 0xFF; }
};

TEST_F(PaintingTools, PaintbrushPaintsTheForegroundColourWithTheStoredSettings)
{
    CLayer* layer = AddLayer(true, 0);
    Store("Preferences\\Paintbrush", "Opacity", 50);
    Store("Preferences\\Paintbrush", "Index", kHardTip);
    auto* brush = Install(std::make_unique<CPaintbrushMt>());
    LoadSettings();
    GetPreferences()->SetForeColour(kRed);
    EXPECT_EQ(brush->GetOpacity(), 50);
    EXPECT_EQ(brush->GetStamper()->tip, GetBrushTable()->GetAt(kHardTip));

    const std::vector<uint32_t> before = Pixels(layer);
    // Back and forth over the same pixels within one stroke.
    Drag({{10, 32}, {50, 32}, {10, 32}, {50, 32}});
    const uint32_t centre = Pixel(layer, 30, 32);
    EXPECT_EQ(Channel(centre, 2), 255);
    // Half of 255 is about 128. Four passes still give that value because the opacity is applied
    // once to the whole stroke and not to each stamp.
    EXPECT_NEAR(Alpha(layer, 30, 32), 128, 1) << "the stroke builds up beyond its opacity";
    // Row 10 is well clear of the stroke: a 9-pixel tip centred on row 32 covers about rows 28 to
    // 36.
    EXPECT_EQ(Alpha(layer, 30, 10), 0);
    EXPECT_EQ(doc->GetWorkLayer(), nullptr);
    EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString("Paint"));
    // A nesting of 0 means that the undo group opened for the stroke was closed again.
    EXPECT_EQ(doc->GetUndoNesting(), 0);
    // The painted area was announced as it grew, and the end as one step.
    EXPECT_NE(std::find(view.hints.begin(), view.hints.end(), kHintRect), view.hints.end());
    EXPECT_NE(std::find(view.hints.begin(), view.hints.end(), kHintOperationDone), view.hints.end());

    // Comparing the whole layer also catches stray changes away from the stroke.
    const std::vector<uint32_t> after = Pixels(layer);
    doc->Undo();
    EXPECT_EQ(Pixels(layer), before);
    doc->Redo();
    EXPECT_EQ(Pixels(layer), after);
}

TEST_F(PaintingTools, StoredSettingsOutsideTheirRangesAreHeldToThem)
{
    struct Case {
        DWORD blend, opacity, fade, index;
        int wantBlend, wantOpacity, wantFade, wantTip;
    };
    // Opacity and fade are held at the nearest limit, so 150 gives 100 and 20000 gives 10000, but
    // an unknown blend mode or tip index falls back to 0. DWORD(-5) is stored as 4294967291 and
    // has to be read as signed: it gives 0, where an unsigned reading would end at the upper
    // limit. The last row lies within the ranges and passes unchanged.
    const Case cases[] = {
        {99, 150, 20000, 20, 0, 100, 10000, 0},
        {16, DWORD(-5), DWORD(-1), DWORD(-1), 16, 0, 0, 0},
        {3, 40, 25, 5, 3, 40, 25, 5},
    };
    // One tool serves all rows, so each load must replace what the row before left behind.
    auto* brush = Install(std::make_unique<CPaintbrushMt>());
    for (const Case& c : cases) {
        Store("Preferences\\Paintbrush", "Blend Mode", c.blend);
        Store("Preferences\\Paintbrush", "Opacity", c.opacity);
        Store("Preferences\\Paintbrush", "Fade", c.fade);
        Store("Preferences\\Paintbrush", "Index", c.index);
        brush->Load();
        EXPECT_EQ(brush->GetBlendMode(), c.wantBlend) << c.blend;
        EXPECT_EQ(brush->GetOpacity(), c.wantOpacity) << c.opacity;
        EXPECT_EQ(brush->GetFade(), c.wantFade) << c.fade;
        EXPECT_EQ(brush->GetStamper()->tip, GetBrushTable()->GetAt(c.wantTip)) << c.index;
    }
}

TEST_F(PaintingTools, MissingSettingsTakeEachToolsDefaultsAndAreWrittenBack)
{
    // Nothing is stored beforehand, so the values below are the tools' own defaults, and they
    // differ: 50 for airbrush and smudge, 100 for clone.
    auto* airbrush = Install(std::make_unique<CAirbrushMt>());
    auto* smudge = Install(std::make_unique<CSmudgeMt>());
    auto* clone = Install(std::make_unique<CCloneMt>());
    LoadSettings();
    EXPECT_EQ(airbrush->GetOpacity(), 50);
    EXPECT_EQ(smudge->GetOpacity(), 50);
    EXPECT_EQ(clone->GetOpacity(), 100);
    EXPECT_TRUE(clone->GetAligned());
    EXPECT_EQ(airbrush->GetStamper()->tip, GetBrushTable()->GetAt(CBrushMt::kDefaultTipIndex));
    DWORD value = 0;
    // The read succeeds only because loading wrote the missing entry.
    EXPECT_TRUE(AppKey().ReadDword("Preferences\\Airbrush", "Opacity", value));
    EXPECT_EQ(value, 50u);
    EXPECT_TRUE(AppKey().ReadDword("Preferences\\CloneBrush", "Aligned", value));
    EXPECT_EQ(value, 1u);

    // Saving writes the tip's place in the table.
    airbrush->SetTip(GetBrushTable()->GetAt(2));
    airbrush->Save();
    EXPECT_TRUE(AppKey().ReadDword("Preferences\\Airbrush", "Index", value));
    EXPECT_EQ(value, 2u);
}

TEST_F(PaintingTools, PaintingIsRefusedOnHiddenAndTextLayers)
{
    auto* brush = Install(std::make_unique<CPaintbrushMt>());
    // Round 0 uses a hidden layer, round 1 a visible text layer; each gives its own reason for
    // refusal.
    for (int kind = 0; kind < 2; ++kind) {
        CLayer* layer = nullptr;
        if (kind == 0) {
            layer = AddLayer(true, 0);
            layer->SetVisible(false);
        } else {
            auto text = std::make_unique<CTextLayer>();
            ASSERT_TRUE(text->CreateBitmap(kSize, kSize, true));
            layer = doc->AddLayer(std::move(text));
        }
        const std::vector<uint32_t> before = Pixels(layer);
        // Earlier hints are dropped so that only those caused by the refused drag would be found.
        view.hints.clear();
        // A move with no button down is enough to work out the refusal, so the cursor can warn
        // before the press.
        manager->OnMouseMove(0, 30, 30);
        EXPECT_EQ(brush->GetDragMode(), kind == 0 ? CBrushMt::DRAG_REFUSED_HIDDEN : CBrushMt::DRAG_REFUSED_TEXT);
        // QCursor needs a running GUI application.
        TestApp();
        QCursor cursor;
        ASSERT_TRUE(manager->GetCursor(&cursor));
        EXPECT_EQ(cursor.shape(), Qt::ForbiddenCursor);
        Drag({{30, 30}, {40, 30}});
        EXPECT_FALSE(brush->IsDragging());
        EXPECT_TRUE(view.hints.empty());
        EXPECT_EQ(Pixels(layer), before);
    }
}

TEST_F(PaintingTools, AirbrushKeepsSprayingWhileThePointerRests)
{
    CLayer* layer = AddLayer(true, 0);
    Store("Preferences\\Airbrush", "Opacity", 20);
    Store("Preferences\\Airbrush", "Index", kHardTip);
    auto* airbrush = Install(std::make_unique<CAirbrushMt>());
    LoadSettings();

    // The button stays down with no move, so any further paint has to come from the timer.
    manager->OnLButtonDown(1, 32, 32);
    EXPECT_EQ(view.timers.count(CAirbrushMt::kSprayTimer), 1u);
    // The stamps carry the opacity: the work layer shows the first one.
    int alpha = Alpha(airbrush->GetWorkLayer(), 32, 32);
    EXPECT_GT(alpha, 0);
    // The ticks are sent by hand, which keeps the test free of real waiting. Each one has to add
    // paint at the same spot, unlike the paintbrush, whose stroke stops at its opacity.
    for (int tick = 0; tick < 3; ++tick) {
        manager->OnTimer(CAirbrushMt::kSprayTimer);
        const int now = Alpha(airbrush->GetWorkLayer(), 32, 32);
        EXPECT_GT(now, alpha) << tick;
        alpha = now;
    }
    // A move restarts the wait.
    manager->OnMouseMove(1, 33, 32);
    EXPECT_EQ(view.timers.count(CAirbrushMt::kSprayTimer), 1u);
    manager->OnLButtonUp(0, 33, 32);
    EXPECT_EQ(view.timers.count(CAirbrushMt::kSprayTimer), 0u);
    // The value was last read before the move and the release, so neither added paint at this
    // spot, and the work layer went into the layer without the opacity being applied again.
    EXPECT_EQ(Alpha(layer, 32, 32), alpha);
    // No stroke, no spray.
    const std::vector<uint32_t> painted = Pixels(layer);
    // A tick that arrives after the release must find no stroke to continue.
    manager->OnTimer(CAirbrushMt::kSprayTimer);
    EXPECT_EQ(Pixels(layer), painted);
    EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString("Airbrush"));
}

TEST_F(PaintingTools, EraserClearsAlphaOnTransparentLayersAndPaintsTheBackgroundOnOpaqueOnes)
{
    Store("Preferences\\Eraser", "Index", kHardTip);
    Install(std::make_unique<CEraserMt>());
    LoadSettings();
    GetPreferences()->SetBackColour(0x00FF00);  // green

    // On a transparent layer only the alpha is checked, since the colour of a fully clear pixel
    // does not show. On an opaque layer the pixel must be exactly the background colour.
    for (bool transparent : {true, false}) {
        CLayer* layer = AddLayer(transparent, kOpaqueRed);
        const std::vector<uint32_t> before = Pixels(layer);
        Drag({{20, 32}, {44, 32}});
        if (transparent)
            EXPECT_EQ(Alpha(layer, 32, 32), 0);
        else
            EXPECT_EQ(Pixel(layer, 32, 32), 0xFF00FF00u);
        EXPECT_EQ(Pixel(layer, 32, 10), kOpaqueRed);
        EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString("Erase"));
        doc->Undo();
        EXPECT_EQ(Pixels(layer), before) << transparent;
    }
}

TEST_F(PaintingTools, SmudgeDragsPixelsAlongTheStroke)
{
    CLayer* layer = AddLayer(false, kOpaqueWhite);
    // The left half turns black and the right half stays white, so one edge runs down the picture.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize / 2; ++x)
            Pixel(layer, x, y) = 0xFF000000u;
    Store("Preferences\\SmudgeBrush", "Index", kHardTip);
    Install(std::make_unique<CSmudgeMt>());
    LoadSettings();
    const std::vector<uint32_t> before = Pixels(layer);
    // The stroke starts in the black half and crosses the edge in steps of 4 pixels, shorter than
    // the tip, so that it can carry colour along.
    Drag({{26, 32}, {30, 32}, {34, 32}, {38, 32}, {42, 32}});
    EXPECT_LT(Channel(Pixel(layer, 36, 32), 0), 255) << "black carried into the white half";
    EXPECT_EQ(Pixel(layer, 36, 10), kOpaqueWhite);
    doc->Undo();
    EXPECT_EQ(Pixels(layer), before);
}

TEST_F(PaintingTools, ClonePressWithoutASourceDoesNothing)
{
    CLayer* layer = AddPatternLayer();
    auto* clone = Install(std::make_unique<CCloneMt>());
    LoadSettings();
    const std::vector<uint32_t> before = Pixels(layer);
    view.hints.clear();
    // No press with Shift came first, so the tool has no source to copy from.
    Drag({{40, 40}, {45, 40}});
    EXPECT_FALSE(clone->IsSourceSet());
    EXPECT_TRUE(view.hints.empty());
    EXPECT_EQ(Pixels(layer), before);
}

TEST_F(PaintingTools, CloneSamplesAlignedAndNotAligned)
{
    CLayer* layer = AddPatternLayer();
    Store("Preferences\\CloneBrush", "Index", kHardTip);
    for (bool aligned : {true, false}) {
        Store("Preferences\\CloneBrush", "Aligned", aligned ? 1 : 0);
        // A new manager and tool for each round keep the source point and offset of the first
        // round out of the second. The fixture's pointer has to be fetched again, and the key
        // state source set anew to report no keys held.
        ResetToolManager();
        manager = GetToolManager();
        manager->SetKeyStateSource([] { return UINT(0); });
        auto* clone = Install(std::make_unique<CCloneMt>());
        LoadSettings();
        EXPECT_EQ(clone->GetAligned() != FALSE, aligned);

        Drag({{10, 12}}, ToolManager::KEY_SHIFT);  // sets the source, paints nothing
        ASSERT_TRUE(clone->IsSourceSet());
        EXPECT_EQ(clone->GetSourcePoint(), CPoint(10, 12));
        // Both expected colours are taken before anything is painted.
        const uint32_t sourceFirst = Pixel(layer, 10, 12);
        const uint32_t sourceShifted = Pixel(layer, 20, 12);

        Drag({{40, 40}});
        EXPECT_EQ(Pixel(layer, 40, 40), sourceFirst) << aligned;
        // Aligned, the second stroke keeps the offset; not aligned, it
        // starts at the source point again.
        Drag({{50, 40}});
        // The first stroke set an offset from (40, 40) to (10, 12). Aligned, (50, 40) therefore
        // copies (20, 12), with blue 80; not aligned, it copies (10, 12) again, with blue 40.
        EXPECT_EQ(Pixel(layer, 50, 40), aligned ? sourceShifted : sourceFirst) << aligned;
        EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString("Clone"));
        // One undo for each of the two strokes. The check that follows makes sure that the next
        // round starts from the untouched pattern.
        doc->Undo();
        doc->Undo();
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                ASSERT_EQ(Pixel(layer, x, y), 0xFF000000u | uint32_t(y * 4) << 8 | uint32_t(x * 4));
    }
}

TEST_F(PaintingTools, CloneFromAnotherPictureForgetsTheSourceWhenItCloses)
{
    CLayer* target = AddLayer(false, kOpaqueWhite);
    auto sourceDoc = std::make_unique<CCrestollDoc>();
    sourceDoc->SetSize(kSize, kSize);
    auto sourceView = std::make_unique<ToolTestView>();
    sourceDoc->AddView(sourceView.get());
    auto sourceLayer = std::make_unique<CLayer>();
    ASSERT_TRUE(sourceLayer->CreateBitmap(kSize, kSize, false));
    CLayer* source = sourceDoc->AddLayer(std::move(sourceLayer));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            Pixel(source, x, y) = kOpaqueRed;

    Store("Preferences\\CloneBrush", "Index", kHardTip);
    auto* clone = Install(std::make_unique<CCloneMt>());
    LoadSettings();
    // The mouse view decides which document a drag reaches: the source is set in the second
    // picture, then the stroke is made in the first.
    manager->SetMouseView(sourceView.get());
    Drag({{5, 5}}, ToolManager::KEY_SHIFT);
    manager->SetMouseView(&view);
    Drag({{30, 30}});
    EXPECT_EQ(Pixel(target, 30, 30), kOpaqueRed);

    // The source picture closes: the next press forgets it and paints nothing.
    manager->ForgetView(sourceView.get());
    sourceView.reset();
    sourceDoc.reset();
    const std::vector<uint32_t> before = Pixels(target);
    Drag({{10, 50}});
    EXPECT_FALSE(clone->IsSourceSet());
    EXPECT_EQ(Pixels(target), before);
}

}  // namespace

namespace {

TEST_F(PaintingTools, AStrokeEndsOnItsOwnDocumentWhenItsViewCloses)
{
    CLayer* layer = AddLayer(true, 0);
    auto* brush = Install(std::make_unique<CPaintbrushMt>());
    LoadSettings();
    // No release follows, so the stroke is still open when the view is forgotten.
    manager->OnLButtonDown(1, 20, 20);
    manager->OnMouseMove(1, 40, 20);
    ASSERT_EQ(doc->GetWorkLayer(), brush->GetWorkLayer());
    manager->ForgetView(&view);
    EXPECT_FALSE(brush->IsDragging());
    EXPECT_EQ(doc->GetWorkLayer(), nullptr);
    // The tool drops its own work layer here too, whereas after an ordinary release it can keep
    // it, as the mask test below relies on.
    EXPECT_EQ(brush->GetWorkLayer(), nullptr);
    // Closing the view finishes the stroke instead of cancelling it: the paint stays and can be
    // undone.
    EXPECT_GT(Alpha(layer, 30, 20), 0);
    EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString("Paint"));
    EXPECT_EQ(doc->GetUndoNesting(), 0);
}

}  // namespace

namespace {

// Rows painted in one column across a horizontal stroke.
int PaintedRows(CLayer* layer, int x)
{
    // A row counts as soon as its alpha is not zero, however faint, so partly covered edge pixels
    // are included.
    int rows = 0;
    for (int y = 0; y < layer->GetHeight(); ++y)
        rows += (ToolFixture::Pixel(layer, x, y) >> 24) != 0;
    return rows;
}

TEST_F(PaintingTools, PressureSetsTheTipSizeAndHoldsItsLastValue)
{
    struct Case {
        int startPressure, laterPressure;
        bool wantSmall;
    };
    // 19-pixel hard tip; pressure 128 of 255 makes it 9 pixels. A pen that
    // reports 0 mid-stroke keeps the last pressure; a stroke begun at 0
    // ignores pressure throughout.
    const Case cases[] = {{128, 128, true}, {128, 0, true}, {0, 128, false}};
    Store("Preferences\\Paintbrush", "Index", 5);
    // Value 1 ties pressure to the tip size; the last test uses 2, which ties it to opacity.
    Store("Preferences\\Paintbrush", "Stylus", 1);
    Install(std::make_unique<CPaintbrushMt>());
    LoadSettings();
    for (const Case& c : cases) {
        CLayer* layer = AddLayer(true, 0);
        // The pressure has to be set before the press, because the value at the start decides
        // whether the stroke follows pressure at all.
        manager->SetTabletPressure(c.startPressure);
        manager->OnLButtonDown(1, 10, 32);
        manager->SetTabletPressure(c.laterPressure);
        for (int x = 12; x <= 54; x += 2)
            manager->OnMouseMove(1, x, 32);
        manager->OnLButtonUp(0, 54, 32);
        // Column 40 lies far from the press at 10, so only stamps made with the later pressure
        // reach it.
        const int rows = PaintedRows(layer, 40);
        if (c.wantSmall)
            EXPECT_LE(rows, 10) << c.startPressure << "," << c.laterPressure;
        else
            EXPECT_GE(rows, 17) << c.startPressure << "," << c.laterPressure;
        // The shared tip keeps its own size.
        EXPECT_EQ(static_cast<WinRXRoundBrushTip*>(GetBrushTable()->GetAt(5))->GetSize(), 19);
    }
}

}  // namespace

// Strokes on the layer mask go straight into the mask, with the tool's own
// opacity, even after an earlier stroke on the image left a work layer.
TEST_F(PaintingTools, StrokesOnTheMaskPaintTheMaskDirectly)
{
    // Rows are found by the stride, which may be larger than the width, and each pixel takes one
    // element.
    auto maskValue = [](CLayer* layer, int x, int y) {
        RasterSurface& s = layer->GetMask()->surface;
        return int(s.pixels[ptrdiff_t(y) * GetSurfaceStride(&s) + x]);
    };
    Store("Preferences\\Paintbrush", "Opacity", 50);
    Store("Preferences\\Paintbrush", "Index", kHardTip);
    Store("Preferences\\Eraser", "Index", kHardTip);
    auto* brush = Install(std::make_unique<CPaintbrushMt>());
    // The eraser is only added here and made current further down, so the first strokes still go
    // to the paintbrush.
    auto* eraser = new CEraserMt();
    manager->AddTool(eraser);
    LoadSettings();
    GetPreferences()->SetForeColour(0x000000);  // black hides
    GetPreferences()->SetBackColour(0x000000);

    CLayer* layer = AddLayer(true, kOpaqueRed);
    ASSERT_TRUE(layer->CreateMask(CLayer::kMaskRevealAll, nullptr));
    Drag({{10, 20}, {50, 20}});  // on the image: a work layer now exists
    // The work layer outlives the release. The mask stroke below must not paint into it by
    // mistake.
    ASSERT_NE(brush->GetWorkLayer(), nullptr);
    doc->SetEditingMask(true);
    Drag({{30, 40}});  // one stamp: stamps straight into the mask build up
    // Black at 50 percent over a mask value of 255 leaves about 128; without the opacity it would
    // be 0.
    EXPECT_NEAR(maskValue(layer, 30, 40), 128, 2) << "the mask stroke ignores the tool opacity";
    EXPECT_EQ(maskValue(layer, 30, 10), 255);
    EXPECT_EQ(Alpha(layer, 30, 40), 255) << "the image changed";

    manager->SelectTool(eraser->GetCommandId());
    manager->ActivateView(TRUE, &view, nullptr);
    Drag({{10, 50}, {50, 50}});
    EXPECT_EQ(maskValue(layer, 30, 50), 0) << "the eraser paints the background colour into the mask";
    // On the image the eraser would have cleared this alpha, as the layer is transparent; it stays
    // at 255 because only the mask is painted.
    EXPECT_EQ(Alpha(layer, 30, 50), 255);
    EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString("Erase"));
}

// With the work layer carrying the tool opacity, pressure-to-opacity must not
// apply it a second time to the stamps (a mouse reports no pressure).
TEST_F(PaintingTools, PressureToOpacityWithoutPressureKeepsTheToolOpacity)
{
    CLayer* layer = AddLayer(true, 0);
    Store("Preferences\\Paintbrush", "Opacity", 50);
    Store("Preferences\\Paintbrush", "Index", kHardTip);
    Store("Preferences\\Paintbrush", "Stylus", 2);
    Install(std::make_unique<CPaintbrushMt>());
    LoadSettings();
    Drag({{30, 32}});
    // Applied twice, 50 percent would leave about 64, far outside the tolerance of 1.
    EXPECT_NEAR(Alpha(layer, 30, 32), 128, 1);
}
