// Colour models of the colour dialogs and fields: a colour packed into 32
// bits with its model (RGB, CMYK, HSL, grey), converted to and from a colour
// word in single precision; and the integer hue, lightness and saturation
// on the 0..240 scale of the platform's colour dialog.
#pragma once

#include "platform/framework/WinTypes.h"

// One channel (0..1) of the HSL to RGB conversion for a hue in degrees
// (any: folded into 0..360).
float HueToChannel(float m1, float m2, float hue);

class ColourValue {
public:
    enum Model : int {
        modelRGB = 0,   // a colour word 0x00BBGGRR
        modelCMYK = 1,  // K, Y, M, C percents from the low byte up
        modelHSL = 2,   // lightness and saturation percents, hue degrees in bits 16-31
        modelGrey = 3,  // grey level 0..255 in the low byte
    };

    ColourValue() = default;
    ColourValue(DWORD dwValue, int nModel) : m_dwValue(dwValue), m_nModel(nModel) {}

    void Set(DWORD dwValue, int nModel)
    {
        m_dwValue = dwValue;
        m_nModel = nModel;
    }
    DWORD GetValue() const { return m_dwValue; }
    int GetModel() const { return m_nModel; }

    // The colour word of the colour in its model; 0 for an unknown model.
    COLORREF ToRGB() const;
    // From an RGB value to the packed value of the other model; any other
    // model gives 0.
    DWORD ToCMYK() const;
    DWORD ToHSL() const;
    DWORD ToGrey() const;

    static DWORD PackCMYK(int c, int m, int y, int k)
    {
        return DWORD(k & 0xFF) | (DWORD(y & 0xFF) << 8) | (DWORD(m & 0xFF) << 16) | (DWORD(c & 0xFF) << 24);
    }
    static DWORD PackHSL(int h, int s, int l) { return DWORD(l & 0xFF) | (DWORD(s & 0xFF) << 8) | (DWORD(h & 0xFFFF) << 16); }

private:
    DWORD m_dwValue = 0;
    int m_nModel = modelRGB;
};

// Integer components 0..255 to hue 0..239, saturation 0..240 and lightness
// 0..240, with rounding integer arithmetic.
void RgbToHls240(int r, int g, int b, int& hue, int& saturation, int& lightness);
