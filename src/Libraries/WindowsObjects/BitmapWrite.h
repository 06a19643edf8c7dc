// CBitmapWrite: the off-screen bitmap a picture records into, with a memory
// device context made over a new bitmap and released again.
#pragma once

#include "platform/gdi/GdiObjects.h"

class CDC;

class CBitmapWrite : public CBitmap {
public:
    CBitmapWrite() = default;
    ~CBitmapWrite() override { DeleteBitmap(); }

    void DeleteBitmap();
    // A memory DC over a new colour bitmap of at least 1 x 1 pixels
    // compatible with pRefDC (the screen when null); null on failure.
    CDC* CreateMemoryDC(int nWidth, int nHeight, CDC* pRefDC);
    // A memory DC over a new monochrome bitmap of at least 1 x 1 pixels.
    CDC* CreateMonoMemoryDC(int nWidth, int nHeight);
    // Deletes the memory DC; the bitmap stays.
    void ReleaseMemoryDC(CDC* pDC);
};
