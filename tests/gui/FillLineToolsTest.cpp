// The gradient, line and flood fill tools in a document view: where the
// paint lands on a layer away from (0, 0) with a selection, which clicks
// record nothing, and that every step undoes and redoes exactly.
#include <cmath>
#include <vector>

#include "GuiTestApp.h"
#include "ToolTestSupport.h"
#include "document/UndoStack.h"
#include "raster/Selection.h"
#include "tools/FillMt.h"
#include "tools/GradientFillMt.h"
#include "tools/DeformMt.h"
#include "tools/LineMt.h"
#include "tools/ShapeMt.h"

namespace {

// The drawing tests prepare a layer, install a tool, replay a mouse drag given in canvas
// coordinates and then check the layer's pixels or the tool's own points. The fixture sets the two
// colours, so gradients run from red to blue while lines and fills paint red. Pixels are read in
// layer coordinates, so on the offset layer an expected position is the canvas one plus 10. Where
// undo is checked, the pixel copy is taken just before the drag, because undo is compared with it.
// The last test draws nothing: it writes bad values to the settings store and reloads the tools
// from there.
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;

class FillLineTools : public ToolFixture {
protected:
    void SetUp() override
    {
        TestApp();
        ToolFixture::SetUp();
        // The expected pixel values in the tests depend on these two colours: the gradient starts
        // in the foreground red and ends in the background blue.
        GetPreferences()->SetForeColour(RGB(255, 0, 0));
        GetPreferences()->SetBackColour(RGB(0, 0, 255));
    }

    // A white 84 x 84 layer placed at (-10, -10): the current layer always
    // covers the canvas, so an offset one reaches beyond it. Layer pixel
    // (x, y) is canvas (x - 10, y - 10).
    CLayer* AddOffsetLayer()
    {
        auto layer = std::make_unique<CLayer>();
        // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and this
        // method has to return a layer.
        EXPECT_TRUE(layer->CreateBitmap(84, 84, false));
        for (int y = 0; y < 84; ++y)
            for (int x = 0; x < 84; ++x)
                Pixel(layer.get(), x, y) = kWhite;
        layer->SetPosition(CPoint(-10, -10));
        // The document takes ownership here; the returned pointer is only borrowed and is good as
        // long as the document keeps the layer.
        return doc->AddLayer(std::move(layer));
    }

    void Select(const CRect& r)
    {
        // The selection has the size of the canvas, not of the layer, so `r` is in canvas
        // coordinates even when the layer is offset.
        doc->SetSelection(CCrestollDoc::NewCanvasSelection(kSize, kSize));
        doc->GetSelection()->SetRect(r);
    }

    // Undo restores `before`, redo the state now.
    void ExpectUndoRedo(CLayer* layer, const std::vector<uint32_t>& before)
    {
        // Exactly one step may lie between `before` and now, since a single undo has to reach
        // `before`. The inequality check keeps a tool that painted nothing from passing. The step
        // is left redone.
        const auto after = Pixels(layer);
        EXPECT_NE(after, before);
        doc->Undo();
        EXPECT_EQ(Pixels(layer), before);
        doc->Redo();
        EXPECT_EQ(Pixels(layer), after);
    }

    // The layer pixels (in layer coordinates) that differ from `before`.
    static CRect ChangedBounds(CLayer* layer, const std::vector<uint32_t>& before)
    {
        // Starts empty, and a union with an empty rectangle yields the other one, so the first
        // differing pixel sets the box. Right and bottom are exclusive: a lone change at (30, 30)
        // gives (30, 30, 31, 31), and no change leaves the box empty. Unchanged holes inside the
        // box do not show.
        CRect box;
        const auto now = Pixels(layer);
        for (int y = 0; y < layer->GetHeight(); ++y)
            for (int x = 0; x < layer->GetWidth(); ++x)
                if (now[size_t(y * layer->GetWidth() + x)] != before[size_t(y * layer->GetWidth() + x)])
                    box.UnionRect(box, CRect(x, y, x + 1, y + 1));
        return box;
    }

