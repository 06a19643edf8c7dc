// Text to outline: one closed poly-polygon of flattened glyph contours per
// visible character of a string, in the font selected into the converter,
// placed along the line by advance widths and kerning pairs and mapped
// through a caller's transform. Glyph space is pixels of the font's height
// with y pointing up; a carriage return starts the next line one cell
// height below.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"

class CDC;
class CFont;
class T2DFontFace;
class T2DLtBase;
class T2DOutline;
class T2DPolyFCurve;

class T2DTextOutline {
public:
    // Attaches a memory device context compatible with the screen.
    T2DTextOutline();
    virtual ~T2DTextOutline();
    T2DTextOutline(const T2DTextOutline&) = delete;
    T2DTextOutline& operator=(const T2DTextOutline&) = delete;

    // Selects the font and returns the one selected before (null, and no
    // change, when the font was never created).
    CFont* SelectFont(const CFont* pFont);

    // Empties the outline and fills it with the text's glyphs, each glyph
    // point p placed at transform(p + pen position) after its contours are
    // flattened with every curve cut into 2^depth pieces. False when a glyph
    // cannot be read (the characters before it stay) or no face loads.
    bool GetOutline(T2DOutline* pOutline, const CString& text, const T2DLtBase* pTransform, int depth);

    CDC& GetDC() { return *m_pDC; }
    // The face the selected font resolves to; null when none loads.
    T2DFontFace* GetFace();

    // UTF-8 to code points; every ill-formed sequence becomes U+FFFD.
    static std::u32string DecodeText(std::string_view text);
    // Native glyph records to one fixed-point curve per contour, closed:
    // quadratic splines as cubics, cubic splines as they are, other points
    // as straight segments. False (curves as parsed so far) when the
    // records run past the data or are malformed.
    static bool ParseGlyphOutline(const BYTE* data, size_t size, T2DPolyFCurve& curves);

private:
    std::unique_ptr<CDC> m_pDC;
    // The description selected, as the context holds it: redefining the
    // font object later does not change it.
    std::shared_ptr<const LOGFONT> m_pFont;
    // The face of the last description asked for, kept while it stays.
    std::unique_ptr<T2DFontFace> m_pFace;
    LOGFONT m_faceFont{};
    bool m_bFaceTried = false;
};
