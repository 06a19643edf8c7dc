/*
 * Drags move whole layers, selected pixels or the selected part of a layer mask. BeginDrag picks
 * the mode, OnDragStart opens an undo group and prepares it, OnDragUpdate passes on each pointer
 * step, and OnDragEnd adds the closing records and ends the group. Lifted pixels or mask values
 * live in a float, and what the float covers is saved in a backing; each step puts the backing
 * back before laying the float down elsewhere. Both outlive the drag, so that the next one can
 * pick up the same float, until Commit lets them go.
 */
#include "tools/MoveMt.h"

#include <algorithm>
#include <cstdlib>

#include "document/CrestollDoc.h"
#include "document/Frame.h"
#include "document/Layer.h"
#include "document/Preferences.h"
#include "document/UndoEvent.h"
#include "document/UndoEvents.h"
#include "document/UndoFactory.h"
#include "document/UpdateHints.h"
#include "raster/LockedLTB.h"
#include "raster/MaskKernels.h"
#include "raster/Selection.h"
#include "tools/ToolCursor.h"
#include "tools/ToolManager.h"

IMPLEMENT_DYNAMIC(CMoveMt, CBaseMt)

namespace {
// Clears the protect-transparency flag for a scope: lifted areas are
// emptied and floats composited even on a protected layer.
class UnprotectedLayer {
public:
    // The earlier flag is remembered and put back by the destructor, which also covers the early
    // returns in the pixel methods.
    explicit UnprotectedLayer(CLayer* layer) : m_pLayer(layer), m_bWas(layer->IsProtectTransparency())
    {
        m_pLayer->SetFlag(CLayer::kFlagProtectTransparency, false);
    }
    ~UnprotectedLayer() { m_pLayer->SetFlag(CLayer::kFlagProtectTransparency, m_bWas); }
    // A copy would restore the flag a second time, perhaps after someone else had changed it.
    UnprotectedLayer(const UnprotectedLayer&) = delete;
    UnprotectedLayer& operator=(const UnprotectedLayer&) = delete;

private:
    CLayer* m_pLayer;
    bool m_bWas;
};

std::unique_ptr<LockedLTB> NewMaskSurface(int width, int height)
{
    // An empty size and a failed allocation both give null, so callers have a single case to test.
    auto surface = std::make_unique<LockedLTB>(1, 2);
    if (width <= 0 || height <= 0 || !surface->Create(width, height, 8, false))
        return nullptr;
    return surface;
}

// Copies the document rectangle's values between a document-placed 8-bit
// surface and another, each at its own document origin, clipped to both.
void CopyMaskRect(LockedLTB* dst, CPoint dstOrigin, const LockedLTB* src, CPoint srcOrigin, const CRect& rect)
{
    CRect area = rect;
    CRect d(dstOrigin, CSize(dst->GetWidth(), dst->GetHeight()));
    CRect s(srcOrigin, CSize(src->GetWidth(), src->GetHeight()));
    // Without overlap the destination keeps its old values, which is why callers fill it with 255
    // first. For a source of 20x20 at (0,0), a destination at (10,10) and a rectangle from (10,10)
    // to (30,30), the shared area is 10x10, read at (10,10) and written at (0,0).
    if (!area.IntersectRect(area, d) || !area.IntersectRect(area, s))
        return;
    CopySurfaceRect(&dst->surface, area.left - dstOrigin.x, area.top - dstOrigin.y, area.Width(), area.Height(),
                    &src->surface, area.left - srcOrigin.x, area.top - srcOrigin.y);
}

RasterRect ToRaster(const CRect& r)
{
    return RasterRect{r.left, r.top, r.right, r.bottom};
}

}  // namespace

CMoveMt::CMoveMt() : CBaseMt(ID_TOOL_MOVE) {}

CMoveMt::~CMoveMt() = default;

