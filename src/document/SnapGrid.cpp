/*
 * Works out which grid lines cross the visible area, draws them as lines or dots, and keeps the
 * grid in archives and the registry. Draw asks each slice's ComputeLines for a first position, a
 * count and a step; ComputeLines derives the smallest allowed step from the zoom and leaves the
 * choice to ComputeStep. Spacings that are set or loaded pass through SetSpacing, so m_fSpacing
 * stays finite and positive, which the divisions here rely on.
 */
#include "document/SnapGrid.h"

#include "Libraries/Collections/SerializeHelpers.h"
#include "Libraries/General/RegistryKey.h"
#include "Libraries/General/ResString.h"
#include "Libraries/General/Units.h"
#include "Libraries/WindowsObjects/StdObjects.h"
#include "document/PaintContext.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/resources/ResourceStringTable.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

IMPLEMENT_SERIAL(CSnapGridSlice, CObject, CSnapGridSlice::nSchema)
IMPLEMENT_SERIAL(CSnapGrid, CObject, CSnapGrid::nSchema)

namespace {

constexpr int IDS_SNAP_GRID = 6098;
constexpr int IDS_PREFERENCES_SECTION = 6099;

const StringEntry kStrings[] = {
    {IDS_SNAP_GRID, "Snap Grid"},
    {IDS_PREFERENCES_SECTION, "Preferences"},
};
// Objects in one source file are constructed in order of definition, so the strings are registered
// before the two CResString objects below exist.
const ResourceStringRegistration kRegistration(kStrings, "document");

const CResString kSnapGridValue(IDS_SNAP_GRID);
const CResString kPreferencesSection(IDS_PREFERENCES_SECTION);

bool IsUsableSpacing(float spacing) { return std::isfinite(spacing) && spacing > 0.0f; }

// Internal units per display unit of the axis's unit, or 0 when that unit
// has no length (the grid then steps by its spacing alone).
float UnitLength(int axis)
{
    const double factor = GetUnitFactor(axis == CSnapGridSlice::kHorizontal ? kUnitDefault : kUnitSecond);
    // Written as a negation so that a NaN factor is refused along with zero and negative ones.
    if (!(factor > 0.0))
        return 0.0f;
    const float u = float(GetBaseResolution() / factor);
    return IsUsableSpacing(u) ? u : 0.0f;
}

}  // namespace

// --- CSnapGridSlice

CSnapGridSlice::CSnapGridSlice(int axis) : m_nAxis(axis), m_fSpacing(GetDefaultSpacing()) {}

float CSnapGridSlice::GetDefaultSpacing()
{
    return GetDefaultUnit() == kUnitCentimeters ? 113.38582611083984f : 180.0f;
}

void CSnapGridSlice::SetSpacing(float spacing)
{
    m_fSpacing = IsUsableSpacing(spacing) ? spacing : GetDefaultSpacing();
}

void CSnapGridSlice::Reset()
{
    m_nOrigin = 0;
    m_fSpacing = GetDefaultSpacing();
}

float CSnapGridSlice::ComputeStep(int minStep) const
{
    const float spacing = m_fSpacing;
    // A minStep of 0, as when zoomed far in, also ends here because the spacing is positive.
    if (spacing >= float(minStep))
        return spacing;

    const float u = UnitLength(m_nAxis);
    // A unit length of 0 drops out here, leaving the spacing as the base of the step.
    const float f = std::max(spacing, u);
    if (f > float(minStep)) {
        // The display unit is wide enough: split it into as many equal parts
        // as the spacing allows while each stays above the minimum.
        const float ratio = u / spacing;
        // Tried from the finest split down. A zero remainder means each part is a whole number of
        // spacings, so the drawn lines stay on snap positions. With u = 1440, spacing 180 and
        // minStep 200 the ratio is 8: 20, 10, 5 and 3 leave remainders, 2 fits, and the step is
        // 720.
        for (int k : {20, 10, 5, 3, 2}) {
            if (std::fmod(ratio, float(k)) == 0.0f && u / float(k) >= float(minStep))
                return u / float(k);
        }
        return u;
    }

    // 1, 2, 5 times a power of ten of f, the first that reaches the minimum.
    float decade = 1.0f;
    float step = f;
    // With f = 1440 and minStep 5000 the candidates are 1440, 2880 and 7200, and 7200 is returned.
    for (int i = 0; i < 40; ++i) {
        for (float m : {1.0f, 2.0f, 5.0f}) {
            const float candidate = f * (decade * m);
            // Past the float range the last finite candidate is returned, even if it is still
            // below the minimum.
            if (!std::isfinite(candidate))
                return step;
            step = candidate;
            if (step >= float(minStep))
                return step;
        }
        decade *= 10.0f;
    }
    return step;
}

