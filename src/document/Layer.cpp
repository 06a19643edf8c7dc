/*
 * Keeps one raster layer: 32-bit pixels, an optional 8-bit mask of the same size, and a list of
 * effects, each paired by index with a small layer that holds its rendering. Points, rectangles
 * and selections arrive in document coordinates, so methods subtract the layer's position to reach
 * the bitmaps; the drawing contexts, made on first use, carry the same shift as a matrix. A
 * context is attached to one bitmap object and has to be dropped whenever that bitmap is replaced.
 * Effect renderings are derived data: RenderEffects rebuilds them from the current pixels, and
 * Serialize stores the effects but not their renderings.
 */
#include "document/Layer.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "Libraries/Geometry/LtGeneral.h"
#include "document/LayerEffectCalls.h"
#include "document/LayerPixels.h"
#include "document/ReadOwnedObject.h"
#include "platform/common/TCFF.h"
#include "platform/framework/Archive.h"
#include "platform/framework/Exception.h"
#include "platform/imagingkit/KitFile.h"
#include "raster/BlendModes.h"
#include "raster/LockedLTB.h"
#include "raster/MaskKernels.h"
#include "raster/RasterContext.h"
#include "raster/Selection.h"

// CloneLayer depends on the runtime class made here to create its objects. The versionable schema
// lets records of older schemas through to Serialize, which branches on the number.
IMPLEMENT_SERIAL(CLayer, CObject, VERSIONABLE_SCHEMA | CLayer::nSchema)

namespace {

// The next link id to hand out, shared by the whole process. NewLinkId advances it, and Serialize
// pushes it past ids that come in from a file.
int g_linkIdCounter = 0;

// A bitmap of the layer's kind: new ones are made as the document's layers
// are (colour order 1, view perspective 2).
std::unique_ptr<LockedLTB> NewBitmap(int width, int height, int bitsPerPixel)
{
    // An empty size gives null, the same answer as a failed Create, so callers have one test for
    // both.
    if (width <= 0 || height <= 0)
        return nullptr;
    auto bitmap = std::make_unique<LockedLTB>(1, 2);
    if (!bitmap->Create(width, height, bitsPerPixel, true))
        return nullptr;
    return bitmap;
}

// Null comes back only for a null source; a copy that cannot be had throws instead. Callers can
// therefore read null as "the other layer has no such plane".
std::unique_ptr<LockedLTB> DuplicateBitmap(const LockedLTB* bitmap)
{
    if (!bitmap)
        return nullptr;
    std::unique_ptr<LockedBitmap> copy = bitmap->Duplicate();
    auto* typed = dynamic_cast<LockedLTB*>(copy.get());
    if (!typed)
        AfxThrowMemoryException();
    // Ownership moves only after the cast has succeeded; on the throw above, the copy still frees
    // itself.
    copy.release();
    return std::unique_ptr<LockedLTB>(typed);
}

}  // namespace

void CEffectDeleter::operator()(ImageInsertFilter* effect) const
{
    LayerEffects::Delete(effect);
}

CLayer::CLayer() = default;

// Goes through Copy, so the link id is not taken over: a copied layer does not join the link of
// its source.
CLayer::CLayer(const CLayer& other) : CObject()
{
    Copy(other);
}

CLayer::~CLayer() = default;

void CLayer::Copy(const CLayer& other)
{
    if (&other == this)
        return;
    // Everything new is made first, so a failure leaves this layer as it was.
    std::unique_ptr<LockedLTB> image = DuplicateBitmap(other.m_pImage.get());
    std::unique_ptr<LockedLTB> mask = DuplicateBitmap(other.m_pMask.get());
    std::vector<CEffectPtr> effects;
    std::vector<std::unique_ptr<CLayer>> effectLayers;
    for (size_t i = 0; i < other.m_effects.size(); ++i) {
        // Effect and rendering are pushed in step, because the rest of the class finds the
        // rendering of effect i at index i.
        effects.push_back(LayerEffects::Clone(*other.m_effects[i]));
        effectLayers.push_back(CloneLayer(*other.m_effectLayers[i]));
    }

    m_strName = other.m_strName;
    m_nBlendMode = other.m_nBlendMode;
    m_nX = other.m_nX;
    m_nY = other.m_nY;
    m_nWidth = other.m_nWidth;
    m_nHeight = other.m_nHeight;
    m_nOpacity = other.m_nOpacity;
    m_dwFlags = other.m_dwFlags;
    m_bMaskEnabled = other.m_bMaskEnabled;
    m_pImage = std::move(image);
    m_pMask = std::move(mask);
    m_effects = std::move(effects);
    m_effectLayers = std::move(effectLayers);
    // The contexts were attached to the bitmaps just replaced; the getters make new ones on
    // demand.
    DeleteContexts();
}

// Counts the layer's own two planes; the bitmaps of the effect renderings are left out.
int CLayer::GetMemorySize() const
{
    return (m_pImage ? m_pImage->GetByteSize() : 0) + (m_pMask ? m_pMask->GetByteSize() : 0);
}

