// LockedLTB: building the kit bitmap (create, load, adopt, DIB, acquire),
// the layer-pixel archive record, colour orders, region copies and the
// bilinear quad mapping. The kit operations live in LockedLTBImage.cpp.
//
// The kit bitmap always keeps its rows top-down, so that the kit's picture
// and the engine's rows agree (rotations, region copies, DIBs and saved
// files come out as the engine sees them). The view-perspective code is
// kept, stored and reported on the surface as given.
#include "raster/LockedLTB.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/framework/Archive.h"
#include "platform/imagingkit/KitAcquire.h"
#include "platform/imagingkit/KitColour.h"
#include "platform/imagingkit/KitDib.h"
#include "platform/imagingkit/KitFile.h"
#include "platform/imagingkit/KitImageProcessing.h"

IMPLEMENT_SERIAL(LockedLTB, CObject, 0)

namespace {

// Largest embedded picture file a layer record may carry.
constexpr ULONGLONG kMaxEmbeddedFile = ULONGLONG(1) << 30;

bool IsSurfaceDepth(int bits) { return bits == 8 || bits == 24 || bits == 32; }

bool IsGreyPalette(const std::vector<KitRGBQuad>& palette)
{
    for (size_t i = 0; i < palette.size(); ++i)
        if (palette[i].red != int(i) || palette[i].green != int(i) || palette[i].blue != int(i))
            return false;
    return true;
}

[[noreturn]] void ThrowDamaged(const CString& reason, int cause = CArchiveException::genericException)
{
    throw CPixelRecordException(reason, cause);
}

}  // namespace

LockedLTB::LockedLTB(int colourOrderCode, int viewPerspectiveCode)
    : colourOrder(colourOrderCode), viewPerspective(viewPerspectiveCode)
{
}

LockedLTB::~LockedLTB() = default;

void LockedLTB::SetSurfaceFromKit(int channelOrder, int bottomUp)
{
    const int bpp = kitBitmap.bitsPerPixel;
    pixels = kitBitmap.pixels;
    surface.pixels = kitBitmap.pixels;
    surface.bitsPerPixel = bpp;
    surface.channelOrder = channelOrder;
    surface.bottomUp = bottomUp;
    surface.width = kitBitmap.width;
    surface.height = kitBitmap.height;
    surface.rowPadding = kitBitmap.bytesPerLine - kitBitmap.width * (bpp / 8);
    surface.clip = RasterRect{0, 0, kitBitmap.width, kitBitmap.height};
}

bool LockedLTB::Create(int width, int height, int bitsPerPixel, bool fill)
{
    if (bitsPerPixel != 0 && !IsSurfaceDepth(bitsPerPixel))
        return false;
    KitBitmap b;
    if (KitCreateBitmap(b, width, height, bitsPerPixel, colourOrder, KIT_TOP_DOWN) != KIT_SUCCESS)
        return false;
    if (fill)
        KitFillBitmap(b, 0xFFFFFF);
    kitBitmap = std::move(b);
    SetSurfaceFromKit(colourOrder == 1 ? 1 : 0, viewPerspective != 0 ? 1 : 0);
    accessed = true;
    return true;
}

bool LockedLTB::LoadFromFile(LPCTSTR path)
{
    if (!path)
        return false;
    KitBitmap b;
    if (KitLoadFile(path, b, 32, colourOrder) != KIT_SUCCESS)
        return false;
    KitChangeViewPerspective(b, KIT_TOP_DOWN);
    kitBitmap = std::move(b);
    SetSurfaceFromKit(1, kitBitmap.viewPerspective != 0 ? 1 : 0);
    accessed = true;
    ConvertColourOrder(1);
    return true;
}

