/*
 * Turns a string into filled glyph outlines, one polygon set for each glyph that has contours.
 * GetOutline decodes the UTF-8 text, asks the cached font face for widths, kerning and glyph data,
 * has ParseGlyphOutline turn that data into curves, and flattens them at the pen position under
 * the caller's transform. The selected font's description is the shared state: the constructor and
 * SelectFont set it, and GetFace rebuilds the face when it differs from the one last used. A
 * failure stops the work, and glyphs already added stay in the outline.
 */
#include "tamsk2d/T2DTextOutline.h"

#include <cstring>

#include "platform/gdi/DC.h"
#include "tamsk2d/T2DFontFace.h"
#include "tamsk2d/T2DLtGeneral.h"
#include "tamsk2d/T2DLtTranslate.h"
#include "tamsk2d/T2DOutline.h"
#include "tamsk2d/T2DPolyCurve.h"
#include "tamsk2d/T2DPolyPolygon.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Fixed-point arithmetic of the spline conversion: sums in 64 bits, each
// division truncating toward zero, results back in 32 bits (they lie
// between the inputs).
T2DFPoint Mid(const T2DFPoint& a, const T2DFPoint& b)
{
    return T2DFPoint{int32_t((int64_t(a.x) + b.x) / 2), int32_t((int64_t(a.y) + b.y) / 2)};
}

// (a + 2·b) / 3: the cubic control next to a of the quadratic a, b, ...
T2DFPoint Third(const T2DFPoint& a, const T2DFPoint& b)
{
    return T2DFPoint{int32_t((int64_t(a.x) + 2 * int64_t(b.x)) / 3),
                     int32_t((int64_t(a.y) + 2 * int64_t(b.y)) / 3)};
}

T2DFPoint ReadPoint(const BYTE* p)
{
    // The bytes are copied because a point inside the buffer need not be aligned for T2DFPoint.
    T2DFPoint v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

T2DTextOutline::T2DTextOutline() : m_pDC(std::make_unique<CDC>())
{
    m_pDC->CreateCompatibleDC(nullptr);
    // Starting from the context's own font lets GetOutline work before SelectFont has been called.
    if (CFont* font = m_pDC->GetCurrentFont())
        m_pFont = font->GetData();
}

T2DTextOutline::~T2DTextOutline() = default;

CFont* T2DTextOutline::SelectFont(const CFont* pFont)
{
    // The context never changes the font; its selection slot is not const.
    CFont* previous = m_pDC->SelectObject(const_cast<CFont*>(pFont));
    // The description follows the context only when the selection succeeded, so the two stay in
    // step. The face is not touched here; GetFace notices the change on its next call.
    if (previous)
        m_pFont = pFont->GetData();
    return previous;
}

T2DFontFace* T2DTextOutline::GetFace()
{
    if (!m_pFont)
        return nullptr;
    // The flag makes a failed creation count as an answer too: m_pFace stays null and is not tried
    // again until the font description changes. The returned pointer belongs to this object and
    // lasts until the face is replaced.
    if (!m_bFaceTried || std::memcmp(&m_faceFont, m_pFont.get(), sizeof(LOGFONT)) != 0) {
        m_faceFont = *m_pFont;
        m_bFaceTried = true;
        m_pFace = T2DFontFace::Create(m_faceFont);
    }
    return m_pFace.get();
}

bool T2DTextOutline::GetOutline(T2DOutline* pOutline, const CString& text, const T2DLtBase* pTransform, int depth)
{
    if (!pOutline)
        return false;
    pOutline->DeleteAll();
    const std::u32string chars = DecodeText(text.View());
    // Empty text succeeds with an empty outline, before any face is needed.
    if (chars.empty())
        return true;
    T2DFontFace* face = GetFace();
    if (!face)
        return false;
    const T2DLtGeneral identity;
    const T2DLtBase& transform = pTransform ? *pTransform : identity;

    // lineStart holds the start of the current line and pen the next glyph's origin, both in glyph
    // units. Copying lineStart to pen returns to the left edge while keeping the line offsets
    // added so far.
    T2DLtGeneral lineStart;
    T2DLtGeneral pen;
    std::vector<BYTE> data;
    bool afterReturn = false;
    for (size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        const bool lineFeedOfReturn = c == U'\n' && afterReturn;
        afterReturn = false;
        if (c == U'\r') {
            // Glyph space has y up: the next line lies one cell below.
            lineStart += T2DLtTranslate(0.0, -double(face->GetHeight()));
            pen = lineStart;
            afterReturn = true;
            continue;
        }
        // A carriage return and the line feed right after it make a single line break.
        if (lineFeedOfReturn)
            continue;
        int width = 0;
        if (!face->GetCharWidth(c, width))
            return false;
        // A space moves the pen by its width alone; neither kerning before it nor a glyph is
        // looked up.
        if (c == U' ') {
            pen += T2DLtTranslate(double(width), 0.0);
            continue;
        }
        if (i > 0) {
            if (const int kerning = face->GetKerning(chars[i - 1], c))
                pen += T2DLtTranslate(double(kerning), 0.0);
        }
        const long size = face->GetGlyphOutline(c, data);
        if (size < 0)
            return false;
        // A size of 0 means a glyph without contours: nothing is added, but the pen still advances
        // below.
        if (size > 0) {
            T2DPolyFCurve curves;
            if (!ParseGlyphOutline(data.data(), data.size(), curves))
                return false;
            // The pen offset comes first and the caller's transform second, so a scaling or
            // rotation acts on the spacing as well as on the shapes.
            T2DLtGeneral glyph(pen);
            glyph += transform;
            auto polyPolygon = std::make_unique<T2DPolyPolygon>();
            curves.ExpandApp(*polyPolygon, &glyph, depth, 0);
            pOutline->Add(std::move(polyPolygon), true);
        }
        pen += T2DLtTranslate(double(width), 0.0);
    }
    return true;
}

std::u32string T2DTextOutline::DecodeText(std::string_view text)
{
    std::u32string out;
    // Each character uses at least one byte, so the byte count is enough room.
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned b = s[i];
        if (b < 0x80) {
            out.push_back(char32_t(b));
            ++i;
            continue;
        }
        int more;
        char32_t cp;
        // The allowed range of the second byte excludes overlong forms,
        // surrogates and values above U+10FFFF.
        unsigned lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            more = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            more = 2;
            cp = b & 0x0F;
            if (b == 0xE0)
                lo = 0xA0;
            else if (b == 0xED)
                hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            more = 3;
            cp = b & 0x07;
            if (b == 0xF0)
                lo = 0x90;
            else if (b == 0xF4)
                hi = 0x8F;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // A broken sequence is replaced once, up to the byte that breaks
        // it; that byte starts the next character.
        size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < more; ++k, ++j) {
            if (j >= n || s[j] < lo || s[j] > hi) {
                ok = false;
                break;
            }
            // Each further byte adds six bits. E2 82 AC starts with cp = 2, becomes 0x82 and then
            // 0x20AC. The narrowed range applies to the second byte alone, so it is widened again
            // afterwards.
            cp = (cp << 6) | (s[j] & 0x3F);
            lo = 0x80;
            hi = 0xBF;
        }
        out.push_back(ok ? cp : kReplacement);
        // j is at least i + 1, so the loop moves on even after an error. E2 82 41 gives one
        // replacement character and then the letter A.
        i = j;
    }
    return out;
}

