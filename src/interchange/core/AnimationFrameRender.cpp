#include "interchange/core/AnimationFrameRender.h"

#include <vector>

#include "document/CrestollDoc.h"
#include "document/Frame.h"
#include "document/Layer.h"
#include "raster/LockedLTB.h"

std::unique_ptr<CLayer> RenderAnimationFrame(CCrestollDoc& doc, const CFrame& frame)
{
    const int width = doc.GetWidth(), height = doc.GetHeight();
    auto shown = std::make_unique<CLayer>();
    auto result = std::make_unique<CLayer>();
    if (!shown->CreateBitmap(width, height, true) || !result->CreateBitmap(width, height, false))
        return nullptr;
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
        shown->Composite(layer, true);
        layer->SetPosition(position);
        layer->SetOpacity(opacity);
    }
    result->Composite(shown.get(), true);
    // Where no layer covers the frame the picture stays transparent.
    LockedLTB* a = shown->GetImage();
    LockedLTB* b = result->GetImage();
    const int strideA = GetSurfaceStride(&a->surface), strideB = GetSurfaceStride(&b->surface);
    for (int y = 0; y < height; ++y) {
        const uint8_t* rowA = a->surface.pixels + size_t(y) * size_t(strideA);
        uint8_t* rowB = b->surface.pixels + size_t(y) * size_t(strideB);
        for (int x = 0; x < width; ++x)
            if (rowA[x * 4 + 3] == 0)
                rowB[x * 4 + 3] = 0;
    }
    return result;
}
