// The pixel sinks behind a device context. A DC turns every call into a
// set of device pixels and a raster operation; a device applies it: to the
// pixels of a QImage (exact, every raster operation), or through a QPainter
// (widgets, printers: the operations a QPainter can express).
#pragma once

#include "platform/gdi/Coverage.h"

#include <QImage>
#include <QPainter>

#include <cstdint>
#include <memory>
#include <vector>

// P of a raster operation: a solid colour or a tiled pattern whose pixels
// with alpha 0 are left alone (the gaps of a transparent hatch).
struct GdiPaint {
    uint32_t rgb = 0;          // 0x00RRGGBB
    const QImage* pattern = nullptr;  // ARGB32
    int orgX = 0;
    int orgY = 0;

    // False when the pixel is a transparent gap.
    bool At(int x, int y, uint32_t& out) const
    {
        if (!pattern) {
            out = rgb;
            return true;
        }
        int w = pattern->width(), h = pattern->height();
        int px = (x - orgX) % w, py = (y - orgY) % h;
        if (px < 0)
            px += w;
        if (py < 0)
            py += h;
        uint32_t v = reinterpret_cast<const uint32_t*>(pattern->constScanLine(py))[px];
        if ((v >> 24) == 0)
            return false;
        out = v & 0xFFFFFFu;
        return true;
    }
};

// S of a raster operation: pixels of an image picked per device column and
// row (nearest neighbour); -1 marks a column or row outside the source.
struct GdiSource {
    QImage image;            // ARGB32
    QRect dest;              // device rectangle the maps cover
    std::vector<int> xmap;   // dest.width() entries
    std::vector<int> ymap;   // dest.height() entries
    bool monochrome = false; // black takes fg, white takes bg
    uint32_t fg = 0;
    uint32_t bg = 0xFFFFFF;

    bool At(int x, int y, uint32_t& out, uint32_t& alpha) const
    {
        int sx = xmap[size_t(x - dest.left())], sy = ymap[size_t(y - dest.top())];
        if (sx < 0 || sy < 0)
            return false;
        uint32_t v = reinterpret_cast<const uint32_t*>(image.constScanLine(sy))[sx];
        alpha = v >> 24;
        out = v & 0xFFFFFFu;
        if (monochrome) {
            out = out ? bg : fg;
            alpha = 255;
        }
        return true;
    }
};

// D = rop3(P, S, D), bitwise on the colour bits; bit i of rop3 is the
// result for P = bit 2 of i, S = bit 1, D = bit 0.
inline uint32_t GdiRop3(uint8_t rop, uint32_t p, uint32_t s, uint32_t d)
{
    switch (rop) {
    case 0xCC: return s;
    case 0xF0: return p;
    case 0x55: return ~d;
    case 0x66: return s ^ d;
    case 0x5A: return p ^ d;
    case 0xA5: return ~(p ^ d);
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x00: return 0;
    case 0xFF: return ~0u;
    case 0xAA: return d;
    default: break;
    }
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (rop & (1 << i))
            r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return r;
}

// The ternary operation of a binary mix mode (P and D only).
inline uint8_t GdiRop2ToRop3(int rop2)
{
    int t = (rop2 - 1) & 0xF;  // bit (P<<1 | D)
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i) {
        int p = (i >> 2) & 1, d = i & 1;
        if (t & (1 << ((p << 1) | d)))
            r |= uint8_t(1 << i);
    }
    return r;
}

inline bool GdiRopUsesSource(uint8_t rop) { return ((rop >> 2) & 0x33) != (rop & 0x33); }
inline bool GdiRopUsesDest(uint8_t rop) { return ((rop >> 1) & 0x55) != (rop & 0x55); }

class CDCDevice {
public:
    virtual ~CDCDevice() = default;

    // Device pixels; nothing is ever written outside.
    virtual QRect Bounds() const = 0;
    virtual void Apply(const CCoverage& cov, const GdiPaint& paint, const GdiSource* pSrc, uint8_t rop3) = 0;
    // Pixels to read (BitBlt source, GetPixel); null when the device has none.
    virtual const QImage* Pixels() const { return nullptr; }
    // A painter in device pixels for text, clipped to clip; EndPainter after.
    virtual QPainter* BeginPainter(const QRegion& clip) = 0;
    virtual void EndPainter() = 0;
    virtual bool IsPrinter() const { return false; }
    // Copies the source part of an image scaled onto target (device
    // pixels, mirrored when the rectangle's width or height is negative);
    // false when the device does not do it itself.
    virtual bool DrawImage(const QRectF& target, const QImage& image, const QRectF& source, const QRegion& clip)
    {
        (void)target, (void)image, (void)source, (void)clip;
        return false;
    }
};

// A device over a QImage, which it converts to 32-bit pixels when needed.
class CImageDevice : public CDCDevice {
public:
    explicit CImageDevice(QImage* pImage);
    // Keeps the bitmap's pixels alive while selected.
    explicit CImageDevice(std::shared_ptr<void> owner, QImage* pImage);

    QRect Bounds() const override;
    void Apply(const CCoverage& cov, const GdiPaint& paint, const GdiSource* pSrc, uint8_t rop3) override;
    const QImage* Pixels() const override { return m_pImage; }
    QPainter* BeginPainter(const QRegion& clip) override;
    void EndPainter() override;

private:
    std::shared_ptr<void> m_owner;
    QImage* m_pImage;
    std::unique_ptr<QPainter> m_painter;
};

// A device over a QPainter (widgets, printers). Raster operations that mix
// with the destination map to the painter's raster composition modes.
class CPainterDevice : public CDCDevice {
public:
    CPainterDevice(QPainter* pPainter, const QRect& bounds, bool bPrinter);

    QRect Bounds() const override { return m_bounds; }
    void Apply(const CCoverage& cov, const GdiPaint& paint, const GdiSource* pSrc, uint8_t rop3) override;
    QPainter* BeginPainter(const QRegion& clip) override;
    void EndPainter() override;
    bool IsPrinter() const override { return m_bPrinter; }
    bool DrawImage(const QRectF& target, const QImage& image, const QRectF& source, const QRegion& clip) override;

private:
    QPainter* m_pPainter;
    QRect m_bounds;
    bool m_bPrinter;
};
