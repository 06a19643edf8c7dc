// The imaging kit's whole-bitmap operations: resizing, rotating, flipping and
// the in-place image processing. Operations work on 8-bit (levels; a palette
// is not consulted), 24-bit and 32-bit bitmaps unless stated; they change the
// colour channels only (alpha stays) and only inside the bitmap's region when
// one is set. KIT_BAD_BITMAP answers other depths.
#pragma once

#include <cstdint>

#include "platform/imagingkit/KitBitmap.h"

// KitResize flags.
constexpr int KIT_RESIZE_NORMAL = 0;    // nearest neighbour
constexpr int KIT_RESIZE_RESAMPLE = 2;  // bilinear (nearest on palette depths)

// KitRotate flags (the low byte counts).
constexpr int KIT_ROTATE_RESIZE = 0x01;    // grow the bitmap so that nothing is cut off
constexpr int KIT_ROTATE_RESAMPLE = 0x02;  // bilinear sampling

// Spatial edge filters of KitSpatialFilter.
constexpr int KIT_FILTER_EDGE_ALL = 16;         // Laplacian, "Find All Edges"
constexpr int KIT_FILTER_EDGE_HORIZONTAL = 22;  // Sobel, "Find Horizontal Edges"
constexpr int KIT_FILTER_EDGE_VERTICAL = 23;    // Sobel, "Find Vertical Edges"

// KitBinaryFilter codes: minimum (erosion) or maximum (dilation) of a 3-pixel
// neighbourhood in the given direction.
constexpr int KIT_BINARY_ERODE_OMNI = 0;
constexpr int KIT_BINARY_ERODE_HORIZONTAL = 1;
constexpr int KIT_BINARY_ERODE_VERTICAL = 2;
constexpr int KIT_BINARY_ERODE_DIAGONAL = 3;
constexpr int KIT_BINARY_DILATE_OMNI = 4;
constexpr int KIT_BINARY_DILATE_HORIZONTAL = 5;
constexpr int KIT_BINARY_DILATE_VERTICAL = 6;
constexpr int KIT_BINARY_DILATE_DIAGONAL = 7;

// KitAddNoise channels.
constexpr int KIT_CHANNEL_ALL = 0;
constexpr int KIT_CHANNEL_RED = 1;
constexpr int KIT_CHANNEL_GREEN = 2;
constexpr int KIT_CHANNEL_BLUE = 3;

// Emboss directions: 0 north, then clockwise in steps of 45 degrees to 7 north-west.

// Geometry (any depth; the region is dropped).
int KitResize(KitBitmap& bitmap, int width, int height, int flags);
// angle in hundredths of a degree, positive clockwise; fill is a colour word
// (alpha from bits 24-31 on 32-bit bitmaps) or KIT_PALETTE_INDEX | index.
int KitRotate(KitBitmap& bitmap, int angle, int flags, uint32_t fill);
int KitFlip(KitBitmap& bitmap);     // upside down
int KitReverse(KitBitmap& bitmap);  // mirrored left to right

// Colour adjustments.
int KitChangeHue(KitBitmap& bitmap, int angle);            // degrees, -360..360
int KitChangeSaturation(KitBitmap& bitmap, int change);    // -1000..1000 (tenths of a percent)
int KitChangeIntensity(KitBitmap& bitmap, int change);     // -1000..1000: brightness
int KitChangeContrast(KitBitmap& bitmap, int change);      // -1000..1000
int KitHistogramEqualize(KitBitmap& bitmap);               // per channel
int KitIntensityStretch(KitBitmap& bitmap);                // darkest to 0, brightest to 255
int KitInvert(KitBitmap& bitmap);
int KitPosterize(KitBitmap& bitmap, int levels);           // 2..64 levels per channel
int KitSolarize(KitBitmap& bitmap, int threshold);         // values at or above it are inverted

// Neighbourhood filters (edges repeat the border pixels).
int KitSharpen(KitBitmap& bitmap, int amount);             // -1000..1000: unsharp mask over 3x3
int KitSpatialFilter(KitBitmap& bitmap, int code);
int KitAverage(KitBitmap& bitmap, int size);               // size x size box
int KitMedian(KitBitmap& bitmap, int size);                // size x size median
int KitMosaic(KitBitmap& bitmap, int tile);                // tiles from the top-left corner
int KitEmboss(KitBitmap& bitmap, int direction, int depth); // depth 0..1000, 100 = unit gain
int KitBinaryFilter(KitBitmap& bitmap, int code);
// Adds uniform noise in +-range*255/1000 from the process-wide generator.
int KitAddNoise(KitBitmap& bitmap, int range, int channel);
