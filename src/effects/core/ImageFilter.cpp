/*
 * Runs an effect on a copy of a layer, then either copies the result into the document's layer or
 * composites it with the other layers for a preview. SetTarget supplies the document and layer;
 * Apply clones the layer, lets the subclass's Process change the clone through ProcessClipped, and
 * mixes the old pixels back in where the selection does not fully cover them. Subclasses supply
 * the actual work, as the base versions of the virtual methods do nothing or return defaults. The
 * coordinate helpers translate between the preview window and the layer.
 */
#include "effects/core/ImageFilter.h"

#include <QCursor>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/CrestollDoc.h"
#include "document/Frame.h"
#include "document/Layer.h"
#include "document/Progress.h"
#include "platform/framework/OperationCancel.h"
#include "platform/resources/ResourceStringTable.h"
#include "raster/LockedLTB.h"
#include "raster/MaskKernels.h"
#include "raster/Selection.h"

IMPLEMENT_SERIAL(ImageFilter, CObject, 0)

namespace {

// The range of the progress shown last; SetProgress reports against it.
int g_progressRange = 100;

constexpr COLORREF kCheckerLight = 0xFFFFFF;
constexpr COLORREF kCheckerDark = 0xCCCCCC;
constexpr int kCheckerCell = 8;

// A copy of the layer without its effects, for composites that must not
// show them.
std::unique_ptr<CLayer> CloneWithoutEffects(const CLayer& layer)
{
    auto clone = CloneLayer(layer);
    if (clone)
        clone->RemoveAllEffects();
    return clone;
}

RasterRect ToRasterRect(const CRect& r) { return RasterRect{r.left, r.top, r.right, r.bottom}; }

}  // namespace

ImageFilterWaitCursor::ImageFilterWaitCursor()
{
    // A plain QCoreApplication, or none at all, has no cursor to set; m_bShown then keeps the
    // destructor from popping an override that was never pushed.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_bShown = true;
    }
}

ImageFilterWaitCursor::~ImageFilterWaitCursor()
{
    if (m_bShown)
        QGuiApplication::restoreOverrideCursor();
}

