// The imaging-kit effects, lens flare and lighting on small bitmaps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "effects/core/ImageLeadToolsFilter.h"
#include "effects/core/ImageLensFlaresFilter.h"
#include "effects/core/ImageLightingFilter.h"
#include "platform/framework/Random.h"
#include "platform/imagingkit/KitBitmap.h"
#include "raster/LockedLTB.h"

namespace {

// Runs the imaging-kit effects, the lens flare and the lighting on flat bitmaps and checks single
// pixels against values worked out by hand. Most tests build a bitmap with Flat, set public fields
// on a filter, call Process and read the result back through Px or Bytes; streaks and single
// lights are also drawn directly through static functions. Kit effects report their outcome
// through GetKitResult, and their emboss direction is static state shared between filters. The
// last lighting test drives the preview handlers in the order down, move, up, because a drag
// carries state from one call to the next.
uint8_t* Px(LockedBitmap* b, int x, int y)
{
    return b->pixels + y * GetSurfaceStride(&b->surface) + x * (b->surface.bitsPerPixel / 8);
}

// Every pixel B = G = R = level, alpha 255 (or one byte a pixel at 8 bits).
std::unique_ptr<LockedLTB> Flat(int w, int h, int level, int bits = 32)
{
    auto b = std::make_unique<LockedLTB>(1, 2);
    EXPECT_TRUE(b->Create(w, h, bits, false));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = Px(b.get(), x, y);
            std::memset(p, level, size_t(bits / 8));
            // The alpha is set after the fill has overwritten it. At 8 bits p[3] would be another
            // pixel, or lie past the end of the row, hence the test on the depth.
            if (bits == 32)
                p[3] = 255;
        }
    return b;
}

std::vector<uint8_t> Bytes(LockedBitmap* b)
{
    std::vector<uint8_t> out;
    // Row length without stride padding, so that two bitmaps compare equal on their pixels alone.
    const size_t row = size_t(b->GetWidth()) * size_t(b->surface.bitsPerPixel / 8);
    for (int y = 0; y < b->GetHeight(); ++y)
        out.insert(out.end(), Px(b, 0, y), Px(b, 0, y) + row);
    return out;
}

// ---- imaging-kit effects

TEST(KitEffectTest, NamesAndHelpFollowTheType)
{
    // The last entry, 8, lies one past the known types and must give an empty name and help
    // context 0.
    const struct {
        int type;
        const char* name;
        int help;
    } cases[] = {{0, "Blur Filter", 98},      {1, "Emboss Filter", 103},   {2, "Noise Filter", 100},
                 {3, "Median Filter", 100},   {4, "Mosaic Filter", 104},   {5, "Posterize Filter", 102},
                 {6, "Sharpen Filter", 98},   {7, "Solarize Filter", 102}, {8, "", 0}};
    for (const auto& c : cases) {
        ImageLeadToolsFilter f(c.type);
        EXPECT_STREQ(f.GetName().GetString(), c.name) << c.type;
        EXPECT_EQ(f.GetHelpContext(), c.help) << c.type;
    }
}

TEST(KitEffectTest, RunsOnlyInsideTheRectangleAndDropsTheRegionAfter)
{
    auto b = Flat(8, 8, 200);
    ImageLeadToolsFilter solarize(ImageLeadToolsFilter::Solarize);
    solarize.m_nIntensity = 100;  // 200 and up turn over
    // The third and fourth arguments are the exclusive right and bottom edges, so columns and rows
    // 2 to 4 change. A 200 turns over to 255 - 200 = 55.
    solarize.Process(2, 2, 5, 5, b.get());
    EXPECT_EQ(solarize.GetKitResult(), KIT_SUCCESS);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 5 && y >= 2 && y < 5;
            ASSERT_EQ(Px(b.get(), x, y)[1], inside ? 55 : 200) << x << "," << y;
            // Turning the alpha over as well would make it 0.
            ASSERT_EQ(Px(b.get(), x, y)[3], 255);
        }
    // The rectangle is handed to the kit as a region on the bitmap itself. If it stayed there, it
    // would outlive the call that needed it.
    EXPECT_TRUE(b->kitBitmap.region.empty());
}

