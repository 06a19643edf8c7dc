/*
 * Creates, copies out and releases the state behind pens, brushes, fonts, bitmaps and palettes,
 * and keeps one shared set of stock objects. A create method checks its arguments first, fills a
 * new record and only then moves it into m_data, so a refused call leaves the earlier state in
 * place. Palette edits follow the same path on a copy of the current entries. The Get methods
 * return 0 when there is no state to read, and DeleteObject drops just this object's reference to
 * the record. The stock set is built from these same classes on first use.
 */
#include "platform/gdi/GdiObjects.h"

#include "platform/framework/MulDiv.h"
#include "platform/gdi/DC.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Largest bitmap side accepted from a caller.
constexpr int kMaxBitmapSide = 1 << 15;

}  // namespace

// ---------------------------------------------------------------------------
// CPen

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor)
{
    // Only the line style is kept; end cap, join and type bits in nPenStyle are dropped without an
    // error. A masked value above PS_ALTERNATE is no known style and is refused, as is a negative
    // width, while width 0 is accepted.
    UINT style = UINT(nPenStyle) & PS_STYLE_MASK;
    if (style > PS_ALTERNATE || nWidth < 0)
        return FALSE;
    // A new record is made even when the pen already has one, because whoever holds the old
    // pointer must go on seeing the old values.
    auto d = std::make_shared<GdiPenData>();
    d->style = style;
    d->width = nWidth;
    d->color = crColor;
    m_data = std::move(d);
    return TRUE;
}

BOOL CPen::CreatePenIndirect(const LOGPEN* lpLogPen)
{
    if (!lpLogPen)
        return FALSE;
    // A LOGPEN width is a POINT, of which only x counts; y is ignored here and written as 0 by
    // GetLogPen.
    return CreatePen(int(lpLogPen->lopnStyle), lpLogPen->lopnWidth.x, lpLogPen->lopnColor);
}

int CPen::GetLogPen(LOGPEN* pLogPen) const
{
    if (!m_data || !pLogPen)
        return 0;
    pLogPen->lopnStyle = m_data->style;
    pLogPen->lopnWidth = POINT{m_data->width, 0};
    pLogPen->lopnColor = m_data->color;
    return int(sizeof(LOGPEN));
}

BOOL CPen::DeleteObject()
{
    // Noted before the reset, so deleting twice returns TRUE and then FALSE. The record itself
    // lives on while anyone else shares it.
    bool had = m_data != nullptr;
    m_data.reset();
    return had;
}

// ---------------------------------------------------------------------------
// CBrush

