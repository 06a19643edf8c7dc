// Undo events of layer effects, the selection, frames, flips, deformations,
// slices, image maps, text and the canvas format.
#include <algorithm>

#include "document/CrestollDoc.h"
#include "document/Frame.h"
#include "document/ImageGeometry.h"
#include "document/ImageMap.h"
#include "document/ImageSlice.h"
#include "document/Slices.h"
#include "document/UndoArchive.h"
#include "document/UndoEvents.h"
#include "document/UpdateHints.h"
#include "effects/core/ImageInsertFilter.h"
#include "raster/Selection.h"

// Each event keeps copies or a few numbers from before an edit, and Apply puts them back and
// returns an event for the opposite step. The selection, slice, image map and canvas format events
// are filled by the constructor that takes the document; the others by Record or Set calls, or
// directly by the event they reverse. The inverse is created before the document changes, since
// for the first group nothing is recorded into it later. Layers and frames are found by index when
// the step runs, and a missing one is passed over.
IMPLEMENT_SERIAL(CUndoAddLayerEffect, CUndoEvent, 0)
IMPLEMENT_SERIAL(CUndoRemoveLayerEffect, CUndoEvent, 0)
IMPLEMENT_SERIAL(CUndoChangeLayerEffect, CUndoEvent, 0)
IMPLEMENT_SERIAL(CUndoSelectionPos, CUndoEvent, VERSIONABLE_SCHEMA | 10)
IMPLEMENT_SERIAL(CUndoSelectionEdit, CUndoEvent, VERSIONABLE_SCHEMA | 10)
IMPLEMENT_SERIAL(CUndoFrameAdd, CUndoEvent, 0)
IMPLEMENT_SERIAL(CUndoFrameRemove, CUndoEvent, 10)
IMPLEMENT_SERIAL(CUndoFrameMove, CUndoEvent, 0)
IMPLEMENT_SERIAL(CUndoFrameChange, CUndoEvent, 0)
IMPLEMENT_SERIAL(CUndoFlip, CUndoEvent, VERSIONABLE_SCHEMA | 10)
IMPLEMENT_SERIAL(CUndoDeform, CUndoEvent, VERSIONABLE_SCHEMA | 10)
IMPLEMENT_SERIAL(CUndoImageSlice, CUndoEvent, VERSIONABLE_SCHEMA | 10)
IMPLEMENT_SERIAL(CUndoImageMap, CUndoEvent, VERSIONABLE_SCHEMA | 10)
IMPLEMENT_SERIAL(CUndoTextEdit, CUndoEvent, VERSIONABLE_SCHEMA | 10)
IMPLEMENT_SERIAL(CUndoFormatChange, CUndoEvent, VERSIONABLE_SCHEMA | 10)

using namespace UndoArchive;

namespace {

// Stands ahead of the fields of the selection, flip, deformation, slice, image map, text and
// format events. The effect and frame events neither write nor read it, so a SkipVersion call
// there would swallow their first field.
constexpr int kVersion = 10;

void SkipVersion(CArchive& ar)
{
    int version = 0;
    ar >> version;
}

// A missing document gives null as well, so callers that have tested the layer need no second test
// for the document.
CLayer* LayerAt(const CCrestollDoc* document, int index)
{
    if (!document || index < 0 || index >= document->GetLayerCount())
        return nullptr;
    return document->GetLayer(index);
}

// The copy passes through release from the pointer Clone returns into a CEffectPtr, so it has one
// owner throughout. Null gives an empty pointer, which the Apply methods take as nothing recorded.
CEffectPtr CloneEffect(const ImageInsertFilter* effect)
{
    return effect ? CEffectPtr(effect->Clone().release()) : CEffectPtr();
}

void WriteSelection(CArchive& ar, const CSelection* selection)
{
    ar.WriteObject(selection);
}

std::unique_ptr<CSelection> ReadSelection(CArchive& ar)
{
    return ReadOwnedObject<CSelection>(ar);
}

// Frames keep their layer ids and their own id in the undo record.
void WriteFrame(CArchive& ar, const CFrame* frame)
{
    // This byte tells the reader whether a frame follows, so an event without a frame can be
    // stored too.
    ar << BYTE(frame ? 1 : 0);
    if (!frame)
        return;
    ar << frame->GetId() << frame->GetName();
    // The same Serialize call stores and loads, so it is not const; on this path the archive is
    // storing.
    const_cast<CFrame*>(frame)->Serialize(ar, nullptr);
}

std::unique_ptr<CFrame> ReadFrame(CArchive& ar)
{
    BYTE present = 0;
    ar >> present;
    if (!present)
        return nullptr;
    auto frame = std::make_unique<CFrame>();
    int id = CFrame::kNoId;
    CString name;
    ar >> id >> name;
    frame->Serialize(ar, nullptr);
    // Set after Serialize so that the stored id and name win over whatever it assigns. The id has
    // to survive because the layer events find their frames by it.
    frame->SetId(id);
    frame->SetName(name);
    return frame;
}

// The canvas grown by 10 on each side: slice guides and hot spots are drawn
// a little outside it.
CRect EnlargedCanvas(const CCrestollDoc* document)
{
    // A canvas of 100 by 80 gives the rectangle from (-10, -10) to (110, 90).
    return CRect(-10, -10, document->GetWidth() + 10, document->GetHeight() + 10);
}

}  // namespace

