/*
 * Finds a font file through fontconfig, opens it with FreeType at one size and turns its glyphs
 * into native outline records. Create matches a description and passes the result to Open, which
 * sets the size and then reads the cell metrics. Width and outline queries go through Load, which
 * leaves the wanted glyph in the face's single glyph slot, so a later load replaces what an
 * earlier one left there. For an outline, FreeType's decomposer calls the four callbacks, they
 * collect contours in a Builder, and WriteRecords turns those into bytes.
 */
#include "tamsk2d/T2DFontFace.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

namespace {

// Load accepts only glyphs in outline format, so embedded bitmaps are skipped. Without hinting,
// points and advances are not snapped to the pixel grid.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING;
// The height a LOGFONT of height 0 gets, as a character height.
constexpr long kDefaultHeight = 16;
// FreeType sizes stop at 0xFFFF pixels per em; the outlines overflow 16.16
// long before that anyway.
constexpr long kMaxPixelsPerEm = 0x7FFF;

// 26.6 to whole units, halves away from zero.
int Round26d6(FT_Pos v)
{
    // The shift rounds down, so a negative value is negated first: 96 (1.5 pixels) gives 128 >> 6
    // = 2 and -96 gives -2, where shifting -96 + 32 directly would give -1.
    return v >= 0 ? int((v + 32) >> 6) : -int((-v + 32) >> 6);
}

bool IsControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// One contour of a glyph while it is turned into native records: points
// stay in 26.6 until the records are written.
struct Record {
    WORD type;
    // Line records hold end points only, quadratic ones off-curve points followed by an on-curve
    // end, cubic ones groups of two controls and an end.
    std::vector<FT_Vector> points;
};
struct Polygon {
    // Kept apart from the records because it is written into the polygon header, not as a curve
    // point.
    FT_Vector start;
    std::vector<Record> records;
};
struct Builder {
    std::vector<Polygon> polygons;
    // The pen position in 26.6, which lets LineTo recognise a segment of no length.
    FT_Vector current{0, 0};

    // Continues the last record when it has the same type, so a run of lines or cubics shares one
    // record head. A polygon must exist, which the callbacks check first. ConicTo does not use it,
    // because two conics may share a record only when they meet at a midpoint.
    Record& Open(WORD type)
    {
        auto& recs = polygons.back().records;
        if (recs.empty() || recs.back().type != type)
            recs.push_back(Record{type, {}});
        return recs.back();
    }
};

bool Same(const FT_Vector& a, const FT_Vector& b)
{
    return a.x == b.x && a.y == b.y;
}

// Starts a contour; the other callbacks append to the last polygon. Returning 0 lets the
// decomposition go on, and any other value aborts it with an error.
int MoveTo(const FT_Vector* to, void* user)
{
    auto* b = static_cast<Builder*>(user);
    b->polygons.push_back(Polygon{*to, {}});
    b->current = *to;
    return 0;
}

int LineTo(const FT_Vector* to, void* user)
{
    auto* b = static_cast<Builder*>(user);
    if (b->polygons.empty())
        return 1;
    // The closing segment the decomposer adds may be empty.
    if (Same(*to, b->current))
        return 0;
    b->Open(TT_PRIM_LINE).points.push_back(*to);
    b->current = *to;
    return 0;
}

int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
    auto* b = static_cast<Builder*>(user);
    if (b->polygons.empty())
        return 1;
    auto& recs = b->polygons.back().records;
    // Two off-curve points in a row arrive as two conics meeting at their
    // implied midpoint; joined into one spline record, the midpoint is
    // recomputed exactly in 16.16 when the record is read.
    if (!recs.empty() && recs.back().type == TT_PRIM_QSPLINE) {
        // A quadratic record is created with two points and only grows, so the second to last
        // point exists and is the previous control.
        auto& pts = recs.back().points;
        const FT_Vector& prev = pts[pts.size() - 2];
        // For controls at x = 0 and x = 100 the implied point is 50. If the last end is exactly
        // that, it is overwritten by the new control, giving 0, 100, end. The halving must agree
        // with the decomposer's own, or the join is not recognised.
        FT_Vector mid{(prev.x + control->x) / 2, (prev.y + control->y) / 2};
        if (Same(pts.back(), mid)) {
            pts.back() = *control;
            pts.push_back(*to);
            b->current = *to;
            return 0;
        }
    }
    // Any other join is a real on-curve point, which cannot stand inside a quadratic record, so a
    // new record begins.
    recs.push_back(Record{TT_PRIM_QSPLINE, {*control, *to}});
    b->current = *to;
    return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    auto* b = static_cast<Builder*>(user);
    if (b->polygons.empty())
        return 1;
    // Points are added three at a time, so the count of a cubic record stays a multiple of three;
    // WriteRecords relies on this when it splits.
    auto& pts = b->Open(TT_PRIM_CSPLINE).points;
    pts.push_back(*c1);
    pts.push_back(*c2);
    pts.push_back(*to);
    b->current = *to;
    return 0;
}