bool LockedLTB::LoadFromResource(HANDLE instance, UINT id)
{
    std::vector<uint8_t> data;
    if (!ReadProgramResource(instance, "RAW", id, data))
        return false;
    KitBitmap b;
    if (KitLoadMemory(data.data(), data.size(), b, 24, colourOrder) != KIT_SUCCESS)
        return false;
    KitChangeViewPerspective(b, KIT_TOP_DOWN);
    kitBitmap = std::move(b);
    SetSurfaceFromKit(1, kitBitmap.viewPerspective != 0 ? 1 : 0);
    accessed = true;
    ConvertColourOrder(1);
    return true;
}

std::unique_ptr<LockedBitmap> LockedLTB::Duplicate() const
{
    if (kitBitmap.IsEmpty())
        return nullptr;
    // One allocation and one copy: duplicates of big layers are made on
    // every undo record.
    auto copy = std::make_unique<LockedLTB>(colourOrder, viewPerspective);
    if (KitCopyBitmap(copy->kitBitmap, kitBitmap) != KIT_SUCCESS)
        return nullptr;
    copy->SetSurfaceFromKit(colourOrder == 1 ? 1 : 0, viewPerspective != 0 ? 1 : 0);
    copy->accessed = true;
    return copy;
}

void LockedLTB::ConvertColourOrder(int order)
{
    if (order == colourOrder || !accessed || kitBitmap.bitsPerPixel < 9)
        return;
    if (KitChangeColourOrder(kitBitmap, order) != KIT_SUCCESS)
        return;
    colourOrder = order;
}

bool LockedLTB::AdoptKitBitmap(KitBitmap handle)
{
    if (handle.IsEmpty() || !IsSurfaceDepth(handle.bitsPerPixel))
        return false;
    kitBitmap = std::move(handle);
    viewPerspective = kitBitmap.viewPerspective;
    colourOrder = kitBitmap.colourOrder;
    SetSurfaceFromKit(kitBitmap.colourOrder, kitBitmap.viewPerspective);
    return true;
}

bool LockedLTB::SetFromDIB(const BITMAPINFOHEADER* header, size_t size)
{
    if (!header)
        return false;
    KitBitmap b;
    if (KitPackedDibTo32(b, reinterpret_cast<const uint8_t*>(header), size, colourOrder) != KIT_SUCCESS)
        return false;
    kitBitmap = std::move(b);
    SetSurfaceFromKit(colourOrder == 1 ? 1 : 0, 0);
    accessed = true;
    return true;
}

bool LockedLTB::Acquire(intptr_t)
{
    KitBitmap b;
    if (KitAcquire(std::string(), b, colourOrder) != KIT_SUCCESS)
        return false;
    if (b.bitsPerPixel != 32 && KitColourResolution(b, 32, KIT_CRF_BYTE_ORDER_BGR) != KIT_SUCCESS)
        return false;
    kitBitmap = std::move(b);
    viewPerspective = kitBitmap.viewPerspective;
    colourOrder = kitBitmap.colourOrder;
    SetSurfaceFromKit(kitBitmap.colourOrder, kitBitmap.viewPerspective);
    return true;
}

std::vector<uint8_t> LockedLTB::CreateDIB() const
{
    std::vector<uint8_t> dib;
    if (kitBitmap.IsEmpty() || KitToPackedDib(kitBitmap, dib) != KIT_SUCCESS)
        dib.clear();
    return dib;
}

KitBitmap& LockedLTB::GetBitmapHandle(KitBitmap& destination)
{
    destination = std::move(kitBitmap);
    kitBitmap = KitBitmap();
    accessed = false;
    pixels = nullptr;
    surface.pixels = nullptr;
    return destination;
}

