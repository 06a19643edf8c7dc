// Composites of the document's layers and the screen drawing. The document
// never keeps a flattened picture: every composite is built anew from the
// layers.
#include "document/CrestollDoc.h"

#include "Libraries/Geometry/LtGeneral.h"
#include "document/Layer.h"
#include "document/Preferences.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiConstants.h"
#include "platform/gdi/ImageDC.h"
#include "platform/gdi/KitPaint.h"
#include "raster/LockedLTB.h"
#include "raster/RasterSurface.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Screen drawing works in square device tiles of this many pixels, so that
// the scratch layers stay small whatever the zoom.
constexpr int kTileSize = 50;

// Paints the source rectangle of a layer bitmap (bitmap pixels) stretched
// onto the destination rectangle of the device.
void PaintBitmap(CDC* dc, LockedLTB* bitmap, const CRect& destination, const CRect& source)
{
    if (bitmap && !destination.IsRectEmpty() && !source.IsRectEmpty())
        GdiPaintKitBitmap(dc, bitmap->kitBitmap, &source, &destination);
}

// The image a screen drawing may write its tiles into directly: the view's
// opaque 32-bit picture, drawn in its own pixels. Null for any other device
// (printers, metafiles, mapped or alpha-keeping images), which take the
// tiles through the drawing layer.
QImage* DirectTarget(CDC* dc)
{
    auto* imageDC = dynamic_cast<CImageDC*>(dc);
    QImage* image = imageDC ? imageDC->GetImage() : nullptr;
    if (!image || image->isNull() || image->format() != QImage::Format_RGB32 || !imageDC->IsPixelMapping())
        return nullptr;
    return image;
}

// A tile layer's pixels as the drawing layer would paint them 1:1 onto an
// opaque image: the colour bytes, alpha made opaque, inside the clip.
bool CanCopyDirect(const LockedLTB* bitmap)
{
    return bitmap && bitmap->kitBitmap.bitsPerPixel == 32 && bitmap->kitBitmap.colourOrder == KIT_ORDER_BGR &&
           bitmap->kitBitmap.pixels;
}

void CopyDirect(QImage& image, const QRegion& clip, const LockedLTB& bitmap, const CRect& painted, CPoint origin)
{
    const QRegion area = clip.intersected(QRect(painted.left, painted.top, painted.Width(), painted.Height()));
    for (const QRect& r : area) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const auto* from = reinterpret_cast<const uint32_t*>(bitmap.kitBitmap.Row(y - origin.y)) + (r.left() - origin.x);
            auto* to = reinterpret_cast<uint32_t*>(image.scanLine(y)) + r.left();
            for (int i = 0; i < r.width(); ++i)
                to[i] = from[i] | 0xFF000000u;
        }
    }
}

// CopyDirect of a tile whose painted pixels are all opaque: over them the
// composite onto the checkerboard gives the tile's own colours. False, with
// part of it copied, at the first pixel that is not opaque.
bool CopyDirectOpaque(QImage& image, const QRegion& clip, const LockedLTB& bitmap, const CRect& painted,
                      CPoint origin)
{
    const QRegion area = clip.intersected(QRect(painted.left, painted.top, painted.Width(), painted.Height()));
    for (const QRect& r : area) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const auto* from = reinterpret_cast<const uint32_t*>(bitmap.kitBitmap.Row(y - origin.y)) + (r.left() - origin.x);
            auto* to = reinterpret_cast<uint32_t*>(image.scanLine(y)) + r.left();
            uint32_t all = 0xFF000000u;
            for (int i = 0; i < r.width(); ++i) {
                all &= from[i];
                to[i] = from[i] | 0xFF000000u;
            }
            if (all < 0xFF000000u)
                return false;
        }
    }
    return true;
}

// A layer that, at 1:1, lands on the tile as a plain copy of its pixels
// wherever they are opaque: no effects, no mask, full opacity, normal blend.
bool IsPlainOpaque(const CLayer& layer)
{
    return layer.GetEffectCount() == 0 && !(layer.IsMaskEnabled() && layer.GetMask()) && layer.GetOpacity() == 100 &&
           layer.GetBlendMode() == 0 && !layer.IsTransparent() && CanCopyDirect(layer.GetImage());
}