// Changes the size in one of two ways: resampling stretches both planes, otherwise the canvas
// changes and the old pixels keep their scale. Both work on new bitmaps, so a false return leaves
// the layer unchanged. The position is not touched; CropTo sets it itself.
bool CLayer::Resize(CSize newSize, bool resample, int dstX, int dstY, int srcX, int srcY, COLORREF colour)
{
    // Only the difference between the two offsets counts: with the size kept and equal offsets,
    // the pixels would not move.
    if (newSize.cx == m_nWidth && newSize.cy == m_nHeight && dstX == srcX && dstY == srcY)
        return true;
    if (newSize.cx <= 0 || newSize.cy <= 0)
        return false;

    if (resample) {
        // The mask is resampled with the image so it keeps the layer's size.
        std::unique_ptr<LockedLTB> image = DuplicateBitmap(m_pImage.get());
        std::unique_ptr<LockedLTB> mask = DuplicateBitmap(m_pMask.get());
        for (LockedLTB* bitmap : {image.get(), mask.get()}) {
            if (!bitmap)
                continue;
            bitmap->Resize(newSize);
            // The outcome is judged by the size reached. Since these are duplicates, giving up
            // here costs the layer nothing.
            if (bitmap->GetWidth() != newSize.cx || bitmap->GetHeight() != newSize.cy)
                return false;
        }
        if (image)
            m_pImage = std::move(image);
        if (mask)
            m_pMask = std::move(mask);
        DeleteContexts();
        m_nWidth = newSize.cx;
        m_nHeight = newSize.cy;
        // Comes after the new size is stored, because the effect extents are computed from the
        // width and height members.
        RenderEffects();
        return true;
    }

    // A canvas change: new bitmaps, the old pixels placed at the offsets.
    std::unique_ptr<LockedLTB> image;
    if (m_pImage) {
        image = NewBitmap(newSize.cx, newSize.cy, 32);
        if (!image)
            return false;
        // An opaque layer shows the given colour in the area it gains, at full alpha. A
        // transparent one keeps the new bitmap as created there.
        if (!IsTransparent())
            image->FillColour(nullptr, 0xFF000000u | (colour & 0xFFFFFF));
        LayerPixels::CopyClipped(&image->surface, dstX, dstY, &m_pImage->surface, srcX, srcY, m_nWidth,
                                 m_nHeight);
    }
    std::unique_ptr<LockedLTB> mask;
    if (m_pMask) {
        mask = NewBitmap(newSize.cx, newSize.cy, 8);
        if (!mask)
            return false;
        // Gained area starts at 255, fully shown, so that enlarging a masked layer does not hide
        // the new part.
        FillSurfaceRect(&mask->surface, nullptr, 0xFFFFFFFFu);
        LayerPixels::CopyClipped(&mask->surface, dstX, dstY, &m_pMask->surface, srcX, srcY, m_nWidth, m_nHeight);
    }
    std::vector<std::unique_ptr<CLayer>> effectLayers;
    // The old renderings are shifted by the same offsets as the pixels, not computed again. That
    // is why CropTo calls RenderEffects afterwards.
    for (size_t i = 0; i < m_effects.size(); ++i) {
        const CRect extent = LayerEffects::GetExtent(*m_effects[i], CRect(0, 0, newSize.cx, newSize.cy));
        auto layer = std::make_unique<CLayer>();
        // An effect with an empty extent still gets a layer, one without a bitmap, to keep the two
        // lists the same length.
        if (!extent.IsRectEmpty()) {
            if (!layer->CreateBitmap(extent.Width(), extent.Height(), true))
                return false;
            const CLayer* old = m_effectLayers[i].get();
            if (old->m_pImage)
                LayerPixels::CopyClipped(&layer->m_pImage->surface, dstX, dstY, &old->m_pImage->surface, srcX,
                                         srcY, old->m_nWidth, old->m_nHeight);
        }
        effectLayers.push_back(std::move(layer));
    }
    // Whatever can fail is behind us; from here the new parts are only moved in.
    if (image)
        m_pImage = std::move(image);
    if (mask)
        m_pMask = std::move(mask);
    m_effectLayers = std::move(effectLayers);
    DeleteContexts();
    m_nWidth = newSize.cx;
    m_nHeight = newSize.cy;
    return true;
}

// Tests the bare layer rectangle: neither transparent pixels nor the reach of the effects matter.
bool CLayer::HitTest(CPoint point) const
{
    return GetRect(false).PtInRect(point) != FALSE;
}