std::unique_ptr<LockedLTB> LockedLTB::CopyRegion(const CRect& rect) const
{
    const int l = std::max<int>(rect.left, 0), t = std::max<int>(rect.top, 0);
    const int r = std::min<int>(rect.right, surface.width), b = std::min<int>(rect.bottom, surface.height);
    if (!surface.pixels || l >= r || t >= b)
        return nullptr;
    auto copy = std::make_unique<LockedLTB>();
    copy->colourOrder = kitBitmap.colourOrder;
    if (!copy->Create(r - l, b - t, surface.bitsPerPixel == 8 ? 0 : surface.bitsPerPixel, false))
        return nullptr;
    CopySurfaceRect(&copy->surface, 0, 0, r - l, b - t, &surface, l, t);
    copy->kitBitmap.palette = kitBitmap.palette;
    copy->kitBitmap.xResolution = kitBitmap.xResolution;
    copy->kitBitmap.yResolution = kitBitmap.yResolution;
    copy->surface.channelOrder = surface.channelOrder;
    copy->surface.bottomUp = surface.bottomUp;
    return copy;
}

std::unique_ptr<LockedLTB> LockedLTB::MakeAlphaImage() const
{
    if (!surface.pixels || surface.bitsPerPixel != 32)
        return nullptr;
    auto alpha = std::make_unique<LockedLTB>(colourOrder, viewPerspective);
    if (!alpha->Create(surface.width, surface.height, 32, true))
        return nullptr;
    const int64_t count = int64_t(surface.width) * surface.height;
    const uint8_t* src = surface.pixels;
    uint8_t* dst = alpha->surface.pixels;
    for (int64_t i = 0; i < count; ++i)
        std::memset(dst + i * 4, src[i * 4 + 3], 4);
    return alpha;
}

void LockedLTB::AddToAlpha(int delta)
{
    // Pixels are walked as one run of 4-byte pixels, which only 32-bit
    // bitmaps are.
    if (!surface.pixels || surface.bitsPerPixel != 32)
        return;
    const int64_t count = int64_t(GetWidth()) * GetHeight();
    for (int64_t i = 0; i < count; ++i) {
        uint8_t& a = surface.pixels[i * 4 + 3];
        a = uint8_t(std::clamp(a + delta, 0, 255));
    }
}

void LockedLTB::BlurByRadius(int radius, const RasterProgress& progress, float exponent)
{
    if (!surface.pixels || surface.bitsPerPixel != 32)
        return;
    const int l = std::max(surface.clip.left, 0), t = std::max(surface.clip.top, 0);
    const int r = std::min(surface.clip.right, surface.width), b = std::min(surface.clip.bottom, surface.height);
    if (l >= r || t >= b)
        return;
    BlurPlane32(reinterpret_cast<uint32_t*>(surface.pixels), l, t, r, b, surface.width, surface.height, radius,
                progress, exponent);
}

void LockedLTB::PrepareQuadMapping()
{
    const size_t rows = size_t(std::max(surface.height, 0));
    leftEdges.assign(rows, EdgePoint{});
    rightEdges.assign(rows, EdgePoint{});
}

namespace {

// Truncating division of a signed 64-bit value by a small positive divisor
// through a reciprocal, with an exact correction: the quotients are those
// of `/`, at a multiply instead of a divide. The distortions map thousands
// of tiny quads, each dividing by its own width and height several times,
// and the hardware divide was most of their mapping cost.
class ExactDivider {
public:
    explicit ExactDivider(uint32_t divisor) : m_divisor(divisor), m_reciprocal(Reciprocal(divisor)) {}

    // Exact for |n| < 2^63: the estimate is never above the quotient and at
    // most one below, since reciprocal x divisor > 2^64 - divisor.
    int64_t operator()(int64_t n) const
    {
        const uint64_t a = n < 0 ? uint64_t(0) - uint64_t(n) : uint64_t(n);
        uint64_t q = uint64_t((static_cast<unsigned __int128>(a) * m_reciprocal) >> 64);
        if (a - q * m_divisor >= m_divisor)
            ++q;
        return n < 0 ? -int64_t(q) : int64_t(q);
    }

private:
    static constexpr uint32_t kTabled = 256;
    static constexpr std::array<uint64_t, kTabled + 1> kReciprocals = [] {
        std::array<uint64_t, kTabled + 1> t{};
        for (uint32_t d = 1; d <= kTabled; ++d)
            t[d] = UINT64_MAX / d;
        return t;
    }();
    static uint64_t Reciprocal(uint32_t d) { return d <= kTabled ? kReciprocals[d] : UINT64_MAX / d; }

