// CSelection: the document's selection, an 8-bit coverage mask (0 not
// selected, 255 fully selected) over a bounding rectangle in document
// pixels, with the canvas rectangle and two cached lists of outline points
// for drawing the marching ants.
//
// Mask index of document point (x, y) inside bounds:
//   (y - bounds.top) * bounds.Width() + (x - bounds.left).
// Every change of mask or bounds drops the outline cache.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/framework/Archive.h"
#include "platform/framework/Object.h"
#include "platform/framework/Point.h"
#include "platform/framework/Rect.h"
#include "raster/Affine2D.h"
#include "raster/LockedBitmap.h"
#include "raster/RasterSurface.h"
#include "raster/SelectionPointList.h"

class CDC;

class CSelection : public CObject, public LockedSelection {
    DECLARE_SERIAL(CSelection)
public:
    // Combine modes: 2 subtracts, every other mode adds.
    enum { combineAdd = 1, combineSubtract = 2 };
    // Modify codes.
    enum {
        modifyGrow = 0,     // grow (amount > 0) or shrink (amount < 0) by |amount| pixels
        modifyFeather = 1,  // soft outward edge of radius amount
        modifyInvert = 2,
        modifyScale = 3,    // levels times amount percent
        modifySimilar = 4,  // add the pixels whose colours lie in the selected range
        modifyGrowByColour = 5,
    };
    static constexpr int32_t kOutlineListSize = 65536;

    CSelection();
    CSelection(const CSelection& other);
    CSelection& operator=(const CSelection& other);
    ~CSelection() override;

    void Assign(const CSelection& other);

    bool IsEmpty() const override;
    CRect GetBoundsRect() const override { return bounds; }
    uint8_t* GetMask() const { return mask.get(); }
    // Describes the mask as an 8-bit surface of the bounds' size (no copy).
    void GetMaskSurface(RasterSurface* out) const override;
    CPoint GetOrigin() const { return bounds.TopLeft(); }
    void SetOrigin(CPoint origin);
    bool Contains(int x, int y) const;
    int GetValueAt(int x, int y) const;

    const CRect& GetExtent() const { return extent; }
    void SetExtent(const CRect& rect) { extent = rect; }

    void Clear();
    void SetRect(const CRect& rect);
    // The mask becomes a copy of the 8-bit surface at (0, 0).
    void SetFromSurface(const RasterSurface* surface);
    // Coordinates are `divisor` times finer than pixels. Refused (false, the
    // selection left as it was) for a divisor of 0 or less, a negative
    // polygon or point count.
    bool SetPolyPolygon(const RasterPoint* points, const int32_t* counts, int32_t polygonCount, int32_t fillRule,
                        int32_t antiAlias, int32_t divisor);
    bool SetPolygon(const RasterPoint* points, int32_t count, int32_t fillRule, int32_t antiAlias, int32_t divisor);
    // The magic wand: selects with `level` the region connected to the seed
    // whose colours lie within the tolerance of the seed's. The source is
    // placed at `placement` in document pixels. False, with the selection
    // unchanged, for a seed outside placement and canvas, an unusable source
    // or a failed allocation.
    bool SelectContiguous(int x, int y, int tolerance, const RasterSurface* source, const CRect& placement,
                          int canvasWidth, int canvasHeight, int level);
    void Combine(const CSelection& other, int mode);
    // Always false. `source` and `rect` are used by codes 4 and 5 only.
    bool Modify(int code, int amount, const LockedBitmap* source, const RECT* rect);

    // Marching ants in colours A and B through the view's two matrices.
    void DrawOutline(CDC* dc, COLORREF colourA, COLORREF colourB, const Affine2D& deviceToDocument,
                     const Affine2D& documentToDevice);
    // Inverting outline: every pixel it touches is inverted once, so a
    // second identical call restores the picture. The device context's
    // state is saved and restored.
    void DrawOutlineInverted(CDC* dc, const Affine2D& deviceToDocument, const Affine2D& documentToDevice) const;
    void BuildOutline();
    const SelectionPointList& GetRowTransitions() const { return rowTransitions; }
    const SelectionPointList& GetColumnTransitions() const { return columnTransitions; }

    int GetMemorySize() const;

    void Serialize(CArchive& ar) override;
    void AssertValid() const override {}
    void Dump() const {}

    // The marching-ants phase shared by every selection; for tests.
    static uint8_t GetOutlinePhase();
    static void ResetOutlinePhase();

private:
    void ResetOutline();
    void FreeMask();
    size_t MaskArea() const;
    // Grows the mask to the extent (zeroed outside the old bounds).
    bool ExpandToExtent();
    // Cuts the mask to its non-zero levels; frees it when all are 0.
    void CropToContent();
    void GrowOrShrink(int amount);
    void Feather(int radius);
    void AddSimilar(int amount, const LockedBitmap* source, const RECT* rect, bool connected);

    std::unique_ptr<uint8_t[]> mask;
    CRect bounds;
    CRect extent;
    SelectionPointList rowTransitions;
    SelectionPointList columnTransitions;
};

// Reads a CSelection written with CArchive::WriteObject.
CArchive& operator>>(CArchive& ar, CSelection*& pSelection);