BOOL CMoveMt::GetToolCursor(QCursor* cursor)
{
    return LoadToolCursor(IDC_TOOL_MOVE, cursor) ? TRUE : CBaseMt::GetToolCursor(cursor);
}

// Nothing has to be written here: each step has already composited the float into the layer, so
// dropping the buffers leaves it where it lies. During a drag the pixel undo record is kept, since
// OnDragEnd still has to complete it.
void CMoveMt::Commit()
{
    m_pFloating.reset();
    m_pBacking.reset();
    m_pFloatingMask.reset();
    m_pBackingMask.reset();
    m_pFloatDoc = nullptr;
    m_nFloatLayerId = -1;
    if (!IsDragging())
        m_pPixelUndo.reset();
}

void CMoveMt::OnUpdate(CView*, LPARAM hint, CObject*)
{
    // The tool's own steps send hints too, and these must not drop the float in mid-drag. Other
    // changes do drop it, because a backing saved earlier would overwrite newer pixels when put
    // back.
    if (IsDragging() || (DWORD(hint) & (kHintDragBegin | kHintDragEnd)))
        return;
    Commit();
}

void CMoveMt::Deactivate()
{
    Commit();
}

void CMoveMt::OnViewGone(CView*)
{
    // The float's document may be closing with the view.
    if (!IsDragging())
        Commit();
}

void CMoveMt::BeginDrag(UINT flags, int x, int y)
{
    CCrestollDoc* doc = GetActiveDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer)
        return;
    // A float lifted from another document or layer is dropped where it lies.
    if ((m_pFloating || m_pFloatingMask) && (doc != m_pFloatDoc || layer->GetId() != m_nFloatLayerId))
        Commit();
    const CSelection* selection = doc->GetSelection();
    // Pixels are the default. Without a usable selection, or on a text layer, whole layers move
    // instead; the mask is chosen only while it is being edited and the layer has one.
    int mode = MODE_MOVE_PIXELS;
    if (!selection || selection->IsEmpty() || layer->IsTextLayer())
        mode = MODE_MOVE_LAYERS;
    else if (doc->IsEditingMask() && layer->GetMask())
        mode = MODE_MOVE_MASK;
    BeginDragWithMode(mode, flags, x, y);
}

void CMoveMt::OnDragStart()
{
    CCrestollDoc* doc = GetActiveDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    // Later calls compare this with the active document, so that a switch during the drag does not
    // move things in another one.
    m_pDragDoc = doc;
    if (!layer)
        return;
    m_ptLast = ClientToImage(m_ptDragStart);
    doc->BeginUndoGroup();
    // Alt is read once, at the start; pressing it later in the drag does not turn a move into a
    // duplicate. Ctrl, in contrast, is read at every step in StepLayers.
    const bool duplicate = (GetToolManager()->GetKeyState() & ToolManager::KEY_ALT) != 0;
    switch (m_nDragMode) {
    case MODE_MOVE_LAYERS:
        StartLayerMove(doc);
        break;
    case MODE_MOVE_PIXELS:
        StartPixelMove(doc, layer, duplicate);
        break;
    case MODE_MOVE_MASK:
        StartMaskMove(doc, layer, duplicate);
        break;
    default:
        break;
    }
}