    uint64_t m_divisor;
    uint64_t m_reciprocal;
};

// Source positions are kept one pixel inside the border, so that the
// bilinear neighbours always exist.
class EdgeLimit {
public:
    explicit EdgeLimit(const RasterSurface& src)
        : m_maxX((int64_t(src.width) << 16) - 0x10000), m_maxY((int64_t(src.height) << 16) - 0x10000)
    {
    }
    int32_t X(int64_t v) const { return Limit(v, m_maxX); }
    int32_t Y(int64_t v) const { return Limit(v, m_maxY); }

private:
    static int32_t Limit(int64_t v, int64_t max)
    {
        if (v < 0x10000)
            v = 0x10000;
        if (v >= max)
            v = max - 0x10000;
        return int32_t(v);
    }
    int64_t m_maxX;
    int64_t m_maxY;
};

// One pixel sampled bilinearly at the 16.16 position (x, y), which lies
// between two limited edges: it is non-negative and the fractions and
// weights fit in 32 bits. The four weights add up to at most 0xFFFE, so no
// channel exceeds 254 and none needs capping.
inline void SampleBilinear(const uint8_t* pixels, int64_t stride, int64_t x, int64_t y, uint8_t* out)
{
    const uint32_t fx = uint32_t(x) & 0xFFFF, fy = uint32_t(y) & 0xFFFF;
    const uint8_t* p = pixels + (y >> 16) * stride + (x >> 16) * 4;
    const uint8_t* q = p + stride;
    const uint32_t w00 = ((0xFFFF - fx) * (0xFFFF - fy)) >> 16;
    const uint32_t w10 = (fx * (0xFFFF - fy)) >> 16;
    const uint32_t w01 = ((0xFFFF - fx) * fy) >> 16;
    const uint32_t w11 = (fx * fy) >> 16;
#if defined(__SSE2__)
    // The four channels at once: each 16 x 16-bit product whole in 32 bits
    // (low and high halves), summed in the same integers. The right
    // neighbour is in the row, so 8 bytes can be read.
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
    const __m128i bottom = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(q)), zero);
    const __m128i wt =
        _mm_set_epi16(short(w10), short(w10), short(w10), short(w10), short(w00), short(w00), short(w00), short(w00));
    const __m128i wb =
        _mm_set_epi16(short(w11), short(w11), short(w11), short(w11), short(w01), short(w01), short(w01), short(w01));
    const __m128i tl = _mm_mullo_epi16(top, wt), th = _mm_mulhi_epu16(top, wt);
    const __m128i bl = _mm_mullo_epi16(bottom, wb), bh = _mm_mulhi_epu16(bottom, wb);
    __m128i sum = _mm_add_epi32(_mm_add_epi32(_mm_unpacklo_epi16(tl, th), _mm_unpackhi_epi16(tl, th)),
                                _mm_add_epi32(_mm_unpacklo_epi16(bl, bh), _mm_unpackhi_epi16(bl, bh)));
    sum = _mm_srli_epi32(sum, 16);
    sum = _mm_packs_epi32(sum, sum);
    sum = _mm_packus_epi16(sum, sum);
    const int32_t packed = _mm_cvtsi128_si32(sum);
    std::memcpy(out, &packed, 4);
#else
    for (int k = 0; k < 4; ++k)
        out[k] = uint8_t((w00 * p[k] + w10 * p[4 + k] + w01 * q[k] + w11 * q[4 + k]) >> 16);
#endif
}

