/*
 * Paints a lens flare by adding light to a 32-bit bitmap, and lets the user drag its centre in the
 * preview. Process moves the light into bitmap coordinates, then lays down a glow, streaks, a ring
 * and a row of reflections on the line through the light and the bitmap's centre. The shapes all
 * write through Canvas::Add, which clips and saturates, so they may overlap and run off the edges.
 * The mouse handlers change the same centre that Process and DrawOverlay read, with m_bDragging
 * linking press, move and release.
 */
#include "effects/core/ImageLensFlaresFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "document/Layer.h"
#include "platform/framework/Random.h"
#include "platform/gdi/DC.h"
#include "raster/LockedBitmap.h"

IMPLEMENT_DYNAMIC(ImageLensFlaresFilter, ImageFilter)

namespace {

// Plain ints, so a scaled part may pass 255 until Bright or Canvas::Add limits it.
struct Rgb {
    int r, g, b;
};

// Adds the colour to the pixel's blue, green and red, saturating; the
// fourth byte stays and positions off the bitmap are skipped.
struct Canvas {
    uint8_t* pixels;
    int stride;
    int width;
    int height;

    void Add(int x, int y, Rgb c) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        // Widened before multiplying, so the offset into a large bitmap does not overflow an int.
        uint8_t* p = pixels + ptrdiff_t(y) * stride + ptrdiff_t(x) * 4;
        // Only the upper end is limited, so the colour parts must be zero or more.
        p[0] = uint8_t(std::min(255, p[0] + c.b));
        p[1] = uint8_t(std::min(255, p[1] + c.g));
        p[2] = uint8_t(std::min(255, p[2] + c.r));
    }
};

// Truncates, so faint colours vanish early: 5 at 0.15 gives 0.
Rgb Scale(Rgb c, float f) { return Rgb{int(float(c.r) * f), int(float(c.g) * f), int(float(c.b) * f)}; }

// Caps each part at 255: {115, 255, 115} at 1.5 gives {172, 255, 172}.
Rgb Bright(Rgb c, float brightness)
{
    const Rgb s = Scale(c, brightness);
    return Rgb{std::min(s.r, 255), std::min(s.g, 255), std::min(s.b, 255)};
}

// The fraction is in 1/65536 steps; 65535 is just under one, so 7 becomes 6.
Rgb Fixed(Rgb c, int64_t fraction16)
{
    return Rgb{int((c.r * fraction16) >> 16), int((c.g * fraction16) >> 16), int((c.b * fraction16) >> 16)};
}

