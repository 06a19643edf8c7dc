// A scalable font face at one size, the glyph source of text outlines.
// The face is chosen with fontconfig from a LOGFONT-like description (face
// name, weight, italic, height) and read with FreeType, unhinted. Glyph
// outlines come out in the native record form: polygon headers followed by
// line, quadratic and cubic records, 16.16 fixed point, pixels, y up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/WinTypes.h"
#include "tamsk2d/T2DPoint.h"

// Native glyph outline records. Every value is little-endian as laid out
// here; the points are 16.16 fixed point.
enum : DWORD { TT_POLYGON_TYPE = 24 };
enum : WORD { TT_PRIM_LINE = 1, TT_PRIM_QSPLINE = 2, TT_PRIM_CSPLINE = 3 };

struct TTPOLYGONHEADER {
    DWORD cb;      // bytes of this header and its curve records
    DWORD dwType;  // TT_POLYGON_TYPE
    T2DFPoint pfxStart;
};

struct TTPOLYCURVEHEAD {
    WORD wType;  // TT_PRIM_*
    WORD cpfx;   // number of points that follow
};

static_assert(sizeof(TTPOLYGONHEADER) == 16 && sizeof(TTPOLYCURVEHEAD) == 4 && sizeof(T2DFPoint) == 8);

class T2DFontFace {
public:
    ~T2DFontFace();
    T2DFontFace(const T2DFontFace&) = delete;
    T2DFontFace& operator=(const T2DFontFace&) = delete;

    // The face fontconfig matches for the description at its height; the
    // default sans face when that one cannot be loaded; null when no face
    // loads at all.
    static std::unique_ptr<T2DFontFace> Create(const LOGFONT& font);
    // A face of a font file (index within a collection) at a LOGFONT height:
    // negative is the character height, positive the cell height, 0 a
    // default. Null when the file is missing, not scalable or the size
    // cannot be set.
    static std::unique_ptr<T2DFontFace> Open(const std::string& path, int index, LONG height, bool embolden = false,
                                             bool oblique = false);

    const std::string& GetFilePath() const { return m_path; }
    std::string GetFamilyName() const;
    // Pixels per em, in 26.6 fixed point.
    long GetPixelsPerEm26d6() const;

    // Cell metrics in whole pixels: ascent above, descent below the base
    // line; the height is their sum.
    int GetAscent() const { return m_ascent; }
    int GetDescent() const { return m_descent; }
    int GetHeight() const { return m_ascent + m_descent; }

    // The advance width in whole pixels; false when the glyph cannot be read.
    bool GetCharWidth(char32_t c, int& width);
    // The kerning amount of the pair in whole pixels; 0 without one.
    int GetKerning(char32_t first, char32_t second);
    // The glyph's native outline into data (replaced). Returns its size in
    // bytes, 0 for a glyph without contours (data empty), -1 when the glyph
    // cannot be read or its coordinates do not fit 16.16.
    long GetGlyphOutline(char32_t c, std::vector<BYTE>& data);

private:
    struct Impl;
    explicit T2DFontFace(std::unique_ptr<Impl> impl);
    bool Load(char32_t c);
    void ReadMetrics();

    std::unique_ptr<Impl> m_impl;
    std::string m_path;
    int m_ascent = 0;
    int m_descent = 0;
};