// Fills the columns colStart..colEnd of one row between two limited edges
// of a quad whose left column is quadLeft.
inline void SampleSpan(uint8_t* out, const uint8_t* pixels, int64_t stride, LockedLTB::EdgePoint le,
                       LockedLTB::EdgePoint re, int64_t quadLeft, int colStart, int colEnd,
                       const ExactDivider* bySpan, int64_t span)
{
    // Without a divider (a span beyond 32 bits) the plain divide.
    const int64_t dx = int64_t(re.x) - le.x, dy = int64_t(re.y) - le.y;
    const int64_t stepX = bySpan ? (*bySpan)(dx) : dx / span;
    const int64_t stepY = bySpan ? (*bySpan)(dy) : dy / span;
    int64_t x = le.x + (colStart - quadLeft) * stepX;
    int64_t y = le.y + (colStart - quadLeft) * stepY;
    for (int col = colStart; col < colEnd; ++col, x += stepX, y += stepY)
        SampleBilinear(pixels, stride, x, y, out + int64_t(col) * 4);
}

bool CanMapQuads(const RasterSurface& dst, const RasterSurface& src)
{
    return dst.pixels && dst.bitsPerPixel == 32 && dst.rowPadding == 0 && src.pixels && src.bitsPerPixel == 32 &&
           src.rowPadding == 0 && src.width >= 2 && src.height >= 2;
}

}  // namespace

bool LockedLTB::CanMapQuadsFrom(const LockedBitmap* source) const
{
    return source && CanMapQuads(surface, source->surface);
}

void LockedLTB::MapQuad(const CRect& rect, const LockedBitmap* source, int32_t x0, int32_t y0, int32_t x1,
                        int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3)
{
    if (rect.right - rect.left <= 0 || rect.bottom - rect.top <= 0 || !CanMapQuadsFrom(source))
        return;
    const RasterSurface& src = source->surface;
    if (leftEdges.size() != size_t(surface.height) || rightEdges.size() != size_t(surface.height))
        PrepareQuadMapping();

    const EdgeLimit limit(src);
    const int64_t h = int64_t(rect.bottom) - rect.top;
    const int64_t span = int64_t(rect.right) - rect.left;
    // Positions are 32-bit, so every numerator is below 2^33; divisors above
    // 32 bits fall back to the plain divide.
    const bool fast = h <= INT32_MAX && span <= INT32_MAX;
    const ExactDivider byHeight(fast ? uint32_t(h) : 1u);
    const ExactDivider bySpan(fast ? uint32_t(span) : 1u);
    const auto divH = [&](int64_t n) { return fast ? byHeight(n) : n / h; };

    const int64_t lsx = divH(int64_t(x1) - x0), lsy = divH(int64_t(y1) - y0);
    const int64_t rsx = divH(int64_t(x3) - x2), rsy = divH(int64_t(y3) - y2);
    const int rowEnd = std::min<int>(rect.bottom, surface.height);
    const int rowStart = std::max<int>(rect.top, 0);
    for (int row = rowStart; row < rowEnd; ++row) {
        const int64_t i = row - rect.top;
        leftEdges[row] = EdgePoint{limit.X(x0 + i * lsx), limit.Y(y0 + i * lsy)};
        rightEdges[row] = EdgePoint{limit.X(x2 + i * rsx), limit.Y(y2 + i * rsy)};
    }

    const int colStart = std::max<int>(rect.left, 0);
    const int colEnd = std::min<int>(rect.right, surface.width);
    const int64_t sstride = int64_t(src.width) * 4;
    for (int row = rowStart; row < rowEnd; ++row)
        SampleSpan(surface.pixels + int64_t(row) * surface.width * 4, src.pixels, sstride, leftEdges[row],
                   rightEdges[row], rect.left, colStart, colEnd, fast ? &bySpan : nullptr, span);
}

