// LockedBitmap: a raster surface that stays valid for the object's life, with
// the virtual operations that create, load, paint, measure and filter the
// whole image. The concrete classes keep their pixels in a kit bitmap
// (LockedLTB) or in a packed DIB (LockedDIB).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/framework/Object.h"
#include "platform/framework/Point.h"
#include "platform/framework/Rect.h"
#include "platform/framework/WinTypes.h"
#include "raster/BlurKernels.h"
#include "raster/RasterSurface.h"

class QImage;

// Painting target of the paint operations. The drawing layer's device
// context will take this place; until then callers paint into a QImage.
using LockedPaintTarget = QImage;

// What a locked bitmap consults of an attached selection: its bounding
// rectangle in image pixels and its coverage as an 8-bit surface of that
// rectangle's size. The selection mask class implements it.
class LockedSelection {
public:
    virtual bool IsEmpty() const = 0;
    virtual CRect GetBoundsRect() const = 0;
    virtual void GetMaskSurface(RasterSurface* out) const = 0;

protected:
    ~LockedSelection() = default;
};

class LockedBitmap : public CObject {
public:
    ~LockedBitmap() override = default;

    // --- Virtual operations, in their fixed order.
    virtual HANDLE GetPaintPalette(LockedPaintTarget* dc);
    virtual bool LoadFromFile(LPCTSTR path) = 0;
    // bitsPerPixel 0 asks for the 8-bit kind of the concrete class.
    virtual bool Create(int width, int height, int bitsPerPixel, bool fill) = 0;
    virtual bool LoadFromResource(HANDLE instance, UINT id) = 0;
    virtual std::unique_ptr<LockedBitmap> Duplicate() const = 0;
    virtual void PaintStretched(LockedPaintTarget* dc, int x, int y, int width, int height, int srcX, int srcY,
                                int srcWidth, int srcHeight) = 0;
    virtual void Paint(LockedPaintTarget* dc, int x, int y, int width, int height, int srcX, int srcY) = 0;
    // With a mask: alpha <- (255 - m) * alpha / 255 where the mask is set.
    // Without: every alpha becomes the level.
    virtual void ClearAlphaThroughMask(const RasterSurface* mask, int level);
    virtual void SetAlphaInRect(const CRect& rect, int level);
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual int GetByteSize() const;
    // Bounds of the visible content inside the clip, relative to its corner.
    virtual CRect GetContentRect() const;
    virtual int GetXResolution() const = 0;
    virtual int GetYResolution() const = 0;
    // 0xAABBGGRR, 0 outside the image; 8-bit levels read as opaque grey.
    virtual uint32_t GetPixel(int x, int y) const;
    virtual void AddToAlpha(int delta);
    virtual void Resize(CSize size);
    virtual void Rotate(int angle, int flags, COLORREF fill);
    virtual void Flip();
    virtual void Reverse();
    virtual void AdjustHueSaturationLightness(int hue, int saturation, int lightness);
    virtual void AdjustHueSaturationLightnessSoft(int hue, int saturation, int lightness);
    virtual void Equalize();
    virtual void AdjustBrightnessContrast(int brightness, int contrast);
    virtual void Posterize(int levels);
    virtual void ApplyEffect(int code);
    virtual void Blur(int size);
    virtual void Soften();
    virtual void EnhanceEdges();
    virtual void FindVerticalEdges();
    virtual void FindHorizontalEdges();
    virtual void AddNoise(int channel, int amount);
    virtual void ApplyEffect7();
    virtual void MedianFilter(int size);
    virtual void Sharpen(int amount);
    virtual void Solarize(int threshold);
    virtual void FilterPreset4();
    virtual void Emboss(int direction, int depth);
    virtual void FilterPreset0();
    virtual void Mosaic(int tileSize);
    virtual void Invert();
    virtual void RenderShadow(LockedBitmap* target, int spread, int unused, int dx, int dy, COLORREF colour);
    virtual void RenderBevel(LockedBitmap* target, int radius, int depthPercent, int angle, int unused,
                             COLORREF highlight, COLORREF shadow, const RasterProgress& progress);
    virtual bool Acquire(intptr_t window);

    // --- Non-virtual operations.
    CRect GetClipRect() const;
    CRect SetClipRect(const CRect& rect);
    LockedSelection* SetSelection(LockedSelection* newSelection);
    void SetChannelOrder(int order);
    // Fills the clip with 0xAABBGGRR, or mixes it in through an 8-bit mask.
    void FillColour(const RasterSurface* mask, uint32_t colour);

    // Names the later subsystems call these operations by.
    void ApplyImageOperation(int code) { ApplyEffect(code); }
    void MultiplyAlphaByInverseMask(const RasterSurface* mask, int level) { ClearAlphaThroughMask(mask, level); }
    // Relief of the source's alpha written into this bitmap.
    void Bevel(LockedBitmap* source, int blur, int strength, int angle, int distance, COLORREF highlight,
               COLORREF shadow, const RasterProgress& progress)
    {
        source->RenderBevel(this, blur, strength, angle, distance, highlight, shadow, progress);
    }

    RasterSurface surface{};
    uint8_t* pixels = nullptr;             // same address as surface.pixels
    LockedSelection* selection = nullptr;  // not owned

protected:
    LockedBitmap() = default;
    LockedBitmap(const LockedBitmap&) = delete;
    LockedBitmap& operator=(const LockedBitmap&) = delete;

    // Row padding that brings width x bytes-per-pixel to a multiple of 4
    // (none at 32 bits).
    static int PaddingFor(int width, int bitsPerPixel);
    // The program's binary resource of a type ("RAW", "BITMAP") and id. The
    // resources are one set for the whole process, so the module instance
    // only names the caller.
    static bool ReadProgramResource(HANDLE instance, const char* type, UINT id, std::vector<uint8_t>& out);
};
