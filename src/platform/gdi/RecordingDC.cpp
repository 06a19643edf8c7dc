/*
 * Turns intercepted device context calls into GdiRecord entries and passes them on to the base
 * class, so that the state behind later queries keeps up with the drawing code. Intercept is the
 * centre: it switches on the operation, describes pens, brushes, fonts and regions as text,
 * flattens points and rectangles into numbers, and appends the record to m_records. The order of
 * logging and running matters: the DIB operations run first because their result decides what is
 * stored. GetLog later renders the stored records through GdiRecord::ToString.
 */
#include "platform/gdi/RecordingDC.h"

#include "platform/gdi/Dib.h"

#include <cstdio>
#include <cstring>

namespace {

// Flattens points in order, so (1,2),(3,4) becomes 1,2,3,4. A null pointer, or a count that is not
// positive or exceeds 1 << 24, gives an empty list before anything is reserved or read.
std::vector<long long> Points(const POINT* p, long long n)
{
    std::vector<long long> out;
    if (!p || n <= 0 || n > (1 << 24))
        return out;
    out.reserve(size_t(n) * 2);
    for (long long i = 0; i < n; ++i) {
        out.push_back(p[i].x);
        out.push_back(p[i].y);
    }
    return out;
}

// A null rectangle adds no numbers at all, which keeps it distinct in the log from a rectangle of
// four zeros.
std::vector<long long> RectArgs(LPCRECT r)
{
    if (!r)
        return {};
    return {r->left, r->top, r->right, r->bottom};
}

// A missing brush and one not yet created both read "null". Otherwise style, colour and hatch
// follow, the colour as at least six hex digits: style 0, colour 0xFF, hatch 0 gives "brush 0
// 0000FF 0".
std::string BrushText(const CBrush* b)
{
    if (!b || !b->IsCreated())
        return "null";
    LOGBRUSH lb{};
    b->GetLogBrush(&lb);
    char buf[64];
    std::snprintf(buf, sizeof buf, "brush %u %06X %u", lb.lbStyle, lb.lbColor, lb.lbHatch);
    return buf;
}

// Lists the region's rectangles with exclusive right and bottom edges. QRect::right() is the last
// column inside, hence the + 1: ten by ten pixels at the origin give " 0,0,10,10". A created but
// empty region is just "region", not "null".
std::string RegionText(const CRgn* r)
{
    if (!r || !r->IsCreated())
        return "null";
    std::string s = "region";
    for (const QRect& q : r->GetRegion()) {
        char buf[64];
        std::snprintf(buf, sizeof buf, " %d,%d,%d,%d", q.left(), q.top(), q.right() + 1, q.bottom() + 1);
        s += buf;
    }
    return s;
}

}  // namespace

// Commas depend on which parts are present: args {1,2} with text a gives Name(1,2,"a"), and 40
// bytes of data alone give Name(<40 bytes>). Quotes inside the text are not escaped, so the result
// is for reading and comparing, not for parsing back.
std::string GdiRecord::ToString() const
{
    std::string s = name + "(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i)
            s += ",";
        s += std::to_string(args[i]);
    }
    if (!text.empty())
        s += (args.empty() ? "\"" : ",\"") + text + "\"";
    if (!data.empty())
        s += (args.empty() && text.empty() ? "" : ",") + std::string("<") + std::to_string(data.size()) + " bytes>";
    return s + ")";
}

// A size with a zero or negative side hands the base class an empty rectangle. The one resolution
// value serves both axes.
CRecordingDC::CRecordingDC(const CSize& size, int nLogPixels)
    : CInterceptingDC(size.cx > 0 && size.cy > 0 ? QRect(0, 0, size.cx, size.cy) : QRect())
{
    SetLogPixels(nLogPixels, nLogPixels);
}

std::vector<std::string> CRecordingDC::GetLog() const
{
    std::vector<std::string> out;
    out.reserve(m_records.size());
    for (const GdiRecord& r : m_records)
        out.push_back(r.ToString());
    return out;
}

void CRecordingDC::Log(const char* name, std::vector<long long> args, std::string text)
{
    m_records.push_back(GdiRecord{name, std::move(args), std::move(text), {}});
}