// Builds the transformed bitmap by walking the destination pixels and fetching the source pixel
// each one came from, without interpolation. Walking the source instead would leave holes when
// enlarging. A transform without an inverse, or one that shrinks the layer to an empty rectangle,
// leaves the layer as it is.
void CLayer::Transform(const CLtGeneral& transform)
{
    if (!m_pImage)
        return;
    CLtGeneral inverse;
    if (!transform.GetInverse(inverse))
        return;
    const CRect layerRect = GetRect(false);
    CRect r = transform.MapRect(layerRect);
    // A mirroring transform can give a right edge left of the left one; the size and the loops
    // below need the edges in order.
    r.NormalizeRect();
    if (r.IsRectEmpty())
        return;
    std::unique_ptr<LockedLTB> image = NewBitmap(r.Width(), r.Height(), 32);
    if (!image)
        return;
    // The mask goes through the same mapping so it keeps the layer's size;
    // where nothing maps it shows the (empty) pixels.
    std::unique_ptr<LockedLTB> mask;
    if (m_pMask) {
        mask = NewBitmap(r.Width(), r.Height(), 8);
        if (!mask)
            return;
        FillSurfaceRect(&mask->surface, nullptr, 0xFF);
    }

    // Inverse mapping in 22.10 fixed point; the shift floors.
    const int64_t a = int64_t(inverse.GetM11() * 1024.0f);
    const int64_t b = int64_t(inverse.GetM12() * 1024.0f);
    const int64_t c = int64_t(inverse.GetDx() * 1024.0);
    const int64_t d = int64_t(inverse.GetM21() * 1024.0f);
    const int64_t e = int64_t(inverse.GetM22() * 1024.0f);
    const int64_t f = int64_t(inverse.GetDy() * 1024.0);
    struct Plane {
        const RasterSurface* src;
        RasterSurface* dst;
        int bytes;
    };
    // Image and mask run through the same loop and differ only in bytes per pixel, so they stay
    // aligned to the pixel.
    std::vector<Plane> planes{{&m_pImage->surface, &image->surface, 4}};
    if (mask)
        planes.push_back({&m_pMask->surface, &mask->surface, 1});
    for (const Plane& plane : planes) {
        const int srcStride = GetSurfaceStride(plane.src);
        const int dstStride = GetSurfaceStride(plane.dst);
        for (int j = 0; j < r.Height(); ++j) {
            const int64_t y = r.top + j;
            uint8_t* row = plane.dst->pixels + int64_t(j) * dstStride;
            for (int i = 0; i < r.Width(); ++i) {
                const int64_t x = r.left + i;
                // For a doubling transform the inverse factor 0.5 is stored as 512. Destination x
                // = 7 then gives 3584, and shifting by 10 gives source column 3. Flooring matters
                // left of zero: -0.5 becomes -1, where truncation would fold it into column 0.
                const int64_t sx = (a * x + b * y + c) >> 10;
                const int64_t sy = (d * x + e * y + f) >> 10;
                // Compared in document coordinates. A destination pixel whose source lies outside
                // the old rectangle keeps what its new bitmap started with.
                if (sx < layerRect.left || sx >= layerRect.right || sy < layerRect.top || sy >= layerRect.bottom)
                    continue;
                // Uses the old position to turn document into bitmap coordinates, so the position
                // members may change only after the loops.
                const uint8_t* p = plane.src->pixels + (sy - m_nY) * srcStride + (sx - m_nX) * plane.bytes;
                std::memcpy(row + i * plane.bytes, p, size_t(plane.bytes));
            }
        }
    }
    if (mask) {
        m_pMask = std::move(mask);
        m_pMaskContext.reset();
    }
    m_pImage = std::move(image);
    m_pImageContext.reset();
    m_nX = r.left;
    m_nY = r.top;
    m_nWidth = r.Width();
    m_nHeight = r.Height();
}

// Cuts the layer to the rectangle and makes its position relative to the rectangle's corner. A 100
// x 100 layer at (10,10) cropped to (30,0)-(80,50) keeps 50 x 40 pixels, read from source offset
// (20,0), and ends up at (0,10).
void CLayer::CropTo(const CRect& rect)
{
    CRect part;
    part.IntersectRect(rect, GetRect(false));
    const CSize size = part.IsRectEmpty() ? CSize(0, 0) : part.Size();
    // Bitmaps cannot be empty, so without an overlap the pixels stay as they are and only the
    // position changes.
    if (size.cx > 0 && size.cy > 0)
        Resize(size, false, 0, 0, part.left - m_nX, part.top - m_nY, 0xFFFFFF);
    RenderEffects();
    // Has to follow Resize, whose source offsets are measured from the old position.
    SetPosition(CPoint(part.left - rect.left, part.top - rect.top));
}

void CLayer::SetPosition(CPoint point)
{
    m_nX = point.x;
    m_nY = point.y;
    Affine2D matrix;
    // Takes document points to bitmap pixels: with the layer at (40,25), point (50,30) lands on
    // pixel (10,5). Existing contexts are adjusted in place, as the bitmaps they are attached to
    // have not changed.
    matrix.SetTranslate(float(-m_nX), float(-m_nY));
    if (m_pImageContext)
        m_pImageContext->SetDeviceMatrix(matrix);
    if (m_pMaskContext)
        m_pMaskContext->SetDeviceMatrix(matrix);
}

// Takes a bit number, not a mask. Numbers outside 0 to 31 are ignored, since shifting a 32-bit
// value that far is undefined.
void CLayer::SetFlag(int bit, bool on)
{
    if (bit < 0 || bit > 31)
        return;
    if (on)
        m_dwFlags |= 1u << bit;
    else
        m_dwFlags &= ~(1u << bit);
}

int CLayer::NewLinkId()
{
    // The layer gets the value before the increment: with the counter at 5, the id is 5 and the
    // counter moves on to 6.
    m_nLinkId = g_linkIdCounter++;
    return m_nLinkId;
}

int CLayer::GetLinkIdCounter()
{
    return g_linkIdCounter;
}

// Setting the counter below an id still in use makes NewLinkId hand that id out again.
void CLayer::SetLinkIdCounter(int value)
{
    g_linkIdCounter = value;
}

