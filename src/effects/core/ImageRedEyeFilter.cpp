/*
 * Turns the red patch around each user-placed seed grey and softens its edge, editing the bitmap
 * in place. Process lends the bitmap to m_pBitmap for one run and hands each mask to FixEye, which
 * grows the patch with IsRed, paints it, and blends rings around and inside its boundary with
 * Smooth. FixEye leaves its status and bounds in the mask, and OutlineRect turns those bounds into
 * the ellipse that DrawOverlay paints and OnPreviewMouseDown hit-tests. The mask list owns the
 * EyeMask objects while m_pSelected is a bare pointer into it, so code that removes or copies
 * masks must re-point it.
 */
#include "effects/core/ImageRedEyeFilter.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "platform/gdi/DC.h"
#include "platform/gdi/GdiConstants.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/resources/ResourceStringTable.h"
#include "raster/LockedBitmap.h"

IMPLEMENT_DYNAMIC(CImageRedEyeFilter, ImageFilter)

namespace {

const StringEntry kStrings[] = {
    {194, "Could not locate the\nboundary of the eye.\nTry moving the tolerance\nslider to the right."},
    {195, "The selected pixel is\nnot sufficiently red. Try\nmoving the tolerance\nslider to the left."},
    {489, "Add an eye"},
    {490, "Remove the selected eye"},
    {491, "Show or hide the eye outlines"},
    {533, "Fix Red Eye"},
};
// The row count is computed from the array, so a new string needs no other change here.
const ResourceStringRegistration kRegistration(kStrings, sizeof(kStrings) / sizeof(kStrings[0]), "effects");

// The four neighbours, in the order the patch grows by.
constexpr int kNeighbourX[4] = {1, -1, 0, 0};
// Read with kNeighbourX at the same index: entry 2 is (0, 1), the pixel one row on.
constexpr int kNeighbourY[4] = {0, 0, 1, -1};

// A sparse set of pixel positions. Its size follows the patch, not the bitmap, which suits patches
// capped at kMaxPatch.
class PointSet {
public:
    explicit PointSet(int width) : m_width(width) {}
    bool Contains(int x, int y) const { return m_keys.count(Key(x, y)) != 0; }
    // True when the point was new; FixEye relies on this to put a pixel into no more than one
    // ring.
    bool Insert(int x, int y) { return m_keys.insert(Key(x, y)).second; }
    void Erase(int x, int y) { m_keys.erase(Key(x, y)); }

private:
    // A row takes width + 2 keys so that x from -1 to width stays unambiguous; Boundary asks about
    // such positions just off the bitmap. At width 100, (100, 4) gives 508 and (-1, 5) gives 509,
    // where a plain width of 100 would mix up neighbouring rows.
    int64_t Key(int x, int y) const { return int64_t(y) * (int64_t(m_width) + 2) + x; }
    int m_width;
    std::unordered_set<int64_t> m_keys;
};

// The points of `points` that lack at least one four-neighbour in `set`.
std::vector<CPoint> Boundary(const std::vector<CPoint>& points, const PointSet& set)
{
    std::vector<CPoint> edge;
    for (const CPoint& p : points)
        for (int n = 0; n < 4; ++n)
            if (!set.Contains(p.x + kNeighbourX[n], p.y + kNeighbourY[n])) {
                edge.push_back(p);
                // One missing neighbour is enough, and stopping here lists the point once even if
                // several are missing.
                break;
            }
    return edge;
}

}  // namespace

CImageRedEyeFilter::CImageRedEyeFilter()
{
    SetNameFromString(533);
    m_nHelpContext = 105;
}

CImageRedEyeFilter::~CImageRedEyeFilter() = default;

// Copies the masks deeply and points the copy's selection at its own mask, never at one owned by
// this filter. The notify callback and the run state are left out, so a click on the copy does not
// reach this filter's dialog.
ImageFilter* CImageRedEyeFilter::CloneFilter() const
{
    auto* copy = new CImageRedEyeFilter;
    CopyTargetTo(*copy);
    for (const auto& mask : m_masks) {
        copy->m_masks.push_back(std::make_unique<EyeMask>(*mask));
        if (mask.get() == m_pSelected)
            copy->m_pSelected = copy->m_masks.back().get();
    }
    copy->m_bAdding = m_bAdding;
    copy->m_dDefaultFactor = m_dDefaultFactor;
    copy->m_dDefaultOffset = m_dDefaultOffset;
    copy->m_nDefaultBlur = m_nDefaultBlur;
    copy->m_bShowOutlines = m_bShowOutlines;
    return copy;
}

