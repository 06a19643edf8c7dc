// The selection's outline: the cached edge points and the two ways of
// drawing them, the marching ants and the inverting outline the selection
// tools draw while they work.
#include "raster/Selection.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gdi/DC.h"
#include "platform/gdi/GdiConstants.h"
#include "platform/gdi/GdiObjects.h"

namespace {

// The marching ants' phase, shared by every selection and view.
uint8_t g_outlinePhase = 0;

// Device coordinates far beyond any device, where a float result cannot be
// held in an int.
constexpr float kCoordinateLimit = 1.0e9f;

bool ToDevice(float v, int& out, bool roundEven)
{
    if (!std::isfinite(v) || v > kCoordinateLimit || v < -kCoordinateLimit)
        return false;
    out = roundEven ? int(std::nearbyint(v)) : int(v);
    return true;
}

// Edge points of a mask: along rows every `stepAlong` pixel of every
// `stepAcross`-th row, a point where inside-ness changes from the pixel
// visited before, and the line's end when its last visited pixel is inside.
// Columns likewise. Points are in document coordinates.
template <class RowPoint, class ColumnPoint>
void ForEachOutlinePoint(const uint8_t* mask, const CRect& bounds, int stepX, int stepY, RowPoint rowPoint,
                         ColumnPoint columnPoint)
{
    const int w = bounds.Width();
    const int h = bounds.Height();
    for (int y = 0; y < h; y += stepY) {
        const uint8_t* row = mask + size_t(y) * size_t(w);
        bool previous = false;
        for (int x = 0; x < w; x += stepX) {
            const bool inside = row[x] != 0;
            if (inside != previous)
                rowPoint(bounds.left + x, bounds.top + y);
            previous = inside;
        }
        if (previous)
            rowPoint(bounds.right, bounds.top + y);
    }
    for (int x = 0; x < w; x += stepX) {
        bool previous = false;
        for (int y = 0; y < h; y += stepY) {
            const bool inside = mask[size_t(y) * size_t(w) + size_t(x)] != 0;
            if (inside != previous)
                columnPoint(bounds.left + x, bounds.top + y);
            previous = inside;
        }
        if (previous)
            columnPoint(bounds.left + x, bounds.bottom);
    }
}

}  // namespace

uint8_t CSelection::GetOutlinePhase()
{
    return g_outlinePhase;
}

void CSelection::ResetOutlinePhase()
{
    g_outlinePhase = 0;
}

void CSelection::BuildOutline()
{
    ResetOutline();
    if (IsEmpty())
        return;
    ForEachOutlinePoint(
        mask.get(), bounds, 1, 1, [this](int x, int y) { rowTransitions.Append(x, y); },
        [this](int x, int y) { columnTransitions.Append(x, y); });
}

void CSelection::DrawOutline(CDC* dc, COLORREF colourA, COLORREF colourB, const Affine2D& deviceToDocument,
                             const Affine2D& documentToDevice)
{
    const uint8_t phase = g_outlinePhase;
    g_outlinePhase = uint8_t(g_outlinePhase + 1);
    if (!mask || !dc || bounds.IsRectEmpty())
        return;

    CRect clipBox;
    dc->GetClipBox(&clipBox);
    if (clipBox.IsRectEmpty())
        return;
    RasterRect mapped;
    Affine2D::TransformRectBounds(deviceToDocument,
                                  mapped, RasterRect{clipBox.left, clipBox.top, clipBox.right, clipBox.bottom});
    CRect visible;
    if (!visible.IntersectRect(CRect(mapped.left, mapped.top, mapped.right, mapped.bottom), bounds))
        return;

    const float sx = documentToDevice.m11;
    const float sy = documentToDevice.m22;
    int dashX = 1, dashY = 1, ox = 0, oy = 0;
    if (!ToDevice(sx, dashX, true) || !ToDevice(sy, dashY, true) || !ToDevice(documentToDevice.dx, ox, true)
        || !ToDevice(documentToDevice.dy, oy, true))
        return;
    dashX = std::max(dashX, 1);
    dashY = std::max(dashY, 1);

    if (rowTransitions.GetLastIndex() < 0 || columnTransitions.GetLastIndex() < 0)
        BuildOutline();

    auto colourAt = [&](int X, int Y, int j) {
        return (uint8_t(phase + X + Y + j) & 4) ? colourA : colourB;
    };

    for (int32_t i = 0; i < rowTransitions.GetCount(); ++i) {
        const CPoint& p = rowTransitions.GetAt(i);
        const bool lineEnd = p.x == bounds.right;
        if (!lineEnd && !visible.PtInRect(p))
            continue;
        int X = 0, Y = 0;
        if (!ToDevice(float(p.x) * sx + float(ox), X, true) || !ToDevice(float(p.y) * sy + float(oy), Y, true))
            continue;
        if (lineEnd)
            --X;
        for (int j = 0; j < dashY; ++j)
            dc->SetPixelV(X, Y + j, colourAt(X, Y, j));
    }
    for (int32_t i = 0; i < columnTransitions.GetCount(); ++i) {
        const CPoint& p = columnTransitions.GetAt(i);
        const bool lineEnd = p.y == bounds.bottom;
        if (!lineEnd && !visible.PtInRect(p))
            continue;
        int X = 0, Y = 0;
        if (!ToDevice(float(p.x) * sx + float(ox), X, true) || !ToDevice(float(p.y) * sy + float(oy), Y, true))
            continue;
        if (lineEnd)
            --Y;
        for (int j = 0; j < dashX; ++j)
            dc->SetPixelV(X + j, Y, colourAt(X, Y, j));
    }
}