// Collects the layers that move together and, for an animation, saves the frames before a step
// changes them. Ids are kept instead of pointers, and each use looks the layer up and skips one
// that is gone.
void CMoveMt::StartLayerMove(CCrestollDoc* doc)
{
    m_ptTotal = CPoint(0, 0);
    m_movedLayerIds.clear();
    m_frameUndo.clear();
    m_layerUndo.clear();
    m_recordedLayerIds.clear();
    CLayer* current = doc->GetCurrentLayer();
    const int link = current->GetLinkId();
    for (int i = 0; i < doc->GetLayerCount(); ++i) {
        CLayer* layer = doc->GetLayer(i);
        // A link id of -1 means unlinked. A current layer with link 3 takes all layers with link 3
        // along; one with -1 moves alone.
        if (layer == current || (link != -1 && layer->GetLinkId() == link))
            m_movedLayerIds.push_back(layer->GetId());
    }
    if (!doc->IsAnimation())
        return;
    for (int f = 0; f < doc->GetFrameCount(); ++f) {
        CFrame* frame = doc->GetFrame(f);
        // Entries of frames that hide the layer are kept in step too.
        const bool includes = std::any_of(m_movedLayerIds.begin(), m_movedLayerIds.end(),
                                          [frame](int id) { return frame->GetLayerIndex(id) >= 0; });
        if (!includes)
            continue;
        std::unique_ptr<CUndoEvent> event = GetUndoFactory().CreateUndoEvent(doc, kUndoFrameChange);
        if (auto* change = dynamic_cast<CUndoFrameChange*>(event.get())) {
            // Must happen before the first step. The records wait in m_frameUndo until OnDragEnd
            // knows whether anything moved.
            change->Record(frame);
            m_frameUndo.push_back(std::move(event));
        }
    }
}

// Call it before pixels, mask or selection change: it takes the layer's state before the drag,
// which OnDragEnd completes with the state after it. If the factory gives another kind of event,
// m_pPixelUndo is null and OnDragEnd adds no pixel record.
void CMoveMt::RecordLift(CCrestollDoc* doc, CLayer* layer, bool duplicate)
{
    m_pPixelUndo = GetUndoFactory().CreateUndoEvent(doc, kUndoDiff);
    if (auto* diff = dynamic_cast<CUndoDiff*>(m_pPixelUndo.get()))
        diff->RecordBefore(layer);
    else
        m_pPixelUndo.reset();
    // The step takes its name from its first named record.
    doc->AddUndoRecord(GetUndoFactory().CreateUndoEvent(doc, kUndoSelectionPos), duplicate ? "Duplicate" : "Move");
}

void CMoveMt::StartPixelMove(CCrestollDoc* doc, CLayer* layer, bool duplicate)
{
    RecordLift(doc, layer, duplicate);
    CSelection* selection = doc->GetSelection();
    UnprotectedLayer unprotected(layer);
    // First drag of this selection: the pixels are lifted into a new layer the size of the
    // selection's bounds. On a later drag the float already exists and only a duplicate needs work
    // here.
    if (!m_pFloating) {
        const CRect bounds = selection->GetBoundsRect();
        auto floating = std::make_unique<CLayer>();
        if (!floating->CreateBitmap(bounds.Width(), bounds.Height(), true))
            return;
        floating->SetPosition(bounds.TopLeft());
        // The copy has to come before the fill below, or the float would pick up the fill colour.
        floating->CompositeThroughSelection(layer, selection, false);
        m_pFloating = std::move(floating);
        m_pFloatDoc = doc;
        m_nFloatLayerId = layer->GetId();
        if (!duplicate) {
            // The lowest layer, when not transparent, shows the background colour where pixels
            // were lifted; other layers are given white.
            const bool bottomOpaque = doc->GetLayerIndex(layer) == 0 && !layer->IsTransparent();
            const COLORREF colour = bottomOpaque ? GetPreferences()->GetBackColour() : COLORREF(0xFFFFFF);
            layer->FillSelection(selection, colour, 0);
        }
        doc->UpdateAllViewsAndItems(kHintPixels);
    } else if (duplicate) {
        // Stamp a copy where the float lies and keep it there.
        layer->Composite(m_pFloating.get(), true);
        doc->UpdateAllViewsAndItems(kHintPixels);
        // The old backing shows the layer without the stamp, and putting it back would erase the
        // copy just made. With none, the next step saves the layer with the stamp in it.
        m_pBacking.reset();
    }
}

