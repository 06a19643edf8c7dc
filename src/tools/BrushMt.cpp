/*
 * Turns a drag into one brush stroke with one undo step. PrepareFirstUse records the layer's state
 * before painting and readies the work layer; OnDragStart then borrows a raster context and sets
 * it up, OnDragUpdate extends the line through it, and OnDragEnd gives it back, composites the
 * work layer and files the undo record. Stamping is bracketed by BeginStampStep and EndStampStep,
 * which change the shared stamper and tip and put them back. The prepared document, layer and
 * layer id tie these steps together, and a non-null m_pContext marks a stroke that is really
 * painting.
 */
#include "tools/BrushMt.h"

#include <algorithm>

#include "Libraries/General/RegistryKey.h"
#include "document/CrestollDoc.h"
#include "document/Frame.h"
#include "document/Layer.h"
#include "document/Preferences.h"
#include "document/UndoEvents.h"
#include "document/UndoFactory.h"
#include "document/UpdateHints.h"
#include "platform/framework/Document.h"
#include "raster/BrushTip.h"
#include "raster/LockedLTB.h"
#include "raster/RasterContext.h"
#include "raster/Selection.h"
#include "raster/Stamper.h"
#include "tools/BrushTable.h"
#include "tools/ToolManager.h"

IMPLEMENT_DYNAMIC(CBrushMt, CBaseMt)

namespace {

// The hints after which the next stroke must look at the layer afresh.
constexpr LPARAM kPrepareHints = 0x1 | 0x4 | 0x8 | 0x100 | 0x800 | 0x1000 | 0x4000;

// Falls back to the default without a registry key. The casts to DWORD and back to int let a
// negative number survive storage.
int ReadSetting(const char* section, const char* name, int defaultValue)
{
    CRegistryKey* key = GetRegistryKey(0);
    if (!key)
        return defaultValue;
    return int(key->ReadDwordDefault(section, name, DWORD(defaultValue)));
}

void WriteSetting(const char* section, const char* name, int value)
{
    if (CRegistryKey* key = GetRegistryKey(0))
        key->WriteDword(section, name, DWORD(value));
}

// Null for a missing stamper, a missing tip and a tip of another kind alike, so callers use the
// result as the test for whether the tip has a size to change.
WinRXRoundBrushTip* RoundTip(const BrushStamper* stamper)
{
    return stamper ? dynamic_cast<WinRXRoundBrushTip*>(stamper->tip) : nullptr;
}

}  // namespace

CBrushMt::CBrushMt(int commandId, int defaultOpacity)
    : CBaseMt(commandId), m_nOpacity(defaultOpacity), m_nDefaultOpacity(defaultOpacity)
{
    GetPreferences()->RegisterConfigurable(this, CPrefConfig::kSaveWithPreferences);
}

CBrushMt::~CBrushMt()
{
    // The document may still point at the work layer owned here, so it is detached before the
    // members are destroyed.
    DiscardPreparation();
    GetPreferences()->UnregisterConfigurable(this);
}

// --- settings

void CBrushMt::SetBlendMode(int mode)
{
    // Kept even without a work layer: PrepareFirstUse or OnDragStart picks the mode up for the
    // next stroke.
    m_nBlendMode = mode;
    if (m_pWorkLayer)
        m_pWorkLayer->SetBlendMode(mode);
}

void CBrushMt::SetOpacity(int percent)
{
    // When the stamps carry the opacity, the work layer stays at 100. Giving it the value too
    // would count it twice: 50 on both would leave about 25 percent.
    m_nOpacity = percent;
    if (m_pWorkLayer && !StampsCarryOpacity())
        m_pWorkLayer->SetOpacity(percent);
}

void CBrushMt::SetStylusOption(int bit, bool on)
{
    // Shifting by a negative count or by more than 31 is undefined for a 32-bit int.
    if (bit < 0 || bit > 31)
        return;
    if (on)
        m_nStylus |= 1 << bit;
    else
        m_nStylus &= ~(1 << bit);
}

void CBrushMt::SetTip(WinRXBrushTip* tip)
{
    // Without a stamper the tip is not remembered, so the stamper has to exist before LoadSection
    // chooses a tip.
    if (m_pStamper)
        m_pStamper->tip = tip;
}