// The call and its arguments go into the log first; then the DC runs it.
// Point lists the DC would refuse are refused before they are logged.
GdiResult CRecordingDC::Intercept(const GdiCall& c)
{
    const char* name = GdiOpName(c.op);
    // A copy of the call's numbers that a branch may move into its record. Code after such a move
    // must read c again, as the SetPixel branch does with c[2].
    std::vector<long long> nums(c.num, c.num + c.nNums);
    GdiResult done;
    switch (c.op) {
    case GdiOp::SelectPen: {
        auto* pPen = static_cast<CPen*>(c.object);
        LOGPEN lp{};
        if (pPen)
            pPen->GetLogPen(&lp);
        char buf[64];
        std::snprintf(buf, sizeof buf, "pen %u %d %06X", lp.lopnStyle, lp.lopnWidth.x, lp.lopnColor);
        // lp stays zeroed for a null pen, but that text is formatted and then dropped in favour of
        // "null", as it is for a pen that was not created.
        Log(name, {}, pPen && pPen->IsCreated() ? buf : "null");
        return Apply(c);
    }
    case GdiOp::SelectBrush:
        Log(name, {}, BrushText(static_cast<CBrush*>(c.object)));
        return Apply(c);
    case GdiOp::SelectFont: {
        auto* pFont = static_cast<CFont*>(c.object);
        LOGFONT lf{};
        if (pFont)
            pFont->GetLogFont(&lf);
        std::string text = "null";
        // The face name is measured with strnlen because a name filling the whole array has no
        // terminator. The numbers in the record are likewise given only for a created font.
        if (pFont && pFont->IsCreated())
            text = "font " + std::string(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
        Log(name, pFont && pFont->IsCreated() ?
                      std::vector<long long>{lf.lfHeight, lf.lfWidth, lf.lfEscapement, lf.lfWeight, lf.lfItalic,
                                             lf.lfUnderline, lf.lfStrikeOut} :
                      std::vector<long long>{},
            text);
        return Apply(c);
    }
    case GdiOp::SelectBitmap: {
        auto* pBitmap = static_cast<CBitmap*>(c.object);
        // A null bitmap is logged as size 0,0 with the same text as a real one.
        CSize s = pBitmap ? pBitmap->GetBitmapDimension() : CSize(0, 0);
        Log(name, {s.cx, s.cy}, "bitmap");
        return Apply(c);
    }
    case GdiOp::SelectRegion:
        Log(name, {}, RegionText(c.region));
        // The class-qualified call bypasses virtual dispatch, and its return value becomes the
        // result of the operation.
        done.value = CDC::SelectClipRgn(c.region);
        return done;
    case GdiOp::SelectClipRgn:
    case GdiOp::SelectClipRgnMode:
    case GdiOp::PaintRgn:
    case GdiOp::InvertRgn:
        Log(name, std::move(nums), RegionText(c.region));
        return Apply(c);
    case GdiOp::Polyline:
    case GdiOp::PolyBezier:
    case GdiOp::Polygon: {
        const int n = c.I(0);
        // A Bezier chain is one start point plus three points per curve, so 4, 7 or 10 points pass
        // and 5 is refused. Polylines and polygons need two points.
        if (!c.points || n < 2 || (c.op == GdiOp::PolyBezier && (n < 4 || (n - 1) % 3))) {
            done.value = FALSE;
            return done;
        }
        Log(name, Points(c.points, n));
        if (c.op != GdiOp::Polygon)
            return Apply(c);
        // A polygon runs as a PolyPolygon with one member, with &n serving as its one-element
        // count array.
        done.value = CDC::PolyPolygon(c.points, &n, 1);
        return done;
    }
    case GdiOp::PolyPolyline:
    case GdiOp::PolyPolygon: {
        const int n = c.I(0);
        const bool lines = c.op == GdiOp::PolyPolyline;
        if (!c.points || !(lines ? (const void*)c.lineCounts : (const void*)c.polyCounts) || n <= 0) {
            done.value = FALSE;
            return done;
        }
        // The record holds the number of figures, then their counts, then the points: figures of 3
        // and 4 points give 2,3,4 and 14 coordinates. One bad count returns before Log, so a
        // refused call leaves no partial record.
        std::vector<long long> args{n};
        long long total = 0;
        for (int i = 0; i < n; ++i) {
            const long long count = lines ? (long long)c.lineCounts[i] : (long long)c.polyCounts[i];
            if (count < 2 || count > (1 << 24)) {
                done.value = FALSE;
                return done;
            }
            args.push_back(count);
            total += count;
        }
        auto pts = Points(c.points, total);
        args.insert(args.end(), pts.begin(), pts.end());
        Log(name, std::move(args));
        return Apply(c);
    }
    case GdiOp::FillRect:
    case GdiOp::FrameRect:
        Log(name, RectArgs(c.rect), BrushText(c.brush));
        return Apply(c);
    case GdiOp::FillSolidRect:
    case GdiOp::DrawText: {
        auto args = RectArgs(c.rect);
        // With a null rectangle this number becomes the first argument instead of the fifth.
        args.push_back(c[0]);
        Log(name, std::move(args), c.str ? c.str->GetStdString() : std::string());
        return Apply(c);
    }
    case GdiOp::InvertRect:
    case GdiOp::DrawFocusRect:
        Log(name, RectArgs(c.rect));
        return Apply(c);
    case GdiOp::FillRgn:
        Log(name, {}, RegionText(c.region) + " " + BrushText(c.brush));
        return Apply(c);
    case GdiOp::SetPixel:
    case GdiOp::SetPixelV:
        Log(name, std::move(nums));
        CDC::SetPixel(c.I(0), c.I(1), COLORREF(c[2]));
        // The result does not depend on what CDC::SetPixel returned: SetPixel reports the
        // requested colour and SetPixelV reports TRUE.
        done.value = c.op == GdiOp::SetPixel ? c[2] : TRUE;
        return done;
    case GdiOp::BitBlt:
    case GdiOp::StretchBlt:
        // Another DC's pixels are not recorded, nor drawn.
        Log(name, std::move(nums), c.source ? "dc" : "null");
        done.value = TRUE;
        return done;
    case GdiOp::StretchDIBits:
    case GdiOp::SetDIBitsToDevice: {
        // Runs before recording because the returned count tells whether anything is stored and,
        // for SetDIBitsToDevice, how many rows are.
        done = Apply(c);
        const long long n = done.value;
        if (n == 0)
            return done;  // refused: nothing recorded
        GdiRecord r{name, std::move(nums), {}, {}};
        GdiDibInfo di;
        GdiReadDibInfo(c.info, c.cbInfo, UINT(c[8]), di);
        // The rows drawn: all of them for a stretch, the scans set otherwise.
        size_t bitsSize = di.stride * size_t(c.op == GdiOp::StretchDIBits ? di.height : n);
        // The count the call returned replaces argument 7, so the number in the record agrees with
        // the rows kept in data.
        if (c.op == GdiOp::SetDIBitsToDevice)
            r.args[7] = n;
        const auto* ip = reinterpret_cast<const uint8_t*>(c.info);
        const auto* bp = static_cast<const uint8_t*>(c.bits);
        // Header and bits are stored back to back: a 40-byte header with 10 rows of 12 bytes makes
        // 160 bytes.
        r.data.assign(ip, ip + c.cbInfo);
        r.data.insert(r.data.end(), bp, bp + bitsSize);
        m_records.push_back(std::move(r));
        return done;
    }
    case GdiOp::TextOut:
        Log(name, std::move(nums), c.str->GetStdString());
        return Apply(c);
    case GdiOp::ExtTextOut: {
        auto ra = RectArgs(c.rect);
        // The record is the call's numbers, four rectangle edges if there is a rectangle, then one
        // advance per character if dx is given. c.dx must therefore hold at least GetLength()
        // entries.
        nums.insert(nums.end(), ra.begin(), ra.end());
        if (c.dx)
            for (int i = 0; i < c.str->GetLength(); ++i)
                nums.push_back(c.dx[i]);
        Log(name, std::move(nums), c.str->GetStdString());
        return Apply(c);
    }
    default:
        Log(name, std::move(nums));
        return Apply(c);
    }
}
