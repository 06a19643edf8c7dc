/*
 * Moves a layer by an offset that is the layer's top-left corner in image pixels. Mouse handlers
 * turn window points into that offset, Apply composites a copy of the layer there, and the frame
 * entry methods load and store it as a frame's position. ZoomedOutline feeds both DrawOverlay and
 * HitTest, so what is drawn and what can be grabbed agree. A drag runs from press through moves to
 * release, and DragTo relies on the grab point stored by the press.
 */
#include "effects/core/ImageMoveFilter.h"

#include "document/CrestollDoc.h"
#include "document/Frame.h"
#include "document/Layer.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObjects.h"

IMPLEMENT_DYNAMIC(ImageMoveFilter, ImageFilter)

namespace {
constexpr int kBand = 5;         // half the width of the outline's grab band
constexpr int kHandleSize = 32;  // the central handle square
constexpr COLORREF kHighlight = 0xFFFFFF;
constexpr COLORREF kShadow = 0x808080;

// The first two strips stop a pixel short, which leaves the top-right and bottom-left corners to
// the second colour.
void Frame3d(CDC* dc, const CRect& r, COLORREF topLeft, COLORREF bottomRight)
{
    const int w = r.Width(), h = r.Height();
    dc->FillSolidRect(r.left, r.top, w - 1, 1, topLeft);
    dc->FillSolidRect(r.left, r.top, 1, h - 1, topLeft);
    dc->FillSolidRect(r.right - 1, r.top, 1, h, bottomRight);
    dc->FillSolidRect(r.left, r.bottom - 1, w, 1, bottomRight);
}
}  // namespace

ImageMoveFilter::ImageMoveFilter() { m_strName = "Move Filter"; }

ImageFilter* ImageMoveFilter::CloneFilter() const
{
    // Only the offset and the target are copied; a drag in progress stays with this filter.
    auto* copy = new ImageMoveFilter;
    copy->m_nOffsetX = m_nOffsetX;
    copy->m_nOffsetY = m_nOffsetY;
    CopyTargetTo(*copy);
    return copy;
}

std::unique_ptr<ImageFilter> ImageMoveFilter::Interpolate(const ImageFilter* end, float t) const
{
    // The cast gives null for a null end as well as for another kind of filter, and both return
    // null.
    const auto* other = dynamic_cast<const ImageMoveFilter*>(end);
    if (!other)
        return nullptr;
    auto result = std::make_unique<ImageMoveFilter>();
    result->m_nOffsetX = InterpolateValue(m_nOffsetX, other->m_nOffsetX, t);
    result->m_nOffsetY = InterpolateValue(m_nOffsetY, other->m_nOffsetY, t);
    CopyTargetTo(*result);
    return result;
}

std::unique_ptr<CLayer> ImageMoveFilter::Apply(int, int, int, int, bool)
{
    if (!m_pDocument || !m_pSourceLayer)
        return nullptr;
    std::unique_ptr<CLayer> clone = CloneLayer(*m_pSourceLayer);
    if (!clone)
        return nullptr;
    // The source layer keeps its own position: the offset is passed along with a clone that lives
    // only for this call.
    return CompositeForPreview(m_pDocument->GetLayerIndex(m_pSourceLayer), clone.get(), m_nOffsetX, m_nOffsetY, 100);
}

void ImageMoveFilter::ApplyToFrameEntry(CFrameEntry* entry) const
{
    if (!entry)
        return;
    // The offset replaces the entry's position and is not added to it, so applying twice changes
    // nothing more.
    entry->x = m_nOffsetX;
    entry->y = m_nOffsetY;
}

void ImageMoveFilter::ReadFromFrameEntry(const CFrameEntry* entry)
{
    if (!entry)
        return;
    m_nOffsetX = entry->x;
    m_nOffsetY = entry->y;
}

CSize ImageMoveFilter::LayerSize() const
{
    return m_pSourceLayer ? CSize(m_pSourceLayer->GetWidth(), m_pSourceLayer->GetHeight()) : CSize(0, 0);
}

// Hit test and outline both work at the preview's zoom, so the outline
// sits over the layer and a drag starts where the mouse is.
CRect ImageMoveFilter::ZoomedOutline(float zoom) const
{
    const CSize size = LayerSize();
    // Each edge is scaled by itself, not left plus scaled width. Offset 3 and width 5 at zoom 1.5
    // give edges 4 and 12, where a scaled width of 7 would end at 11. The result is relative to
    // the image origin, which DrawOverlay adds and the mouse handlers subtract.
    return CRect(int(float(m_nOffsetX) * zoom), int(float(m_nOffsetY) * zoom),
                 int(float(m_nOffsetX + size.cx) * zoom), int(float(m_nOffsetY + size.cy) * zoom));
}