// The walk along the major axis in 16.16 fixed point. The positions are
// 64-bit: 32 bits overflow past 32,767 pixels. A walk clipped at its start
// advances the minor coordinate by the skipped steps, so what shows stays
// on the line.
void Line(const Canvas& cv, CPoint p0, CPoint p1, Rgb colour)
{
    // The axis with the longer span is walked, so the slope stays within one pixel a step; a tie
    // goes to y.
    const bool xMajor = std::abs(p1.y - p0.y) < std::abs(p1.x - p0.x);
    int a0 = xMajor ? p0.x : p0.y, b0 = xMajor ? p0.y : p0.x;
    int a1 = xMajor ? p1.x : p1.y, b1 = xMajor ? p1.y : p1.x;
    // The longer span is zero only when both ends are the same point. Nothing is drawn then, and
    // the division below is avoided.
    if (a0 == a1)
        return;
    // Both coordinates are swapped together, so the walk runs upward along the same line.
    if (a1 < a0) {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    // A rise of 5 over 10 steps gives 32768, half a pixel a step.
    const int64_t slope = (int64_t(b1 - b0) * 65536) / int64_t(a1 - a0);
    int64_t minor = int64_t(b0) * 65536;
    int64_t start = a0;
    if (start < 0) {
        // Starting at -4 with slope 32768 adds 131072, the two pixels the line would have moved by
        // position 0.
        minor += slope * -start;
        start = 0;
    }
    // The end is exclusive: the pixel at a1 itself is not drawn.
    const int64_t end = std::min<int64_t>(a1, xMajor ? cv.width : cv.height);
    for (int64_t a = start; a < end; ++a, minor += slope) {
        const int64_t whole = minor >> 16;
        // A small margin is kept because a centre just off the bitmap can still light a neighbour
        // on it. The loop goes on instead of stopping, since a slanting line may enter later.
        if (whole < -2 || whole > int64_t(xMajor ? cv.height : cv.width) + 1)
            continue;
        // The shift rounds down, so the fraction is positive for negative positions too: -0.25
        // splits into -1 and 0.75.
        const int64_t fraction = minor & 0xFFFF;
        const int m = int(whole);
        const int at = int(a);
        // The centre pixel gets the full colour and its two neighbours share about one more by the
        // fraction, which smooths the steps of the line.
        const Rgb below = Fixed(colour, fraction);
        const Rgb above = Fixed(colour, 65535 - fraction);
        if (xMajor) {
            cv.Add(at, m, colour);
            cv.Add(at, m + 1, below);
            cv.Add(at, m - 1, above);
        } else {
            cv.Add(m, at, colour);
            cv.Add(m + 1, at, below);
            cv.Add(m - 1, at, above);
        }
    }
}

float Distance(int dx, int dy) { return std::sqrt(float(dx * dx + dy * dy)); }

// Full colour between the radii, with a two-pixel fade on either side. Equal radii leave only the
// two fades, as with the 105 mm ring. The outer radius comes first here, unlike in Disc and
// OuterRing.
void Ring(const Canvas& cv, CPoint c, int outer, int inner, Rgb colour)
{
    const int h = outer + 2;
    for (int dy = -h; dy <= h; ++dy)
        for (int dx = -h; dx <= h; ++dx) {
            const float r = Distance(dx, dy);
            // Strict bounds leave the exact radii to the fades below, which give full colour
            // there; a pixel on either edge is not added twice by this band.
            if (float(inner) < r && r < float(outer))
                cv.Add(c.x + dx, c.y + dy, colour);
            // With outer 50, a pixel at distance 51 gets half the colour.
            if (float(outer) <= r && r < float(outer + 2))
                cv.Add(c.x + dx, c.y + dy, Scale(colour, 1.0f - (r - float(outer)) / 2.0f));
            if (float(inner - 2) < r && r <= float(inner))
                cv.Add(c.x + dx, c.y + dy, Scale(colour, 1.0f - (float(inner) - r) / 2.0f));
        }
}

// Brightness rises from nothing at the inner radius to full at the outer one, then fades over two
// pixels. With inner above outer the rise is skipped, and so is its division: 3, 0 leaves a small
// spot with a full centre and half-bright direct neighbours.
void Disc(const Canvas& cv, CPoint c, int inner, int outer, Rgb colour)
{
    const int h = outer + 2;
    for (int dy = -h; dy <= h; ++dy)
        for (int dx = -h; dx <= h; ++dx) {
            const float r = Distance(dx, dy);
            if (float(inner) < r && r < float(outer))
                cv.Add(c.x + dx, c.y + dy, Scale(colour, (r - float(inner)) / float(outer - inner)));
            if (float(outer) <= r && r < float(outer + 2))
                cv.Add(c.x + dx, c.y + dy, Scale(colour, 1.0f - (r - float(outer)) / 2.0f));
        }
}

// Rises over two pixels from the inner radius, then falls evenly to nothing at the outer one. With
// 75 and 100, distance 76 gets half the colour and distance 90 gets 0.4.
void OuterRing(const Canvas& cv, CPoint c, int inner, int outer, Rgb colour)
{
    const int h = outer + 2;
    for (int dy = -h; dy <= h; ++dy)
        for (int dx = -h; dx <= h; ++dx) {
            const float r = Distance(dx, dy);
            if (float(inner + 2) < r && r < float(outer))
                cv.Add(c.x + dx, c.y + dy, Scale(colour, (float(outer) - r) / float(outer - inner)));
            if (float(inner) < r && r < float(inner + 2))
                cv.Add(c.x + dx, c.y + dy, Scale(colour, (r - float(inner)) / 2.0f));
        }
}

// Palette entry 254 - i for x = i / 255: a bright core falling off outward.
void BuildPalette(Rgb palette[255], float kRed, float kGreen, float kBlue)
{
    const auto channel = [](float k, float x) {
        // Falls from 1 at x = 0 to 0 at x = 1, faster for a larger k: near x = 0.5, 7.953 gives
        // about 35 and 13.953 about 8. The scale is about 257, so the core reaches the cap of 255.
        const double v = (1.0 - (1.0 - std::exp(-double(k) * double(x) * double(x))) / (1.0 - std::exp(-double(k)))) *
                         0.918 * 280.0;
        return std::min(int(v), 255);
    };
    for (int i = 0; i < 255; ++i) {
        const float x = float(i) * 0.003921569f;
        palette[254 - i] = Rgb{channel(kRed, x), channel(kGreen, x), channel(kBlue, x)};
    }
}

// Fills a square table with palette indices by distance, then adds the matching colours around the
// light. The radius a must be above zero, as it divides the distance.
void Glow(const Canvas& cv, CPoint l, int a, const Rgb palette[255], float brightness)
{
    const int side = 2 * a + 1;
    std::vector<uint8_t> table(size_t(side) * size_t(side));
    size_t n = 0;
    for (int i = -a; i <= a; ++i)
        for (int j = -a; j <= a; ++j) {
            const float r = Distance(i, j);
            // Brightness scales the palette index, not the colour, so a brighter flare has a wider
            // core. With a = 100 and distance 50 the index is 128; at brightness 2 it would be 256
            // and is capped.
            const int v = int(float(255 - int(r * (1.0f / float(a)) * 255.0f)) * brightness);
            // The palette ends at 254. Corners beyond the radius come out negative and take entry
            // 0, which is black and adds nothing.
            table[n++] = uint8_t(v < 0 ? 0 : v >= 255 ? 254 : v);
        }
    for (int row = 0; row < side; ++row) {
        const int y = l.y - a + row;
        if (y < 0 || y >= cv.height)
            continue;
        for (int col = 0; col < side; ++col)
            cv.Add(l.x - a + col, y, palette[table[size_t(row) * size_t(side) + size_t(col)]]);
    }
}

constexpr double kDegree = 3.14159265358979323846 / 180.0;

void Streak(const Canvas& cv, CPoint l, double degrees, double length, Rgb colour)
{
    const double c = std::cos(degrees * kDegree), s = std::sin(degrees * kDegree);
    // The cosine and sine truncate to 0 unless they are exactly 1 or -1, so a streak starts on the
    // light or one pixel beside it.
    const CPoint from(l.x + int(c), l.y + int(s));
    const CPoint to(l.x + int(length * c), l.y + int(length * s));
    Line(cv, from, to, colour);
}

// f places the spot on the line: 0 is the bitmap's centre, 1 the light, and negative values lie on
// the far side. The radii are in Disc's order.
struct Reflection {
    float f;
    int inner, outer;
    Rgb colour;
};

}  // namespace

