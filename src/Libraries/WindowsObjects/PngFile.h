// CPngFile: the picture that exports an image as a PNG file, 8 bits per
// channel RGBA (RGB when every pixel is opaque) or 1, 2, 4 or 8 bits with a
// palette, with the interlace, compression, filter and background choices
// of the export dialog. The rows are filtered over the cores and deflated
// by libdeflate (KitPngWriter); libpng's readers take every file. It has no
// drawing of its own.
#pragma once

#include "Libraries/WindowsObjects/GdiFile.h"

#include <cstdint>
#include <memory>
#include <vector>

// The PNG choices as the export options record keeps them: five
// consecutive 32-bit values, of which the writer reads four. A null
// pointer means all 0.
struct PngWriteOptions {
    int32_t nInterlace = 0;    // 1: Adam7; else none
    int32_t nCompression = 0;  // 0: level 0; 1: level 1; 2: library default; 3: level 9; else not set
    int32_t nFilter = 0;       // 0 none, 1 sub, 2 up, 3 average, 4 Paeth, 5 all; else an empty mask
    int32_t nUnused = 0;
    int32_t nBackground = 0;   // 1: black bKGD; 2: white bKGD; else none
};
static_assert(sizeof(PngWriteOptions) == 20);

// The pixels to write, top row first. At 32 bits a pixel (the default):
// rows of width x 4 bytes without padding; nChannelOrder 0 keeps red, green,
// blue, alpha in memory, 1 blue, green, red, alpha. At 1, 4 or 8 bits: rows
// of palette indexes packed most significant first, nStride bytes apart,
// with pPalette holding nColours entries and nTransparentIndex the entry
// written as transparent (-1 none).
struct PngImage {
    const BYTE* pPixels = nullptr;
    int nWidth = 0;
    int nHeight = 0;
    int nChannelOrder = 0;
    int nBitsPerPixel = 32;
    size_t nStride = 0;
    const RGBQUAD* pPalette = nullptr;
    int nColours = 0;
    int nTransparentIndex = -1;
    // Dots per inch written as the physical pixel size; 0 writes none.
    int nResolution = 0;
    // An ICC profile written as it is; none when null, empty or not of RGB
    // colours.
    const std::vector<uint8_t>* pIccProfile = nullptr;
};

// The object whose image a CPngFile writes (the export code's source).
class CPngSource {
public:
    virtual ~CPngSource() = default;
    // The image as it stands now; false when there is none.
    virtual bool GetPngImage(PngImage& image) = 0;
};

// libpng's filter mask for a filter choice (0 outside 0..5).
int PngFilterMask(int nChoice);
// The zlib level for a compression choice, or kPngLevelNotSet.
constexpr int kPngLevelNotSet = -2;
int PngCompressionLevel(int nChoice);
// The version of the libpng the program runs with.
const char* PngLibraryVersion();

class CPngFile : public CGdiFile {
    DECLARE_SERIAL(CPngFile)
public:
    CPngFile();
    ~CPngFile() override;

    // Sets the bounds (0, 0, frame size) and the resolution; there is
    // nothing to record into, so the result is null.
    CDC* BeginRecord(const CRect& rcFrame, int nResolution, LPCTSTR lpszFileName,
                     LPCTSTR lpszDescription) override;
    BOOL EndRecord(CDC* pDC) override;
    // pOptions: a PngWriteOptions record or null. False without a source.
    BOOL SaveToFile(LPCTSTR lpszPath, int nFlag, const void* pOptions) override;

    // Writes the image; true when the whole file was written and put in
    // place (the old file stays untouched otherwise). Failures are shown in
    // libpng's words: a side beyond what its readers take, no memory, a
    // write error.
    virtual BOOL WritePng(LPCTSTR lpszPath, const PngImage& image, const PngWriteOptions* pOptions);

    void SetSource(std::unique_ptr<CPngSource> pSource);
    CPngSource* GetSource() const { return m_pSource.get(); }

private:
    std::unique_ptr<CPngSource> m_pSource;
};
