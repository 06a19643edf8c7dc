/*
 * Holds the bitmap used for colour comparison along with the document, layer id and mask state it
 * was taken under. Fetch first clears all of these, so a failed fetch leaves an empty sample, and
 * IsCurrentFor checks them against the document's present state. SetUsesAllLayers changes only the
 * flag; pixels already held stay until the next Fetch or Drop.
 */
#include "tools/ToolSample.h"

#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "raster/LockedLTB.h"

CToolSample::CToolSample() = default;
CToolSample::~CToolSample() = default;

bool CToolSample::SetUsesAllLayers(bool on)
{
    const bool changed = on != m_bAllLayers;
    m_bAllLayers = on;
    return changed;
}

bool CToolSample::IsStaleAfter(LPARAM hint)
{
    // Pixels, layers, the canvas or the picture size changed.
    constexpr DWORD kStaleHints = 0x1 | 0x4 | 0x8 | 0x100 | 0x800 | 0x1000 | 0x4000;
    // A hint of 0 counts as stale; 0x104 matches two of the bits, while 0x2 alone matches none.
    return hint == 0 || (DWORD(hint) & kStaleHints) != 0;
}

void CToolSample::Fetch(CCrestollDoc* doc)
{
    Drop();
    if (!doc || !doc->GetCurrentLayer())
        return;
    bool owned = false;
    m_pBitmap = doc->GetEditBitmap(m_bAllLayers, owned);
    if (!m_pBitmap)
        return;
    if (owned)
        m_pOwned.reset(m_pBitmap);
    m_pDoc = doc;
    m_nLayerId = doc->GetCurrentLayer()->GetId();
    m_bMask = doc->IsEditingMask();
}

void CToolSample::Drop()
{
    m_pBitmap = nullptr;
    m_pOwned.reset();
    m_pDoc = nullptr;
    m_nLayerId = -1;
    m_bMask = false;
}

bool CToolSample::IsCurrentFor(CCrestollDoc* doc) const
{
    if (!m_pBitmap || !doc || doc != m_pDoc || doc->IsEditingMask() != m_bMask)
        return false;
    CLayer* layer = doc->GetCurrentLayer();
    if (!layer || layer->GetId() != m_nLayerId)
        return false;
    if (m_pBitmap->GetWidth() != doc->GetWidth() || m_pBitmap->GetHeight() != doc->GetHeight())
        return false;
    // A borrowed sample is the layer's own bitmap: it must still be.
    return IsOwned() || m_pBitmap == layer->GetImage();
}
