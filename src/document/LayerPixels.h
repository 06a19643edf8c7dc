// Pixel loops of the layer operations that the raster engine has no kernel
// for. Surfaces are the layer's own: 32-bit pixels B, G, R, A; masks 8-bit.
#pragma once

#include <cstdint>

#include "platform/framework/Rect.h"
#include "platform/framework/WinTypes.h"
#include "raster/RasterSurface.h"

namespace LayerPixels {

RasterRect ToRaster(const CRect& rect);
CRect FromRaster(const RasterRect& rect);

// Copies a width x height block from (sx, sy) of src to (dx, dy) of dst
// (same depth), clipped to both surfaces on every side.
void CopyClipped(RasterSurface* dst, int dx, int dy, const RasterSurface* src, int sx, int sy, int width,
                 int height);
// True when any alpha byte of a 32-bit surface is not 0.
bool AnyAlpha(const RasterSurface& surface);
// Pixels whose B, G, R match the colour (0x00BBGGRR) get alpha 0, all
// others 255.
void MakeColourTransparent(RasterSurface& surface, COLORREF colour);
// Checkerboard of cell-sized squares aligned to (originX, originY) + pixel.
void FillChecker(RasterSurface& surface, int originX, int originY, COLORREF colour1, COLORREF colour2, int cell);
// alpha = (mask * alpha + 127) / 255 over the whole surface.
void MultiplyAlphaByMask(RasterSurface& image, const RasterSurface& mask);

}  // namespace LayerPixels
