// The work of the document's flip, rotate and resize operations without
// recording undo: the undo events that redo or undo them call these too.
#pragma once

#include "platform/framework/Point.h"

class CCrestollDoc;

void FlipDocument(CCrestollDoc& document, bool vertical, bool wholeImage, bool selectionOnly);
void RotateDocument(CCrestollDoc& document, int angle, bool wholeImage, bool selectionOnly, int quality);
void ResizeDocumentImage(CCrestollDoc& document, CSize size, int quality);
void ResizeDocumentCanvas(CCrestollDoc& document, CSize size, int anchor);

// The layer offset of a canvas change for an anchor 0..8 (any other value
// keeps the top-left corner).
CPoint CanvasAnchorOffset(CSize oldSize, CSize newSize, int anchor);
// Scale of an image resize along one axis: (new - 1) / (old - 1), or
// new / old for a 1-pixel axis.
double ResizeScale(int oldSize, int newSize);
