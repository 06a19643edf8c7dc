#include "Libraries/WindowsObjects/MetaFileDC.h"

#include "Libraries/WindowsObjects/MetafileSupport.h"
#include "Libraries/WindowsObjects/SafeSave.h"

#include "platform/framework/MulDiv.h"
#include "platform/gdi/DCDevice.h"
#include "platform/gdi/Dib.h"

#include <uwmf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The DC keeps state on a device whose pixels go nowhere.
class CMetaNullDevice : public CDCDevice {
public:
    explicit CMetaNullDevice(const QRect& bounds) : m_bounds(bounds) {}
    QRect Bounds() const override { return m_bounds; }
    void Apply(const CCoverage&, const GdiPaint&, const GdiSource*, uint8_t) override {}
    QPainter* BeginPainter(const QRegion&) override { return nullptr; }
    void EndPainter() override {}

private:
    QRect m_bounds;
};

int16_t S16(long long v)
{
    return int16_t(std::clamp<long long>(v, -32768, 32767));
}

U_POINT16 P16(long long x, long long y)
{
    return U_POINT16{S16(x), S16(y)};
}

U_RECT16 R16(long long l, long long t, long long r, long long b)
{
    return U_RECT16{S16(l), S16(t), S16(r), S16(b)};
}

U_POINTL PL(long long x, long long y)
{
    return U_POINTL{int32_t(x), int32_t(y)};
}

U_RECTL RL(long long l, long long t, long long r, long long b)
{
    return U_RECTL{int32_t(l), int32_t(t), int32_t(r), int32_t(b)};
}

U_COLORREF CR(COLORREF c)
{
    U_COLORREF u;
    c &= 0x00FFFFFF;
    std::memcpy(&u, &c, 4);
    return u;
}

// A bounds field the records carry but players ignore.
const U_RECTL kNoBounds{0, 0, -1, -1};

}  // namespace

CMetaFileDC::CMetaFileDC()
{
    AttachDevice(std::make_unique<CMetaNullDevice>(QRect(0, 0, 32767, 32767)));
}

CMetaFileDC::~CMetaFileDC() = default;

void CMetaFileDC::ResetRecording()
{
    m_bytes.clear();
    m_fileName.clear();
    m_nRecords = 0;
    m_nMaxRecord = 0;
    m_slots.clear();
    m_saved.clear();
    for (int k = 0; k < kKinds; ++k) {
        m_current[k] = 0;
        m_hasCurrent[k] = false;
    }
    m_bFrameFromDrawing = false;
    m_bHasDrawn = false;
    m_rcDrawn.SetRectEmpty();
    m_bInPath = false;
    m_bPathHasDrawn = false;
    m_rcPathDrawn.SetRectEmpty();
}

BOOL CMetaFileDC::Create(LPCTSTR lpszFilename)
{
    if (Recording())
        return FALSE;
    ResetRecording();
    m_mode = Mode::Wmf;
    if (lpszFilename)
        m_fileName = lpszFilename;
    METAHEADER h{};
    h.mtType = lpszFilename ? 2 : 1;
    h.mtHeaderSize = 9;
    h.mtVersion = 0x0300;
    m_bytes.resize(sizeof h);
    std::memcpy(m_bytes.data(), &h, sizeof h);
    return TRUE;
}

BOOL CMetaFileDC::CreateEnhanced(CDC* pDCRef, LPCTSTR lpszFileName, LPCRECT lpBounds, LPCTSTR lpszDescription)
{
    if (Recording())
        return FALSE;
    ResetRecording();
    if (pDCRef) {
        m_nRefLogPixelsX = std::max(1, pDCRef->GetDeviceCaps(LOGPIXELSX));
        m_nRefLogPixelsY = std::max(1, pDCRef->GetDeviceCaps(LOGPIXELSY));
        int w = pDCRef->GetDeviceCaps(HORZRES), h = pDCRef->GetDeviceCaps(VERTRES);
        if (w > 1 && h > 1)
            m_refSize = CSize(w, h);
    }
    SetLogPixels(m_nRefLogPixelsX, m_nRefLogPixelsY);
    // Millimetres of the reference device from its size and resolution.
    U_SIZEL szlDevice{m_refSize.cx, m_refSize.cy};
    U_SIZEL szlMm{std::max(1, MulDiv(m_refSize.cx, 254, m_nRefLogPixelsX * 10)),
                  std::max(1, MulDiv(m_refSize.cy, 254, m_nRefLogPixelsY * 10))};
    // Without a frame, the drawing's own bounds become it when the
    // recording closes; until then the header says "nothing drawn".
    CRect frame = lpBounds ? CRect(*lpBounds) : CRect(0, 0, 0, 0);
    U_RECTL bounds = RL(0, 0, -1, -1);
    if (lpBounds)
        bounds = RL(MulDiv(frame.left, m_nRefLogPixelsX, 2540), MulDiv(frame.top, m_nRefLogPixelsY, 2540),
                    MulDiv(frame.right, m_nRefLogPixelsX, 2540), MulDiv(frame.bottom, m_nRefLogPixelsY, 2540));
    std::u16string desc;
    if (lpszDescription) {
        // The description is two strings, each ending in a zero, and one
        // more zero.
        const char* p = lpszDescription;
        size_t n = std::strlen(p);
        const char* second = p + n + 1;
        desc = MetaUtf8ToUtf16(CString(p));
        desc.push_back(u'\0');
        if (*second) {
            desc += MetaUtf8ToUtf16(CString(second));
            desc.push_back(u'\0');
        }
        desc.push_back(u'\0');
    }
    std::vector<uint16_t> descWords(desc.begin(), desc.end());
    char* rec = U_EMRHEADER_set(bounds, RL(frame.left, frame.top, frame.right, frame.bottom), nullptr,
                                U_CBSTR(descWords.size()), descWords.empty() ? nullptr : descWords.data(),
                                szlDevice, szlMm, 0);
    if (!rec)
        return FALSE;
    m_mode = Mode::Emf;
    m_bFrameFromDrawing = !lpBounds;
    if (lpszFileName)
        m_fileName = lpszFileName;
    Emit(rec);
    return TRUE;
}

void CMetaFileDC::Emit(char* rec)
{
    if (!rec)
        return;
    if (m_mode == Mode::None) {
        std::free(rec);
        return;
    }
    uint32_t size;
    if (m_mode == Mode::Wmf) {
        size = U_wmr_size(reinterpret_cast<const U_METARECORD*>(rec));
        m_nMaxRecord = std::max(m_nMaxRecord, size / 2);
    } else {
        std::memcpy(&size, rec + 4, 4);
    }
    m_bytes.insert(m_bytes.end(), rec, rec + size);
    ++m_nRecords;
    std::free(rec);
}

HMETAFILE CMetaFileDC::Close()
{
    if (m_mode != Mode::Wmf)
        return nullptr;
    Emit(U_WMREOF_set());
    METAHEADER h;
    std::memcpy(&h, m_bytes.data(), sizeof h);
    h.mtSize = DWORD(m_bytes.size() / 2);
    h.mtNoObjects = WORD(std::min<size_t>(m_slots.size(), 0xFFFF));
    h.mtMaxRecord = m_nMaxRecord;
    std::memcpy(m_bytes.data(), &h, sizeof h);
    m_mode = Mode::None;
    std::vector<BYTE> bytes = std::move(m_bytes);
    std::string file = std::move(m_fileName);
    ResetRecording();
    HMETAFILE hMF = MakeMetaFileHandle(std::move(bytes));
    if (!file.empty()) {
        HMETAFILE hCopy = CopyMetaFile(hMF, file.c_str());
        DeleteMetaFile(hMF);
        return hCopy;
    }
    return hMF;
}