// Lays the mask float into the layer's mask at the selection's present place, limited to where
// layer and selection overlap. It serves both the stamp of a duplicate and each step of a drag.
void CMoveMt::MixFloatingMask(CCrestollDoc* doc, CLayer* layer)
{
    CSelection* selection = doc->GetSelection();
    LockedLTB* mask = layer->GetMask();
    if (!selection || !mask || !m_pFloatingMask)
        return;
    CRect area;
    if (!area.IntersectRect(layer->GetRect(false), selection->GetBoundsRect()))
        return;
    const CPoint origin = selection->GetOrigin();
    // A copy of the surface description, so that the clip set here stays local while the writes
    // reach the mask's pixels.
    RasterSurface out = mask->surface;
    // Document coordinates become mask coordinates by taking off the layer's position, and float
    // coordinates by taking off the selection's origin. With the layer at (10,10) and the
    // selection at (30,40), the area's corner (30,40) is (20,30) in the mask and (0,0) in the
    // float.
    out.clip = ToRaster(CRect(area.left - layer->GetX(), area.top - layer->GetY(), area.right - layer->GetX(),
                              area.bottom - layer->GetY()));
    const CRect inSelection(area.left - origin.x, area.top - origin.y, area.right - origin.x, area.bottom - origin.y);
    RasterSurface floating = m_pFloatingMask->surface;
    floating.clip = ToRaster(inSelection);
    RasterSurface weights;
    selection->GetMaskSurface(&weights);
    if (!weights.pixels) {
        // A plain rectangle: the float replaces the values.
        CopySurfaceRect(&out, out.clip.left, out.clip.top, area.Width(), area.Height(), &floating,
                        inSelection.left, inSelection.top);
        return;
    }
    weights.clip = ToRaster(inSelection);
    // The mask is both an input and the output: where the selection is soft, its weights mix the
    // present values with the float's.
    MixThroughMask8(&out, &out, &floating, &weights);
}

void CMoveMt::StartMaskMove(CCrestollDoc* doc, CLayer* layer, bool duplicate)
{
    RecordLift(doc, layer, duplicate);
    CSelection* selection = doc->GetSelection();
    // The values are already lifted, so a plain move has nothing to prepare. A duplicate stamps
    // the float where it lies and drops the backing, which lacks the stamp.
    if (m_pFloatingMask) {
        if (!duplicate)
            return;
        doc->AddUndoRecord(GetUndoFactory().CreateUndoEvent(doc, kUndoSelectionPos), "Duplicate");
        MixFloatingMask(doc, layer);
        doc->UpdateAllViewsAndItems(kHintPixels);
        m_pBackingMask.reset();
        return;
    }
    const CRect bounds = selection->GetBoundsRect();
    m_pFloatingMask = NewMaskSurface(bounds.Width(), bounds.Height());
    if (!m_pFloatingMask)
        return;
    m_pFloatDoc = doc;
    m_nFloatLayerId = layer->GetId();
    // Parts of the bounds that lie outside the mask receive nothing from the copy and keep this
    // 255.
    FillSurfaceRect(&m_pFloatingMask->surface, nullptr, 255);
    CopyMaskRect(m_pFloatingMask.get(), bounds.TopLeft(), layer->GetMask(), layer->GetPosition(), bounds);
    // After the copy, so that the float holds the old values and not the 255 left behind.
    if (!duplicate)
        layer->FillMask(selection, 255);
    doc->UpdateAllViewsAndItems(kHintPixels);
}

void CMoveMt::OnDragUpdate(UINT)
{
    CCrestollDoc* doc = GetActiveDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer || doc != m_pDragDoc)
        return;
    const CPoint now = ClientToImage(m_ptCurrent);
    // The step is measured from the last pointer position in whole image pixels, so small
    // movements on a magnified view add up until a pixel is crossed.
    const CPoint step(now.x - m_ptLast.x, now.y - m_ptLast.y);
    switch (m_nDragMode) {
    case MODE_MOVE_LAYERS:
        if (step.x != 0 || step.y != 0)
            StepLayers(doc, step);
        break;
    case MODE_MOVE_PIXELS:
        StepPixels(doc, layer, step);
        break;
    case MODE_MOVE_MASK:
        StepMask(doc, layer, step);
        break;
    default:
        break;
    }
    m_ptLast = now;
}