const BYTE* CBrush::HatchBits(int nIndex)
{
    static const BYTE hatches[6][8] = {
        {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},  // horizontal
        {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
        {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal
        {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
        {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08},  // cross
        {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
    };
    // The table has six rows, so 0 to 5 are valid. CreateHatchBrush relies on the null result as
    // its range check.
    if (nIndex < 0 || nIndex > 5)
        return nullptr;
    return hatches[nIndex];
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor)
{
    auto d = std::make_shared<GdiBrushData>();
    d->style = BS_SOLID;
    d->color = crColor;
    m_data = std::move(d);
    return TRUE;
}

BOOL CBrush::CreateHatchBrush(int nIndex, COLORREF crColor)
{
    if (!HatchBits(nIndex))
        return FALSE;
    auto d = std::make_shared<GdiBrushData>();
    d->style = BS_HATCHED;
    d->color = crColor;
    // Only the index is stored; the pattern rows are looked up again through HatchBits.
    d->hatch = nIndex;
    m_data = std::move(d);
    return TRUE;
}

BOOL CBrush::CreatePatternBrush(const CBitmap* pBitmap)
{
    // The order matters: GetImage returns null for a bitmap that was not created, so IsCreated has
    // to be asked before the image is touched.
    if (!pBitmap || !pBitmap->IsCreated() || pBitmap->GetImage()->isNull())
        return FALSE;
    auto d = std::make_shared<GdiBrushData>();
    d->style = BS_PATTERN;
    // A deep copy, since a bitmap's pixels can still be drawn on through GetImage while a brush
    // record must not change.
    d->pattern = pBitmap->GetImage()->copy();
    d->monoPattern = pBitmap->IsMonochrome();
    m_data = std::move(d);
    return TRUE;
}

BOOL CBrush::CreateNullBrush()
{
    auto d = std::make_shared<GdiBrushData>();
    d->style = BS_NULL;
    m_data = std::move(d);
    return TRUE;
}

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* lpLogBrush)
{
    if (!lpLogBrush)
        return FALSE;
    // The create methods do the checking, so a hatched LOGBRUSH with lbHatch 6 returns FALSE and
    // the brush keeps what it had.
    switch (lpLogBrush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lpLogBrush->lbColor);
    case BS_NULL: return CreateNullBrush();
    case BS_HATCHED: return CreateHatchBrush(int(lpLogBrush->lbHatch), lpLogBrush->lbColor);
    default: return FALSE;  // pattern handles do not travel in a LOGBRUSH here
    }
}

int CBrush::GetLogBrush(LOGBRUSH* pLogBrush) const
{
    if (!m_data || !pLogBrush)
        return 0;
    // A pattern brush reports its style with the default colour and hatch, not its image, so the
    // result cannot be fed back to CreateBrushIndirect to rebuild it.
    pLogBrush->lbStyle = m_data->style;
    pLogBrush->lbColor = m_data->color;
    pLogBrush->lbHatch = DWORD(m_data->hatch);
    return int(sizeof(LOGBRUSH));
}

BOOL CBrush::DeleteObject()
{
    bool had = m_data != nullptr;
    m_data.reset();
    return had;
}

// ---------------------------------------------------------------------------
// CFont

BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont)
{
    if (!lpLogFont)
        return FALSE;
    auto d = std::make_shared<LOGFONT>(*lpLogFont);
    d->lfFaceName[LF_FACESIZE - 1] = 0;  // always terminated
    m_data = std::move(d);
    return TRUE;
}

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename)
{
    // The zero fill matters for the face name: at most LF_FACESIZE - 1 characters are copied
    // below, and strncpy adds no terminator when the name is that long or longer.
    LOGFONT lf{};
    lf.lfHeight = nHeight;
    lf.lfWidth = nWidth;
    lf.lfEscapement = nEscapement;
    lf.lfOrientation = nOrientation;
    lf.lfWeight = nWeight;
    lf.lfItalic = bItalic;
    lf.lfUnderline = bUnderline;
    lf.lfStrikeOut = cStrikeOut;
    lf.lfCharSet = nCharSet;
    lf.lfOutPrecision = nOutPrecision;
    lf.lfClipPrecision = nClipPrecision;
    lf.lfQuality = nQuality;
    lf.lfPitchAndFamily = nPitchAndFamily;
    if (lpszFacename)
        std::strncpy(lf.lfFaceName, lpszFacename, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC)
{
    LOGFONT lf{};
    // At 96 dots per inch a size of 120, which is 12 points, becomes 120 * 96 / 720 = 16 pixels,
    // stored as height -16.
    int dpi = pDC ? pDC->GetDeviceCaps(LOGPIXELSY) : 96;
    // Tenths of a point to device pixels, then to the DC's logical units.
    int pixels = MulDiv(nPointSize, dpi, 720);
    if (pDC) {
        // Two points are converted and subtracted so that the DC's origin cancels out and only its
        // scale remains. The absolute value covers mappings whose y axis runs upwards.
        CPoint pts[2] = {CPoint(0, 0), CPoint(0, pixels)};
        pDC->DPtoLP(pts, 2);
        pixels = std::abs(pts[1].y - pts[0].y);
    }
    // A negative height asks for the character height; a positive one would mean the whole cell,
    // internal leading included.
    lf.lfHeight = -pixels;
    lf.lfWeight = FW_NORMAL;
    if (lpszFaceName)
        std::strncpy(lf.lfFaceName, lpszFaceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONT* pLogFont) const
{
    if (!m_data || !pLogFont)
        return 0;
    *pLogFont = *m_data;
    return int(sizeof(LOGFONT));
}

BOOL CFont::DeleteObject()
{
    bool had = m_data != nullptr;
    m_data.reset();
    return had;
}

// ---------------------------------------------------------------------------
// CBitmap

BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits,
                           size_t nBitsSize)
{
    // The limit itself, 32768, is allowed. It also keeps a row small: 32768 pixels of 32 bits take
    // 131072 bytes.
    if (nWidth <= 0 || nHeight <= 0 || nWidth > kMaxBitmapSide || nHeight > kMaxBitmapSide || nPlanes != 1)
        return FALSE;
    if (nBitcount != 1 && nBitcount != 24 && nBitcount != 32)
        return FALSE;
    // Device-bitmap rows are padded to 16 bits.
    size_t stride = ((size_t(nWidth) * nBitcount + 15) / 16) * 2;
    // A 10-pixel row takes 2 bytes at 1 bit and 30 bytes at 24 bits, padding included. The last
    // row must be padded too, and this one test is what lets the loop below read without further
    // checks.
    if (lpBits && nBitsSize < stride * size_t(nHeight))
        return FALSE;
    auto d = std::make_shared<GdiBitmapData>();
    d->image = QImage(nWidth, nHeight, QImage::Format_ARGB32);
    // QImage reports a failed allocation as a null image; returning here leaves m_data as it was.
    if (d->image.isNull())
        return FALSE;
    d->monochrome = nBitcount == 1;
    // A new QImage has undefined contents, and this opaque black is the final result when lpBits
    // is null.
    d->image.fill(0xFF000000u);
    if (lpBits) {
        const BYTE* src = static_cast<const BYTE*>(lpBits);
        for (int y = 0; y < nHeight; ++y) {
            const BYTE* row = src + stride * size_t(y);
            // QImage aligns its rows to 32 bits, so a row can be written as whole pixels. Source
            // row 0 is the top row; nothing is flipped.
            auto* dst = reinterpret_cast<uint32_t*>(d->image.scanLine(y));
            for (int x = 0; x < nWidth; ++x) {
                uint32_t v;
                // The leftmost pixel is the highest bit: x = 10 reads byte 1 with mask 0x80 >> 2 =
                // 0x20. A set bit becomes white and a clear one black.
                if (nBitcount == 1)
                    v = (row[x >> 3] & (0x80 >> (x & 7))) ? 0xFFFFFFu : 0;
                else if (nBitcount == 24)
                    v = uint32_t(row[3 * x]) | uint32_t(row[3 * x + 1]) << 8 | uint32_t(row[3 * x + 2]) << 16;
                else
                    v = uint32_t(row[4 * x]) | uint32_t(row[4 * x + 1]) << 8 | uint32_t(row[4 * x + 2]) << 16;
                // The source bytes run blue, green, red. The fourth byte of a 32-bit pixel is not
                // read, and each pixel is made opaque.
                dst[x] = 0xFF000000u | v;
            }
        }
    }
    m_data = std::move(d);
    return TRUE;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC*, int nWidth, int nHeight)
{
    // The DC is not consulted: the result is a 32-bit bitmap even if the DC holds a monochrome
    // one.
    return CreateBitmap(nWidth, nHeight, 1, 32, nullptr);
}

BOOL CBitmap::CreateFromImage(const QImage& image)
{
    if (image.isNull() || image.width() > kMaxBitmapSide || image.height() > kMaxBitmapSide)
        return FALSE;
    auto d = std::make_shared<GdiBitmapData>();
    // The monochrome flag stays false, even when the image passed in had one bit per pixel.
    d->image = image.convertToFormat(QImage::Format_ARGB32);
    m_data = std::move(d);
    return TRUE;
}

int CBitmap::GetBitmap(BITMAP* pBitMap) const
{
    if (!m_data || !pBitMap)
        return 0;
    const QImage& img = m_data->image;
    // Monochrome pixels are stored as 32 bits but described as 1 bit. For a width of 10
    // bmWidthBytes is then 2, though the stored row takes 40 bytes, so it must not be used to step
    // through GetImage.
    int bpp = m_data->monochrome ? 1 : 32;
    pBitMap->bmType = 0;
    pBitMap->bmWidth = img.width();
    pBitMap->bmHeight = img.height();
    pBitMap->bmWidthBytes = ((img.width() * bpp + 15) / 16) * 2;
    pBitMap->bmPlanes = 1;
    pBitMap->bmBitsPixel = WORD(bpp);
    pBitMap->bmBits = nullptr;
    return int(sizeof(BITMAP));
}

CSize CBitmap::GetBitmapDimension() const
{
    return m_data ? CSize(m_data->image.width(), m_data->image.height()) : CSize(0, 0);
}

BOOL CBitmap::DeleteObject()
{
    bool had = m_data != nullptr;
    m_data.reset();
    return had;
}

// ---------------------------------------------------------------------------
// CPalette

BOOL CPalette::CreatePalette(const LOGPALETTE* lpLogPalette)
{
    if (!lpLogPalette)
        return FALSE;
    return CreatePalette(lpLogPalette->palPalEntry, lpLogPalette->palNumEntries);
}

BOOL CPalette::CreatePalette(const PALETTEENTRY* pEntries, int nCount)
{
    // 65535 is the most that the 16-bit count of a LOGPALETTE can hold; ResizePalette keeps the
    // same limit.
    if (nCount <= 0 || nCount > 65535 || !pEntries)
        return FALSE;
    m_data = std::make_shared<const std::vector<PALETTEENTRY>>(pEntries, pEntries + nCount);
    return TRUE;
}

UINT CPalette::GetPaletteEntries(UINT nStartIndex, UINT nNumEntries, PALETTEENTRY* lpPaletteColors) const
{
    if (!m_data)
        return 0;
    UINT size = UINT(m_data->size());
    // Without a destination the call is a query for the number of entries, whatever range was
    // asked for.
    if (!lpPaletteColors)
        return size;
    // This must come before the subtraction, which is unsigned and would wrap. With 20 entries, a
    // start of 18 and 5 requested, min(5, 2) = 2 are copied.
    if (nStartIndex >= size)
        return 0;
    UINT n = std::min(nNumEntries, size - nStartIndex);
    std::copy_n(m_data->begin() + nStartIndex, n, lpPaletteColors);
    return n;
}

UINT CPalette::SetPaletteEntries(UINT nStartIndex, UINT nNumEntries, const PALETTEENTRY* lpPaletteColors)
{
    if (!m_data || !lpPaletteColors || nStartIndex >= m_data->size())
        return 0;
    // The record is const and may be shared, so the change goes into a copy that then replaces it.
    // GetSafeHandle therefore returns a different pointer after a successful call.
    auto copy = std::make_shared<std::vector<PALETTEENTRY>>(*m_data);
    UINT n = std::min(nNumEntries, UINT(copy->size()) - nStartIndex);
    std::copy_n(lpPaletteColors, n, copy->begin() + nStartIndex);
    m_data = std::move(copy);
    return n;
}

BOOL CPalette::ResizePalette(UINT nNumEntries)
{
    if (!m_data || nNumEntries == 0 || nNumEntries > 65535)
        return FALSE;
    auto copy = std::make_shared<std::vector<PALETTEENTRY>>(*m_data);
    // Added entries are black with no flags; a smaller count cuts entries off the end.
    copy->resize(nNumEntries, PALETTEENTRY{0, 0, 0, 0});
    m_data = std::move(copy);
    return TRUE;
}

UINT CPalette::GetNearestPaletteIndex(COLORREF crColor) const
{
    if (!m_data || m_data->empty())
        return CLR_INVALID;
    UINT best = 0;
    long bestDist = std::numeric_limits<long>::max();
    for (size_t i = 0; i < m_data->size(); ++i) {
        const PALETTEENTRY& e = (*m_data)[i];
        long dr = long(e.peRed) - GetRValue(crColor), dg = long(e.peGreen) - GetGValue(crColor),
             db = long(e.peBlue) - GetBValue(crColor);
        // The squared distance is at most 3 * 255 * 255 = 195075, so it fits a long. The strict
        // comparison below keeps the lowest index when entries are equally near.
        long dist = dr * dr + dg * dg + db * db;
        if (dist < bestDist) {
            bestDist = dist;
            best = UINT(i);
        }
    }
    return best;
}

BOOL CPalette::DeleteObject()
{
    bool had = m_data != nullptr;
    m_data.reset();
    return had;
}

// ---------------------------------------------------------------------------
// Stock objects

namespace {

struct StockObjects {
    // Subscripts equal the constants WHITE_BRUSH (0) to BLACK_BRUSH (4), so the constructor must
    // fill them in that order.
    CBrush brushes[5];
    CBrush nullBrush;
    CPen whitePen, blackPen, nullPen;
    CFont systemFont, guiFont, fixedFont;
    CPalette palette;

    StockObjects()
    {
        brushes[0].CreateSolidBrush(RGB(255, 255, 255));
        brushes[1].CreateSolidBrush(RGB(192, 192, 192));
        brushes[2].CreateSolidBrush(RGB(128, 128, 128));
        brushes[3].CreateSolidBrush(RGB(64, 64, 64));
        brushes[4].CreateSolidBrush(RGB(0, 0, 0));
        nullBrush.CreateNullBrush();
        whitePen.CreatePen(PS_SOLID, 0, RGB(255, 255, 255));
        blackPen.CreatePen(PS_SOLID, 0, RGB(0, 0, 0));
        nullPen.CreatePen(PS_NULL, 0, 0);
        systemFont.CreateFont(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, VARIABLE_PITCH, "Sans Serif");
        guiFont.CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, VARIABLE_PITCH, "Sans Serif");
        fixedFont.CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FIXED_PITCH, "Monospace");
        // The 20 static colours of the default palette.
        static const BYTE rgb[20][3] = {
            {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
            {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
            {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
            {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
        PALETTEENTRY e[20];
        for (int i = 0; i < 20; ++i)
            e[i] = PALETTEENTRY{rgb[i][0], rgb[i][1], rgb[i][2], 0};
        palette.CreatePalette(e, 20);
    }
};

StockObjects& Stock()
{
    // Built on the first call, which C++ makes safe across threads, and kept until the program
    // exits.
    static StockObjects s;
    return s;
}

}  // namespace

// The pointer refers to the static set, so callers must not free it. Several indices share one
// object, such as SYSTEM_FONT and DEVICE_DEFAULT_FONT, and an unused number such as 9 gives null.
CGdiObject* GetStockGdiObject(int nIndex)
{
    StockObjects& s = Stock();
    switch (nIndex) {
    case WHITE_BRUSH:
    case LTGRAY_BRUSH:
    case GRAY_BRUSH:
    case DKGRAY_BRUSH:
    case BLACK_BRUSH: return &s.brushes[nIndex];
    case NULL_BRUSH: return &s.nullBrush;
    case WHITE_PEN: return &s.whitePen;
    case BLACK_PEN: return &s.blackPen;
    case NULL_PEN: return &s.nullPen;
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: return &s.systemFont;
    case ANSI_VAR_FONT:
    case DEFAULT_GUI_FONT: return &s.guiFont;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT: return &s.fixedFont;
    case DEFAULT_PALETTE: return &s.palette;
    default: return nullptr;
    }
}