// --- 6, 7, 8: layer effects.

CUndoLayerEffectBase::~CUndoLayerEffectBase() = default;

// Looks the layer up anew on each call, because the event keeps only an index and no pointer that
// could outlive the layer.
CLayer* CUndoLayerEffectBase::GetLayer() const
{
    return LayerAt(m_pDocument, m_nLayerIndex);
}

void CUndoLayerEffectBase::WriteEffect(CArchive& ar, const ImageInsertFilter* effect)
{
    ar.WriteObject(effect);
}

CEffectPtr CUndoLayerEffectBase::ReadEffect(CArchive& ar)
{
    return CEffectPtr(ReadOwnedObject<ImageInsertFilter>(ar).release());
}

void CUndoAddLayerEffect::Record(const ImageInsertFilter* effect)
{
    // Copies the effect only. The layer index must be set separately, as the Apply of the removal
    // event does for its inverse.
    m_pEffect = CloneEffect(effect);
}

// Takes the effect off the layer, finding it by name, and gives the inverse a copy to add back.
// Without a layer or an effect the inverse is returned unfilled, and applying that one changes
// nothing.
std::unique_ptr<CUndoEvent> CUndoAddLayerEffect::Apply()
{
    auto inverse = MakeInverse<CUndoRemoveLayerEffect>(kUndoRemoveLayerEffect);
    CLayer* layer = GetLayer();
    if (!m_pDocument || !layer || !m_pEffect)
        return inverse;
    m_pDocument->BeginUndoGroup();
    layer->RemoveEffect(m_pEffect->GetName(), true);
    if (inverse) {
        inverse->m_nLayerIndex = m_nLayerIndex;
        inverse->SetEffect(m_pEffect.get());
    }
    m_pDocument->UpdateAllViewsAndItems(kHintAll);
    m_pDocument->UpdateAllViewsAndItems(kHintPixels);
    m_pDocument->EndUndoGroup();
    return inverse;
}

void CUndoAddLayerEffect::Serialize(CArchive& ar)
{
    CUndoEvent::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_nLayerIndex;
        WriteEffect(ar, m_pEffect.get());
    } else {
        ar >> m_nLayerIndex;
        m_pEffect = ReadEffect(ar);
    }
}

void CUndoRemoveLayerEffect::Record(const CLayer* layer)
{
    // With -1 GetLayer gives null and Apply does nothing. The effect comes separately through
    // SetEffect, so both calls are needed to fill the event.
    m_nLayerIndex = m_pDocument && layer ? m_pDocument->GetLayerIndex(layer) : -1;
}

void CUndoRemoveLayerEffect::SetEffect(const ImageInsertFilter* effect)
{
    m_pEffect = CloneEffect(effect);
}

std::unique_ptr<CUndoEvent> CUndoRemoveLayerEffect::Apply()
{
    auto inverse = MakeInverse<CUndoAddLayerEffect>(kUndoAddLayerEffect);
    CLayer* layer = GetLayer();
    if (!m_pDocument || !layer || !m_pEffect)
        return inverse;
    m_pDocument->BeginUndoGroup();
    // The layer gets a copy of its own, because m_pEffect is still needed to fill the inverse
    // below.
    layer->AddEffect(CloneEffect(m_pEffect.get()));
    if (inverse) {
        inverse->m_nLayerIndex = m_nLayerIndex;
        inverse->Record(m_pEffect.get());
    }
    // Runs once the effect is on the layer and before the views are told, so that they draw the
    // rendered result.
    layer->RenderEffects();
    m_pDocument->UpdateAllViewsAndItems(kHintAll);
    m_pDocument->UpdateAllViewsAndItems(kHintPixels);
    m_pDocument->EndUndoGroup();
    return inverse;
}

void CUndoRemoveLayerEffect::Serialize(CArchive& ar)
{
    CUndoEvent::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_nLayerIndex;
        WriteEffect(ar, m_pEffect.get());
    } else {
        ar >> m_nLayerIndex;
        m_pEffect = ReadEffect(ar);
    }
}

CUndoChangeLayerEffect::~CUndoChangeLayerEffect() = default;

// m_pEffect is the state to return to and m_pAfter the one to take away. Apply needs both; with
// one missing it leaves the layer alone.
void CUndoChangeLayerEffect::Record(const ImageInsertFilter* before, const ImageInsertFilter* after)
{
    m_pEffect = CloneEffect(before);
    m_pAfter = CloneEffect(after);
}

