// The drawing objects a device context selects: pens, brushes, fonts,
// bitmaps and palettes, in the framework's shape. Each object's state is a
// shared, immutable record: a device context keeps the record it selected,
// so redefining or destroying the object never changes what is selected.
#pragma once

#include "platform/framework/Object.h"
#include "platform/framework/Point.h"
#include "platform/framework/WinTypes.h"
#include "platform/gdi/GdiConstants.h"

#include <QImage>

#include <memory>
#include <vector>

class CDC;

// Object kinds, as GetObjectType reports them.
enum : int { OBJ_PEN = 1, OBJ_BRUSH = 2, OBJ_PAL = 5, OBJ_FONT = 6, OBJ_BITMAP = 7, OBJ_REGION = 8 };

class CGdiObject : public CObject {
public:
    ~CGdiObject() override = default;

    // False when nothing was created (or it was deleted).
    virtual bool IsCreated() const = 0;
    virtual int GetObjectType() const = 0;
    virtual BOOL DeleteObject() = 0;
    // An identity for the created state; null when nothing is created.
    virtual const void* GetSafeHandle() const = 0;

protected:
    CGdiObject() = default;
};

struct GdiPenData {
    UINT style = PS_SOLID;
    int width = 1;  // logical units; 0 and 1 draw one device pixel
    COLORREF color = 0;
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }

    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
    BOOL CreatePenIndirect(const LOGPEN* lpLogPen);
    int GetLogPen(LOGPEN* pLogPen) const;

    bool IsCreated() const override { return m_data != nullptr; }
    int GetObjectType() const override { return OBJ_PEN; }
    BOOL DeleteObject() override;
    const void* GetSafeHandle() const override { return m_data.get(); }
    const std::shared_ptr<const GdiPenData>& GetData() const { return m_data; }

private:
    std::shared_ptr<const GdiPenData> m_data;
};

class CBitmap;

struct GdiBrushData {
    UINT style = BS_SOLID;  // BS_SOLID, BS_NULL, BS_HATCHED, BS_PATTERN
    COLORREF color = 0;
    int hatch = 0;
    // BS_PATTERN: the pattern bitmap; a monochrome one takes the text
    // colour for 0 bits and the background colour for 1 bits.
    QImage pattern;
    bool monoPattern = false;
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
    CBrush(int nIndex, COLORREF crColor) { CreateHatchBrush(nIndex, crColor); }

    BOOL CreateSolidBrush(COLORREF crColor);
    BOOL CreateHatchBrush(int nIndex, COLORREF crColor);
    BOOL CreatePatternBrush(const CBitmap* pBitmap);
    BOOL CreateBrushIndirect(const LOGBRUSH* lpLogBrush);
    BOOL CreateNullBrush();
    int GetLogBrush(LOGBRUSH* pLogBrush) const;

    bool IsCreated() const override { return m_data != nullptr; }
    int GetObjectType() const override { return OBJ_BRUSH; }
    BOOL DeleteObject() override;
    const void* GetSafeHandle() const override { return m_data.get(); }
    const std::shared_ptr<const GdiBrushData>& GetData() const { return m_data; }

    // The 8 x 8 hatch pattern: bit (7 - x) of row y set where the hatch
    // line is drawn.
    static const BYTE* HatchBits(int nIndex);

private:
    std::shared_ptr<const GdiBrushData> m_data;
};

class CFont : public CGdiObject {
public:
    CFont() = default;

    BOOL CreateFontIndirect(const LOGFONT* lpLogFont);
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                    BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                    BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename);
    // Size in tenths of a point; the height is converted with the DC's
    // vertical resolution and mapping (96 pixels per inch without a DC).
    BOOL CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC = nullptr);
    int GetLogFont(LOGFONT* pLogFont) const;

    bool IsCreated() const override { return m_data != nullptr; }
    int GetObjectType() const override { return OBJ_FONT; }
    BOOL DeleteObject() override;
    const void* GetSafeHandle() const override { return m_data.get(); }
    const std::shared_ptr<const LOGFONT>& GetData() const { return m_data; }

private:
    std::shared_ptr<const LOGFONT> m_data;
};

// A device bitmap: 32-bit pixels (QImage ARGB32), or a monochrome bitmap
// kept as black and white pixels with its flag set.
struct GdiBitmapData {
    QImage image;
    bool monochrome = false;
};

class CBitmap : public CGdiObject {
public:
    CBitmap() = default;

    // Bits in the device-bitmap layout (rows padded to 16 bits); 1 and 32
    // bits per pixel (24 accepted too). lpBits may be null (cleared
    // bitmap); nBitsSize, when lpBits is given, must cover every row.
    BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits,
                      size_t nBitsSize = 0);
    // A colour bitmap for drawing into; cleared to opaque black.
    BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
    // Takes a copy of the pixels (converted to 32 bits).
    BOOL CreateFromImage(const QImage& image);
    int GetBitmap(BITMAP* pBitMap) const;
    CSize GetBitmapDimension() const;

    bool IsCreated() const override { return m_data != nullptr; }
    int GetObjectType() const override { return OBJ_BITMAP; }
    BOOL DeleteObject() override;
    const void* GetSafeHandle() const override { return m_data.get(); }

    // Pixels: a memory DC that selected this bitmap draws into them.
    QImage* GetImage() { return m_data ? &m_data->image : nullptr; }
    const QImage* GetImage() const { return m_data ? &m_data->image : nullptr; }
    bool IsMonochrome() const { return m_data && m_data->monochrome; }
    const std::shared_ptr<GdiBitmapData>& GetData() const { return m_data; }

private:
    std::shared_ptr<GdiBitmapData> m_data;
};

// Palettes are only stored: the drawing surfaces here are always true
// colour, so selecting and realising one changes no pixels.
class CPalette : public CGdiObject {
public:
    CPalette() = default;

    // palNumEntries entries are read from the record.
    BOOL CreatePalette(const LOGPALETTE* lpLogPalette);
    BOOL CreatePalette(const PALETTEENTRY* pEntries, int nCount);
    int GetEntryCount() const { return m_data ? int(m_data->size()) : 0; }
    UINT GetPaletteEntries(UINT nStartIndex, UINT nNumEntries, PALETTEENTRY* lpPaletteColors) const;
    UINT SetPaletteEntries(UINT nStartIndex, UINT nNumEntries, const PALETTEENTRY* lpPaletteColors);
    BOOL ResizePalette(UINT nNumEntries);
    UINT GetNearestPaletteIndex(COLORREF crColor) const;

    bool IsCreated() const override { return m_data != nullptr; }
    int GetObjectType() const override { return OBJ_PAL; }
    BOOL DeleteObject() override;
    const void* GetSafeHandle() const override { return m_data.get(); }
    const std::shared_ptr<const std::vector<PALETTEENTRY>>& GetData() const { return m_data; }

private:
    std::shared_ptr<const std::vector<PALETTEENTRY>> m_data;
};

// The stock objects (WHITE_BRUSH ... DEFAULT_GUI_FONT); null for an unknown
// index. They are shared by every DC and must not be redefined.
CGdiObject* GetStockGdiObject(int nIndex);
