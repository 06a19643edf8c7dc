// An animation's frames as an animated file stores them: each frame only
// over the rectangle where it differs from the frame before, left in place
// or cleared as that needs, so that a few changed pixels on a large screen
// cost a few pixels, not the whole screen, a frame.
#pragma once

class CCrestollDoc;
struct KitBitmapList;

// Fills `list` with 32-bit frame pictures at their places on the canvas.
// `transparent`: the writer keeps pixels no layer covers transparent (else
// only leaving the previous frame in place is used). False when the frames
// are better written whole (each frame changes the whole canvas, or a change
// cannot be put in a rectangle of its own); the list is then left empty.
bool BuildFrameSaveList(CCrestollDoc& doc, bool transparent, KitBitmapList& list);