// Gives the layer a new image and takes its size from it. The mask, effects and position stay, so
// a caller that keeps a mask must bring it to the new size itself.
bool CLayer::CreateBitmap(int width, int height, bool transparent)
{
    std::unique_ptr<LockedLTB> image = NewBitmap(width, height, 32);
    if (!image)
        return false;
    // An opaque layer carries alpha 255 in its pixels as well as a cleared flag; the two are set
    // together throughout.
    if (!transparent)
        image->ClearAlphaThroughMask(nullptr, 255);
    m_pImage = std::move(image);
    m_pImageContext.reset();
    m_nWidth = width;
    m_nHeight = height;
    SetFlag(kFlagTransparent, transparent);
    return true;
}

// Takes ownership of the bitmap and may change its alpha. It should be 32 bits deep: Transform
// steps four bytes per pixel, and Serialize rejects other depths on loading.
bool CLayer::AttachBitmap(std::unique_ptr<LockedLTB> bitmap, bool transparent)
{
    if (!bitmap)
        return false;
    if (!transparent)
        bitmap->ClearAlphaThroughMask(nullptr, 255);
    m_nWidth = bitmap->GetWidth();
    m_nHeight = bitmap->GetHeight();
    m_pImage = std::move(bitmap);
    m_pImageContext.reset();
    SetFlag(kFlagTransparent, transparent);
    return true;
}

// The file information is read separately because the loaded surface has to be 32 bits deep
// whatever the file held; only the file's own depth tells whether its alpha means anything. A
// false return after the pixel load has begun leaves the layer without an image, while an earlier
// one leaves the old image in place.
bool CLayer::LoadFromFile(LPCTSTR path)
{
    if (!path)
        return false;
    KitFileInfo info;
    if (KitGetFileInfo(path, info) < 0)
        return false;
    auto image = std::make_unique<LockedLTB>(1, 0);
    if (!image->LoadFromFile(path) || image->surface.bitsPerPixel != 32) {
        m_pImage.reset();
        m_pImageContext.reset();
        return false;
    }
    m_pImage = std::move(image);
    m_pImageContext.reset();
    m_nWidth = m_pImage->GetWidth();
    m_nHeight = m_pImage->GetHeight();

    if (info.bitsPerPixel == 32) {
        // The file's alpha is loaded with the pixels. A plane of zeros is a
        // file that keeps nothing there: such a layer is opaque, and its
        // alpha says so too, or it would composite as nothing at all.
        if (LayerPixels::AnyAlpha(m_pImage->surface)) {
            SetFlag(kFlagTransparent, true);
        } else {
            m_pImage->ClearAlphaThroughMask(nullptr, 255);
            SetFlag(kFlagTransparent, false);
        }
    } else if (m_pImage->kitBitmap.hasTransparentColour) {
        // May be a palette index instead of a colour; the callee resolves it.
        MakeColourTransparent(m_pImage->kitBitmap.transparentColour);
    } else {
        m_pImage->ClearAlphaThroughMask(nullptr, 255);
        SetFlag(kFlagTransparent, false);
    }
    return true;
}

void CLayer::MakeColourTransparent(COLORREF colour)
{
    if (!m_pImage)
        return;
    // This bit marks the low byte as an index into the bitmap's palette: 0x01000005 means entry 5.
    if (colour & 0x01000000u) {
        const std::vector<KitRGBQuad>& palette = m_pImage->kitBitmap.palette;
        const size_t index = colour & 0xFF;
        if (index >= palette.size()) {
            // An index that the bitmap cannot resolve names no colour: the
            // alpha the kit loaded stays rather than clearing a wrong one.
            SetFlag(kFlagTransparent, true);
            return;
        }
        const KitRGBQuad& q = palette[index];
        colour = RGB(q.red, q.green, q.blue);
    }
    LayerPixels::MakeColourTransparent(m_pImage->surface, colour & 0xFFFFFF);
    SetFlag(kFlagTransparent, true);
}

// Exchanges one plane and hands the old bitmap to the caller, who then owns it. Passing null takes
// the plane out. The layer's size is not adjusted, so a new bitmap must already match it. With an
// unknown plane the result is null and the bitmap passed in is destroyed.
std::unique_ptr<LockedLTB> CLayer::ReplaceBitmap(std::unique_ptr<LockedLTB> bitmap, int plane)
{
    if (plane == kPlaneImage) {
        m_pImageContext.reset();
        std::swap(bitmap, m_pImage);
        return bitmap;
    }
    if (plane == kPlaneMask) {
        m_pMaskContext.reset();
        std::swap(bitmap, m_pMask);
        return bitmap;
    }
    return nullptr;
}

// Clones name, numbers and effects while the two planes are set aside, which avoids copying the
// pixels. The clone keeps the width and height though it has no bitmaps, and the effect renderings
// are copied in full.
std::unique_ptr<CLayer> CLayer::CloneWithoutBitmaps()
{
    // Moved aside, not replaced: the bitmap objects stay where they are, so
    // drawing contexts made on them remain valid.
    std::unique_ptr<LockedLTB> image = std::move(m_pImage);
    std::unique_ptr<LockedLTB> mask = std::move(m_pMask);
    std::unique_ptr<CLayer> clone;
    try {
        // Until the planes are moved back the layer looks empty, and Copy may throw. Without the
        // handler below, the pixels would be destroyed with the locals.
        clone = CloneLayer(*this);
    } catch (...) {
        m_pImage = std::move(image);
        m_pMask = std::move(mask);
        throw;
    }
    m_pImage = std::move(image);
    m_pMask = std::move(mask);
    return clone;
}