void CSelection::DrawOutlineInverted(CDC* dc, const Affine2D& deviceToDocument,
                                     const Affine2D& documentToDevice) const
{
    if (!mask || !dc || bounds.IsRectEmpty())
        return;
    CRect clipBox;
    dc->GetClipBox(&clipBox);
    if (clipBox.IsRectEmpty())
        return;

    // Every pixel to invert, collected first so that a pixel reached by a
    // row edge and a column edge is still inverted only once.
    std::vector<CPoint> pixels;
    auto add = [&](float fx, float fy) {
        int X = 0, Y = 0;
        if (ToDevice(fx, X, false) && ToDevice(fy, Y, false) && clipBox.PtInRect(CPoint(X, Y)))
            pixels.emplace_back(X, Y);
    };

    const Affine2D& a = deviceToDocument;
    const Affine2D& b = documentToDevice;
    if (a.m11 < 1) {
        // Zoomed in: a run of device pixels for every edge point.
        const int runX = std::isfinite(b.m11) ? int(std::clamp(std::ceil(b.m11), 0.0f, 4096.0f)) : 0;
        const int runY = std::isfinite(b.m22) ? int(std::clamp(std::ceil(b.m22), 0.0f, 4096.0f)) : 0;
        ForEachOutlinePoint(
            mask.get(), bounds, 1, 1,
            [&](int x, int y) {
                for (int k = 0; k < runY && float(k) < b.m22; ++k)
                    add(float(x) * b.m11 + b.dx + 0.5f, float(k) + float(y) * b.m22 + b.dy + 0.5f);
            },
            [&](int x, int y) {
                for (int k = 0; k < runX && float(k) < b.m11; ++k)
                    add(float(k) + float(x) * b.m11 + b.dx + 0.5f, float(y) * b.m22 + b.dy + 0.5f);
            });
    } else {
        // Zoomed out: every few mask pixels, one device pixel per edge.
        const int stepX = std::isfinite(a.m11) ? int(std::clamp(a.m11, 1.0f, 1.0e6f)) : 1;
        const int stepY = std::isfinite(a.m22) ? int(std::clamp(a.m22, 1.0f, 1.0e6f)) : 1;
        auto point = [&](int x, int y) { add(float(x) / a.m11 + b.dx, float(y) / a.m22 + b.dy); };
        ForEachOutlinePoint(mask.get(), bounds, stepX, stepY, point, point);
    }
    if (pixels.empty())
        return;

    std::sort(pixels.begin(), pixels.end(),
              [](const CPoint& l, const CPoint& r) { return l.y != r.y ? l.y < r.y : l.x < r.x; });
    pixels.erase(std::unique(pixels.begin(), pixels.end(),
                             [](const CPoint& l, const CPoint& r) { return l.x == r.x && l.y == r.y; }),
                 pixels.end());

    // R2_NOT inverts whatever lies under the pen; lines leave out their last
    // pixel, so a line to one past a run covers exactly the run.
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    const int saved = dc->SaveDC();
    const int oldRop = dc->SetROP2(R2_NOT);
    CPen* oldPen = dc->SelectObject(&pen);
    for (size_t i = 0; i < pixels.size();) {
        size_t j = i + 1;
        while (j < pixels.size() && pixels[j].y == pixels[i].y && pixels[j].x == pixels[j - 1].x + 1)
            ++j;
        dc->MoveTo(pixels[i].x, pixels[i].y);
        dc->LineTo(pixels[j - 1].x + 1, pixels[i].y);
        i = j;
    }
    if (saved == 0 || !dc->RestoreDC(saved)) {
        dc->SelectObject(oldPen);
        dc->SetROP2(oldRop);
    }
}