void CBrushMt::LoadSection(const char* section)
{
    // Values outside their ranges (a hand-edited or damaged store) are held
    // to them, so no stroke ever sees a blend code or opacity that does not
    // exist.
    const int blend = ReadSetting(section, "Blend Mode", 0);
    // An unknown mode becomes 0 instead of the nearest valid code, because neighbouring codes are
    // unrelated modes: 20 gives 0, not 16. The opacity below is a quantity, so 140 gives 100.
    m_nBlendMode = blend >= 0 && blend <= kMaxBlendMode ? blend : 0;
    m_nOpacity = std::clamp(ReadSetting(section, "Opacity", m_nDefaultOpacity), 0, 100);
    m_nFade = std::clamp(ReadSetting(section, "Fade", 0), 0, kMaxFade);
    m_nStylus = ReadSetting(section, "Stylus", 0);
    BrushTable* table = GetBrushTable();
    // The preferred tip 8 needs a table of at least nine; a table of five starts with tip 0. A
    // stored index outside the table also falls back to 0, and an empty entry leaves the current
    // tip in place.
    const int index = ReadSetting(section, "Index", table->GetSize() > kDefaultTipIndex ? kDefaultTipIndex : 0);
    if (WinRXBrushTip* tip = table->GetAt(index >= 0 && index < table->GetSize() ? index : 0))
        SetTip(tip);
}

void CBrushMt::SaveSection(const char* section)
{
    WriteSetting(section, "Blend Mode", m_nBlendMode);
    WriteSetting(section, "Opacity", m_nOpacity);
    WriteSetting(section, "Fade", m_nFade);
    WriteSetting(section, "Stylus", m_nStylus);
    // The tip is stored as its position in the table, so the same number means another tip if the
    // table's order changes.
    WriteSetting(section, "Index", GetBrushTable()->Find(m_pStamper ? m_pStamper->tip : nullptr));
}

// --- tool steps

void CBrushMt::GetUndoName(CString& name)
{
    name = "Undefined";
}

// Called at the end of BeginStampStep, so an override sees the stamper with this step's size and
// opacity already in force.
void CBrushMt::ApplyPaintColour(BrushStamper*) {}

// Scales from the size BeginStampStep saved, not from the current one, so successive steps do not
// compound. A saved size of 40 at pressure 128 gives 40 * 128 / 255 = 20.
void CBrushMt::ApplyPressureToSize(BrushStamper* stamper)
{
    WinRXRoundBrushTip* tip = RoundTip(stamper);
    if (!tip || !m_bPressureActive || !(m_nStylus & (1 << STYLUS_SIZE)) || m_nSavedTipSize < 0)
        return;
    // A reading of 0 within a pressure stroke is replaced by the last non-zero one, which keeps
    // the tip from collapsing to size 0.
    unsigned p = unsigned(GetToolManager()->GetTabletPressure());
    if (p == 0)
        p = unsigned(m_nLastPressure);
    else
        m_nLastPressure = int(p);
    tip->SetSize(int(unsigned(m_nSavedTipSize) * p / 255u));
}

// Pressure scales whichever opacity the stamps are responsible for. With a work layer at 60 and a
// stamper opacity of 100, pressure 51 gives stamps of 100 * 51 / 255 = 20, which compositing then
// reduces to about 12. The base is held at 0 or above because a negative value would wrap to a
// huge unsigned one.
void CBrushMt::ApplyPressureToOpacity(BrushStamper* stamper)
{
    if (!stamper)
        return;
    // A work layer that is composited at the tool opacity already applies
    // it once: the stamps then scale only their own opacity.
    const int base = m_pWorkLayer && !StampsCarryOpacity() ? m_nSavedOpacity : m_nOpacity;
    if (!m_bPressureActive) {
        stamper->opacity = base;
        return;
    }
    unsigned p = unsigned(GetToolManager()->GetTabletPressure());
    if (p == 0)
        p = unsigned(m_nLastPressure);
    else
        m_nLastPressure = int(p);
    stamper->opacity = int(unsigned(std::max(base, 0)) * p / 255u);
}

