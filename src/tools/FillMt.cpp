/*
 * Fills at the button's release, reading colours from one bitmap and painting into another:
 * m_sample supplies the pixels to compare, the current layer's image or mask takes the paint.
 * Hovering stores whether painting is refused, and the cursor and the start of a drag go by that
 * stored mode. Events that can outdate the sample set m_bFirstUsePending, and PrepareFirstUse
 * fetches it anew. The settings travel to and from the registry as one section.
 */
#include "tools/FillMt.h"

#include <QCursor>

#include <algorithm>

#include "Libraries/General/RegistryKey.h"
#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "document/Preferences.h"
#include "document/UndoEvents.h"
#include "document/UndoFactory.h"
#include "document/UpdateHints.h"
#include "effects/core/ImageFilter.h"
#include "raster/Filler.h"
#include "raster/LockedLTB.h"
#include "raster/Selection.h"
#include "tools/PaintRefusal.h"
#include "tools/ToolCursor.h"

IMPLEMENT_DYNAMIC(CFillMt, CBaseMt)

CFillMt::CFillMt() : CBaseMt(ID_TOOL_FLOODFILL)
{
    GetPreferences()->RegisterConfigurable(this, CPrefConfig::kSaveWithPreferences);
}

CFillMt::~CFillMt()
{
    GetPreferences()->UnregisterConfigurable(this);
}

void CFillMt::SetUseAllLayers(BOOL on)
{
    if (m_sample.SetUsesAllLayers(on != FALSE))
        m_bFirstUsePending = TRUE;
}

const char* CFillMt::GetSectionName() const
{
    return "Preferences\\FloodFill";
}

void CFillMt::LoadSection(const char* section)
{
    CRegistryKey* key = GetRegistryKey(0);
    if (!key)
        return;
    // The cast to int comes before the clamp, so a stored 0xFFFFFFFF becomes -1 and ends as 0,
    // while 300 ends as 255.
    m_nTolerance = std::clamp(int(key->ReadDwordDefault(section, "Tolerance", 0)), 0, 255);
    m_nOpacity = std::clamp(int(key->ReadDwordDefault(section, "Opacity", 100)), 0, 100);
    // A hand-edited mode the blend table does not have would index past it.
    m_nBlendMode = int(key->ReadDwordDefault(section, "BlendMode", 0));
    if (m_nBlendMode < 0 || m_nBlendMode > kMaxBlendMode)
        m_nBlendMode = 0;
    m_sample.SetUsesAllLayers(key->ReadDwordDefault(section, "Sample Merged", 0) != 0);
}

void CFillMt::SaveSection(const char* section)
{
    if (CRegistryKey* key = GetRegistryKey(0)) {
        key->WriteDword(section, "Tolerance", DWORD(m_nTolerance));
        key->WriteDword(section, "Opacity", DWORD(m_nOpacity));
        key->WriteDword(section, "BlendMode", DWORD(m_nBlendMode));
        key->WriteDword(section, "Sample Merged", m_sample.UsesAllLayers() ? 1 : 0);
    }
}

void CFillMt::OnUpdate(CView*, LPARAM hint, CObject*)
{
    if (CToolSample::IsStaleAfter(hint))
        m_bFirstUsePending = TRUE;
}

BOOL CFillMt::GetToolCursor(QCursor* cursor)
{
    if (PaintRefusal::IsRefused(m_nDragMode))
        return LoadToolCursor(IDC_TOOL_REFUSED, cursor) ? TRUE : FALSE;
    return LoadToolCursor(IDC_TOOL_FILL, cursor) ? TRUE : FALSE;
}

void CFillMt::Deactivate()
{
    // The sample may be a layer's own bitmap, so it is let go here rather than held while the tool
    // is idle.
    m_sample.Drop();
    m_bFirstUsePending = TRUE;
}

void CFillMt::OnViewGone(CView*)
{
    m_sample.Drop();
    m_bFirstUsePending = TRUE;
}