    // Tests that expect false here also rely on adding a layer leaving no undo step.
    bool CanUndo() const { return doc->GetUndoStack()->CanUndo(); }
};

// --- Gradient Fill

TEST_F(FillLineTools, GradientFillsTheSelectionOnAnOffsetLayerAndUndoesExactly)
{
    CLayer* layer = AddOffsetLayer();
    auto* tool = Install(std::make_unique<CGradientFillMt>());
    Select(CRect(20, 20, 30, 30));
    const auto before = Pixels(layer);
    Drag({{20, 25}, {25, 25}, {29, 25}});
    EXPECT_EQ(tool->GetStartPoint(), CPoint(20, 25));
    // The drag runs along one row only, yet the gradient must cover every edge of the selection:
    // canvas 20 to 30 becomes layer 30 to 40 on both axes.
    EXPECT_EQ(ChangedBounds(layer, before), CRect(30, 30, 40, 40)) << "the selection, in layer coordinates";
    // Sampled at pixel centres: within 2 levels of the end colours.
    EXPECT_GE(Pixel(layer, 30, 35) >> 16 & 0xFF, 0xFDu);
    // Layer x 39 is canvas x 29, the last selected column and the end of the drag, so the low
    // byte, blue, is near its maximum.
    EXPECT_GE(Pixel(layer, 39, 35) & 0xFF, 0xFCu);
    EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString("Gradient Fill"));
    ExpectUndoRedo(layer, before);
}

TEST_F(FillLineTools, GradientClickWithoutMovementAndEmptySelection)
{
    CLayer* layer = AddOffsetLayer();
    Install(std::make_unique<CGradientFillMt>());
    // Press and release on the same point give a gradient of no length, which must not reach the
    // undo list.
    Drag({{20, 25}, {20, 25}});
    EXPECT_FALSE(CanUndo());

    // An empty selection fills the whole picture, not the layer beyond it.
    Select(CRect(0, 0, 0, 0));
    const auto before = Pixels(layer);
    Drag({{0, 10}, {63, 10}});
    // The canvas starts at layer pixel 10 and ends at 74, so the 10 pixel margin of the 84 pixel
    // layer stays white on all sides.
    EXPECT_EQ(ChangedBounds(layer, before), CRect(10, 10, 74, 74));
    ExpectUndoRedo(layer, before);
}

TEST_F(FillLineTools, GradientStartOpacityZeroLeavesTheStartAlone)
{
    CLayer* layer = AddOffsetLayer();
    auto* tool = Install(std::make_unique<CGradientFillMt>());
    tool->SetStartOpacity(0);
    // Canvas (12, 20) is layer (22, 30) and the end (40, 20) is layer (50, 30). The samples lie
    // before, at and beyond these points, so they also show that both ends of the gradient extend
    // outwards.
    Drag({{12, 20}, {40, 20}});
    EXPECT_EQ(Pixel(layer, 10, 30), kWhite) << "before the start";
    EXPECT_EQ(Pixel(layer, 22, 30), kWhite) << "at the start";
    EXPECT_EQ(Pixel(layer, 60, 30), kBlue) << "past the end, fully opaque";
}

TEST_F(FillLineTools, ShiftTurnsAFiftyDegreeGradientIntoFortyFiveWithItsLength)
{
    AddOffsetLayer();
    auto* tool = Install(std::make_unique<CGradientFillMt>());
    // 20 pixels at 50 degrees below the horizontal.
    const CPoint end(10 + int(std::lround(20 * std::cos(50 * M_PI / 180))), 10 + int(std::lround(20 * std::sin(50 * M_PI / 180))));
    // The end rounds to (23, 25), an offset of 13 by 15, which is not yet diagonal; only the
    // constraint can make both parts equal.
    Drag({{10, 10}, end}, CDragConstraint::KEY_SHIFT);
    // Read back from the tool, since it holds the constrained end and not the point that was
    // dragged to. The length may be off by 2 because both points are whole pixels.
    const CSize d = tool->GetEndPoint() - tool->GetStartPoint();
    EXPECT_EQ(d.cx, d.cy);
    EXPECT_NEAR(std::hypot(d.cx, d.cy), 20, 2);
}

