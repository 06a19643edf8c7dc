// The colour and angle arithmetic the colour, hue and angle controls paint
// and pick with. HueToChannel is the document's (one implementation for
// the whole program).
#pragma once

#include "document/AppServices.h"
#include "platform/framework/WinTypes.h"

// Hue in degrees (any), saturation and lightness 0..1; each channel is
// clamped to 0..255 before it is truncated.
COLORREF HslToRgb(float hue, float saturation, float lightness);

// The direction of (x, y) seen from (cx, cy) in window coordinates, in
// degrees clockwise from straight down: right 90, up 180, left 270,
// down 360; 0 when the points are equal.
float AngleBetweenPoints(float x, float y, float cx, float cy);

// Brings an angle into 0..360 by whole turns (0 and 360 stay).
float WrapDegrees(float a);