void CFillMt::OnHover(UINT flags, int x, int y)
{
    // A refusal stays in m_nDragMode, where GetToolCursor and BeginDrag read it, and the base
    // class's hover handling is skipped.
    const int mode = PaintRefusal::ModeFor(GetActiveDocument(), true);
    m_nDragMode = mode;
    if (mode == PaintRefusal::kNone)
        CBaseMt::OnHover(flags, x, y);
}

void CFillMt::BeginDrag(UINT flags, int x, int y)
{
    if (PaintRefusal::IsRefused(m_nDragMode))
        return;
    CBaseMt::BeginDrag(flags, x, y);
}

void CFillMt::PrepareFirstUse()
{
    m_sample.Fetch(GetActiveDocument());
}

void CFillMt::OnDragEnd(UINT)
{
    CCrestollDoc* doc = GetActiveDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    // Refusal is worked out again instead of read from m_nDragMode, since the document may have
    // changed after the last hover.
    if (!layer || PaintRefusal::IsRefused(PaintRefusal::ModeFor(doc, true)))
        return;
    const CPoint seed = ClientToImage(m_ptCurrent);
    // Only a pixel of the picture can be a seed.
    if (seed.x < 0 || seed.y < 0 || seed.x >= doc->GetWidth() || seed.y >= doc->GetHeight())
        return;
    LockedBitmap* target = doc->IsEditingMask() ? static_cast<LockedBitmap*>(layer->GetMask())
                                                : static_cast<LockedBitmap*>(layer->GetImage());
    // A mask or image that is absent ends the fill here, before the undo group is opened, so no
    // group is left without its end.
    if (!target)
        return;
    // A borrowed sample is the layer's own bitmap, which may have been
    // replaced or resized since: fetch it again for every fill.
    if (!m_sample.IsOwned() || !m_sample.Get())
        PrepareFirstUse();
    if (!m_sample.Get())
        return;

    ImageFilterWaitCursor wait;
    doc->BeginUndoGroup();
    // The order matters: RecordBefore must see the layer unpainted and RecordAfter painted. diff
    // points into event, so it is not used once the event has been moved into the document.
    std::unique_ptr<CUndoEvent> event = GetUndoFactory().CreateUndoEvent(doc, kUndoDiff);
    auto* diff = dynamic_cast<CUndoDiff*>(event.get());
    if (diff)
        diff->RecordBefore(layer);

    // The clip is the canvas in the layer's own coordinates. For a 200 x 100 canvas and a layer at
    // (10, 5) it runs from (-10, -5) to (190, 95).
    CRect picture = doc->GetCanvasRect();
    picture.OffsetRect(-layer->GetX(), -layer->GetY());
    const CRect oldClip = target->SetClipRect(picture);
    CFillerBitmap filler;
    CSelection* selection = doc->GetSelection();
    filler.FloodFill(target, m_sample.Get(), seed.x, seed.y, m_nTolerance, GetPreferences()->GetForeColour(), m_nOpacity,
                     m_nBlendMode, selection, layer->IsProtectTransparency() ? 1 : 0);
    // The bitmap belongs to the layer and outlives the fill, so its former clip is put back.
    target->SetClipRect(oldClip);
    if (diff) {
        diff->RecordAfter(layer);
        doc->AddUndoRecord(std::move(event), "Fill");
    }

    // The filler was given the selection, so repainting its bounds is enough; without one the
    // views are updated without a rectangle.
    if (selection && !selection->IsEmpty()) {
        CDocumentRect rect(selection->GetBoundsRect());
        doc->UpdateAllViewsAndItems(kHintPixels, &rect);
    } else {
        doc->UpdateAllViewsAndItems(kHintPixels);
    }
    CDocumentLayer hint(layer->GetId());
    doc->UpdateAllViewsAndItems(kHintOperationDone, &hint);
    doc->EndUndoGroup();
    // The fill changed the sample's pixels.
    m_sample.Drop();
}
