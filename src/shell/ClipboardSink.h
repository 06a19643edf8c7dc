// The desktop clipboard behind the copy and paste commands. Copies go on it
// as one QMimeData: the private selection format (a packed DIB with alpha)
// under SelectionClipboardFormat, and the flattened DIB as "image/bmp" (a
// BMP file) plus Qt's image flavour, so that other programs get PNG.
// Pastes take the private format first, else any picture Qt can decode.
#pragma once

#include <cstdint>
#include <vector>

#include "document/OleServerItem.h"

class QImage;
class QMimeData;

// The sink the shell installs for COleServerItem::CopyToClipboard.
bool PutFormatsOnClipboard(std::vector<ClipboardFormatData> formats);

// A BMP file of a packed DIB; empty when the DIB's header is not usable.
std::vector<uint8_t> BmpFileFromPackedDib(const std::vector<uint8_t>& dib);
// A packed 32-bit top-down DIB of a picture, opaque: pixels with any
// transparency are first composed on white, so clear areas do not turn
// black. Empty for a null picture or when memory runs out.
std::vector<uint8_t> PackedDibFromImage(const QImage& image);

struct ClipboardPicture {
    std::vector<uint8_t> dib;        // a packed DIB, as read (outside input)
    bool fromPrivateFormat = false;  // keeps its alpha
};

// True when the data holds the private format or a picture.
bool MimeHasPicture(const QMimeData* mime);
// The picture of the data: the private format's bytes first, else the
// first image flavour Qt decodes. False when there is none.
bool ReadMimePicture(const QMimeData* mime, ClipboardPicture& picture);
// The same for the clipboard.
bool ClipboardHasPicture();
bool ReadClipboardPicture(ClipboardPicture& picture);
