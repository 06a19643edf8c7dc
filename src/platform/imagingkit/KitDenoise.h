// Denoise: the kit's parameterless noise filter.
#pragma once

#include "platform/imagingkit/KitBitmap.h"

// Removes isolated dots: a channel value that is the strict minimum or
// maximum of its 3x3 neighbourhood becomes the neighbourhood's median, so
// single-pixel noise goes while edges and flat areas stay. 8, 24 and 32-bit
// bitmaps, colour channels only, inside the region when one is set.
int KitDenoise(KitBitmap& bitmap);