TEST(KitEffectTest, ArgumentsOutsideTheKitRangesAreHeldToThem)
{
    // An interpolated posterize can start at 0 levels: the kit gets 2.
    auto b = Flat(4, 1, 0);
    for (int x = 0; x < 4; ++x)
        Px(b.get(), x, 0)[2] = uint8_t(x * 60);  // 0, 60, 120, 180
    ImageLeadToolsFilter start(ImageLeadToolsFilter::Posterize), end(ImageLeadToolsFilter::Posterize);
    start.m_nIntensity = 0;
    end.m_nIntensity = 0;
    // Halfway between 0 and 0 is still 0, so the level count reaches Process below the range and
    // has to be raised there.
    auto mid = start.Interpolate(&end, 50.0f);
    ASSERT_TRUE(mid);
    mid->Process(0, 0, 4, 1, b.get());
    EXPECT_EQ(static_cast<ImageLeadToolsFilter*>(mid.get())->GetKitResult(), KIT_SUCCESS);
    // Two levels leave just 0 and 255 in the red channel: 120 still goes down to 0 and 180 goes up
    // to 255.
    const int expected[] = {0, 0, 0, 255};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(Px(b.get(), x, 0)[2], expected[x]) << x;

    // Solarize past 256 and sharpen past 100 run at the end of the range.
    const struct {
        int type, intensity;
    } beyond[] = {{ImageLeadToolsFilter::Solarize, 300}, {ImageLeadToolsFilter::Sharpen, -500},
                  {ImageLeadToolsFilter::Blur, 5000},   {ImageLeadToolsFilter::Noise, 101},
                  {ImageLeadToolsFilter::Emboss, 1000}, {ImageLeadToolsFilter::Mosaic, -3}};
    for (const auto& c : beyond) {
        auto bitmap = Flat(6, 6, 90);
        ImageLeadToolsFilter f(c.type);
        f.m_nIntensity = c.intensity;
        f.Process(0, 0, 6, 6, bitmap.get());
        // The result code alone is checked. An argument the kit refused would show up here as
        // something other than KIT_SUCCESS.
        EXPECT_EQ(f.GetKitResult(), KIT_SUCCESS) << c.type;
    }
}

TEST(KitEffectTest, InterpolationStepsTheValuesAndEveryEmbossSharesOneDirection)
{
    ImageLeadToolsFilter a(ImageLeadToolsFilter::Noise), b(ImageLeadToolsFilter::Noise);
    a.m_nIntensity = 10;
    b.m_nIntensity = 31;
    b.m_nSecondValue = 3;
    auto mid = a.Interpolate(&b, 50.0f);
    auto* m = static_cast<ImageLeadToolsFilter*>(mid.get());
    EXPECT_EQ(m->m_nType, ImageLeadToolsFilter::Noise);
    // 10 + 21 x 0.5 = 20.5, truncated to 20.
    EXPECT_EQ(m->m_nIntensity, 20);
    EXPECT_EQ(m->m_nSecondValue, 1);

    // Two embosses made one after the other emboss the same way.
    ImageLeadToolsFilter::SetEmbossDirection(0);
    ImageLeadToolsFilter first(ImageLeadToolsFilter::Emboss), second(ImageLeadToolsFilter::Emboss);
    first.m_nIntensity = second.m_nIntensity = 100;
    ImageLeadToolsFilter::SetEmbossDirection(2);  // east
    // Columns rise by 20 from 0 to 140 while the rows are all alike. The slope runs one way only,
    // which is what makes an east emboss differ from a north one; a flat bitmap could not tell
    // them apart. Three bytes are filled so that the alpha stays 255.
    auto ramp = [] {
        auto b = Flat(8, 8, 0);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                std::memset(Px(b.get(), x, y), x * 20, 3);
        return b;
    };
    auto one = ramp(), two = ramp(), north = ramp();
    first.Process(0, 0, 8, 8, one.get());
    second.Process(0, 0, 8, 8, two.get());
    EXPECT_EQ(Bytes(one.get()), Bytes(two.get()));
    // The same filter object now gives another picture, which shows that the direction is read
    // when Process runs and not kept from construction. It also leaves the shared direction at 0
    // for later tests.
    ImageLeadToolsFilter::SetEmbossDirection(0);
    second.Process(0, 0, 8, 8, north.get());
    EXPECT_NE(Bytes(one.get()), Bytes(north.get()));
}

