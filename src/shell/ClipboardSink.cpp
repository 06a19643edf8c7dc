/*
 * Carries pictures between the program and the Qt clipboard. A copy walks the offered formats
 * once, turns a packed DIB into a BMP file by adding a file header, and hands one QMimeData to the
 * clipboard. A paste ends in a packed DIB, either taken as it stands from the private format or
 * built from a decoded QImage. The functions that touch the clipboard for a paste only fetch its
 * QMimeData and pass it on.
 */
#include "shell/ClipboardSink.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>

#include <cstring>
#include <memory>
#include <new>

#include "document/CrestollSrvrItem.h"
#include "shell/CrestollApp.h"

namespace {

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

void PutLe32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

QByteArray ToByteArray(const std::vector<uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

}  // namespace

// Prepends the 14-byte BMP file header and computes where the pixels begin. A 40-byte header at 24
// bits with no colour table gives offset 14 + 40 = 54; at 8 bits with a zero colour count it gives
// 14 + 40 + 256 * 4 = 1078.
std::vector<uint8_t> BmpFileFromPackedDib(const std::vector<uint8_t>& dib)
{
    if (dib.size() < 40)
        return {};
    const uint64_t headerSize = Le32(dib.data());
    const int bits = dib[14] | dib[15] << 8;
    const uint32_t compression = Le32(dib.data() + 16);
    const uint64_t used = Le32(dib.data() + 32);
    uint64_t colours = used;
    if (bits <= 8 && used == 0)
        colours = uint64_t(1) << bits;
    uint64_t offset = 14 + headerSize + colours * 4;
    // With a 40-byte header the three 4-byte colour masks of this compression follow the header; a
    // longer header holds them itself.
    if (compression == 3 && headerSize == 40)
        offset += 12;
    // A file is at most 4 GB and the rows must follow what the header says.
    if (headerSize < 40 || offset > 14 + uint64_t(dib.size()) || 14 + uint64_t(dib.size()) > 0xFFFFFFFFu)
        return {};
    std::vector<uint8_t> file(14 + dib.size());
    file[0] = 'B';
    file[1] = 'M';
    PutLe32(file.data() + 2, uint32_t(file.size()));
    PutLe32(file.data() + 10, uint32_t(offset));
    std::memcpy(file.data() + 14, dib.data(), dib.size());
    return file;
}

std::vector<uint8_t> PackedDibFromImage(const QImage& source)
{
    if (source.isNull())
        return {};
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    const int width = image.width();
    const int height = image.height();
    const uint64_t rowBytes = uint64_t(width) * 4;
    std::vector<uint8_t> dib;
    try {
        dib.resize(size_t(40 + rowBytes * uint64_t(height)));
    } catch (const std::bad_alloc&) {
        return {};
    }
    uint8_t* h = dib.data();
    PutLe32(h, 40);
    PutLe32(h + 4, uint32_t(width));
    PutLe32(h + 8, uint32_t(-height));  // top-down
    h[12] = 1;
    h[14] = 32;
    PutLe32(h + 20, uint32_t(rowBytes * uint64_t(height)));
    for (int y = 0; y < height; ++y) {
        // Format_ARGB32 keeps B, G, R, A in memory on little-endian hosts.
        const uint8_t* src = image.constScanLine(y);
        uint8_t* dst = h + 40 + size_t(y) * rowBytes;
        for (int x = 0; x < width; ++x, src += 4, dst += 4) {
            const int a = src[3];
            // Composes on white with rounding: a channel of 200 at alpha 128 gives (25600 + 32385
            // + 127) / 255 = 227, and alpha 0 gives 255 whatever the colour.
            for (int c = 0; c < 3; ++c)
                dst[c] = a == 255 ? src[c] : uint8_t((src[c] * a + 255 * (255 - a) + 127) / 255);
            dst[3] = 255;
        }
    }
    return dib;
}

// A format that is empty, unknown or not convertible is skipped; if none is left the function
// returns false and the clipboard keeps its old contents.
bool PutFormatsOnClipboard(std::vector<ClipboardFormatData> formats)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    auto mime = std::make_unique<QMimeData>();
    bool any = false;
    for (ClipboardFormatData& data : formats) {
        if (data.bytes.empty())
            continue;
        if (data.format == GetSelectionClipboardFormat()) {
            mime->setData(QString::fromLatin1(SelectionClipboardFormat), ToByteArray(data.bytes));
            any = true;
        } else if (data.format == CF_DIB) {
            const std::vector<uint8_t> file = BmpFileFromPackedDib(data.bytes);
            if (file.empty())
                continue;
            const QByteArray bmp = ToByteArray(file);
            QImage image;
            // The BMP bytes are offered even when Qt cannot decode them; only the image flavour
            // depends on the decoding.
            if (image.loadFromData(bmp, "BMP"))
                mime->setImageData(image);
            mime->setData(QStringLiteral("image/bmp"), bmp);
            any = true;
        }
    }
    if (!any)
        return false;
    clipboard->setMimeData(mime.release());
    return true;
}

// Looks at the offered formats without decoding, so a true answer does not promise that
// ReadMimePicture succeeds.
bool MimeHasPicture(const QMimeData* mime)
{
    if (!mime)
        return false;
    if (mime->hasFormat(QString::fromLatin1(SelectionClipboardFormat)) || mime->hasImage())
        return true;
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    for (const QString& format : mime->formats())
        if (readable.contains(format.toLatin1()))
            return true;
    return false;
}

// Resets the result first, so a failed read leaves no earlier picture in it. Once the private
// format is present nothing else is tried: if its bytes are empty the read fails.
bool ReadMimePicture(const QMimeData* mime, ClipboardPicture& picture)
{
    picture = ClipboardPicture();
    if (!mime)
        return false;
    const QString privateFormat = QString::fromLatin1(SelectionClipboardFormat);
    if (mime->hasFormat(privateFormat)) {
        picture.dib = ClipboardBytes(mime->data(privateFormat));
        picture.fromPrivateFormat = true;
        return !picture.dib.empty();
    }
    QImage image;
    if (mime->hasImage())
        image = qvariant_cast<QImage>(mime->imageData());
    // Reached also when Qt announced an image but delivered a null one; the encoded formats are
    // then tried in the order offered until one decodes.
    if (image.isNull()) {
        const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
        for (const QString& format : mime->formats()) {
            if (!readable.contains(format.toLatin1()))
                continue;
            QByteArray bytes = mime->data(format);
            QBuffer buffer(&bytes);
            QImageReader reader(&buffer);
            if (reader.read(&image))
                break;
        }
    }
    picture.dib = ClipboardBytes(PackedDibFromImage(image));
    return !picture.dib.empty();
}

bool ClipboardHasPicture()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard && MimeHasPicture(clipboard->mimeData());
}

bool ReadClipboardPicture(ClipboardPicture& picture)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard && ReadMimePicture(clipboard->mimeData(), picture);
}
