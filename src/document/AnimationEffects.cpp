/*
 * Builds a run of frames between two effect states, and can flatten a frame into one layer. For
 * each step GenerateEffectFrames takes a position from AnimationEffectPosition, interpolates the
 * start and end effects there, overwrites or inserts a frame, and lets the resulting effect write
 * the frame's entry for the shown layer. When the effect changes pixels, the step gets its own
 * processed copy of the current layer. Afterwards the source layer may be enlarged and its entries
 * shifted to match. All these changes lie between BeginUndoGroup and EndUndoGroup.
 */
#include "document/AnimationEffects.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "document/CrestollDoc.h"
#include "document/Frame.h"
#include "document/Layer.h"
#include "document/UndoEvents.h"
#include "document/UndoFactory.h"
#include "document/UpdateHints.h"
#include "effects/core/ImageFilter.h"
#include "platform/framework/MessageBox.h"
#include "raster/LockedLTB.h"

namespace {

constexpr const char* kUndoName = "Undo Animation Effect";

template <class T>
std::unique_ptr<T> NewEvent(CCrestollDoc* document, int kind)
{
    // The factory returns the base type. An event of another type than T is destroyed here and the
    // caller gets null, so callers test the result before they call Record.
    std::unique_ptr<CUndoEvent> event = GetUndoFactory().CreateUndoEvent(document, kind);
    if (auto* typed = dynamic_cast<T*>(event.get())) {
        event.release();
        return std::unique_ptr<T>(typed);
    }
    return nullptr;
}

}  // namespace

float AnimationEffectPosition(int r, int count, bool pingPong)
{
    const int m = count - 1;
    if (m <= 0)
        return 0.0f;
    if (!pingPong)
        return float(r) * 100.0f / float(m);
    float t = 2.0f * float(r) * 100.0f / float(m);
    // The second half mirrors the first: 5 frames give 0, 50, 100, 50, 0. With an even count no
    // frame falls on the end: 4 frames give 0, 66.7, 66.7, 0.
    if (r > m / 2)
        t = 200.0f - t;
    return t;
}

std::unique_ptr<CLayer> RenderFrameFromEntries(CCrestollDoc* document, const CFrame* frame)
{
    if (!document || !frame)
        return nullptr;
    auto result = std::make_unique<CLayer>();
    if (!result->CreateBitmap(document->GetWidth(), document->GetHeight(), false))
        return nullptr;
    for (int i = 0; i < document->GetLayerCount(); ++i) {
        CLayer* layer = document->GetLayer(i);
        const int index = frame->GetLayerIndex(layer->GetId());
        if (index < 0 || !frame->GetEntry(index)->included)
            continue;
        const CFrameEntry* entry = frame->GetEntry(index);
        const CPoint position = layer->GetPosition();
        const int opacity = layer->GetOpacity();
        // Composite is given only the layer, so the frame's placement is set on the layer itself
        // for the call and put back right after it.
        layer->SetPosition(CPoint(entry->x, entry->y));
        layer->SetOpacity(entry->opacity);
        result->Composite(layer, false);
        layer->SetPosition(position);
        layer->SetOpacity(opacity);
    }
    result->GetImage()->ClearAlphaThroughMask(nullptr, 255);
    return result;
}