void LockedLTB::MapQuadRow(int left, int right, int top, int bottom, int step, const LockedBitmap* source,
                           const int32_t* upperX, const int32_t* upperY, const int32_t* lowerX,
                           const int32_t* lowerY)
{
    if (right <= left || bottom <= top || step <= 0 || !CanMapQuadsFrom(source))
        return;
    const RasterSurface& src = source->surface;
    const EdgeLimit limit(src);
    const int64_t sstride = int64_t(src.width) * 4;
    const int rowStart = std::max(top, 0), rowEnd = std::min(bottom, surface.height);
    if (rowStart >= rowEnd)
        return;
    const int64_t h = int64_t(bottom) - top;

    // Cells of one pixel sample at their top-left corner.
    if (step == 1 && h == 1) {
        uint8_t* out = surface.pixels + int64_t(top) * surface.width * 4;
        const int colStart = std::max(left, 0), colEnd = std::min(right, surface.width);
        for (int col = colStart; col < colEnd; ++col) {
            const size_t c = size_t(col - left);
            SampleBilinear(src.pixels, sstride, limit.X(upperX[c]), limit.Y(upperY[c]), out + int64_t(col) * 4);
        }
        return;
    }

    // Each cell as MapQuad maps it; the edges are worked out row by row
    // instead of kept, so that nothing is shared between rows of cells.
    const bool fast = h <= INT32_MAX;
    const ExactDivider byHeight(fast ? uint32_t(h) : 1u);
    const auto divH = [&](int64_t n) { return fast ? byHeight(n) : n / h; };
    const ExactDivider byStep{uint32_t(step)};
    for (int64_t quadLeft = left, c = 0; quadLeft < right; quadLeft += step, ++c) {
        const int64_t quadRight = std::min<int64_t>(right, quadLeft + step);
        const ExactDivider narrow(uint32_t(quadRight - quadLeft));
        const ExactDivider& bySpan = quadRight - quadLeft == step ? byStep : narrow;
        const int32_t x0 = upperX[c], y0 = upperY[c], x1 = lowerX[c], y1 = lowerY[c];
        const int32_t x2 = upperX[c + 1], y2 = upperY[c + 1], x3 = lowerX[c + 1], y3 = lowerY[c + 1];
        const int64_t lsx = divH(int64_t(x1) - x0), lsy = divH(int64_t(y1) - y0);
        const int64_t rsx = divH(int64_t(x3) - x2), rsy = divH(int64_t(y3) - y2);
        const int colStart = int(std::max<int64_t>(quadLeft, 0));
        const int colEnd = int(std::min<int64_t>(quadRight, surface.width));
        for (int row = rowStart; row < rowEnd; ++row) {
            const int64_t i = row - int64_t(top);
            const EdgePoint le{limit.X(x0 + i * lsx), limit.Y(y0 + i * lsy)};
            const EdgePoint re{limit.X(x2 + i * rsx), limit.Y(y2 + i * rsy)};
            SampleSpan(surface.pixels + int64_t(row) * surface.width * 4, src.pixels, sstride, le, re, quadLeft,
                       colStart, colEnd, &bySpan, quadRight - quadLeft);
        }
    }
}

// --- Layer-pixel archive record -------------------------------------------

void LockedLTB::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const int bpp = surface.bitsPerPixel;
        const int64_t stride = int64_t(bpp / 8) * surface.width + surface.rowPadding;
        const DWORD count = DWORD(int64_t(surface.height) * stride);
        ar << DWORD(0) << DWORD(surface.width) << DWORD(surface.height) << DWORD(bpp) << DWORD(surface.rowPadding);
        ar << WORD(surface.channelOrder) << WORD(surface.bottomUp) << WORD(colourOrder) << WORD(viewPerspective);
        ar << count;
        // The stored rows follow the view-perspective mark: bottom row
        // first when it says bottom-up, as the kit lays such bitmaps out.
        if (count == 0)
            return;
        if (viewPerspective == 0) {
            ar.Write(surface.pixels, count);
        } else {
            for (int y = surface.height - 1; y >= 0; --y)
                ar.Write(surface.pixels + y * stride, UINT(stride));
        }
        return;
    }
    DWORD length = 0;
    ar >> length;
    if (length == 0)
        LoadRawRecord(ar);
    else
        LoadEmbeddedFile(ar, length);
}

