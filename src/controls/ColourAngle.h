// The colour and angle arithmetic the colour, hue and angle controls paint
// and pick with. HueToChannel and the point angles are the foundation
// library's (one implementation for the whole program).
#pragma once

#include "Libraries/General/AngleFunctions.h"
#include "Libraries/General/ColourConvert.h"
#include "platform/framework/WinTypes.h"

// Hue in degrees (any), saturation and lightness 0..1; each channel is
// clamped to 0..255 before it is truncated.
COLORREF HslToRgb(float hue, float saturation, float lightness);

// Brings an angle into 0..360 by whole turns (0 and 360 stay).
float WrapDegrees(float a);
