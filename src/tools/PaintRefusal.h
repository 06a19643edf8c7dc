// Whether the current layer can take paint from the fill, line, shape and
// gradient tools, as a drag mode: text layers (unless their mask is
// edited) and hidden layers refuse; the frame test applies to the tools
// that honour the current animation frame.
#pragma once

#include "document/CrestollDoc.h"
#include "document/Frame.h"
#include "document/Layer.h"

namespace PaintRefusal {

enum : int { kNone = 0, kText = 13, kHidden = 14 };
constexpr int kRefusedCursor = 332;

inline int ModeFor(CCrestollDoc* doc, bool frameTest)
{
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer)
        return kNone;
    if (layer->IsTextLayer() && !doc->IsEditingMask())
        return kText;
    if (!layer->IsVisible())
        return kHidden;
    if (frameTest && doc->IsAnimation()) {
        CFrame* frame = doc->GetCurrentFrame();
        if (frame && !frame->IncludesLayer(layer->GetId()))
            return kHidden;
    }
    return kNone;
}

inline bool IsRefused(int mode) { return mode == kText || mode == kHidden; }

}  // namespace PaintRefusal