namespace {
CMoveMt::FramesQuery& FramesQueryHook()
{
    // Created at the first call, so the query can be set whatever the order of static
    // initialisation. One query serves all instances of the tool.
    static CMoveMt::FramesQuery query;
    return query;
}

}  // namespace

void CMoveMt::SetSelectedFramesQuery(FramesQuery query) { FramesQueryHook() = std::move(query); }

std::vector<CFrame*> CMoveMt::SelectedFrames(CCrestollDoc* doc)
{
    // Without a query only the current frame follows, or none if there is no current frame.
    if (const FramesQuery& query = FramesQueryHook())
        return query(doc);
    std::vector<CFrame*> frames;
    if (CFrame* frame = doc->GetCurrentFrame())
        frames.push_back(frame);
    return frames;
}

void CMoveMt::StepLayers(CCrestollDoc* doc, CPoint step)
{
    // Held so that no moved layer leaves the range layer records hold.
    long long dx = step.x, dy = step.y;
    // Each layer in turn narrows the one shared step, so linked layers keep their distances. A
    // layer 3 short of the limit cuts a step of 10 to 3 for all of them.
    for (int id : m_movedLayerIds) {
        if (const CLayer* layer = doc->GetLayerById(id)) {
            dx = std::clamp<long long>(dx, -kPositionLimit - (long long)layer->GetX(), kPositionLimit - (long long)layer->GetX());
            dy = std::clamp<long long>(dy, -kPositionLimit - (long long)layer->GetY(), kPositionLimit - (long long)layer->GetY());
        }
    }
    step = CPoint(int(dx), int(dy));
    if (step.x == 0 && step.y == 0)
        return;
    // Adds up the limited steps, not the pointer's path; OnDragEnd gives this sum to the move
    // record.
    m_ptTotal.Offset(step.x, step.y);
    doc->UpdateAllViewsAndItems(kHintOutlineChanging);
    const bool animation = doc->IsAnimation();
    const std::vector<CFrame*> frames = animation ? SelectedFrames(doc) : std::vector<CFrame*>();
    const bool ctrl = (GetToolManager()->GetKeyState() & ToolManager::KEY_CONTROL) != 0;
    CRect dirty;
    int lastId = -1;
    for (int id : m_movedLayerIds) {
        CLayer* layer = doc->GetLayerById(id);
        if (!layer)
            continue;
        lastId = id;
        const CPoint old = layer->GetPosition();
        const CPoint moved(old.x + step.x, old.y + step.y);
        if (animation) {
            // Every frame picked in the Frames pane that shows the layer
            // follows: its own position moved by the step with Ctrl, else the
            // layer's new position.
            std::vector<std::pair<CFrameEntry*, CPoint>> entries;
            for (CFrame* frame : frames) {
                const int index = frame ? frame->GetLayerIndex(id) : -1;
                if (index < 0 || !frame->GetEntry(index)->included)
                    continue;
                CFrameEntry* entry = frame->GetEntry(index);
                // The old position is kept so that it can be put back if Rebase refuses. The new
                // one is set first because Rebase shifts the entries of all frames, this one
                // included.
                entries.emplace_back(entry, CPoint(entry->x, entry->y));
                entry->x = ctrl ? entry->x + step.x : moved.x;
                entry->y = ctrl ? entry->y + step.y : moved.y;
            }
            if (layer->IsTextLayer()) {
                // Text layers are only repositioned; their bitmap is not resized here.
                layer->SetPosition(moved);
            } else if (!Rebase(doc, layer, moved)) {
                for (const auto& [entry, was] : entries) {
                    entry->x = was.x;
                    entry->y = was.y;
                }
            }
            // Rebase has already given the layer its position, often not moved itself, so the
            // assignment at the end of the loop must be skipped.
            continue;
        } else {
            // Taken before the layer moves. The area to redraw covers the old and the new place,
            // and the mask's content as well.
            CRect before = layer->GetContentBounds(CLayer::kPlaneImage, false);
            if (layer->GetMask())
                before.UnionRect(before, layer->GetContentBounds(CLayer::kPlaneMask, false));
            CRect after = before;
            after.OffsetRect(step.x, step.y);
            dirty.UnionRect(dirty, before);
            dirty.UnionRect(dirty, after);
        }
        layer->SetPosition(moved);
    }
    if (animation) {
        CDocumentLayer hint(lastId);
        doc->UpdateAllViewsAndItems(kHintOperationDone, &hint);
        doc->UpdateAllViewsAndItems(kHintPixels);
    } else {
        CDocumentRect hint(dirty);
        doc->UpdateAllViewsAndItems(kHintPixels, &hint);
    }
}

