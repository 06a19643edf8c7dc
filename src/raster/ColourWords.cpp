/*
 * Swaps red and blue in a colour word, dropping its top byte, and sets luminosity through
 * blendkernels on int copies.
 */
#include "raster/ColourWords.h"

#include "raster/BlendKernels.h"

uint32_t SwapRedBlue(uint32_t colour)
{
    return ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

void SetLuminosity(int32_t& red, int32_t& green, int32_t& blue, int32_t level)
{
    int r = red, g = green, b = blue;
    blendkernels::SetLuminosityInline(r, g, b, level);
    red = r;
    green = g;
    blue = b;
}