HENHMETAFILE CMetaFileDC::CloseEnhanced()
{
    if (m_mode != Mode::Emf)
        return nullptr;
    EMFTRACK track{};
    Emit(U_EMREOF_set(0, nullptr, &track));
    ENHMETAHEADER h;
    std::memcpy(&h, m_bytes.data(), sizeof h);
    h.nBytes = DWORD(m_bytes.size());
    h.nRecords = m_nRecords;
    h.nHandles = WORD(std::min<size_t>(m_slots.size() + 1, 0xFFFF));
    if (m_bFrameFromDrawing && m_bHasDrawn) {
        // The frame covers the drawn pixels, right and bottom included.
        h.rclBounds = m_rcDrawn;
        h.rclFrame = CRect(MulDiv(m_rcDrawn.left, 2540, m_nRefLogPixelsX),
                           MulDiv(m_rcDrawn.top, 2540, m_nRefLogPixelsY),
                           MulDiv(m_rcDrawn.right + 1, 2540, m_nRefLogPixelsX),
                           MulDiv(m_rcDrawn.bottom + 1, 2540, m_nRefLogPixelsY));
    }
    std::memcpy(m_bytes.data(), &h, sizeof h);
    m_mode = Mode::None;
    std::vector<BYTE> bytes = std::move(m_bytes);
    std::string file = std::move(m_fileName);
    ResetRecording();
    HENHMETAFILE hEMF = MakeEnhMetaFileHandle(std::move(bytes));
    if (!file.empty()) {
        HENHMETAFILE hCopy = CopyEnhMetaFile(hEMF, file.c_str());
        DeleteEnhMetaFile(hEMF);
        return hCopy;
    }
    return hEMF;
}

int CMetaFileDC::GetDeviceCaps(int nIndex) const
{
    if (nIndex == TECHNOLOGY)
        return DT_METAFILE;
    if (m_mode == Mode::Wmf && m_pAttribDC)
        return m_pAttribDC->GetDeviceCaps(nIndex);
    switch (nIndex) {
    case LOGPIXELSX: return m_nRefLogPixelsX;
    case LOGPIXELSY: return m_nRefLogPixelsY;
    case HORZRES: return m_refSize.cx;
    case VERTRES: return m_refSize.cy;
    default: return CDC::GetDeviceCaps(nIndex);
    }
}

void CMetaFileDC::SetTextJustification(int nBreakExtra, int nBreakCount)
{
    if (m_mode == Mode::Wmf)
        Emit(U_WMRSETTEXTJUSTIFICATION_set(uint16_t(nBreakCount), uint16_t(nBreakExtra)));
}

void CMetaFileDC::SetTextCharacterExtra(int nCharExtra)
{
    if (m_mode == Mode::Wmf)
        Emit(U_WMRSETTEXTCHAREXTRA_set(uint16_t(nCharExtra)));
}

// ---- drawing bounds ------------------------------------------------------------

void CMetaFileDC::AddDrawn(CRect r)
{
    if (m_mode != Mode::Emf || r.left > r.right || r.top > r.bottom)
        return;
    bool& has = m_bInPath ? m_bPathHasDrawn : m_bHasDrawn;
    CRect& drawn = m_bInPath ? m_rcPathDrawn : m_rcDrawn;
    if (!has) {
        drawn = r;
        has = true;
        return;
    }
    drawn.left = std::min(drawn.left, r.left);
    drawn.top = std::min(drawn.top, r.top);
    drawn.right = std::max(drawn.right, r.right);
    drawn.bottom = std::max(drawn.bottom, r.bottom);
}

// Half the current pen's width in device pixels: how far a stroke reaches
// past the points it follows.
int CMetaFileDC::StrokePadding() const
{
    const CPen* pen = GetCurrentPen();
    LOGPEN lp{};
    if (!pen || !pen->IsCreated() || !pen->GetLogPen(&lp) || lp.lopnStyle == PS_NULL)
        return 0;
    CSize width(std::abs(lp.lopnWidth.x), std::abs(lp.lopnWidth.x));
    LPtoDP(&width);
    return std::abs(width.cx) / 2;
}

void CMetaFileDC::AddDrawnPoints(const POINT* pts, int n, bool stroked)
{
    if (m_mode != Mode::Emf || !pts || n <= 0)
        return;
    CRect r;
    for (int i = 0; i < n; ++i) {
        CPoint p(pts[i]);
        LPtoDP(&p);
        if (i == 0) {
            r = CRect(p.x, p.y, p.x, p.y);
            continue;
        }
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x);
        r.bottom = std::max(r.bottom, p.y);
    }
    // A path's outline is stroked later, with the pen current then.
    if (stroked && !m_bInPath)
        r.InflateRect(StrokePadding(), StrokePadding());
    AddDrawn(r);
}

// A shape's box covers the pixels from its first corner up to, not
// including, its second.
void CMetaFileDC::AddDrawnBox(int x1, int y1, int x2, int y2, bool stroked)
{
    if (m_mode != Mode::Emf)
        return;
    CRect r(x1, y1, x2, y2);
    LPtoDP(&r);
    r.NormalizeRect();
    r.right = std::max(r.left, r.right - 1);
    r.bottom = std::max(r.top, r.bottom - 1);
    if (stroked && !m_bInPath)
        r.InflateRect(StrokePadding(), StrokePadding());
    AddDrawn(r);
}

// ---- objects ---------------------------------------------------------------

unsigned CMetaFileDC::NewSlot()
{
    // EMF index 0 stands for the metafile itself.
    size_t first = m_mode == Mode::Emf ? 1 : 0;
    if (m_slots.size() < first)
        m_slots.resize(first, true);
    for (size_t i = first; i < m_slots.size(); ++i)
        if (!m_slots[i]) {
            m_slots[i] = true;
            return unsigned(i);
        }
    m_slots.push_back(true);
    return unsigned(m_slots.size() - 1);
}

void CMetaFileDC::FreeSlot(unsigned slot)
{
    if (slot < m_slots.size())
        m_slots[slot] = false;
}

unsigned CMetaFileDC::WritePen(const LOGPEN& lp)
{
    unsigned slot = NewSlot();
    if (m_mode == Mode::Wmf) {
        U_PEN pen = U_PEN_set(uint16_t(lp.lopnStyle), uint16_t(std::clamp<LONG>(lp.lopnWidth.x, 0, 32767)),
                              CR(lp.lopnColor));
        Emit(U_WMRCREATEPENINDIRECT_set(pen));
    } else {
        U_LOGPEN pen = logpen_set(lp.lopnStyle, U_POINT{lp.lopnWidth.x, 0}, CR(lp.lopnColor));
        Emit(U_EMRCREATEPEN_set(slot, pen));
    }
    return slot;
}

