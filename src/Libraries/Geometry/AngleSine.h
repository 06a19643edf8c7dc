// Angles in hundredths of a degree and the integer sine table behind them.
#pragma once

// sin(angle) x 32767, truncated toward zero. Any angle is accepted and
// normalised first. Quarter-wave entries are computed once, on first use.
int AngleSine(int angle);

// The angle modulo 36000, in 0..35999 (-1 gives 35999).
int NormaliseAngle(int angle);

// trunc(radians x 18000 / pi), normalised.
int RadiansToAngle(float radians);
