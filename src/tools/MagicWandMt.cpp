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

namespace {
// Hints after which the document's pixels, layers or size may differ.
constexpr DWORD kResampleHints = 0x1 | 0x4 | 0x8 | 0x100 | 0x800 | 0x1000 | 0x4000;
}  // namespace

CMagicWandMt::CMagicWandMt() : CBaseSelectionMt(ID_TOOL_MAGIC_WAND)
{
    GetPreferences()->RegisterConfigurable(this, CPrefConfig::kSaveWithPreferences);
}

CMagicWandMt::~CMagicWandMt()
{
    DropSample();
    GetPreferences()->UnregisterConfigurable(this);
}

void CMagicWandMt::SetUseAllLayers(BOOL on)
{
    on = on ? TRUE : FALSE;
    if (on != m_bUseAllLayers)
        m_bFirstUsePending = TRUE;
    m_bUseAllLayers = on;
}

const char* CMagicWandMt::GetSectionName() const
{
    return "Preferences\\MagicWand";
}

void CMagicWandMt::LoadSection(const char* section)
{
    CRegistryKey* key = GetRegistryKey(0);
    if (!key)
        return;
    m_nTolerance = std::clamp(int(key->ReadDwordDefault(section, "Tolerance", 0)), 0, 255);
    m_bUseAllLayers = key->ReadDwordDefault(section, "Sample Merged", 0) != 0;
}

void CMagicWandMt::SaveSection(const char* section)
{
    if (CRegistryKey* key = GetRegistryKey(0)) {
        key->WriteDword(section, "Tolerance", DWORD(m_nTolerance));
        key->WriteDword(section, "Sample Merged", m_bUseAllLayers ? 1 : 0);
    }
}

void CMagicWandMt::OnUpdate(CView*, LPARAM hint, CObject*)
{
    if (hint == 0 || (DWORD(hint) & kResampleHints))
        m_bFirstUsePending = TRUE;
}

BOOL CMagicWandMt::GetToolCursor(QCursor* cursor)
{
    return LoadModeCursor(IDC_TOOL_WAND, IDC_TOOL_WAND_ADD, IDC_TOOL_WAND_SUBTRACT, cursor);
}

void CMagicWandMt::Deactivate()
{
    DropSample();
}

void CMagicWandMt::OnViewGone(CView*)
{
    // The document may go with its view; a later document could even take
    // its address. Fetch afresh next time.
    DropSample();
    m_bFirstUsePending = TRUE;
}

void CMagicWandMt::DropSample()
{
    if (m_bOwnsSample)
        delete m_pSample;
    m_pSample = nullptr;
    m_bOwnsSample = FALSE;
    m_pSampleDoc = nullptr;
    m_nSampleLayerId = -1;
}

void CMagicWandMt::PrepareFirstUse()
{
    DropSample();
    CCrestollDoc* doc = GetActiveDocument();
    if (!doc || !doc->GetCurrentLayer())
        return;
    bool owned = false;
    m_pSample = doc->GetEditBitmap(m_bUseAllLayers != FALSE, owned);
    m_bOwnsSample = owned ? TRUE : FALSE;
    if (!m_pSample)
        return;
    m_pSampleDoc = doc;
    m_nSampleLayerId = doc->GetCurrentLayer()->GetId();
    m_bSampleMask = doc->IsEditingMask();
}

bool CMagicWandMt::SampleIsCurrent(CCrestollDoc* doc) const
{
    if (!m_pSample || !doc || doc != m_pSampleDoc || doc->IsEditingMask() != m_bSampleMask)
        return false;
    CLayer* layer = doc->GetCurrentLayer();
    if (!layer || layer->GetId() != m_nSampleLayerId)
        return false;
    if (m_pSample->GetWidth() != doc->GetWidth() || m_pSample->GetHeight() != doc->GetHeight())
        return false;
    // A borrowed sample is the layer's own bitmap: it must still be.
    return m_bOwnsSample || m_pSample == layer->GetImage();
}

void CMagicWandMt::OnDragEnd(UINT keyFlags)
{
    if (m_nDragMode == MODE_MOVE_OUTLINE) {
        CBaseSelectionMt::OnDragEnd(keyFlags);
        return;
    }
    CCrestollDoc* doc = GetActiveDocument();
    if (!doc)
        return;
    if (!SampleIsCurrent(doc))
        PrepareFirstUse();
    if (!m_pSample)
        return;
    ImageFilterWaitCursor wait;
    auto region = CCrestollDoc::NewCanvasSelection(doc->GetWidth(), doc->GetHeight());
    const CRect canvas = doc->GetCanvasRect();
    region->SetRect(canvas);
    const CPoint seed = ClientToImage(m_ptCurrent);
    if (!region->SelectContiguous(seed.x, seed.y, m_nTolerance, &m_pSample->surface, canvas, doc->GetWidth(),
                                  doc->GetHeight(), 255))
        return;
    const int code = CombineCodeFor(m_nDragMode);
    doc->BeginUndoGroup();
    doc->UpdateAllViewsAndItems(kHintSelectionReplacing);
    doc->AddUndoRecord(GetUndoFactory().CreateUndoEvent(doc, kUndoSelectionEdit),
                       code == 0 ? "New Selection" : "Modify Selection");
    if (code == 0)
        doc->SetSelection(std::move(region));
    else if (CSelection* selection = GetDocSelection(doc))
        selection->Combine(*region, code);
    doc->UpdateAllViewsAndItems(kHintSelectionReplaced);
    doc->EndUndoGroup();
}
