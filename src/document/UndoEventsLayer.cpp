// Undo events of the layer list: add, remove, order, whole-layer edits,
// properties and moves.
#include <algorithm>

#include "document/CrestollDoc.h"
#include "document/Frame.h"
#include "document/Preferences.h"
#include "document/UndoArchive.h"
#include "document/UndoEvents.h"
#include "document/UpdateHints.h"

// Each event holds what is needed to take back one kind of edit to the layer list, and Apply does
// so and returns the event that leads forward again. The record calls fill an event around the
// edit; Apply later finds the layers by index, changes the document, sends the update hints and
// empties its own lists, so an event works once. Adding and removing are each other's inverse and
// pass the ownership of the layers between them, while the other events return one of their own
// type. Serialize has to read its fields in the order it writes them.
IMPLEMENT_SERIAL(CUndoAddLayer, CUndoEvent, VERSIONABLE_SCHEMA | 10)
IMPLEMENT_SERIAL(CUndoRemLayer, CUndoEvent, VERSIONABLE_SCHEMA | 10)
IMPLEMENT_SERIAL(CUndoOrderLayer, CUndoEvent, VERSIONABLE_SCHEMA | 10)
IMPLEMENT_SERIAL(CUndoEditLayer, CUndoEvent, VERSIONABLE_SCHEMA | 10)
IMPLEMENT_SERIAL(CUndoEditLayerProperties, CUndoEvent, VERSIONABLE_SCHEMA | 10)
IMPLEMENT_SERIAL(CUndoMove, CUndoEvent, VERSIONABLE_SCHEMA | 10)

using namespace UndoArchive;

namespace {

// Written ahead of each event's own fields. Loading reads the number but does not compare it, so
// changing it alone does not make the reader expect another layout.
constexpr int kVersion = 10;

// A recorded index may no longer fit the document, so callers skip a null result. With 3 layers, 0
// to 2 pass while -1 and 3 give null.
CLayer* LayerAt(const CCrestollDoc* document, int index)
{
    if (!document || index < 0 || index >= document->GetLayerCount())
        return nullptr;
    return document->GetLayer(index);
}

// Each loading branch in this file calls this before it reads its own fields; without it they
// would all be read one int too early.
void SkipVersion(CArchive& ar)
{
    int version = 0;
    ar >> version;
}

}  // namespace

// --- 0: layers added.

void CUndoAddLayer::Record(const CLayer* layer)
{
    if (m_pDocument && layer)
        m_indices.push_back(m_pDocument->GetLayerIndex(layer));
}

std::unique_ptr<CUndoEvent> CUndoAddLayer::Apply()
{
    // Without an inverse to own the removed layers the document is left as
    // it is: nothing may be lost.
    auto inverse = MakeInverse<CUndoRemLayer>(kUndoRemLayer);
    if (!inverse || !m_pDocument)
        return nullptr;
    // The last recorded layer goes first. With indices {1, 2}, layer 2 leaves before layer 1, so
    // neither index shifts. The inverse then holds them as 2, 1 and walks back from its own end,
    // inserting 1 and then 2.
    for (auto it = m_indices.rbegin(); it != m_indices.rend(); ++it) {
        CLayer* layer = LayerAt(m_pDocument, *it);
        if (!layer)
            continue;
        const int id = layer->GetId();
        std::vector<const CFrame*> frames;
        // The frames drop the layer before it leaves the document. The inverse notes one pair of
        // frame id and layer id for each frame that included it, the only trace of where the layer
        // has to be included again.
        for (int f = 0; f < m_pDocument->GetFrameCount(); ++f) {
            CFrame* frame = m_pDocument->GetFrame(f);
            if (frame && frame->IncludesLayer(id)) {
                frame->ExcludeLayer(id);
                inverse->RecordFrame(frame, id);
            }
        }
        inverse->Record(m_pDocument->RemoveLayerAt(*it), *it);
    }
    m_pDocument->UpdateAllViewsAndItems(kHintAll);
    m_pDocument->UpdateAllViewsAndItems(kHintPixels);
    m_indices.clear();
    return inverse;
}

int64_t CUndoAddLayer::GetSize() const
{
    return 2 * int(m_indices.size());
}

void CUndoAddLayer::Serialize(CArchive& ar)
{
    CUndoEvent::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kVersion;
        WriteInts(ar, m_indices);
    } else {
        SkipVersion(ar);
        ReadInts(ar, m_indices);
    }
}

// --- 1: layers removed.

CUndoRemLayer::~CUndoRemLayer() = default;

