/*
 * Renders a document, or a copy of part of its current picture, for the clipboard and containers.
 * The constructor promises two formats, and OnRenderGlobalData makes the bytes when one is
 * requested. It takes the area from GetCopyRect, then tries RenderPlainLayer, which writes a
 * single simple layer straight into the packed DIB; otherwise it composites the source layers onto
 * a temporary layer and converts that. OnGetExtent and OnDraw instead deal with the whole canvas.
 */
#include "document/CrestollSrvrItem.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "Libraries/Geometry/LtGeneral.h"
#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiConstants.h"
#include "platform/imagingkit/KitDib.h"
#include "raster/BlendModes.h"
#include "raster/LockedLTB.h"
#include "raster/RasterSurface.h"
#include "raster/RowsOnWhite.h"
#include "raster/Selection.h"

IMPLEMENT_DYNAMIC(CCrestollSrvrItem, COleServerItem)

UINT GetSelectionClipboardFormat()
{
    // The number is assigned at run time, so it is registered once, kept, and compared with if
    // rather than used as a case label.
    static const UINT format = RegisterClipboardFormat(kSelectionFormatName);
    return format;
}

CCrestollSrvrItem::CCrestollSrvrItem(CCrestollDoc* document) : COleServerItem(document, TRUE)
{
    // Both formats promised here must stay accepted by OnRenderGlobalData, which answers others
    // with no data.
    DelayRenderData(CF_DIB);
    DelayRenderData(GetSelectionClipboardFormat());
}

CRect CCrestollSrvrItem::GetCopyRect() const
{
    CLayer* layer = m_pDocument ? m_pDocument->GetCurrentLayer() : nullptr;
    if (!layer)
        return CRect();
    CRect rect = layer->GetContentBounds(CLayer::kPlaneImage, false);
    const CSelection* selection = m_pDocument->GetSelection();
    // Without a selection the short circuit leaves the full content bounds; otherwise the test
    // itself narrows rect.
    if (selection && !selection->IsEmpty() && !rect.IntersectRect(rect, selection->GetBoundsRect()))
        return CRect();
    if (rect.IsRectEmpty())
        return CRect();
    return rect;
}

BOOL CCrestollSrvrItem::OnGetExtent(DWORD aspect, CSize& size)
{
    if (aspect != DVASPECT_CONTENT || !m_pDocument)
        return COleServerItem::OnGetExtent(aspect, size);
    const int64_t dpi = m_pDocument->GetResolution();
    // A resolution no picture can have gives no size rather than a fault.
    if (dpi <= 0)
        return COleServerItem::OnGetExtent(aspect, size);
    // Converts pixels to hundredths of a millimetre, 2540 to the inch: 800 pixels at 96 dpi give
    // 21166, the fraction dropped. The 64-bit product cannot overflow for large pictures.
    size.cx = LONG(int64_t(m_pDocument->GetWidth()) * 2540 / dpi);
    size.cy = LONG(int64_t(m_pDocument->GetHeight()) * 2540 / dpi);
    return TRUE;
}

BOOL CCrestollSrvrItem::OnDraw(CDC* dc, CSize&)
{
    if (!dc || !m_pDocument)
        return FALSE;
    const int width = m_pDocument->GetWidth();
    const int height = m_pDocument->GetHeight();
    // The mapping mode comes first because window extents have no effect in the default mode. One
    // logical unit is then one picture pixel, and each axis stretches separately to the viewport.
    dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetWindowOrg(0, 0);
    dc->SetWindowExt(width, height);
    const CRect rect(0, 0, width, height);
    m_pDocument->DrawComposite(dc, &rect, CLtGeneral(), false);
    return TRUE;
}

