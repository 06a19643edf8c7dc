// Scan-line seed fill. CFiller owns the region's rectangle, a one-bit
// visited map and the span stack, and asks its subclass where pixels are,
// which ones belong to the region and what to do with those that do.
// CFillerBitmap is the fill tool's subclass: it tests the colours of a
// source bitmap against a tolerance and paints a colour into a target
// bitmap through a blend mode, an opacity and the selection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/framework/Rect.h"
#include "platform/framework/WinTypes.h"
#include "raster/LockedBitmap.h"

// One span waiting on the stack: columns x1..x2 of row y to look at, found
// from a parent span whose widened ends were px1 and px2, moving by dy.
struct FillSpan {
    int32_t x1 = 0;
    int32_t x2 = 0;
    int32_t px1 = 0;
    int32_t px2 = 0;
    int32_t y = 0;
    int8_t dy = 0;
};

// Last-in first-out span records, allocated in blocks of 4096 that are
// kept until the fill ends.
class FillSpanStack {
public:
    static constexpr size_t kBlockSize = 4096;

    void Push(const FillSpan& span);
    bool Pop(FillSpan& span);
    size_t GetBlockCount() const { return blocks.size(); }

private:
    std::vector<std::unique_ptr<FillSpan[]>> blocks;
    size_t size = 0;
};

class CFiller {
public:
    CFiller() = default;
    explicit CFiller(const RECT& rect);
    virtual ~CFiller();
    CFiller(const CFiller&) = delete;
    CFiller& operator=(const CFiller&) = delete;

    // Pixel addresses; the base has none (null).
    virtual uint8_t* SourceAddress(int32_t x, int32_t y);
    virtual uint8_t* PreviousSource(uint8_t* address);
    virtual uint8_t* NextSource(uint8_t* address);
    virtual uint8_t* TargetAddress(int32_t x, int32_t y);
    virtual uint8_t* PreviousTarget(uint8_t* address);
    virtual uint8_t* NextTarget(uint8_t* address);
    // Whether the pixel at (x, y), whose source address is given, belongs
    // to the region. Called right before Accept for the same pixel.
    virtual bool Matches(int32_t x, int32_t y, uint8_t* source) = 0;
    // Called once for every pixel of the region.
    virtual void Accept(int32_t x, int32_t y, uint8_t* target) = 0;

    // New region and visited map. False (and an empty region) when the map
    // cannot be allocated.
    bool SetRect(const RECT& rect);
    const CRect& GetRect() const { return rect; }

    // Fills the 4-connected region of the seed. A seed outside the region's
    // rectangle, already visited or not matching fills nothing.
    void Fill(int32_t x, int32_t y);

    // Blocks of span records the last fill needed.
    size_t GetSpanBlockCount() const { return spanBlocks; }

protected:
    template <class Self>
    static void Run(Self& self, int32_t x, int32_t y);

    CRect rect;
    std::unique_ptr<uint8_t[]> visited;  // bit (x mod 8) of byte y * rowBytes + x / 8
    int32_t rowBytes = 0;
    size_t visitedSize = 0;
    size_t spanBlocks = 0;
};

class CFillerBitmap final : public CFiller {
public:
    CFillerBitmap() = default;

    // Paints `colour` (0x00BBGGRR) over the region of the source connected
    // to the seed (surface coordinates of the source) whose colours lie
    // within `tolerance` of the seed's. The opacity is a percent 0..100;
    // `selection` may be null. Both bitmaps are 32 or 8 bits per pixel and
    // are used inside their clip rectangles only.
    void FloodFill(LockedBitmap* target, const LockedBitmap* source, int32_t seedX, int32_t seedY,
                   int32_t tolerance, COLORREF colour, int32_t opacityPercent, int32_t blendMode,
                   const LockedSelection* selection, int32_t keepAlpha);

    // The fill's (x, y) is relative to each bitmap's clip rectangle;
    // neighbours are one pixel apart. No bounds are checked.
    uint8_t* SourceAddress(int32_t x, int32_t y) override;
    uint8_t* PreviousSource(uint8_t* address) override { return address - sourceBytes; }
    uint8_t* NextSource(uint8_t* address) override { return address + sourceBytes; }
    uint8_t* TargetAddress(int32_t x, int32_t y) override;
    uint8_t* PreviousTarget(uint8_t* address) override { return address - targetBytes; }
    uint8_t* NextTarget(uint8_t* address) override { return address + targetBytes; }
    bool Matches(int32_t x, int32_t y, uint8_t* source) override;
    void Accept(int32_t x, int32_t y, uint8_t* target) override;

private:
    // The selection's level at (x, y), 0 outside its bounds.
    int32_t SelectionLevel(int32_t x, int32_t y) const;
    // Accept's work for a pixel whose matched source word is given; inlined
    // into the one-thread search as Accept was.
    [[gnu::always_inline]] inline void Paint(int32_t x, int32_t y, uint8_t* target, uint32_t matched) const;
    // The source word Matches would have remembered at (x, y).
    uint32_t MatchedAt(int32_t x, int32_t y);
    // Paints every visited pixel, rows over the cores.
    void PaintVisited();

    int32_t sourceBytes = 4;
    int32_t targetBytes = 4;
    RECT sourceClip{};
    RECT targetClip{};
    uint8_t lowLevel = 0;
    uint8_t highLevel = 255;
    uint8_t low[3] = {0, 0, 0};
    uint8_t high[3] = {255, 255, 255};
    bool seedTransparent = false;
    uint32_t fillColour = 0;  // bytes B, G, R in memory order; alpha on top without a selection
    int32_t blendMode = 0;
    int32_t keepAlpha = 0;
    const LockedSelection* selection = nullptr;
    bool useSelection = false;
    uint8_t opacity = 0;
    uint32_t matchedPixel = 0;
    uint8_t* sourcePixels = nullptr;
    uint8_t* targetPixels = nullptr;
    ptrdiff_t sourcePitch = 0;  // in bytes
    ptrdiff_t targetPitch = 0;
    // The selection's mask, read once per fill.
    const uint8_t* selectionMask = nullptr;
    CRect selectionBounds;
    // On several threads the search only marks the region; it is painted
    // after the search, over the cores.
    bool paintAfterSearch = false;
};