void CBrushMt::OnUpdate(CView* sender, LPARAM hint, CObject* hintObject)
{
    CBaseMt::OnUpdate(sender, hint, hintObject);
    // This only sets a flag; the preparation itself comes later. The stroke's own rectangle hint,
    // 0x2, is not in the mask, so painting does not ask for a new preparation.
    if (hint == 0 || (hint & kPrepareHints))
        m_bFirstUsePending = TRUE;
}

void CBrushMt::Deactivate()
{
    // The drag is cancelled first, while the document and work layer it uses are still in place.
    CancelDrag();
    DiscardPreparation();
    CBaseMt::Deactivate();
}

void CBrushMt::OnViewGone(CView* view)
{
    CBaseMt::OnViewGone(view);
    // Closing one of several views of the prepared document drops the preparation too. That costs
    // little: OnDragStart then finds no matching document and prepares again.
    if (view && m_pPreparedDoc && view->GetDocument() == m_pPreparedDoc) {
        CancelDrag();
        DiscardPreparation();
    }
}

void CBrushMt::DiscardPreparation()
{
    m_pUndoRecord.reset();
    // Detach before the layer is freed, or the document would keep a dangling pointer. The
    // comparison leaves a work layer set by someone else alone.
    if (m_pPreparedDoc && m_pPreparedDoc->GetWorkLayer() == m_pWorkLayer.get())
        m_pPreparedDoc->SetWorkLayer(nullptr);
    m_pWorkLayer.reset();
    m_pPreparedDoc = nullptr;
    m_pPreparedLayer = nullptr;
    m_nPreparedLayerId = -1;
    m_rcWorkDirty.SetRectEmpty();
}

bool CBrushMt::CanPaint(CCrestollDoc* doc) const
{
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer)
        return false;
    // Editing the mask lifts the refusal for text layers, but not the visibility and frame tests
    // that follow.
    if (layer->IsTextLayer() && !doc->IsEditingMask())
        return false;
    if (!layer->IsVisible())
        return false;
    // An animation without a current frame does not block painting.
    if (doc->IsAnimation()) {
        CFrame* frame = doc->GetCurrentFrame();
        if (frame && !frame->IncludesLayer(layer->GetId()))
            return false;
    }
    return true;
}

int CBrushMt::GetCursorId(int ownCursor) const
{
    const int mode = GetDragMode();
    return mode == DRAG_REFUSED_TEXT || mode == DRAG_REFUSED_HIDDEN ? kRefusedCursor : ownCursor;
}

// The text test comes first, so a hidden text layer counts as text. What CanPaint still refuses
// after that is a hidden layer or one the frame leaves out. The mode set here stays for BeginDrag
// and GetCursorId to read.
void CBrushMt::OnHover(UINT flags, int x, int y)
{
    CCrestollDoc* doc = GetActiveDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (layer && layer->IsTextLayer() && !doc->IsEditingMask()) {
        SetDragMode(DRAG_REFUSED_TEXT);
    } else if (layer && !CanPaint(doc)) {
        SetDragMode(DRAG_REFUSED_HIDDEN);
    } else {
        SetDragMode(DRAG_NONE);
        CBaseMt::OnHover(flags, x, y);
    }
}

void CBrushMt::BeginDrag(UINT flags, int x, int y)
{
    if (GetDragMode() == DRAG_REFUSED_TEXT || GetDragMode() == DRAG_REFUSED_HIDDEN)
        return;
    // Nothing to paint on: no stroke, no capture, no hints.
    CCrestollDoc* doc = GetActiveDocument();
    // Asked again although OnHover has already tested it, since the current layer can change
    // between the last hover and the press.
    if (!CanPaint(doc))
        return;
    CLayer* layer = doc->GetCurrentLayer();
    if (!(doc->IsEditingMask() ? layer->GetMask() : layer->GetImage()))
        return;
    CBaseMt::BeginDrag(flags, x, y);
}