bool CCrestollSrvrItem::RenderPlainLayer(const CLayer& layer, const CRect& rect, bool onWhite,
                                         std::vector<uint8_t>& data)
{
    // Only what a Normal blend of the bare pixels would give: no effects,
    // no mask, the layer covering the whole rectangle.
    const LockedLTB* image = layer.GetImage();
    if (!image || image->surface.bitsPerPixel != 32 || layer.GetEffectCount() > 0 ||
        (layer.IsMaskEnabled() && layer.GetMask()) || layer.GetBlendMode() != kBlendNormal)
        return false;
    CRect inside;
    // Pixels outside the layer do not exist in its surface, so a partly covered rectangle would
    // read beyond it.
    if (!inside.IntersectRect(rect, layer.GetRect(false)) || inside != rect)
        return false;
    const RasterSurface& surface = image->surface;
    const int32_t stride = GetSurfaceStride(&surface);
    const int left = rect.left - layer.GetPosition().x;
    const int top = rect.top - layer.GetPosition().y;
    const int width = rect.Width();
    // The blend's alpha: the layer's opacity (0..255) times the pixel's,
    // divided down as the blend does.
    const uint32_t opacity = uint32_t(std::clamp(layer.GetOpacity(), 0, 100) * 255 / 100);
    auto row = [&](int y, uint8_t* out) {
        // For a layer at x 10 and a copy starting at x 30, left is 20 and the row begins 80 bytes
        // in.
        const uint8_t* pixels = surface.pixels + ptrdiff_t(top + y) * stride + ptrdiff_t(left) * 4;
        if (onWhite)
            FlattenRowOnWhite(out, pixels, width, opacity);
        else
            RowOnClearWhite(out, pixels, width, opacity);
    };
    // The resolution of a new bitmap, as the general path's copy layer has.
    const KitBitmap fresh;
    return KitMakePackedDib32(width, rect.Height(), fresh.xResolution, fresh.yResolution, row, data) == KIT_SUCCESS;
}

BOOL CCrestollSrvrItem::OnRenderGlobalData(UINT format, std::vector<uint8_t>& data, bool callerHandle)
{
    if (callerHandle)
        return FALSE;
    data.clear();
    // From here on TRUE with empty data means nothing was rendered, so callers must look at the
    // data too.
    if (format != CF_DIB && format != GetSelectionClipboardFormat())
        return TRUE;
    const CRect rect = GetCopyRect();
    if (rect.IsRectEmpty())
        return TRUE;
    // A non-empty copy rectangle proves that both the document and its current layer exist.
    CLayer* current = m_pDocument->GetCurrentLayer();
    const CSelection* selection = m_pDocument->GetSelection();
    const bool throughSelection = selection && !selection->IsEmpty();

    std::vector<CLayer*> sources;
    if (m_bAllVisible) {
        for (int i = 0; i < m_pDocument->GetLayerCount(); ++i)
            if (CLayer* layer = m_pDocument->GetLayer(i); layer->IsVisible())
                sources.push_back(layer);
    } else {
        sources.push_back(current);
    }
    // In all-visible mode the one visible layer need not be the current one that set the
    // rectangle. No visible layers at all leaves a blank white copy.
    if (!throughSelection && sources.size() == 1 && RenderPlainLayer(*sources.front(), rect, format == CF_DIB, data))
        return TRUE;

    // A transparent layer: clear white, or for the DIB opaque white so that
    // the copy comes flattened on white. One pass over the new pixels; the
    // layer's own white fill would take two.
    auto image = std::make_unique<LockedLTB>(1, 2);
    if (!image->Create(rect.Width(), rect.Height(), 32, false))
        return TRUE;
    // The top byte is alpha: both fills are white, one opaque and one fully transparent.
    const uint32_t white = format == CF_DIB ? 0xFFFFFFFFu : 0x00FFFFFFu;
    RasterSurface& surface = image->surface;
    for (int y = 0; y < surface.height; ++y)
        std::fill_n(reinterpret_cast<uint32_t*>(surface.pixels + ptrdiff_t(y) * GetSurfaceStride(&surface)),
                    surface.width, white);
    auto copy = std::make_unique<CLayer>();
    if (!copy->AttachBitmap(std::move(image), true))
        return TRUE;
    copy->SetPosition(rect.TopLeft());

    // Layers are composited in index order, so each blends with the result of those before it.
    for (CLayer* layer : sources) {
        if (throughSelection)
            copy->CompositeThroughSelection(layer, selection, true);
        else
            copy->Composite(layer, true);
    }
    data = copy->GetImage()->CreateDIB();
    return TRUE;
}
