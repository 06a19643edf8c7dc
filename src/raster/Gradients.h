// Colour gradient rasterisers: each paints one pattern over the whole clip
// rectangle of a 32-bit colour buffer, with control points in the buffer's
// pixel coordinates. Pixels are written as words with a zero top byte (see
// GradientPixelWord). Degenerate geometry leaves the buffer as it was.
#pragma once

#include <cstdint>

#include "raster/Affine2D.h"
#include "raster/GradientTables.h"
#include "raster/RasterSurface.h"

// B, G and R of every pixel of the whole surface (clip ignored); alpha kept.
void FillBufferSolid(RasterSurface* s, uint32_t colour);

void RasterizeLinear(RasterSurface* s, RasterPoint p0, RasterPoint p1, const GradientStops& stops);
// Centre p0, p1 a point on the circle.
void RasterizeRadial(RasterSurface* s, RasterPoint p0, RasterPoint p1, const GradientStops& stops);
// Centre p0, p1 and p2 the ends of the two half-axes.
void RasterizeEllipse(RasterSurface* s, RasterPoint p0, RasterPoint p1, RasterPoint p2, const GradientStops& stops);
// Centre p0, p1 on the axis: the first stop ahead, the last behind.
void RasterizeConical(RasterSurface* s, RasterPoint p0, RasterPoint p1, const GradientStops& stops);
// Last stop at the centre p0, first stop at the edge of the square through p1, p2.
void RasterizeSquare(RasterSurface* s, RasterPoint p0, RasterPoint p1, RasterPoint p2, const GradientStops& stops);
// Origin p0, first axis to p1, second axis to p2; with fewer than four
// colours white, white, white and black. tiled: mirrored tiles.
void RasterizeFourColour(RasterSurface* s, RasterPoint p0, RasterPoint p1, RasterPoint p2,
                         const uint32_t* colours, int32_t count, int32_t tiled);
// Fewer than three colours: red, green, blue.
void RasterizeThreeColour(RasterSurface* s, RasterPoint p0, RasterPoint p1, RasterPoint p2,
                          const uint32_t* colours, int32_t count, int32_t tiled);
