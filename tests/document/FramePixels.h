// What an animation frame shows at a point of the canvas: the top-most
// layer the frame includes with a visible pixel there (decoded pages are
// opaque or clear).
#pragma once

#include "document/CrestollDoc.h"
#include "document/Frame.h"
#include "document/Layer.h"

inline uint32_t FramePixel(const CCrestollDoc& doc, int frame, CPoint point)
{
    const CFrame* shown = doc.GetFrame(frame);
    uint32_t pixel = 0;
    for (int i = 0; i < doc.GetLayerCount(); ++i) {
        const CLayer* layer = doc.GetLayer(i);
        if (!shown->IncludesLayer(layer->GetId()))
            continue;
        const uint32_t here = layer->GetPixel(point);
        if (here >> 24)
            pixel = here;
    }
    return pixel;
}