unsigned CMetaFileDC::WriteBrush(const CBrush* pBrush)
{
    unsigned slot = NewSlot();
    const GdiBrushData* data = pBrush && pBrush->IsCreated() ? pBrush->GetData().get() : nullptr;
    if (data && data->style == BS_PATTERN && !data->pattern.isNull()) {
        std::vector<BYTE> dib = MetaImageToDib(data->pattern);
        const auto* bmi = reinterpret_cast<const U_BITMAPINFO*>(dib.data());
        const char* px = reinterpret_cast<const char*>(dib.data() + sizeof(BITMAPINFOHEADER));
        uint32_t cbPx = uint32_t(dib.size() - sizeof(BITMAPINFOHEADER));
        if (m_mode == Mode::Wmf)
            Emit(U_WMRDIBCREATEPATTERNBRUSH_set(BS_DIBPATTERNPT, DIB_RGB_COLORS, bmi, cbPx, px, nullptr));
        else
            Emit(U_EMRCREATEDIBPATTERNBRUSHPT_set(slot, DIB_RGB_COLORS, const_cast<U_BITMAPINFO*>(bmi), cbPx, px));
        return slot;
    }
    UINT style = data ? data->style : BS_NULL;
    COLORREF colour = data ? data->color : 0;
    int hatch = data ? data->hatch : 0;
    if (style != BS_SOLID && style != BS_HATCHED)
        style = BS_NULL;
    if (m_mode == Mode::Wmf)
        Emit(U_WMRCREATEBRUSHINDIRECT_set(U_WLOGBRUSH_set(uint16_t(style), CR(colour), uint16_t(hatch))));
    else
        Emit(U_EMRCREATEBRUSHINDIRECT_set(slot, logbrush_set(style, CR(colour), hatch)));
    return slot;
}

unsigned CMetaFileDC::WriteFont(const LOGFONT& lf)
{
    unsigned slot = NewSlot();
    char face[LF_FACESIZE] = {};
    std::memcpy(face, lf.lfFaceName, LF_FACESIZE - 1);
    if (m_mode == Mode::Wmf) {
        std::string ansi = MetaUtf8ToAnsi(CString(face));
        U_FONT* font = U_FONT_set(S16(lf.lfHeight), S16(lf.lfWidth), S16(lf.lfEscapement), S16(lf.lfOrientation),
                                  S16(lf.lfWeight), lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet,
                                  lf.lfOutPrecision, lf.lfClipPrecision, lf.lfQuality, lf.lfPitchAndFamily,
                                  ansi.data());
        if (font) {
            Emit(U_WMRCREATEFONTINDIRECT_set(font));
            std::free(font);
        }
    } else {
        std::u16string wide = MetaUtf8ToUtf16(CString(face));
        uint16_t wface[U_LF_FACESIZE] = {};
        for (size_t i = 0; i < wide.size() && i < U_LF_FACESIZE - 1; ++i)
            wface[i] = wide[i];
        U_LOGFONT font = logfont_set(lf.lfHeight, lf.lfWidth, lf.lfEscapement, lf.lfOrientation, lf.lfWeight,
                                     lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet, lf.lfOutPrecision,
                                     lf.lfClipPrecision, lf.lfQuality, lf.lfPitchAndFamily, wface);
        Emit(U_EMREXTCREATEFONTINDIRECTW_set(slot, reinterpret_cast<const char*>(&font), nullptr));
    }
    return slot;
}

void CMetaFileDC::WriteSelect(unsigned slot)
{
    if (m_mode == Mode::Wmf)
        Emit(U_WMRSELECTOBJECT_set(uint16_t(slot)));
    else
        Emit(U_EMRSELECTOBJECT_set(slot));
}

void CMetaFileDC::WriteDelete(unsigned slot)
{
    if (m_mode == Mode::Wmf)
        Emit(U_WMRDELETEOBJECT_set(uint16_t(slot)));
    else
        Emit(U_EMRDELETEOBJECT_set(slot));
    FreeSlot(slot);
}

void CMetaFileDC::Replace(Kind kind, unsigned slot)
{
    WriteSelect(slot);
    // A saved state may select the old object again: keep it then.
    if (m_hasCurrent[kind] && m_saved.empty())
        WriteDelete(m_current[kind]);
    m_current[kind] = slot;
    m_hasCurrent[kind] = true;
}

CPen* CMetaFileDC::SelectObject(CPen* pPen)
{
    CPen* old = CDC::SelectObject(pPen);
    if (Recording() && pPen && pPen->IsCreated()) {
        LOGPEN lp{};
        pPen->GetLogPen(&lp);
        Replace(kPen, WritePen(lp));
    }
    return old;
}

CBrush* CMetaFileDC::SelectObject(CBrush* pBrush)
{
    CBrush* old = CDC::SelectObject(pBrush);
    if (Recording() && pBrush && pBrush->IsCreated())
        Replace(kBrush, WriteBrush(pBrush));
    return old;
}

CFont* CMetaFileDC::SelectObject(CFont* pFont)
{
    CFont* old = CDC::SelectObject(pFont);
    if (Recording() && pFont && pFont->IsCreated()) {
        LOGFONT lf{};
        pFont->GetLogFont(&lf);
        Replace(kFont, WriteFont(lf));
    }
    return old;
}

CBitmap* CMetaFileDC::SelectObject(CBitmap*)
{
    return nullptr;  // a metafile DC has no bitmap
}

int CMetaFileDC::SelectObject(CRgn* pRgn)
{
    return SelectClipRgn(pRgn);
}

CGdiObject* CMetaFileDC::SelectStockObject(int nIndex)
{
    CGdiObject* stock = GetStockGdiObject(nIndex);
    if (auto* pen = dynamic_cast<CPen*>(stock))
        return SelectObject(pen);
    if (auto* brush = dynamic_cast<CBrush*>(stock))
        return SelectObject(brush);
    if (auto* font = dynamic_cast<CFont*>(stock))
        return SelectObject(font);
    return CDC::SelectStockObject(nIndex);
}

// ---- attributes and mapping -----------------------------------------------

COLORREF CMetaFileDC::SetBkColor(COLORREF c)
{
    Emit(m_mode == Mode::Wmf ? U_WMRSETBKCOLOR_set(CR(c)) : m_mode == Mode::Emf ? U_EMRSETBKCOLOR_set(CR(c)) : nullptr);
    return CDC::SetBkColor(c);
}

COLORREF CMetaFileDC::SetTextColor(COLORREF c)
{
    Emit(m_mode == Mode::Wmf ? U_WMRSETTEXTCOLOR_set(CR(c))
                             : m_mode == Mode::Emf ? U_EMRSETTEXTCOLOR_set(CR(c)) : nullptr);
    return CDC::SetTextColor(c);
}

int CMetaFileDC::SetBkMode(int n)
{
    Emit(m_mode == Mode::Wmf ? U_WMRSETBKMODE_set(uint16_t(n)) : m_mode == Mode::Emf ? U_EMRSETBKMODE_set(n) : nullptr);
    return CDC::SetBkMode(n);
}

UINT CMetaFileDC::SetTextAlign(UINT n)
{
    Emit(m_mode == Mode::Wmf ? U_WMRSETTEXTALIGN_set(uint16_t(n))
                             : m_mode == Mode::Emf ? U_EMRSETTEXTALIGN_set(n) : nullptr);
    return CDC::SetTextAlign(n);
}