// Copies the layer's pixels under the device rectangle (document = device +
// shift) to the rows rowOf gives (the pixel at rect.left), the alpha or'ed
// with force. False, with part of it copied, at the first pixel that is not
// opaque: there the copy is not what compositing gives.
template <class RowOf>
bool CopyOpaqueLayer(const CLayer& layer, const CRect& rect, CPoint shift, RowOf rowOf, uint32_t force)
{
    const KitBitmap& kit = layer.GetImage()->kitBitmap;
    for (int y = rect.top; y < rect.bottom; ++y) {
        const auto* from = reinterpret_cast<const uint32_t*>(kit.Row(y + shift.y - layer.GetY())) +
                           (rect.left + shift.x - layer.GetX());
        uint32_t* to = rowOf(y);
        uint32_t all = 0xFF000000u;
        for (int i = 0; i < rect.Width(); ++i) {
            all &= from[i];
            to[i] = from[i] | force;
        }
        if (all < 0xFF000000u)
            return false;
    }
    return true;
}

// A transparent layer of the given size, or null when it cannot be made.
std::unique_ptr<CLayer> NewLayer(int width, int height, bool transparent)
{
    auto layer = std::make_unique<CLayer>();
    if (!layer->CreateBitmap(width, height, transparent))
        return nullptr;
    return layer;
}

// The current layer hands its opacity and blend mode to the float tile for
// the length of one draw, and gets them back however the draw ends.
class CurrentLayerHandOver {
public:
    CurrentLayerHandOver(CLayer* current, CLayer* floatTile) : m_pCurrent(current)
    {
        m_nOpacity = current->GetOpacity();
        m_nBlend = current->GetBlendMode();
        floatTile->SetOpacity(m_nOpacity);
        floatTile->SetBlendMode(m_nBlend);
        current->SetOpacity(100);
        current->SetBlendMode(0);
    }
    ~CurrentLayerHandOver()
    {
        m_pCurrent->SetOpacity(m_nOpacity);
        m_pCurrent->SetBlendMode(m_nBlend);
    }
    CurrentLayerHandOver(const CurrentLayerHandOver&) = delete;
    CurrentLayerHandOver& operator=(const CurrentLayerHandOver&) = delete;

private:
    CLayer* m_pCurrent;
    int m_nOpacity;
    int m_nBlend;
};

