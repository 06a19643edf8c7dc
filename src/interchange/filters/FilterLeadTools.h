// CFilterLeadTools: reads and writes picture files through the imaging kit
// (descriptor letter 'L'). Import gives a device-independent bitmap picture
// (with a transparency mask for a GIF with a transparent colour); export
// writes a 32-bit picture in the descriptor's kit format, applying the
// export options: bit depth, palette, dither, compression, quality,
// transparency, interlace, CMYK and resolution. It also writes animated
// GIFs from frame lists and reads them back with their loop setting.
#pragma once

#include <cstdint>
#include <vector>

#include "interchange/filters/ExportOptions.h"
#include "interchange/filters/Filter.h"
#include "platform/imagingkit/KitBitmap.h"

struct KitBitmapList;

// The entry kept for transparent pixels in a reduced palette.
constexpr KitRGBQuad kTransparentEntry{127, 0, 127, 1};
// A palette picture keeps pixels with at least this alpha, opaque; the
// others become its transparent entry.
constexpr int kOpaqueFrom = 128;

class CFilterLeadTools : public CFilter {
public:
    int Import(const char* pszPath, CGdiFile** ppPicture, int nMode, int* pFlag) override;
    // pOptions is an ExportOptions record (null: Reset defaults). The
    // bitmap's pixels are taken over: it is empty afterwards.
    int ExportBitmap(const char* pszPath, KitBitmap* pBitmap, int nReserved, const void* pOptions) override;
    // Exports the bitmap picture (CDIBitmap, or the image of a
    // CTransparentBitmap); a null or empty picture gives 3.
    int ExportObject(const char* pszPath, CGdiFile* pPicture, int nReserved, const void* pOptions) override;
    // This class keeps its own progress message.
    void SetProgressMessage(UINT nMessage) override;
    static UINT GetLeadProgressMessage() { return s_nProgressMessage; }

    // Writes the frames as one animated GIF: every frame is reduced with the
    // options and keeps its own delay and disposal; the options' loop count
    // is the repeat count (-1 endless, 0 none). 1 on success, 0 on failure.
    int SaveAnimatedGif(const char* pszPath, const KitBitmapList& list, int nReserved, const ExportOptions* pOptions);
    // Reads every frame of an animation at the file's own depth, with offsets,
    // delays, disposal and transparency. nLoopCount follows the export
    // options: -1 endless, 0 no loop setting (plays once), else the stored
    // repeat count. A result code.
    static int ImportAnimation(const char* pszPath, KitBitmapList& list, int& nLoopCount);

    // Reduces the bitmap to the options' depth and colours in place; 1 or 0.
    // Palette 0 takes the fixed palette of the depth (black and white for
    // two colours), Palette 1 the picture's own colours. A 32-bit picture is
    // composed on the white background first. With Transparent on, the last
    // entry is given to the pixels below half alpha, and only when there are
    // any.
    static int ReduceColours(KitBitmap& bitmap, const ExportOptions& options);
    // A 32-bit picture composed on the white background, every pixel opaque.
    static void ComposeOnBackground(KitBitmap& bitmap);
    // A 1-bit mask of the alpha bitmap (8-bit) with a set bit, most
    // significant first, where alpha is below kOpaqueFrom: 1 when there is
    // any such pixel, 0 when none, -1 when the mask could not be made.
    static int BuildTransparencyMask(KitBitmap& mask, const KitBitmap& alpha);

    // The kit format a save uses for a kit code and the options.
    static int GetSaveFormat(int nKitCode, const ExportOptions& options);
    // The JPEG quality factor for a quality of 0..100: 2 best, 255 smallest.
    static int GetJpegQualityFactor(int nQuality);
    // Bits needed to number colour indexes 0..nColours-1 (0 for 0 or 1).
    static int BitsForColours(int nColours);
    // The depth a save of kit code nKitCode asks for.
    static int GetSaveBitsPerPixel(int nKitCode, const ExportOptions& options);

    // The fixed 16-colour table.
    static const std::vector<KitRGBQuad>& SixteenColourPalette();

private:
    static UINT s_nProgressMessage;
};