TEST(KitEffectTest, MaskPlaneIsFilteredAndAKitFailureLeavesTheBitmap)
{
    auto mask = Flat(4, 4, 200, 8);
    ImageLeadToolsFilter solarize(ImageLeadToolsFilter::Solarize);
    solarize.m_nIntensity = 128;
    solarize.Process(0, 0, 4, 4, mask.get());
    EXPECT_EQ(solarize.GetKitResult(), KIT_SUCCESS);
    // The one byte of a mask pixel is treated like a colour channel: 255 - 200 = 55.
    EXPECT_EQ(*Px(mask.get(), 3, 3), 55);

    // A depth the kit cannot filter answers a failure and changes nothing.
    auto odd = std::make_unique<LockedLTB>(1, 2);
    KitBitmap sixteen;
    ASSERT_EQ(KitCreateBitmap(sixteen, 4, 4, 4), KIT_SUCCESS);
    // Only the kit bitmap is replaced; the surface fields that Px relies on are not set up for it.
    // That is why the bytes are read from kitBitmap directly before and after.
    odd->kitBitmap = std::move(sixteen);  // a depth no layer has
    const std::vector<uint8_t> before(odd->kitBitmap.pixels, odd->kitBitmap.pixels + odd->kitBitmap.ByteSize());
    ImageLeadToolsFilter blur(ImageLeadToolsFilter::Blur);
    blur.m_nIntensity = 3;
    blur.Process(0, 0, 4, 4, odd.get());
    EXPECT_NE(blur.GetKitResult(), KIT_SUCCESS);
    EXPECT_EQ(std::vector<uint8_t>(odd->kitBitmap.pixels, odd->kitBitmap.pixels + odd->kitBitmap.ByteSize()), before);
}

// ---- lens flare

TEST(LensFlareTest, BrightnessZeroChangesNothingAndFullPixelsStayFull)
{
    // Runs each of the lens types 0 to 2, since they may draw different parts.
    for (int lens = 0; lens < 3; ++lens) {
        SCOPED_TRACE(lens);
        auto grey = Flat(120, 90, 100);
        const std::vector<uint8_t> before = Bytes(grey.get());
        ImageLensFlaresFilter dark;
        dark.m_nLensType = lens;
        dark.m_fBrightness = 0.0f;
        dark.m_nCentreX = 40;
        dark.m_nCentreY = 30;
        dark.Process(0, 0, 120, 90, grey.get());
        EXPECT_EQ(Bytes(grey.get()), before);

        auto white = Flat(120, 90, 255);
        const std::vector<uint8_t> full = Bytes(white.get());
        ImageLensFlaresFilter bright;
        bright.m_nLensType = lens;
        bright.m_fBrightness = 2.0f;
        // Light added to 255 has to saturate. A sum that wrapped round in a byte would come out
        // darker and break the comparison.
        bright.Process(0, 0, 120, 90, white.get());
        EXPECT_EQ(Bytes(white.get()), full);
    }
}

TEST(LensFlareTest, CentreOutsideStillDrawsWhatFallsInsideAndAMaskIsLeft)
{
    // A fixed seed makes the flare's random numbers, and so the picture, repeatable.
    CrtSrand(7);
    auto b = Flat(100, 100, 0);
    ImageLensFlaresFilter f;
    // The centre lies 60 pixels left of the bitmap, so pixel (0, 50) is at distance 60, well
    // within the glow.
    f.m_nCentreX = -60;
    f.m_nCentreY = 50;
    f.Process(0, 0, 100, 100, b.get());
    // The glow of radius 100 reaches 40 pixels in.
    EXPECT_GT(Px(b.get(), 0, 50)[2], 0);
    EXPECT_EQ(Px(b.get(), 0, 50)[3], 255);

    auto mask = Flat(50, 50, 0, 8);
    // The centre is moved inside the mask, so that an unchanged mask means it was refused and not
    // merely missed.
    f.m_nCentreX = 25;
    f.m_nCentreY = 25;
    f.Process(0, 0, 50, 50, mask.get());
    EXPECT_EQ(Bytes(mask.get()), std::vector<uint8_t>(2500, 0));
}