// 26.6 to 16.16; false when it does not fit.
bool ToFixed(const FT_Vector& v, T2DFPoint& out)
{
    // 16.16 has ten more fraction bits than 26.6, hence the factor 1024: 64, one pixel, becomes
    // 65536. The wider product lets the range test see a value that 32 bits would wrap;
    // coordinates of 32768 pixels and up are refused.
    const int64_t x = int64_t(v.x) * 1024;
    const int64_t y = int64_t(v.y) * 1024;
    constexpr int64_t lo = std::numeric_limits<int32_t>::min();
    constexpr int64_t hi = std::numeric_limits<int32_t>::max();
    if (x < lo || x > hi || y < lo || y > hi)
        return false;
    out = T2DFPoint{int32_t(x), int32_t(y)};
    return true;
}

template <class T>
void Put(std::vector<BYTE>& data, size_t at, const T& value)
{
    // The caller must already have grown data to cover at + sizeof(T); nothing is resized here.
    std::memcpy(data.data() + at, &value, sizeof(T));
}

// Reserves room for each polygon header, appends the records behind it and writes the header last,
// when its byte count is known. A triangle whose closing line is stored takes 16 + 4 + 3 * 8 = 44
// bytes. On failure data may hold a partial result, which GetGlyphOutline clears.
bool WriteRecords(const std::vector<Polygon>& polygons, std::vector<BYTE>& data)
{
    data.clear();
    for (const Polygon& poly : polygons) {
        const size_t headerAt = data.size();
        TTPOLYGONHEADER header{0, TT_POLYGON_TYPE, {}};
        if (!ToFixed(poly.start, header.pfxStart))
            return false;
        data.resize(data.size() + sizeof header);
        for (const Record& rec : poly.records) {
            // A record counts its points in 16 bits: longer runs are split,
            // at the cost of an explicit on-curve point for splines.
            size_t done = 0;
            while (done < rec.points.size()) {
                size_t n = std::min<size_t>(rec.points.size() - done, 0xFFFF);
                // A cubic curve is three points, so a record must not end inside a group; a full
                // record of 65535 points holds exactly 21845 curves.
                if (rec.type == TT_PRIM_CSPLINE)
                    n -= n % 3;
                const size_t at = data.size();
                data.resize(at + sizeof(TTPOLYCURVEHEAD) + n * sizeof(T2DFPoint));
                Put(data, at, TTPOLYCURVEHEAD{rec.type, WORD(n)});
                for (size_t i = 0; i < n; ++i) {
                    T2DFPoint p;
                    if (!ToFixed(rec.points[done + i], p))
                        return false;
                    Put(data, at + sizeof(TTPOLYCURVEHEAD) + i * sizeof(T2DFPoint), p);
                }
                done += n;
            }
        }
        // Measured from this polygon's own header, so a reader can add cb to the header's position
        // to reach the next polygon.
        const size_t cb = data.size() - headerAt;
        if (cb > std::numeric_limits<DWORD>::max())
            return false;
        header.cb = DWORD(cb);
        Put(data, headerAt, header);
    }
    return true;
}

// The LOGFONT weight as a fontconfig weight.
int FcWeight(LONG weight)
{
    // A LOGFONT weight of 0 means no preference. Others need converting because the two scales
    // differ: 700 becomes fontconfig's bold, which is 200.
    if (weight <= 0)
        return FC_WEIGHT_REGULAR;
    return FcWeightFromOpenType(int(std::min<LONG>(weight, 1000)));
}

// What Open needs to know about a matched face, in plain values that outlive the fontconfig
// patterns.
struct Match {
    std::string path;
    int index = 0;
    bool embolden = false;
    bool oblique = false;
};