// Makes the context on first use and keeps it. The pointer belongs to the layer and is good until
// the image is replaced or DeleteContexts runs, so callers should fetch it again after such calls.
RasterContext* CLayer::GetImageContext()
{
    if (!m_pImage)
        return nullptr;
    if (!m_pImageContext) {
        m_pImageContext = std::make_unique<RasterContext>();
        m_pImageContext->Attach(m_pImage.get());
        Affine2D matrix;
        matrix.SetTranslate(float(-m_nX), float(-m_nY));
        m_pImageContext->SetDeviceMatrix(matrix);
    }
    return m_pImageContext.get();
}

RasterContext* CLayer::GetMaskContext()
{
    if (!m_pMask)
        return nullptr;
    if (!m_pMaskContext) {
        m_pMaskContext = std::make_unique<RasterContext>();
        m_pMaskContext->Attach(m_pMask.get());
        Affine2D matrix;
        matrix.SetTranslate(float(-m_nX), float(-m_nY));
        m_pMaskContext->SetDeviceMatrix(matrix);
    }
    return m_pMaskContext.get();
}

// The source rectangle is in the bitmap's own pixels; unlike in GetPixel, the layer's position is
// not subtracted.
void CLayer::DrawImage(LockedPaintTarget* dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                       int srcHeight)
{
    if (m_pImage)
        m_pImage->PaintStretched(dc, x, y, width, height, srcX, srcY, srcWidth, srcHeight);
}

void CLayer::DrawMask(LockedPaintTarget* dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                      int srcHeight)
{
    if (m_pMask)
        m_pMask->PaintStretched(dc, x, y, width, height, srcX, srcY, srcWidth, srcHeight);
}

// Takes a document point. Without an image the result is 0, which cannot be told from a pixel of
// value 0.
uint32_t CLayer::GetPixel(CPoint point) const
{
    return m_pImage ? m_pImage->GetPixel(point.x - m_nX, point.y - m_nY) : 0;
}

CRect CLayer::GetRect(bool withEffects) const
{
    CRect rect(m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight);
    if (withEffects) {
        // Each effect's extent is measured from the bare rectangle; measured from the growing
        // union, the effects would enlarge one another.
        const CRect base = rect;
        for (const CEffectPtr& effect : m_effects)
            rect.UnionRect(rect, LayerEffects::GetExtent(*effect, base));
    }
    return rect;
}

// Bounds, in document coordinates, of what one plane really contains, not of its full size. An
// unknown plane or a missing bitmap gives an empty rectangle.
CRect CLayer::GetContentBounds(int plane, bool withEffects) const
{
    const LockedLTB* bitmap = plane == kPlaneImage ? m_pImage.get() : plane == kPlaneMask ? m_pMask.get() : nullptr;
    if (!bitmap)
        return CRect();
    CRect rect = bitmap->GetContentRect();
    // An empty result is kept at zero; moving it to the layer's position would leave a rectangle
    // with a place but no area.
    if (rect.IsRectEmpty())
        rect.SetRectEmpty();
    else
        rect.OffsetRect(m_nX, m_nY);
    if (withEffects) {
        const CRect base = rect;
        for (const CEffectPtr& effect : m_effects) {
            CRect extent = LayerEffects::GetExtent(*effect, base);
            extent.OffsetRect(LayerEffects::GetOffsetX(*effect), LayerEffects::GetOffsetY(*effect));
            rect.UnionRect(rect, extent);
        }
    }
    return rect;
}

// Without a selection the whole image takes the colour. With one, an opaque layer is filled
// through the selection, while a transparent layer loses alpha there and the colour and percentage
// play no part.
void CLayer::FillSelection(const CSelection* selection, COLORREF colour, int percent)
{
    if (!m_pImage)
        return;
    // Percent becomes 0 to 255, rounded down: 50 gives 127. Opaque layers ignore the percentage
    // and stay at 255.
    const uint32_t alpha = IsTransparent() ? uint32_t(percent * 255 / 100) & 0xFF : 255u;
    const uint32_t value = (alpha << 24) | (colour & 0xFFFFFF);
    if (!selection || selection->IsEmpty()) {
        // The fill is bounded by the bitmap's clip, so the clip is opened to the whole layer and
        // then put back for whoever set it.
        const CRect old = m_pImage->SetClipRect(CRect(0, 0, m_nWidth, m_nHeight));
        m_pImage->FillColour(nullptr, value);
        m_pImage->SetClipRect(old);
        return;
    }
    const CRect selectionRect = selection->GetBoundsRect();
    CRect area;
    if (!area.IntersectRect(GetRect(false), selectionRect))
        return;
    RasterSurface mask;
    selection->GetMaskSurface(&mask);
    // The same area is expressed twice, in image pixels and in selection mask pixels. With the
    // layer at x = 10 and both selection and area starting at x = 30, the image clip starts at 20
    // and the mask clip at 0. Both must keep the same size, or weights and pixels drift apart.
    CRect imageClip = area;
    imageClip.OffsetRect(-m_nX, -m_nY);
    CRect maskClip = area;
    maskClip.OffsetRect(-selectionRect.left, -selectionRect.top);
    mask.clip = LayerPixels::ToRaster(maskClip);
    // A selection without mask bytes is a plain rectangle, in which every pixel is fully selected.
    const RasterSurface* weights = mask.pixels ? &mask : nullptr;
    if (IsTransparent() && !weights) {
        // A plain rectangle erases all of it.
        m_pImage->SetAlphaInRect(imageClip, 0);
        return;
    }
    const CRect old = m_pImage->SetClipRect(imageClip);
    if (IsTransparent())
        m_pImage->ClearAlphaThroughMask(weights, 255);
    else
        m_pImage->FillColour(weights, value);
    m_pImage->SetClipRect(old);
}

