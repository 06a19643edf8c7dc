// Layer rows put on white for the clipboard's bitmap forms, with the Normal
// blend kernels' integer results, on the widest vector unit the processor has.
#pragma once

#include <cstdint>

// Each pixel over opaque white at the given opacity (0..255); the row stays
// opaque.
void FlattenRowOnWhite(uint8_t* out, const uint8_t* s, int width, uint32_t opacity);

// Each pixel with its blend alpha over clear white: colour kept, fully
// transparent pixels white.
void RowOnClearWhite(uint8_t* out, const uint8_t* s, int width, uint32_t opacity);