std::unique_ptr<CUndoEvent> CUndoChangeLayerEffect::Apply()
{
    auto inverse = MakeInverse<CUndoChangeLayerEffect>(kUndoChangeLayerEffect);
    CLayer* layer = GetLayer();
    if (!m_pDocument || !layer || !m_pEffect || !m_pAfter)
        return inverse;
    m_pDocument->BeginUndoGroup();
    // The later effect has to go before the earlier one is added. Both may have the same name, as
    // when only settings changed, and removal by name could then take the wrong one.
    layer->RemoveEffect(m_pAfter->GetName(), true);
    layer->AddEffect(CloneEffect(m_pEffect.get()));
    if (inverse) {
        inverse->m_nLayerIndex = m_nLayerIndex;
        // The roles are swapped for the way back. With before A and after B, this step removes B
        // and adds A, and the inverse is told before B and after A.
        inverse->Record(m_pAfter.get(), m_pEffect.get());
    }
    layer->RenderEffects();
    m_pDocument->UpdateAllViewsAndItems(kHintAll);
    m_pDocument->UpdateAllViewsAndItems(kHintPixels);
    m_pDocument->EndUndoGroup();
    return inverse;
}

void CUndoChangeLayerEffect::Serialize(CArchive& ar)
{
    CUndoEvent::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_nLayerIndex;
        WriteEffect(ar, m_pEffect.get());
        WriteEffect(ar, m_pAfter.get());
    } else {
        ar >> m_nLayerIndex;
        m_pEffect = ReadEffect(ar);
        m_pAfter = ReadEffect(ar);
    }
}

// --- 9: selection corner.

CUndoSelectionPos::CUndoSelectionPos(CCrestollDoc* document) : CUndoEvent(document)
{
    if (document && document->GetSelection())
        m_origin = document->GetSelection()->GetOrigin();
}

std::unique_ptr<CUndoEvent> CUndoSelectionPos::Apply()
{
    auto inverse = MakeInverse<CUndoSelectionPos>(kUndoSelectionPos);
    if (!m_pDocument || !m_pDocument->GetSelection())
        return inverse;
    // Sent while the old outline is still in place, and followed by its counterpart once the new
    // one is. The change itself has to stay between the two.
    m_pDocument->UpdateAllViewsAndItems(kHintOutlineChanging);
    m_pDocument->GetSelection()->SetOrigin(m_origin);
    m_pDocument->UpdateAllViewsAndItems(kHintOutlineChanged);
    return inverse;
}

void CUndoSelectionPos::Serialize(CArchive& ar)
{
    CUndoEvent::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kVersion << int(m_origin.x) << int(m_origin.y);
    } else {
        SkipVersion(ar);
        int x = 0, y = 0;
        ar >> x >> y;
        m_origin = CPoint(x, y);
    }
}

// --- 10: selection copy.

CUndoSelectionEdit::CUndoSelectionEdit() = default;

CUndoSelectionEdit::CUndoSelectionEdit(CCrestollDoc* document) : CUndoEvent(document)
{
    // A full copy, so later edits of the document's selection do not reach the recorded one.
    if (document && document->GetSelection())
        m_pSelection = std::make_unique<CSelection>(*document->GetSelection());
}

CUndoSelectionEdit::~CUndoSelectionEdit() = default;

std::unique_ptr<CUndoEvent> CUndoSelectionEdit::Apply()
{
    auto inverse = MakeInverse<CUndoSelectionEdit>(kUndoSelectionEdit);
    if (!m_pDocument)
        return inverse;
    m_pDocument->UpdateAllViewsAndItems(kHintOutlineChanging);
    // The document gets a fresh copy and the event keeps its own. If there was no selection to
    // record, an empty one is set instead of a null pointer.
    m_pDocument->SetSelection(m_pSelection ? std::make_unique<CSelection>(*m_pSelection) : std::make_unique<CSelection>());
    m_pDocument->UpdateAllViewsAndItems(kHintOutlineChanged);
    return inverse;
}

int64_t CUndoSelectionEdit::GetSize() const
{
    return 16 + (m_pSelection ? int64_t(m_pSelection->GetMemorySize()) : 0);
}

void CUndoSelectionEdit::Serialize(CArchive& ar)
{
    CUndoEvent::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kVersion;
        WriteSelection(ar, m_pSelection.get());
    } else {
        SkipVersion(ar);
        m_pSelection = ReadSelection(ar);
    }
}

// --- 11: frames added.

void CUndoFrameAdd::Record(const CFrame* frame)
{
    if (m_pDocument && frame)
        m_indices.push_back(m_pDocument->GetFrameIndex(frame));
}

