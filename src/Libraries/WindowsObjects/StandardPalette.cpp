/*
 * Builds a 256-entry colour table, sorts it by a hue key and keeps the result in three forms with
 * matching indexes: the GDI palette, RGBQUADs and the imaging kit's quads. GetStandardPalette
 * passes the record from MakeStandardLogPalette to CreateFromLogPalette and keeps the object in a
 * function-local static. ReleaseStandardPalette empties that slot, which ends the life of pointers
 * handed out before; the next call builds a new palette.
 */
#include "Libraries/WindowsObjects/StandardPalette.h"

#include "Libraries/General/ColourConvert.h"

#include <cstring>
#include <utility>

namespace {

std::unique_ptr<CStandardPalette>& PaletteSlot()
{
    static std::unique_ptr<CStandardPalette> palette;
    return palette;
}

}  // namespace

std::vector<BYTE> MakeStandardLogPalette()
{
    static const BYTE kExtra[14][3] = {
        {128, 0, 0}, {0, 128, 0}, {0, 0, 128}, {128, 128, 0}, {128, 0, 128}, {0, 128, 128}, {128, 128, 128},
        {192, 0, 0}, {0, 192, 0}, {0, 0, 192}, {192, 192, 0}, {192, 0, 192}, {0, 192, 192}, {192, 192, 192},
    };
    std::vector<BYTE> record(4 + 256 * sizeof(PALETTEENTRY), 0);
    auto* lp = reinterpret_cast<LOGPALETTE*>(record.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    PALETTEENTRY* e = lp->palPalEntry;
    // The base-6 digits of i pick the red, green and blue steps of 51: i = 100 has the digits 2,
    // 4, 4 and gives (102, 204, 204), and i = 215 gives white.
    for (int i = 0; i < 216; ++i)
        e[i] = PALETTEENTRY{BYTE(51 * (i / 36)), BYTE(51 * ((i / 6) % 6)), BYTE(51 * (i % 6)), 0};
    for (int i = 0; i < 14; ++i)
        e[216 + i] = PALETTEENTRY{kExtra[i][0], kExtra[i][1], kExtra[i][2], 0};
    // 230..255 stay black.
    return record;
}

BOOL CStandardPalette::CreateFromLogPalette(const LOGPALETTE* pLogPalette, size_t nRecordBytes)
{
    // The four header bytes must be there before palNumEntries is read; 256 entries then need 4 +
    // 256 x 4 = 1028 bytes.
    if (!pLogPalette || nRecordBytes < 4 ||
        nRecordBytes < 4 + size_t(pLogPalette->palNumEntries) * sizeof(PALETTEENTRY))
        return FALSE;
    if (!CreatePalette(pLogPalette))
        return FALSE;
    int n = GetEntryCount();
    std::vector<PALETTEENTRY> entries(static_cast<size_t>(n));
    GetPaletteEntries(0, UINT(n), entries.data());
    m_quads.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        m_quads[size_t(i)] = RGBQUAD{entries[size_t(i)].peBlue, entries[size_t(i)].peGreen, entries[size_t(i)].peRed, 0};

    // Hue keys of the copied bytes in their stored order (blue, green, red
    // read as red, green, blue): the order the palette has always had.
    std::vector<int> keys(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const RGBQUAD& q = m_quads[size_t(i)];
        int h, s, l;
        RgbToHls240(q.rgbBlue, q.rgbGreen, q.rgbRed, h, s, l);
        keys[size_t(i)] = h;
    }
    // This exchange sort can reorder equal hues: keys 2a, 2b, 1 end as 1, 2b, 2a. Another sorting
    // method could therefore give such colours different palette indexes.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (keys[size_t(j)] < keys[size_t(i)]) {
                std::swap(keys[size_t(i)], keys[size_t(j)]);
                std::swap(m_quads[size_t(i)], m_quads[size_t(j)]);
            }
    for (int i = 0; i < n; ++i) {
        const RGBQUAD& q = m_quads[size_t(i)];
        entries[size_t(i)] = PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, 0};
    }
    // The sorted entries go back into the GDI palette, so that an index means the same colour
    // there as in m_quads and m_kitPalette.
    SetPaletteEntries(0, UINT(n), entries.data());
    m_kitPalette.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        const RGBQUAD& q = m_quads[size_t(i)];
        m_kitPalette[size_t(i)] = KitRGBQuad{q.rgbBlue, q.rgbGreen, q.rgbRed, 0};
    }
    return TRUE;
}

CStandardPalette* GetStandardPalette()
{
    auto& slot = PaletteSlot();
    if (!slot) {
        auto palette = std::make_unique<CStandardPalette>();
        std::vector<BYTE> record = MakeStandardLogPalette();
        palette->CreateFromLogPalette(reinterpret_cast<const LOGPALETTE*>(record.data()), record.size());
        slot = std::move(palette);
    }
    return slot.get();
}

void ReleaseStandardPalette()
{
    PaletteSlot().reset();
}