// fontconfig's best outline face for the family, weight and slant.
bool MatchFace(const std::string& family, const LOGFONT& font, Match& match)
{
    using PatternPtr = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;
    // The smart pointers destroy both patterns on every return path.
    PatternPtr pattern(FcPatternCreate(), &FcPatternDestroy);
    if (!pattern)
        return false;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FcWeight(font.lfWeight));
    FcPatternAddInteger(pattern.get(), FC_SLANT, font.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_OUTLINE, FcTrue);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    // The configuration's substitutions and the defaults have to be applied before FcFontMatch,
    // which expects a completed pattern.
    if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern))
        return false;
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr found(FcFontMatch(nullptr, pattern.get(), &result), &FcPatternDestroy);
    if (!found || result != FcResultMatch)
        return false;
    FcChar8* file = nullptr;
    if (FcPatternGetString(found.get(), FC_FILE, 0, &file) != FcResultMatch || !file)
        return false;
    // The string belongs to the found pattern, so it is copied before that pattern is destroyed on
    // return.
    match.path = reinterpret_cast<const char*>(file);
    int index = 0;
    match.index = FcPatternGetInteger(found.get(), FC_INDEX, 0, &index) == FcResultMatch ? index : 0;
    // The configuration asks for synthetic bold and slant where the family
    // has no such face.
    FcBool embolden = FcFalse;
    match.embolden = FcPatternGetBool(found.get(), FC_EMBOLDEN, 0, &embolden) == FcResultMatch && embolden;
    int slant = FC_SLANT_ROMAN;
    FcMatrix* matrix = nullptr;
    // Slant is synthesised only when italic was asked for, the match is upright and the
    // configuration supplied a matrix, so a true italic face is not slanted twice. Only the
    // matrix's presence counts; its values are not used.
    match.oblique = font.lfItalic && FcPatternGetInteger(found.get(), FC_SLANT, 0, &slant) == FcResultMatch &&
                    slant == FC_SLANT_ROMAN && FcPatternGetMatrix(found.get(), FC_MATRIX, 0, &matrix) == FcResultMatch;
    return true;
}

}  // namespace

// Owns the FreeType handles and keeps FreeType's types out of the header. The face goes before the
// library, because FT_Done_FreeType also destroys the faces still open and would leave the face
// pointer dangling.
struct T2DFontFace::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    bool embolden = false;
    bool oblique = false;
    FT_UInt loaded = 0;
    // Needed beside the index because 0 is a valid glyph, the one for missing characters.
    bool hasLoaded = false;

    ~Impl()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

T2DFontFace::T2DFontFace(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

// Defined here because Impl is incomplete in the header and unique_ptr needs its full type to
// delete it.
T2DFontFace::~T2DFontFace() = default;

std::unique_ptr<T2DFontFace> T2DFontFace::Create(const LOGFONT& font)
{
    // A face name may fill the whole array without a terminating zero, so the length is bounded.
    const std::string family(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE));
    Match match;
    // The same Match can serve the second attempt too, since a successful MatchFace sets all four
    // fields.
    if (!family.empty() && MatchFace(family, font, match)) {
        if (auto face = Open(match.path, match.index, font.lfHeight, match.embolden, match.oblique))
            return face;
    }
    // Nothing usable under that name (or no name): the default sans face.
    if (MatchFace("sans-serif", font, match))
        return Open(match.path, match.index, font.lfHeight, match.embolden, match.oblique);
    return nullptr;
}

std::unique_ptr<T2DFontFace> T2DFontFace::Open(const std::string& path, int index, LONG height, bool embolden,
                                               bool oblique)
{
    // Held by a smart pointer from the start, so each early return below releases whatever has
    // been opened.
    auto impl = std::make_unique<Impl>();
    if (FT_Init_FreeType(&impl->library) != 0)
        return nullptr;
    if (FT_New_Face(impl->library, path.c_str(), index, &impl->face) != 0) {
        impl->face = nullptr;
        return nullptr;
    }
    FT_Face face = impl->face;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0)
        return nullptr;
    // Fonts without a Unicode map may have a symbol map instead; Load adjusts its lookup when that
    // one is active.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0)
        FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL);

    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // Version 0xFFFF marks an OS/2 table that is not present in the font. The descender is
    // normally negative, so subtracting it adds the part below the base line.
    int64_t cell = os2 && os2->version != 0xFFFF ? int64_t(os2->usWinAscent) + os2->usWinDescent
                                                 : int64_t(face->ascender) - face->descender;
    if (cell <= 0)
        cell = face->units_per_EM;
    // LOGFONT heights: negative is the em height, positive the cell height.
    int64_t ppem;
    // The size is worked out in 26.6 pixels per em. A height of -24 gives 24 * 64 = 1536. With
    // 2048 units per em and a cell of 2400, a height of 24 gives 24 * 64 * 2048 / 2400, rounded to
    // 1311 or about 20.5 pixels. The 64-bit type keeps negation and product from overflowing.
    if (height < 0)
        ppem = -int64_t(height) * 64;
    else if (height == 0)
        ppem = kDefaultHeight * 64;
    else
        ppem = (int64_t(height) * 64 * face->units_per_EM + cell / 2) / cell;
    if (ppem < 1 || ppem > kMaxPixelsPerEm * 64)
        return nullptr;
    FT_Size_RequestRec req{};
    // A nominal request scales the em square to the given height. Width 0 means the same as the
    // height, and the zeroed resolutions make the unit 1/64 pixel.
    req.type = FT_SIZE_REQUEST_TYPE_NOMINAL;
    req.width = 0;
    req.height = FT_Long(ppem);
    if (FT_Request_Size(face, &req) != 0)
        return nullptr;
    impl->embolden = embolden;
    impl->oblique = oblique;

    std::unique_ptr<T2DFontFace> result(new T2DFontFace(std::move(impl)));
    result->m_path = path;
    // Has to follow the size request, as it reads the scale that request set.
    result->ReadMetrics();
    return result;
}