// --- Line

TEST_F(FillLineTools, LineLandsOnAnOffsetLayerAndUndoesExactly)
{
    CLayer* layer = AddOffsetLayer();
    auto* tool = Install(std::make_unique<CLineMt>());
    tool->SetWeight(3);
    // Without smoothing the painted pixels are exactly kRed and the edges can be compared by
    // equality.
    tool->SetAntiAliased(FALSE);
    Select(CRect(0, 0, 30, kSize));
    const auto before = Pixels(layer);
    Drag({{15, 30}, {45, 30}});
    EXPECT_EQ(Pixel(layer, 30, 40), kRed) << "canvas (20, 30)";
    // Five rows below the line's centre, well outside a weight of 3.
    EXPECT_EQ(Pixel(layer, 30, 45), kWhite);
    const CRect changed = ChangedBounds(layer, before);
    // Canvas 15 is layer 25: the line does not reach back past its start point. Its far end,
    // canvas 45, would be layer 55 but for the selection.
    EXPECT_EQ(changed.left, 25);
    EXPECT_EQ(changed.right, 40) << "stops at the selection's right edge, canvas 30";
    EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString("Line"));
    ExpectUndoRedo(layer, before);
}

TEST_F(FillLineTools, LineWeightOneIsOnePixelWithoutAntiAliasingAndPartialWithIt)
{
    CLayer* layer = AddLayer(false, kWhite);
    auto* tool = Install(std::make_unique<CLineMt>());
    tool->SetWeight(1);
    Drag({{5, 5}, {5, 5}});
    EXPECT_FALSE(CanUndo()) << "a click draws nothing";

    tool->SetAntiAliased(FALSE);
    Drag({{5, 10}, {30, 10}});
    // The end columns 5 and 30 are left out, so how the line's ends are drawn is not fixed here.
    for (int x = 6; x < 30; ++x) {
        int red = 0;
        for (int y = 0; y < kSize; ++y) {
            red += Pixel(layer, x, y) == kRed;
            EXPECT_TRUE(Pixel(layer, x, y) == kRed || Pixel(layer, x, y) == kWhite);
        }
        EXPECT_EQ(red, 1) << x;
    }
    // The second line goes onto the same layer. The first left only red and white, so any other
    // colour must come from smoothing; the slope makes partly covered pixels certain to arise.
    tool->SetAntiAliased(TRUE);
    Drag({{5, 20}, {35, 35}});
    int partial = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            partial += Pixel(layer, x, y) != kRed && Pixel(layer, x, y) != kWhite;
    EXPECT_GT(partial, 0);
}

// --- Flood Fill

TEST_F(FillLineTools, FloodFillWithToleranceZeroFillsOnlyEqualPixels)
{
    CLayer* layer = AddLayer(false, kWhite);
    // The wall spans the full width and differs from white by one level per channel, enough to
    // stop a fill with tolerance 0.
    for (int x = 0; x < kSize; ++x)
        Pixel(layer, x, 20) = 0xFFFEFEFE;  // a near-white wall
    auto* tool = Install(std::make_unique<CFillMt>());
    tool->SetTolerance(0);
    const auto before = Pixels(layer);
    Drag({{5, 5}, {5, 5}});
    EXPECT_EQ(Pixel(layer, 5, 5), kRed);
    EXPECT_EQ(Pixel(layer, 5, 19), kRed);
    EXPECT_EQ(Pixel(layer, 5, 20), 0xFFFEFEFEu);
    // White like the clicked pixel but behind the wall: the fill follows connected pixels and does
    // not replace a colour everywhere.
    EXPECT_EQ(Pixel(layer, 5, 30), kWhite);
    ExpectUndoRedo(layer, before);
}

