/*
 * Collects a print job as PostScript text in memory and hands the finished text to CUPS. Drawing
 * calls arrive in logical units, pass through ToDevice, and are appended to m_text as operators
 * that rely on the matrix StartPage wrote. The calls must therefore run StartDoc, StartPage,
 * drawing, EndPage, EndDoc before the text is sent. Numbers are formatted through FormatC, while
 * pass-through lines and bitmap data go straight onto the string. Document text is escaped or cut
 * before it is written, so a title or string cannot change the program around it.
 */
#include "interchange/core/PostScriptJob.h"

#include "platform/gdi/Dib.h"

#include <cups/cups.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <locale.h>

namespace {

// printf in the C locale: a decimal comma would break the job.
std::string FormatC(const char* format, va_list args)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    // uselocale changes the calling thread only, and the old locale must be put back before
    // returning, or the rest of the program would lose the user's number format.
    const locale_t previous = uselocale(cLocale);
    va_list copy;
    // The measuring call uses up its argument list, so it works on a copy and leaves args for the
    // real formatting.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        // vsnprintf also writes a terminating zero, hence one byte extra, which the second resize
        // drops again. An empty or failed result leaves the string empty.
        out.resize(size_t(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, args);
        out.resize(size_t(n));
    }
    uselocale(previous);
    return out;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string out = FormatC(format, args);
    va_end(args);
    return out;
}

// A PostScript string literal.
std::string Literal(const std::string& text)
{
    std::string out = "(";
    for (unsigned char c : text) {
        // Bare parentheses and backslashes have meaning inside a literal, so a(b becomes a\(b.
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        // Octal escapes have a fixed three digits, so a digit that follows in the text is not
        // taken as part of them. Byte 0xE9 becomes \351.
        if (c < 32 || c > 126)
            out += Format("\\%03o", c);
        else
            out += char(c);
    }
    return out + ")";
}

// A value for a DSC comment: one line whatever the text holds. Control
// characters would end the comment and start PostScript of their own, so
// they go; text that is not plain printable ASCII is written as a string
// literal, which the conventions allow for any text value.
std::string DscText(const std::string& text)
{
    std::string kept;
    bool plain = true;
    for (unsigned char c : text) {
        if (c < 32 || c == 127)
            continue;
        kept += char(c);
        plain = plain && c < 127;
    }
    // Comment lines are at most 255 characters.
    constexpr size_t kMaxValue = 200;
    if (kept.size() > kMaxValue) {
        kept.resize(kMaxValue);
        // Not in the middle of a UTF-8 sequence.
        while (!kept.empty() && (static_cast<unsigned char>(kept.back()) & 0xC0) == 0x80)
            kept.pop_back();
        // The loop above stops at the lead byte, which means nothing alone, so it goes too. With
        // C3 A9 at the cut, both bytes are dropped.
        if (!kept.empty() && static_cast<unsigned char>(kept.back()) >= 0xC0)
            kept.pop_back();
    }
    // A plain value that begins with a parenthesis would be read as a string literal, so it takes
    // the literal form below.
    if (plain && (kept.empty() || kept.front() != '('))
        return kept;
    // Escaping can turn each byte into four characters: 200 bytes may become 802 with the
    // parentheses. Past 250 characters only the first 50 bytes are kept, at most 202 characters.
    std::string literal = Literal(kept);
    return literal.size() <= kMaxValue + 50 ? literal : Literal(kept.substr(0, kMaxValue / 4));
}

void AppendHex(std::string& out, const uint8_t* bytes, size_t count)
{
    static const char kDigits[] = "0123456789abcdef";
    for (size_t i = 0; i < count; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
        // Breaks the line after 80 digits. The hex decoder skips white space, so the breaks do not
        // alter the data.
        if (i % 40 == 39)
            out += '\n';
    }
}

}  // namespace

double ScreenAngle(double angle)
{
    // An angle is a direction: -15 degrees is 345, 375 is 15.
    angle = std::isfinite(angle) ? std::fmod(angle, 360.0) : 0.0;
    // fmod keeps the sign of its input, so -15 stays -15 and becomes 345 here. A tiny negative
    // value can round to exactly 360 in this sum, which the return line maps to 0.
    if (angle < 0)
        angle += 360.0;
    // Adding zero turns the -0 of fmod(-360, 360) into 0.
    return angle >= 360.0 ? 0.0 : angle + 0.0;
}