bool CAnimationEffectRenderer::GenerateEffectFrames()
{
    CCrestollDoc* doc = m_pDocument;
    // Positions divide by the count less one: a run needs two ends.
    if (m_nFrames < kMinFrames) {
        AfxMessageBox(CString("The number of frames must be at least 2."), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!doc || !m_pStartEffect || !m_pEndEffect || !doc->GetCurrentLayer() || !doc->GetCurrentFrame())
        return false;

    CLayer* source = doc->GetCurrentLayer();
    CFrame* first = doc->GetCurrentFrame();
    const int sourceId = source->GetId();
    const int layerIndex = doc->GetCurrentLayerIndex();
    // Holds each frame once; a second entry would shift its positions twice at the end.
    std::vector<CFrame*> touched{first};
    // Taken before the loop, which may overwrite the current frame, so inserted frames copy its
    // state from before the run.
    const std::unique_ptr<CFrame> templ = first->Duplicate();
    const bool modifiesPixels = m_pStartEffect->ModifiesPixels();

    // No return may be added between here and EndUndoGroup, or the group would stay open.
    doc->BeginUndoGroup();
    for (int i = m_nStartIndex; i < m_nStartIndex + m_nFrames; ++i) {
        const int r = i - m_nStartIndex;
        const float t = AnimationEffectPosition(r, m_nFrames, m_bPingPong);

        std::unique_ptr<CUndoFrameChange> change;
        std::unique_ptr<CUndoFrameAdd> added;
        std::unique_ptr<CUndoAddLayer> addedLayer;
        CFrame* target = nullptr;
        // Overwriting past the last frame turns into inserting: from index 2 with 3 frames in a
        // document of 4, frames 2 and 3 are overwritten and one is added at 4. When creating, the
        // new frames go in after the start index, at 3, 4 and 5.
        if (!m_bCreateNewFrames && i >= 0 && i < doc->GetFrameCount()) {
            target = doc->GetFrame(i);
            // Overwritten frames show the source too: they must follow
            // when it grows below.
            if (std::find(touched.begin(), touched.end(), target) == touched.end())
                touched.push_back(target);
            // Recorded before the entries below change, so that Undo has the old ones.
            if ((change = NewEvent<CUndoFrameChange>(doc, kUndoFrameChange)))
                change->Record(target);
        } else {
            std::unique_ptr<CFrame> frame = templ->Duplicate();
            frame->SetDelay(m_nDelay);
            target = doc->InsertFrame(m_bCreateNewFrames ? i + 1 : i, std::move(frame));
            touched.push_back(target);
            if ((added = NewEvent<CUndoFrameAdd>(doc, kUndoFrameAdd)))
                added->Record(target);
        }

        std::unique_ptr<ImageFilter> effect = m_pStartEffect->Interpolate(m_pEndEffect, t);
        if (!effect)
            effect = m_pStartEffect->Clone();

        // Where and how strongly the source shows in this frame; a frame
        // without an entry for it shows it at the origin, fully opaque.
        const int sourceEntry = target->GetLayerIndex(sourceId);
        const CFrameEntry placement = sourceEntry >= 0 ? *target->GetEntry(sourceEntry) : CFrameEntry{sourceId, 0, 0, 100, false};

        CLayer* shown = source;
        if (modifiesPixels && effect) {
            effect->SetTarget(doc, source);
            std::unique_ptr<CLayer> clone = CloneLayer(*source);
            if (clone) {
                effect->Process(0, 0, clone->GetWidth(), clone->GetHeight(), clone->GetImage());
                clone->RenderEffects();
                CString name;
                name.Format("%s %s '%s' [%i %s %i]", m_pStartEffect->GetName().GetString(), "of",
                            source->GetName().GetString(), r + 1, "of", m_nFrames);
                clone->SetName(name);
                clone->SetPosition(CPoint(placement.x, placement.y));
                clone->SetOpacity(placement.opacity);
                shown = doc->InsertLayer(layerIndex, std::move(clone));
                if ((addedLayer = NewEvent<CUndoAddLayer>(doc, kUndoAddLayer)))
                    addedLayer->Record(shown);
                // The copy takes the source's place in this frame; with both included the
                // unprocessed layer would be composited too.
                target->ExcludeLayer(sourceId);
            }
        }
        if (!target->IncludesLayer(shown->GetId())) {
            const int entry = target->IncludeLayer(shown->GetId(), 0, 0, 100);
            if (shown != source) {
                CFrameEntry* e = target->GetEntry(entry);
                e->x = placement.x;
                e->y = placement.y;
                e->opacity = placement.opacity;
            }
        }
        // Comes after the placement is filled in, so what the effect writes to the entry has the
        // last word.
        if (effect)
            effect->WriteFrameEntry(target->GetEntry(target->GetLayerIndex(shown->GetId())));

        doc->AddUndoRecord(std::move(change), kUndoName);
        doc->AddUndoRecord(std::move(addedLayer), kUndoName);
        doc->AddUndoRecord(std::move(added), kUndoName);
    }

    // Grow the source so every position the run gives it stays covered.
    if (!source->IsTextLayer()) {
        int minX = 0, minY = 0, maxX = 0, maxY = 0;
        for (CFrame* frame : touched) {
            const int index = frame->GetLayerIndex(sourceId);
            if (index < 0 || !frame->GetEntry(index)->included)
                continue;
            const CFrameEntry* e = frame->GetEntry(index);
            minX = std::min(minX, e->x);
            minY = std::min(minY, e->y);
            maxX = std::max(maxX, e->x);
            maxY = std::max(maxY, e->y);
        }
        // minX is at most 0 and maxX at least 0, as both start there. With a canvas 100 wide and x
        // from -30 to 20 this gives 100 + 30 + 20 = 150.
        const int width = doc->GetWidth() - minX + maxX;
        const int height = doc->GetHeight() - minY + maxY;
        if (source->GetWidth() < width && source->GetHeight() < height) {
            // Recorded in the same step, so Undo gives the old size and
            // positions back.
            if (auto edit = NewEvent<CUndoEditLayer>(doc, kUndoEditLayer)) {
                edit->Record(source);
                doc->AddUndoRecord(std::move(edit), kUndoName);
            }
            if (source->Resize(CSize(width, height), false, maxX, maxY, 0, 0, 0xFFFFFF)) {
                for (CFrame* frame : touched) {
                    const int index = frame->GetLayerIndex(sourceId);
                    if (index < 0 || !frame->GetEntry(index)->included)
                        continue;
                    if (auto change = NewEvent<CUndoFrameChange>(doc, kUndoFrameChange)) {
                        change->Record(frame);
                        doc->AddUndoRecord(std::move(change), kUndoName);
                    }
                    // Balances the maxX given to Resize. In the example above x = 20 becomes 0 and
                    // -30 becomes -50, so a layer 150 wide reaches from 0 to 150 and from -50 to
                    // 100, over the whole canvas width both times.
                    frame->GetEntry(index)->x -= maxX;
                    frame->GetEntry(index)->y -= maxY;
                }
            }
        }
    }

    // A negative current index ends up as frame 0.
    const int current = std::min(doc->GetCurrentFrameIndex(), doc->GetFrameCount() - 1);
    doc->SetCurrentFrame(doc->GetFrame(std::max(current, 0)));
    doc->UpdateAllViewsAndItems(kHintOperationDone);
    doc->UpdateAllViewsAndItems(kHintPixels);
    doc->EndUndoGroup();
    return true;
}