// Safe to repeat: it replaces the old record and reuses the work layer while its size still fits.
// The record must be taken before the first stamp, because tools without a work layer paint
// straight into the layer.
void CBrushMt::PrepareFirstUse()
{
    m_pUndoRecord.reset();
    CCrestollDoc* doc = GetActiveDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    // The other document must let go of the work layer before m_pPreparedDoc is overwritten, since
    // that pointer is the way back to it.
    if (m_pPreparedDoc && m_pPreparedDoc != doc)
        DiscardPreparation();
    m_pPreparedDoc = doc;
    m_pPreparedLayer = layer;
    m_nPreparedLayerId = layer ? layer->GetId() : -1;
    if (!doc || !layer)
        return;

    std::unique_ptr<CUndoEvent> event = GetUndoFactory().CreateUndoEvent(doc, kUndoDiff);
    // If no diff record comes back, m_pUndoRecord stays empty and OnDragEnd files no undo step.
    if (auto* diff = dynamic_cast<CUndoDiff*>(event.get())) {
        diff->RecordBefore(layer);
        m_pUndoRecord = std::move(event);
    }

    const CRect rect = layer->GetRect(false);
    const bool editingMask = doc->IsEditingMask();
    // The mask is painted directly: a work layer left from an image stroke
    // would take the tool's opacity and blend mode away from the stamps.
    if (m_pWorkLayer && (editingMask || m_pWorkLayer->GetSize() != rect.Size())) {
        if (doc->GetWorkLayer() == m_pWorkLayer.get())
            doc->SetWorkLayer(nullptr);
        m_pWorkLayer.reset();
        m_rcWorkDirty.SetRectEmpty();
    }
    if (!m_pWorkLayer && UsesWorkLayer() && !editingMask && rect.Width() > 0 && rect.Height() > 0) {
        auto work = std::make_unique<CLayer>();
        // On failure there is simply no work layer: the stroke goes straight to the layer, and
        // BeginStampStep gives the tool opacity to the stamps.
        if (work->CreateBitmap(rect.Width(), rect.Height(), true))
            m_pWorkLayer = std::move(work);
        m_rcWorkDirty.SetRectEmpty();
    }
    if (m_pWorkLayer) {
        if (!m_rcWorkDirty.IsRectEmpty()) {
            // Only what the last stroke touched needs clearing.
            CRect dirty = m_rcWorkDirty;
            // The dirty area is in document coordinates and is shifted by the position the work
            // layer had during that stroke, so this must precede SetPosition. With the layer at x
            // 30, a dirty left edge of 50 clears from column 20.
            dirty.OffsetRect(-m_pWorkLayer->GetX(), -m_pWorkLayer->GetY());
            const RasterRect limit{dirty.left, dirty.top, dirty.right, dirty.bottom};
            FillSurfaceRect(&m_pWorkLayer->GetImage()->surface, &limit, 0);
            m_rcWorkDirty.SetRectEmpty();
        }
        m_pWorkLayer->SetPosition(rect.TopLeft());
        m_pWorkLayer->SetBlendMode(m_nBlendMode);
        m_pWorkLayer->SetOpacity(StampsCarryOpacity() ? 100 : m_nOpacity);
    }
    // The mask is painted directly, never through the work layer.
    doc->SetWorkLayer(editingMask ? nullptr : m_pWorkLayer.get());
}

// Needs a stamper, which OnDragStart checks. Each call must be matched by EndStampStep before the
// next one, otherwise the second would save the temporary values as the real ones.
void CBrushMt::BeginStampStep()
{
    BrushStamper* stamper = m_pStamper.get();
    m_nSavedTipSize = -1;
    m_nSavedOpacity = stamper->opacity;
    // Without a work layer the stamps carry the tool opacity themselves.
    if (!m_pWorkLayer || StampsCarryOpacity())
        stamper->opacity = m_nOpacity;
    // Both stylus options are looked at for round tips alone; with another tip the opacity set
    // above stands.
    if (WinRXRoundBrushTip* tip = RoundTip(stamper)) {
        m_nSavedTipSize = tip->GetSize();
        if (m_nStylus & (1 << STYLUS_SIZE))
            ApplyPressureToSize(stamper);
        if (m_nStylus & (1 << STYLUS_OPACITY))
            ApplyPressureToOpacity(stamper);
    }
    ApplyPaintColour(stamper);
}

