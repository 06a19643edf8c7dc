// ImageLightingFilter: coloured lights brighten (or, with a negative
// intensity, darken) the layer. A candle lights a disc around itself, a spot
// an elliptical patch within a cone. Lights are moved, turned, lengthened
// and widened by their handles in the preview.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "effects/core/ImageFilter.h"

struct LightSource {
    int x = 0;  // document pixels
    int y = 0;
    float direction = 0.0f;  // degrees
    float spread = 60.0f;    // full opening of a spot's cone, degrees
    float length = 80.0f;    // a candle's radius, a spot's reach
    float intensity = 250.0f;
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
    int type = 0;  // 0 spot, 1 candle

    enum { Spot = 0, Candle = 1 };
};

class ImageLightingFilter : public ImageFilter {
    DECLARE_DYNAMIC(ImageLightingFilter)
public:
    ImageLightingFilter();
    ~ImageLightingFilter() override;

    void Process(int left, int top, int right, int bottom, LockedBitmap* bitmap) override;
    void DrawOverlay(CDC* dc, int originX, int originY, float zoom) override;
    int OnPreviewMouseDown(CImagePreviewWnd* window, int x, int y, int originX, int originY, float zoom) override;
    int OnPreviewMouseUp(CImagePreviewWnd* window, int x, int y, int originX, int originY, float zoom) override;
    int OnPreviewMouseMove(CImagePreviewWnd* window, int x, int y, int originX, int originY, float zoom) override;

    // A new light at a document position: a copy of the selected light, or
    // the defaults when there is none; appended and selected.
    LightSource* AddLight(int x, int y);
    // Removes the selected light; the last remaining one becomes selected.
    void DeleteSelectedLight();
    LightSource* GetSelectedLight() const;
    int GetLightCount() const { return int(m_lights.size()); }
    LightSource* GetLight(int index) const;

    // Where the effect's messages to its dialog go (kOwnerUpdate when the
    // selected light changed or moved).
    void SetOwnerMessageHandler(std::function<void(unsigned)> handler) { m_ownerMessage = std::move(handler); }

    // The light's effect on a 32-bit bitmap, inside the rectangle, with
    // the light at (cx, cy) in the bitmap's pixels.
    static void ApplyLight(const LightSource& light, int cx, int cy, const CRect& rect, LockedBitmap* bitmap,
                           int* progress);

    std::vector<std::unique_ptr<LightSource>> m_lights;
    int m_nSelected = -1;
    int m_nIteration = 0;
    bool m_bDragging = false;
    int m_nDragLight = -1;
    bool m_bDragPosition = false;
    bool m_bDragDirection = false;
    bool m_bDragSpread = false;
    CPoint m_ptPress;

private:
    enum Handle { NoHandle, PositionHandle, SpreadHandle, DirectionHandle };
    // The handle under a preview-window point, and its light.
    Handle HitTest(CPoint point, int originX, int originY, float zoom, int& light) const;
    void Notify(unsigned message) const;
    void ShowHandleCursor(bool on);

    std::function<void(unsigned)> m_ownerMessage;
    bool m_bHandleCursor = false;
};
