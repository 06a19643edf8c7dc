// Brush stampers: they receive a stroke's device points from the drawing
// context, lay stamps of a brush tip every spacing pixels along straight
// segments and apply each stamp to the context's target through its clip
// and selection. The plain stamper paints a colour; the variants clone,
// erase and smudge.
#pragma once

#include <cstdint>

#include "platform/framework/Object.h"
#include "raster/Affine2D.h"
#include "raster/BrushTip.h"
#include "raster/LockedBitmap.h"
#include "raster/RasterSurface.h"

// What a stamper reads of the drawing context that drives it.
class StamperContext {
public:
    virtual LockedBitmap* GetStampTarget() const = 0;
    // Union of the context's device-space clip rectangles.
    virtual RasterRect GetStampClipBounds() const = 0;
    // Document to device coordinates.
    virtual Affine2D GetStampDeviceMatrix() const = 0;
    // Null when there is none; an empty selection counts as none.
    virtual const LockedSelection* GetStampSelection() const = 0;
    // The target layer's protect-transparency setting.
    virtual int32_t GetStampKeepAlpha() const = 0;

protected:
    ~StamperContext() = default;
};

class BrushStamper : public CObject {
public:
    // With ownsTip set the stamper deletes the tip when destroyed.
    BrushStamper(WinRXBrushTip* tip, bool ownsTip);
    ~BrushStamper() override;
    BrushStamper(const BrushStamper&) = delete;
    BrushStamper& operator=(const BrushStamper&) = delete;

    // Starts a stroke at the device point: one stamp there.
    virtual void MoveTo(StamperContext* context, int32_t x, int32_t y);
    // Lays a stamp every spacing pixels from the last stamp towards (x, y)
    // and returns where the last stamp fell. A spacing of 0 or less lays
    // nothing.
    virtual RasterPoint LineTo(StamperContext* context, int32_t x, int32_t y);
    virtual void StampAt(StamperContext* context, int32_t x, int32_t y);
    virtual void SetColour(uint32_t colour);

    // Percent opacity after the fade over fadeLength stamps, as 0..255.
    int32_t GetFadedOpacity() const;
    // The stamp's rectangle around (x, y) for the tip's size.
    RasterRect GetStampRect(int32_t x, int32_t y) const;

    WinRXBrushTip* tip = nullptr;
    int32_t lastX = 0;
    int32_t lastY = 0;
    int32_t count = 0;        // stamps laid since the stroke began
    int32_t opacity = 100;    // percent
    int32_t fadeLength = 0;   // stamps over which the opacity falls to 0; 0 no fade
    uint32_t colour = 0;      // 0xAABBGGRR
    int32_t ownsTip = 0;

protected:
    // The part of the stamp at (x, y) that may be drawn: the clip bounds,
    // and with a selection its device bounds. False when nothing is left.
    struct StampArea {
        RasterRect area;
        RasterRect stamp;
        RasterRect selection;  // device bounds of the selection's mask
        const LockedSelection* mask = nullptr;
    };
    bool FindStampArea(StamperContext* context, int32_t x, int32_t y, StampArea& out) const;
    // Copies the stamp around (sx, sy) of `source` to the stamp around
    // (x, y) of the context's target through the tip (and selection).
    void CopyStamp(StamperContext* context, const LockedBitmap* source, int32_t sx, int32_t sy, int32_t x,
                   int32_t y) const;
    void CountStamp();
};

class CloneStamper : public BrushStamper {
public:
    CloneStamper(WinRXBrushTip* tip, bool ownsTip);

    void MoveTo(StamperContext* context, int32_t x, int32_t y) override;
    void StampAt(StamperContext* context, int32_t x, int32_t y) override;

    void SetSource(RasterPoint point);
    void SetAligned(bool flag);

    StamperContext* sourceContext = nullptr;  // whose target is copied from
    RasterPoint sourcePoint;
    RasterPoint sourcePosition;
    RasterPoint strokeStart;
    bool started = false;
    bool aligned = false;
};

class EraserStamper : public BrushStamper {
public:
    EraserStamper(WinRXBrushTip* tip, bool ownsTip);

    void StampAt(StamperContext* context, int32_t x, int32_t y) override;

    int32_t paintInstead = 0;  // paint `colour` (the background) instead of erasing
};

class SmudgeStamper : public BrushStamper {
public:
    SmudgeStamper(WinRXBrushTip* tip, bool ownsTip);

    // Only remembers the point: a smudge starts by picking up colour.
    void MoveTo(StamperContext* context, int32_t x, int32_t y) override;
    void StampAt(StamperContext* context, int32_t x, int32_t y) override;
};
