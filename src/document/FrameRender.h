// One animation frame as a picture, as an animated file stores it: the
// layers the frame includes (visible or not), each at the frame's position
// and opacity, composited into a transparent canvas-sized layer. Pixels no
// layer covers stay transparent and soft edges keep their alpha; the writer
// decides what its format can keep of them. The document is left as it was.
#pragma once

#include <memory>

class CCrestollDoc;
class CFrame;
class CLayer;

// A new canvas-sized layer (the caller's), or null when it cannot be made.
std::unique_ptr<CLayer> RenderFramePicture(CCrestollDoc& doc, const CFrame& frame);