// Takes the layer over. Both lists grow together, so entry i of m_indices belongs to entry i of
// m_layers; a null layer is turned away before either list changes.
void CUndoRemLayer::Record(std::unique_ptr<CLayer> layer, int index)
{
    if (!layer)
        return;
    m_layers.push_back(std::move(layer));
    m_indices.push_back(index);
}

void CUndoRemLayer::RecordFrame(const CFrame* frame, int layerId)
{
    if (frame)
        m_frames.push_back({frame->GetId(), layerId});
}

std::unique_ptr<CUndoEvent> CUndoRemLayer::Apply()
{
    auto inverse = MakeInverse<CUndoAddLayer>(kUndoAddLayer);
    if (!inverse || !m_pDocument)
        return nullptr;
    CDocumentLayer hint;
    for (int i = int(m_layers.size()) - 1; i >= 0; --i) {
        // The list may be shorter now than when the layer left it: with 3 layers a stored index of
        // 5 becomes 3, the end of the list.
        const int index = std::clamp(m_indices[size_t(i)], 0, m_pDocument->GetLayerCount());
        CLayer* layer = m_pDocument->InsertLayer(index, std::move(m_layers[size_t(i)]));
        if (!layer)
            continue;
        inverse->RecordIndex(index);
        hint.Add(layer->GetId());
        // The links of all removed layers share one list, so it is searched by layer id. Frames
        // are found by id too, because their indices may have changed, and one that is gone is
        // skipped.
        for (const FrameLink& link : m_frames) {
            if (link.layerId != layer->GetId())
                continue;
            if (CFrame* frame = m_pDocument->GetFrameById(link.frameId))
                frame->IncludeLayer(layer->GetId(), 0, 0, 100);
        }
    }
    m_layers.clear();
    m_indices.clear();
    m_frames.clear();
    m_pDocument->UpdateAllViewsAndItems(kHintPixels);
    m_pDocument->UpdateAllViewsAndItems(kHintAll);
    m_pDocument->UpdateAllViewsAndItems(kHintOperationDone, &hint);
    return inverse;
}

int64_t CUndoRemLayer::GetSize() const
{
    // Two layers and three frame links count 76 + 4 * (2 + 2 + 3) = 104, to which the memory of
    // the layers themselves is added.
    int64_t size = 76 + 4 * int(m_layers.size() + m_indices.size() + m_frames.size());
    for (const auto& layer : m_layers)
        size += layer ? int64_t(layer->GetMemorySize()) : 0;
    return size;
}

void CUndoRemLayer::Serialize(CArchive& ar)
{
    CUndoEvent::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kVersion;
        ar << int(m_layers.size());
        for (size_t i = 0; i < m_layers.size(); ++i) {
            WriteLayer(ar, m_layers[i].get());
            ar << m_indices[i];
        }
        ar << int(m_frames.size());
        for (const FrameLink& link : m_frames)
            ar << link.frameId << link.layerId;
    } else {
        SkipVersion(ar);
        int count = ReadCount(ar, 6);
        m_layers.clear();
        m_indices.clear();
        for (int i = 0; i < count; ++i) {
            m_layers.push_back(ReadLayer(ar));
            int index = 0;
            ar >> index;
            m_indices.push_back(index);
            // A layer that could not be read ends the load, so Apply is not handed a null entry
            // from the archive.
            if (!m_layers.back())
                ar.ThrowException(CArchiveException::genericException);
        }
        count = ReadCount(ar, 8);
        m_frames.assign(size_t(count), FrameLink{});
        for (FrameLink& link : m_frames)
            ar >> link.frameId >> link.layerId;
    }
}

// --- 2: layer order.

void CUndoOrderLayer::RecordBefore()
{
    // First half of a pair: call this before the layers are reordered and RecordAfter when they
    // are in their new places. Ids are noted because they stay with a layer while its index
    // changes.
    m_ids.clear();
    m_oldIndices.clear();
    m_newIndices.clear();
    if (!m_pDocument)
        return;
    for (int i = 0; i < m_pDocument->GetLayerCount(); ++i) {
        m_ids.push_back(m_pDocument->GetLayer(i)->GetId());
        m_oldIndices.push_back(i);
    }
}

void CUndoOrderLayer::RecordAfter()
{
    m_newIndices.clear();
    // Gives each id the place its layer has now, in step with m_oldIndices; without a document
    // that is -1, which Apply skips. The ids are dropped afterwards because the two index lists
    // say enough and are what Serialize stores.
    for (int id : m_ids)
        m_newIndices.push_back(m_pDocument ? m_pDocument->GetLayerIndexOfId(id) : -1);
    m_ids.clear();
}