TEST(LensFlareTest, StreaksStayOnTheirLineWhenClippedOrFarAway)
{
    // Clipped at its start, the line's visible part keeps its slope:
    // from (-100, 0) to (100, 100) it crosses x = 0 at y = 50.
    auto b = Flat(20, 120, 0);
    // The slope is half a row per column, which gives y = 55 at x = 10. Moving the start to x = 0
    // without moving y along would light (0, 0) instead, so that pixel has to stay 0.
    ImageLensFlaresFilter::AddLine(b.get(), CPoint(-100, 0), CPoint(100, 100), 200, 200, 200);
    EXPECT_EQ(Px(b.get(), 0, 50)[2], 200);
    EXPECT_EQ(Px(b.get(), 0, 0)[2], 0);
    EXPECT_EQ(Px(b.get(), 10, 55)[2], 200);

    // A steep line from 40,000 pixels away: 16.16 positions need 64 bits.
    auto far = Flat(10, 10, 0);
    ImageLensFlaresFilter::AddLine(far.get(), CPoint(-39995, -40000), CPoint(40005, 40002), 100, 100, 100);
    for (int y = 0; y < 10; ++y) {
        // Repeats the fixed-point walk: the start column in 16.16 plus one truncated step, 65534,
        // for each of the rows passed. At y = 0 that is 247680 >> 16 = 3. The start alone, -39995
        // x 65536, is about -2.6 billion and does not fit in 32 bits.
        const int x = int(((int64_t(-39995) << 16) + (int64_t(80000) * 65536 / 80002) * (y + 40000)) >> 16);
        // Rows 0 to 6 meet columns 3 to 9; below them the line has left the bitmap, and Px would
        // address memory outside the row.
        if (x >= 0 && x < 10) {
            EXPECT_EQ(Px(far.get(), x, y)[0], 100) << y;
        }
    }
}

TEST(LensFlareTest, InterpolationMovesTheCentreAndBrightness)
{
    ImageLensFlaresFilter a, b;
    a.m_nLensType = 2;
    b.m_nCentreX = 300;
    b.m_nCentreY = 0;
    b.m_fBrightness = 2.0f;
    auto mid = a.Interpolate(&b, 25.0f);
    auto* m = static_cast<ImageLensFlaresFilter*>(mid.get());
    // The expected values fit a default centre of (100, 100) and brightness 1: 100 + 200 / 4 =
    // 150, 100 - 100 / 4 = 75 and 1 + 1 / 4 = 1.25. The lens type was set on the start filter and
    // carries over whole.
    EXPECT_EQ(m->m_nCentreX, 150);
    EXPECT_EQ(m->m_nCentreY, 75);
    EXPECT_FLOAT_EQ(m->m_fBrightness, 1.25f);
    EXPECT_EQ(m->m_nLensType, 2);
}

// ---- lighting

LightSource Candle(int x, int y, float length, float intensity)
{
    LightSource l;
    l.x = x;
    l.y = y;
    l.length = length;
    l.intensity = intensity;
    l.type = LightSource::Candle;
    return l;
}

TEST(LightingTest, CandleGoldenPixelsAndDarkeningStopsAtZero)
{
    auto b = Flat(200, 150, 100);
    ImageLightingFilter::ApplyLight(Candle(100, 70, 80.0f, 250.0f), 100, 70, CRect(0, 0, 200, 150), b.get(),
                                    nullptr);
    // A = (80 - 40) / 80 x 250 + 1 = 126 on every channel.
    for (const CPoint p : {CPoint(140, 70), CPoint(60, 70), CPoint(100, 110), CPoint(100, 30)}) {
        EXPECT_EQ(Px(b.get(), p.x, p.y)[0], 226) << p.x << "," << p.y;
        EXPECT_EQ(Px(b.get(), p.x, p.y)[2], 226);
        EXPECT_EQ(Px(b.get(), p.x, p.y)[3], 255);
    }
    // At the centre the light adds 251, and 100 + 251 is held to 255.
    EXPECT_EQ(Px(b.get(), 100, 70)[1], 255);
    // Distance 81 is just past the length of 80, so nothing is added.
    EXPECT_EQ(Px(b.get(), 181, 70)[1], 100);

    auto dark = Flat(60, 60, 100);
    ImageLightingFilter::ApplyLight(Candle(30, 30, 20.0f, -500.0f), 30, 30, CRect(0, 0, 60, 60), dark.get(),
                                    nullptr);
    EXPECT_EQ(Px(dark.get(), 30, 30)[0], 0);
    // At distance 10, A = 0.5 x -500 + 1 = -249, far more than the 100 there is to take away. The
    // result stops at 0 instead of wrapping.
    EXPECT_EQ(Px(dark.get(), 40, 30)[0], 0);
    EXPECT_EQ(Px(dark.get(), 49, 30)[0], 100 - 24);  // A = 1/20 x -500 + 1
}

