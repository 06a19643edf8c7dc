#include "platform/gdi/RecordingDC.h"

#include "platform/gdi/DCDevice.h"
#include "platform/gdi/Dib.h"

#include <cstdio>
#include <cstring>

namespace {

// A device of a given size whose pixels go nowhere.
class CNullDevice : public CDCDevice {
public:
    explicit CNullDevice(const QRect& bounds) : m_bounds(bounds) {}
    QRect Bounds() const override { return m_bounds; }
    void Apply(const CCoverage&, const GdiPaint&, const GdiSource*, uint8_t) override {}
    QPainter* BeginPainter(const QRegion&) override { return nullptr; }
    void EndPainter() override {}

private:
    QRect m_bounds;
};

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

std::vector<long long> RectArgs(LPCRECT r)
{
    if (!r)
        return {};
    return {r->left, r->top, r->right, r->bottom};
}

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

CRecordingDC::CRecordingDC(const CSize& size, int nLogPixels) : m_size(size)
{
    SetLogPixels(nLogPixels, nLogPixels);
    QRect bounds = size.cx > 0 && size.cy > 0 ? QRect(0, 0, size.cx, size.cy) : QRect();
    AttachDevice(std::make_unique<CNullDevice>(bounds));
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

int CRecordingDC::GetDeviceCaps(int nIndex) const
{
    return CDC::GetDeviceCaps(nIndex);
}

// ---- objects --------------------------------------------------------------

CPen* CRecordingDC::SelectObject(CPen* pPen)
{
    LOGPEN lp{};
    if (pPen)
        pPen->GetLogPen(&lp);
    char buf[64];
    std::snprintf(buf, sizeof buf, "pen %u %d %06X", lp.lopnStyle, lp.lopnWidth.x, lp.lopnColor);
    Log("SelectObject", {}, pPen && pPen->IsCreated() ? buf : "null");
    return CDC::SelectObject(pPen);
}

CBrush* CRecordingDC::SelectObject(CBrush* pBrush)
{
    Log("SelectObject", {}, BrushText(pBrush));
    return CDC::SelectObject(pBrush);
}

CFont* CRecordingDC::SelectObject(CFont* pFont)
{
    LOGFONT lf{};
    if (pFont)
        pFont->GetLogFont(&lf);
    std::string text = "null";
    if (pFont && pFont->IsCreated())
        text = "font " + std::string(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    Log("SelectObject", pFont && pFont->IsCreated() ?
                            std::vector<long long>{lf.lfHeight, lf.lfWidth, lf.lfEscapement, lf.lfWeight, lf.lfItalic,
                                                   lf.lfUnderline, lf.lfStrikeOut} :
                            std::vector<long long>{},
        text);
    return CDC::SelectObject(pFont);
}

CBitmap* CRecordingDC::SelectObject(CBitmap* pBitmap)
{
    CSize s = pBitmap ? pBitmap->GetBitmapDimension() : CSize(0, 0);
    Log("SelectObject", {s.cx, s.cy}, "bitmap");
    return CDC::SelectObject(pBitmap);
}

int CRecordingDC::SelectObject(CRgn* pRgn)
{
    Log("SelectObject", {}, RegionText(pRgn));
    return CDC::SelectClipRgn(pRgn);
}

CGdiObject* CRecordingDC::SelectStockObject(int nIndex)
{
    Log("SelectStockObject", {nIndex});
    return CDC::SelectStockObject(nIndex);
}

CPalette* CRecordingDC::SelectPalette(CPalette* pPalette, BOOL bForceBackground)
{
    Log("SelectPalette", {pPalette ? pPalette->GetEntryCount() : 0, bForceBackground});
    return CDC::SelectPalette(pPalette, bForceBackground);
}

// ---- attributes -----------------------------------------------------------

COLORREF CRecordingDC::SetBkColor(COLORREF c) { Log("SetBkColor", {c}); return CDC::SetBkColor(c); }
int CRecordingDC::SetBkMode(int n) { Log("SetBkMode", {n}); return CDC::SetBkMode(n); }
COLORREF CRecordingDC::SetTextColor(COLORREF c) { Log("SetTextColor", {c}); return CDC::SetTextColor(c); }
UINT CRecordingDC::SetTextAlign(UINT n) { Log("SetTextAlign", {n}); return CDC::SetTextAlign(n); }
int CRecordingDC::SetROP2(int n) { Log("SetROP2", {n}); return CDC::SetROP2(n); }
int CRecordingDC::SetPolyFillMode(int n) { Log("SetPolyFillMode", {n}); return CDC::SetPolyFillMode(n); }
int CRecordingDC::SetStretchBltMode(int n) { Log("SetStretchBltMode", {n}); return CDC::SetStretchBltMode(n); }
CPoint CRecordingDC::SetBrushOrg(int x, int y) { Log("SetBrushOrg", {x, y}); return CDC::SetBrushOrg(x, y); }
int CRecordingDC::SetArcDirection(int n) { Log("SetArcDirection", {n}); return CDC::SetArcDirection(n); }

// ---- mapping --------------------------------------------------------------

int CRecordingDC::SetMapMode(int n) { Log("SetMapMode", {n}); return CDC::SetMapMode(n); }
CPoint CRecordingDC::SetWindowOrg(int x, int y) { Log("SetWindowOrg", {x, y}); return CDC::SetWindowOrg(x, y); }
CPoint CRecordingDC::OffsetWindowOrg(int x, int y) { Log("OffsetWindowOrg", {x, y}); return CDC::OffsetWindowOrg(x, y); }
CPoint CRecordingDC::SetViewportOrg(int x, int y) { Log("SetViewportOrg", {x, y}); return CDC::SetViewportOrg(x, y); }
CPoint CRecordingDC::OffsetViewportOrg(int x, int y) { Log("OffsetViewportOrg", {x, y}); return CDC::OffsetViewportOrg(x, y); }
CSize CRecordingDC::SetWindowExt(int cx, int cy) { Log("SetWindowExt", {cx, cy}); return CDC::SetWindowExt(cx, cy); }
CSize CRecordingDC::SetViewportExt(int cx, int cy) { Log("SetViewportExt", {cx, cy}); return CDC::SetViewportExt(cx, cy); }

CSize CRecordingDC::ScaleWindowExt(int a, int b, int c, int d)
{
    Log("ScaleWindowExt", {a, b, c, d});
    return CDC::ScaleWindowExt(a, b, c, d);
}

CSize CRecordingDC::ScaleViewportExt(int a, int b, int c, int d)
{
    Log("ScaleViewportExt", {a, b, c, d});
    return CDC::ScaleViewportExt(a, b, c, d);
}

int CRecordingDC::SaveDC() { Log("SaveDC", {}); return CDC::SaveDC(); }
BOOL CRecordingDC::RestoreDC(int n) { Log("RestoreDC", {n}); return CDC::RestoreDC(n); }

// ---- clipping -------------------------------------------------------------

int CRecordingDC::SelectClipRgn(CRgn* pRgn)
{
    Log("SelectClipRgn", {}, RegionText(pRgn));
    return CDC::SelectClipRgn(pRgn);
}

int CRecordingDC::SelectClipRgn(CRgn* pRgn, int nMode)
{
    Log("SelectClipRgn", {nMode}, RegionText(pRgn));
    return CDC::SelectClipRgn(pRgn, nMode);
}

int CRecordingDC::IntersectClipRect(int a, int b, int c, int d)
{
    Log("IntersectClipRect", {a, b, c, d});
    return CDC::IntersectClipRect(a, b, c, d);
}

int CRecordingDC::ExcludeClipRect(int a, int b, int c, int d)
{
    Log("ExcludeClipRect", {a, b, c, d});
    return CDC::ExcludeClipRect(a, b, c, d);
}

int CRecordingDC::OffsetClipRgn(int x, int y) { Log("OffsetClipRgn", {x, y}); return CDC::OffsetClipRgn(x, y); }

// ---- drawing --------------------------------------------------------------

CPoint CRecordingDC::MoveTo(int x, int y) { Log("MoveTo", {x, y}); return CDC::MoveTo(x, y); }
BOOL CRecordingDC::LineTo(int x, int y) { Log("LineTo", {x, y}); return CDC::LineTo(x, y); }

BOOL CRecordingDC::Polyline(const POINT* p, int n)
{
    if (!p || n < 2)
        return FALSE;
    Log("Polyline", Points(p, n));
    return CDC::Polyline(p, n);
}

BOOL CRecordingDC::PolyPolyline(const POINT* p, const DWORD* counts, int n)
{
    if (!p || !counts || n <= 0)
        return FALSE;
    std::vector<long long> args{n};
    long long total = 0;
    for (int i = 0; i < n; ++i) {
        if (counts[i] < 2 || counts[i] > (1u << 24))
            return FALSE;
        args.push_back(counts[i]);
        total += counts[i];
    }
    auto pts = Points(p, total);
    args.insert(args.end(), pts.begin(), pts.end());
    Log("PolyPolyline", std::move(args));
    return CDC::PolyPolyline(p, counts, n);
}

BOOL CRecordingDC::PolyBezier(const POINT* p, int n)
{
    if (!p || n < 4 || (n - 1) % 3)
        return FALSE;
    Log("PolyBezier", Points(p, n));
    return CDC::PolyBezier(p, n);
}

BOOL CRecordingDC::Arc(int a, int b, int c, int d, int e, int f, int g, int h)
{
    Log("Arc", {a, b, c, d, e, f, g, h});
    return CDC::Arc(a, b, c, d, e, f, g, h);
}

BOOL CRecordingDC::Rectangle(int a, int b, int c, int d)
{
    Log("Rectangle", {a, b, c, d});
    return CDC::Rectangle(a, b, c, d);
}

BOOL CRecordingDC::RoundRect(int a, int b, int c, int d, int e, int f)
{
    Log("RoundRect", {a, b, c, d, e, f});
    return CDC::RoundRect(a, b, c, d, e, f);
}

BOOL CRecordingDC::Ellipse(int a, int b, int c, int d)
{
    Log("Ellipse", {a, b, c, d});
    return CDC::Ellipse(a, b, c, d);
}

BOOL CRecordingDC::Pie(int a, int b, int c, int d, int e, int f, int g, int h)
{
    Log("Pie", {a, b, c, d, e, f, g, h});
    return CDC::Pie(a, b, c, d, e, f, g, h);
}

BOOL CRecordingDC::Chord(int a, int b, int c, int d, int e, int f, int g, int h)
{
    Log("Chord", {a, b, c, d, e, f, g, h});
    return CDC::Chord(a, b, c, d, e, f, g, h);
}

BOOL CRecordingDC::Polygon(const POINT* p, int n)
{
    if (!p || n < 2)
        return FALSE;
    Log("Polygon", Points(p, n));
    return CDC::PolyPolygon(p, &n, 1);
}

BOOL CRecordingDC::PolyPolygon(const POINT* p, const int* counts, int n)
{
    if (!p || !counts || n <= 0)
        return FALSE;
    std::vector<long long> args{n};
    long long total = 0;
    for (int i = 0; i < n; ++i) {
        if (counts[i] < 2 || counts[i] > (1 << 24))
            return FALSE;
        args.push_back(counts[i]);
        total += counts[i];
    }
    auto pts = Points(p, total);
    args.insert(args.end(), pts.begin(), pts.end());
    Log("PolyPolygon", std::move(args));
    return CDC::PolyPolygon(p, counts, n);
}

void CRecordingDC::FillRect(LPCRECT r, CBrush* b)
{
    Log("FillRect", RectArgs(r), BrushText(b));
    CDC::FillRect(r, b);
}

void CRecordingDC::FillSolidRect(LPCRECT r, COLORREF c)
{
    auto args = RectArgs(r);
    args.push_back(c);
    Log("FillSolidRect", std::move(args));
    CDC::FillSolidRect(r, c);
}

void CRecordingDC::FrameRect(LPCRECT r, CBrush* b)
{
    Log("FrameRect", RectArgs(r), BrushText(b));
    CDC::FrameRect(r, b);
}

void CRecordingDC::InvertRect(LPCRECT r) { Log("InvertRect", RectArgs(r)); CDC::InvertRect(r); }
void CRecordingDC::DrawFocusRect(LPCRECT r) { Log("DrawFocusRect", RectArgs(r)); CDC::DrawFocusRect(r); }

BOOL CRecordingDC::FillRgn(CRgn* r, CBrush* b)
{
    Log("FillRgn", {}, RegionText(r) + " " + BrushText(b));
    return CDC::FillRgn(r, b);
}

BOOL CRecordingDC::PaintRgn(CRgn* r) { Log("PaintRgn", {}, RegionText(r)); return CDC::PaintRgn(r); }
BOOL CRecordingDC::InvertRgn(CRgn* r) { Log("InvertRgn", {}, RegionText(r)); return CDC::InvertRgn(r); }

COLORREF CRecordingDC::SetPixel(int x, int y, COLORREF c)
{
    Log("SetPixel", {x, y, c});
    CDC::SetPixel(x, y, c);
    return c;
}

BOOL CRecordingDC::SetPixelV(int x, int y, COLORREF c)
{
    Log("SetPixelV", {x, y, c});
    CDC::SetPixel(x, y, c);
    return TRUE;
}

BOOL CRecordingDC::BeginPath() { Log("BeginPath", {}); return CDC::BeginPath(); }
BOOL CRecordingDC::EndPath() { Log("EndPath", {}); return CDC::EndPath(); }
BOOL CRecordingDC::AbortPath() { Log("AbortPath", {}); return CDC::AbortPath(); }
BOOL CRecordingDC::CloseFigure() { Log("CloseFigure", {}); return CDC::CloseFigure(); }
BOOL CRecordingDC::FillPath() { Log("FillPath", {}); return CDC::FillPath(); }
BOOL CRecordingDC::StrokePath() { Log("StrokePath", {}); return CDC::StrokePath(); }
BOOL CRecordingDC::StrokeAndFillPath() { Log("StrokeAndFillPath", {}); return CDC::StrokeAndFillPath(); }
BOOL CRecordingDC::SelectClipPath(int n) { Log("SelectClipPath", {n}); return CDC::SelectClipPath(n); }

BOOL CRecordingDC::PatBlt(int x, int y, int w, int h, DWORD rop)
{
    Log("PatBlt", {x, y, w, h, rop});
    return CDC::PatBlt(x, y, w, h, rop);
}

BOOL CRecordingDC::BitBlt(int x, int y, int w, int h, CDC* pSrc, int xs, int ys, DWORD rop)
{
    Log("BitBlt", {x, y, w, h, xs, ys, rop}, pSrc ? "dc" : "null");
    return TRUE;
}

BOOL CRecordingDC::StretchBlt(int x, int y, int w, int h, CDC* pSrc, int xs, int ys, int ws, int hs, DWORD rop)
{
    Log("StretchBlt", {x, y, w, h, xs, ys, ws, hs, rop}, pSrc ? "dc" : "null");
    return TRUE;
}

int CRecordingDC::StretchDIBits(int xd, int yd, int wd, int hd, int xs, int ys, int ws, int hs, const void* bits,
                                size_t cbBits, const BITMAPINFO* info, size_t cbInfo, UINT usage, DWORD rop)
{
    int n = CDC::StretchDIBits(xd, yd, wd, hd, xs, ys, ws, hs, bits, cbBits, info, cbInfo, usage, rop);
    if (n == 0)
        return 0;  // refused: nothing recorded
    GdiRecord r{"StretchDIBits", {xd, yd, wd, hd, xs, ys, ws, hs, usage, rop}, {}, {}};
    GdiDibInfo di;
    GdiReadDibInfo(info, cbInfo, usage, di);
    size_t bitsSize = di.stride * size_t(di.height);
    const auto* ip = reinterpret_cast<const uint8_t*>(info);
    const auto* bp = static_cast<const uint8_t*>(bits);
    r.data.assign(ip, ip + cbInfo);
    r.data.insert(r.data.end(), bp, bp + bitsSize);
    m_records.push_back(std::move(r));
    return n;
}

int CRecordingDC::SetDIBitsToDevice(int xd, int yd, DWORD w, DWORD h, int xs, int ys, UINT start, UINT scans,
                                    const void* bits, size_t cbBits, const BITMAPINFO* info, size_t cbInfo,
                                    UINT usage)
{
    int n = CDC::SetDIBitsToDevice(xd, yd, w, h, xs, ys, start, scans, bits, cbBits, info, cbInfo, usage);
    if (n == 0)
        return 0;
    GdiRecord r{"SetDIBitsToDevice", {xd, yd, w, h, xs, ys, start, n, usage}, {}, {}};
    GdiDibInfo di;
    GdiReadDibInfo(info, cbInfo, usage, di);
    const auto* ip = reinterpret_cast<const uint8_t*>(info);
    const auto* bp = static_cast<const uint8_t*>(bits);
    r.data.assign(ip, ip + cbInfo);
    r.data.insert(r.data.end(), bp, bp + di.stride * size_t(n));
    m_records.push_back(std::move(r));
    return n;
}

BOOL CRecordingDC::TextOut(int x, int y, const CString& str)
{
    Log("TextOut", {x, y}, str.GetStdString());
    return CDC::TextOut(x, y, str);
}

BOOL CRecordingDC::ExtTextOut(int x, int y, UINT opts, LPCRECT r, const CString& str, const int* dx)
{
    std::vector<long long> args{x, y, opts};
    auto ra = RectArgs(r);
    args.insert(args.end(), ra.begin(), ra.end());
    if (dx)
        for (int i = 0; i < str.GetLength(); ++i)
            args.push_back(dx[i]);
    Log("ExtTextOut", std::move(args), str.GetStdString());
    return CDC::ExtTextOut(x, y, opts, r, str, dx);
}

int CRecordingDC::DrawText(const CString& str, LPRECT r, UINT fmt)
{
    auto args = RectArgs(r);
    args.push_back(fmt);
    Log("DrawText", std::move(args), str.GetStdString());
    return CDC::DrawText(str, r, fmt);
}
