// CCrestollSrvrItem: a document, or a copy of its pixels, as the clipboard
// and containers see it. The copy is the current layer's content (or, with
// all visible layers, the composite of every visible layer) inside the
// current layer's content bounds, limited to the selection when there is
// one. It is offered as a packed DIB flattened on white and as the private
// selection format, a packed DIB that keeps the alpha channel.
#pragma once

#include <cstdint>
#include <vector>

#include "document/OleServerItem.h"
#include "platform/framework/Rect.h"

class CLayer;

// The private selection format's name and its number in this process.
inline constexpr char kSelectionFormatName[] = "Tamsk Lumarbo 6.0 Selection";
UINT GetSelectionClipboardFormat();

class CCrestollSrvrItem : public COleServerItem {
    DECLARE_DYNAMIC(CCrestollSrvrItem)
public:
    explicit CCrestollSrvrItem(CCrestollDoc* document);

    bool IsAllVisibleLayers() const { return m_bAllVisible; }
    void SetAllVisibleLayers(bool on) { m_bAllVisible = on; }

    // The rectangle a copy covers, in document coordinates: the current
    // layer's content bounds (without effects), intersected with the
    // selection's bounds when the selection is not empty. Empty when there
    // is nothing to copy.
    CRect GetCopyRect() const;

    BOOL OnGetExtent(DWORD aspect, CSize& size) override;
    BOOL OnDraw(CDC* dc, CSize& size) override;
    BOOL OnRenderGlobalData(UINT format, std::vector<uint8_t>& data, bool callerHandle = false) override;

private:
    // The copy of one layer with no effects or mask, blended in Normal mode,
    // written straight into the packed DIB in one pass over its rows: the
    // bytes the general path's temporary layer would give. False when the
    // layer needs the general path (nothing is written then).
    static bool RenderPlainLayer(const CLayer& layer, const CRect& rect, bool onWhite, std::vector<uint8_t>& data);

    bool m_bAllVisible = false;
};