// Every drawing of the layers: which layers take part is the caller's
// choice (all visible ones, or those of the current frame).
template <class Includes>
void DrawTiles(CCrestollDoc& doc, CDC* dc, const CRect& area, const CLtGeneral& viewToDocument,
               const CLtGeneral& documentToView, bool checker, Includes includes)
{
    CLayer* current = doc.GetCurrentLayer();
    CLayer* work = doc.GetWorkLayer();

    auto tile = NewLayer(kTileSize, kTileSize, true);
    auto checkerTile = NewLayer(kTileSize, kTileSize, true);
    if (!tile || !checkerTile)
        return;
    // Written straight into the view's picture, a tile needs no format
    // round trip, and an opaque one no checkerboard under it.
    QImage* direct = DirectTarget(dc);
    if (direct && (!CanCopyDirect(tile->GetImage()) || !CanCopyDirect(checkerTile->GetImage())))
        direct = nullptr;
    const QRegion directClip = direct ? dc->GetDeviceClip() : QRegion();
    // At 1:1 on whole pixels a layer's pixels land unscaled: document =
    // device + shift.
    const bool unitScale = viewToDocument.GetM11() == 1.0f && viewToDocument.GetM22() == 1.0f &&
                           viewToDocument.GetM12() == 0.0f && viewToDocument.GetM21() == 0.0f &&
                           viewToDocument.GetDx() == std::floor(viewToDocument.GetDx()) &&
                           viewToDocument.GetDy() == std::floor(viewToDocument.GetDy()) &&
                           std::abs(viewToDocument.GetDx()) < 1e9 && std::abs(viewToDocument.GetDy()) < 1e9;
    const CPoint shift = unitScale ? CPoint(int(viewToDocument.GetDx()), int(viewToDocument.GetDy())) : CPoint();
    std::unique_ptr<CLayer> floatTile;
    if (work && current->IsVisible()) {
        floatTile = NewLayer(kTileSize, kTileSize, true);
        if (!floatTile)
            return;
    }
    std::optional<CurrentLayerHandOver> handOver;
    if (floatTile)
        handOver.emplace(current, floatTile.get());

    CPreferences* preferences = GetPreferences();
    if (preferences->GetCheckerSize() < 1)
        preferences->SetCheckerSize(8);
    const int cell = preferences->GetCheckerSize();
    const COLORREF colour1 = preferences->GetCheckerColour1();
    const COLORREF colour2 = preferences->GetCheckerColour2();
    const CLtGeneral identity;

    // Where a layer (with its effects) lands on the device; one pixel more
    // on every side, as truncated edges may fall short of a touched tile.
    auto deviceRect = [&documentToView](const CLayer* layer) {
        CRect r = documentToView.MapRect(layer->GetRect(true));
        r.NormalizeRect();
        r.InflateRect(1, 1);
        return r;
    };

    for (int y = area.top; y < area.bottom; y += kTileSize) {
        for (int x = area.left; x < area.right; x += kTileSize) {
            const CRect tileRect(x, y, x + kTileSize, y + kTileSize);
            CRect painted;
            if (!painted.IntersectRect(tileRect, area))
                continue;
            if (direct && !directClip.intersects(QRect(painted.left, painted.top, painted.Width(), painted.Height())))
                continue;
            tile->SetPosition(CPoint(x, y));
            checkerTile->SetPosition(CPoint(x, y));
            if (floatTile) {
                floatTile->SetPosition(CPoint(x, y));
                floatTile->FillSelection(nullptr, 0xFFFFFF, 0);
            }

            CRect overlap;
            // The lowest layer in the tile, when a plain opaque one covers
            // it at 1:1, is copied instead of blended over a cleared tile;
            // alone in the tile it goes straight to the view's picture.
            CLayer* copied = nullptr;
            if (direct && unitScale) {
                CLayer* lowest = nullptr;
                bool others = false;
                for (int i = 0; i < doc.GetLayerCount(); ++i) {
                    CLayer* layer = doc.GetLayer(i);
                    const bool touches = layer->IsVisible() && includes(layer) &&
                                         (overlap.IntersectRect(deviceRect(layer), tileRect) ||
                                          (layer == current && floatTile));
                    if (!touches)
                        continue;
                    if (lowest) {
                        others = true;
                        break;
                    }
                    lowest = layer;
                }
                CRect onDevice;
                if (lowest && !(lowest == current && floatTile) && IsPlainOpaque(*lowest)) {
                    onDevice = lowest->GetRect(false);
                    onDevice.OffsetRect(-shift.x, -shift.y);
                }
                CRect inside;
                if (!onDevice.IsRectEmpty() && inside.IntersectRect(onDevice, painted) && inside == painted) {
                    if (!others) {
                        const QRegion area = directClip.intersected(
                            QRect(painted.left, painted.top, painted.Width(), painted.Height()));
                        bool opaque = true;
                        for (const QRect& r : area) {
                            const CRect part(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
                            opaque = opaque && CopyOpaqueLayer(*lowest, part, shift, [&](int row) {
                                return reinterpret_cast<uint32_t*>(direct->scanLine(row)) + part.left;
                            }, 0xFF000000u);
                        }
                        if (opaque)
                            continue;
                    }
                    LockedLTB& pixels = *tile->GetImage();
                    if (CopyOpaqueLayer(*lowest, painted, shift, [&](int row) {
                            return reinterpret_cast<uint32_t*>(pixels.kitBitmap.Row(row - y)) + (painted.left - x);
                        }, 0u))
                        copied = lowest;
                }
            }
            if (!copied)
                tile->FillSelection(nullptr, 0xFFFFFF, 0);

            for (int i = 0; i < doc.GetLayerCount(); ++i) {
                CLayer* layer = doc.GetLayer(i);
                if (!layer->IsVisible() || !includes(layer) || layer == copied)
                    continue;
                if (layer == current && floatTile) {
                    const bool touches = overlap.IntersectRect(deviceRect(layer), tileRect) ||
                                         overlap.IntersectRect(deviceRect(work), tileRect);
                    if (!touches)
                        continue;
                    floatTile->CompositeTransformed(layer, viewToDocument);
                    floatTile->SetFlag(CLayer::kFlagProtectTransparency, layer->IsProtectTransparency());
                    floatTile->CompositeTransformed(work, viewToDocument);
                    floatTile->SetFlag(CLayer::kFlagProtectTransparency, false);
                    tile->CompositeTransformed(floatTile.get(), identity);
                    continue;
                }
                if (overlap.IntersectRect(deviceRect(layer), tileRect))
                    tile->CompositeTransformed(layer, viewToDocument);
            }

            CRect source = painted;
            source.OffsetRect(-x, -y);
            if (direct && CopyDirectOpaque(*direct, directClip, *tile->GetImage(), painted, CPoint(x, y)))
                continue;
            // The checkerboard is laid out in device pixels: it stays put
            // while the picture scrolls under it.
            if (checker)
                checkerTile->FillChecker(x, y, colour1, colour2, cell);
            else
                checkerTile->FillSelection(nullptr, 0xFFFFFF, 100);
            checkerTile->CompositeRegion(x, y, tile.get(), kTileSize, kTileSize, true);
            if (direct)
                CopyDirect(*direct, directClip, *checkerTile->GetImage(), painted, CPoint(x, y));
            else
                PaintBitmap(dc, checkerTile->GetImage(), painted, source);
        }
    }
}

// View-mask mode: the current layer's mask in grey where the layer lies,
// white for the rest of the canvas.
void DrawViewMask(CCrestollDoc& doc, CDC* dc, const CRect& area, const CLtGeneral& viewToDocument,
                  const CLtGeneral& documentToView)
{
    CLayer* layer = doc.GetCurrentLayer();
    CRect layerDevice = documentToView.MapRect(layer->GetRect(false));
    layerDevice.NormalizeRect();
    CRect painted;
    if (!painted.IntersectRect(layerDevice, area))
        return;

    // The mask area that maps onto the painted rectangle, in mask pixels.
    CRect source = viewToDocument.MapRect(painted);
    source.NormalizeRect();
    source.OffsetRect(-layer->GetX(), -layer->GetY());
    const CRect maskBounds(0, 0, layer->GetWidth(), layer->GetHeight());
    CRect inside;
    if (!inside.IntersectRect(source, maskBounds))
        return;
    PaintBitmap(dc, layer->GetMask(), painted, source);

    const int saved = dc->SaveDC();
    dc->ExcludeClipRect(&painted);
    dc->SelectStockObject(WHITE_BRUSH);
    dc->PatBlt(area.left, area.top, area.Width(), area.Height(), PATCOPY);
    dc->RestoreDC(saved);
}

// The device area to draw: the canvas on the device, cut to the clip.
bool DrawArea(const CCrestollDoc& doc, const CRect* clip, const CLtGeneral& documentToView, CRect& area)
{
    CRect canvas = documentToView.MapRect(doc.GetCanvasRect());
    canvas.NormalizeRect();
    if (!clip) {
        area = canvas;
        return !area.IsRectEmpty();
    }
    return area.IntersectRect(canvas, *clip);
}

}  // namespace

