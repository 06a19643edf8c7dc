// Level rasterisers for transparencies: the gradient patterns painted as
// levels 0..255 into the clip rectangle of an 8-bit buffer, from a start
// level l0 to an end level l1 (both cut to 0..255).
#pragma once

#include <cstdint>

#include "raster/Affine2D.h"
#include "raster/RasterSurface.h"

// Every byte of the surface, row padding included.
void FillPlane8(RasterSurface* s, int32_t level);

void RasterizeLinear8(RasterSurface* s, RasterPoint p0, RasterPoint p1, int32_t l0, int32_t l1);
void RasterizeRadial8(RasterSurface* s, RasterPoint p0, RasterPoint p1, int32_t l0, int32_t l1);
void RasterizeEllipse8(RasterSurface* s, RasterPoint p0, RasterPoint p1, RasterPoint p2, int32_t l0, int32_t l1);
void RasterizeConical8(RasterSurface* s, RasterPoint p0, RasterPoint p1, int32_t l0, int32_t l1);
// l0 at the centre, l1 at the edge and beyond.
void RasterizeSquare8(RasterSurface* s, RasterPoint p0, RasterPoint p1, RasterPoint p2, int32_t l0, int32_t l1);
// Always in mirrored tiles. Row 0 runs from levels[0] to levels[3], row 255
// from levels[1] to levels[2].
void RasterizeFourLevel8(RasterSurface* s, RasterPoint p0, RasterPoint p1, RasterPoint p2, const uint8_t levels[4]);
// Always in mirrored tiles: (0, 0) levels[0], (255, 0) levels[1], (0, 255) levels[2].
void RasterizeThreeLevel8(RasterSurface* s, RasterPoint p0, RasterPoint p1, RasterPoint p2, const uint8_t levels[3]);
