// Conversions the metafile players and the recorder share: packed DIBs in
// records to and from pixels, and the records' text encodings (Windows-1252
// in WMF, UTF-16 in EMF) to and from the program's UTF-8 strings.
#pragma once

#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <vector>

// The size of the header and colour table of the DIB at p (within avail
// bytes), or 0 when it is not a header the drawing layer reads.
size_t MetaDibInfoSize(const BYTE* p, size_t avail);
// Decodes the DIB at p (header, colours, rows within avail bytes) into a
// top-down 32-bit image; false when the bytes do not hold it.
bool MetaDibToImage(const BYTE* p, size_t avail, QImage& out);
// A packed DIB (40-byte header, 32 bits, bottom-up rows) of the image.
std::vector<BYTE> MetaImageToDib(const QImage& image);

// Windows-1252 bytes to UTF-8, with per-byte advances spread so that each
// character keeps its advance (dx may be null).
CString MetaAnsiToUtf8(const char* p, size_t n, const int16_t* dx, std::vector<int>* pDxOut);
CString MetaUtf16ToUtf8(const uint16_t* p, size_t n, const uint32_t* dx, std::vector<int>* pDxOut);
// UTF-8 to Windows-1252 (characters it lacks become '?') and UTF-16.
std::string MetaUtf8ToAnsi(const CString& str);
std::u16string MetaUtf8ToUtf16(const CString& str);