void CCrestollDoc::DrawComposite(CDC* dc, const CRect* clip, const CLtGeneral& viewToDocument, bool checker)
{
    if (!m_pCurrentLayer || !dc)
        return;
    if (m_bAnimation) {
        DrawAnimationComposite(dc, clip, viewToDocument, checker);
        return;
    }
    // A view transform without an inverse shows nothing of the canvas.
    CLtGeneral documentToView;
    if (!viewToDocument.Invert(documentToView))
        return;
    CRect area;
    if (!DrawArea(*this, clip, documentToView, area))
        return;
    if (IsViewingMask()) {
        DrawViewMask(*this, dc, area, viewToDocument, documentToView);
        return;
    }
    DrawTiles(*this, dc, area, viewToDocument, documentToView, checker, [](const CLayer*) { return true; });
}

void CCrestollDoc::DrawAnimationComposite(CDC* dc, const CRect* clip, const CLtGeneral& viewToDocument,
                                          bool checker)
{
    if (!m_pCurrentLayer || !dc)
        return;
    CFrame* frame = m_pCurrentFrame;
    if (frame) {
        for (int i = 0; i < frame->GetEntryCount(); ++i) {
            const CFrameEntry* entry = frame->GetEntry(i);
            CLayer* layer = entry->included ? GetLayerById(entry->m_nLayerId) : nullptr;
            if (layer) {
                layer->SetPosition(CPoint(entry->x, entry->y));
                layer->SetOpacity(entry->opacity);
            }
        }
    }
    CLtGeneral documentToView;
    if (!viewToDocument.Invert(documentToView))
        return;
    CRect area;
    if (!DrawArea(*this, clip, documentToView, area))
        return;
    if (IsViewingMask()) {
        DrawViewMask(*this, dc, area, viewToDocument, documentToView);
        return;
    }
    // Without a frame there is nothing to restrict the picture to.
    DrawTiles(*this, dc, area, viewToDocument, documentToView, checker,
              [frame](const CLayer* layer) { return !frame || frame->IncludesLayer(layer->GetId()); });
}