// Gives null for an index outside the list. The masks live on the heap, so a returned pointer
// survives later additions and ends with the deletion of its own mask.
EyeMask* CImageRedEyeFilter::GetMask(int index) const
{
    return index >= 0 && index < int(m_masks.size()) ? m_masks[size_t(index)].get() : nullptr;
}

EyeMask* CImageRedEyeFilter::AddMask(const EyeMask& record)
{
    auto mask = std::make_unique<EyeMask>();
    mask->status = EyeMask::kDone;
    mask->rect.SetRectEmpty();
    // Goes through SetMaskFields so that the blur is clamped here too. The record's flags are not
    // stored: the new mask's own `fields` stays 0.
    SetMaskFields(mask.get(), record);
    m_masks.push_back(std::move(mask));
    m_pSelected = m_masks.back().get();
    return m_pSelected;
}

// A pointer that is not in the list, null included, changes nothing. With masks A, B, C, deleting
// B selects C, deleting C selects B, and deleting a sole mask leaves no selection. The selection
// moves even if another mask was selected.
void CImageRedEyeFilter::DeleteMask(EyeMask* mask)
{
    auto it = std::find_if(m_masks.begin(), m_masks.end(), [mask](const auto& m) { return m.get() == mask; });
    if (it == m_masks.end())
        return;
    const size_t index = size_t(it - m_masks.begin());
    m_masks.erase(it);
    // After the erase the old index already names the following mask.
    if (index < m_masks.size())
        m_pSelected = m_masks[index].get();
    else
        m_pSelected = index > 0 ? m_masks[index - 1].get() : nullptr;
}

// The return value lets a caller tell a real edit from a repeat of the same values; a null mask
// counts as unchanged.
bool CImageRedEyeFilter::SetMaskFields(EyeMask* mask, const EyeMask& record)
{
    if (!mask)
        return false;
    bool changed = false;
    auto set = [&changed](auto& field, const auto& value) {
        if (field != value) {
            field = value;
            changed = true;
        }
    };
    if (record.fields & EyeMask::kPoint) {
        set(mask->x, record.x);
        set(mask->y, record.y);
    }
    if (record.fields & EyeMask::kFactor)
        set(mask->factor, record.factor);
    if (record.fields & EyeMask::kOffset)
        set(mask->offset, record.offset);
    // Clamped before the comparison, so a request for 9 on a mask that already holds 7 reports no
    // change.
    if (record.fields & EyeMask::kBlur)
        set(mask->blur, std::clamp(record.blur, 0, 7));
    if (record.fields & EyeMask::kStatus)
        set(mask->status, record.status);
    if (record.fields & EyeMask::kRect)
        set(mask->rect, record.rect);
    return changed;
}

// The caller fills record.fields first to say what it wants; unflagged members keep the values
// they came with.
void CImageRedEyeFilter::GetMaskFields(const EyeMask* mask, EyeMask& record) const
{
    if (!mask)
        return;
    if (record.fields & EyeMask::kPoint) {
        record.x = mask->x;
        record.y = mask->y;
    }
    if (record.fields & EyeMask::kFactor)
        record.factor = mask->factor;
    if (record.fields & EyeMask::kOffset)
        record.offset = mask->offset;
    if (record.fields & EyeMask::kBlur)
        record.blur = mask->blur;
    if (record.fields & EyeMask::kStatus)
        record.status = mask->status;
    if (record.fields & EyeMask::kRect)
        record.rect = mask->rect;
}

