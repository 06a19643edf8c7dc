// ImageDropShadowFilter: the drop-shadow layer effect, the layer's alpha
// blurred and filled with the shadow colour, drawn under the layer.
#pragma once

#include "effects/core/ImageInsertFilter.h"

class ImageDropShadowFilter : public ImageInsertFilter {
    DECLARE_SERIAL(ImageDropShadowFilter)
public:
    static constexpr unsigned kNameId = 61237;

    ImageDropShadowFilter();
    ~ImageDropShadowFilter() override;

    void Serialize(CArchive& ar) override;
    // Takes no notice of the rectangle: the whole bitmap is rewritten, and one that is not 32-bit
    // is left as it is.
    void Process(int left, int top, int right, int bottom, LockedBitmap* bitmap) override;

    bool IsAboveLayer() const override;
    CRect GetEffectRect(const CRect& layerRect) const override;
    // Includes the blur margin that GetEffectRect adds: with the defaults, cos 45 * 5 truncates to
    // 3, and taking off 2 * 5 gives -7.
    int ComputeOffsetX() override;
    int ComputeOffsetY() override;
    bool IsEnabled() const override;

    int GetBlur() const { return m_nBlur; }
    void SetBlur(int blur) { m_nBlur = blur; }
    COLORREF GetColour() const { return m_crColour; }
    void SetColour(COLORREF colour) { m_crColour = colour; }

protected:
    ImageDropShadowFilter* CloneFilter() const override;

    int m_nBlur = 5;
    COLORREF m_crColour = 0;
};