std::unique_ptr<CLayer> CCrestollDoc::FlattenToNewLayer()
{
    if (m_layers.empty())
        return nullptr;
    auto result = std::make_unique<CLayer>(*m_layers.front());
    for (size_t i = 1; i < m_layers.size(); ++i)
        result->Composite(m_layers[i].get(), true);
    return result;
}

std::unique_ptr<CLayer> CCrestollDoc::MergeVisibleToNewLayer(bool transparent)
{
    const bool anyVisible =
        std::any_of(m_layers.begin(), m_layers.end(), [](const auto& layer) { return layer->IsVisible(); });
    if (!anyVisible)
        return nullptr;
    auto result = NewLayer(m_nWidth, m_nHeight, transparent);
    if (!result)
        return nullptr;
    for (const auto& layer : m_layers) {
        if (layer->IsVisible())
            result->Composite(layer.get(), true);
    }
    return result;
}

void CCrestollDoc::CompositeVisibleInto(CLayer* target)
{
    if (!m_pCurrentLayer || !target)
        return;
    const CRect targetRect = target->GetRect(false);
    for (const auto& layer : m_layers) {
        CRect overlap;
        if (layer->IsVisible() && overlap.IntersectRect(layer->GetRect(true), targetRect))
            target->CompositeThroughSelection(layer.get(), m_pSelection.get(), true);
    }
}

uint32_t CCrestollDoc::HitTestVisible(CPoint point)
{
    const bool anyVisible =
        std::any_of(m_layers.begin(), m_layers.end(), [](const auto& layer) { return layer->IsVisible(); });
    if (!anyVisible)
        return 0;
    auto probe = NewLayer(1, 1, true);
    if (!probe)
        return 0;
    probe->SetPosition(point);
    for (const auto& layer : m_layers) {
        if (layer->IsVisible())
            probe->Composite(layer.get(), true);
    }
    return probe->GetPixel(point);
}

LockedBitmap* CCrestollDoc::GetEditBitmap(bool allLayers, bool& owned)
{
    owned = false;
    CLayer* current = m_pCurrentLayer;
    if (!current)
        return nullptr;

    if (IsEditingMask()) {
        // The mask as the canvas sees it: 255 (nothing hidden) where the
        // layer does not reach.
        auto mask = std::make_unique<LockedLTB>(1, 2);
        if (!mask->Create(m_nWidth, m_nHeight, 8, false))
            return nullptr;
        FillSurfaceRect(&mask->surface, nullptr, 255);
        CRect inside;
        if (inside.IntersectRect(current->GetRect(false), GetCanvasRect())) {
            CopySurfaceRect(&mask->surface, inside.left, inside.top, inside.Width(), inside.Height(),
                            &current->GetMask()->surface, inside.left - current->GetX(),
                            inside.top - current->GetY());
        }
        owned = true;
        return mask.release();
    }

    if (!allLayers && current->GetImage() && current->GetSize() == GetSize())
        return current->GetImage();

    auto result = NewLayer(m_nWidth, m_nHeight, true);
    if (!result)
        return nullptr;
    if (allLayers) {
        for (const auto& layer : m_layers)
            result->Composite(layer.get(), true);
    } else {
        result->Composite(current, true);
    }
    // The scratch layer goes away: its image is the caller's copy.
    std::unique_ptr<LockedLTB> image = result->ReplaceBitmap(nullptr, CLayer::kPlaneImage);
    if (!image)
        return nullptr;
    owned = true;
    return image.release();
}

std::unique_ptr<CLayer> CCrestollDoc::CompositeFrame(CFrame* frame)
{
    if (!frame)
        return nullptr;
    auto result = NewLayer(m_nWidth, m_nHeight, false);
    if (!result)
        return nullptr;
    for (const auto& layer : m_layers) {
        if (frame->IncludesLayer(layer->GetId()))
            result->Composite(layer.get(), false);
    }
    result->GetImage()->ClearAlphaThroughMask(nullptr, 255);
    return result;
}