TEST(LightingTest, NothingChangesWithoutLightsOrOutsideTheRectangle)
{
    auto b = Flat(40, 40, 90);
    const std::vector<uint8_t> before = Bytes(b.get());
    ImageLightingFilter none;
    none.Process(0, 0, 40, 40, b.get());
    EXPECT_EQ(Bytes(b.get()), before);

    // Shorter than a pixel: no light and no division by zero.
    ImageLightingFilter::ApplyLight(Candle(20, 20, 0.5f, 250.0f), 20, 20, CRect(0, 0, 40, 40), b.get(), nullptr);
    EXPECT_EQ(Bytes(b.get()), before);

    // A light reaching past the bitmap changes only the rectangle's pixels.
    ImageLightingFilter::ApplyLight(Candle(0, 0, 200.0f, 250.0f), 0, 0, CRect(5, 5, 10, 10), b.get(), nullptr);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(Px(b.get(), x, y)[0] != 90, x >= 5 && x < 10 && y >= 5 && y < 10) << x << "," << y;

    auto mask = Flat(40, 40, 90, 8);
    ImageLightingFilter one;
    one.AddLight(20, 20);
    // The light stands in the middle of the mask, yet the 8-bit plane keeps its 90s.
    one.Process(0, 0, 40, 40, mask.get());
    EXPECT_EQ(Bytes(mask.get()), std::vector<uint8_t>(1600, 90));
}

TEST(LightingTest, LightsStandAtDocumentPositionsOnAMovedLayer)
{
    CCrestollDoc doc;
    doc.SetSize(60, 40);
    auto owned = std::make_unique<CLayer>();
    ASSERT_TRUE(owned->CreateBitmap(30, 20, false));
    owned->FillSelection(nullptr, 0x404040, 100);
    // The document takes over the layer; the returned pointer is what the rest of the test uses.
    CLayer* layer = doc.AddLayer(std::move(owned));
    layer->SetPosition(CPoint(10, 5));
    ImageLightingFilter f;
    // Ties the filter to the layer, whose position is needed to turn document positions into
    // bitmap ones.
    f.SetTarget(&doc, layer);
    LightSource* light = f.AddLight(20, 15);
    light->type = LightSource::Candle;
    light->length = 4.0f;
    f.Apply(0, 0, 30, 20, true);
    // Document (20, 15) less the layer position (10, 5) is bitmap pixel (10, 10). Pixel (20, 15)
    // is where the light would land if the position were ignored, and (15, 10) is 5 pixels away,
    // beyond the length of 4.
    EXPECT_GT(Px(layer->GetImage(), 10, 10)[0], 0x40);
    EXPECT_EQ(Px(layer->GetImage(), 20, 15)[0], 0x40);
    EXPECT_EQ(Px(layer->GetImage(), 15, 10)[0], 0x40);
}

TEST(LightingTest, SpotLightsAnEllipseAlongItsDirection)
{
    LightSource spot;
    spot.x = spot.y = 50;
    spot.direction = 90.0f;  // toward +x
    spot.length = 40.0f;
    auto b = Flat(100, 100, 50);
    ImageLightingFilter::ApplyLight(spot, 50, 50, CRect(0, 0, 100, 100), b.get(), nullptr);
    // The patch is centred 0.6 R along the direction: A = T[24] + 1 = 201.
    EXPECT_EQ(Px(b.get(), 74, 50)[0], 50 + 201);
    // These points are also 24 pixels from the light, one behind it and one to its side. Both stay
    // at 50, so the patch follows the direction and is not a ring round the light.
    EXPECT_EQ(Px(b.get(), 26, 50)[0], 50);
    EXPECT_EQ(Px(b.get(), 50, 74)[0], 50);
    EXPECT_EQ(Px(b.get(), 89, 50)[0], 54);  // (1 - 0.75) x T[39] + 1
    EXPECT_EQ(Px(b.get(), 91, 50)[0], 50);  // past the reach
}

