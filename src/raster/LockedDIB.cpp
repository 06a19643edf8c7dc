// LockedDIB: packed DIBs made in memory, read from BMP files and resources,
// flipped and turned into separation plates.
#include "raster/LockedDIB.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>

#include "platform/imagingkit/KitBitmap.h"

// Keeps a whole DIB in one heap block owned by block_, while header, bitmapInfo, pixels and
// surface point into it or describe it. Create builds such a block from nothing; the two loaders
// read bytes and hand them to AdoptPackedDib, which checks them before taking them over. Both
// routes release the previous image only once nothing can fail any more. The sign of biHeight
// alone records the row direction, since surface.bottomUp stays 0, so code that reorders or copies
// rows must keep that sign in step.
IMPLEMENT_DYNCREATE(LockedDIB, CObject)

namespace {

constexpr size_t kHeaderSize = sizeof(BITMAPINFOHEADER);
constexpr size_t kPaletteSize = 256 * sizeof(RGBQUAD);
// Largest BMP file read whole into memory.
constexpr int64_t kMaxFileSize = int64_t(1) << 30;

// Rounds a row up to a multiple of 4 bytes, as DIB rows require. Five pixels at 24 bits take 15
// bytes and become 16. The arithmetic is 64-bit so that large widths do not overflow.
int64_t RowBytes(int64_t width, int bits)
{
    const int64_t d = bits == 8 ? width : bits == 24 ? 3 * width : 4 * width;
    return d % 4 ? d + 4 - d % 4 : d;
}

}  // namespace

LockedDIB::~LockedDIB() { FreeStorage(); }

void LockedDIB::FreeStorage()
{
    // With kNone there is nothing to release, so repeated calls do no harm.
    if (storage != kLoaded && storage != kCreated)
        return;
    // The raw pointers below all refer to this block, so they are cleared together with it. The
    // clip is reset along with the surface, but the attached selection stays.
    block_.reset();
    storage = kNone;
    loadedBlock = nullptr;
    loadedSize = 0;
    bitmapInfo = nullptr;
    header = nullptr;
    createdBlock = nullptr;
    pixels = nullptr;
    surface = RasterSurface{};
}

bool LockedDIB::Create(int width, int height, int bitsPerPixel, bool fill)
{
    // Width 0 is accepted and gives an image without pixels, while height must be at least 1. The
    // dimension check below therefore sees a width of at least 1.
    if (width < 0 || height <= 0 || (bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32))
        return false;
    if (KitCheckDimensions(std::max(width, 1), height, bitsPerPixel) != KIT_SUCCESS)
        return false;
    const int64_t d = RowBytes(width, bitsPerPixel);
    const size_t palette = bitsPerPixel == 8 ? kPaletteSize : 0;
    // For 5 x 2 pixels at 8 bits this is 8 * 2 + 1024 + 40 = 1080 bytes.
    const size_t total = size_t(d * height) + palette + kHeaderSize;
    // The trailing parentheses zero the block, so header fields not set below, such as the
    // resolutions and biClrUsed, read as 0.
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[total]());
    if (!block)
        return false;

    // Every failure has returned by now, so a failed Create leaves the old image intact.
    FreeStorage();
    block_ = std::move(block);
    createdBlock = block_.get();
    bitmapInfo = reinterpret_cast<BITMAPINFO*>(block_.get());
    header = &bitmapInfo->bmiHeader;
    header->biSize = kHeaderSize;
    header->biWidth = width;
    // 8-bit plates are bottom-up DIBs, the colour depths top-down.
    header->biHeight = bitsPerPixel == 8 ? height : -height;
    header->biPlanes = 1;
    header->biBitCount = WORD(bitsPerPixel);
    header->biCompression = BI_RGB;
    if (bitsPerPixel == 8) {
        // Entry 0 white, entry 255 black: levels read as ink amounts.
        auto* entries = reinterpret_cast<RGBQUAD*>(block_.get() + kHeaderSize);
        for (int i = 0; i < 256; ++i)
            entries[i] = RGBQUAD{BYTE(255 - i), BYTE(255 - i), BYTE(255 - i), 0};
    }
    pixels = block_.get() + kHeaderSize + palette;
    surface.pixels = pixels;
    surface.bitsPerPixel = bitsPerPixel;
    surface.channelOrder = 1;
    surface.bottomUp = 0;
    surface.width = width;
    surface.height = height;
    // Padding is what rounding added to the row: at 24 bits and width 5, 16 - 15 = 1 byte.
    surface.rowPadding = int(d - (bitsPerPixel == 8 ? width : bitsPerPixel == 24 ? 3 * width : 4 * width));
    surface.clip = RasterRect{0, 0, width, height};
    // The fill works through the surface, so it has to come after the surface fields are set.
    if (fill)
        FillSurfaceRect(&surface, nullptr, 0xFFFFFF);
    // FreeStorage does nothing while this is kNone, so it must be set for the fields to be cleared
    // later.
    storage = kCreated;
    return true;
}