int CMetaFileDC::SetROP2(int n)
{
    Emit(m_mode == Mode::Wmf ? U_WMRSETROP2_set(uint16_t(n)) : m_mode == Mode::Emf ? U_EMRSETROP2_set(n) : nullptr);
    return CDC::SetROP2(n);
}

int CMetaFileDC::SetPolyFillMode(int n)
{
    Emit(m_mode == Mode::Wmf ? U_WMRSETPOLYFILLMODE_set(uint16_t(n))
                             : m_mode == Mode::Emf ? U_EMRSETPOLYFILLMODE_set(n) : nullptr);
    return CDC::SetPolyFillMode(n);
}

int CMetaFileDC::SetStretchBltMode(int n)
{
    Emit(m_mode == Mode::Wmf ? U_WMRSETSTRETCHBLTMODE_set(uint16_t(n))
                             : m_mode == Mode::Emf ? U_EMRSETSTRETCHBLTMODE_set(n) : nullptr);
    return CDC::SetStretchBltMode(n);
}

CPoint CMetaFileDC::SetBrushOrg(int x, int y)
{
    if (m_mode == Mode::Emf)
        Emit(U_EMRSETBRUSHORGEX_set(PL(x, y)));
    return CDC::SetBrushOrg(x, y);
}

int CMetaFileDC::SetArcDirection(int n)
{
    if (m_mode == Mode::Emf)
        Emit(U_EMRSETARCDIRECTION_set(n));
    return CDC::SetArcDirection(n);
}

int CMetaFileDC::SetMapMode(int n)
{
    Emit(m_mode == Mode::Wmf ? U_WMRSETMAPMODE_set(uint16_t(n)) : m_mode == Mode::Emf ? U_EMRSETMAPMODE_set(n) : nullptr);
    return CDC::SetMapMode(n);
}

CPoint CMetaFileDC::SetWindowOrg(int x, int y)
{
    Emit(m_mode == Mode::Wmf ? U_WMRSETWINDOWORG_set(P16(x, y))
                             : m_mode == Mode::Emf ? U_EMRSETWINDOWORGEX_set(PL(x, y)) : nullptr);
    return CDC::SetWindowOrg(x, y);
}

CPoint CMetaFileDC::OffsetWindowOrg(int dx, int dy)
{
    CPoint old = CDC::OffsetWindowOrg(dx, dy);
    CPoint now = GetWindowOrg();
    Emit(m_mode == Mode::Wmf ? U_WMROFFSETWINDOWORG_set(P16(dx, dy))
                             : m_mode == Mode::Emf ? U_EMRSETWINDOWORGEX_set(PL(now.x, now.y)) : nullptr);
    return old;
}

CPoint CMetaFileDC::SetViewportOrg(int x, int y)
{
    Emit(m_mode == Mode::Wmf ? U_WMRSETVIEWPORTORG_set(P16(x, y))
                             : m_mode == Mode::Emf ? U_EMRSETVIEWPORTORGEX_set(PL(x, y)) : nullptr);
    return CDC::SetViewportOrg(x, y);
}

CPoint CMetaFileDC::OffsetViewportOrg(int dx, int dy)
{
    CPoint old = CDC::OffsetViewportOrg(dx, dy);
    CPoint now = GetViewportOrg();
    Emit(m_mode == Mode::Wmf ? U_WMROFFSETVIEWPORTORG_set(P16(dx, dy))
                             : m_mode == Mode::Emf ? U_EMRSETVIEWPORTORGEX_set(PL(now.x, now.y)) : nullptr);
    return old;
}

CSize CMetaFileDC::SetWindowExt(int cx, int cy)
{
    Emit(m_mode == Mode::Wmf ? U_WMRSETWINDOWEXT_set(P16(cx, cy))
                             : m_mode == Mode::Emf ? U_EMRSETWINDOWEXTEX_set(U_SIZEL{cx, cy}) : nullptr);
    return CDC::SetWindowExt(cx, cy);
}

CSize CMetaFileDC::SetViewportExt(int cx, int cy)
{
    Emit(m_mode == Mode::Wmf ? U_WMRSETVIEWPORTEXT_set(P16(cx, cy))
                             : m_mode == Mode::Emf ? U_EMRSETVIEWPORTEXTEX_set(U_SIZEL{cx, cy}) : nullptr);
    return CDC::SetViewportExt(cx, cy);
}

CSize CMetaFileDC::ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom)
{
    Emit(m_mode == Mode::Wmf ? U_WMRSCALEWINDOWEXT_set(P16(xDenom, yDenom), P16(xNum, yNum))
         : m_mode == Mode::Emf ? U_EMRSCALEWINDOWEXTEX_set(xNum, xDenom, yNum, yDenom)
                               : nullptr);
    return CDC::ScaleWindowExt(xNum, xDenom, yNum, yDenom);
}

CSize CMetaFileDC::ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom)
{
    Emit(m_mode == Mode::Wmf ? U_WMRSCALEVIEWPORTEXT_set(P16(xDenom, yDenom), P16(xNum, yNum))
         : m_mode == Mode::Emf ? U_EMRSCALEVIEWPORTEXTEX_set(xNum, xDenom, yNum, yDenom)
                               : nullptr);
    return CDC::ScaleViewportExt(xNum, xDenom, yNum, yDenom);
}

// ---- saved states and clipping ----------------------------------------------

int CMetaFileDC::SaveDC()
{
    int level = CDC::SaveDC();
    if (level && Recording()) {
        Emit(m_mode == Mode::Wmf ? U_WMRSAVEDC_set() : U_EMRSAVEDC_set());
        Saved s;
        std::copy(m_current, m_current + kKinds, s.current);
        std::copy(m_hasCurrent, m_hasCurrent + kKinds, s.has);
        m_saved.push_back(s);
    }
    return level;
}

BOOL CMetaFileDC::RestoreDC(int nSavedDC)
{
    // Only levels this recording saved are written as relative restores.
    int depth = int(m_saved.size());
    int target = nSavedDC < 0 ? depth + nSavedDC : -1;
    if (!CDC::RestoreDC(nSavedDC))
        return FALSE;
    if (Recording() && target >= 0 && target < depth) {
        int rel = target - depth;
        Emit(m_mode == Mode::Wmf ? U_WMRRESTOREDC_set(int16_t(rel)) : U_EMRRESTOREDC_set(rel));
        const Saved& s = m_saved[size_t(target)];
        std::copy(s.current, s.current + kKinds, m_current);
        std::copy(s.has, s.has + kKinds, m_hasCurrent);
        m_saved.resize(size_t(target));
    }
    return TRUE;
}

int CMetaFileDC::SelectClipRgn(CRgn* pRgn)
{
    return SelectClipRgn(pRgn, RGN_COPY);
}