ImageLensFlaresFilter::ImageLensFlaresFilter()
{
    m_strName = "Lens Flare Filter";
    m_nHelpContext = 101;
}

ImageFilter* ImageLensFlaresFilter::CloneFilter() const
{
    auto* copy = new ImageLensFlaresFilter;
    copy->m_nLensType = m_nLensType;
    copy->m_fBrightness = m_fBrightness;
    copy->m_nCentreX = m_nCentreX;
    copy->m_nCentreY = m_nCentreY;
    CopyTargetTo(*copy);
    return copy;
}

std::unique_ptr<ImageFilter> ImageLensFlaresFilter::Interpolate(const ImageFilter* end, float t) const
{
    const auto* other = dynamic_cast<const ImageLensFlaresFilter*>(end);
    if (!other)
        return nullptr;
    auto result = std::make_unique<ImageLensFlaresFilter>();
    // A lens type cannot be blended, so the start's type holds for the whole transition.
    result->m_nLensType = m_nLensType;
    result->m_nCentreX = InterpolateValue(m_nCentreX, other->m_nCentreX, t);
    result->m_nCentreY = InterpolateValue(m_nCentreY, other->m_nCentreY, t);
    result->m_fBrightness = InterpolateValue(m_fBrightness, other->m_fBrightness, t);
    CopyTargetTo(*result);
    return result;
}

// Draws one line with Line's smoothing; the colour is used as given, without the brightness.
void ImageLensFlaresFilter::AddLine(LockedBitmap* bitmap, CPoint p0, CPoint p1, int red, int green, int blue)
{
    if (!bitmap || !bitmap->pixels || bitmap->surface.bitsPerPixel != 32)
        return;
    const Canvas cv{bitmap->pixels, GetSurfaceStride(&bitmap->surface), bitmap->GetWidth(), bitmap->GetHeight()};
    Line(cv, p0, p1, Rgb{red, green, blue});
}