std::unique_ptr<CUndoEvent> CUndoFrameAdd::Apply()
{
    // Without an inverse to own them the frames stay where they are.
    auto inverse = MakeInverse<CUndoFrameRemove>(kUndoFrameRemove);
    if (!inverse || !m_pDocument)
        return nullptr;
    const int previous = m_pDocument->GetCurrentFrameIndex();
    // Goes from the last recorded index to the first: with {2, 3}, frame 3 leaves before frame 2
    // and neither index shifts. RemoveFrame hands the frame itself over, so the inverse owns it
    // from then on.
    for (auto it = m_indices.rbegin(); it != m_indices.rend(); ++it) {
        CFrame* frame = m_pDocument->GetFrame(*it);
        if (frame)
            inverse->Record(m_pDocument->RemoveFrame(frame), *it);
    }
    m_indices.clear();
    m_pDocument->BeginUndoGroup();
    // The index was read before the removal and may now lie past the end: 4 with 3 frames left
    // becomes 2.
    const int current = std::min(previous, m_pDocument->GetFrameCount() - 1);
    if (CFrame* frame = m_pDocument->GetFrame(current))
        m_pDocument->SetCurrentFrame(frame);
    m_pDocument->UpdateAllViewsAndItems(kHintOperationDone);
    m_pDocument->UpdateAllViewsAndItems(kHintPixels);
    m_pDocument->EndUndoGroup();
    return inverse;
}

int64_t CUndoFrameAdd::GetSize() const
{
    return 28 + 4 * int(m_indices.size());
}

void CUndoFrameAdd::Serialize(CArchive& ar)
{
    CUndoEvent::Serialize(ar);
    if (ar.IsStoring())
        WriteInts(ar, m_indices);
    else
        ReadInts(ar, m_indices);
}

// --- 12: frames removed.

CUndoFrameRemove::~CUndoFrameRemove() = default;

// Takes the frame over. Refusing null keeps the two lists paired and lets GetSize use each frame
// without a test.
void CUndoFrameRemove::Record(std::unique_ptr<CFrame> frame, int index)
{
    if (!frame)
        return;
    m_frames.push_back(std::move(frame));
    m_indices.push_back(index);
}

std::unique_ptr<CUndoEvent> CUndoFrameRemove::Apply()
{
    auto inverse = MakeInverse<CUndoFrameAdd>(kUndoFrameAdd);
    // Tested before any frame is handed to the document, so on this return they all stay with the
    // event.
    if (!inverse || !m_pDocument)
        return nullptr;
    int last = -1;
    // Runs against the order of removal: frames taken out as 3, then 2 go back as 2, then 3, so
    // each finds the list as it was when it left.
    for (int i = int(m_frames.size()) - 1; i >= 0; --i) {
        CFrame* frame = m_pDocument->InsertFrame(m_indices[size_t(i)], std::move(m_frames[size_t(i)]));
        if (!frame)
            continue;
        // The document is asked for the place actually given, which is what the inverse must
        // remove. The value left after the loop belongs to the last frame put back, which becomes
        // current; it stays -1 if there was none.
        last = m_pDocument->GetFrameIndex(frame);
        inverse->RecordIndex(last);
    }
    m_frames.clear();
    m_indices.clear();
    m_pDocument->BeginUndoGroup();
    m_pDocument->UpdateAllViewsAndItems(kHintOperationDone);
    if (CFrame* frame = m_pDocument->GetFrame(last))
        m_pDocument->SetCurrentFrame(frame);
    m_pDocument->UpdateAllViewsAndItems(kHintPixels);
    m_pDocument->EndUndoGroup();
    return inverse;
}

int64_t CUndoFrameRemove::GetSize() const
{
    int64_t size = 44 + 4 * int(m_indices.size());
    for (const auto& frame : m_frames)
        size += int64_t(frame->GetMemorySize());
    return size;
}

void CUndoFrameRemove::Serialize(CArchive& ar)
{
    CUndoEvent::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int(m_frames.size());
        for (size_t i = 0; i < m_frames.size(); ++i) {
            WriteFrame(ar, m_frames[i].get());
            ar << m_indices[i];
        }
    } else {
        const int count = ReadCount(ar, 5);
        m_frames.clear();
        m_indices.clear();
        for (int i = 0; i < count; ++i) {
            auto frame = ReadFrame(ar);
            int index = 0;
            ar >> index;
            // The list must not hold null, so a frame marked as absent ends the load.
            if (!frame)
                ar.ThrowException(CArchiveException::genericException);
            m_frames.push_back(std::move(frame));
            m_indices.push_back(index);
        }
    }
}

// --- 13: frame moved.

std::unique_ptr<CUndoEvent> CUndoFrameMove::Apply()
{
    auto inverse = MakeInverse<CUndoFrameMove>(kUndoFrameMove);
    // Old and new change places for the way back. This comes ahead of the document test, so the
    // inverse has its positions even when nothing is moved.
    if (inverse)
        inverse->Set(m_nNew, m_nOld);
    if (!m_pDocument)
        return inverse;
    m_pDocument->BeginUndoGroup();
    if (CFrame* frame = m_pDocument->GetFrame(m_nNew)) {
        // Asked while the frame is still in the list, since taking it out may change which frame
        // is current.
        const bool wasCurrent = frame == m_pDocument->GetCurrentFrame();
        // The old index counts in the list without the frame. If B of A B C D was moved to the
        // end, old is 1 and new is 3: taking B out of A C D B and inserting it at 1 gives A B C D.
        CFrame* back = m_pDocument->InsertFrame(m_nOld, m_pDocument->RemoveFrame(frame));
        if (wasCurrent && back)
            m_pDocument->SetCurrentFrame(back);
    }
    m_pDocument->UpdateAllViewsAndItems(kHintOperationDone);
    m_pDocument->UpdateAllViewsAndItems(kHintPixels);
    m_pDocument->EndUndoGroup();
    return inverse;
}