int CMetaFileDC::SelectClipRgn(CRgn* pRgn, int nMode)
{
    int result = CDC::SelectClipRgn(pRgn, nMode);
    if (m_mode != Mode::Emf)
        return result;
    std::vector<U_RECTL> rects;
    QRect box;
    if (pRgn && pRgn->IsCreated())
        for (const QRect& q : pRgn->GetRegion()) {
            rects.push_back(RL(q.left(), q.top(), q.right() + 1, q.bottom() + 1));
            box |= q;
        }
    if (rects.empty() && nMode == RGN_COPY) {
        Emit(U_EMREXTSELECTCLIPRGN_set(RGN_COPY, nullptr));
        return result;
    }
    U_RGNDATAHEADER rdh = rgndataheader_set(U_NUM_RECTL(rects.size()),
                                            RL(box.left(), box.top(), box.right() + 1, box.bottom() + 1));
    PU_RGNDATA data = rgndata_set(rdh, rects.empty() ? nullptr : rects.data());
    if (data) {
        Emit(U_EMREXTSELECTCLIPRGN_set(uint32_t(nMode), data));
        std::free(data);
    }
    return result;
}

int CMetaFileDC::IntersectClipRect(int x1, int y1, int x2, int y2)
{
    Emit(m_mode == Mode::Wmf ? U_WMRINTERSECTCLIPRECT_set(R16(x1, y1, x2, y2))
                             : m_mode == Mode::Emf ? U_EMRINTERSECTCLIPRECT_set(RL(x1, y1, x2, y2)) : nullptr);
    return CDC::IntersectClipRect(x1, y1, x2, y2);
}

int CMetaFileDC::ExcludeClipRect(int x1, int y1, int x2, int y2)
{
    Emit(m_mode == Mode::Wmf ? U_WMREXCLUDECLIPRECT_set(R16(x1, y1, x2, y2))
                             : m_mode == Mode::Emf ? U_EMREXCLUDECLIPRECT_set(RL(x1, y1, x2, y2)) : nullptr);
    return CDC::ExcludeClipRect(x1, y1, x2, y2);
}

int CMetaFileDC::OffsetClipRgn(int x, int y)
{
    Emit(m_mode == Mode::Wmf ? U_WMROFFSETCLIPRGN_set(P16(x, y))
                             : m_mode == Mode::Emf ? U_EMROFFSETCLIPRGN_set(PL(x, y)) : nullptr);
    return CDC::OffsetClipRgn(x, y);
}

// ---- lines and shapes -------------------------------------------------------

CPoint CMetaFileDC::MoveTo(int x, int y)
{
    Emit(m_mode == Mode::Wmf ? U_WMRMOVETO_set(P16(x, y)) : m_mode == Mode::Emf ? U_EMRMOVETOEX_set(PL(x, y)) : nullptr);
    return CDC::MoveTo(x, y);
}

BOOL CMetaFileDC::LineTo(int x, int y)
{
    const POINT line[2] = {GetCurrentPosition(), {x, y}};
    AddDrawnPoints(line, 2, true);
    Emit(m_mode == Mode::Wmf ? U_WMRLINETO_set(P16(x, y)) : m_mode == Mode::Emf ? U_EMRLINETO_set(PL(x, y)) : nullptr);
    return CDC::LineTo(x, y);
}

void CMetaFileDC::WritePoly(int emrType, const POINT* pts, int n)
{
    if (!Recording() || !pts || n <= 0)
        return;
    AddDrawnPoints(pts, n, true);
    if (m_mode == Mode::Wmf) {
        if (n > 0x7FFF)
            return;
        std::vector<U_POINT16> p(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            p[size_t(i)] = U_POINT16{S16(pts[i].x), S16(pts[i].y)};
        Emit(emrType == U_EMR_POLYGON ? U_WMRPOLYGON_set(uint16_t(n), p.data())
                                      : emrType == U_EMR_POLYLINE ? U_WMRPOLYLINE_set(uint16_t(n), p.data()) : nullptr);
        return;
    }
    std::vector<U_POINTL> p(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        p[size_t(i)] = PL(pts[i].x, pts[i].y);
    switch (emrType) {
    case U_EMR_POLYGON: Emit(U_EMRPOLYGON_set(kNoBounds, uint32_t(n), p.data())); break;
    case U_EMR_POLYLINE: Emit(U_EMRPOLYLINE_set(kNoBounds, uint32_t(n), p.data())); break;
    case U_EMR_POLYBEZIER: Emit(U_EMRPOLYBEZIER_set(kNoBounds, uint32_t(n), p.data())); break;
    default: break;
    }
}

BOOL CMetaFileDC::Polyline(const POINT* pts, int n)
{
    WritePoly(U_EMR_POLYLINE, pts, n);
    return CDC::Polyline(pts, n);
}

BOOL CMetaFileDC::Polygon(const POINT* pts, int n)
{
    WritePoly(U_EMR_POLYGON, pts, n);
    // The base draws a polygon as a one-part PolyPolygon.
    return Unrecorded([&] { return CDC::Polygon(pts, n); });
}

BOOL CMetaFileDC::PolyBezier(const POINT* pts, int n)
{
    WritePoly(U_EMR_POLYBEZIER, pts, n);  // Windows metafiles have no Béziers
    return CDC::PolyBezier(pts, n);
}

BOOL CMetaFileDC::PolyPolyline(const POINT* pts, const DWORD* counts, int n)
{
    if (!pts || !counts || n <= 0)
        return FALSE;
    if (m_mode == Mode::Wmf) {
        // One polyline each.
        size_t at = 0;
        for (int i = 0; i < n; ++i) {
            WritePoly(U_EMR_POLYLINE, pts + at, int(counts[i]));
            at += counts[i];
        }
    } else if (m_mode == Mode::Emf) {
        uint64_t total = 0;
        for (int i = 0; i < n; ++i)
            total += counts[i];
        if (total <= 0x7FFFFFFF)
            AddDrawnPoints(pts, int(total), true);
        std::vector<U_POINTL> p(total);
        for (size_t i = 0; i < total; ++i)
            p[i] = PL(pts[i].x, pts[i].y);
        std::vector<uint32_t> c(counts, counts + n);
        Emit(U_EMRPOLYPOLYLINE_set(kNoBounds, uint32_t(n), c.data(), uint32_t(total), p.data()));
    }
    return CDC::PolyPolyline(pts, counts, n);
}

BOOL CMetaFileDC::PolyPolygon(const POINT* pts, const int* counts, int n)
{
    if (!pts || !counts || n <= 0)
        return FALSE;
    uint64_t total = 0;
    for (int i = 0; i < n; ++i)
        total += uint64_t(std::max(counts[i], 0));
    if (total <= 0x7FFFFFFF)
        AddDrawnPoints(pts, int(total), true);
    if (m_mode == Mode::Wmf && total <= 0x7FFF && n <= 0x7FFF) {
        std::vector<U_POINT16> p(total);
        for (size_t i = 0; i < total; ++i)
            p[i] = U_POINT16{S16(pts[i].x), S16(pts[i].y)};
        std::vector<uint16_t> c(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            c[size_t(i)] = uint16_t(std::max(counts[i], 0));
        Emit(U_WMRPOLYPOLYGON_set(uint16_t(n), c.data(), p.data()));
    } else if (m_mode == Mode::Emf) {
        std::vector<U_POINTL> p(total);
        for (size_t i = 0; i < total; ++i)
            p[i] = PL(pts[i].x, pts[i].y);
        std::vector<uint32_t> c(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            c[size_t(i)] = uint32_t(std::max(counts[i], 0));
        Emit(U_EMRPOLYPOLYGON_set(kNoBounds, uint32_t(n), c.data(), uint32_t(total), p.data()));
    }
    return CDC::PolyPolygon(pts, counts, n);
}

void CMetaFileDC::WriteRect(int what, int x1, int y1, int x2, int y2)
{
    AddDrawnBox(x1, y1, x2, y2, true);
    if (m_mode == Mode::Wmf)
        Emit(what == U_EMR_RECTANGLE ? U_WMRRECTANGLE_set(R16(x1, y1, x2, y2)) : U_WMRELLIPSE_set(R16(x1, y1, x2, y2)));
    else if (m_mode == Mode::Emf)
        Emit(what == U_EMR_RECTANGLE ? U_EMRRECTANGLE_set(RL(x1, y1, x2, y2)) : U_EMRELLIPSE_set(RL(x1, y1, x2, y2)));
}

BOOL CMetaFileDC::Rectangle(int x1, int y1, int x2, int y2)
{
    WriteRect(U_EMR_RECTANGLE, x1, y1, x2, y2);
    return TRUE;
}

BOOL CMetaFileDC::Ellipse(int x1, int y1, int x2, int y2)
{
    WriteRect(U_EMR_ELLIPSE, x1, y1, x2, y2);
    return TRUE;
}

BOOL CMetaFileDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3)
{
    AddDrawnBox(x1, y1, x2, y2, true);
    if (m_mode == Mode::Wmf)
        Emit(U_WMRROUNDRECT_set(S16(x3), S16(y3), R16(x1, y1, x2, y2)));
    else if (m_mode == Mode::Emf)
        Emit(U_EMRROUNDRECT_set(RL(x1, y1, x2, y2), U_SIZEL{x3, y3}));
    return TRUE;
}

void CMetaFileDC::WriteArc(int what, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    AddDrawnBox(x1, y1, x2, y2, true);
    if (m_mode == Mode::Wmf) {
        U_RECT16 r = R16(x1, y1, x2, y2);
        U_POINT16 s = P16(x3, y3), e = P16(x4, y4);
        Emit(what == U_EMR_ARC ? U_WMRARC_set(s, e, r) : what == U_EMR_PIE ? U_WMRPIE_set(s, e, r) : U_WMRCHORD_set(s, e, r));
    } else if (m_mode == Mode::Emf) {
        U_RECTL r = RL(x1, y1, x2, y2);
        U_POINTL s = PL(x3, y3), e = PL(x4, y4);
        Emit(what == U_EMR_ARC ? U_EMRARC_set(r, s, e) : what == U_EMR_PIE ? U_EMRPIE_set(r, s, e) : U_EMRCHORD_set(r, s, e));
    }
}

BOOL CMetaFileDC::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    WriteArc(U_EMR_ARC, x1, y1, x2, y2, x3, y3, x4, y4);
    return TRUE;
}

BOOL CMetaFileDC::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    WriteArc(U_EMR_PIE, x1, y1, x2, y2, x3, y3, x4, y4);
    return TRUE;
}

BOOL CMetaFileDC::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    WriteArc(U_EMR_CHORD, x1, y1, x2, y2, x3, y3, x4, y4);
    return TRUE;
}