TEST(LightingTest, NewLightsCopyTheSelectedOneAndDraggedSpreadStaysInRange)
{
    ImageLightingFilter f;
    LightSource* first = f.AddLight(10, 10);
    EXPECT_EQ(first->type, LightSource::Spot);
    EXPECT_FLOAT_EQ(first->intensity, 250.0f);
    first->red = 0.5f;
    first->intensity = -100.0f;
    first->type = LightSource::Candle;
    first->direction = 45.0f;
    first->spread = 90.0f;
    first->length = 33.0f;
    // A new light takes its position from the arguments and the remaining settings checked here
    // from the light selected at that moment, then becomes the selected one itself.
    LightSource* second = f.AddLight(70, 20);
    EXPECT_EQ(f.m_nSelected, 1);
    EXPECT_EQ(second->x, 70);
    EXPECT_FLOAT_EQ(second->red, 0.5f);
    EXPECT_FLOAT_EQ(second->intensity, -100.0f);
    EXPECT_EQ(second->type, LightSource::Candle);
    EXPECT_FLOAT_EQ(second->direction, 45.0f);
    EXPECT_FLOAT_EQ(second->spread, 90.0f);
    EXPECT_FLOAT_EQ(second->length, 33.0f);
    // Deleting the second light selects the first again; deleting that one too leaves no light,
    // which is marked by -1.
    f.DeleteSelectedLight();
    EXPECT_EQ(f.m_nSelected, 0);
    f.DeleteSelectedLight();
    EXPECT_EQ(f.m_nSelected, -1);
    EXPECT_EQ(f.GetLightCount(), 0);

    // A spot at (100, 100) facing down, reach 80, cone 60: its first spread
    // handle sits at 100 + 80 x (sin -30, cos -30) = (60, 169).
    ImageLightingFilter g;
    g.AddLight(100, 100);
    // A return of 1 means a handle was hit and a drag has begun.
    ASSERT_EQ(g.OnPreviewMouseDown(nullptr, 60, 169, 0, 0, 1.0f), 1);
    EXPECT_TRUE(g.m_bDragSpread);
    // The spread is twice the angle between the light's direction and the mouse. Here (1, 100) is
    // about 0.6 degrees off, which would give a cone of about 1 degree, so it is held to 10.
    g.OnPreviewMouseMove(nullptr, 101, 200, 0, 0, 1.0f);  // almost along the direction
    EXPECT_FLOAT_EQ(g.GetLight(0)->spread, 10.0f);
    // At 180 degrees off, the doubled angle would be 360, which is held to 160.
    g.OnPreviewMouseMove(nullptr, 100, 20, 0, 0, 1.0f);  // straight behind
    EXPECT_FLOAT_EQ(g.GetLight(0)->spread, 160.0f);
    // The drag has to end before another handle can be taken up.
    g.OnPreviewMouseUp(nullptr, 100, 20, 0, 0, 1.0f);
    EXPECT_FALSE(g.m_bDragging);
    // The direction handle (100, 180) turns and lengthens the light.
    ASSERT_EQ(g.OnPreviewMouseDown(nullptr, 100, 180, 0, 0, 1.0f), 1);
    EXPECT_TRUE(g.m_bDragDirection);
    // The mouse is now 30 pixels to the right of the light at its own height, so the direction
    // becomes 90 and the length 30.
    g.OnPreviewMouseMove(nullptr, 130, 100, 0, 0, 1.0f);
    EXPECT_FLOAT_EQ(g.GetLight(0)->direction, 90.0f);
    EXPECT_FLOAT_EQ(g.GetLight(0)->length, 30.0f);
    g.OnPreviewMouseUp(nullptr, 130, 100, 0, 0, 1.0f);
    // No handle is near (5, 5), so nothing is grabbed and the answer is 0.
    EXPECT_EQ(g.OnPreviewMouseDown(nullptr, 5, 5, 0, 0, 1.0f), 0);
}

}  // namespace