std::string FormatScreenLine(double frequency, double angle)
{
    // NaN becomes the lowest frequency.
    frequency = std::isnan(frequency) ? 1.0 : std::clamp(frequency, 1.0, 1000.0);
    angle = ScreenAngle(angle);
    // Only the spot function of the current screen is wanted. With f and a already on the stack,
    // currentscreen adds its own frequency, angle and procedure. The roll moves the procedure
    // below the other two and the pops drop them, leaving f, a and the procedure for WxSetScreen.
    return Format("%f %f currentscreen 3 1 roll pop pop WxSetScreen\n", frequency, angle);
}

// The resolution is kept at 1 or more because the page code divides 72 by it.
CPostScriptDC::CPostScriptDC(int dpi, const CSize& sheet, const CPoint& offset, const CSize& printable)
    : m_nDpi(std::max(1, dpi)), m_sheet(sheet), m_offset(offset), m_printable(printable)
{
    SetLogPixels(m_nDpi, m_nDpi);
}

void CPostScriptDC::Append(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    m_text += FormatC(format, args);
    va_end(args);
}

// Starts the text and page count afresh, so one object can hold a second job. The page count is
// unknown at this point and is deferred to the trailer that EndDoc writes.
void CPostScriptDC::StartDoc(const std::string& title)
{
    const double points = 72.0 / m_nDpi;
    m_text.clear();
    m_nPages = 0;
    Append("%%!PS-Adobe-3.0\n%%%%Creator: %s\n%%%%Title: %s\n%%%%Pages: (atend)\n", DscText("Lumarbo").c_str(),
           DscText(title).c_str());
    // The box is in points, not device units: at 600 dpi a sheet 4960 units wide gives 4960 * 0.12
    // = 595.2, written as 595.
    Append("%%%%BoundingBox: 0 0 %d %d\n%%%%EndComments\n", int(std::lround(m_sheet.cx * points)),
           int(std::lround(m_sheet.cy * points)));
}

void CPostScriptDC::StartPage()
{
    // Each save needs its restore, so a page still open is closed before the next begins.
    if (m_bPageOpen)
        EndPage();
    ++m_nPages;
    m_bPageOpen = true;
    // Device units with the origin at the printable area's top left and y
    // downward, as the drawing code counts them.
    const double points = 72.0 / m_nDpi;
    // Reading the matrix from the last step: the offset is added, y is flipped and scaled to
    // points, then the origin moves to the sheet's top. At 600 dpi, with a sheet 7016 high and an
    // offset of 100, 100, device point 0, 0 lands at 12, 829.92 points.
    Append("%%%%Page: %d %d\nsave\n0 %.4f translate %.6f %.6f scale %d %d translate\n", m_nPages, m_nPages,
           m_sheet.cy * points, points, -points, int(m_offset.x), int(m_offset.y));
}

// Does nothing without an open page, which lets EndDoc call it unconditionally. The restore takes
// back the page's matrix, colour and other graphics state, so the next page starts from the
// defaults.
void CPostScriptDC::EndPage()
{
    if (!m_bPageOpen)
        return;
    m_bPageOpen = false;
    Append("restore showpage\n");
}

void CPostScriptDC::EndDoc()
{
    EndPage();
    Append("%%%%Trailer\n%%%%Pages: %d\n%%%%EOF\n", m_nPages);
}

bool CPostScriptDC::PassThrough(std::string_view line)
{
    // The length is checked before anything is written, so a refused line leaves the job as it
    // was. A newline at the end of the line counts towards the limit.
    if (line.size() > kMaxPassThroughLine)
        return false;
    // Appended without formatting, because a percent sign in the line must stay as it is. A
    // missing newline is added so that the next operator cannot run into the line.
    m_text.append(line);
    if (line.empty() || line.back() != '\n')
        m_text += '\n';
    return true;
}

