// Transparencies: how strongly a fill is applied at every pixel of the
// filled area, as levels 0..255 (255 fully applied). WinRXTrans is the base
// of the family; this file also holds the kinds without control points
// (none, solid, and the blend of two transparencies). The level-ramp kinds
// are in TransGradient.h and TransBitmap.h.
//
// Transparencies share the fills' type codes and point conventions
// (Fill.h), but not their default points or point roles.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/framework/Object.h"
#include "platform/framework/Point.h"
#include "platform/framework/Rect.h"
#include "raster/Affine2D.h"
#include "raster/Fill.h"
#include "raster/TwoPartBlend.h"

class CRefBitmap;
class LockedBitmap;

class WinRXTrans : public CObject {
    DECLARE_SERIAL(WinRXTrans)
public:
    WinRXTrans();
    ~WinRXTrans() override = default;
    WinRXTrans(const WinRXTrans&) = delete;
    WinRXTrans& operator=(const WinRXTrans&) = delete;

    // version (written as 11).
    void Serialize(CArchive& ar) override;

    // --- Virtual operations, in their fixed order.
    virtual bool UsesBitmap(const CRefBitmap& refBitmap) const;
    virtual bool IsBitmapTrans() const;
    virtual void FitToRect(const CRect& rect);
    virtual void ToAbsolute(const CRect& rect);
    virtual void ToThousandths(const CRect& rect);
    virtual void GetPoints(CPoint& p0, CPoint& p1, CPoint& p2) const;
    virtual void SetPoints(const CPoint& p0, const CPoint& p1, const CPoint& p2);
    virtual void Transform(const Affine2D& matrix);
    // A new object of this object's class, assigned from it.
    virtual std::unique_ptr<WinRXTrans> Clone() const;
    // Each class copies its own fields, and only from its own class; the
    // type never changes.
    virtual void Assign(const WinRXTrans& other);
    // Paints the 32-bit target as a grey picture of the transparency (B, G
    // and R carry the value; alpha is left).
    virtual void Render(LockedBitmap* target, bool rampPreview, bool useOwnPoints, bool reuseCache);

    int GetType() const { return type; }

    int32_t type = kFillTypeNone;
    int32_t version = kFillArchiveVersion;

    // Load mark of the last archive read (see FillArchive.h); not stored.
    uint64_t loadMark = 0;

protected:
    static RasterSurface* ColourTarget(LockedBitmap* target);
};

class WinRXTransNone : public WinRXTrans {
    DECLARE_SERIAL(WinRXTransNone)
public:
    WinRXTransNone();

    void GetPoints(CPoint& p0, CPoint& p1, CPoint& p2) const override;
    void Assign(const WinRXTrans& other) override;
    // Paints 0.
    void Render(LockedBitmap* target, bool rampPreview, bool useOwnPoints, bool reuseCache) override;
};

class WinRXTransSolid : public WinRXTrans {
    DECLARE_SERIAL(WinRXTransSolid)
public:
    WinRXTransSolid();

    // Base part, level.
    void Serialize(CArchive& ar) override;

    void GetPoints(CPoint& p0, CPoint& p1, CPoint& p2) const override;
    void Assign(const WinRXTrans& other) override;
    // Paints 255 - level.
    void Render(LockedBitmap* target, bool rampPreview, bool useOwnPoints, bool reuseCache) override;

    // Stores the low byte.
    void SetLevel(int newLevel) { level = newLevel & 0xFF; }
    int GetLevel() const { return level & 0xFF; }

    int32_t level = 0;
};

// Two transparencies mixed by an amount.
class WinRXTransBlend : public TwoPartBlend<WinRXTrans> {
    DECLARE_SERIAL(WinRXTransBlend)
public:
    WinRXTransBlend();
};