void CSnapGridSlice::ComputeLines(float& first, int& count, float& step, int start, int end,
                                  const CPaintContext& context) const
{
    // A tenth of a screen inch in document units; the horizontal value
    // serves both axes.
    CLtGeneral toDocument;
    context.GetTransform().Invert(toDocument);
    const CSize dpi = GetScreenDpi();
    // Where a device pixel covers 4 document units, 96 dpi gives 384 / 10 = 38.
    const int minStep = toDocument.MapDelta(dpi.cx, dpi.cy).cx / 10;

    step = ComputeStep(minStep);
    const float origin = float(m_nOrigin);
    // Truncation goes toward the origin: with origin 0 and step 180, a start of 500 gives 360,
    // just before the area, while -500 gives -360, inside it. The subtraction is done in double so
    // that distant ints cannot overflow.
    first = origin + step * std::trunc((float(double(start) - m_nOrigin)) / step);
    const int spans = TruncateToInt(std::trunc((float(end) - first) / step));
    // Both ends count: from 360 to 1000 at step 180 there are 3 spans and 4 lines, the last at
    // 900. INT_MAX is passed on unchanged because adding 1 would overflow.
    count = spans == INT_MAX ? INT_MAX : spans + 1;
}

void CSnapGridSlice::Serialize(CArchive& ar)
{
    DWORD origin = DWORD(m_nOrigin);
    int spacingBits = 0;
    static_assert(sizeof(spacingBits) == sizeof(m_fSpacing));
    std::memcpy(&spacingBits, &m_fSpacing, sizeof spacingBits);
    SerializeDword(ar, &origin);
    SerializeInt(ar, &spacingBits);
    if (ar.IsLoading()) {
        m_nOrigin = int(origin);
        float spacing;
        std::memcpy(&spacing, &spacingBits, sizeof spacing);
        // SetSpacing replaces a stored NaN, infinity, zero or negative value with the default.
        SetSpacing(spacing);
    }
}

// --- CSnapGrid

CSnapGrid::CSnapGrid() = default;

void CSnapGrid::SetSpacing(float horizontal, float vertical)
{
    m_horizontal.SetSpacing(horizontal);
    m_vertical.SetSpacing(vertical);
}

void CSnapGrid::Draw(const CPaintContext& context) const
{
    if (!m_bShown || (context.GetFlags() & (CDrawContext::kDrawPrinting | CDrawContext::kDrawOffscreen)))
        return;
    CDC* pDC = context.GetDC();
    if (!pDC)
        return;

    const CRect& visible = context.GetUpdateRect();
    float firstX = 0, stepX = 0, firstY = 0, stepY = 0;
    int countX = 0, countY = 0;
    m_horizontal.ComputeLines(firstX, countX, stepX, visible.left, visible.right, context);
    m_vertical.ComputeLines(firstY, countY, stepY, visible.top, visible.bottom, context);
    // Dots are drawn one by one for each intersection, so the cap also bounds that nested loop.
    countX = std::min(countX, kMaxLinesPerAxis);
    countY = std::min(countY, kMaxLinesPerAxis);
    const CLtGeneral& transform = context.GetTransform();

    if (m_nStyle & (kStyleSolid | kStyleDashed)) {
        // Solid wins when both style bits are set.
        CPen pen((m_nStyle & kStyleSolid) ? PS_SOLID : PS_DASH, 1, m_crColour);
        CPen* pOldPen = pDC->SelectObject(&pen);
        float y = firstY;
        for (int i = 0; i < countY; ++i, y += stepY) {
            // Only the drawn position is truncated; the running sum keeps its fraction, so a step
            // of 113.39 from 0 gives 113, 226, 340 without drifting.
            const int iy = TruncateToInt(y);
            pDC->MoveTo(transform.MapPoint(visible.left, iy));
            pDC->LineTo(transform.MapPoint(visible.right, iy));
        }
        float x = firstX;
        for (int i = 0; i < countX; ++i, x += stepX) {
            const int ix = TruncateToInt(x);
            pDC->MoveTo(transform.MapPoint(ix, visible.top));
            pDC->LineTo(transform.MapPoint(ix, visible.bottom));
        }
        // The old pen goes back before the local one is destroyed, since GDI must not delete a pen
        // that is still selected.
        pDC->SelectObject(pOldPen);
        return;
    }

    float x = firstX;
    for (int i = 0; i < countX; ++i, x += stepX) {
        const int ix = TruncateToInt(x);
        float y = firstY;
        for (int j = 0; j < countY; ++j, y += stepY) {
            const CPoint p = transform.MapPoint(ix, TruncateToInt(y));
            pDC->SetPixelV(p.x, p.y, m_crColour);
        }
    }
}

void CSnapGrid::Serialize(CArchive& ar)
{
    m_horizontal.Serialize(ar);
    m_vertical.Serialize(ar);
    int shown = m_bShown;
    SerializeByte(ar, &shown);
    if (ar.IsLoading())
        m_bShown = shown;
}

const char* CSnapGrid::GetSectionName() const { return kPreferencesSection; }

void CSnapGrid::SaveSection(const char* section)
{
    if (CRegistryKey* key = GetRegistryKey(0))
        key->SaveObject(section, kSnapGridValue, this);
}

void CSnapGrid::LoadSection(const char* section)
{
    CRegistryKey* key = GetRegistryKey(0);
    if (key && key->LoadObject(section, kSnapGridValue, this))
        return;
    // Both slices are reset as well as the flag, so nothing from a failed load remains. Style and
    // colour keep their values. Without a registry key the grid is reset too, but SaveSection then
    // writes nothing.
    m_horizontal.Reset();
    m_vertical.Reset();
    m_bShown = FALSE;
    SaveSection(section);
}
