// CDC: text output and measurement through Qt's fonts.
#include "platform/gdi/DC.h"

#include "platform/gdi/DCDevice.h"

#include <QFontMetricsF>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The explicit length keeps embedded null characters, and fromUtf8 puts a replacement character in
// place of each malformed sequence instead of failing.
QString ToQString(const CString& str)
{
    return QString::fromUtf8(str.GetString(), str.GetLength());
}

// Red sits in bits 16 to 23 and the top byte is ignored, so 0xFF8000 becomes an opaque (255, 128,
// 0). Callers pass it the result of ResolveColor.
QColor ToQColor(uint32_t rgb)
{
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

// Removes mnemonic markers: "&&" is a literal ampersand.
QString StripPrefix(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // The character after a marker is copied unexamined, so "A && &B" gives "A & B". A lone
        // ampersand at the very end has nothing to mark and is dropped.
        if (s[i] == u'&' && i + 1 < s.size()) {
            ++i;
            out += s[i];
        } else if (s[i] != u'&') {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

// Builds the font afresh from the selected LOGFONT and the current mapping. Drawing and measuring
// both go through here, which keeps extents in step with what is painted. The size is in device
// pixels, so metrics taken from this font need DPtoLP before they are handed out as logical
// values.
QFont CDC::GetQFont() const
{
    const LOGFONT& lf = *m_s.font;
    QFont f;
    // The face name may fill its whole array without a terminator, hence the bounded length. With
    // an empty name Qt's default family stays.
    if (lf.lfFaceName[0])
        f.setFamily(QString::fromUtf8(lf.lfFaceName, int(strnlen(lf.lfFaceName, LF_FACESIZE))));
    if ((lf.lfPitchAndFamily & 3) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN)
        f.setStyleHint(QFont::Monospace);
    else if ((lf.lfPitchAndFamily & 0xF0) == FF_ROMAN)
        f.setStyleHint(QFont::Serif);
    // Negative heights give the character (em) height, positive ones the
    // cell height; both in logical units.
    double h = std::abs(double(lf.lfHeight)) * m_s.map.ScaleY();
    // A zero height, or one that scales to under half a pixel, falls back to 16 pixels. The later
    // limits keep the size between 1 and 16384.
    if (h < 0.5)
        h = 16;
    h = std::min(h, 16384.0);
    f.setPixelSize(std::max(1, int(std::lround(h))));
    // Qt sizes fonts by em, so a cell height is reached by measuring a trial font and scaling. If
    // h is 20 and the trial font is 25 high, the size becomes 20 * 20 / 25 = 16.
    if (lf.lfHeight > 0) {
        QFontMetricsF fm(f);
        if (fm.height() > 0)
            f.setPixelSize(std::max(1, int(std::lround(h * h / fm.height()))));
    }
    // A weight of zero means "don't care" and keeps Qt's default; others are held to the 1 to 1000
    // range QFont accepts.
    if (lf.lfWeight > 0)
        f.setWeight(QFont::Weight(std::clamp<int>(lf.lfWeight, 1, 1000)));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    if (lf.lfQuality == NONANTIALIASED_QUALITY)
        f.setStyleStrategy(QFont::NoAntialias);
    else if (lf.lfQuality == ANTIALIASED_QUALITY)
        f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// Paints one line of text for TextOut, ExtTextOut and DrawText. ref is in device coordinates,
// while offX and offY lead from it to the left end of the baseline. When pAdvances is given it
// holds device-unit widths, one per code point.
void CDC::DrawTextRun(const QFont& font, QPointF ref, double offX, double offY, const QString& text,
                      const std::vector<double>* pAdvances, const QRegion& clip, bool bOpaque)
{
    if (!m_pDevice || text.isEmpty())
        return;
    QPainter* p = m_pDevice->BeginPainter(clip);
    if (!p)
        return;
    QFontMetricsF fm(font);
    p->setFont(font);
    // With the origin moved to ref before rotating, the text turns about its reference point and
    // the alignment offsets turn with it. Qt's positive angles run clockwise, so an escapement of
    // 900 becomes a rotation of -90.
    p->translate(ref);
    // Escapement: tenths of a degree, counter-clockwise.
    if (m_s.font->lfEscapement)
        p->rotate(-m_s.font->lfEscapement / 10.0);
    double width = 0;
    if (pAdvances)
        for (double a : *pAdvances)
            width += a;
    else
        width = fm.horizontalAdvance(text);
    // The background goes down before the glyphs and spans ascent plus descent over the run's full
    // advance width.
    if (bOpaque)
        p->fillRect(QRectF(offX, offY - fm.ascent(), width, fm.ascent() + fm.descent()),
                    ToQColor(ResolveColor(m_s.bkColor)));
    p->setPen(ToQColor(ResolveColor(m_s.textColor)));
    if (pAdvances) {
        double x = offX;
        size_t i = 0;
        // Iterating over UCS-4 keeps a surrogate pair together, so the index i matches the
        // per-character advances. A character without an entry adds no width.
        for (uint ch : text.toUcs4()) {
            p->drawText(QPointF(x, offY), QString::fromUcs4(reinterpret_cast<const char32_t*>(&ch), 1));
            x += i < pAdvances->size() ? (*pAdvances)[i] : 0;
            ++i;
        }
    } else {
        p->drawText(QPointF(offX, offY), text);
    }
    m_pDevice->EndPainter();
}

// Alignment is turned into offsets from the reference point: the default top alignment puts the
// baseline one ascent below it, baseline alignment puts it on the point, and bottom alignment one
// descent above.
BOOL CDC::TextOut(int x, int y, const CString& str)
{
    QFont font = GetQFont();
    QFontMetricsF fm(font);
    QString text = ToQString(str);
    double w = fm.horizontalAdvance(text);
    // TA_CENTER contains the TA_RIGHT bit and TA_BASELINE contains the TA_BOTTOM bit. The wider
    // values are therefore compared in full first; a plain bit test in their place would take
    // centred text for right-aligned.
    UINT align = m_s.textAlign;
    bool updateCP = (align & TA_UPDATECP) != 0;
    CPoint at = updateCP ? m_s.position : CPoint(x, y);
    QPointF ref = m_s.map.LPtoDPF(at.x, at.y);
    double offX = 0, offY = fm.ascent();
    if ((align & TA_CENTER) == TA_CENTER)
        offX = -w / 2;
    else if (align & TA_RIGHT)
        offX = -w;
    if ((align & TA_BASELINE) == TA_BASELINE)
        offY = 0;
    else if (align & TA_BOTTOM)
        offY = -fm.descent();
    DrawTextRun(font, ref, offX, offY, text, nullptr, GetDeviceClip(), m_s.bkMode == OPAQUE);
    // The current position moves to the far end of the text, so that successive calls join up:
    // right for left-aligned text, left for right-aligned. Centred text leaves it where it was.
    // The width is in device units and is converted first.
    if (updateCP) {
        CSize lw = m_s.map.DPtoLP(CSize(int(std::lround(w)), 0));
        if ((align & TA_CENTER) == TA_CENTER)
            ;
        else if (align & TA_RIGHT)
            m_s.position.x -= lw.cx;
        else
            m_s.position.x += lw.cx;
    }
    return TRUE;
}

BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, const int* lpDxWidths)
{
    QRegion clip = GetDeviceClip();
    // The rectangle is handled before the empty-string return, so a call with ETO_OPAQUE and no
    // text still fills it.
    if (lpRect) {
        QRect r = LogicalToDeviceRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
        if ((nOptions & ETO_OPAQUE) && m_pDevice) {
            CCoverage cov(DeviceBounds());
            // QRect's right and bottom are inclusive while AddRect is given the edges one past
            // them, hence the added 1.
            if (!r.isEmpty())
                cov.AddRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
            ApplySolid(cov, ResolveColor(m_s.bkColor), 0xF0);
        }
        if (nOptions & ETO_CLIPPED)
            clip = clip.intersected(r);
    }
    if (str.IsEmpty())
        return TRUE;
    std::vector<double> advances;
    if (lpDxWidths) {
        // One width per byte; a character takes the sum over its bytes.
        const unsigned char* s = reinterpret_cast<const unsigned char*>(str.GetString());
        int n = str.GetLength();
        double scale = m_s.map.ScaleX();
        for (int i = 0; i < n;) {
            // The lead byte gives the UTF-8 length: 0xC3 >> 5 is 6, so two bytes, and widths of 7
            // and 0 make one advance of 7 before scaling. Stray bytes count as one. The limit on
            // the next line stops a cut-off sequence from reading beyond the widths, which must
            // number at least GetLength().
            int len = s[i] < 0x80 ? 1 : (s[i] >> 5) == 6 ? 2 : (s[i] >> 4) == 14 ? 3 : (s[i] >> 3) == 30 ? 4 : 1;
            len = std::min(len, n - i);
            double a = 0;
            for (int k = 0; k < len; ++k)
                a += lpDxWidths[i + k];
            advances.push_back(a * scale);
            i += len;
        }
    }
    QFont font = GetQFont();
    QFontMetricsF fm(font);
    QString text = ToQString(str);
    double w = 0;
    if (lpDxWidths)
        for (double a : advances)
            w += a;
    else
        w = fm.horizontalAdvance(text);
    UINT align = m_s.textAlign;
    QPointF ref = m_s.map.LPtoDPF(x, y);
    double offX = 0, offY = fm.ascent();
    if ((align & TA_CENTER) == TA_CENTER)
        offX = -w / 2;
    else if (align & TA_RIGHT)
        offX = -w;
    if ((align & TA_BASELINE) == TA_BASELINE)
        offY = 0;
    else if (align & TA_BOTTOM)
        offY = -fm.descent();
    // With ETO_OPAQUE the caller's rectangle serves as the background, so the run does not paint
    // its own.
    bool opaque = m_s.bkMode == OPAQUE && !(nOptions & ETO_OPAQUE);
    DrawTextRun(font, ref, offX, offY, text, lpDxWidths ? &advances : nullptr, clip, opaque);
    return TRUE;
}

// Lays text out in device units, then either reports the size (DT_CALCRECT) or draws line by line.
// Both paths return the text height in logical units; a null rectangle returns 0.
int CDC::DrawText(const CString& str, LPRECT lpRect, UINT nFormat)
{
    if (!lpRect)
        return 0;
    QFont font = GetQFont();
    QFontMetricsF fm(font);
    QString text = ToQString(str);
    // Markers, carriage returns and tabs are dealt with before measuring, so widths cover just the
    // characters that get drawn. Each tab becomes eight spaces, whatever its column.
    if (!(nFormat & DT_NOPREFIX))
        text = StripPrefix(text);
    text.remove(u'\r');
    if (nFormat & DT_EXPANDTABS)
        text.replace(u'\t', QStringLiteral("        "));
    // A mapping may flip an axis, so the device corners are sorted before they form the box.
    CPoint c[2] = {CPoint(lpRect->left, lpRect->top), CPoint(lpRect->right, lpRect->bottom)};
    LPtoDP(c, 2);
    QRectF box(QPointF(std::min(c[0].x, c[1].x), std::min(c[0].y, c[1].y)),
               QPointF(std::max(c[0].x, c[1].x), std::max(c[0].y, c[1].y)));

    QStringList lines;
    if (nFormat & DT_SINGLELINE) {
        lines << QString(text).replace(u'\n', u' ');
    } else {
        for (const QString& para : text.split(u'\n')) {
            if (!(nFormat & DT_WORDBREAK)) {
                lines << para;
                continue;
            }
            // Greedy wrapping at spaces; a word wider than the box stays whole.
            QString line;
            for (const QString& word : para.split(u' ')) {
                QString trial = line.isEmpty() ? word : line + u' ' + word;
                // In a box 100 wide, words of 40, 50 and 30 with spaces of 5 give 95 for the first
                // two, and the third starts a new line. The isEmpty test prevents a blank line
                // ahead of an overlong first word.
                if (!line.isEmpty() && fm.horizontalAdvance(trial) > box.width()) {
                    lines << line;
                    line = word;
                } else {
                    line = trial;
                }
            }
            // An empty paragraph also adds its line, so blank lines keep their height and empty
            // text measures one line high.
            lines << line;
        }
    }
    double lineHeight = fm.ascent() + fm.descent();
    if (nFormat & DT_EXTERNALLEADING)
        lineHeight += fm.leading();
    double total = lineHeight * lines.size();
    double widest = 0;
    for (const QString& l : lines)
        widest = std::max(widest, fm.horizontalAdvance(l));
    CSize logical = m_s.map.DPtoLP(CSize(int(std::ceil(widest)), int(std::ceil(total))));
    // Wrapping has already used the incoming width, so with DT_WORDBREAK the caller must set right
    // beforehand. Left and top stay; nothing is drawn.
    if (nFormat & DT_CALCRECT) {
        lpRect->right = lpRect->left + logical.cx;
        lpRect->bottom = lpRect->top + logical.cy;
        return logical.cy;
    }
    double y = box.top();
    // Vertical placement applies to single-line text alone; multi-line text starts at the top.
    if (nFormat & DT_SINGLELINE) {
        if (nFormat & DT_VCENTER)
            y = box.top() + (box.height() - lineHeight) / 2;
        else if (nFormat & DT_BOTTOM)
            y = box.bottom() - lineHeight;
    }
    QRegion clip = GetDeviceClip();
    // QRect built from two points includes both, so 1 is taken off the right and bottom edges.
    if (!(nFormat & DT_NOCLIP))
        clip = clip.intersected(QRect(QPoint(int(box.left()), int(box.top())),
                                      QPoint(int(box.right()) - 1, int(box.bottom()) - 1)));
    for (const QString& l : lines) {
        double w = fm.horizontalAdvance(l);
        double x = box.left();
        if (nFormat & DT_CENTER)
            x = box.left() + (box.width() - w) / 2;
        else if (nFormat & DT_RIGHT)
            x = box.right() - w;
        // y is the top of the line; the ascent offset brings the baseline down from there.
        DrawTextRun(font, QPointF(x, y), 0, fm.ascent(), l, nullptr, clip, m_s.bkMode == OPAQUE);
        y += lineHeight;
    }
    return logical.cy;
}

// Measures the string as one line, with no prefix, tab or line-break handling, and converts the
// device size to logical units.
CSize CDC::GetTextExtent(const CString& str) const
{
    QFont font = GetQFont();
    QFontMetricsF fm(font);
    double w = fm.horizontalAdvance(ToQString(str));
    return m_s.map.DPtoLP(CSize(int(std::lround(w)), int(std::lround(fm.ascent() + fm.descent()))));
}

BOOL CDC::GetTextMetrics(LPTEXTMETRIC lpMetrics) const
{
    if (!lpMetrics)
        return FALSE;
    QFont font = GetQFont();
    QFontMetricsF fm(font);
    const LOGFONT& lf = *m_s.font;
    auto ly = [this](double v) { return m_s.map.DPtoLP(CSize(0, int(std::lround(v)))).cy; };
    auto lx = [this](double v) { return m_s.map.DPtoLP(CSize(int(std::lround(v)), 0)).cx; };
    TEXTMETRIC tm{};
    tm.tmAscent = ly(fm.ascent());
    tm.tmDescent = ly(fm.descent());
    // Summing the converted parts keeps height equal to ascent plus descent. At a 1:1 mapping,
    // 11.4 and 3.4 round to 11 and 3, giving 14, whereas rounding their sum would give 15.
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - ly(font.pixelSize()));
    tm.tmExternalLeading = std::max(0, ly(fm.leading()));
    tm.tmAveCharWidth = lx(fm.averageCharWidth());
    tm.tmMaxCharWidth = lx(fm.maxWidth());
    tm.tmWeight = lf.lfWeight > 0 ? lf.lfWeight : FW_NORMAL;
    tm.tmDigitizedAspectX = m_nLogPixelsX;
    tm.tmDigitizedAspectY = m_nLogPixelsY;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = '?';
    tm.tmBreakChar = ' ';
    tm.tmItalic = lf.lfItalic;
    tm.tmUnderlined = lf.lfUnderline;
    tm.tmStruckOut = lf.lfStrikeOut;
    // The "fixed pitch" bit is set for variable-pitch fonts.
    tm.tmPitchAndFamily = BYTE(TMPF_VECTOR | TMPF_TRUETYPE | (QFontInfo(font).fixedPitch() ? 0 : TMPF_FIXED_PITCH) |
                               (lf.lfPitchAndFamily & 0xF0));
    tm.tmCharSet = lf.lfCharSet;
    *lpMetrics = tm;
    return TRUE;
}

CString CDC::GetTextFace() const
{
    // QFontInfo reports the family Qt actually matched, which can differ from the face name
    // requested.
    return CString(QFontInfo(GetQFont()).family().toStdString());
}
