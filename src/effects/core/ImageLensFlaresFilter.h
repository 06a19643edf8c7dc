// ImageLensFlaresFilter: the light of a bright source and the reflections of
// a camera lens added to the layer: a glow, streaks and a ring around the
// light centre, and discs and rings on the line from the image centre
// through it. The centre is dragged in the preview.
#pragma once

#include <functional>

#include "effects/core/ImageFilter.h"

class ImageLensFlaresFilter : public ImageFilter {
    DECLARE_DYNAMIC(ImageLensFlaresFilter)
public:
    enum Lens { Normal = 0, Lens35mm = 1, Lens105mm = 2 };

    ImageLensFlaresFilter();

    std::unique_ptr<ImageFilter> Interpolate(const ImageFilter* end, float t) const override;
    void Process(int left, int top, int right, int bottom, LockedBitmap* bitmap) override;
    void DrawOverlay(CDC* dc, int originX, int originY, float zoom) override;
    int OnPreviewMouseDown(CImagePreviewWnd* window, int x, int y, int originX, int originY, float zoom) override;
    int OnPreviewMouseUp(CImagePreviewWnd* window, int x, int y, int originX, int originY, float zoom) override;
    int OnPreviewMouseMove(CImagePreviewWnd* window, int x, int y, int originX, int originY, float zoom) override;

    // Where the effect's messages to its dialog go (kOwnerUpdate when a drag
    // of the centre ends).
    void SetOwnerMessageHandler(std::function<void(unsigned)> handler) { m_ownerMessage = std::move(handler); }

    // One anti-aliased streak from p0 to p1 added to a 32-bit bitmap; the
    // colour is (red, green, blue).
    static void AddLine(LockedBitmap* bitmap, CPoint p0, CPoint p1, int red, int green, int blue);

    int m_nLensType = Normal;
    float m_fBrightness = 1.0f;
    int m_nCentreX = 100;  // document pixels
    int m_nCentreY = 100;
    bool m_bDragging = false;

protected:
    ImageFilter* CloneFilter() const override;

private:
    std::function<void(unsigned)> m_ownerMessage;
};
