// Writers for the simple public formats that no codec library here writes:
// MacPaint, Microsoft Paint (version 1), GEM IMG (monochrome) and Photoshop
// (flat RGB, raw channels). With readers for the three that GraphicsMagick
// does not read, so that exported files open again.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/imagingkit/KitBitmap.h"

// Writes the bitmap in the kit format (KIT_FORMAT_MACPAINT, KIT_FORMAT_MSP,
// KIT_FORMAT_GEM_IMG or KIT_FORMAT_PSD) through a temp file renamed over the
// path. Monochrome formats take dark pixels (luma below 128) as black.
// KIT_SUCCESS or a kit error code.
int WritePictureFile(const char* pszPath, const KitBitmap& bitmap, int nFormat);
// True for the formats WritePictureFile writes.
bool IsOwnPictureWriterFormat(int nFormat);

// Reads a file of those formats into a 32-bit blue-first bitmap (alpha 255
// unless the file stores it). KIT_INVALID_FORMAT for damaged or other data.
int ReadPictureMemory(const uint8_t* data, size_t size, int nFormat, KitBitmap& bitmap);
int ReadPictureFile(const char* pszPath, int nFormat, KitBitmap& bitmap);
// True for the formats ReadPictureFile reads (MSP, GEM IMG, Photoshop).
bool IsOwnPictureReaderFormat(int nFormat);