void CUndoFrameMove::Serialize(CArchive& ar)
{
    CUndoEvent::Serialize(ar);
    if (ar.IsStoring())
        ar << m_nOld << m_nNew;
    else
        ar >> m_nOld >> m_nNew;
}

// --- 14: frame changed.

CUndoFrameChange::~CUndoFrameChange() = default;

void CUndoFrameChange::Record(const CFrame* frame)
{
    if (!m_pDocument || !frame)
        return;
    m_nIndex = m_pDocument->GetFrameIndex(frame);
    m_pFrame = frame->Duplicate();
    // Copied by hand, so the record has the right disposal whatever Duplicate does with it.
    m_pFrame->SetDisposal(frame->GetDisposal());
}

std::unique_ptr<CUndoEvent> CUndoFrameChange::Apply()
{
    auto inverse = MakeInverse<CUndoFrameChange>(kUndoFrameChange);
    CFrame* frame = m_pDocument ? m_pDocument->GetFrame(m_nIndex) : nullptr;
    if (!frame || !m_pFrame)
        return inverse;
    // The present contents must be saved before Copy overwrites them. Once the stored frame is
    // reset below, applying this event again stops at the test above.
    if (inverse)
        inverse->Record(frame);
    m_pDocument->BeginUndoGroup();
    frame->Copy(*m_pFrame);
    m_pFrame.reset();
    const int current = std::min(m_pDocument->GetCurrentFrameIndex(), m_pDocument->GetFrameCount() - 1);
    if (CFrame* now = m_pDocument->GetFrame(current))
        m_pDocument->SetCurrentFrame(now);
    m_pDocument->UpdateAllViewsAndItems(kHintOperationDone);
    m_pDocument->UpdateAllViewsAndItems(kHintPixels);
    m_pDocument->EndUndoGroup();
    return inverse;
}

int64_t CUndoFrameChange::GetSize() const
{
    return 20 + (m_pFrame ? int64_t(m_pFrame->GetMemorySize()) : 0);
}

void CUndoFrameChange::Serialize(CArchive& ar)
{
    CUndoEvent::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_nIndex;
        WriteFrame(ar, m_pFrame.get());
    } else {
        ar >> m_nIndex;
        m_pFrame = ReadFrame(ar);
    }
}

// --- 16: flip.

CUndoFlip::~CUndoFlip() = default;

void CUndoFlip::Record(bool vertical, bool allLayers, bool selectionOnly)
{
    if (!m_pDocument)
        return;
    const CSelection* selection = m_pDocument->GetSelection();
    // An empty selection is stored as none, and Apply clears the document's selection in that
    // case.
    if (selection && !selection->IsEmpty())
        m_pSelection = std::make_unique<CSelection>(*selection);
    // Pixels are kept only for a flip limited to the selection, since the other kind is undone by
    // flipping again. With allLayers false and layer 2 of 5 current, the single clone is that of
    // layer 2.
    if (selectionOnly) {
        const int current = m_pDocument->GetCurrentLayerIndex();
        for (int i = 0; i < m_pDocument->GetLayerCount(); ++i)
            if (allLayers || i == current)
                m_clones.push_back({i, CloneLayer(*m_pDocument->GetLayer(i))});
    }
    m_bVertical = vertical;
    m_bAllLayers = allLayers;
    m_bSelectionOnly = selectionOnly;
    m_nCurrent = m_pDocument->GetCurrentLayerIndex();
    m_bRecorded = true;
}

std::unique_ptr<CUndoEvent> CUndoFlip::Apply()
{
    auto inverse = MakeInverse<CUndoFlip>(kUndoFlip);
    if (!m_pDocument || !m_bRecorded)
        return inverse;
    // The layer that was current at the time of the flip is selected first, because Record below
    // reads the current index and, without m_bAllLayers, clones that layer alone for the inverse.
    if (m_nCurrent >= 0 && m_nCurrent < m_pDocument->GetLayerCount())
        m_pDocument->SelectLayer(m_nCurrent);
    if (inverse)
        inverse->Record(m_bVertical, m_bAllLayers, m_bSelectionOnly);
    if (m_bSelectionOnly) {
        for (Entry& entry : m_clones)
            if (CLayer* layer = LayerAt(m_pDocument, entry.index))
                layer->Copy(*entry.clone);
        m_clones.clear();
    } else {
        // A flip is its own inverse.
        FlipDocument(*m_pDocument, m_bVertical, m_bAllLayers, false);
    }
    m_pDocument->UpdateAllViewsAndItems(kHintPixels);
    m_pDocument->UpdateAllViewsAndItems(kHintOutlineChanging);
    // The selection is set from the recorded copy after the pixels are done, so the result does
    // not depend on what the flip did to it.
    if (CSelection* selection = m_pDocument->GetSelection()) {
        if (m_pSelection)
            selection->Assign(*m_pSelection);
        else
            selection->Clear();
    }
    m_pSelection.reset();
    m_pDocument->UpdateAllViewsAndItems(kHintOutlineChanged);
    return inverse;
}

