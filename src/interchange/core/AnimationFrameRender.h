// One animation frame as a picture for the animated export: the same
// picture a saved animation gets (RenderFramePicture), so that exporting and
// saving back write the same frames.
#pragma once

#include <memory>

class CCrestollDoc;
class CFrame;
class CLayer;

// A new document-sized layer (the caller's), or null when it cannot be made.
std::unique_ptr<CLayer> RenderAnimationFrame(CCrestollDoc& doc, const CFrame& frame);