// The counterpart of FillSelection for the mask. Only the low byte of the value is used, and no
// selection means the whole mask.
void CLayer::FillMask(const CSelection* selection, int value)
{
    if (!m_pMask)
        return;
    const uint32_t level = uint32_t(value) & 0xFF;
    if (!selection || selection->IsEmpty()) {
        RasterSurface& s = m_pMask->surface;
        const RasterRect all{0, 0, s.width, s.height};
        FillSurfaceRect(&s, &all, level);
        return;
    }
    const CRect selectionRect = selection->GetBoundsRect();
    CRect area;
    if (!area.IntersectRect(GetRect(false), selectionRect))
        return;
    CRect maskClip = area;
    maskClip.OffsetRect(-m_nX, -m_nY);
    RasterSurface weights;
    selection->GetMaskSurface(&weights);
    CRect weightClip = area;
    weightClip.OffsetRect(-selectionRect.left, -selectionRect.top);
    weights.clip = LayerPixels::ToRaster(weightClip);
    // Both clips describe the same area, one in mask pixels and one in selection pixels; the
    // mask's previous clip is restored at the end.
    const RasterRect old = SwapSurfaceClip(&m_pMask->surface, LayerPixels::ToRaster(maskClip));
    if (weights.pixels)
        BlendValueThroughMask8(&m_pMask->surface, &weights, int32_t(level));
    else
        FillSurfaceRect(&m_pMask->surface, nullptr, level);
    SwapSurfaceClip(&m_pMask->surface, old);
}

// For a transparent layer the checkerboard is written into the pixels themselves, and the colour
// is not used. The origin matters only to that pattern.
void CLayer::ClearToBackground(int originX, int originY, COLORREF colour)
{
    if (!m_pImage)
        return;
    if (IsTransparent()) {
        FillChecker(originX, originY, 0xFFFFFF, 0xCCCCCC, 8);
        return;
    }
    const CRect old = m_pImage->SetClipRect(CRect(0, 0, m_nWidth, m_nHeight));
    m_pImage->FillColour(nullptr, 0xFF000000u | (colour & 0xFFFFFF));
    m_pImage->SetClipRect(old);
}

void CLayer::FillChecker(int originX, int originY, COLORREF colour1, COLORREF colour2, int cell)
{
    if (!m_pImage || cell <= 0)
        return;
    LayerPixels::FillChecker(m_pImage->surface, originX, originY, colour1, colour2, cell);
}

// Both corners are document positions, each converted with its own layer's offset: x = 30 is
// column 20 in a layer at 10 and column 5 in a layer at 25.
void CLayer::CopyRectFrom(int x, int y, int width, int height, const CLayer* source, int sx, int sy)
{
    if (!m_pImage || !source || !source->m_pImage)
        return;
    LayerPixels::CopyClipped(&m_pImage->surface, x - m_nX, y - m_nY, &source->m_pImage->surface, sx - source->m_nX,
                             sy - source->m_nY, width, height);
}

// Makes a mask of the layer's size and switches it on, replacing an earlier one only when the new
// one is complete. Level 255 shows and 0 hides. A layer without area cannot have a mask, so the
// result is then false.
bool CLayer::CreateMask(int kind, const CSelection* selection)
{
    std::unique_ptr<LockedLTB> mask = NewBitmap(m_nWidth, m_nHeight, 8);
    if (!mask)
        return false;
    RasterSurface& s = mask->surface;
    // Full visibility is the starting point, and it stays for any kind not handled below,
    // including a selection kind that came without a selection.
    FillSurfaceRect(&s, nullptr, 0xFF);
    if (kind == kMaskHideAll) {
        FillSurfaceRect(&s, nullptr, 0);
    } else if ((kind == kMaskRevealSelection || kind == kMaskHideSelection) && selection) {
        // Works on a copy because inverting would otherwise change the user's selection.
        CSelection copy(*selection);
        if (kind == kMaskHideSelection) {
            // Inverting works over the selection's canvas; one that never got
            // it is inverted over this layer instead of being wiped. A zero
            // amount would leave the levels uninverted.
            if (copy.GetExtent().IsRectEmpty())
                copy.SetExtent(GetRect(false));
            copy.Modify(CSelection::modifyInvert, 10, nullptr, nullptr);
        }
        // Everything is hidden first, then the selected part is written on top; a selection with
        // empty bounds therefore hides the whole layer.
        FillSurfaceRect(&s, nullptr, 0);
        const CRect bounds = copy.GetBoundsRect();
        if (!bounds.IsRectEmpty()) {
            RasterSurface bytes;
            copy.GetMaskSurface(&bytes);
            // Offset of the selection within the layer: bounds from x = 50 to 80 on a layer at 20
            // fill mask columns 30 to 59.
            const int dx = bounds.left - m_nX;
            const int dy = bounds.top - m_nY;
            if (bytes.pixels) {
                LayerPixels::CopyClipped(&s, dx, dy, &bytes, 0, 0, bytes.width, bytes.height);
            } else {
                CRect area(dx, dy, dx + bounds.Width(), dy + bounds.Height());
                const RasterRect limit = LayerPixels::ToRaster(area);
                FillSurfaceRect(&s, &limit, 0xFF);
            }
        }
    }
    m_pMask = std::move(mask);
    m_pMaskContext.reset();
    m_bMaskEnabled = 1;
    return true;
}