// Needs m_pBitmap, which is set during Process; outside a run the answer is false for every
// position.
bool CImageRedEyeFilter::IsRed(int x, int y, const EyeMask& mask) const
{
    if (!m_pBitmap || x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return false;
    const uint8_t* p = m_pBitmap->pixels + ptrdiff_t(y) * GetSurfaceStride(&m_pBitmap->surface) + ptrdiff_t(x) * 4;
    const int s = p[1] + p[0];
    const int total = s + p[2];
    // Red must reach a share of green plus blue, and that share rises as the pixel gets darker.
    // With factor 100 and offset 0.5, a pixel of red 200, green 50, blue 40 needs (100 / 290 +
    // 0.5) * 90, about 76, and passes; red 20, green 10, blue 10 needs (100 / 40 + 0.5) * 20 = 60
    // and fails. Black is ruled out first because total is the divisor.
    return total != 0 && (mask.factor / double(total) + mask.offset) * double(s) <= double(p[2]);
}

// The rectangle is ignored: a patch and its softening may reach anywhere on the bitmap.
void CImageRedEyeFilter::Process(int, int, int, int, LockedBitmap* bitmap)
{
    // An eye is found by its colour: a one-byte mask is left as it is.
    if (!bitmap || !bitmap->pixels || bitmap->surface.bitsPerPixel != 32)
        return;
    m_pBitmap = bitmap;
    m_nWidth = bitmap->GetWidth();
    m_nHeight = bitmap->GetHeight();
    // Masks run in list order on the same pixels, so a later seed sees what earlier ones painted.
    // At the default tolerance a grey pixel is not red, and a second seed inside a fixed patch
    // ends as kNotRed.
    for (const auto& mask : m_masks)
        FixEye(mask.get());
    m_pBitmap = nullptr;
}

void CImageRedEyeFilter::FixEye(EyeMask* mask)
{
    if (!mask || !m_pBitmap)
        return;
    const int seedX = mask->x, seedY = mask->y;
    // Status and bounds are reset before any early return, so a seed that fails leaves a rectangle
    // of one pixel at the seed instead of the bounds of a previous run.
    mask->status = EyeMask::kDone;
    mask->rect = CRect(seedX, seedY, seedX + 1, seedY + 1);
    if (!IsRed(seedX, seedY, *mask)) {
        mask->status = EyeMask::kNotRed;
        return;
    }

    std::vector<CPoint> region{CPoint(seedX, seedY)};
    PointSet inRegion(m_nWidth);
    inRegion.Insert(seedX, seedY);
    // Grows the patch in waves. The points from start to end are the last wave, their red
    // neighbours are appended as the next, and the loop ends when a wave adds nothing.
    for (size_t start = 0; start < region.size();) {
        const size_t end = region.size();
        for (size_t i = start; i < end; ++i) {
            // Copied by value because emplace_back below may reallocate region and invalidate a
            // reference into it.
            const CPoint p = region[i];
            for (int n = 0; n < 4; ++n) {
                const int x = p.x + kNeighbourX[n], y = p.y + kNeighbourY[n];
                if (!inRegion.Contains(x, y) && IsRed(x, y, *mask)) {
                    inRegion.Insert(x, y);
                    region.emplace_back(x, y);
                    // A patch of exactly 1000 pixels is accepted; the 1001st gives up. Nothing has
                    // been painted yet, so the bitmap is unchanged on this path.
                    if (int(region.size()) > kMaxPatch) {
                        mask->status = EyeMask::kTooLarge;
                        return;
                    }
                }
            }
        }
        start = end;
    }

    const ptrdiff_t stride = GetSurfaceStride(&m_pBitmap->surface);
    for (const CPoint& p : region) {
        mask->rect.left = std::min(mask->rect.left, p.x);
        mask->rect.top = std::min(mask->rect.top, p.y);
        mask->rect.right = std::max(mask->rect.right, p.x + 1);
        mask->rect.bottom = std::max(mask->rect.bottom, p.y + 1);
        uint8_t* px = m_pBitmap->pixels + ptrdiff_t(p.y) * stride + ptrdiff_t(p.x) * 4;
        // The grey is the mean of blue and green, leaving out the red that caused the fault: blue
        // 40, green 50, red 200 becomes 45 in all three channels.
        const uint8_t v = uint8_t((px[1] + px[0]) >> 1);
        px[0] = px[1] = px[2] = v;
        px[3] = 255;
    }

    // Clamped again because GetMask and AddMask hand out writable masks whose blur can be set
    // without SetMaskFields.
    const int blur = std::clamp(mask->blur, 0, 7);
    if (blur <= 0)
        return;
    // Splits the blur between the outside and the inside of the edge. Blur 5 gives 2 rings outside
    // and 3 layers inside, the boundary being the first layer; blur 1 gives no ring and softens
    // the boundary alone.
    const int rings = blur >> 1;
    const int layers = blur - rings;

    const std::vector<CPoint> boundary = Boundary(region, inRegion);
    // Starting from the whole patch keeps the rings from growing back into it.
    PointSet listed = inRegion;
    std::vector<std::vector<CPoint>> ring(static_cast<size_t>(rings));
    for (int k = 0; k < rings; ++k) {
        // The outer vector has its final size, so this reference holds while ring k is being
        // filled from ring k - 1.
        const std::vector<CPoint>& from = k == 0 ? boundary : ring[size_t(k - 1)];
        for (const CPoint& p : from)
            for (int n = 0; n < 4; ++n) {
                const int x = p.x + kNeighbourX[n], y = p.y + kNeighbourY[n];
                // Softening stays on the bitmap.
                if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
                    continue;
                if (listed.Insert(x, y))
                    ring[size_t(k)].emplace_back(x, y);
            }
    }

    // The patch without its boundary, which is smoothed on its own in each pass.
    std::vector<CPoint> inner;
    {
        PointSet onEdge(m_nWidth);
        for (const CPoint& p : boundary)
            onEdge.Insert(p.x, p.y);
        for (const CPoint& p : region)
            if (!onEdge.Contains(p.x, p.y))
                inner.push_back(p);
    }
    // Every pass works from the boundary outwards and then inwards, and each Smooth call reads
    // what the previous one wrote, so changing the order changes the result.
    for (int pass = 0; pass < 3; ++pass) {
        Smooth(boundary);
        for (const auto& r : ring)
            Smooth(r);
        // A fresh copy for each pass, because the loop below peels it layer by layer.
        std::vector<CPoint> rest = inner;
        PointSet restSet(m_nWidth);
        for (const CPoint& p : rest)
            restSet.Insert(p.x, p.y);
        // One layer fewer because the boundary was already done. Blur 7 gives 4 layers, so three
        // are peeled here, or fewer when a small patch runs out.
        for (int layer = 0; layer < layers - 1 && !rest.empty(); ++layer) {
            const std::vector<CPoint> edge = Boundary(rest, restSet);
            Smooth(edge);
            for (const CPoint& p : edge)
                restSet.Erase(p.x, p.y);
            // Brings the list back in step with the set, so the next Boundary call finds the next
            // layer in.
            std::erase_if(rest, [&restSet](const CPoint& p) { return !restSet.Contains(p.x, p.y); });
        }
    }
}

// Each pixel of the set becomes an eighth of each four-neighbour and half
// of itself, all read before any is written; only the set's neighbourhood
// is copied for that.
void CImageRedEyeFilter::Smooth(const std::vector<CPoint>& set)
{
    if (set.empty())
        return;
    CRect area(set.front().x, set.front().y, set.front().x + 1, set.front().y + 1);
    for (const CPoint& p : set) {
        area.left = std::min(area.left, p.x);
        area.top = std::min(area.top, p.y);
        area.right = std::max(area.right, p.x + 1);
        area.bottom = std::max(area.bottom, p.y + 1);
    }
    // One pixel of margin brings every neighbour into the copy; the clipping that follows keeps
    // the copying on the bitmap.
    area.InflateRect(1, 1);
    area.IntersectRect(area, CRect(0, 0, m_nWidth, m_nHeight));
    if (area.IsRectEmpty())
        return;
    const int w = area.Width();
    const ptrdiff_t stride = GetSurfaceStride(&m_pBitmap->surface);
    std::vector<uint8_t> copy(size_t(w) * size_t(area.Height()) * 4);
    for (int y = area.top; y < area.bottom; ++y)
        std::memcpy(&copy[size_t(y - area.top) * size_t(w) * 4],
                    m_pBitmap->pixels + ptrdiff_t(y) * stride + ptrdiff_t(area.left) * 4, size_t(w) * 4);
    // Reads from the copy, not the bitmap. The bounds test must come first, as positions off the
    // bitmap have no place in the copy.
    auto at = [&](int x, int y, int c) -> int {
        if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
            return 0;
        return copy[(size_t(y - area.top) * size_t(w) + size_t(x - area.left)) * 4 + size_t(c)];
    };
    for (const CPoint& p : set) {
        if (p.x < 0 || p.y < 0 || p.x >= m_nWidth || p.y >= m_nHeight)
            continue;
        uint8_t* out = m_pBitmap->pixels + ptrdiff_t(p.y) * stride + ptrdiff_t(p.x) * 4;
        // A pixel of 80 among four neighbours of 160 becomes 4 * 20 + 40 = 120.
        for (int c = 0; c < 3; ++c)
            out[c] = uint8_t(at(p.x, p.y - 1, c) / 8 + at(p.x, p.y + 1, c) / 8 + at(p.x - 1, p.y, c) / 8 +
                             at(p.x + 1, p.y, c) / 8 + at(p.x, p.y, c) / 2);
        out[3] = 255;
    }
}

// The margin of 5 is added in image pixels before the mapping to the window, so it scales with the
// picture. A patch of one pixel gets an outline 11 image pixels across.
CRect CImageRedEyeFilter::OutlineRect(const EyeMask& mask) const
{
    CRect r = mask.rect;
    r.InflateRect(5, 5);
    CPoint topLeft = r.TopLeft();
    CPoint bottomRight = r.BottomRight();
    ImageToWindow(topLeft);
    ImageToWindow(bottomRight);
    return CRect(topLeft, bottomRight);
}

void CImageRedEyeFilter::DrawOverlay(CDC* dc, int, int, float)
{
    if (!dc || !m_bShowOutlines)
        return;
    const int oldRop = dc->SetROP2(R2_COPYPEN);
    // No fill, so the eye stays visible inside its outline.
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    CPen selected(PS_SOLID, 1, RGB(255, 255, 128));
    CPen other(PS_SOLID, 0, RGB(64, 64, 64));
    CPen* oldPen = nullptr;
    for (const auto& mask : m_masks) {
        CPen* pen = dc->SelectObject(mask.get() == m_pSelected ? &selected : &other);
        // Keeps the pen from the first selection, the one the DC came with; later calls return
        // this function's own pens.
        if (!oldPen)
            oldPen = pen;
        const CRect r = OutlineRect(*mask);
        dc->Ellipse(r.left, r.top, r.right, r.bottom);
    }
    // The local pens must be out of the DC before they are destroyed. Without masks nothing was
    // selected and there is nothing to restore.
    if (oldPen)
        dc->SelectObject(oldPen);
    if (oldBrush)
        dc->SelectObject(static_cast<CBrush*>(oldBrush));
    dc->SetROP2(oldRop);
}

// Existing outlines are tried before a new seed is placed, so a click inside one selects it even
// in adding mode. Returns 1 when the click was used.
int CImageRedEyeFilter::OnPreviewMouseDown(CImagePreviewWnd*, int x, int y, int, int, float)
{
    for (const auto& mask : m_masks) {
        const CRect r = OutlineRect(*mask);
        const double rx = r.Width() / 2.0, ry = r.Height() / 2.0;
        // A flat outline would make the divisions below divide by zero.
        if (rx <= 0.0 || ry <= 0.0)
            continue;
        // Scales the click so that the ellipse becomes a unit circle. For an outline 40 by 20
        // centred on (100, 50), a click at (115, 55) gives 0.75 and 0.5, a sum of squares of 0.81
        // and a hit; (118, 58) gives 1.45 and misses, though it lies within the rectangle.
        const double u = (x - (r.left + rx)) / rx, v = (y - (r.top + ry)) / ry;
        if (u * u + v * v <= 1.0) {
            m_pSelected = mask.get();
            if (m_notify)
                m_notify(0);
            if (m_pOwner)
                m_pOwner->RedrawPreview();
            return 1;
        }
    }
    if (!m_bAdding)
        return 0;
    CPoint point(x, y);
    WindowToImage(point);
    if (point.x < 0 || point.y < 0)
        return 0;
    EyeMask record;
    record.fields = EyeMask::kAll;
    record.x = point.x;
    record.y = point.y;
    record.factor = m_dDefaultFactor;
    record.offset = m_dDefaultOffset;
    record.blur = m_nDefaultBlur;
    record.status = EyeMask::kDone;
    record.rect.SetRectEmpty();
    AddMask(record);
    // Adding mode ends after one seed. It is cleared, and the new mask selected, before the
    // callback runs, so the owner sees the final state.
    m_bAdding = false;
    if (m_notify)
        m_notify(1);
    return 1;
}
