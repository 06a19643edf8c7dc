// Small conversions of colour words and channel triples.
#pragma once

#include <cstdint>

// 0x??BBGGRR -> 0x00RRGGBB: a colour word in the byte order of a 32-bit pixel.
uint32_t SwapRedBlue(uint32_t colour);

// Moves the channels to the luminosity (30 R + 59 G + 11 B) / 100 = level
// while keeping their hue as far as the 0..255 range allows.
void SetLuminosity(int32_t& red, int32_t& green, int32_t& blue, int32_t level);
