/*
 * Draws one animation frame by compositing the document's layers, lowest index first, into a new
 * layer. Each included layer briefly takes the frame's position and opacity and then gets its own
 * back.
 */
#include "document/FrameRender.h"

#include "document/CrestollDoc.h"
#include "document/Frame.h"
#include "document/Layer.h"

std::unique_ptr<CLayer> RenderFramePicture(CCrestollDoc& doc, const CFrame& frame)
{
    auto picture = std::make_unique<CLayer>();
    if (!picture->CreateBitmap(doc.GetWidth(), doc.GetHeight(), true))
        return nullptr;
    // The loop follows the document's layers, not the frame's entries, because entries sit in the
    // order they were added, which need not be the stacking order.
    for (int i = 0; i < doc.GetLayerCount(); ++i) {
        CLayer* layer = doc.GetLayer(i);
        const int entryIndex = frame.GetLayerIndex(layer->GetId());
        if (entryIndex < 0)
            continue;
        const CFrameEntry* entry = frame.GetEntry(entryIndex);
        if (!entry->included)
            continue;
        // The frame's placement for this one composite; the layer keeps its own.
        const CPoint position = layer->GetPosition();
        const int opacity = layer->GetOpacity();
        layer->SetPosition(CPoint(entry->x, entry->y));
        layer->SetOpacity(entry->opacity);
        picture->Composite(layer, true);
        layer->SetPosition(position);
        layer->SetOpacity(opacity);
    }
    return picture;
}
