// Fills: what colour every pixel of a filled area gets. WinRXFill is the
// base of the family; this file also holds the three kinds without control
// points (none, solid, and the blend of two fills). The colour-stop kinds
// are in FillGradient.h, FillBitmap.h and FillFractal.h.
//
// Geometry is held in one of two conventions chosen by the owner: target
// pixels, or thousandths of the filled box (0 left or top, 1000 right or
// bottom). Points are signed 32-bit (x, y) with y growing downwards.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/framework/Object.h"
#include "platform/framework/Point.h"
#include "platform/framework/Rect.h"
#include "platform/framework/String.h"
#include "raster/Affine2D.h"
#include "raster/RefColour.h"
#include "raster/TwoPartBlend.h"

class CRefBitmap;
class LockedBitmap;

// Type codes shared by fills and transparencies.
enum FillTypeCode : int32_t {
    kFillTypeNone = 0,
    kFillTypeSolid = 1,
    kFillTypeLinear = 2,
    kFillTypeRadial = 3,
    kFillTypeEllipse = 4,
    kFillTypeConical = 5,
    kFillTypeBitmap = 6,
    kFillTypeFractal = 7,
    kFillTypeSquare = 8,
    kFillTypeFourColour = 9,
    kFillTypeThreeColour = 10,
    kFillTypeBlend = 11,
};

// The archive version every fill and transparency writes.
constexpr int32_t kFillArchiveVersion = 11;

class WinRXFill : public CObject {
    DECLARE_SERIAL(WinRXFill)
public:
    WinRXFill();
    ~WinRXFill() override = default;
    WinRXFill(const WinRXFill&) = delete;
    WinRXFill& operator=(const WinRXFill&) = delete;

    // version (written as 11), tint.
    void Serialize(CArchive& ar) override;

    // --- Virtual operations, in their fixed order.
    virtual bool UsesColour(const CString& name) const;
    virtual bool UsesBitmap(const CRefBitmap& refBitmap) const;
    virtual bool IsBitmapFill() const;
    virtual void RenameColour(const CString& oldName, const CString& newName);
    virtual void FitToRect(const CRect& rect);
    virtual void ToThousandths(const CRect& rect);
    virtual void ToAbsolute(const CRect& rect);
    virtual void Transform(const Affine2D& matrix);
    virtual bool LoadBitmap();
    virtual void UnloadBitmap();
    virtual void GetPoints(CPoint& p0, CPoint& p1, CPoint& p2) const;
    virtual void SetPoints(const CPoint& p0, const CPoint& p1, const CPoint& p2);
    virtual void UnlinkColours();
    // Unlinks the colours that use the named colour, directly or through
    // their chain of references.
    virtual void UnlinkColour(const CString& colour);
    virtual bool PrepareBitmap();
    virtual void SetTint(int newTint);
    // Paints the 32-bit target: B, G and R of every pixel of its clip
    // (all of it for single colours); alpha is left.
    virtual void Render(LockedBitmap* target, bool rampPreview, bool useOwnPoints, bool reuseCache);
    // A new blend of a copy of this fill and a copy of other.
    virtual std::unique_ptr<WinRXFill> CreateBlend(const WinRXFill& other, int amount) const;
    // Copies type and tint; each class level copies its own fields only
    // when other is of that class.
    virtual void Assign(const WinRXFill& other);
    virtual bool IsEqual(const WinRXFill& other) const;

    // A new object of this object's class, assigned from it.
    std::unique_ptr<WinRXFill> Clone() const;

    int GetType() const { return type; }
    int GetTint() const { return tint; }
    int GetVersion() const { return version; }

    int32_t type = kFillTypeNone;
    int32_t tint = 0;  // -100..100
    int32_t version = kFillArchiveVersion;

    // Load mark of the last archive read (see FillArchive.h); not stored.
    uint64_t loadMark = 0;

protected:
    // The fill's tint on one colour, by the colour tint rule.
    COLORREF Tinted(COLORREF colour) const;
};

class WinRXFillNone : public WinRXFill {
    DECLARE_SERIAL(WinRXFillNone)
public:
    WinRXFillNone();

    bool UsesColour(const CString& name) const override;
    void GetPoints(CPoint& p0, CPoint& p1, CPoint& p2) const override;
    // Paints white.
    void Render(LockedBitmap* target, bool rampPreview, bool useOwnPoints, bool reuseCache) override;
    // Copies nothing.
    void Assign(const WinRXFill& other) override;
};

class WinRXFillSolid : public WinRXFill {
    DECLARE_SERIAL(WinRXFillSolid)
public:
    WinRXFillSolid();
    explicit WinRXFillSolid(const CRefColour& source);

    // Base part, then the colour record.
    void Serialize(CArchive& ar) override;

    bool UsesColour(const CString& name) const override;
    void RenameColour(const CString& oldName, const CString& newName) override;
    void GetPoints(CPoint& p0, CPoint& p1, CPoint& p2) const override;
    void UnlinkColours() override;
    void UnlinkColour(const CString& colour) override;
    void Render(LockedBitmap* target, bool rampPreview, bool useOwnPoints, bool reuseCache) override;
    void Assign(const WinRXFill& other) override;

    // The colour's value with the fill's tint applied.
    COLORREF GetEffectiveColour() const;

    CRefColour colour;
};

// Two fills mixed by an amount: what one part uses, the blend uses.
class WinRXFillBlend : public TwoPartBlend<WinRXFill> {
    DECLARE_SERIAL(WinRXFillBlend)
public:
    WinRXFillBlend();

    bool UsesColour(const CString& name) const override;
    bool UsesBitmap(const CRefBitmap& refBitmap) const override;
    void RenameColour(const CString& oldName, const CString& newName) override;
    bool PrepareBitmap() override;
    void SetTint(int newTint) override;
};