// Takes ownership of the block in every case: on failure the block is freed and the current image
// stays as it was.
bool LockedDIB::AdoptPackedDib(std::unique_ptr<uint8_t[]> block, size_t size, int channelOrderFor8)
{
    if (!block || size < kHeaderSize)
        return false;
    BITMAPINFOHEADER h;
    std::memcpy(&h, block.get(), kHeaderSize);
    // Only what the rows are laid out for: 8 bits with a full palette right
    // behind the header, or 24 bits without one.
    if (h.biSize < kHeaderSize || h.biSize > size || h.biPlanes != 1 || h.biCompression != BI_RGB)
        return false;
    // A biClrUsed of 0 stands for the full 256 colours at this depth, so both values describe the
    // same layout.
    if (h.biBitCount == 8) {
        if (h.biClrUsed != 0 && h.biClrUsed != 256)
            return false;
    } else if (h.biBitCount != 24 || h.biClrUsed != 0) {
        return false;
    }
    const int64_t width = h.biWidth;
    // Widening before abs matters for the lowest 32-bit value, whose negation does not fit in 32
    // bits.
    const int64_t height = std::abs(int64_t(h.biHeight));  // top-down files have a negative height
    if (width <= 0 || height == 0 || KitCheckDimensions(width, height, h.biBitCount) != KIT_SUCCESS)
        return false;
    // With a 40-byte header, 8-bit rows start at 40 + 1024 = 1064 and 24-bit rows at 40.
    const uint64_t offset = h.biSize + (h.biBitCount == 8 ? kPaletteSize : 0);
    const int64_t stride = RowBytes(width, h.biBitCount);
    // The offset is tested first so that size - offset cannot wrap around. A 5 x 2 image at 24
    // bits needs 16 * 2 = 32 bytes after the offset.
    if (offset > size || uint64_t(stride) * uint64_t(height) > size - offset)
        return false;

    FreeStorage();
    block_ = std::move(block);
    loadedBlock = block_.get();
    loadedSize = int32_t(size);
    bitmapInfo = reinterpret_cast<BITMAPINFO*>(block_.get());
    header = &bitmapInfo->bmiHeader;
    pixels = block_.get() + offset;
    surface.pixels = pixels;
    surface.bitsPerPixel = h.biBitCount;
    // The caller's value applies to 8-bit images only: 0 from a file, 1 from a resource. 24-bit
    // rows are blue first, as DIBs store them.
    surface.channelOrder = h.biBitCount == 8 ? channelOrderFor8 : 1;
    surface.bottomUp = 0;
    surface.width = int(width);
    surface.height = int(height);
    surface.rowPadding = PaddingFor(int(width), h.biBitCount);
    surface.clip = RasterRect{0, 0, int(width), int(height)};
    storage = kLoaded;
    return true;
}

bool LockedDIB::LoadFromFile(LPCTSTR path)
{
    if (!path)
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    uint8_t fileHeader[14];
    if (!in.read(reinterpret_cast<char*>(fileHeader), sizeof fileHeader) || fileHeader[0] != 'B' ||
        fileHeader[1] != 'M')
        return false;
    in.seekg(0, std::ios::end);
    const int64_t length = int64_t(in.tellg());
    if (length < 14 || length > kMaxFileSize)
        return false;
    // Dropping the 14-byte file header makes the block start at the DIB header, the form
    // AdoptPackedDib expects. The pixel offset in the file header is not consulted.
    const size_t rest = size_t(length - 14);
    // A file of exactly 14 bytes still gets a one-byte block; AdoptPackedDib then rejects it as
    // too short.
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[std::max<size_t>(rest, 1)]);
    if (!block)
        return false;
    in.seekg(14);
    if (!in.read(reinterpret_cast<char*>(block.get()), std::streamsize(rest)))
        return false;
    return AdoptPackedDib(std::move(block), rest, 0);
}

bool LockedDIB::LoadFromResource(HANDLE instance, UINT id)
{
    std::vector<uint8_t> data;
    if (!ReadProgramResource(instance, "BITMAP", id, data) || data.empty())
        return false;
    // A bitmap resource has no file header, so its bytes go over unchanged. They are copied
    // because adoption needs an array it can own.
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[data.size()]);
    if (!block)
        return false;
    std::memcpy(block.get(), data.data(), data.size());
    return AdoptPackedDib(std::move(block), data.size(), 1);
}

