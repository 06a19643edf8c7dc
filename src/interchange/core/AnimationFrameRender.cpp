/*
 * Passes the frame to RenderFramePicture and hands its layer to the caller.
 */
#include "interchange/core/AnimationFrameRender.h"

#include "document/FrameRender.h"
#include "document/Layer.h"

std::unique_ptr<CLayer> RenderAnimationFrame(CCrestollDoc& doc, const CFrame& frame)
{
    return RenderFramePicture(doc, frame);
}