void CLayer::DeleteMask()
{
    m_pMask.reset();
    m_pMaskContext.reset();
    m_bMaskEnabled = 0;
}

// Works the mask into the image's alpha, whether or not the mask is enabled. The mask must go
// afterwards, or it would count twice.
void CLayer::MergeMask()
{
    if (!m_pImage || !m_pMask)
        return;
    LayerPixels::MultiplyAlphaByMask(m_pImage->surface, m_pMask->surface);
    DeleteMask();
}

// The layer keeps ownership of the effect. An index out of range gives null.
ImageInsertFilter* CLayer::GetEffect(int index) const
{
    return index >= 0 && index < GetEffectCount() ? m_effects[size_t(index)].get() : nullptr;
}

CLayer* CLayer::GetEffectLayer(int index) const
{
    return index >= 0 && index < GetEffectCount() ? m_effectLayers[size_t(index)].get() : nullptr;
}

// Takes over the effect and pairs it with a blank rendering of the right size. RenderEffects has
// to run before that rendering shows anything.
void CLayer::AddEffect(CEffectPtr effect)
{
    if (!effect)
        return;
    auto layer = std::make_unique<CLayer>();
    const CRect extent = LayerEffects::GetExtent(*effect, CRect(0, 0, m_nWidth, m_nHeight));
    if (!extent.IsRectEmpty() && !layer->CreateBitmap(extent.Width(), extent.Height(), true))
        AfxThrowMemoryException();
    // Room is made in both lists first, so neither push can fail and leave an effect without its
    // rendering.
    m_effects.reserve(m_effects.size() + 1);
    m_effectLayers.reserve(m_effectLayers.size() + 1);
    m_effects.push_back(std::move(effect));
    m_effectLayers.push_back(std::move(layer));
}

// Names are compared exactly, case included; among effects of the same name the first in the list
// is returned.
ImageInsertFilter* CLayer::FindEffect(const CString& name) const
{
    for (const CEffectPtr& effect : m_effects)
        if (std::strcmp(LayerEffects::GetName(*effect), name) == 0)
            return effect.get();
    return nullptr;
}

// Removes every effect of that name together with its rendering. Unless they are to be destroyed,
// the last one in list order goes to the caller and the others are freed.
CEffectPtr CLayer::RemoveEffect(const CString& name, bool destroy)
{
    CEffectPtr removed;
    // Erasing while walking backwards shifts only entries already visited. The test before the
    // decrement ends the loop at zero without wrapping the unsigned index, also for an empty list.
    for (size_t i = m_effects.size(); i-- > 0;) {
        if (std::strcmp(LayerEffects::GetName(*m_effects[i]), name) != 0)
            continue;
        CEffectPtr effect = std::move(m_effects[i]);
        m_effects.erase(m_effects.begin() + ptrdiff_t(i));
        m_effectLayers.erase(m_effectLayers.begin() + ptrdiff_t(i));
        // Walking backwards, the first kept is the last in list order.
        if (!destroy && !removed)
            removed = std::move(effect);
    }
    return removed;
}

void CLayer::RemoveAllEffects()
{
    m_effectLayers.clear();
    m_effects.clear();
}

// Renders each effect from the layer's own pixels, not from the result of the effect before it.
// Extents are relative to the layer: one from -5 to 105 on a layer 100 wide gives a bitmap 110
// wide, with the image placed at column 5.
void CLayer::RenderEffects()
{
    for (size_t i = 0; i < m_effects.size(); ++i) {
        const CRect extent = LayerEffects::GetExtent(*m_effects[i], CRect(0, 0, m_nWidth, m_nHeight));
        auto layer = std::make_unique<CLayer>();
        if (!extent.IsRectEmpty()) {
            if (!layer->CreateBitmap(extent.Width(), extent.Height(), true))
                continue;  // the old rendering stays
            if (m_pImage)
                LayerPixels::CopyClipped(&layer->m_pImage->surface, -extent.left, -extent.top, &m_pImage->surface, 0,
                                         0, m_nWidth, m_nHeight);
            LockedLTB* target = layer->m_pImage.get();
            target->SetClipRect(CRect(0, 0, extent.Width(), extent.Height()));
            LayerEffects::Process(*m_effects[i], CRect(0, 0, extent.Width(), extent.Height()), target);
        }
        // Replaced only once processing is done, so an exception leaves the previous rendering in
        // place.
        m_effectLayers[i] = std::move(layer);
    }
}

void CLayer::DeleteContexts()
{
    m_pImageContext.reset();
    m_pMaskContext.reset();
}