// ---- rectangles, regions, pixels ---------------------------------------------

void CMetaFileDC::WriteBrushBlt(const CRect& r, CBrush* pBrush, DWORD rop)
{
    if (!Recording())
        return;
    if (!pBrush) {
        PatBlt(r.left, r.top, r.Width(), r.Height(), rop);
        return;
    }
    // The brush is selected for the one blit, then the current one again.
    unsigned slot = WriteBrush(pBrush);
    WriteSelect(slot);
    PatBlt(r.left, r.top, r.Width(), r.Height(), rop);
    if (m_hasCurrent[kBrush]) {
        WriteSelect(m_current[kBrush]);
    } else {
        unsigned white = WriteBrush(dynamic_cast<CBrush*>(GetStockGdiObject(WHITE_BRUSH)));
        Replace(kBrush, white);
    }
    WriteDelete(slot);
}

void CMetaFileDC::FillRect(LPCRECT lpRect, CBrush* pBrush)
{
    if (lpRect && pBrush && pBrush->IsCreated())
        WriteBrushBlt(CRect(*lpRect), pBrush, PATCOPY);
}

void CMetaFileDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    if (!lpRect)
        return;
    CDC::FillSolidRect(lpRect, clr);  // sets the background colour, recorded
    CBrush brush(clr);
    WriteBrushBlt(CRect(*lpRect), &brush, PATCOPY);
}

void CMetaFileDC::FrameRect(LPCRECT lpRect, CBrush* pBrush)
{
    if (!lpRect || !pBrush)
        return;
    CRect r(*lpRect);
    r.NormalizeRect();
    if (r.IsRectEmpty())
        return;
    WriteBrushBlt(CRect(r.left, r.top, r.right, r.top + 1), pBrush, PATCOPY);
    WriteBrushBlt(CRect(r.left, r.bottom - 1, r.right, r.bottom), pBrush, PATCOPY);
    WriteBrushBlt(CRect(r.left, r.top, r.left + 1, r.bottom), pBrush, PATCOPY);
    WriteBrushBlt(CRect(r.right - 1, r.top, r.right, r.bottom), pBrush, PATCOPY);
}

void CMetaFileDC::InvertRect(LPCRECT lpRect)
{
    if (lpRect)
        PatBlt(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, DSTINVERT);
}

BOOL CMetaFileDC::FillRgn(CRgn* pRgn, CBrush* pBrush)
{
    if (!pRgn || !pRgn->IsCreated() || !pBrush)
        return FALSE;
    for (const QRect& q : pRgn->GetRegion()) {
        CRect r(q.left(), q.top(), q.right() + 1, q.bottom() + 1);
        DPtoLP(&r);
        WriteBrushBlt(r, pBrush, PATCOPY);
    }
    return TRUE;
}

BOOL CMetaFileDC::PaintRgn(CRgn* pRgn)
{
    return FillRgn(pRgn, nullptr);
}

BOOL CMetaFileDC::InvertRgn(CRgn* pRgn)
{
    if (!pRgn || !pRgn->IsCreated())
        return FALSE;
    for (const QRect& q : pRgn->GetRegion()) {
        CRect r(q.left(), q.top(), q.right() + 1, q.bottom() + 1);
        DPtoLP(&r);
        PatBlt(r.left, r.top, r.Width(), r.Height(), DSTINVERT);
    }
    return TRUE;
}

COLORREF CMetaFileDC::SetPixel(int x, int y, COLORREF c)
{
    SetPixelV(x, y, c);
    return c & 0x00FFFFFF;
}

BOOL CMetaFileDC::SetPixelV(int x, int y, COLORREF c)
{
    const POINT at{x, y};
    AddDrawnPoints(&at, 1, false);
    Emit(m_mode == Mode::Wmf ? U_WMRSETPIXEL_set(CR(c), P16(x, y))
                             : m_mode == Mode::Emf ? U_EMRSETPIXELV_set(PL(x, y), CR(c)) : nullptr);
    return TRUE;
}

// ---- paths (enhanced metafiles only) ------------------------------------------

BOOL CMetaFileDC::BeginPath()
{
    if (m_mode == Mode::Emf) {
        Emit(U_EMRBEGINPATH_set());
        m_bInPath = true;
        m_bPathHasDrawn = false;
    }
    return CDC::BeginPath();
}