// Grows the bitmap to cover both the canvas and the moved layer, and corrects the frame entries to
// match. Take a 100x100 canvas and a layer of that size moved from x 0 to 5: the bitmap becomes
// 105 wide at x 0, with the old pixels at column 5, and shift.x is -5. An entry at 5 becomes 0,
// and another frame's entry at 0 becomes -5, so its picture stays where it was. On false the layer
// keeps its place.
bool CMoveMt::Rebase(CCrestollDoc* doc, CLayer* layer, CPoint moved)
{
    // The union of the canvas and the moved rectangle, in 64 bits: the
    // layer's new rectangle, placed at its top-left.
    const CRect canvas = doc->GetCanvasRect();
    const long long left = std::min<long long>(canvas.left, moved.x);
    const long long top = std::min<long long>(canvas.top, moved.y);
    const long long right = std::max<long long>(canvas.right, (long long)moved.x + layer->GetWidth());
    const long long bottom = std::max<long long>(canvas.bottom, (long long)moved.y + layer->GetHeight());
    // Tested in 64 bits before the size is narrowed to int below.
    if (right - left > kPositionLimit || bottom - top > kPositionLimit)
        return false;
    // Never positive, as left and top are at most the moved position.
    const CPoint shift(int(left - moved.x), int(top - moved.y));
    // Every frame's entry for the layer moves with the pixels' place in the
    // bitmap; refused when one would leave the range layer records hold.
    const int id = layer->GetId();
    // All entries are checked before any is changed, so a refusal cannot leave some frames shifted
    // and others not.
    for (int f = 0; f < doc->GetFrameCount(); ++f) {
        const CFrame* frame = doc->GetFrame(f);
        const int index = frame->GetLayerIndex(id);
        if (index < 0)
            continue;
        const CFrameEntry* entry = frame->GetEntry(index);
        if (std::abs((long long)entry->x + shift.x) > kPositionLimit ||
            std::abs((long long)entry->y + shift.y) > kPositionLimit)
            return false;
    }
    // One record per layer and drag is enough: it is made before the first resize and so holds the
    // bitmap from before the drag.
    if (std::find(m_recordedLayerIds.begin(), m_recordedLayerIds.end(), id) == m_recordedLayerIds.end()) {
        std::unique_ptr<CUndoEvent> event = GetUndoFactory().CreateUndoEvent(doc, kUndoEditLayer);
        if (auto* edit = dynamic_cast<CUndoEditLayer*>(event.get())) {
            edit->Record(layer);
            m_layerUndo.push_back(std::move(event));
        }
        m_recordedLayerIds.push_back(id);
    }
    const CSize size(int(right - left), int(bottom - top));
    // The negated shift is where the old pixels go in the larger bitmap. Position and entries
    // change only after this has succeeded.
    if (!layer->Resize(size, false, -shift.x, -shift.y, 0, 0, GetPreferences()->GetBackColour()))
        return false;
    layer->SetPosition(CPoint(int(left), int(top)));
    for (int f = 0; f < doc->GetFrameCount(); ++f) {
        CFrame* frame = doc->GetFrame(f);
        const int index = frame->GetLayerIndex(id);
        if (index < 0)
            continue;
        CFrameEntry* entry = frame->GetEntry(index);
        entry->x += shift.x;
        entry->y += shift.y;
    }
    return true;
}

