/*
 * A click grows a region of similar connected pixels from the clicked point and puts it into the
 * document's selection. The colours come from the surface held in m_sample, which is fetched when
 * needed and kept between clicks. Update hints, a changed layer choice or a closed view mark it
 * for fetching again through m_bFirstUsePending. OnDragEnd checks once more that the sample fits
 * the document before it builds the region.
 */
#include "tools/MagicWandMt.h"

#include <algorithm>

#include "Libraries/General/RegistryKey.h"
#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "document/Preferences.h"
#include "document/UndoEvent.h"
#include "document/UndoFactory.h"
#include "document/UpdateHints.h"
#include "effects/core/ImageFilter.h"
#include "raster/LockedLTB.h"
#include "raster/Selection.h"
#include "tools/ToolCursor.h"
#include "tools/ToolManager.h"

IMPLEMENT_DYNAMIC(CMagicWandMt, CBaseSelectionMt)

CMagicWandMt::CMagicWandMt() : CBaseSelectionMt(ID_TOOL_MAGIC_WAND)
{
    GetPreferences()->RegisterConfigurable(this, CPrefConfig::kSaveWithPreferences);
}

CMagicWandMt::~CMagicWandMt()
{
    GetPreferences()->UnregisterConfigurable(this);
}

void CMagicWandMt::SetUseAllLayers(BOOL on)
{
    if (m_sample.SetUsesAllLayers(on != FALSE))
        m_bFirstUsePending = TRUE;
}

const char* CMagicWandMt::GetSectionName() const
{
    return "Preferences\\MagicWand";
}

// A stored tolerance above 255 is cut to 255; without a key the current settings stay.
void CMagicWandMt::LoadSection(const char* section)
{
    CRegistryKey* key = GetRegistryKey(0);
    if (!key)
        return;
    m_nTolerance = std::clamp(int(key->ReadDwordDefault(section, "Tolerance", 0)), 0, 255);
    m_sample.SetUsesAllLayers(key->ReadDwordDefault(section, "Sample Merged", 0) != 0);
}

void CMagicWandMt::SaveSection(const char* section)
{
    if (CRegistryKey* key = GetRegistryKey(0)) {
        key->WriteDword(section, "Tolerance", DWORD(m_nTolerance));
        key->WriteDword(section, "Sample Merged", m_sample.UsesAllLayers() ? 1 : 0);
    }
}

// Only marks the sample as stale, so that a run of edits does not fetch it each time.
void CMagicWandMt::OnUpdate(CView*, LPARAM hint, CObject*)
{
    if (CToolSample::IsStaleAfter(hint))
        m_bFirstUsePending = TRUE;
}

BOOL CMagicWandMt::GetToolCursor(QCursor* cursor)
{
    return LoadModeCursor(IDC_TOOL_WAND, IDC_TOOL_WAND_ADD, IDC_TOOL_WAND_SUBTRACT, cursor);
}

void CMagicWandMt::Deactivate()
{
    m_sample.Drop();
}

void CMagicWandMt::OnViewGone(CView*)
{
    // The document may go with its view; a later document could even take
    // its address. Fetch afresh next time.
    m_sample.Drop();
    m_bFirstUsePending = TRUE;
}

void CMagicWandMt::PrepareFirstUse()
{
    m_sample.Fetch(GetActiveDocument());
}

void CMagicWandMt::OnDragEnd(UINT keyFlags)
{
    // Dragging an existing outline selects no colours, so the base class finishes that case.
    if (m_nDragMode == MODE_MOVE_OUTLINE) {
        CBaseSelectionMt::OnDragEnd(keyFlags);
        return;
    }
    CCrestollDoc* doc = GetActiveDocument();
    if (!doc)
        return;
    if (!m_sample.IsCurrentFor(doc))
        PrepareFirstUse();
    // The fetch can leave no sample; the selection then stays as it is.
    if (!m_sample.Get())
        return;
    ImageFilterWaitCursor wait;
    auto region = CCrestollDoc::NewCanvasSelection(doc->GetWidth(), doc->GetHeight());
    const CRect canvas = doc->GetCanvasRect();
    region->SetRect(canvas);
    const CPoint seed = ClientToImage(m_ptCurrent);
    // Runs before the undo group opens, so a click that yields no region leaves neither a step nor
    // a changed selection.
    if (!region->SelectContiguous(seed.x, seed.y, m_nTolerance, &m_sample.Get()->surface, canvas, doc->GetWidth(),
                                  doc->GetHeight(), 255))
        return;
    const int code = CombineCodeFor(m_nDragMode);
    doc->BeginUndoGroup();
    doc->UpdateAllViewsAndItems(kHintSelectionReplacing);
    // Created while the old selection is still in place. Code 0 replaces the selection and hands
    // the region over to the document; other codes merge the region into the existing selection,
    // which only reads it.
    doc->AddUndoRecord(GetUndoFactory().CreateUndoEvent(doc, kUndoSelectionEdit),
                       code == 0 ? "New Selection" : "Modify Selection");
    if (code == 0)
        doc->SetSelection(std::move(region));
    else if (CSelection* selection = GetDocSelection(doc))
        selection->Combine(*region, code);
    doc->UpdateAllViewsAndItems(kHintSelectionReplaced);
    doc->EndUndoGroup();
}