// The data is a run of contours, each a header whose cb counts the header and its curve records.
// Lengths are checked against the bytes left before anything is read. On false, curves may already
// hold the contours that were complete.
bool T2DTextOutline::ParseGlyphOutline(const BYTE* data, size_t size, T2DPolyFCurve& curves)
{
    size_t at = 0;
    while (at < size) {
        if (size - at < sizeof(TTPOLYGONHEADER))
            return false;
        TTPOLYGONHEADER header;
        std::memcpy(&header, data + at, sizeof header);
        // A cb smaller than the header would keep the loop from advancing properly, and a larger
        // one than the rest would lead past the buffer.
        if (header.cb < sizeof header || header.cb > size - at)
            return false;
        const size_t end = at + header.cb;
        auto curve = std::make_unique<T2DFCurve>();
        curve->StartCurve(header.pfxStart);
        // The last point on the curve; a quadratic record does not store its own start, so it is
        // carried from record to record.
        T2DFPoint current = header.pfxStart;
        size_t rec = at + sizeof header;
        while (rec < end) {
            if (end - rec < sizeof(TTPOLYCURVEHEAD))
                return false;
            TTPOLYCURVEHEAD head;
            std::memcpy(&head, data + rec, sizeof head);
            const size_t count = head.cpfx;
            const BYTE* pts = data + rec + sizeof head;
            // Dividing the remaining bytes, not multiplying the count, keeps the check free of
            // overflow.
            if (count > (end - rec - sizeof head) / sizeof(T2DFPoint))
                return false;
            auto point = [pts](size_t k) { return ReadPoint(pts + k * sizeof(T2DFPoint)); };
            size_t k = 0;
            if (head.wType == TT_PRIM_QSPLINE && count >= 2) {
                // Controls B1 .. B(n-1) and the end E; between two controls
                // the on-curve point is implied at their midpoint. Each
                // quadratic becomes the cubic of the same curve.
                for (; k + 2 < count; ++k) {
                    const T2DFPoint b = point(k);
                    const T2DFPoint m = Mid(b, point(k + 1));
                    // For a start of 0, a control of 300 and an end of 600, the cubic controls are
                    // 200 and 400. A record with three controls and an end yields three cubics.
                    curve->AddCubic(Third(current, b), Third(m, b), m, 1, 1);
                    current = m;
                }
                const T2DFPoint b = point(count - 2);
                const T2DFPoint e = point(count - 1);
                curve->AddCubic(Third(current, b), Third(e, b), e, 1, 1);
                current = e;
                k = count;
            } else if (head.wType == TT_PRIM_CSPLINE) {
                for (; k + 3 <= count; k += 3) {
                    curve->AddCubic(point(k), point(k + 1), point(k + 2), 1, 1);
                    current = point(k + 2);
                }
            }
            // Takes line records whole, and also points that a spline record leaves over. A
            // converted quadratic has set k to count and adds nothing here.
            for (; k < count; ++k) {
                current = point(k);
                curve->AddLine(current);
            }
            rec += sizeof head + count * sizeof(T2DFPoint);
        }
        curve->AddClose();
        curves.Add(std::move(curve));
        at = end;
    }
    return true;
}