// One step goes in a fixed order: put back what the float covered, move float and selection, save
// what the new place covers, then composite the float. Any other order would leave a trail or save
// the float itself into the backing.
void CMoveMt::StepPixels(CCrestollDoc* doc, CLayer* layer, CPoint step)
{
    CSelection* selection = doc->GetSelection();
    if (!m_pFloating || !selection)
        return;
    UnprotectedLayer unprotected(layer);
    const CRect oldRect = m_pFloating->GetRect(false);
    if (m_pBacking)
        layer->CopyRectFrom(m_pBacking->GetX(), m_pBacking->GetY(), m_pBacking->GetWidth(), m_pBacking->GetHeight(),
                            m_pBacking.get(), m_pBacking->GetX(), m_pBacking->GetY());
    m_pFloating->SetPosition(CPoint(m_pFloating->GetX() + step.x, m_pFloating->GetY() + step.y));
    // Keeps the outline on the float; the new backing below takes its rectangle from the
    // selection.
    selection->SetOrigin(m_pFloating->GetPosition());
    const CRect rect = selection->GetBoundsRect();
    // The backing is reused from step to step and made anew only when there is none or its size no
    // longer fits.
    if (!m_pBacking || m_pBacking->GetSize() != rect.Size()) {
        auto backing = std::make_unique<CLayer>();
        if (!backing->CreateBitmap(rect.Width(), rect.Height(), true))
            return;
        m_pBacking = std::move(backing);
    }
    m_pBacking->SetPosition(rect.TopLeft());
    m_pBacking->CopyRectFrom(rect.left, rect.top, rect.Width(), rect.Height(), layer, rect.left, rect.top);
    layer->Composite(m_pFloating.get(), true);
    CRect changed;
    // Old and new place together, because the first was restored and the second painted over.
    changed.UnionRect(oldRect, m_pFloating->GetRect(false));
    CDocumentRect hint(changed);
    doc->UpdateAllViewsAndItems(kHintPixels, &hint);
    doc->UpdateAllViewsAndItems(kHintOutlineChanged);
}

// The same cycle as StepPixels, on the mask. Mask surfaces carry no position, so the place of
// float and backing follows from the selection's rectangle.
void CMoveMt::StepMask(CCrestollDoc* doc, CLayer* layer, CPoint step)
{
    CSelection* selection = doc->GetSelection();
    LockedLTB* mask = layer->GetMask();
    if (!m_pFloatingMask || !selection || !mask)
        return;
    const CRect oldRect = selection->GetBoundsRect();
    // Has to run before SetOrigin, while the selection still tells where the backing was taken.
    if (m_pBackingMask)
        CopyMaskRect(mask, layer->GetPosition(), m_pBackingMask.get(), oldRect.TopLeft(), oldRect);
    selection->SetOrigin(CPoint(oldRect.left + step.x, oldRect.top + step.y));
    const CRect rect = selection->GetBoundsRect();
    if (!m_pBackingMask)
        m_pBackingMask = NewMaskSurface(rect.Width(), rect.Height());
    if (!m_pBackingMask)
        return;
    // Clears values of the previous step to 255, which remain wherever the new rectangle reaches
    // beyond the mask.
    FillSurfaceRect(&m_pBackingMask->surface, nullptr, 255);
    CopyMaskRect(m_pBackingMask.get(), rect.TopLeft(), mask, layer->GetPosition(), rect);
    // Reads the selection's new origin, and must follow the saving of the backing.
    MixFloatingMask(doc, layer);
    CRect changed;
    changed.UnionRect(oldRect, rect);
    CDocumentRect hint(changed);
    doc->UpdateAllViewsAndItems(kHintPixels, &hint);
    doc->UpdateAllViewsAndItems(kHintOutlineChanged);
}