// Works in whole numbers so that the result is exact before it is truncated. From 10 to 20 at t =
// 25 the mantissa is 13107200 and the exponent -19, so 131072000 / (100 << 19) is 2.5, the step 2
// and the result 12.
int InterpolateValue(int start, int end, float t)
{
    if (!std::isfinite(t))
        return start;
    // t = mantissa * 2^exponent exactly, the mantissa a 24-bit integer.
    int exponent = 0;
    const float fraction = std::frexp(t, &exponent);
    const int64_t mantissa = int64_t(std::ldexp(fraction, 24));
    exponent -= 24;
    const int64_t difference = int64_t(end) - int64_t(start);
    int64_t numerator = difference * mantissa;  // below 2^57 in magnitude
    int64_t denominator = 100;
    if (exponent >= 0) {
        // Effects are interpolated between 0 and a few hundred percent; a
        // step that leaves the int range is clamped there.
        if (exponent > 5)
            return difference == 0 ? start : (numerator > 0 ? INT32_MAX : INT32_MIN);
        // The shift is at most 5 here, which keeps the numerator below 2^62.
        numerator *= int64_t(1) << exponent;
    } else {
        if (-exponent >= 50)  // the denominator passes every numerator: no step
            return start;
        // At most 49 places, and 100 * 2^49 still fits in 64 bits.
        denominator <<= -exponent;
    }
    const int64_t value = int64_t(start) + numerator / denominator;  // truncates toward zero
    return int(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Keeps fractions and does not clamp t: from 1 to 2, 25 gives 1.25 and 150 gives 2.5.
float InterpolateValue(float start, float end, float t)
{
    return float(double(start) + (double(end) - double(start)) * double(t) / 100.0);
}

ImageFilter::ImageFilter() = default;
ImageFilter::~ImageFilter() = default;

ImageFilter* ImageFilter::CloneFilter() const { return nullptr; }
std::unique_ptr<ImageFilter> ImageFilter::Interpolate(const ImageFilter*, float) const { return nullptr; }
CString ImageFilter::GetName() const { return m_strName; }
// ImageDynamicUpdateFilter answers false because its Apply makes the undo event itself.
bool ImageFilter::NeedsUndoDiff() const { return true; }
bool ImageFilter::ModifiesPixels() const { return true; }
bool ImageFilter::IsLivePreview() const { return m_bLive; }
void ImageFilter::Process(int, int, int, int, LockedBitmap*) {}
void ImageFilter::ApplyToFrameEntry(CFrameEntry*) const {}
void ImageFilter::ReadFromFrameEntry(const CFrameEntry*) {}
void ImageFilter::DrawOverlay(CDC*, int, int, float) {}
int ImageFilter::OnPreviewMouseDown(CImagePreviewWnd*, int, int, int, int, float) { return 0; }
int ImageFilter::OnPreviewMouseUp(CImagePreviewWnd*, int, int, int, int, float) { return 0; }
int ImageFilter::OnPreviewMouseMove(CImagePreviewWnd*, int, int, int, int, float) { return 0; }

// In mask-editing mode: unselected mask bytes keep their old values, partly
// selected ones are weighted by the coverage.
void ImageFilter::MixMaskThroughSelection(CLayer* work, const CLayer* before, const CSelection* selection)
{
    LockedLTB* processed = work->GetMask();
    LockedLTB* original = before->GetMask();
    if (!processed || !original)
        return;
    const CPoint pos = work->GetPosition();
    CRect area = selection->GetBoundsRect();
    CRect layerRect(pos.x, pos.y, pos.x + work->GetWidth(), pos.y + work->GetHeight());
    if (!area.IntersectRect(area, layerRect))
        area.SetRectEmpty();
    // Outside the selection's rectangle nothing is selected: the old bytes
    // come back there, in the four bands around it.
    const int w = processed->GetWidth();
    const int h = processed->GetHeight();
    const CRect in = area.IsRectEmpty() ? CRect(0, 0, 0, 0)
                                        : CRect(area.left - pos.x, area.top - pos.y, area.right - pos.x,
                                                area.bottom - pos.y);
    // For a 100 by 80 mask and a selection covering (20, 10) to (60, 50), the bands are rows 0 to
    // 10, rows 50 to 80, and columns 0 to 20 and 60 to 100 of the rows between.
    std::vector<CRect> bands;
    if (area.IsRectEmpty())
        bands = {CRect(0, 0, w, h)};
    else
        bands = {CRect(0, 0, w, in.top), CRect(0, in.bottom, w, h), CRect(0, in.top, in.left, in.bottom),
                 CRect(in.right, in.top, w, in.bottom)};
    for (const CRect& band : bands) {
        if (!band.IsRectEmpty())
            CopySurfaceRect(&processed->surface, band.left, band.top, band.Width(), band.Height(), &original->surface,
                            band.left, band.top);
    }
    if (area.IsRectEmpty())
        return;
    // Copies of the surface headers, so that the clips set below do not stay on the layers' own
    // bitmaps.
    RasterSurface out = processed->surface;
    RasterSurface first = original->surface;
    RasterSurface weights{};
    selection->GetMaskSurface(&weights);
    const CRect inLayer(area.left - pos.x, area.top - pos.y, area.right - pos.x, area.bottom - pos.y);
    const CPoint selOrigin = selection->GetBoundsRect().TopLeft();
    out.clip = ToRasterRect(inLayer);
    first.clip = out.clip;
    // The weights are addressed from the selection's corner, not the layer's: a selection starting
    // at document x = 50 over a layer at 60 is clipped from 0 in the layer but from 10 in the
    // mask.
    weights.clip = ToRasterRect(
        CRect(area.left - selOrigin.x, area.top - selOrigin.y, area.right - selOrigin.x, area.bottom - selOrigin.y));
    MixThroughMask8(&out, &first, &out, &weights);
}

void ImageFilter::MixImageThroughSelection(CLayer* work, const CLayer* before, const CSelection* selection)
{
    LockedLTB* processed = work->GetImage();
    const LockedLTB* original = before->GetImage();
    // A mismatch in size or depth leaves the processed image unmixed.
    if (!processed || !original || processed->surface.bitsPerPixel != 32 ||
        original->surface.bitsPerPixel != 32 || processed->GetWidth() != original->GetWidth() ||
        processed->GetHeight() != original->GetHeight())
        return;
    RasterSurface weights{};
    selection->GetMaskSurface(&weights);
    const CRect area = selection->GetBoundsRect();
    const CPoint pos = work->GetPosition();
    const int w = processed->GetWidth();
    const int h = processed->GetHeight();
    const int32_t outStride = GetSurfaceStride(&processed->surface);
    const int32_t inStride = GetSurfaceStride(&original->surface);
    const int32_t maskStride = weights.pixels ? GetSurfaceStride(&weights) : 0;
    for (int y = 0; y < h; ++y) {
        uint8_t* out = processed->surface.pixels + ptrdiff_t(y) * outStride;
        const uint8_t* in = original->surface.pixels + ptrdiff_t(y) * inStride;
        const int docY = y + pos.y;
        const bool rowInside = docY >= area.top && docY < area.bottom;
        for (int x = 0; x < w; ++x, out += 4, in += 4) {
            const int docX = x + pos.x;
            // Pixels outside the bounds count as unselected; inside them, a selection without mask
            // pixels counts as fully selected.
            int m = 0;
            if (rowInside && docX >= area.left && docX < area.right)
                m = weights.pixels ? weights.pixels[ptrdiff_t(docY - area.top) * maskStride + (docX - area.left)] : 255;
            if (m == 255)
                continue;
            // Adding 127 rounds to nearest: old 200, new 100 and m = 51 give 46027 / 255 = 180.
            // All four channels are mixed, alpha included.
            for (int c = 0; c < 4; ++c)
                out[c] = uint8_t((in[c] * (255 - m) + out[c] * m + 127) / 255);
        }
    }
}

// Bare pointers, not owned: both objects have to outlive their use here. Apply returns null while
// either is missing.
void ImageFilter::SetTarget(CCrestollDoc* document, CLayer* layer)
{
    m_pDocument = document;
    m_pSourceLayer = layer;
}

void ImageFilter::ProcessClipped(int left, int top, int right, int bottom, LockedBitmap* bitmap)
{
    if (!bitmap || !bitmap->pixels)
        return;
    CRect rect(left, top, right, bottom);
    if (!rect.IntersectRect(rect, CRect(0, 0, bitmap->GetWidth(), bitmap->GetHeight())))
        return;
    // Process sees the whole bitmap as its clip, whatever was set before, and the earlier clip
    // comes back afterwards.
    const CRect oldClip = bitmap->SetClipRect(CRect(0, 0, bitmap->GetWidth(), bitmap->GetHeight()));
    Process(rect.left, rect.top, rect.right, rect.bottom, bitmap);
    bitmap->SetClipRect(oldClip);
}

std::unique_ptr<CLayer> ImageFilter::Apply(int left, int top, int right, int bottom, bool commit)
{
    ImageFilterWaitCursor wait;
    CCrestollDoc* doc = m_pDocument;
    CLayer* source = m_pSourceLayer;
    if (!doc || !source)
        return nullptr;

    std::unique_ptr<CLayer> work = CloneLayer(*source);
    if (!work)
        return nullptr;
    const CSelection* selection = doc->GetSelection();
    const bool selected = selection && !selection->IsEmpty();
    std::unique_ptr<CLayer> before;
    // Taken before processing, as work is changed in place and the mix needs the old pixels.
    if (selected)
        before = CloneLayer(*source);

    const bool editingMask = doc->IsEditingMask();
    if (OperationCancelPoint())
        return nullptr;
    if (editingMask) {
        ProcessClipped(left, top, right, bottom, work->GetMask());
        if (selected && before)
            MixMaskThroughSelection(work.get(), before.get(), selection);
    } else {
        ProcessClipped(left, top, right, bottom, work->GetImage());
        // Each pixel takes the processed one by its coverage, once; the
        // layer's effects then follow the mixed pixels.
        if (selected && before)
            MixImageThroughSelection(work.get(), before.get(), selection);
        work->RenderEffects();
    }
    // A stopped run leaves part of the rectangle unprocessed: nothing of it
    // is shown or kept.
    if (IsOperationCancelled())
        return nullptr;

    // A source no longer in the document hands its result to the current layer; with no such layer
    // nothing is written and null comes back.
    if (commit) {
        // The document's layer object stays and takes the result over, so
        // every holder (frame entries with their offsets and opacities,
        // hints, undo events) still names the right layer.
        CLayer* target = doc->GetLayerIndex(source) >= 0 ? source : doc->GetCurrentLayer();
        if (!target)
            return nullptr;
        target->Copy(*work);
        return work;
    }
    // The result takes the current layer's place in the stack; the -1 values leave its position
    // and opacity alone.
    return CompositeForPreview(doc->GetCurrentLayerIndex(), work.get(), -1, -1, -1);
}

std::unique_ptr<CLayer> ImageFilter::CompositeVisibleLayers() const
{
    return CompositeForPreview(-1, nullptr, -1, -1, -1);
}

std::unique_ptr<CLayer> ImageFilter::CompositeForPreview(int index, CLayer* layer, int x, int y, int opacity) const
{
    if (!m_pDocument)
        return nullptr;
    CCrestollDoc* doc = m_pDocument;
    auto canvas = std::make_unique<CLayer>();
    if (!canvas->CreateBitmap(doc->GetWidth(), doc->GetHeight(), true))
        return nullptr;
    canvas->FillChecker(0, 0, kCheckerLight, kCheckerDark, kCheckerCell);

    // The position changes only when both coordinates are given, and both changes stay on the
    // caller's layer after the call.
    if (layer) {
        if (x != -1 && y != -1)
            layer->SetPosition(CPoint(x, y));
        if (opacity != -1)
            layer->SetOpacity(opacity);
    }

    if (m_bCurrentLayerOnly) {
        const CLayer* shown = layer ? layer : doc->GetCurrentLayer();
        if (shown) {
            if (auto plain = CloneWithoutEffects(*shown))
                canvas->Composite(plain.get(), true);
        }
        return canvas;
    }

    // In an animation the current frame decides which layers show; otherwise their own visibility
    // does.
    CFrame* frame = doc->IsAnimation() ? doc->GetCurrentFrame() : nullptr;
    for (int i = 0; i < doc->GetLayerCount(); ++i) {
        // The given layer is drawn even where the one it replaces is hidden, and at that place in
        // the order, so later layers still cover it.
        if (layer && i == index) {
            canvas->Composite(layer, true);
            continue;
        }
        CLayer* l = doc->GetLayer(i);
        const bool shown = frame ? frame->IncludesLayer(l->GetId()) : l->IsVisible();
        if (shown)
            canvas->Composite(l, true);
    }
    return canvas;
}

void ImageFilter::ShowProgress(int range) const
{
    // Must be set before SetProgress is used, which passes this range on with every value; one
    // variable serves all filter objects.
    g_progressRange = range;
    const CString text = CString("Generating ") + GetName();
    ::SetProgressText(text.GetString());
    ::SendProgressMessage(0, range);
}

void ImageFilter::SetProgress(int value)
{
    ::SendProgressMessage(WPARAM(value), LPARAM(g_progressRange));
    // Effects that report progress but poll nothing still let the user ask
    // for a stop; their result is then dropped.
    OperationCancelPoint();
}

// The leading :: picks the global function; without it the method would call itself.
void ImageFilter::EndProgress() { ::EndProgress(); }

void ImageFilter::WindowToImage(CPoint& point) const
{
    CPoint origin(0, 0);
    float zoom = 1.0f;
    if (m_pOwner)
        m_pOwner->GetPreviewOrigin(origin, zoom);
    // Zoom is a divisor here; the negated test also turns a NaN into 1.
    if (m_bLive || !(zoom > 0.0f))
        zoom = 1.0f;
    const CPoint pos = m_pSourceLayer ? m_pSourceLayer->GetPosition() : CPoint(0, 0);
    // With origin 10, zoom 2 and the layer at 20, window x = 110 is image x = 50 - 20 = 30. The
    // cast to int truncates toward zero.
    point.x = int(float(point.x - origin.x) / zoom - float(pos.x));
    point.y = int(float(point.y - origin.y) / zoom - float(pos.y));
}

void ImageFilter::ImageToWindow(CPoint& point) const
{
    CPoint origin(0, 0);
    float zoom = 1.0f;
    if (m_pOwner)
        m_pOwner->GetPreviewOrigin(origin, zoom);
    if (m_bLive)
        zoom = 1.0f;
    const CPoint pos = m_pSourceLayer ? m_pSourceLayer->GetPosition() : CPoint(0, 0);
    // The inverse of WindowToImage: 30 becomes 2 * (30 + 20) + 10 = 110.
    point.x = int(zoom * float(point.x + pos.x) + float(origin.x));
    point.y = int(zoom * float(point.y + pos.y) + float(origin.y));
}

// Shares where to run, not what to do: name and settings are not copied, and both filters then
// point at the same document, layer and owner.
void ImageFilter::CopyTargetTo(ImageFilter& other) const
{
    other.m_pDocument = m_pDocument;
    other.m_pSourceLayer = m_pSourceLayer;
    other.m_bCurrentLayerOnly = m_bCurrentLayerOnly;
    other.m_pOwner = m_pOwner;
}

void ImageFilter::SetNameFromString(unsigned id) { m_strName = CString(LoadResourceString(id)); }