BOOL CMetaFileDC::EndPath()
{
    if (m_mode == Mode::Emf)
        Emit(U_EMRENDPATH_set());
    m_bInPath = false;
    return CDC::EndPath();
}

BOOL CMetaFileDC::AbortPath()
{
    if (m_mode == Mode::Emf)
        Emit(U_EMRABORTPATH_set());
    m_bInPath = false;
    m_bPathHasDrawn = false;
    return CDC::AbortPath();
}

void CMetaFileDC::AddPathDrawn(bool stroked)
{
    if (!m_bPathHasDrawn || m_bInPath)
        return;
    CRect r = m_rcPathDrawn;
    if (stroked)
        r.InflateRect(StrokePadding(), StrokePadding());
    m_bPathHasDrawn = false;
    AddDrawn(r);
}

BOOL CMetaFileDC::CloseFigure()
{
    if (m_mode == Mode::Emf)
        Emit(U_EMRCLOSEFIGURE_set());
    return CDC::CloseFigure();
}

// The base class ends a used path through AbortPath and selects a clip
// path through SelectClipRgn: those inner calls must not record.
BOOL CMetaFileDC::FillPath()
{
    if (m_mode == Mode::Emf) {
        Emit(U_EMRFILLPATH_set(kNoBounds));
        AddPathDrawn(false);
    }
    return Unrecorded([this] { return CDC::FillPath(); });
}

BOOL CMetaFileDC::StrokePath()
{
    if (m_mode == Mode::Emf) {
        Emit(U_EMRSTROKEPATH_set(kNoBounds));
        AddPathDrawn(true);
    }
    return Unrecorded([this] { return CDC::StrokePath(); });
}

BOOL CMetaFileDC::StrokeAndFillPath()
{
    if (m_mode == Mode::Emf) {
        Emit(U_EMRSTROKEANDFILLPATH_set(kNoBounds));
        AddPathDrawn(true);
    }
    return Unrecorded([this] { return CDC::StrokeAndFillPath(); });
}

BOOL CMetaFileDC::SelectClipPath(int nMode)
{
    if (m_mode == Mode::Emf)
        Emit(U_EMRSELECTCLIPPATH_set(uint32_t(nMode)));
    m_bPathHasDrawn = false;
    return Unrecorded([this, nMode] { return CDC::SelectClipPath(nMode); });
}

// ---- bitmaps ----------------------------------------------------------------------

BOOL CMetaFileDC::PatBlt(int x, int y, int w, int h, DWORD rop)
{
    AddDrawnBox(x, y, x + w, y + h, false);
    if (m_mode == Mode::Wmf) {
        Emit(U_WMRPATBLT_set(P16(x, y), P16(w, h), rop));
    } else if (m_mode == Mode::Emf) {
        U_XFORM identity = xform_set(1, 0, 0, 1, 0, 0);
        Emit(U_EMRBITBLT_set(kNoBounds, PL(x, y), PL(w, h), PL(0, 0), identity, CR(0), DIB_RGB_COLORS, rop, nullptr,
                             0, nullptr));
    }
    return TRUE;
}

void CMetaFileDC::WriteDib(const CRect& dest, int xSrc, int ySrc, int nSrcWidth, int nSrcHeight, const BYTE* info,
                           size_t cbInfo, const BYTE* bits, size_t cbBits, DWORD rop)
{
    if (!Recording() || cbInfo + cbBits > 0x7FFFFFF0u)
        return;
    AddDrawnBox(dest.left, dest.top, dest.right, dest.bottom, false);
    // libUEMF takes the header and colour table as one block.
    const auto* bmi = reinterpret_cast<const U_BITMAPINFO*>(info);
    const char* px = reinterpret_cast<const char*>(bits);
    if (m_mode == Mode::Wmf) {
        if (cbInfo + cbBits > 0x1FFFFFFFu)
            return;
        Emit(U_WMRSTRETCHDIB_set(P16(dest.left, dest.top), P16(dest.Width(), dest.Height()), P16(xSrc, ySrc),
                                 P16(nSrcWidth, nSrcHeight), DIB_RGB_COLORS, rop, bmi, uint32_t(cbBits), px));
    } else {
        Emit(U_EMRSTRETCHDIBITS_set(kNoBounds, PL(dest.left, dest.top), PL(dest.Width(), dest.Height()),
                                    PL(xSrc, ySrc), PL(nSrcWidth, nSrcHeight), DIB_RGB_COLORS, rop,
                                    const_cast<U_BITMAPINFO*>(bmi), uint32_t(cbBits), const_cast<char*>(px)));
    }
}

BOOL CMetaFileDC::BitBlt(int x, int y, int w, int h, CDC* pSrcDC, int xSrc, int ySrc, DWORD rop)
{
    return StretchBlt(x, y, w, h, pSrcDC, xSrc, ySrc, w, h, rop);
}

