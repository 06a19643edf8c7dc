// Flipping, rotating and resizing the picture or a layer, and the canvas.
#include "document/CrestollDoc.h"
#include "document/Layer.h"

void CCrestollDoc::Flip(bool, bool, bool) {}

void CCrestollDoc::Rotate(int, bool, bool, int) {}

void CCrestollDoc::ResizeImage(CSize, int) {}

void CCrestollDoc::ResizeCanvas(CSize, int) {}