std::unique_ptr<CUndoEvent> CUndoOrderLayer::Apply()
{
    auto inverse = MakeInverse<CUndoOrderLayer>(kUndoOrderLayer);
    if (!m_pDocument)
        return inverse;
    if (inverse)
        inverse->RecordBefore();
    // Wanted order: the layer now at new[i] goes to old[i]. The layers are
    // named by id while they are moved, then put in place bottom up.
    const int count = m_pDocument->GetLayerCount();
    // Slot n gets the id of the layer that belongs at n, and -1 asks for nothing. If A B C became
    // C A B, old is {0, 1, 2} and new is {1, 2, 0}, so the slots name A, B and C.
    std::vector<int> wanted(size_t(count), -1);
    for (size_t i = 0; i < m_oldIndices.size() && i < m_newIndices.size(); ++i) {
        const int from = m_newIndices[i];
        const int to = m_oldIndices[i];
        if (from >= 0 && from < count && to >= 0 && to < count)
            wanted[size_t(to)] = m_pDocument->GetLayer(from)->GetId();
    }
    // Each id is looked up again because earlier moves shift the other layers. From C A B, moving
    // A from 1 to 0 gives A C B, then B from 2 to 1 gives A B C, and C is already in place.
    for (int to = 0; to < count; ++to) {
        if (wanted[size_t(to)] == -1)
            continue;
        const int at = m_pDocument->GetLayerIndexOfId(wanted[size_t(to)]);
        if (at >= 0 && at != to)
            m_pDocument->MoveLayer(at, to);
    }
    if (inverse)
        inverse->RecordAfter();
    m_oldIndices.clear();
    m_newIndices.clear();
    m_pDocument->UpdateAllViewsAndItems(kHintPixels);
    return inverse;
}

int64_t CUndoOrderLayer::GetSize() const
{
    return 80 + 4 * int(m_ids.size() + m_oldIndices.size() + m_newIndices.size());
}

void CUndoOrderLayer::Serialize(CArchive& ar)
{
    CUndoEvent::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kVersion;
        WriteInts(ar, m_oldIndices);
        WriteInts(ar, m_newIndices);
    } else {
        SkipVersion(ar);
        ReadInts(ar, m_oldIndices);
        ReadInts(ar, m_newIndices);
    }
}

// --- 3: whole layers.

CUndoEditLayer::~CUndoEditLayer() = default;

void CUndoEditLayer::Record(const CLayer* layer)
{
    if (!m_pDocument || !layer)
        return;
    const int index = m_pDocument->GetLayerIndex(layer);
    if (index < 0)
        return;
    m_entries.push_back({index, CloneLayer(*layer), layer->GetName(), layer->GetFlags() & CLayer::kKnownFlags});
    // Frame records refer to their layer by its position in m_entries, not by its index in the
    // document: the first layer recorded is 0 even if it is layer 4 there.
    const int entry = int(m_entries.size()) - 1;
    for (int f = 0; f < m_pDocument->GetFrameCount(); ++f) {
        const CFrame* frame = m_pDocument->GetFrame(f);
        const int at = frame ? frame->GetLayerIndex(layer->GetId()) : -1;
        if (at >= 0 && frame->GetEntry(at)->included)
            m_frames.push_back({entry, frame->GetId(), frame->GetEntry(at)->opacity});
    }
}

std::unique_ptr<CUndoEvent> CUndoEditLayer::Apply()
{
    auto inverse = MakeInverse<CUndoEditLayer>(kUndoEditLayer);
    if (!m_pDocument)
        return inverse;
    // The present state of all entries is saved before the first one is overwritten. A missing
    // inverse does not stop the step, unlike in the add and remove events, since no layer changes
    // owner here; only the way forward is lost.
    if (inverse)
        for (const Entry& entry : m_entries)
            inverse->Record(LayerAt(m_pDocument, entry.index));
    CDocumentLayer hint;
    bool redraw = false;
    for (size_t e = 0; e < m_entries.size(); ++e) {
        const Entry& entry = m_entries[e];
        CLayer* layer = LayerAt(m_pDocument, entry.index);
        if (!layer)
            continue;
        layer->SetName(entry.name);
        // Puts back bits 0 to 3 one at a time: flags of 5, binary 0101, set bits 0 and 2 and clear
        // bits 1 and 3.
        for (int bit = 0; bit < 4; ++bit)
            layer->SetFlag(bit, (entry.flags >> bit) & 1u);
        redraw |= layer->IsVisible();
        for (const FrameOpacity& fo : m_frames) {
            if (fo.layer != int(e))
                continue;
            CFrame* frame = m_pDocument->GetFrameById(fo.frameId);
            const int at = frame ? frame->GetLayerIndex(layer->GetId()) : -1;
            if (at >= 0 && frame->GetEntry(at)->included)
                frame->GetEntry(at)->opacity = fo.opacity;
        }
    }
    if (redraw)
        m_pDocument->UpdateAllViewsAndItems(kHintAll);
    // The contents follow in a second pass, after names, flags and frame opacities. An entry
    // without a clone keeps the contents its layer has now, though its name and flags are already
    // restored.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        CLayer* layer = LayerAt(m_pDocument, it->index);
        if (!layer || !it->clone)
            continue;
        layer->Copy(*it->clone);
        hint.Add(layer->GetId());
    }
    m_entries.clear();
    m_frames.clear();
    m_pDocument->UpdateAllViewsAndItems(kHintPixels);
    m_pDocument->UpdateAllViewsAndItems(kHintOperationDone, &hint);
    return inverse;
}