std::unique_ptr<LockedBitmap> LockedDIB::Duplicate() const
{
    if (!header || !pixels)
        return nullptr;
    // A copy of the same depth, header and palette included, so nothing is
    // read past this image's rows whatever its depth.
    auto copy = std::make_unique<LockedDIB>();
    // The copy starts with a clip covering the whole image and without a selection, and it counts
    // as kCreated even when this image was loaded.
    if (!copy->Create(surface.width, surface.height, surface.bitsPerPixel, false))
        return nullptr;
    // Create picks the sign by depth, so the original height must replace it. Otherwise a copy of
    // a bottom-up 24-bit image would show upside down.
    copy->header->biHeight = header->biHeight;
    copy->header->biXPelsPerMeter = header->biXPelsPerMeter;
    copy->header->biYPelsPerMeter = header->biYPelsPerMeter;
    // The source palette is located through biSize, since a loaded header may be longer; the
    // copy's header has the plain size, so bmiColors is the right place.
    if (surface.bitsPerPixel == 8)
        std::memcpy(copy->bitmapInfo->bmiColors, reinterpret_cast<const uint8_t*>(header) + header->biSize,
                    kPaletteSize);
    copy->surface.channelOrder = surface.channelOrder;
    const size_t stride = size_t(GetSurfaceStride(&surface));
    for (int y = 0; y < surface.height; ++y)
        std::memcpy(copy->pixels + y * stride, pixels + y * stride, stride);
    return copy;
}

int LockedDIB::GetWidth() const { return header ? header->biWidth : 0; }

int LockedDIB::GetHeight() const
{
    // The lowest 32-bit height has a magnitude one above INT32_MAX, so it is widened first and
    // then capped.
    return header ? int(std::min<int64_t>(std::abs(int64_t(header->biHeight)), INT32_MAX)) : 0;
}

int LockedDIB::GetXResolution() const
{
    // Converts pixels per metre to pixels per inch and drops the fraction: 3780 gives 96, 3779
    // gives 95. An image fresh from Create gives 0.
    return header ? int(double(header->biXPelsPerMeter) * 0.025400050800101603) : 0;
}

int LockedDIB::GetYResolution() const
{
    return header ? int(double(header->biYPelsPerMeter) * 0.025400050800101603) : 0;
}

// Reverses the rows in memory and the sign of biHeight together, so the picture shown stays the
// same and only the storage order changes. Doing one without the other would turn the picture
// over.
void LockedDIB::FlipVertical()
{
    if (!header || !pixels)
        return;
    const size_t stride = size_t(GetSurfaceStride(&surface));
    const int h = GetHeight();
    // The row buffer is obtained before anything is moved, so a failed allocation leaves rows and
    // header consistent.
    std::unique_ptr<uint8_t[]> row(new (std::nothrow) uint8_t[std::max<size_t>(stride, 1)]);
    if (!row)
        return;
    // Rows are swapped from the outside in. With 5 rows, 0 and 4 then 1 and 3 change places, and
    // row 2 stays.
    for (int i = 0; i < h / 2; ++i) {
        uint8_t* a = pixels + size_t(i) * stride;
        uint8_t* b = pixels + size_t(h - 1 - i) * stride;
        std::memcpy(row.get(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, row.get(), stride);
    }
    header->biHeight = -header->biHeight;
}

std::unique_ptr<LockedDIB> LockedDIB::ExtractSeparationWith(int ink,
                                                            const std::function<uint32_t(uint32_t)>& lookup) const
{
    if (!pixels || surface.bitsPerPixel != 24)
        return nullptr;
    auto plate = std::make_unique<LockedDIB>();
    if (!plate->Create(surface.width, surface.height, 8, true))
        return nullptr;
    // An ink outside 0 to 3 gives -1, and pixels that are not white then keep what Create's fill
    // left in the plate.
    const int shift = ink == 0 ? 24 : ink == 1 ? 16 : ink == 2 ? 8 : ink == 3 ? 0 : -1;
    // The two strides differ: at width 5 the source row takes 16 bytes and the plate row 8.
    const size_t srcStride = size_t(GetSurfaceStride(&surface));
    const size_t dstStride = size_t(GetSurfaceStride(&plate->surface));
    for (int y = 0; y < surface.height; ++y) {
        const uint8_t* s = pixels + y * srcStride;
        uint8_t* d = plate->pixels + y * dstStride;
        for (int x = 0; x < surface.width; ++x, s += 3) {
            // White skips the lookup and always gets no ink, whatever the table would answer for
            // it.
            if (s[0] == 255 && s[1] == 255 && s[2] == 255) {
                d[x] = 0;
                continue;
            }
            if (shift < 0)
                continue;
            // The source bytes run blue, green, red, so 10 20 30 in hex becomes 0x102030.
            const uint32_t inks = lookup(uint32_t(s[0]) << 16 | uint32_t(s[1]) << 8 | s[2]);
            // The cast keeps the low byte after the shift: for magenta, 0x11223344 >> 16 is
            // 0x1122, which stores 0x22.
            d[x] = uint8_t(inks >> shift);
        }
    }
    return plate;
}