// Page sizes come from the constructor's values, so layout code asking for them sees this sheet;
// other queries go to the base class.
int CPostScriptDC::GetDeviceCaps(int nIndex) const
{
    switch (nIndex) {
    case HORZRES: return m_printable.cx;
    case VERTRES: return m_printable.cy;
    case PHYSICALWIDTH: return m_sheet.cx;
    case PHYSICALHEIGHT: return m_sheet.cy;
    case PHYSICALOFFSETX: return m_offset.x;
    case PHYSICALOFFSETY: return m_offset.y;
    default: return CDC::GetDeviceCaps(nIndex);
    }
}

CPoint CPostScriptDC::ToDevice(int x, int y) const { return GetMapping().LPtoDP(CPoint(x, y)); }

// Brings the 0..255 channels into PostScript's 0..1, so 128 is written as 0.5020. The colour stays
// current until the next call, so each drawing method sets its own first.
void CPostScriptDC::SetColour(COLORREF c)
{
    Append("%.4f %.4f %.4f setrgbcolor\n", GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// The outputs are written only when the result is true. The pen's width is used as device units
// without going through the mapping, and is at least 1, since PostScript takes 0 as the thinnest
// line the device can make.
bool CPostScriptDC::PenVisible(COLORREF& colour, int& width) const
{
    const CPen* pen = GetCurrentPen();
    if (!pen || !pen->GetData() || pen->GetData()->style == PS_NULL)
        return false;
    colour = pen->GetData()->color;
    width = std::max(1, pen->GetData()->width);
    return true;
}

bool CPostScriptDC::BrushVisible(COLORREF& colour) const
{
    const CBrush* brush = GetCurrentBrush();
    if (!brush || !brush->GetData() || brush->GetData()->style == BS_NULL)
        return false;
    colour = brush->GetData()->color;
    return true;
}

// fill and stroke each consume the current path, so the path text is written once for each. The
// fill comes first so that the outline lies on top of it.
void CPostScriptDC::PaintPath(const std::string& path)
{
    COLORREF colour = 0;
    int width = 1;
    if (BrushVisible(colour)) {
        SetColour(colour);
        Append("%s fill\n", path.c_str());
    }
    if (PenVisible(colour, width)) {
        SetColour(colour);
        Append("%d setlinewidth %s stroke\n", width, path.c_str());
    }
}

BOOL CPostScriptDC::LineTo(int x, int y)
{
    const CPoint from = ToDevice(GetCurrentPosition().x, GetCurrentPosition().y);
    const CPoint to = ToDevice(x, y);
    COLORREF colour = 0;
    int width = 1;
    if (PenVisible(colour, width)) {
        SetColour(colour);
        // Lines run along pixel centres, as a one-pixel pen covers them.
        Append("%d setlinewidth newpath %.1f %.1f moveto %.1f %.1f lineto stroke\n", width, from.x + 0.5,
               from.y + 0.5, to.x + 0.5, to.y + 0.5);
    }
    // The position moves even with an invisible pen, because the next LineTo starts from it.
    CDC::MoveTo(x, y);
    return TRUE;
}

BOOL CPostScriptDC::Rectangle(int x1, int y1, int x2, int y2)
{
    CRect r(ToDevice(x1, y1), ToDevice(x2, y2));
    r.NormalizeRect();
    COLORREF colour = 0;
    int width = 1;
    if (BrushVisible(colour)) {
        SetColour(colour);
        Append("%d %d %d %d rectfill\n", int(r.left), int(r.top), r.Width(), r.Height());
    }
    // The outline is drawn half a unit inside the box. For a box from 0 to 10 it runs from 0.5 to
    // 9.5, so a pen one unit wide covers exactly 0 to 10.
    if (PenVisible(colour, width)) {
        SetColour(colour);
        Append("%d setlinewidth %.1f %.1f %d %d rectstroke\n", width, r.left + 0.5, r.top + 0.5, r.Width() - 1,
               r.Height() - 1);
    }
    return TRUE;
}

BOOL CPostScriptDC::Ellipse(int x1, int y1, int x2, int y2)
{
    CRect r(ToDevice(x1, y1), ToDevice(x2, y2));
    r.NormalizeRect();
    // A flat box would put a zero into scale and leave a matrix that cannot be inverted, so
    // nothing is drawn.
    if (r.Width() <= 0 || r.Height() <= 0)
        return TRUE;
    // A unit circle is stretched into the ellipse, then setmatrix brings back the matrix saved on
    // the stack. It must do so before the stroke, or the pen would be stretched too. A box from 0,
    // 0 to 20, 10 gives centre 10, 5 and radii 10 and 5.
    PaintPath(Format("matrix currentmatrix newpath %.1f %.1f translate %.2f %.2f scale 0 0 1 0 360 arc closepath "
                     "setmatrix",
                     (r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0, r.Width() / 2.0, r.Height() / 2.0));
    return TRUE;
}

BOOL CPostScriptDC::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    CRect r(ToDevice(x1, y1), ToDevice(x2, y2));
    r.NormalizeRect();
    if (r.Width() <= 0 || r.Height() <= 0)
        return TRUE;
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    // These points only give the directions of the two edges and need not lie on the ellipse.
    const CPoint start = ToDevice(x3, y3), end = ToDevice(x4, y4);
    const double rx = r.Width() / 2.0, ry = r.Height() / 2.0;
    // Angles on the unit circle of the box; counter-clockwise on the page is
    // clockwise in y-down units.
    const double a1 = std::atan2((start.y - cy) / ry, (start.x - cx) / rx) * 180.0 / M_PI;
    const double a2 = std::atan2((end.y - cy) / ry, (end.x - cx) / rx) * 180.0 / M_PI;
    // arcn runs towards smaller angles. In a box from 0, 0 to 20, 10, start 20, 5 gives 0 degrees
    // and end 10, 0 gives -90, so the wedge is the upper right quarter. Starting at the centre
    // makes closepath draw the second straight edge.
    PaintPath(Format("matrix currentmatrix newpath %.2f %.2f translate %.3f %.3f scale 0 0 moveto 0 0 1 %.4f %.4f "
                     "arcn closepath setmatrix",
                     cx, cy, rx, ry, a1, a2));
    return TRUE;
}

void CPostScriptDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    CRect r(ToDevice(lpRect->left, lpRect->top), ToDevice(lpRect->right, lpRect->bottom));
    r.NormalizeRect();
    SetColour(clr);
    Append("%d %d %d %d rectfill\n", int(r.left), int(r.top), r.Width(), r.Height());
    // As in GDI, filling this way also changes the background colour.
    CDC::SetBkColor(clr);
}

void CPostScriptDC::FillRect(LPCRECT lpRect, CBrush* pBrush)
{
    if (pBrush && pBrush->GetData() && pBrush->GetData()->style != BS_NULL) {
        // FillSolidRect changes the background colour, which a brush fill must not do, so it is
        // saved and put back.
        const COLORREF keep = GetBkColor();
        FillSolidRect(lpRect, pBrush->GetData()->color);
        CDC::SetBkColor(keep);
    }
}

// The point given is the top left of the text cell, while show draws from the baseline. The
// baseline is put four fifths of the size lower, 80 units for a size of 100. The page's y runs
// downward, so y is flipped once more to keep the letters from standing on their heads.
BOOL CPostScriptDC::TextOut(int x, int y, const CString& str)
{
    const CPoint at = ToDevice(x, y);
    // Without a font the size is 12 points in device units, 100 at 600 dpi.
    int size = 12 * m_nDpi / 72;
    bool bold = false;
    if (const CFont* font = GetCurrentFont(); font && font->GetData()) {
        // GDI uses a negative height for the character height, so only the magnitude counts. Of
        // the font's data, only height and weight affect the output.
        size = std::max(1, int(std::abs(font->GetData()->lfHeight)));
        bold = font->GetData()->lfWeight >= FW_BOLD;
    }
    SetColour(GetTextColor());
    // Text is set upright in its own y-up space, from the top of its cell.
    Append("gsave /%s findfont %d scalefont setfont %d %d translate 1 -1 scale 0 %d moveto %s show grestore\n",
           bold ? "Helvetica-Bold" : "Helvetica", size, int(at.x), int(at.y), -(size * 4 / 5),
           Literal(str.GetString()).c_str());
    return TRUE;
}

// Every check that returns 0 comes before the first Append, so a bitmap that cannot be drawn
// leaves no half-written operator in the job.
int CPostScriptDC::StretchDIBits(int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc, int ySrc,
                                 int nSrcWidth, int nSrcHeight, const void* lpBits, size_t cbBits,
                                 const BITMAPINFO* lpBitsInfo, size_t cbInfo, UINT iUsage, DWORD)
{
    GdiDibInfo info;
    if (!GdiReadDibInfo(lpBitsInfo, cbInfo, iUsage, info))
        return 0;
    QImage rows;
    if (!GdiDecodeDibRows(lpBitsInfo, cbInfo, iUsage, lpBits, cbBits, info.height, rows))
        return 0;
    // Stored bottom row first, such a picture is flipped so that row 0 is the top one in either
    // case.
    if (info.bottomUp)
        rows = rows.mirrored(false, true);
    // A bottom-up DIB's source rectangle counts from its bottom row.
    const int top = info.bottomUp ? info.height - ySrc - nSrcHeight : ySrc;
    // In a bottom-up picture 100 rows high, ySrc 0 with 10 rows means rows 90 to 99 here. Clipping
    // keeps the loops below within the decoded image.
    const QRect source = QRect(xSrc, top, nSrcWidth, nSrcHeight).intersected(rows.rect());
    if (source.isEmpty())
        return 0;
    CRect dest(ToDevice(xDest, yDest), ToDevice(xDest + nDestWidth, yDest + nDestHeight));
    dest.NormalizeRect();
    if (dest.IsRectEmpty())
        return 0;

    // Pictures of 8 bits or fewer are sent with one grey sample a pixel, the mean of red, green
    // and blue; deeper ones carry three.
    const bool grey = info.bitCount <= 8;
    const int w = source.width(), h = source.height();
    // The image fills a unit square that scale stretches over the destination. The matrix has a
    // positive height because rows come top first and the page's y runs downward. currentfile
    // reads the samples from the job itself, so the hex digits must follow directly.
    Append("gsave %d %d translate %d %d scale\n%d %d 8 [%d 0 0 %d 0 0] currentfile /ASCIIHexDecode filter %s\n",
           int(dest.left), int(dest.top), dest.Width(), dest.Height(), w, h, w, h,
           grey ? "image" : "false 3 colorimage");
    std::vector<uint8_t> line(size_t(w) * (grey ? 1 : 3));
    m_text.reserve(m_text.size() + line.size() * 2 * size_t(h) + size_t(h) * 2 + 64);
    for (int y = source.top(); y <= source.bottom(); ++y) {
        const auto* px = reinterpret_cast<const uint32_t*>(rows.constScanLine(y)) + source.left();
        uint8_t* out = line.data();
        for (int x = 0; x < w; ++x) {
            const uint32_t v = px[x];
            const uint8_t r = uint8_t(v >> 16), g = uint8_t(v >> 8), b = uint8_t(v);
            if (grey) {
                *out++ = uint8_t((r + g + b) / 3);
            } else {
                *out++ = r;
                *out++ = g;
                *out++ = b;
            }
        }
        AppendHex(m_text, line.data(), line.size());
        m_text += '\n';
    }
    // The > tells the hex filter that the data ends, and the reader goes on with PostScript after
    // it.
    m_text += ">\ngrestore\n";
    return nSrcHeight;
}

// The CUPS calls depend on each other in order: create the job, open its document, write the text,
// finish. Finishing is where the server's verdict on the document is read, so success is reported
// only after it.
bool SendPostScriptJob(const std::string& printerName, const std::string& title, const std::string& text,
                       std::string* pError)
{
    auto fail = [pError](const char* what) {
        if (pError)
            *pError = std::string(what) + ": " + cupsLastErrorString();
        return false;
    };
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, printerName.c_str(), title.c_str(), 0, nullptr);
    if (job <= 0)
        return fail("The print job could not be created");
    // The final 1 marks this as the job's last document, so CUPS does not wait for more.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, printerName.c_str(), job, title.c_str(), CUPS_FORMAT_POSTSCRIPT, 1) !=
        HTTP_STATUS_CONTINUE)
        return fail("The printer did not take the document");
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, text.data(), text.size()) != HTTP_STATUS_CONTINUE) {
        // The document is open by now, so it is closed even though the write failed.
        cupsFinishDocument(CUPS_HTTP_DEFAULT, printerName.c_str());
        return fail("The document could not be sent");
    }
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, printerName.c_str()) != IPP_STATUS_OK)
        return fail("The printer did not accept the document");
    return true;
}