int64_t CUndoFlip::GetSize() const
{
    // Three cloned layers count 56 + 12 * 3 = 92, plus the memory of the clones and of the
    // selection.
    int64_t size = 56 + 12 * int(m_clones.size());
    for (const Entry& entry : m_clones)
        size += int64_t(entry.clone->GetMemorySize());
    return size + (m_pSelection ? int64_t(m_pSelection->GetMemorySize()) : 0);
}

void CUndoFlip::Serialize(CArchive& ar)
{
    CUndoEvent::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kVersion << int(m_clones.size());
        for (const Entry& entry : m_clones) {
            ar << entry.index;
            WriteLayer(ar, entry.clone.get());
        }
        WriteSelection(ar, m_pSelection.get());
        ar << WORD(m_bVertical) << WORD(m_bRecorded) << WORD(m_bAllLayers) << WORD(m_bSelectionOnly) << m_nCurrent;
    } else {
        SkipVersion(ar);
        const int count = ReadCount(ar, 10);
        m_clones.clear();
        for (int i = 0; i < count; ++i) {
            Entry entry{};
            ar >> entry.index;
            entry.clone = ReadLayer(ar);
            // Apply and GetSize use the clone without a test, so a null one may not enter the
            // list.
            if (!entry.clone)
                ar.ThrowException(CArchiveException::genericException);
            m_clones.push_back(std::move(entry));
        }
        m_pSelection = ReadSelection(ar);
        // The four flags are stored as words, in an order that differs from the arguments of
        // Record; on loading, a value other than zero counts as true.
        WORD vertical = 0, recorded = 0, all = 0, only = 0;
        ar >> vertical >> recorded >> all >> only >> m_nCurrent;
        m_bVertical = vertical != 0;
        m_bRecorded = recorded != 0;
        m_bAllLayers = all != 0;
        m_bSelectionOnly = only != 0;
    }
}

// --- 17: deformation.

CUndoDeform::~CUndoDeform() = default;

void CUndoDeform::Record(const CLayer* layer, const CSelection* selection)
{
    if (!m_pDocument || !layer)
        return;
    m_nIndex = m_pDocument->GetLayerIndex(layer);
    // A whole clone keeps a text layer's deformer, position and mask too.
    m_pClone = CloneLayer(*layer);
    // Without a selection m_pSelection is not set, and Apply then leaves the document's selection
    // as it is, where the flip event would clear it.
    if (selection)
        m_pSelection = std::make_unique<CSelection>(*selection);
}

std::unique_ptr<CUndoEvent> CUndoDeform::Apply()
{
    auto inverse = MakeInverse<CUndoDeform>(kUndoDeform);
    CLayer* layer = LayerAt(m_pDocument, m_nIndex);
    if (!layer || !m_pClone)
        return inverse;
    // Layer and selection are saved together before either is overwritten, so the inverse brings
    // back a pair that belongs together.
    if (inverse)
        inverse->Record(layer, m_pDocument->GetSelection());
    m_pDocument->UpdateAllViewsAndItems(kHintOutlineChanging);
    layer->Copy(*m_pClone);
    if (m_pSelection && m_pDocument->GetSelection())
        m_pDocument->GetSelection()->Assign(*m_pSelection);
    m_pClone.reset();
    m_pSelection.reset();
    CDocumentLayer hint(layer->GetId());
    m_pDocument->UpdateAllViewsAndItems(kHintOutlineChanged);
    m_pDocument->UpdateAllViewsAndItems(kHintPixels);
    m_pDocument->UpdateAllViewsAndItems(kHintOperationDone, &hint);
    return inverse;
}

int64_t CUndoDeform::GetSize() const
{
    return int64_t(44) + (m_pClone ? int64_t(m_pClone->GetMemorySize()) : 0) +
           (m_pSelection ? int64_t(m_pSelection->GetMemorySize()) : 0);
}

void CUndoDeform::Serialize(CArchive& ar)
{
    CUndoEvent::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kVersion << m_nIndex;
        WriteLayer(ar, m_pClone.get());
        WriteSelection(ar, m_pSelection.get());
    } else {
        SkipVersion(ar);
        ar >> m_nIndex;
        m_pClone = ReadLayer(ar);
        m_pSelection = ReadSelection(ar);
    }
}

// --- 18: slices.

