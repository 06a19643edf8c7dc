// The program's standard 256-colour palette: the 6 x 6 x 6 colour cube, the
// half and three-quarter primaries and greys, and black, ordered by hue.
// One instance exists, made on first use by GetStandardPalette and released
// with the other standard objects.
#pragma once

#include "platform/gdi/GdiObjects.h"
#include "platform/imagingkit/KitBitmap.h"

#include <memory>
#include <vector>

class CStandardPalette : public CPalette {
public:
    CStandardPalette() = default;

    // Creates the palette from the record, then orders its entries by the
    // hue of the 0..240 scale; false when no palette could be made.
    BOOL CreateFromLogPalette(const LOGPALETTE* pLogPalette, size_t nRecordBytes);

    // The entries in RGBQUAD order (blue, green, red, 0), as a DIB's colour
    // table holds them.
    const std::vector<RGBQUAD>& GetRgbQuads() const { return m_quads; }
    // The same entries as the imaging kit's palette.
    const std::vector<KitRGBQuad>& GetKitPalette() const { return m_kitPalette; }

private:
    std::vector<RGBQUAD> m_quads;
    std::vector<KitRGBQuad> m_kitPalette;
};

// The 256 entries of the standard palette in their defining order (before
// the hue ordering), as a LOGPALETTE record of 4 + 256 x 4 bytes.
std::vector<BYTE> MakeStandardLogPalette();

// The standard palette, created on first use.
CStandardPalette* GetStandardPalette();
// Destroys the standard palette (part of ReleaseStandardObjects).
void ReleaseStandardPalette();
