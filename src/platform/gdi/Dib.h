// Reading device-independent bitmaps handed to a device context: the
// header, colour table and pixel rows are checked against the sizes the
// caller gives before any byte is read.
#pragma once

#include "platform/framework/WinTypes.h"

#include <QImage>

#include <cstddef>

struct GdiDibInfo {
    int width = 0;
    int height = 0;      // always positive
    bool bottomUp = true;
    int bitCount = 0;
    size_t stride = 0;   // bytes per row
};

// Checks the header (BITMAPINFOHEADER or a later, larger one) and its
// colour table within cbInfo bytes. Uncompressed 1, 4, 8, 16, 24 and 32
// bits, and bit fields for 16 and 32; DIB_RGB_COLORS only.
bool GdiReadDibInfo(const BITMAPINFO* pInfo, size_t cbInfo, UINT iUsage, GdiDibInfo& info);

// Decodes nRows rows, as they are stored (the first row in the buffer
// first), into 32-bit opaque pixels. False when the bits do not hold them.
bool GdiDecodeDibRows(const BITMAPINFO* pInfo, size_t cbInfo, UINT iUsage, const void* pBits, size_t cbBits,
                      int nRows, QImage& out);