CUndoImageSlice::CUndoImageSlice(CCrestollDoc* document) : CUndoEvent(document)
{
    if (!document)
        return;
    const CSlices* horizontal = document->GetHorizontalSlices();
    const CSlices* vertical = document->GetVerticalSlices();
    for (int i = 0; horizontal && i < horizontal->GetSize(); ++i)
        m_horizontal.push_back(horizontal->GetAt(i));
    for (int i = 0; vertical && i < vertical->GetSize(); ++i)
        m_vertical.push_back(vertical->GetAt(i));
    const CImageSliceMatrix* matrix = document->GetSliceMatrix();
    if (!matrix)
        return;
    m_nRows = int(matrix->GetSize());
    // The first row sets the column count of the whole grid. Shorter rows are filled up with empty
    // cells and longer ones are cut, so m_cells holds m_nRows * m_nColumns entries, row after row.
    m_nColumns = m_nRows > 0 ? int(matrix->GetAt(0)->GetSize()) : 0;
    for (int r = 0; r < m_nRows; ++r)
        for (int c = 0; c < m_nColumns; ++c) {
            const CImageSliceArray* row = matrix->GetAt(r);
            const CImageSlice* cell = c < row->GetSize() ? row->GetAt(c) : nullptr;
            m_cells.push_back(cell ? Cell{cell->m_strLink, cell->m_strAltText} : Cell{});
        }
}

std::unique_ptr<CUndoEvent> CUndoImageSlice::Apply()
{
    auto inverse = MakeInverse<CUndoImageSlice>(kUndoImageSlice);
    if (!m_pDocument)
        return inverse;
    CSlices* horizontal = m_pDocument->GetHorizontalSlices();
    CSlices* vertical = m_pDocument->GetVerticalSlices();
    CImageSliceMatrix* matrix = m_pDocument->GetSliceMatrix();
    // Guides and cells describe one grid, so they are replaced together or not at all. The update
    // below is sent in both cases.
    if (horizontal && vertical && matrix) {
        horizontal->RemoveAll();
        vertical->RemoveAll();
        for (int position : m_horizontal)
            horizontal->Add(LONG(position));
        for (int position : m_vertical)
            vertical->Add(LONG(position));
        // The grid is rebuilt to the recorded shape, one row per horizontal
        // band and one cell per vertical band.
        matrix->DeleteRange(0, int(matrix->GetSize()));
        for (int r = 0; r < m_nRows; ++r) {
            auto row = std::make_unique<CImageSliceArray>(m_nColumns);
            for (int c = 0; c < m_nColumns; ++c) {
                // With 3 columns, row 1 and column 2 lead to cell 1 * 3 + 2 = 5.
                const Cell& cell = m_cells[size_t(r * m_nColumns + c)];
                row->GetAt(c)->m_strLink = cell.link;
                row->GetAt(c)->m_strAltText = cell.altText;
            }
            // The matrix gets the row once it is complete; until then the row frees itself if
            // something throws.
            matrix->Add(row.release());
        }
    }
    m_pDocument->BeginUndoGroup();
    CDocumentRect hint(EnlargedCanvas(m_pDocument));
    m_pDocument->UpdateAllViewsAndItems(kHintRect, &hint);
    m_pDocument->EndUndoGroup();
    return inverse;
}

int64_t CUndoImageSlice::GetSize() const
{
    // Two horizontal and three vertical positions count 24 + 4 * 5 + 4 = 48; a cell with a link of
    // 12 characters and no text adds 22.
    int64_t size = 24 + 4 * int(m_horizontal.size() + m_vertical.size()) + 4;
    for (const Cell& cell : m_cells)
        size += cell.link.GetLength() + cell.altText.GetLength() + 10;
    return size;
}

void CUndoImageSlice::Serialize(CArchive& ar)
{
    CUndoEvent::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kVersion;
        WriteInts(ar, m_horizontal);
        WriteInts(ar, m_vertical);
        ar << m_nRows << m_nColumns;
        for (const Cell& cell : m_cells)
            ar << cell.link << cell.altText;
    } else {
        SkipVersion(ar);
        ReadInts(ar, m_horizontal);
        ReadInts(ar, m_vertical);
        ar >> m_nRows >> m_nColumns;
        // No cell count is stored, so the product serves as one. It is worked out in 64 bits
        // because 70000 by 70000 would overflow an int. The limit lets 4096 by 4096 through, but
        // not one row more.
        if (m_nRows < 0 || m_nColumns < 0 || (long long)m_nRows * m_nColumns > 0x1000000)
            ar.ThrowException(CArchiveException::genericException);
        ar.EnsureAvailable(ULONGLONG(m_nRows) * ULONGLONG(m_nColumns), 2);
        m_cells.assign(size_t(m_nRows) * size_t(m_nColumns), Cell{});
        for (Cell& cell : m_cells)
            ar >> cell.link >> cell.altText;
    }
}

// --- 19: image maps.

CUndoImageMap::CUndoImageMap(CCrestollDoc* document) : CUndoEvent(document)
{
    if (!document)
        return;
    for (int i = 0; i < document->GetImageMapCount(); ++i) {
        const CImageMap* map = document->GetImageMap(i);
        // Each map is copied, not shared, so the recorded ones outlive the deletion of the
        // document's maps in Apply.
        auto copy = std::make_unique<CImageMap>(map->GetShape());
        copy->Copy(*map);
        m_maps.push_back(std::move(copy));
    }
}

