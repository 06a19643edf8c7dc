// Plasma fractals: a square grid filled by recursive midpoint displacement
// from the process-wide random generator (which they reseed with `seed`),
// then mapped like a texture through p0 (centre), p1 and p2.
#pragma once

#include <cstdint>

#include "raster/Affine2D.h"
#include "raster/GradientTables.h"
#include "raster/RasterSurface.h"

// Largest plasma grid edge; larger or smaller than 2 draws nothing.
constexpr int32_t kMaxPlasmaGrid = 4096;

// Colour buffer: the grid coloured through the stops.
void RasterizeFractal(RasterSurface* s, int32_t seed, int32_t roughness, RasterPoint p0, RasterPoint p1,
                      RasterPoint p2, const GradientStops& stops, int32_t mirrored, int32_t gridSize);
// Level buffer: grid values mapped onto l0..l1.
void RasterizeFractal8(RasterSurface* s, int32_t seed, int32_t roughness, RasterPoint p0, RasterPoint p1,
                       RasterPoint p2, int32_t l0, int32_t l1, int32_t mirrored, int32_t gridSize);

// The plasma grid itself (gridSize x gridSize bytes, row by row), built
// with the colour fill's corners; for tests and previews.
bool BuildPlasmaGrid(uint8_t* grid, int32_t gridSize, int32_t seed, int32_t roughness);