BOOL CMetaFileDC::StretchBlt(int x, int y, int w, int h, CDC* pSrcDC, int xSrc, int ySrc, int ws, int hs, DWORD rop)
{
    if (!pSrcDC)
        return PatBlt(x, y, w, h, rop);
    // The source's pixels go into the record as a DIB of the part used.
    CRect src(xSrc, ySrc, xSrc + ws, ySrc + hs);
    pSrcDC->LPtoDP(&src);
    src.NormalizeRect();
    if (src.IsRectEmpty() || src.Width() > 16384 || src.Height() > 16384)
        return FALSE;
    QImage image(src.Width(), src.Height(), QImage::Format_RGB32);
    const CBitmap* bmp = pSrcDC->GetCurrentBitmap();
    if (pSrcDC->IsMemoryDC() && bmp && bmp->GetImage()) {
        image = bmp->GetImage()->copy(src.left, src.top, src.Width(), src.Height()).convertToFormat(QImage::Format_RGB32);
    } else {
        for (int yy = 0; yy < src.Height(); ++yy)
            for (int xx = 0; xx < src.Width(); ++xx) {
                CPoint p(src.left + xx, src.top + yy);
                pSrcDC->DPtoLP(&p);
                COLORREF c = pSrcDC->GetPixel(p.x, p.y);
                if (c == CLR_INVALID)
                    c = 0;
                image.setPixel(xx, yy, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
            }
    }
    std::vector<BYTE> dib = MetaImageToDib(image);
    WriteDib(CRect(x, y, x + w, y + h), 0, 0, image.width(), image.height(), dib.data(), sizeof(BITMAPINFOHEADER),
             dib.data() + sizeof(BITMAPINFOHEADER), dib.size() - sizeof(BITMAPINFOHEADER), rop);
    return TRUE;
}

int CMetaFileDC::StretchDIBits(int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc,
                               const void* lpBits, size_t cbBits, const BITMAPINFO* lpInfo, size_t cbInfo,
                               UINT iUsage, DWORD rop)
{
    GdiDibInfo di;
    if (!lpBits || !lpInfo || !GdiReadDibInfo(lpInfo, cbInfo, iUsage, di))
        return 0;
    size_t need = di.stride * size_t(di.height);
    if (cbBits < need)
        return 0;
    // The header block as it lies: header, masks and colours.
    size_t infoSize = MetaDibInfoSize(reinterpret_cast<const BYTE*>(lpInfo), cbInfo);
    if (!infoSize)
        return 0;
    WriteDib(CRect(xDest, yDest, xDest + wDest, yDest + hDest), xSrc, ySrc, wSrc, hSrc,
             reinterpret_cast<const BYTE*>(lpInfo), infoSize, static_cast<const BYTE*>(lpBits), need, rop);
    return di.height;
}

int CMetaFileDC::SetDIBitsToDevice(int xDest, int yDest, DWORD nWidth, DWORD nHeight, int xSrc, int ySrc,
                                   UINT nStartScan, UINT nNumScans, const void* lpBits, size_t cbBits,
                                   const BITMAPINFO* lpInfo, size_t cbInfo, UINT iUsage)
{
    GdiDibInfo di;
    if (!lpInfo || !GdiReadDibInfo(lpInfo, cbInfo, iUsage, di) || nStartScan != 0 || int(nNumScans) != di.height)
        return 0;
    return StretchDIBits(xDest, yDest, int(nWidth), int(nHeight), xSrc, ySrc, int(nWidth), int(nHeight), lpBits,
                         cbBits, lpInfo, cbInfo, iUsage, SRCCOPY);
}

// ---- text ---------------------------------------------------------------------

BOOL CMetaFileDC::TextOut(int x, int y, const CString& str)
{
    return ExtTextOut(x, y, 0, nullptr, str, nullptr);
}

BOOL CMetaFileDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, const int* lpDx)
{
    if (!Recording())
        return TRUE;
    CRect r = lpRect ? CRect(*lpRect) : CRect(0, 0, 0, 0);
    UINT options = lpRect ? nOptions & (ETO_OPAQUE | ETO_CLIPPED) : 0;
    if (m_mode == Mode::Emf) {
        // The text's cell box placed by the alignment, and an opaque box.
        const UINT align = GetTextAlign();
        const CPoint at = (align & TA_UPDATECP) ? GetCurrentPosition() : CPoint(x, y);
        const CSize extent = GetTextExtent(str);
        TEXTMETRIC tm{};
        GetTextMetrics(&tm);
        int left = at.x, top = at.y;
        if ((align & TA_CENTER) == TA_CENTER)
            left -= extent.cx / 2;
        else if (align & TA_RIGHT)
            left -= extent.cx;
        if ((align & TA_BASELINE) == TA_BASELINE)
            top -= tm.tmAscent;
        else if (align & TA_BOTTOM)
            top -= extent.cy;
        if (!str.IsEmpty())
            AddDrawnBox(left, top, left + extent.cx, top + extent.cy, false);
        if (options & ETO_OPAQUE)
            AddDrawnBox(r.left, r.top, r.right, r.bottom, false);
    }
    // Advances per character: the caller's (summed over a character's
    // bytes) or the font's.
    QString text = QString::fromUtf8(str.GetString(), str.GetLength());
    std::vector<int> advances;
    {
        const unsigned char* s = reinterpret_cast<const unsigned char*>(str.GetString());
        int n = str.GetLength();
        int done = 0;
        for (int i = 0; i < n;) {
            int len = s[i] < 0x80 ? 1 : (s[i] >> 5) == 6 ? 2 : (s[i] >> 4) == 14 ? 3 : (s[i] >> 3) == 30 ? 4 : 1;
            len = std::min(len, n - i);
            int a = 0;
            if (lpDx) {
                for (int k = 0; k < len; ++k)
                    a += lpDx[i + k];
            } else {
                int w = GetTextExtent(CString(str.GetString(), i + len)).cx;
                a = w - done;
                done = w;
            }
            advances.push_back(a);
            if (len == 4)
                advances.push_back(0);  // the second unit of a surrogate pair
            i += len;
        }
    }
    if (m_mode == Mode::Wmf) {
        std::string ansi = MetaUtf8ToAnsi(str);
        if (ansi.size() > 0x7FFF)
            return FALSE;
        std::vector<int16_t> dx(ansi.size());
        for (size_t i = 0; i < dx.size(); ++i)
            dx[i] = S16(i < advances.size() ? advances[i] : 0);
        Emit(U_WMREXTTEXTOUT_set(P16(x, y), int16_t(ansi.size()), uint16_t(options), ansi.c_str(),
                                 lpDx ? dx.data() : nullptr, R16(r.left, r.top, r.right, r.bottom)));
        return TRUE;
    }
    std::vector<uint16_t> wide(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i)
        wide[size_t(i)] = text.at(i).unicode();
    std::vector<uint32_t> dx(wide.size());
    for (size_t i = 0; i < dx.size(); ++i)
        dx[i] = uint32_t(i < advances.size() ? advances[i] : 0);
    uint32_t fOptions = options | (lpRect ? 0 : U_ETO_NO_RECT);
    char* et = emrtext_set(PL(x, y), U_NUM_STR(wide.size()), 2, wide.data(), fOptions,
                           RL(r.left, r.top, r.right, r.bottom), dx.data());
    if (!et)
        return FALSE;
    Emit(U_EMREXTTEXTOUTW_set(kNoBounds, U_GM_COMPATIBLE, 1.0f, 1.0f, reinterpret_cast<PU_EMRTEXT>(et)));
    std::free(et);
    return TRUE;
}

int CMetaFileDC::DrawText(const CString& str, LPRECT lpRect, UINT nFormat)
{
    if (!lpRect)
        return 0;
    if (nFormat & DT_CALCRECT || !Recording())
        return CDC::DrawText(str, lpRect, nFormat);
    // Lines as given (no wrapping), placed in the rectangle by the format.
    TEXTMETRIC tm{};
    GetTextMetrics(&tm);
    int lineHeight = std::max<LONG>(1, tm.tmHeight + ((nFormat & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0));
    std::vector<std::string> lines;
    std::string all(str.GetString(), size_t(str.GetLength()));
    if (nFormat & DT_SINGLELINE) {
        std::replace(all.begin(), all.end(), '\n', ' ');
        lines.push_back(all);
    } else {
        size_t start = 0;
        for (size_t i = 0; i <= all.size(); ++i)
            if (i == all.size() || all[i] == '\n') {
                lines.push_back(all.substr(start, i - start));
                start = i + 1;
            }
    }
    CRect box(*lpRect);
    int total = lineHeight * int(lines.size());
    int y = box.top;
    if (nFormat & DT_SINGLELINE) {
        if (nFormat & DT_VCENTER)
            y = box.top + (box.Height() - total) / 2;
        else if (nFormat & DT_BOTTOM)
            y = box.bottom - total;
    }
    UINT oldAlign = SetTextAlign(TA_LEFT | TA_TOP);
    for (std::string& line : lines) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        CString text(line);
        int w = GetTextExtent(text).cx;
        int x = box.left;
        if (nFormat & DT_CENTER)
            x = box.left + (box.Width() - w) / 2;
        else if (nFormat & DT_RIGHT)
            x = box.right - w;
        ExtTextOut(x, y, (nFormat & DT_NOCLIP) ? 0u : UINT(ETO_CLIPPED), (nFormat & DT_NOCLIP) ? nullptr : &box, text,
                   nullptr);
        y += lineHeight;
    }
    SetTextAlign(oldAlign);
    return total;
}
