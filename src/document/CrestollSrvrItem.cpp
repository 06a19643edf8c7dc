#include "document/CrestollSrvrItem.h"

#include <algorithm>
#include <memory>

#include "Libraries/Geometry/LtGeneral.h"
#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiConstants.h"
#include "raster/LockedLTB.h"
#include "raster/RasterSurface.h"
#include "raster/Selection.h"

IMPLEMENT_DYNAMIC(CCrestollSrvrItem, COleServerItem)

UINT GetSelectionClipboardFormat()
{
    static const UINT format = RegisterClipboardFormat(kSelectionFormatName);
    return format;
}

CCrestollSrvrItem::CCrestollSrvrItem(CCrestollDoc* document) : COleServerItem(document, TRUE)
{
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
    dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetWindowOrg(0, 0);
    dc->SetWindowExt(width, height);
    const CRect rect(0, 0, width, height);
    m_pDocument->DrawComposite(dc, &rect, CLtGeneral(), false);
    return TRUE;
}

BOOL CCrestollSrvrItem::OnRenderGlobalData(UINT format, std::vector<uint8_t>& data, bool callerHandle)
{
    if (callerHandle)
        return FALSE;
    data.clear();
    if (format != CF_DIB && format != GetSelectionClipboardFormat())
        return TRUE;
    const CRect rect = GetCopyRect();
    if (rect.IsRectEmpty())
        return TRUE;
    CLayer* current = m_pDocument->GetCurrentLayer();

    // A transparent layer: clear white, or for the DIB opaque white so that
    // the copy comes flattened on white. One pass over the new pixels; the
    // layer's own white fill would take two.
    auto image = std::make_unique<LockedLTB>(1, 2);
    if (!image->Create(rect.Width(), rect.Height(), 32, false))
        return TRUE;
    const uint32_t white = format == CF_DIB ? 0xFFFFFFFFu : 0x00FFFFFFu;
    RasterSurface& surface = image->surface;
    for (int y = 0; y < surface.height; ++y)
        std::fill_n(reinterpret_cast<uint32_t*>(surface.pixels + ptrdiff_t(y) * GetSurfaceStride(&surface)),
                    surface.width, white);
    auto copy = std::make_unique<CLayer>();
    if (!copy->AttachBitmap(std::move(image), true))
        return TRUE;
    copy->SetPosition(rect.TopLeft());

    const CSelection* selection = m_pDocument->GetSelection();
    const bool throughSelection = selection && !selection->IsEmpty();
    auto put = [&](CLayer* layer) {
        if (throughSelection)
            copy->CompositeThroughSelection(layer, selection, true);
        else
            copy->Composite(layer, true);
    };
    if (m_bAllVisible) {
        for (int i = 0; i < m_pDocument->GetLayerCount(); ++i)
            if (CLayer* layer = m_pDocument->GetLayer(i); layer->IsVisible())
                put(layer);
    } else {
        put(current);
    }
    data = copy->GetImage()->CreateDIB();
    return TRUE;
}