// Writes or reads one record. The reading order must mirror the writing order exactly: name,
// numbers, mask switch, effects, link id, mask, image. Fields that came with schemas 12, 13 and 14
// are read only from records that have them.
void CLayer::Serialize(CArchive& ar)
{
    int schema = nSchema;
    // Works both ways: storing writes the current number, and loading replaces it with the
    // record's own.
    TCFF::SerializeSchema(ar, schema);
    if (ar.IsStoring()) {
        ar << m_strName;
        ar << m_nBlendMode << m_nX << m_nY << m_nWidth << m_nHeight << m_nOpacity << m_dwFlags;
        ar << m_bMaskEnabled;
        ar << int(m_effects.size());
        for (const CEffectPtr& effect : m_effects)
            LayerEffects::Write(ar, *effect);
        ar << m_nLinkId;
        ar.WriteObject(m_pMask.get());
        ar.WriteObject(m_pImage.get());
        return;
    }

    if (schema < 0)
        ar.ThrowException(CArchiveException::badSchema);
    // Read into locals and taken over only when all of it is sound, so a
    // damaged record never leaves a half-loaded layer.
    CString name;
    int blend = 0, x = 0, y = 0, width = 0, height = 0, opacity = 0;
    DWORD flags = 0;
    int maskEnabled = 0;
    ar >> name;
    ar >> blend >> x >> y >> width >> height >> opacity >> flags;
    if (width < 0 || height < 0)
        ar.ThrowException(CArchiveException::genericException);
    // No editor places a layer this far out; there its rectangle (grown by
    // its effects) would leave the integer range.
    constexpr int64_t kFarthest = int64_t(1) << 30;
    // Widened before the absolute value is taken, because that of the smallest int does not fit in
    // an int.
    if (std::abs(int64_t(x)) > kFarthest || std::abs(int64_t(y)) > kFarthest || width > kFarthest ||
        height > kFarthest)
        ar.ThrowException(CArchiveException::genericException);
    if (schema >= 12)
        ar >> maskEnabled;
    std::vector<CEffectPtr> effects;
    if (schema >= 13) {
        int count = 0;
        ar >> count;
        // The count comes from the file, so it is checked before it drives the loop.
        CheckLoadedObjectCount(ar, count);
        for (int i = 0; i < count; ++i) {
            CEffectPtr effect = LayerEffects::Read(ar);
            if (effect)
                effects.push_back(std::move(effect));
        }
    }
    int linkId = kNoLinkId;
    if (schema >= 14)
        ar >> linkId;
    std::unique_ptr<LockedLTB> mask;
    if (schema >= 12) {
        // Both planes can raise the same kind of exception; the prefix tells which one was
        // damaged, and the cause is passed on.
        try {
            mask = ReadOwnedObject<LockedLTB>(ar);
        } catch (const CPixelRecordException& e) {
            throw CPixelRecordException("mask " + e.GetErrorMessage(), e.m_cause);
        }
    }
    std::unique_ptr<LockedLTB> image = ReadOwnedObject<LockedLTB>(ar);

    // The pixels must be what the record says they are.
    if (image) {
        // Other methods walk the pixels by the layer's width and height, so a bitmap of another
        // size would be read out of bounds.
        if (image->GetWidth() != width || image->GetHeight() != height)
            throw CPixelRecordException("pixel data does not have the layer's size");
        if (image->surface.bitsPerPixel != 32)
            throw CPixelRecordException("pixel data is not of 32 bits");
    } else if (width != 0 || height != 0) {
        // Having no image is valid only for a layer of size 0 x 0.
        throw CPixelRecordException("pixel data is missing");
    }
    if (mask && (mask->GetWidth() != width || mask->GetHeight() != height))
        throw CPixelRecordException("mask pixel data does not have the layer's size");
    if (mask && mask->surface.bitsPerPixel != 8)
        throw CPixelRecordException("mask pixel data is not of 8 bits");

    // The record has passed its checks; from here on the members are overwritten.
    m_strName = name;
    // Values outside their ranges take the nearest valid one, so that a
    // re-save always writes a sound record: an unknown blend acts as Normal.
    m_nBlendMode = blend >= 0 && blend < kBlendModeCount ? blend : kBlendNormal;
    m_nX = x;
    m_nY = y;
    m_nWidth = width;
    m_nHeight = height;
    m_nOpacity = std::clamp(opacity, 0, 100);
    m_dwFlags = flags & kKnownFlags;
    if (schema >= 12)
        m_bMaskEnabled = maskEnabled;
    m_pImage = std::move(image);
    m_pMask = std::move(mask);
    DeleteContexts();
    // The size members must already be set, since AddEffect derives each rendering's size from
    // them.
    RemoveAllEffects();
    for (CEffectPtr& effect : effects)
        AddEffect(std::move(effect));
    if (schema >= 14) {
        // Keeps later ids distinct from loaded ones: an id of 7 with the counter at 3 moves the
        // counter to 8. The largest int is left out because adding one would overflow.
        m_nLinkId = linkId;
        if (linkId >= g_linkIdCounter && linkId < INT_MAX)
            g_linkIdCounter = linkId + 1;
    }
    // The record holds no renderings, so they are made from the image just loaded.
    if (schema >= 13)
        RenderEffects();
}

// Creates the object through the source's runtime class, so a derived class that declares its own
// is cloned as that class. The result is null if the created object is not a layer; a failing copy
// throws, and the unfinished clone is freed.
std::unique_ptr<CLayer> CloneLayer(const CLayer& source)
{
    std::unique_ptr<CObject> object(source.GetRuntimeClass()->CreateObject());
    auto* layer = dynamic_cast<CLayer*>(object.get());
    if (!layer)
        return nullptr;
    object.release();
    std::unique_ptr<CLayer> clone(layer);
    clone->Copy(source);
    return clone;
}
