// ImageBevelFilter: the bevel layer effect, a relief of the layer's alpha
// lit from the effect's angle, drawn over the layer.
#pragma once

#include "effects/core/ImageInsertFilter.h"

// Adds a blur width and two colours to the angle, distance and opacity of the insert filter, and
// overrides the steps that draw, place, store and copy the effect. The setters just store the
// value, with no range check and no redraw, so a change shows at the next Process call.
class ImageBevelFilter : public ImageInsertFilter {
    DECLARE_SERIAL(ImageBevelFilter)
public:
    static constexpr unsigned kNameId = 61233;

    ImageBevelFilter();
    ~ImageBevelFilter() override;

    void Serialize(CArchive& ar) override;
    void Process(int left, int top, int right, int bottom, LockedBitmap* bitmap) override;

    bool IsAboveLayer() const override;
    CRect GetEffectRect(const CRect& layerRect) const override;
    int ComputeOffsetX() override;
    int ComputeOffsetY() override;
    bool IsEnabled() const override;

    int GetBlur() const { return m_nBlur; }
    void SetBlur(int blur) { m_nBlur = blur; }
    COLORREF GetHighlightColour() const { return m_crHighlight; }
    void SetHighlightColour(COLORREF colour) { m_crHighlight = colour; }
    COLORREF GetShadowColour() const { return m_crShadow; }
    void SetShadowColour(COLORREF colour) { m_crShadow = colour; }

protected:
    ImageBevelFilter* CloneFilter() const override;

    // Also the margin, in pixels, that GetEffectRect adds on every side of the layer.
    int m_nBlur = 5;
    COLORREF m_crHighlight = 0xFFFFFF;
    COLORREF m_crShadow = 0;
};