void CMoveMt::OnDragEnd(UINT)
{
    CCrestollDoc* doc = m_pDragDoc;
    m_pDragDoc = nullptr;
    if (!doc || doc != GetActiveDocument())
        return;
    CLayer* current = doc->GetCurrentLayer();
    if (m_nDragMode == MODE_MOVE_LAYERS) {
        // A drag back to where it began may still have grown bitmaps.
        if (m_ptTotal != CPoint(0, 0) || !m_layerUndo.empty()) {
            // Added without a name, so the step is still called after the "Move" record below.
            for (auto& event : m_frameUndo)
                doc->AddUndoRecord(std::move(event), "");
            // Before the move record: undone after it, so the whole layers
            // come back exactly whatever the move record did to them.
            for (auto& event : m_layerUndo)
                doc->AddUndoRecord(std::move(event), "");
            std::unique_ptr<CUndoEvent> event = GetUndoFactory().CreateUndoEvent(doc, kUndoMove);
            auto* move = dynamic_cast<CUndoMove*>(event.get());
            for (int id : m_movedLayerIds) {
                CLayer* layer = doc->GetLayerById(id);
                if (!layer)
                    continue;
                if (!doc->IsAnimation() && !layer->IsTextLayer()) {
                    // The layer keeps its off-canvas pixels and covers the canvas.
                    CRect united = layer->GetContentBounds(CLayer::kPlaneImage, false);
                    if (layer->GetMask())
                        united.UnionRect(united, layer->GetContentBounds(CLayer::kPlaneMask, false));
                    // A layer filling a 100-pixel canvas and moved right by 30 covers 30 to 130;
                    // united with the canvas that is 0 to 130. The bitmap becomes 130 wide with
                    // the old pixels at column 30, and the layer's position returns to 0.
                    united.UnionRect(united, doc->GetCanvasRect());
                    const CRect rect = layer->GetRect(false);
                    if (united != rect) {
                        const COLORREF fill = layer->IsTransparent() ? COLORREF(0xFFFFFF) : GetPreferences()->GetBackColour();
                        // A resize that cannot allocate leaves the layer as it was.
                        if (layer->Resize(united.Size(), false, rect.left - united.left, rect.top - united.top, 0, 0,
                                          fill))
                            layer->SetPosition(united.TopLeft());
                    }
                }
                // Layers kept whole above are not moved again on redo.
                const bool recorded =
                    std::find(m_recordedLayerIds.begin(), m_recordedLayerIds.end(), id) != m_recordedLayerIds.end();
                // Recorded after the resize above, so the record sees the layer in its final size
                // and position.
                if (move && !recorded)
                    move->Record(layer);
            }
            if (move)
                move->SetDisplacement(m_ptTotal.x, m_ptTotal.y);
            doc->AddUndoRecord(std::move(event), "Move");
            doc->UpdateAllViewsAndItems(kHintOperationDone);
        }
        // Also reached when nothing moved, in which case the saved frames are dropped without
        // entering the undo step.
        m_frameUndo.clear();
        m_layerUndo.clear();
        m_recordedLayerIds.clear();
    } else if (m_pPixelUndo && current) {
        // Completes the record begun in RecordLift with the layer as the last step left it.
        if (auto* diff = dynamic_cast<CUndoDiff*>(m_pPixelUndo.get()))
            diff->RecordAfter(current);
        doc->AddUndoRecord(std::move(m_pPixelUndo), "Move");
    }
    m_pPixelUndo.reset();
    // Closes the group opened in OnDragStart, after the last record has been added.
    doc->EndUndoGroup();
}