CUndoImageMap::~CUndoImageMap() = default;

std::unique_ptr<CUndoEvent> CUndoImageMap::Apply()
{
    auto inverse = MakeInverse<CUndoImageMap>(kUndoImageMap);
    if (!m_pDocument)
        return inverse;
    // Runs from the end, so a deletion does not shift the indices still to come.
    for (int i = m_pDocument->GetImageMapCount() - 1; i >= 0; --i)
        m_pDocument->DeleteImageMap(m_pDocument->GetImageMap(i));
    // The document gets copies in the recorded order and the event keeps its own maps, so unlike
    // the text event this one is not used up.
    for (const auto& map : m_maps) {
        auto copy = std::make_unique<CImageMap>(map->GetShape());
        copy->Copy(*map);
        m_pDocument->AddImageMap(std::move(copy));
    }
    m_pDocument->BeginUndoGroup();
    CDocumentRect hint(EnlargedCanvas(m_pDocument));
    m_pDocument->UpdateAllViewsAndItems(kHintRect, &hint);
    m_pDocument->EndUndoGroup();
    return inverse;
}

int64_t CUndoImageMap::GetSize() const
{
    int64_t size = 4;
    for (const auto& map : m_maps)
        size += int64_t(map->GetMemorySize());
    return size;
}

void CUndoImageMap::Serialize(CArchive& ar)
{
    CUndoEvent::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kVersion << int(m_maps.size());
        for (const auto& map : m_maps)
            ar.WriteObject(map.get());
    } else {
        SkipVersion(ar);
        const int count = ReadCount(ar, 2);
        m_maps.clear();
        for (int i = 0; i < count; ++i) {
            auto map = ReadOwnedObject<CImageMap>(ar);
            // Apply, GetSize and the storing branch rely on each entry being a map, so a null one
            // ends the load.
            if (!map)
                ar.ThrowException(CArchiveException::genericException);
            m_maps.push_back(std::move(map));
        }
    }
}

// --- 20: text.

CUndoTextEdit::~CUndoTextEdit() = default;

void CUndoTextEdit::Record(const CLayer* textLayer)
{
    if (!m_pDocument || !textLayer)
        return;
    m_nIndex = m_pDocument->GetLayerIndex(textLayer);
    // The whole layer is cloned, not just its text, so Apply can restore it with a single Copy.
    m_pClone = CloneLayer(*textLayer);
}

std::unique_ptr<CUndoEvent> CUndoTextEdit::Apply()
{
    auto inverse = MakeInverse<CUndoTextEdit>(kUndoTextEdit);
    CLayer* layer = LayerAt(m_pDocument, m_nIndex);
    if (!layer || !m_pClone)
        return inverse;
    // Saved ahead of Copy, which overwrites the layer. The clone is dropped after use, so a second
    // Apply would return early with an unfilled inverse.
    if (inverse)
        inverse->Record(layer);
    layer->Copy(*m_pClone);
    m_pClone.reset();
    m_pDocument->UpdateAllViewsAndItems(kHintPixels);
    return inverse;
}

int64_t CUndoTextEdit::GetSize() const
{
    return 92 + (m_pClone ? int64_t(m_pClone->GetMemorySize()) : 0);
}

void CUndoTextEdit::Serialize(CArchive& ar)
{
    CUndoEvent::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kVersion << m_nIndex;
        WriteLayer(ar, m_pClone.get());
    } else {
        SkipVersion(ar);
        ar >> m_nIndex;
        m_pClone = ReadLayer(ar);
    }
}

// --- 21: canvas format.

CUndoFormatChange::CUndoFormatChange(CCrestollDoc* document) : CUndoEvent(document)
{
    if (document) {
        // Three numbers are all that is kept; layer contents changed along with the format are not
        // restored by this event.
        m_nWidth = document->GetWidth();
        m_nHeight = document->GetHeight();
        m_nResolution = document->GetResolution();
    }
}

std::unique_ptr<CUndoEvent> CUndoFormatChange::Apply()
{
    auto inverse = MakeInverse<CUndoFormatChange>(kUndoFormatChange);
    if (!m_pDocument)
        return inverse;
    m_pDocument->SetSize(m_nWidth, m_nHeight);
    m_pDocument->SetResolution(m_nResolution);
    // Sent once both size and resolution are set, so that views do not react to a format that is
    // only half restored.
    m_pDocument->UpdateAllViewsAndItems(kHintImageSize);
    return inverse;
}

void CUndoFormatChange::Serialize(CArchive& ar)
{
    CUndoEvent::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kVersion << m_nWidth << m_nHeight << m_nResolution;
    } else {
        SkipVersion(ar);
        ar >> m_nWidth >> m_nHeight >> m_nResolution;
    }
}