// The tip is the very object held in the brush table, so a size left changed here would carry over
// into later strokes and into whatever else uses that tip.
void CBrushMt::EndStampStep()
{
    BrushStamper* stamper = m_pStamper.get();
    // Pressure changes last for one step only.
    if (WinRXRoundBrushTip* tip = RoundTip(stamper); tip && m_nSavedTipSize >= 0 && tip->GetSize() != m_nSavedTipSize)
        tip->SetSize(m_nSavedTipSize);
    stamper->opacity = m_nSavedOpacity;
}

// Asked between BeginStampStep and EndStampStep, while a size changed by pressure is still in
// force.
CSize CBrushMt::GetTipSize() const
{
    const WinRXBrushTip* tip = m_pStamper ? m_pStamper->tip : nullptr;
    return tip ? CSize(tip->width, tip->height) : CSize(0, 0);
}

// The views get the plain rectangle, while m_rcStroke collects the enlarged one. OnDragEnd
// composites exactly m_rcStroke, so a stamp outside it would never reach the layer.
void CBrushMt::AnnounceStrokeRect(const CRect& rect)
{
    if (rect.IsRectEmpty())
        return;
    // The hint's half-tip margin falls one pixel short of an odd tip's
    // right and bottom edge: the stroke's own area keeps a pixel more.
    CRect area = rect;
    area.InflateRect(1, 1);
    if (m_rcStroke.IsRectEmpty())
        m_rcStroke.SetRect(area.left, area.top, area.right, area.bottom);
    else
        m_rcStroke.UnionRect(m_rcStroke, area);
    CDocumentRect hint(rect);
    SendDocumentHint(kHintRect, &hint);
}

void CBrushMt::OnDragStart()
{
    // Stays null on the early returns below, which makes OnDragUpdate do nothing and OnDragEnd
    // record nothing.
    m_pContext = nullptr;
    m_rcStroke.SetRectEmpty();
    CCrestollDoc* doc = GetActiveDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer || !m_pStamper)
        return;
    // A stroke on another document or layer than the one prepared, or
    // prepared before the layer changed size or its mask came into editing,
    // prepares afresh.
    if (doc != m_pPreparedDoc || layer != m_pPreparedLayer || layer->GetId() != m_nPreparedLayerId
        || (m_pWorkLayer && (doc->IsEditingMask() || m_pWorkLayer->GetSize() != layer->GetSize())))
        PrepareFirstUse();

    BrushStamper* stamper = m_pStamper.get();
    stamper->fadeLength = m_nFade;
    // Decided once per stroke: one that starts without pressure, as with a mouse, is not scaled by
    // it later.
    m_bPressureActive = GetToolManager()->GetTabletPressure() != 0;
    m_nLastPressure = 0;
    BeginStampStep();

    const bool editingMask = doc->IsEditingMask();
    RasterContext* context = editingMask ? layer->GetMaskContext()
                                         : (m_pWorkLayer ? m_pWorkLayer->GetImageContext() : layer->GetImageContext());
    if (!context) {
        // The stamper was already changed above, so this way out has to undo it as well.
        EndStampStep();
        return;
    }
    m_pContext = context;
    m_nSavedBlendMode = context->GetBlendMode();
    m_nSavedKeepAlpha = context->keepAlpha;
    // A work layer already carries the blend mode for compositing; setting it here too would apply
    // it twice.
    if (!m_pWorkLayer)
        context->SetBlendMode(m_nBlendMode);
    // The work layer starts out transparent, so keeping its alpha would leave the stroke
    // invisible.
    context->keepAlpha = !m_pWorkLayer && layer->IsProtectTransparency() ? 1 : 0;
    context->selection = doc->GetSelection();
    context->stamper = stamper;
    const RasterRect whole{0, 0, doc->GetWidth(), doc->GetHeight()};
    context->SetClipRect(&whole);

    const CPoint point = ClientToImage(m_ptDragStart);
    context->MoveTo(point.x, point.y);
    // Even a click without movement announces one tip's area. A tip 5 wide at x 20 covers 20 - 2 =
    // 18 up to, but not including, 23.
    const CSize tip = GetTipSize();
    AnnounceStrokeRect(CRect(point.x - tip.cx / 2, point.y - tip.cy / 2, point.x - tip.cx / 2 + tip.cx,
                             point.y - tip.cy / 2 + tip.cy));
    EndStampStep();
    m_ptLastStamp = point;
}