int64_t CUndoEditLayer::GetSize() const
{
    int64_t size = 140 + 2 * int(m_entries.size()) + 4 * int(3 * m_entries.size() + 2 * m_frames.size());
    for (const Entry& entry : m_entries)
        size += entry.clone ? int64_t(entry.clone->GetMemorySize()) : 0;
    return size;
}

void CUndoEditLayer::Serialize(CArchive& ar)
{
    CUndoEvent::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kVersion;
        ar << int(m_entries.size());
        for (const Entry& entry : m_entries) {
            ar << entry.index;
            WriteLayer(ar, entry.clone.get());
            ar << entry.name << UINT(entry.flags);
        }
        ar << int(m_frames.size());
        for (const FrameOpacity& fo : m_frames)
            ar << fo.layer << fo.frameId << fo.opacity;
    } else {
        SkipVersion(ar);
        int count = ReadCount(ar, 14);
        m_entries.clear();
        for (int i = 0; i < count; ++i) {
            Entry entry{};
            ar >> entry.index;
            entry.clone = ReadLayer(ar);
            UINT flags = 0;
            ar >> entry.name >> flags;
            entry.flags = flags;
            m_entries.push_back(std::move(entry));
        }
        count = ReadCount(ar, 12);
        m_frames.assign(size_t(count), FrameOpacity{});
        for (FrameOpacity& fo : m_frames)
            ar >> fo.layer >> fo.frameId >> fo.opacity;
    }
}

// --- 4: layer properties.

void CUndoEditLayerProperties::Record(const CLayer* layer)
{
    if (!m_pDocument || !layer)
        return;
    const int index = m_pDocument->GetLayerIndex(layer);
    // Only settings are stored, no pixels. A layer that is not in the document has no index to
    // find it by later and is left out.
    if (index >= 0)
        m_entries.push_back({index, layer->GetName(), layer->GetOpacity(), layer->GetBlendMode(),
                             layer->GetFlags() & CLayer::kKnownFlags});
}

std::unique_ptr<CUndoEvent> CUndoEditLayerProperties::Apply()
{
    auto inverse = MakeInverse<CUndoEditLayerProperties>(kUndoEditLayerProperties);
    if (!m_pDocument)
        return inverse;
    if (inverse)
        for (const Entry& entry : m_entries)
            inverse->Record(LayerAt(m_pDocument, entry.index));
    CDocumentLayer hint;
    bool redraw = false;
    for (const Entry& entry : m_entries) {
        CLayer* layer = LayerAt(m_pDocument, entry.index);
        if (!layer)
            continue;
        layer->SetName(entry.name);
        layer->SetOpacity(entry.opacity);
        layer->SetBlendMode(entry.blend);
        for (int bit = 0; bit < 4; ++bit)
            layer->SetFlag(bit, (entry.flags >> bit) & 1u);
        redraw |= layer->IsVisible();
        hint.Add(layer->GetId());
    }
    if (redraw)
        m_pDocument->UpdateAllViewsAndItems(kHintAll);
    m_entries.clear();
    m_pDocument->UpdateAllViewsAndItems(kHintPixels);
    m_pDocument->UpdateAllViewsAndItems(kHintOperationDone, &hint);
    return inverse;
}

int64_t CUndoEditLayerProperties::GetSize() const
{
    // Two layers with names of 3 and 5 characters count 8 + 2 * (58 + 5 * 2) = 144.
    int names = 0;
    for (const Entry& entry : m_entries)
        names += entry.name.GetLength();
    return names + 2 * (58 + 5 * int(m_entries.size()));
}