void LockedLTB::LoadRawRecord(CArchive& ar)
{
    DWORD width = 0, height = 0, bpp = 0, padding = 0, count = 0;
    WORD channel = 0, bottomUp = 0, order = 0, perspective = 0;
    ar >> width >> height >> bpp >> padding;
    ar >> channel >> bottomUp >> order >> perspective;
    ar >> count;
    // The stored padding, channel order and row direction are recomputed by
    // Create; the byte count must be exactly what Create allocates.
    CString reason;
    if (!IsSurfaceDepth(int(bpp))) {
        reason.Format("pixel data has an unknown depth of %u bits", unsigned(bpp));
        ThrowDamaged(reason);
    }
    if (width == 0 || height == 0 || KitCheckDimensions(width, height, int(bpp)) != KIT_SUCCESS) {
        reason.Format("pixel data has an impossible size of %u x %u", unsigned(width), unsigned(height));
        ThrowDamaged(reason);
    }
    const int64_t stride = KitBytesPerLine(width, int(bpp));
    if (stride < 0 || int64_t(count) != stride * int64_t(height))
        ThrowDamaged("pixel data's byte count does not match its size");
    if (ar.GetBytesLeft() < count)
        ThrowDamaged("pixel data is shorter than its size", CArchiveException::endOfFile);

    const int32_t oldOrder = colourOrder, oldPerspective = viewPerspective;
    colourOrder = order;
    viewPerspective = perspective;
    if (!Create(int(width), int(height), bpp == 8 ? 0 : int(bpp), false)) {
        colourOrder = oldOrder;
        viewPerspective = oldPerspective;
        ThrowDamaged("pixel data is too large to hold");
    }
    // Rows lie bottom first when the mark says bottom-up; the engine keeps
    // them top first.
    if (viewPerspective == 0) {
        ar.Read(surface.pixels, count);
    } else {
        for (int64_t y = int64_t(height) - 1; y >= 0; --y)
            ar.Read(surface.pixels + y * stride, UINT(stride));
    }
}

void LockedLTB::LoadEmbeddedFile(CArchive& ar, DWORD length)
{
    if (length > kMaxEmbeddedFile)
        ThrowDamaged("the embedded picture is too large");
    if (ar.GetBytesLeft() < length)
        ThrowDamaged("the embedded picture is shorter than its size", CArchiveException::endOfFile);
    std::vector<uint8_t> file(length);
    ar.Read(file.data(), length);

    KitFileInfo info;
    if (KitGetFileInfoMemory(file.data(), file.size(), info) != KIT_SUCCESS ||
        KitCheckDimensions(info.width, info.height, 32) != KIT_SUCCESS)
        ThrowDamaged("the embedded picture is not a picture that can be read");
    KitBitmap b;
    if (KitLoadMemory(file.data(), file.size(), b, 0, info.colourOrder) != KIT_SUCCESS)
        ThrowDamaged("the embedded picture cannot be read");
    // The engine knows 8-bit levels, 24 and 32 bits: other depths and colour
    // palettes are widened to 32 bits.
    if (!IsSurfaceDepth(b.bitsPerPixel) || (b.bitsPerPixel == 8 && !IsGreyPalette(b.palette)))
        if (KitColourResolution(b, 32, 0) != KIT_SUCCESS)
            ThrowDamaged("the embedded picture cannot be converted");
    if (b.viewPerspective != 0 && KitChangeViewPerspective(b, KIT_TOP_DOWN) != KIT_SUCCESS)
        ThrowDamaged("the embedded picture cannot be converted");
    colourOrder = b.colourOrder;
    kitBitmap = std::move(b);
    SetSurfaceFromKit(1, 0);
    accessed = true;
    ConvertColourOrder(1);
}