// The rectangle is not used: the shapes are placed from the size of the whole bitmap.
void ImageLensFlaresFilter::Process(int, int, int, int, LockedBitmap* bitmap)
{
    // A mask being edited has one byte a pixel: the flare is for colours.
    if (!bitmap || !bitmap->pixels || bitmap->surface.bitsPerPixel != 32)
        return;
    ImageFilterWaitCursor wait;
    ShowProgress(100);
    const Canvas cv{bitmap->pixels, GetSurfaceStride(&bitmap->surface), bitmap->GetWidth(), bitmap->GetHeight()};
    CPoint l(m_nCentreX, m_nCentreY);
    // The centre is kept in the coordinates the layer is positioned in; taking off the layer's
    // position gives bitmap coordinates.
    if (m_pSourceLayer)
        l -= m_pSourceLayer->GetPosition();
    const CPoint c(cv.width / 2, cv.height / 2);
    const CPoint d(l.x - c.x, l.y - c.y);
    const float bright = m_fBrightness;

    Rgb palette[255];
    int a = 100;
    if (m_nLensType == Lens105mm) {
        a = 150;
        BuildPalette(palette, 7.953f, 7.953f, 6.953f);
    } else {
        a = m_nLensType == Lens35mm ? 75 : 100;
        // Red falls off more slowly than green and blue, which gives the glow a red fringe.
        BuildPalette(palette, 7.953f, 13.953f, 13.953f);
    }
    Glow(cv, l, a, palette, bright);

    // Very dark on purpose of adding up: streaks that cross or repeat near the light grow brighter
    // there.
    const Rgb streak = Bright(Rgb{7, 4, 4}, bright);
    const auto moreStreaks = [&] {
        for (int i = 0; i < 30; ++i) {
            const int length = CrtRand() % 150;
            // The random number is taken as whole degrees; values past 360 simply wrap round in
            // the cosine and sine.
            Streak(cv, l, double(CrtRand()), double(length), streak);
        }
    };
    if (m_nLensType == Lens35mm) {
        for (int theta = 0; theta < 360; theta += 30) {
            const double length = double(CrtRand() % 50 + 200);
            Streak(cv, l, theta, length, streak);
            // The same streak again doubles its light; the third, three degrees on, widens it.
            Streak(cv, l, theta, length, streak);
            Streak(cv, l, theta + 3, length, streak);
        }
        moreStreaks();
    } else if (m_nLensType == Lens105mm) {
        for (int theta = 0; theta < 360; theta += 90) {
            // Separate declarators fix the order of the three random calls, so a given random
            // sequence yields the same streaks.
            const int p = CrtRand(), q = CrtRand(), s = CrtRand();
            const double length = double(s % 50 + 300);
            Streak(cv, l, theta + p % 5, length, streak);
            Streak(cv, l, theta + p % 5, length, streak);
            Streak(cv, l, theta + q % 5, length, streak);
        }
        moreStreaks();
    } else {
        for (int i = 0; i < 50; ++i)
            Streak(cv, l, double(CrtRand()), 200.0, streak);
    }

    const Rgb ring = Bright(Rgb{50, 3, 6}, bright);
    Ring(cv, l, 50, m_nLensType == Lens105mm ? 50 : 48, ring);

    // With the centre at 400 and the light at 600, f = -0.5 lands on 300.
    const auto at = [&](float f) { return CPoint(c.x + int(f * float(d.x)), c.y + int(f * float(d.y))); };
    static const Reflection normal[] = {
        {0.5f, 0, 30, {20, 5, 5}},     {0.4f, 0, 15, {20, 5, 5}},       {0.2f, 0, 10, {10, 20, 30}},
        {-0.15f, 1, 0, {115, 255, 115}}, {-0.2f, 0, 20, {10, 20, 30}},  {-0.25f, 0, 35, {10, 20, 30}},
        {-0.3f, 0, 10, {10, 20, 30}},  {-0.4f, 0, 15, {15, 25, 15}},    {-0.8f, 30, 45, {15, 30, 15}},
        {-0.9f, 85, 95, {10, 30, 10}}, {1.2f, 10, 20, {5, 10, 5}}};
    static const Reflection lens35[] = {{0.3f, 0, 11, {12, 11, 37}},
                                        {0.25f, 0, 15, {5, 5, 20}},
                                        {-0.6f, 3, 0, {109, 211, 166}},
                                        {-0.75f, 5, 0, {60, 50, 50}}};
    static const Reflection lens105[] = {
        {0.7f, 0, 11, {24, 32, 24}},     {0.32f, 3, 0, {100, 90, 30}},  {0.21f, 0, 15, {5, 11, 7}},
        {0.1f, 3, 0, {5, 25, 30}},       {-0.475f, 0, 8, {10, 13, 1}},  {-0.5f, 0, 42, {14, 8, 2}},
        {-0.5f, 0, 80, {14, 8, 2}},      {-0.52f, 3, 0, {155, 138, 40}}, {-0.575f, 0, 8, {14, 8, 2}},
        {-1.3f, 0, 4, {120, 100, 50}},   {-1.35f, 3, 0, {212, 212, 211}}};
    const auto discs = [&](const Reflection* list, size_t count) {
        for (size_t i = 0; i < count; ++i)
            Disc(cv, at(list[i].f), list[i].inner, list[i].outer, Bright(list[i].colour, bright));
    };
    if (m_nLensType == Lens35mm) {
        discs(lens35, std::size(lens35));
        // The light mirrored through the bitmap's centre.
        const CPoint far = at(-1.0f);
        Disc(cv, far, 0, 75, Bright(Rgb{8, 26, 19}, bright));
        Ring(cv, far, 70, 68, ring);
        // Starts at radius 75, where the disc above is brightest, and carries its colour out to
        // 100.
        OuterRing(cv, far, 75, 100, Bright(Rgb{8, 26, 19}, bright));
    } else if (m_nLensType == Lens105mm) {
        discs(lens105, std::size(lens105));
    } else {
        discs(normal, std::size(normal));
    }
    EndProgress();
}