void CUndoEditLayerProperties::Serialize(CArchive& ar)
{
    CUndoEvent::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kVersion << int(m_entries.size());
        for (const Entry& entry : m_entries)
            ar << entry.index << entry.name << entry.opacity << entry.blend << UINT(entry.flags);
    } else {
        SkipVersion(ar);
        const int count = ReadCount(ar, 17);
        m_entries.assign(size_t(count), Entry{});
        for (Entry& entry : m_entries) {
            UINT flags = 0;
            ar >> entry.index >> entry.name >> entry.opacity >> entry.blend >> flags;
            entry.flags = flags;
        }
    }
}

// --- 15: layers moved.

void CUndoMove::Record(const CLayer* layer)
{
    if (!m_pDocument || !layer)
        return;
    // No origin is noted here, so Apply starts from the position the layer has at that time.
    // Origins are filled in by Apply, for its inverse.
    m_indices.push_back(m_pDocument->GetLayerIndex(layer));
    // The first frame keeps its own position for the layer: record it too.
    CFrame* first = m_pDocument->IsAnimation() ? m_pDocument->GetFrame(0) : nullptr;
    if (first && first->IncludesLayer(layer->GetId())) {
        // The frame's state goes to the document as an undo record of its own, because Apply below
        // changes only the layers.
        auto change = MakeInverse<CUndoFrameChange>(kUndoFrameChange);
        if (change) {
            change->Record(first);
            m_pDocument->AddUndoRecord(std::move(change), "Move");
        }
    }
}

std::unique_ptr<CUndoEvent> CUndoMove::Apply()
{
    auto inverse = MakeInverse<CUndoMove>(kUndoMove);
    if (!m_pDocument)
        return inverse;
    // Apply subtracts the displacement, so the inverse gets it negated: with (10, 5) a layer at
    // (30, 20) goes to (20, 15), and (-10, -5) brings it from there to (30, 20).
    if (inverse)
        inverse->SetDisplacement(-m_dx, -m_dy);
    CDocumentLayer hint;
    const COLORREF white = 0xFFFFFF;
    const bool fromOrigins = m_origins.size() == 2 * m_indices.size();
    for (size_t i = 0; i < m_indices.size(); ++i) {
        const int index = m_indices[i];
        CLayer* layer = LayerAt(m_pDocument, index);
        if (!layer)
            continue;
        const CPoint from = fromOrigins ? CPoint(m_origins[2 * i], m_origins[2 * i + 1]) : layer->GetPosition();
        layer->SetPosition(CPoint(from.x - m_dx, from.y - m_dy));
        hint.Add(layer->GetId());
        // Refit: the layer covers its content and the canvas again.
        if (!layer->IsTextLayer()) {
            // A layer with empty content bounds is fitted to the canvas alone; an empty rectangle
            // has no place that could be joined to it.
            CRect united = layer->GetContentBounds(CLayer::kPlaneImage, false);
            if (united.IsRectEmpty())
                united = m_pDocument->GetCanvasRect();
            else
                united.UnionRect(united, m_pDocument->GetCanvasRect());
            if (united != layer->GetRect()) {
                // The offsets place the old top left corner inside the new area: for a layer at
                // (20, 15) and a new corner at (-5, 0) they are 25 and 15. The position follows
                // only if Resize succeeds, otherwise the layer keeps its size and moved position.
                const CPoint at = layer->GetPosition();
                if (layer->Resize(united.Size(), false, at.x - united.left, at.y - united.top, 0, 0, white))
                    layer->SetPosition(united.TopLeft());
            }
        }
        // Noted after the refit, which may have moved the corner the inverse starts from. Skipped
        // layers are left out, so there stay two origins for each index, as the test for
        // fromOrigins demands.
        if (inverse) {
            inverse->m_indices.push_back(index);
            inverse->m_origins.push_back(layer->GetX());
            inverse->m_origins.push_back(layer->GetY());
        }
    }
    m_indices.clear();
    m_origins.clear();
    m_pDocument->UpdateAllViewsAndItems(kHintPixels);
    m_pDocument->UpdateAllViewsAndItems(kHintOperationDone, &hint);
    return inverse;
}

int64_t CUndoMove::GetSize() const
{
    return 40 + 2 * int(m_indices.size()) + 4 * int(m_origins.size());
}

void CUndoMove::Serialize(CArchive& ar)
{
    CUndoEvent::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kVersion << m_dx << m_dy;
        WriteInts(ar, m_indices);
        WriteInts(ar, m_origins);
    } else {
        SkipVersion(ar);
        ar >> m_dx >> m_dy;
        ReadInts(ar, m_indices);
        ReadInts(ar, m_origins);
    }
}
