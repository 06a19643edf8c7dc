// One animation frame as a picture: the layers the frame includes, each at
// the frame's position and opacity, over an opaque layer, with the pixels
// no layer covers left transparent. The document is left as it was.
#pragma once

#include <memory>

class CCrestollDoc;
class CFrame;
class CLayer;

// A new document-sized layer (the caller's), or null when it cannot be made.
std::unique_ptr<CLayer> RenderAnimationFrame(CCrestollDoc& doc, const CFrame& frame);