void ImageLensFlaresFilter::DrawOverlay(CDC* dc, int originX, int originY, float zoom)
{
    if (!dc)
        return;
    // The light marker: a 32 x 32 sun, its centre on the light.
    const int x = int(zoom * float(m_nCentreX)) + originX - 16;
    const int y = int(zoom * float(m_nCentreY)) + originY - 16;
    // A circle of radius 6 round (16, 16) of the marker; zoom moves the marker but does not resize
    // it.
    dc->Ellipse(x + 10, y + 10, x + 22, y + 22);
    static const int rays[8][4] = {{16, 1, 16, 8},   {16, 24, 16, 31}, {1, 16, 8, 16},   {24, 16, 31, 16},
                                   {5, 5, 10, 10},   {22, 22, 27, 27}, {27, 5, 22, 10},  {5, 27, 10, 22}};
    for (const auto& r : rays) {
        dc->MoveTo(x + r[0], y + r[1]);
        dc->LineTo(x + r[2], y + r[3]);
    }
}

int ImageLensFlaresFilter::OnPreviewMouseDown(CImagePreviewWnd* window, int x, int y, int originX, int originY,
                                              float zoom)
{
    const int cx = int(float(m_nCentreX) * zoom);
    const int cy = int(float(m_nCentreY) * zoom);
    // The light is grabbed within about 10 preview pixels at any zoom; PtInRect leaves out the
    // right and bottom edges. Returning 0 means the press was not used.
    if (!CRect(cx - 10, cy - 10, cx + 10, cy + 10).PtInRect(CPoint(x - originX, y - originY)))
        return 0;
    if (!m_bDragging) {
        m_bDragging = true;
        if (m_pOwner) {
            // Captured once, at the start of the drag.
            m_pOwner->CapturePreviewMouse(window);
            m_pOwner->RedrawPreview();
        }
    }
    return 1;
}

int ImageLensFlaresFilter::OnPreviewMouseMove(CImagePreviewWnd*, int x, int y, int originX, int originY, float zoom)
{
    // Written as a negated test so that a NaN zoom is refused as well as zero, before the
    // divisions below.
    if (!m_bDragging || !(zoom > 0.0f))
        return 0;
    // Undoes the overlay's mapping: x = 250 with origin 50 and zoom 2 gives 100.
    m_nCentreX = int(float(x - originX) / zoom);
    m_nCentreY = int(float(y - originY) / zoom);
    // Moving only redraws; a new preview is requested on release.
    if (m_pOwner)
        m_pOwner->RedrawPreview();
    return 1;
}

int ImageLensFlaresFilter::OnPreviewMouseUp(CImagePreviewWnd*, int x, int y, int originX, int originY, float zoom)
{
    if (!m_bDragging)
        return 0;
    if (m_pOwner)
        m_pOwner->ReleasePreviewMouse();
    // With an unusable zoom the last centre is kept, but the drag still ends.
    if (zoom > 0.0f) {
        m_nCentreX = int(float(x - originX) / zoom);
        m_nCentreY = int(float(y - originY) / zoom);
    }
    // Cleared before the owner is told, so a handler that comes back into this filter finds the
    // drag finished.
    m_bDragging = false;
    if (m_ownerMessage)
        m_ownerMessage(kOwnerUpdate);
    if (m_pOwner)
        m_pOwner->RequestPreview();
    return 1;
}