void CBrushMt::OnDragUpdate(UINT)
{
    if (!m_pContext)
        return;
    BeginStampStep();
    const CPoint point = ClientToImage(m_ptCurrent);
    // The returned point, not the pointer's position, is where the next segment's area begins. If
    // it has not moved, there is nothing new to announce.
    const RasterPoint last = m_pContext->LineTo(point.x, point.y);
    if (last.x != m_ptLastStamp.x || last.y != m_ptLastStamp.y) {
        CRect rect(m_ptLastStamp.x, m_ptLastStamp.y, last.x, last.y);
        // A stroke going left or up gives a rectangle with swapped edges, which would count as
        // empty.
        rect.NormalizeRect();
        const CSize tip = GetTipSize();
        // Half a tip is added around the segment: from (10,10) to (30,14) with a 9 pixel tip gives
        // (6,6) to (34,18). The minimum of 1 keeps a level line drawn with a 1 pixel tip from
        // having no height and being dropped as empty.
        rect.InflateRect(std::max<LONG>(1, tip.cx / 2), std::max<LONG>(1, tip.cy / 2));
        AnnounceStrokeRect(rect);
        m_ptLastStamp = CPoint(last.x, last.y);
    }
    EndStampStep();
}

void CBrushMt::RestoreContext()
{
    // Makes a second call harmless, since the pointer is cleared at the end.
    if (!m_pContext)
        return;
    // The layer keeps its context: leave it as it was found.
    m_pContext->SetBlendMode(m_nSavedBlendMode);
    m_pContext->keepAlpha = m_nSavedKeepAlpha;
    m_pContext->selection = nullptr;
    m_pContext->stamper = nullptr;
    m_pContext->SetClipRect(nullptr);
    m_pContext = nullptr;
}

void CBrushMt::OnDragEnd(UINT)
{
    // Must be read before RestoreContext clears the pointer.
    const bool painted = m_pContext != nullptr;
    RestoreContext();
    // The stroke belongs to the document and layer it started on, whatever
    // became active since.
    CCrestollDoc* doc = m_pPreparedDoc;
    // Looked up by id because the layer may have been deleted during the drag. The stored pointer
    // is compared but not followed, so another layer that now has the same id is turned down.
    CLayer* layer = doc ? doc->GetLayerById(m_nPreparedLayerId) : nullptr;
    if (layer != m_pPreparedLayer)
        layer = nullptr;
    if (!doc || !layer || !painted) {
        if (doc && doc->GetWorkLayer() == m_pWorkLayer.get())
            doc->SetWorkLayer(nullptr);
        return;
    }
    if (m_pWorkLayer) {
        // Only the stroke's area can differ from transparent.
        if (!m_rcStroke.IsRectEmpty())
            layer->CompositeRegion(m_rcStroke.left, m_rcStroke.top, m_pWorkLayer.get(), m_rcStroke.Width(),
                                   m_rcStroke.Height(), true);
        // Joined with what is still uncleared from before, as the next PrepareFirstUse clears this
        // area alone.
        if (m_rcWorkDirty.IsRectEmpty())
            m_rcWorkDirty = m_rcStroke;
        else
            m_rcWorkDirty.UnionRect(m_rcWorkDirty, m_rcStroke);
    }
    // Detached once its pixels are in the layer, or the stroke would be shown twice.
    doc->SetWorkLayer(nullptr);

    doc->BeginUndoGroup();
    CDocumentLayer hint(layer->GetId());
    // Effects depend on the pixels just changed, so they are rendered before the layer's after
    // state is recorded.
    if (layer->GetEffectCount() > 0) {
        layer->RenderEffects();
        hint.m_bRedraw = 1;
    }
    // The document takes over the record, which leaves m_pUndoRecord empty: another undo step
    // needs PrepareFirstUse to run again.
    if (m_pUndoRecord) {
        if (auto* diff = dynamic_cast<CUndoDiff*>(m_pUndoRecord.get()))
            diff->RecordAfter(layer);
        CString name;
        GetUndoName(name);
        doc->AddUndoRecord(std::move(m_pUndoRecord), name.GetString());
    }
    doc->UpdateAllViewsAndItems(kHintOperationDone, &hint);
    doc->EndUndoGroup();
}