// Picks ascent and descent by the same preference as Open picks the cell, so a positive height
// comes back as roughly the sum. In the example there, 1900 up and 500 down give 19 + 5 = 24; each
// is rounded by itself, so other sizes can be a pixel off.
void T2DFontFace::ReadMetrics()
{
    FT_Face face = m_impl->face;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    FT_Long ascent = face->ascender;
    FT_Long descent = -face->descender;
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
    }
    const FT_Fixed scale = face->size->metrics.y_scale;
    m_ascent = Round26d6(FT_MulFix(ascent, scale));
    m_descent = Round26d6(FT_MulFix(descent, scale));
}

std::string T2DFontFace::GetFamilyName() const
{
    return m_impl->face->family_name ? m_impl->face->family_name : "";
}

long T2DFontFace::GetPixelsPerEm26d6() const
{
    return long(FT_MulFix(m_impl->face->units_per_EM, m_impl->face->size->metrics.y_scale));
}

// Puts the glyph of c into the face's slot, with synthetic bold and slant applied. The cache goes
// by glyph index, so different characters the font lacks share glyph 0. A missing character is not
// a failure: glyph 0 is loaded for it.
bool T2DFontFace::Load(char32_t c)
{
    FT_Face face = m_impl->face;
    FT_UInt glyph = FT_Get_Char_Index(face, FT_ULong(c));
    // Symbol fonts keep their characters in the private area.
    if (glyph == 0 && face->charmap && face->charmap->encoding == FT_ENCODING_MS_SYMBOL && c < 0x100)
        glyph = FT_Get_Char_Index(face, FT_ULong(0xF000 + c));
    if (m_impl->hasLoaded && m_impl->loaded == glyph)
        return true;
    // Cleared before loading, because a failed load may already have changed the slot and the old
    // index would then be wrong.
    m_impl->hasLoaded = false;
    if (FT_Load_Glyph(face, glyph, kLoadFlags) != 0 || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    // Both effects change the slot in place, so they run once per load and not on a cache hit.
    // Emboldening also widens the advance that GetCharWidth reads.
    if (m_impl->embolden)
        FT_GlyphSlot_Embolden(face->glyph);
    if (m_impl->oblique)
        FT_GlyphSlot_Oblique(face->glyph);
    m_impl->loaded = glyph;
    m_impl->hasLoaded = true;
    return true;
}

bool T2DFontFace::GetCharWidth(char32_t c, int& width)
{
    if (!Load(c))
        return false;
    width = Round26d6(m_impl->face->glyph->advance.x);
    return true;
}

int T2DFontFace::GetKerning(char32_t first, char32_t second)
{
    FT_Face face = m_impl->face;
    if (!FT_HAS_KERNING(face))
        return 0;
    FT_Vector delta{0, 0};
    // Unfitted kerning is scaled to the current size but not rounded to the grid, so it arrives in
    // 26.6. The glyph slot is not touched, so the cached glyph stays valid.
    if (FT_Get_Kerning(face, FT_Get_Char_Index(face, FT_ULong(first)), FT_Get_Char_Index(face, FT_ULong(second)),
                       FT_KERNING_UNFITTED, &delta) != 0)
        return 0;
    return Round26d6(delta.x);
}

// Loads the glyph, decomposes it into a Builder and serialises that. The control character test
// needs the loaded index: a line feed without a glyph of its own would otherwise return the
// outline of the missing-character glyph.
long T2DFontFace::GetGlyphOutline(char32_t c, std::vector<BYTE>& data)
{
    data.clear();
    if (!Load(c))
        return -1;
    // A control character the font does not draw is white space.
    if (IsControl(c) && m_impl->loaded == 0)
        return 0;
    FT_Outline& outline = m_impl->face->glyph->outline;
    if (outline.n_contours <= 0)
        return 0;
    // Zeroed shift and delta make the decomposer pass the points on unchanged in 26.6.
    FT_Outline_Funcs funcs{};
    funcs.move_to = MoveTo;
    funcs.line_to = LineTo;
    funcs.conic_to = ConicTo;
    funcs.cubic_to = CubicTo;
    Builder builder;
    if (FT_Outline_Decompose(&outline, &funcs, &builder) != 0 || !WriteRecords(builder.polygons, data)) {
        data.clear();
        return -1;
    }
    if (data.size() > size_t(std::numeric_limits<long>::max()))
        return -1;
    return long(data.size());
}
