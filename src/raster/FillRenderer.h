// The buffers a drawing context fills an area through: a fill rendered
// into a 32-bit colour buffer, a transparency into an 8-bit level buffer,
// both the size of the area. The control points are mapped into buffer
// pixels by the matrix (the device matrix followed by the move to the
// buffer's origin) before the rasteriser runs.
#pragma once

#include "raster/Affine2D.h"
#include "raster/RasterSurface.h"

class WinRXFill;
class WinRXTrans;

class FillBuffer {
public:
    // A zeroed buffer with the fill rendered into it; no fill, or a type
    // the object's class does not match, leaves it zero.
    FillBuffer(const WinRXFill* fill, int width, int height, const Affine2D& matrix, int channelOrder);
    virtual ~FillBuffer();
    FillBuffer(const FillBuffer&) = delete;
    FillBuffer& operator=(const FillBuffer&) = delete;

    RasterSurface surface{};  // 32-bit; pixels null when it could not be made
};

class TransBuffer {
public:
    // A zeroed 8-bit buffer (channel order 1) with the transparency
    // rendered into it; no transparency leaves it zero.
    TransBuffer(const WinRXTrans* trans, int width, int height, const Affine2D& matrix);
    virtual ~TransBuffer();
    TransBuffer(const TransBuffer&) = delete;
    TransBuffer& operator=(const TransBuffer&) = delete;

    RasterSurface surface{};  // 8-bit; pixels null when it could not be made
};
