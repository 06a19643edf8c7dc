// LockedLTB: a locked bitmap over a kit bitmap. It is the class of every
// layer image and layer mask and defines how their pixels are stored in the
// native document.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/imagingkit/KitBitmap.h"
#include "raster/LockedBitmap.h"

#include "platform/framework/Exception.h"

class CArchive;

// A damaged layer-pixel record; the message says what is wrong with it
// ("pixel data is shorter than its size") for the reader to place.
class CPixelRecordException : public CArchiveException {
public:
    explicit CPixelRecordException(const CString& reason, int cause = genericException)
        : CArchiveException(cause), m_strReason(reason)
    {
    }
    using CException::GetErrorMessage;
    CString GetErrorMessage() const override { return m_strReason; }

private:
    CString m_strReason;
};

class LockedLTB : public LockedBitmap {
    DECLARE_SERIAL(LockedLTB)
public:
    // One source position of the quad mapping, 16.16 fixed point.
    struct EdgePoint {
        int32_t x = 0;
        int32_t y = 0;
    };

    LockedLTB() = default;
    // Callers pass 1 and 2 for new bitmaps, 1 and 0 to load pictures.
    LockedLTB(int colourOrderCode, int viewPerspectiveCode);
    ~LockedLTB() override;

    void Serialize(CArchive& ar) override;

    bool LoadFromFile(LPCTSTR path) override;
    bool Create(int width, int height, int bitsPerPixel, bool fill) override;
    // Reads the raw-data resource ":/RAW/<id>" of the program's resources.
    bool LoadFromResource(HANDLE instance, UINT id) override;
    std::unique_ptr<LockedBitmap> Duplicate() const override;
    void PaintStretched(LockedPaintTarget* dc, int x, int y, int width, int height, int srcX, int srcY,
                        int srcWidth, int srcHeight) override;
    void Paint(LockedPaintTarget* dc, int x, int y, int width, int height, int srcX, int srcY) override;
    int GetWidth() const override { return kitBitmap.width; }
    int GetHeight() const override { return kitBitmap.height; }
    int GetXResolution() const override { return kitBitmap.xResolution; }
    int GetYResolution() const override { return kitBitmap.yResolution; }
    void AddToAlpha(int delta) override;
    void Resize(CSize size) override;
    void Rotate(int angle, int flags, COLORREF fill) override;
    void Flip() override;
    void Reverse() override;
    void AdjustHueSaturationLightness(int hue, int saturation, int lightness) override;
    void AdjustHueSaturationLightnessSoft(int hue, int saturation, int lightness) override;
    void Equalize() override;
    void AdjustBrightnessContrast(int brightness, int contrast) override;
    void Posterize(int levels) override;
    void ApplyEffect(int code) override;
    void Blur(int size) override;
    void EnhanceEdges() override;
    void FindVerticalEdges() override;
    void FindHorizontalEdges() override;
    void AddNoise(int channel, int amount) override;
    void ApplyEffect7() override;
    void MedianFilter(int size) override;
    void Sharpen(int amount) override;
    void Solarize(int threshold) override;
    void FilterPreset4() override;
    void Emboss(int direction, int depth) override;
    void FilterPreset0() override;
    void Mosaic(int tileSize) override;
    void Invert() override;
    bool Acquire(intptr_t window) override;

    // Takes the kit bitmap over (the handle is moved in).
    virtual bool AdoptKitBitmap(KitBitmap handle);
    // Replaces the image by a 32-bit copy of a packed DIB of `size` bytes.
    virtual bool SetFromDIB(const BITMAPINFOHEADER* header, size_t size);
    virtual void BlurByRadius(int radius, const RasterProgress& progress, float exponent);

    void ConvertColourOrder(int order);
    // A packed DIB of the image; empty on failure.
    std::vector<uint8_t> CreateDIB() const;
    // Hands the kit bitmap to the caller; the surface's pixels are gone.
    KitBitmap& GetBitmapHandle(KitBitmap& destination);
    std::unique_ptr<LockedLTB> CopyRegion(const CRect& rect) const;
    std::unique_ptr<LockedLTB> MakeAlphaImage() const;
    void PrepareQuadMapping();
    // Fills the rectangle with the source mapped bilinearly from the
    // quadrilateral whose left edge runs (x0, y0)-(x1, y1) and right edge
    // (x2, y2)-(x3, y3), top to bottom, in 16.16 source coordinates.
    void MapQuad(const CRect& rect, const LockedBitmap* source, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                 int32_t x2, int32_t y2, int32_t x3, int32_t y3);
    // Maps one row of cells over the rows top..bottom: cell c covers the
    // columns left + c x step up to the next cell or right, and its corners
    // are points c and c + 1 of the upper and lower rows of 16.16 source
    // positions. Each pixel is what MapQuad makes of that cell, but no edge
    // table is kept, so threads may map different rows into one bitmap at
    // once. Cells one pixel wide and high read only the upper row's point c.
    void MapQuadRow(int left, int right, int top, int bottom, int step, const LockedBitmap* source,
                    const int32_t* upperX, const int32_t* upperY, const int32_t* lowerX, const int32_t* lowerY);
    // Whether MapQuad and MapQuadRow can sample the source into this bitmap
    // (both 32-bit and unpadded, the source at least two pixels each way);
    // when not, they leave this bitmap as it is.
    bool CanMapQuadsFrom(const LockedBitmap* source) const;

    // Names the later subsystems call these operations by.
    bool LoadFromDIB(const BITMAPINFOHEADER* header, size_t size) { return SetFromDIB(header, size); }
    void GaussianBlur(int radius, const RasterProgress& progress, float exponent)
    {
        BlurByRadius(radius, progress, exponent);
    }
    void AdjustHSL(int hue, int saturation, int lightness) { AdjustHueSaturationLightness(hue, saturation, lightness); }
    void BrightnessContrast(int brightness, int contrast) { AdjustBrightnessContrast(brightness, contrast); }
    void Median(int size) { MedianFilter(size); }

    std::vector<EdgePoint> leftEdges;
    std::vector<EdgePoint> rightEdges;
    KitBitmap kitBitmap;
    int32_t colourOrder = 1;
    int32_t viewPerspective = 2;
    bool accessed = false;

private:
    // Points the surface at the kit bitmap after it was (re)built.
    void SetSurfaceFromKit(int channelOrder, int bottomUp);
    void LoadRawRecord(CArchive& ar);
    void LoadEmbeddedFile(CArchive& ar, DWORD length);
    // Runs a kit operation on the bitmap, or on the selection's bounds mixed
    // back through its mask when a non-empty selection is attached.
    template <class Op>
    void RunThroughSelection(Op op);
    // Runs a kit operation on the bitmap and on its alpha plane.
    template <class Op>
    void RunWithAlpha(Op op);
};