// Takes a point relative to the image origin. For an outline from 100 to 200, the left band covers
// 95 to 104 and the central square 134 to 165. In an outline 10 pixels wide or less the inner
// rectangle vanishes, so all of it can be grabbed.
bool ImageMoveFilter::HitTest(int px, int py, float zoom) const
{
    const CRect outline = ZoomedOutline(zoom);
    const CPoint p(px, py);
    CRect outer = outline, inner = outline;
    outer.InflateRect(kBand, kBand);
    inner.DeflateRect(kBand, kBand);
    if (outer.PtInRect(p) && !inner.PtInRect(p))
        return true;
    const int hx = outline.left + outline.Width() / 2 - kHandleSize / 2;
    const int hy = outline.top + outline.Height() / 2 - kHandleSize / 2;
    return CRect(hx, hy, hx + kHandleSize, hy + kHandleSize).PtInRect(p) != FALSE;
}

void ImageMoveFilter::DrawOverlay(CDC* dc, int originX, int originY, float zoom)
{
    if (!dc || !m_pSourceLayer)
        return;
    CRect r = ZoomedOutline(zoom);
    r.OffsetRect(originX, originY);
    Frame3d(dc, r, kHighlight, kShadow);
    // A second frame with the colours swapped puts light beside dark on each side, so the outline
    // shows on any background.
    CRect inner = r;
    inner.DeflateRect(1, 1);
    Frame3d(dc, inner, kShadow, kHighlight);
    // The handle: a four-way arrow centred in the outline.
    CRect icon = r;
    icon.DeflateRect(2, 2);
    // Shrinking evenly keeps the centre, so the arrow sits in the middle of the square that
    // HitTest accepts.
    const int cx = icon.left + icon.Width() / 2, cy = icon.top + icon.Height() / 2;
    CPen pen(0, 1, kShadow);
    CPen* old = dc->SelectObject(&pen);
    const int h = kHandleSize / 2 - 2;
    dc->MoveTo(cx - h, cy);
    // LineTo leaves out its end point, hence the + 1 here and below.
    dc->LineTo(cx + h + 1, cy);
    dc->MoveTo(cx, cy - h);
    dc->LineTo(cx, cy + h + 1);
    // Arrowheads built from strokes: s picks the end, and a moves back from the tip while
    // widening. With h 14 they lie 13 to 10 pixels from the centre and are 3, 5, 7 and 9 pixels
    // long.
    for (int s : {-1, 1}) {
        for (int a = 1; a <= 4; ++a) {
            dc->MoveTo(cx + s * (h - a), cy - a);
            dc->LineTo(cx + s * (h - a), cy + a + 1);
            dc->MoveTo(cx - a, cy + s * (h - a));
            dc->LineTo(cx + a + 1, cy + s * (h - a));
        }
    }
    // The old pen goes back before the local one is destroyed.
    dc->SelectObject(old);
}

// Takes the grab off the mouse position. Offset 10 pressed at 30 with zoom 2 gives a grab of 15 -
// 10 = 5; dragging to 50 then gives 25 - 5 = 20.
void ImageMoveFilter::DragTo(int px, int py, float zoom)
{
    m_nOffsetX = int(float(px) / zoom) - m_nGrabX;
    m_nOffsetY = int(float(py) / zoom) - m_nGrabY;
}

int ImageMoveFilter::OnPreviewMouseDown(CImagePreviewWnd* window, int x, int y, int originX, int originY, float zoom)
{
    const int px = x - originX, py = y - originY;
    if (!HitTest(px, py, zoom))
        return 0;
    // A second press during a drag is consumed but keeps the first grab point.
    if (!m_bDragging) {
        // The grab is in image pixels so the layer does not jump at zoom.
        m_nGrabX = int(float(px) / zoom) - m_nOffsetX;
        m_nGrabY = int(float(py) / zoom) - m_nOffsetY;
        m_bDragging = true;
        if (m_pOwner) {
            m_pOwner->CapturePreviewMouse(window);
            m_pOwner->RedrawPreview();
        }
    }
    return 1;
}

int ImageMoveFilter::OnPreviewMouseMove(CImagePreviewWnd*, int x, int y, int originX, int originY, float zoom)
{
    if (!m_bDragging)
        return 0;
    DragTo(x - originX, y - originY, zoom);
    if (m_pOwner)
        m_pOwner->RedrawPreview();
    return 1;
}

int ImageMoveFilter::OnPreviewMouseUp(CImagePreviewWnd*, int x, int y, int originX, int originY, float zoom)
{
    if (!m_bDragging)
        return 0;
    // The release point counts as a last move, so the offset is final before the new preview is
    // requested.
    DragTo(x - originX, y - originY, zoom);
    m_bDragging = false;
    if (m_pOwner) {
        m_pOwner->ReleasePreviewMouse();
        m_pOwner->RequestPreview();
    }
    return 1;
}