TEST_F(FillLineTools, FloodFillOutsideThePictureAddsNoStep)
{
    CLayer* layer = AddOffsetLayer();
    Install(std::make_unique<CFillMt>());
    const auto before = Pixels(layer);
    // One point beyond each side of the canvas. Canvas (-1, 5) is layer (9, 15), a real pixel of
    // this layer, so it is the canvas that decides and not the layer's extent.
    for (CPoint p : {CPoint(-1, 5), CPoint(kSize, 5), CPoint(5, kSize), CPoint(5, -3)})
        Drag({p, p});
    EXPECT_FALSE(CanUndo());
    EXPECT_EQ(Pixels(layer), before);
    // On the layer, with a selection, offset: only the selected part.
    Select(CRect(20, 20, 30, 30));
    Drag({{25, 25}, {25, 25}});
    // The layer is still one even white, so only the selection can have stopped the fill at these
    // edges.
    EXPECT_EQ(ChangedBounds(layer, before), CRect(30, 30, 40, 40));
    ExpectUndoRedo(layer, before);
}

// --- Hand-edited settings

TEST_F(FillLineTools, HandEditedSettingsOutOfRangeFallBack)
{
    CFillMt fill;
    CLineMt line;
    CShapeMt shape;
    CGradientFillMt gradient;
    CDeformMt deform;
    auto write = [](CConfigurable& c, const char* name, DWORD value) {
        AppKey().WriteDword(c.GetSectionName(), name, value);
    };
    auto load = [](CConfigurable& c) { c.LoadSection(c.GetSectionName()); };
    // 17 is one above the highest blend mode kept below, and 0xFFFFFFFF reads as -1 once it is a
    // signed int. Settings with other limits get their own value in the first pass.
    for (DWORD bad : {DWORD(17), DWORD(0xFFFFFFFF)}) {
        SCOPED_TRACE(bad);
        write(fill, "BlendMode", bad);
        write(line, "BlendMode", bad);
        write(shape, "BlendMode", bad);
        write(shape, "Opacity", bad == 17 ? 250 : bad);
        write(line, "Weight", bad == 17 ? 0 : bad);
        write(gradient, "FillType", bad == 17 ? 4 : bad);
        write(deform, "ResampleMethod", bad == 17 ? 3 : bad);
        write(deform, "Selection Mode", bad == 17 ? 2 : bad);
        // The element type is spelled out because pointers to five different classes have no
        // common type to deduce.
        for (CConfigurable* c : std::initializer_list<CConfigurable*>{&fill, &line, &shape, &gradient, &deform})
            load(*c);
        EXPECT_EQ(fill.GetBlendMode(), 0);
        EXPECT_EQ(line.GetBlendMode(), 0);
        EXPECT_EQ(shape.GetBlendMode(), 0);
        // Opacity goes to the nearer limit instead of a default: 250 becomes 100, and 0xFFFFFFFF,
        // as -1, becomes 0.
        EXPECT_EQ(shape.GetOpacity(), bad == 17 ? 100 : 0);
        EXPECT_EQ(line.GetWeight(), 1);
        EXPECT_EQ(gradient.GetFillType(), CGradientFillMt::FILL_LINEAR);
        EXPECT_EQ(deform.GetResampling(), CDeformMt::RESAMPLE_BILINEAR);
        EXPECT_EQ(deform.GetSelectionMode(), CDeformMt::SELECTION_CUT);
    }
    // Values in range are kept.
    write(fill, "BlendMode", 16);
    // Just below the 3 that was rejected above, so the pair pins the upper limit from both sides.
    write(deform, "ResampleMethod", 2);
    load(fill);
    load(deform);
    EXPECT_EQ(fill.GetBlendMode(), 16);
    EXPECT_EQ(deform.GetResampling(), CDeformMt::RESAMPLE_BICUBIC);
}

}  // namespace
