// The desktop clipboard behind the copy and paste commands. Copies go on it
// as one QMimeData: the private selection format (a packed DIB with alpha)
// under SelectionClipboardFormat, and the flattened DIB as "image/bmp" (a
// BMP file) plus Qt's image flavour, so that other programs get PNG.
// Pastes take the private format first, else any picture Qt can decode.
#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <utility>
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

// Bytes read from the clipboard. The private format's bytes are kept as
// the clipboard hands them over (shared, not copied: a photo's copy would
// cost more than reading it).
class ClipboardBytes {
public:
    ClipboardBytes() = default;
    explicit ClipboardBytes(QByteArray shared) : m_shared(std::move(shared)) {}
    explicit ClipboardBytes(std::vector<uint8_t> owned) : m_owned(std::move(owned)) {}

    const uint8_t* data() const
    {
        return m_owned.empty() ? reinterpret_cast<const uint8_t*>(m_shared.constData()) : m_owned.data();
    }
    size_t size() const { return m_owned.empty() ? size_t(m_shared.size()) : m_owned.size(); }
    bool empty() const { return size() == 0; }

private:
    QByteArray m_shared;
    std::vector<uint8_t> m_owned;
};

struct ClipboardPicture {
    ClipboardBytes dib;              // a packed DIB, as read (outside input)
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
