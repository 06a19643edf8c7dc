// Denoise over a copy of the bitmap, so every pixel reads unfiltered
// neighbours.
#include "platform/imagingkit/KitDenoise.h"

#include <algorithm>

// Gathers nine samples per colour channel from the copy and writes back only the outliers, so
// skipped pixels, fourth bytes and ordinary values keep what the bitmap already held.
int KitDenoise(KitBitmap& bitmap)
{
    const int bits = bitmap.bitsPerPixel;
    if (bitmap.IsEmpty() || (bits != 8 && bits != 24 && bits != 32))
        return KIT_BAD_BITMAP;
    KitBitmap src;
    const int rc = KitCopyBitmap(src, bitmap);
    if (rc != KIT_SUCCESS)
        return rc;
    const int w = bitmap.width, h = bitmap.height, bpp = bits / 8;
    const int channels = bits == 8 ? 1 : 3;
    const bool useRegion = !bitmap.region.empty();
    for (int y = 0; y < h; ++y) {
        // Clamping repeats the edge row or column, so a border pixel meets its own value again,
        // its counts stop at 7 and it stays unchanged.
        const uint8_t* rows[3] = {src.Row(std::max(y - 1, 0)), src.Row(y), src.Row(std::min(y + 1, h - 1))};
        uint8_t* out = bitmap.Row(y);
        for (int x = 0; x < w; ++x) {
            if (useRegion && !bitmap.region[size_t(y) * size_t(w) + size_t(x)])
                continue;
            const int xs[3] = {std::max(x - 1, 0), x, std::min(x + 1, w - 1)};
            for (int c = 0; c < channels; ++c) {
                uint8_t v[9];
                int n = 0;
                for (const uint8_t* r : rows)
                    for (int cx : xs)
                        v[n++] = r[size_t(cx) * bpp + c];
                // Rows outside, columns inside puts the pixel itself at index 4; it is read before
                // nth_element reorders v.
                const uint8_t centre = v[4];
                int below = 0, above = 0;
                for (int i = 0; i < 9; ++i) {
                    below += v[i] < centre;
                    above += v[i] > centre;
                }
                // One 200 among eight 10s gives below 8 and becomes 10; two adjacent 200s give 7
                // each and stay.
                if (below != 8 && above != 8)
                    continue;
                std::nth_element(v, v + 4, v + 9);
                out[size_t(x) * bpp + c] = v[4];
            }
        }
    }
    return KIT_SUCCESS;
}
