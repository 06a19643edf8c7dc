/*
 * Turns drawing calls into the records of a Windows metafile or an enhanced metafile. Create or
 * CreateEnhanced opens a recording with a provisional header; each call then arrives in Intercept,
 * which builds a record with libUEMF, passes it to Emit for the byte buffer and, where state
 * changes, applies the call to the device context as well. Close or CloseEnhanced adds the end
 * record, completes the header and hands out a handle. The slot table follows the object table a
 * player will build, so creates, selects and deletes must be written in matching order. Enhanced
 * recordings also gather the drawn area in device pixels.
 */
#include "Libraries/WindowsObjects/MetaFileDC.h"

#include "Libraries/WindowsObjects/MetafileSupport.h"
#include "Libraries/WindowsObjects/SafeSave.h"

#include "platform/framework/MulDiv.h"
#include "platform/gdi/Dib.h"

#include <uwmf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

GdiResult Result(long long value)
{
    GdiResult r;
    r.value = value;
    return r;
}

// Windows metafile coordinates have 16 bits. Clamping turns 40000 into 32767, where a plain cast
// would wrap it to -25536 and throw the point to the opposite side.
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

// The top byte of a COLORREF can carry palette flags, so it is cleared before the four bytes are
// taken over as they lie.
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

CMetaFileDC::CMetaFileDC() : CInterceptingDC(QRect(0, 0, 32767, 32767)) {}

CMetaFileDC::~CMetaFileDC() = default;

// Clears what belongs to one recording. The mode is left to the callers, which set it themselves,
// and the reference resolution and size are not touched either.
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
    // Type 2 marks a metafile on disk and type 1 one in memory. The header size counts 16-bit
    // words, so 9 stands for 18 bytes. The total size, object count and largest record stay zero
    // until Close knows them.
    h.mtType = lpszFilename ? 2 : 1;
    h.mtHeaderSize = 9;
    h.mtVersion = 0x0300;
    // The header goes into the buffer directly, not through Emit, so it counts neither as a record
    // nor towards the largest record.
    m_bytes.resize(sizeof h);
    std::memcpy(m_bytes.data(), &h, sizeof h);
    return TRUE;
}

// Opens an enhanced recording. The optional reference device gives the resolution and size written
// to the header, the optional bounds are a frame in 0.01 mm, and the call is refused while another
// recording is open.
BOOL CMetaFileDC::CreateEnhanced(CDC* pDCRef, LPCTSTR lpszFileName, LPCRECT lpBounds, LPCTSTR lpszDescription)
{
    if (Recording())
        return FALSE;
    ResetRecording();
    if (pDCRef) {
        // The floor of 1 matters because these values become divisors, here and again in
        // CloseEnhanced.
        m_nRefLogPixelsX = std::max(1, pDCRef->GetDeviceCaps(LOGPIXELSX));
        m_nRefLogPixelsY = std::max(1, pDCRef->GetDeviceCaps(LOGPIXELSY));
        int w = pDCRef->GetDeviceCaps(HORZRES), h = pDCRef->GetDeviceCaps(VERTRES);
        if (w > 1 && h > 1)
            m_refSize = CSize(w, h);
    }
    SetLogPixels(m_nRefLogPixelsX, m_nRefLogPixelsY);
    // Millimetres of the reference device from its size and resolution.
    U_SIZEL szlDevice{m_refSize.cx, m_refSize.cy};
    // Multiplying by 254 and dividing by ten times the resolution is the same as 25.4 mm per inch
    // in whole numbers: 1920 pixels at 96 dpi give 1920 * 254 / 960 = 508 mm. The result is kept
    // at 1 or more.
    U_SIZEL szlMm{std::max(1, MulDiv(m_refSize.cx, 254, m_nRefLogPixelsX * 10)),
                  std::max(1, MulDiv(m_refSize.cy, 254, m_nRefLogPixelsY * 10))};
    // Without a frame, the drawing's own bounds become it when the
    // recording closes; until then the header says "nothing drawn".
    CRect frame = lpBounds ? CRect(*lpBounds) : CRect(0, 0, 0, 0);
    // Right and bottom below left and top mark an empty rectangle, because these bounds include
    // their last pixel. With a given frame they are replaced by its pixels: 2540 units at 96 dpi
    // become 96.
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
        // Reading past the first terminator requires the caller to supply the double-ended form,
        // as in "App\0Title\0\0". With "App\0\0" the second string is empty and just the closing
        // zero is added.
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
    // The mode changes only once the header record exists, so a failure above leaves the object
    // idle. It must also change before Emit, which drops records while no mode is set.
    m_mode = Mode::Emf;
    m_bFrameFromDrawing = !lpBounds;
    if (lpszFileName)
        m_fileName = lpszFileName;
    // The header is an ordinary first record here: it is counted in the number of records and its
    // memory is freed by Emit.
    Emit(rec);
    return TRUE;
}

// Takes ownership of a record allocated by libUEMF: it is appended to the buffer when a recording
// is open and freed in either case. Null is accepted and ignored, which lets callers pass the
// result of a builder, or null for a call with no record, without a test.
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
        // The library reports bytes, while the header's largest-record field counts 16-bit words,
        // hence the halving.
        size = U_wmr_size(reinterpret_cast<const U_METARECORD*>(rec));
        m_nMaxRecord = std::max(m_nMaxRecord, size / 2);
    } else {
        // An enhanced record starts with its type and then its length in bytes, each 32 bits wide,
        // so the length lies at offset 4.
        std::memcpy(&size, rec + 4, 4);
    }
    m_bytes.insert(m_bytes.end(), rec, rec + size);
    ++m_nRecords;
    std::free(rec);
}

// Finishes a Windows metafile, or returns null if none is being recorded. The end record is
// emitted first because the size and the largest record written to the header must include it.
HMETAFILE CMetaFileDC::Close()
{
    if (m_mode != Mode::Wmf)
        return nullptr;
    Emit(U_WMREOF_set());
    METAHEADER h;
    std::memcpy(&h, m_bytes.data(), sizeof h);
    // The file size is stored in 16-bit words. The object count is the length of the slot table,
    // which does not shrink during a recording and so gives the most slots in use at once.
    h.mtSize = DWORD(m_bytes.size() / 2);
    h.mtNoObjects = WORD(std::min<size_t>(m_slots.size(), 0xFFFF));
    h.mtMaxRecord = m_nMaxRecord;
    std::memcpy(m_bytes.data(), &h, sizeof h);
    m_mode = Mode::None;
    // Both values are moved out before ResetRecording, which would otherwise clear them.
    std::vector<BYTE> bytes = std::move(m_bytes);
    std::string file = std::move(m_fileName);
    ResetRecording();
    HMETAFILE hMF = MakeMetaFileHandle(std::move(bytes));
    if (!file.empty()) {
        // With a file name, the memory metafile serves just to write the file: the caller gets the
        // handle of the copy, or null if the copy failed.
        HMETAFILE hCopy = CopyMetaFile(hMF, file.c_str());
        DeleteMetaFile(hMF);
        return hCopy;
    }
    return hMF;
}

// The enhanced counterpart of Close. It returns null unless an enhanced recording is open, and it
// may change the frame as well as the counts, since the drawn area is known only now.
HENHMETAFILE CMetaFileDC::CloseEnhanced()
{
    if (m_mode != Mode::Emf)
        return nullptr;
    EMFTRACK track{};
    Emit(U_EMREOF_set(0, nullptr, &track));
    ENHMETAHEADER h;
    // The fixed part of the header is copied out, changed and copied back. A description stored
    // behind it is not disturbed.
    std::memcpy(&h, m_bytes.data(), sizeof h);
    h.nBytes = DWORD(m_bytes.size());
    h.nRecords = m_nRecords;
    h.nHandles = WORD(std::min<size_t>(m_slots.size() + 1, 0xFFFF));
    // The drawn rectangle includes its last pixel, so one is added before converting to 0.01 mm:
    // pixels 0 to 95 at 96 dpi give a frame from 0 to 2540. If nothing was drawn, the header keeps
    // its empty frame.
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

// Answers for the reference device, not for a real output surface. A Windows recording with an
// attribute device asks that one instead, except for the technology, which is a metafile in both
// cases. CEnhMetafile::BeginRecord takes its viewport scale from the resolution given here.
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
    // The record takes the break count first and the extra space second, the reverse of this
    // method's arguments. An enhanced recording gets no record from this call.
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
    // The rectangles handed in include their right and bottom pixels, so a single pixel has equal
    // edges and is valid; only reversed edges are rejected.
    if (m_mode != Mode::Emf || r.left > r.right || r.top > r.bottom)
        return;
    // While a path is open, shapes add to the path's own rectangle. AddPathDrawn moves it to the
    // drawing later, if the path is painted at all.
    bool& has = m_bInPath ? m_bPathHasDrawn : m_bHasDrawn;
    CRect& drawn = m_bInPath ? m_rcPathDrawn : m_rcDrawn;
    // The first rectangle replaces the stored one instead of being joined to it, because the empty
    // rectangle at the origin would otherwise stretch the bounds to 0,0.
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
    // No pen, an uncreated pen or the null pen reaches nowhere, so the padding is 0.
    const CPen* pen = GetCurrentPen();
    LOGPEN lp{};
    if (!pen || !pen->IsCreated() || !pen->GetLogPen(&lp) || lp.lopnStyle == PS_NULL)
        return 0;
    // A LOGPEN keeps its width in x alone, so x is used for both directions. If the mapping
    // doubles sizes, a pen 10 units wide becomes 20 pixels and the padding is 10.
    CSize width(std::abs(lp.lopnWidth.x), std::abs(lp.lopnWidth.x));
    LPtoDP(&width);
    return std::abs(width.cx) / 2;
}

// Takes the box around a set of points after converting each to device pixels. For Bézier curves
// the control points are used, which is enough because the curve stays within their hull.
void CMetaFileDC::AddDrawnPoints(const POINT* pts, int n, bool stroked)
{
    if (m_mode != Mode::Emf || !pts || n <= 0)
        return;
    CRect r;
    for (int i = 0; i < n; ++i) {
        CPoint p(pts[i]);
        LPtoDP(&p);
        // The first point sets the box, so it never includes a corner that was not given.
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
    // Mapping can turn a rectangle over, for instance when y grows upwards, so it is normalised
    // before its edges are used.
    LPtoDP(&r);
    r.NormalizeRect();
    // The far edge is made inclusive: 10 to 20 becomes 10 to 19. A box without width keeps one
    // pixel, since right may not fall below left.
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
    // Index 0 is marked as taken once and is then passed over by the search below.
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

// Writes the create record and returns the slot it will occupy, without selecting it. The slot
// must be reserved in the same order as the create records are written. Windows metafiles hold a
// 16-bit width, so it is limited to 0 to 32767 there.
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

// Writes a create record for a brush and returns its slot. A pattern travels as a DIB; solid and
// hatched brushes use the plain brush record.
unsigned CMetaFileDC::WriteBrush(const CBrush* pBrush)
{
    unsigned slot = NewSlot();
    const GdiBrushData* data = pBrush && pBrush->IsCreated() ? pBrush->GetData().get() : nullptr;
    if (data && data->style == BS_PATTERN && !data->pattern.isNull()) {
        // The block is read as a BITMAPINFOHEADER followed at once by the pixels, with no colour
        // table between them. It must live until Emit has been called, because the pointers below
        // lead into it.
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
    // A missing or uncreated brush is written as the null brush, as is a style the record cannot
    // describe. A record is thus still written for the slot already reserved.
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

// Writes a create record for a font and returns its slot. The face name is UTF-8 in the LOGFONT;
// Windows metafiles take it as ANSI text and enhanced ones as UTF-16.
unsigned CMetaFileDC::WriteFont(const LOGFONT& lf)
{
    unsigned slot = NewSlot();
    char face[LF_FACESIZE] = {};
    // One byte less than the field is copied, so the last byte stays zero and the name is
    // terminated whatever the source holds.
    std::memcpy(face, lf.lfFaceName, LF_FACESIZE - 1);
    if (m_mode == Mode::Wmf) {
        std::string ansi = MetaUtf8ToAnsi(CString(face));
        U_FONT* font = U_FONT_set(S16(lf.lfHeight), S16(lf.lfWidth), S16(lf.lfEscapement), S16(lf.lfOrientation),
                                  S16(lf.lfWeight), lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet,
                                  lf.lfOutPrecision, lf.lfClipPrecision, lf.lfQuality, lf.lfPitchAndFamily,
                                  ansi.data());
        // This intermediate font is a separate allocation that Emit knows nothing of, so it is
        // freed here; the record built from it is freed by Emit.
        if (font) {
            Emit(U_WMRCREATEFONTINDIRECT_set(font));
            std::free(font);
        }
    } else {
        std::u16string wide = MetaUtf8ToUtf16(CString(face));
        uint16_t wface[U_LF_FACESIZE] = {};
        // At most 31 units are taken, which leaves the last one as the terminator.
        for (size_t i = 0; i < wide.size() && i < U_LF_FACESIZE - 1; ++i)
            wface[i] = wide[i];
        U_LOGFONT font = logfont_set(lf.lfHeight, lf.lfWidth, lf.lfEscapement, lf.lfOrientation, lf.lfWeight,
                                     lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet, lf.lfOutPrecision,
                                     lf.lfClipPrecision, lf.lfQuality, lf.lfPitchAndFamily, wface);
        Emit(U_EMREXTCREATEFONTINDIRECTW_set(slot, reinterpret_cast<const char*>(&font), nullptr));
    }
    return slot;
}

// Writes the selection alone and leaves m_current unchanged. Replace uses it for lasting
// selections and WriteBrushBlt for a brush borrowed for one blit.
void CMetaFileDC::WriteSelect(unsigned slot)
{
    if (m_mode == Mode::Wmf)
        Emit(U_WMRSELECTOBJECT_set(uint16_t(slot)));
    else
        Emit(U_EMRSELECTOBJECT_set(slot));
}

// The record and the freed slot belong together: the player releases the index at this record, and
// the next create may take it again.
void CMetaFileDC::WriteDelete(unsigned slot)
{
    if (m_mode == Mode::Wmf)
        Emit(U_WMRDELETEOBJECT_set(uint16_t(slot)));
    else
        Emit(U_EMRDELETEOBJECT_set(slot));
    FreeSlot(slot);
}

// Makes a new object the current one of its kind. The new one is selected before the old one is
// deleted, because an object still selected must not be deleted. An object kept for a saved state
// holds its slot, so the table can grow while states are saved.
void CMetaFileDC::Replace(Kind kind, unsigned slot)
{
    WriteSelect(slot);
    // A saved state may select the old object again: keep it then.
    if (m_hasCurrent[kind] && m_saved.empty())
        WriteDelete(m_current[kind]);
    m_current[kind] = slot;
    m_hasCurrent[kind] = true;
}
void CMetaFileDC::WritePoly(int emrType, const POINT* pts, int n)
{
    if (!Recording() || !pts || n <= 0)
        return;
    AddDrawnPoints(pts, n, true);
    if (m_mode == Mode::Wmf) {
        // A Windows metafile counts points in a signed 16-bit field. A longer line or polygon is
        // left out entirely, not split.
        if (n > 0x7FFF)
            return;
        std::vector<U_POINT16> p(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            p[size_t(i)] = U_POINT16{S16(pts[i].x), S16(pts[i].y)};
        // Any other type, such as a Bézier curve, gives null here, which Emit ignores.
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

// The shape is named by its enhanced record type even for a Windows metafile, and whatever is not
// a rectangle is written as an ellipse. The bounds include half the pen's width.
void CMetaFileDC::WriteRect(int what, int x1, int y1, int x2, int y2)
{
    AddDrawnBox(x1, y1, x2, y2, true);
    if (m_mode == Mode::Wmf)
        Emit(what == U_EMR_RECTANGLE ? U_WMRRECTANGLE_set(R16(x1, y1, x2, y2)) : U_WMRELLIPSE_set(R16(x1, y1, x2, y2)));
    else if (m_mode == Mode::Emf)
        Emit(what == U_EMR_RECTANGLE ? U_EMRRECTANGLE_set(RL(x1, y1, x2, y2)) : U_EMRELLIPSE_set(RL(x1, y1, x2, y2)));
}

// Writes an arc, pie or chord from its ellipse's box and the two points that set the start and end
// directions. The bounds take the whole box, so they can be larger than the part drawn. The
// Windows builders want the points before the box and the enhanced ones the box first.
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

void CMetaFileDC::WriteBrushBlt(const CRect& r, CBrush* pBrush, DWORD rop)
{
    if (!Recording())
        return;
    // Without a brush of its own, the blit uses the one already selected in the recording.
    if (!pBrush) {
        PatBlt(r.left, r.top, r.Width(), r.Height(), rop);
        return;
    }
    // The brush is selected for the one blit, then the current one again.
    unsigned slot = WriteBrush(pBrush);
    // Selected without Replace, so m_current still names the brush to return to afterwards.
    WriteSelect(slot);
    PatBlt(r.left, r.top, r.Width(), r.Height(), rop);
    if (m_hasCurrent[kBrush]) {
        WriteSelect(m_current[kBrush]);
    } else {
        // A device context starts with the white brush, but until a brush is selected the
        // recording has no slot for it. It is written here and becomes the current brush, so the
        // borrowed one is no longer selected when it is deleted.
        unsigned white = WriteBrush(dynamic_cast<CBrush*>(GetStockGdiObject(WHITE_BRUSH)));
        Replace(kBrush, white);
    }
    WriteDelete(slot);
}

void CMetaFileDC::AddPathDrawn(bool stroked)
{
    // The path must be closed first: with m_bInPath still set, AddDrawn would put the rectangle
    // back into the path's bounds.
    if (!m_bPathHasDrawn || m_bInPath)
        return;
    CRect r = m_rcPathDrawn;
    // The padding is worked out here, not when the points were added, because the pen that counts
    // is the one selected at the time of stroking.
    if (stroked)
        r.InflateRect(StrokePadding(), StrokePadding());
    // Cleared so that a path is counted once.
    m_bPathHasDrawn = false;
    AddDrawn(r);
}

// Writes one stretched DIB. The header block and the pixels come separately, because a caller's
// bitmap need not have them side by side, and both have to stay valid until the record is built.
void CMetaFileDC::WriteDib(const CRect& dest, int xSrc, int ySrc, int nSrcWidth, int nSrcHeight, const BYTE* info,
                           size_t cbInfo, const BYTE* bits, size_t cbBits, DWORD rop)
{
    // Record lengths are 32-bit values, so a bitmap close to 2 GB is dropped before its size is
    // narrowed.
    if (!Recording() || cbInfo + cbBits > 0x7FFFFFF0u)
        return;
    // Callers build the rectangle as x to x + width, so a negative, mirrored width survives in
    // Width() and goes into the record, while the bounds use the normalised box.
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

GdiResult CMetaFileDC::WriteClipRegion(const GdiCall& c)
{
    CRgn* pRgn = c.region;
    const int nMode = c.I(0);
    // The device context is changed first, and its answer is what the caller gets. For a Windows
    // metafile that is all: no record is written.
    int result = int(Apply(c).value);
    if (m_mode != Mode::Emf)
        return Result(result);
    std::vector<U_RECTL> rects;
    QRect box;
    if (pRgn && pRgn->IsCreated())
        for (const QRect& q : pRgn->GetRegion()) {
            // QRect's right and bottom name the last pixel inside, while the record wants the edge
            // beyond it. A rectangle from 0 with width 10 has right() 9 and is written as 0 to 10.
            rects.push_back(RL(q.left(), q.top(), q.right() + 1, q.bottom() + 1));
            box |= q;
        }
    if (rects.empty() && nMode == RGN_COPY) {
        // For a null region, copying means removing the clip, and the record says so by carrying
        // no region data.
        Emit(U_EMREXTSELECTCLIPRGN_set(RGN_COPY, nullptr));
        return Result(result);
    }
    U_RGNDATAHEADER rdh = rgndataheader_set(U_NUM_RECTL(rects.size()),
                                            RL(box.left(), box.top(), box.right() + 1, box.bottom() + 1));
    PU_RGNDATA data = rgndata_set(rdh, rects.empty() ? nullptr : rects.data());
    if (data) {
        // The region data is a separate allocation and is freed after the record has been emitted.
        Emit(U_EMREXTSELECTCLIPRGN_set(uint32_t(nMode), data));
        std::free(data);
    }
    return Result(result);
}

// Several polylines or polygons in one call. A Windows metafile has no
// poly-polyline record: it takes one polyline each.
GdiResult CMetaFileDC::WritePolyPoly(const GdiCall& c)
{
    const bool lines = c.op == GdiOp::PolyPolyline;
    const POINT* pts = c.points;
    const int n = c.I(0);
    // Polylines and polygons bring their counts in different arrays, so the one that belongs to
    // the call is checked.
    if (!pts || (lines ? !c.lineCounts : !c.polyCounts) || n <= 0)
        return Result(FALSE);
    std::vector<uint32_t> parts(static_cast<size_t>(n));
    uint64_t total = 0;
    for (int i = 0; i < n; ++i) {
        // A negative polygon count is taken as zero, so it cannot reduce the total or turn into a
        // huge unsigned number.
        parts[size_t(i)] = lines ? uint32_t(c.lineCounts[i]) : uint32_t(std::max(c.polyCounts[i], 0));
        total += parts[size_t(i)];
    }
    if (total <= 0x7FFFFFFF)
        AddDrawnPoints(pts, int(total), true);
    if (m_mode == Mode::Wmf && lines) {
        // The points of the parts lie one after another, so the offset is the sum of the earlier
        // counts: with parts of 3 and 2 points, the second starts at index 3.
        size_t at = 0;
        for (int i = 0; i < n; ++i) {
            WritePoly(U_EMR_POLYLINE, pts + at, int(c.lineCounts[i]));
            at += c.lineCounts[i];
        }
    } else if (m_mode == Mode::Wmf && total <= 0x7FFF && n <= 0x7FFF) {
        // This record holds 16-bit counts, so polygons beyond 32767 points or parts do not come
        // here and leave no record in a Windows metafile.
        std::vector<U_POINT16> p(total);
        for (size_t i = 0; i < total; ++i)
            p[i] = U_POINT16{S16(pts[i].x), S16(pts[i].y)};
        std::vector<uint16_t> parts16(parts.begin(), parts.end());
        Emit(U_WMRPOLYPOLYGON_set(uint16_t(n), parts16.data(), p.data()));
    } else if (m_mode == Mode::Emf) {
        std::vector<U_POINTL> p(total);
        for (size_t i = 0; i < total; ++i)
            p[i] = PL(pts[i].x, pts[i].y);
        Emit(lines ? U_EMRPOLYPOLYLINE_set(kNoBounds, uint32_t(n), parts.data(), uint32_t(total), p.data())
                   : U_EMRPOLYPOLYGON_set(kNoBounds, uint32_t(n), parts.data(), uint32_t(total), p.data()));
    }
    return Result(Apply(c).value);
}

GdiResult CMetaFileDC::WriteStretchBlt(const GdiCall& c)
{
    const int x = c.I(0), y = c.I(1), w = c.I(2), h = c.I(3), xSrc = c.I(4), ySrc = c.I(5), ws = c.I(6), hs = c.I(7);
    const DWORD rop = DWORD(c[8]);
    CDC* pSrcDC = c.source;
    // A blit without a source is a pattern blit and needs just the brush and the raster operation.
    if (!pSrcDC)
        return Result(PatBlt(x, y, w, h, rop));
    // The source's pixels go into the record as a DIB of the part used.
    CRect src(xSrc, ySrc, xSrc + ws, ySrc + hs);
    // The source rectangle comes in the source's logical units, while its bitmap is addressed in
    // pixels.
    pSrcDC->LPtoDP(&src);
    src.NormalizeRect();
    // An empty source or a side above 16384 pixels is refused before an image of that size is
    // allocated.
    if (src.IsRectEmpty() || src.Width() > 16384 || src.Height() > 16384)
        return Result(FALSE);
    QImage image(src.Width(), src.Height(), QImage::Format_RGB32);
    const CBitmap* bmp = pSrcDC->GetCurrentBitmap();
    if (pSrcDC->IsMemoryDC() && bmp && bmp->GetImage()) {
        // A memory device context lets the wanted part be copied straight from its bitmap. Other
        // sources are read pixel by pixel below.
        image = bmp->GetImage()->copy(src.left, src.top, src.Width(), src.Height()).convertToFormat(QImage::Format_RGB32);
    } else {
        for (int yy = 0; yy < src.Height(); ++yy)
            for (int xx = 0; xx < src.Width(); ++xx) {
                CPoint p(src.left + xx, src.top + yy);
                // GetPixel expects logical coordinates, so each pixel is mapped back. A pixel that
                // cannot be read becomes black.
                pSrcDC->DPtoLP(&p);
                COLORREF colour = pSrcDC->GetPixel(p.x, p.y);
                if (colour == CLR_INVALID)
                    colour = 0;
                image.setPixel(xx, yy, qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
            }
    }
    std::vector<BYTE> dib = MetaImageToDib(image);
    // The image already holds just the part used, so the source origin in the record is 0,0 and
    // the source size is the image's.
    WriteDib(CRect(x, y, x + w, y + h), 0, 0, image.width(), image.height(), dib.data(), sizeof(BITMAPINFOHEADER),
             dib.data() + sizeof(BITMAPINFOHEADER), dib.size() - sizeof(BITMAPINFOHEADER), rop);
    return Result(TRUE);
}

// Records a caller's DIB without converting it. The header is parsed first, and nothing is written
// unless both the header and the pixel data are large enough for what the header claims.
GdiResult CMetaFileDC::WriteStretchDIBits(const GdiCall& c)
{
    const int xDest = c.I(0), yDest = c.I(1), wDest = c.I(2), hDest = c.I(3);
    const int xSrc = c.I(4), ySrc = c.I(5), wSrc = c.I(6), hSrc = c.I(7);
    const void* lpBits = c.bits;
    const size_t cbBits = c.cbBits;
    const BITMAPINFO* lpInfo = c.info;
    const size_t cbInfo = c.cbInfo;
    const UINT iUsage = UINT(c[8]);
    const DWORD rop = DWORD(c[9]);
    GdiDibInfo di;
    if (!lpBits || !lpInfo || !GdiReadDibInfo(lpInfo, cbInfo, iUsage, di))
        return Result(0);
    // Rows of a DIB are padded to four bytes: a 24-bit image 3 pixels wide has 9 bytes of colour
    // in a row of 12, so ten rows need 120. That amount is written even when the caller's buffer
    // is longer.
    size_t need = di.stride * size_t(di.height);
    if (cbBits < need)
        return Result(0);
    // The header block as it lies: header, masks and colours.
    size_t infoSize = MetaDibInfoSize(reinterpret_cast<const BYTE*>(lpInfo), cbInfo);
    if (!infoSize)
        return Result(0);
    WriteDib(CRect(xDest, yDest, xDest + wDest, yDest + hDest), xSrc, ySrc, wSrc, hSrc,
             reinterpret_cast<const BYTE*>(lpInfo), infoSize, static_cast<const BYTE*>(lpBits), need, rop);
    // As with the platform call, success is reported as a number of scan lines, here the full
    // height.
    return Result(di.height);
}

// Writes one run of text. Enhanced recordings first add the text's cell to the drawn bounds. Then
// an advance is worked out for each character, because the records hold spacing per unit of text
// while the caller's spacing is per UTF-8 byte.
GdiResult CMetaFileDC::WriteText(const GdiCall& c)
{
    const int x = c.I(0), y = c.I(1);
    const UINT nOptions = UINT(c[2]);
    const RECT* lpRect = c.rect;
    const CString& str = *c.str;
    const int* lpDx = c.dx;
    if (!Recording())
        return Result(TRUE);
    CRect r = lpRect ? CRect(*lpRect) : CRect(0, 0, 0, 0);
    // Opaque and clipped both refer to the rectangle, so without one they are dropped.
    UINT options = lpRect ? nOptions & (ETO_OPAQUE | ETO_CLIPPED) : 0;
    if (m_mode == Mode::Emf) {
        // The text's cell box placed by the alignment, and an opaque box.
        const UINT align = GetTextAlign();
        // With TA_UPDATECP the text starts at the current position and the coordinates passed in
        // are ignored.
        const CPoint at = (align & TA_UPDATECP) ? GetCurrentPosition() : CPoint(x, y);
        const CSize extent = GetTextExtent(str);
        TEXTMETRIC tm{};
        GetTextMetrics(&tm);
        int left = at.x, top = at.y;
        // TA_CENTER contains the bit of TA_RIGHT, so the whole value is compared and it is tested
        // first; otherwise centred text would be placed as right-aligned. TA_BASELINE and
        // TA_BOTTOM overlap in the same way below.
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
            // The lead byte tells how many bytes a UTF-8 character has; a stray byte counts as
            // one. The next line shortens a character cut off at the end of the string, so lpDx is
            // not read too far.
            int len = s[i] < 0x80 ? 1 : (s[i] >> 5) == 6 ? 2 : (s[i] >> 4) == 14 ? 3 : (s[i] >> 3) == 30 ? 4 : 1;
            len = std::min(len, n - i);
            int a = 0;
            if (lpDx) {
                for (int k = 0; k < len; ++k)
                    a += lpDx[i + k];
            } else {
                // The width of the text up to and including this character is measured, and the
                // part already given out is subtracted. Widths of 7, 15 and 21 yield advances of
                // 7, 8 and 6, which add up to the full width without rounding drift.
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
        // The record's character count is a signed 16-bit number.
        if (ansi.size() > 0x7FFF)
            return Result(FALSE);
        std::vector<int16_t> dx(ansi.size());
        for (size_t i = 0; i < dx.size(); ++i)
            dx[i] = S16(i < advances.size() ? advances[i] : 0);
        // If the caller gave no spacing, none is stored and the player spaces the text with its
        // own font. Enhanced records below carry the advances in both cases.
        Emit(U_WMREXTTEXTOUT_set(P16(x, y), int16_t(ansi.size()), uint16_t(options), ansi.c_str(),
                                 lpDx ? dx.data() : nullptr, R16(r.left, r.top, r.right, r.bottom)));
        return Result(TRUE);
    }
    std::vector<uint16_t> wide(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i)
        wide[size_t(i)] = text.at(i).unicode();
    std::vector<uint32_t> dx(wide.size());
    for (size_t i = 0; i < dx.size(); ++i)
        dx[i] = uint32_t(i < advances.size() ? advances[i] : 0);
    // The record needs to be told explicitly that it has no rectangle.
    uint32_t fOptions = options | (lpRect ? 0 : U_ETO_NO_RECT);
    // The 2 is the size of a character in bytes, as the text is UTF-16. The block returned is
    // separate from the final record and is freed after that has been emitted.
    char* et = emrtext_set(PL(x, y), U_NUM_STR(wide.size()), 2, wide.data(), fOptions,
                           RL(r.left, r.top, r.right, r.bottom), dx.data());
    if (!et)
        return Result(FALSE);
    Emit(U_EMREXTTEXTOUTW_set(kNoBounds, U_GM_COMPATIBLE, 1.0f, 1.0f, reinterpret_cast<PU_EMRTEXT>(et)));
    std::free(et);
    return Result(TRUE);
}

// Breaks formatted text into lines and writes each through ExtTextOut, so WriteText makes the
// records and the bounds. Returns the height of all lines together, for example 48 for three lines
// of 16.
GdiResult CMetaFileDC::WriteDrawText(const GdiCall& c)
{
    const CString& str = *c.str;
    RECT* lpRect = c.rect;
    const UINT nFormat = UINT(c[0]);
    if (!lpRect)
        return Result(0);
    // A request to measure writes nothing, so the device context answers it directly.
    if (nFormat & DT_CALCRECT || !Recording())
        return Result(Apply(c).value);
    // Lines as given (no wrapping), placed in the rectangle by the format.
    TEXTMETRIC tm{};
    GetTextMetrics(&tm);
    // A line height of at least 1 keeps successive lines moving downwards.
    int lineHeight = std::max<LONG>(1, tm.tmHeight + ((nFormat & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0));
    std::vector<std::string> lines;
    std::string all(str.GetString(), size_t(str.GetLength()));
    if (nFormat & DT_SINGLELINE) {
        std::replace(all.begin(), all.end(), '\n', ' ');
        lines.push_back(all);
    } else {
        size_t start = 0;
        // The loop runs one step past the text so that the last line is taken without a newline:
        // "a\nb" gives "a" and "b", and an empty text gives one empty line.
        for (size_t i = 0; i <= all.size(); ++i)
            if (i == all.size() || all[i] == '\n') {
                lines.push_back(all.substr(start, i - start));
                start = i + 1;
            }
    }
    CRect box(*lpRect);
    int total = lineHeight * int(lines.size());
    int y = box.top;
    // Vertical centring and bottom alignment apply to single-line text; several lines start at the
    // top.
    if (nFormat & DT_SINGLELINE) {
        if (nFormat & DT_VCENTER)
            y = box.top + (box.Height() - total) / 2;
        else if (nFormat & DT_BOTTOM)
            y = box.bottom - total;
    }
    // The positions computed below are top left corners, so the alignment has to match them. The
    // former one is put back after the last line.
    UINT oldAlign = SetTextAlign(TA_LEFT | TA_TOP);
    for (std::string& line : lines) {
        // Text with CR LF line ends is split at the LF, which leaves a CR to remove.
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
    return Result(total);
}

// The record of a call that only sets a state, or null (no such record in
// this kind of metafile, or not a state call).
char* CMetaFileDC::StateRecord(const GdiCall& c) const
{
    // The arguments are decoded once in the forms the records need: 16-bit values are clamped for
    // points and cut down for mode words. Which of them is meaningful depends on the call.
    const COLORREF colour = COLORREF(c[0]);
    const uint16_t word = uint16_t(c[0]);
    const int n = c.I(0);
    const U_POINT16 p16 = P16(c[0], c[1]);
    const U_POINTL pl = PL(c[0], c[1]);
    const U_SIZEL size{c.I(0), c.I(1)};
    if (m_mode == Mode::Wmf) {
        switch (c.op) {
        case GdiOp::SetBkColor: return U_WMRSETBKCOLOR_set(CR(colour));
        case GdiOp::SetTextColor: return U_WMRSETTEXTCOLOR_set(CR(colour));
        case GdiOp::SetBkMode: return U_WMRSETBKMODE_set(word);
        case GdiOp::SetTextAlign: return U_WMRSETTEXTALIGN_set(word);
        case GdiOp::SetROP2: return U_WMRSETROP2_set(word);
        case GdiOp::SetPolyFillMode: return U_WMRSETPOLYFILLMODE_set(word);
        case GdiOp::SetStretchBltMode: return U_WMRSETSTRETCHBLTMODE_set(word);
        case GdiOp::SetMapMode: return U_WMRSETMAPMODE_set(word);
        case GdiOp::SetWindowOrg: return U_WMRSETWINDOWORG_set(p16);
        case GdiOp::SetViewportOrg: return U_WMRSETVIEWPORTORG_set(p16);
        case GdiOp::SetWindowExt: return U_WMRSETWINDOWEXT_set(p16);
        case GdiOp::SetViewportExt: return U_WMRSETVIEWPORTEXT_set(p16);
        // The arguments are xNum, xDenom, yNum, yDenom.
        case GdiOp::ScaleWindowExt: return U_WMRSCALEWINDOWEXT_set(P16(c[1], c[3]), P16(c[0], c[2]));
        case GdiOp::ScaleViewportExt: return U_WMRSCALEVIEWPORTEXT_set(P16(c[1], c[3]), P16(c[0], c[2]));
        case GdiOp::IntersectClipRect: return U_WMRINTERSECTCLIPRECT_set(R16(c[0], c[1], c[2], c[3]));
        case GdiOp::ExcludeClipRect: return U_WMREXCLUDECLIPRECT_set(R16(c[0], c[1], c[2], c[3]));
        case GdiOp::OffsetClipRgn: return U_WMROFFSETCLIPRGN_set(p16);
        case GdiOp::MoveTo: return U_WMRMOVETO_set(p16);
        default: return nullptr;  // no brush origin or arc direction records
        }
    }
    if (m_mode != Mode::Emf)
        return nullptr;
    switch (c.op) {
    case GdiOp::SetBkColor: return U_EMRSETBKCOLOR_set(CR(colour));
    case GdiOp::SetTextColor: return U_EMRSETTEXTCOLOR_set(CR(colour));
    case GdiOp::SetBkMode: return U_EMRSETBKMODE_set(n);
    case GdiOp::SetTextAlign: return U_EMRSETTEXTALIGN_set(UINT(c[0]));
    case GdiOp::SetROP2: return U_EMRSETROP2_set(n);
    case GdiOp::SetPolyFillMode: return U_EMRSETPOLYFILLMODE_set(n);
    case GdiOp::SetStretchBltMode: return U_EMRSETSTRETCHBLTMODE_set(n);
    case GdiOp::SetBrushOrg: return U_EMRSETBRUSHORGEX_set(pl);
    case GdiOp::SetArcDirection: return U_EMRSETARCDIRECTION_set(n);
    case GdiOp::SetMapMode: return U_EMRSETMAPMODE_set(n);
    case GdiOp::SetWindowOrg: return U_EMRSETWINDOWORGEX_set(pl);
    case GdiOp::SetViewportOrg: return U_EMRSETVIEWPORTORGEX_set(pl);
    case GdiOp::SetWindowExt: return U_EMRSETWINDOWEXTEX_set(size);
    case GdiOp::SetViewportExt: return U_EMRSETVIEWPORTEXTEX_set(size);
    // The enhanced record keeps the order of the arguments, so they pass straight through.
    case GdiOp::ScaleWindowExt: return U_EMRSCALEWINDOWEXTEX_set(c.I(0), c.I(1), c.I(2), c.I(3));
    case GdiOp::ScaleViewportExt: return U_EMRSCALEVIEWPORTEXTEX_set(c.I(0), c.I(1), c.I(2), c.I(3));
    case GdiOp::IntersectClipRect: return U_EMRINTERSECTCLIPRECT_set(RL(c[0], c[1], c[2], c[3]));
    case GdiOp::ExcludeClipRect: return U_EMREXCLUDECLIPRECT_set(RL(c[0], c[1], c[2], c[3]));
    case GdiOp::OffsetClipRgn: return U_EMROFFSETCLIPRGN_set(pl);
    case GdiOp::MoveTo: return U_EMRMOVETOEX_set(pl);
    default: return nullptr;
    }
}

// ---- the calls ------------------------------------------------------------------

// Each call writes its record (when one is being recorded) and keeps the
// DC's state as a plain DC would; shapes, fills, blits and text change no
// state and are only written.
GdiResult CMetaFileDC::Intercept(const GdiCall& c)
{
    // Both are false when nothing is being recorded. The cases below then emit nothing, but state
    // changes are still applied.
    const bool wmf = m_mode == Mode::Wmf, emf = m_mode == Mode::Emf;
    GdiResult done;
    switch (c.op) {
    case GdiOp::SelectPen:
    case GdiOp::SelectBrush:
    case GdiOp::SelectFont:
        // The object is written anew each time it is selected.
        done = Apply(c);
        // An object that was not created has nothing to describe; the selection has then been
        // passed on without a record.
        if (!Recording() || !c.object || !c.object->IsCreated())
            return done;
        if (c.op == GdiOp::SelectPen) {
            LOGPEN lp{};
            static_cast<CPen*>(c.object)->GetLogPen(&lp);
            // WritePen creates the object in a slot, and Replace selects it and retires the
            // previous pen. Brushes and fonts follow the same two steps.
            Replace(kPen, WritePen(lp));
        } else if (c.op == GdiOp::SelectBrush) {
            Replace(kBrush, WriteBrush(static_cast<CBrush*>(c.object)));
        } else {
            LOGFONT lf{};
            static_cast<CFont*>(c.object)->GetLogFont(&lf);
            Replace(kFont, WriteFont(lf));
        }
        return done;
    case GdiOp::SelectBitmap:
        return done;  // a metafile DC has no bitmap
    case GdiOp::SelectRegion:
        done.value = SelectClipRgn(c.region);
        return done;
    case GdiOp::SelectStockObject: {
        // The stock object goes through SelectObject according to its real class, so it is written
        // into the metafile like any other object.
        CGdiObject* stock = GetStockGdiObject(c.I(0));
        if (auto* pen = dynamic_cast<CPen*>(stock))
            done.object = SelectObject(pen);
        else if (auto* brush = dynamic_cast<CBrush*>(stock))
            done.object = SelectObject(brush);
        else if (auto* font = dynamic_cast<CFont*>(stock))
            done.object = SelectObject(font);
        else
            return Apply(c);
        return done;
    }

    // ---- attributes and mapping ----
    case GdiOp::OffsetWindowOrg:
    case GdiOp::OffsetViewportOrg: {
        // An enhanced metafile has no offset record: the new origin is set.
        const bool window = c.op == GdiOp::OffsetWindowOrg;
        // Applied first, so that the origin read next already includes the offset. From (10, 5) an
        // offset of (3, -2) is written as (3, -2) in a Windows metafile and as the new origin (13,
        // 3) in an enhanced one.
        done = Apply(c);
        CPoint now = window ? GetWindowOrg() : GetViewportOrg();
        if (wmf)
            Emit(window ? U_WMROFFSETWINDOWORG_set(P16(c[0], c[1])) : U_WMROFFSETVIEWPORTORG_set(P16(c[0], c[1])));
        else if (emf)
            Emit(window ? U_EMRSETWINDOWORGEX_set(PL(now.x, now.y)) : U_EMRSETVIEWPORTORGEX_set(PL(now.x, now.y)));
        return done;
    }

    // ---- saved states and clipping ----
    case GdiOp::SaveDC:
        done = Apply(c);
        if (done.value && Recording()) {
            Emit(wmf ? U_WMRSAVEDC_set() : U_EMRSAVEDC_set());
            // The selected slots are remembered with the state, because a later restore brings the
            // old objects back without any select record.
            Saved s;
            std::copy(m_current, m_current + kKinds, s.current);
            std::copy(m_hasCurrent, m_hasCurrent + kKinds, s.has);
            m_saved.push_back(s);
        }
        return done;
    case GdiOp::RestoreDC: {
        // Only levels this recording saved are written as relative restores.
        const int nSavedDC = c.I(0);
        int depth = int(m_saved.size());
        // A negative number counts back from the newest state: with three saved, -1 gives index 2
        // and -2 gives index 1. A positive number gives -1 here and writes no record.
        int target = nSavedDC < 0 ? depth + nSavedDC : -1;
        done = Apply(c);
        if (!done.value)
            return done;
        if (Recording() && target >= 0 && target < depth) {
            int rel = target - depth;
            Emit(wmf ? U_WMRRESTOREDC_set(int16_t(rel)) : U_EMRRESTOREDC_set(rel));
            // This refers into m_saved, so the slots must be copied out before the resize below
            // destroys the entry. The states saved after the target go with it.
            const Saved& s = m_saved[size_t(target)];
            std::copy(s.current, s.current + kKinds, m_current);
            std::copy(s.has, s.has + kKinds, m_hasCurrent);
            m_saved.resize(size_t(target));
        }
        done.value = TRUE;
        return done;
    }
    case GdiOp::SelectClipRgn:
        done.value = SelectClipRgn(c.region, RGN_COPY);
        return done;
    case GdiOp::SelectClipRgnMode:
        return WriteClipRegion(c);

    // ---- lines and shapes ----
    case GdiOp::LineTo: {
        // The start point is read before Apply, which moves the current position to the end of the
        // line.
        const POINT line[2] = {GetCurrentPosition(), {c.I(0), c.I(1)}};
        AddDrawnPoints(line, 2, true);
        Emit(wmf ? U_WMRLINETO_set(P16(c[0], c[1])) : emf ? U_EMRLINETO_set(PL(c[0], c[1])) : nullptr);
        return Apply(c);
    }
    case GdiOp::Polyline:
        WritePoly(U_EMR_POLYLINE, c.points, c.I(0));
        return Apply(c);
    case GdiOp::Polygon:
        WritePoly(U_EMR_POLYGON, c.points, c.I(0));
        // The base draws a polygon as a one-part PolyPolygon.
        return Unrecorded([&] { return Apply(c); });
    case GdiOp::PolyBezier:
        WritePoly(U_EMR_POLYBEZIER, c.points, c.I(0));  // Windows metafiles have no Béziers
        return Apply(c);
    case GdiOp::PolyPolyline:
    case GdiOp::PolyPolygon:
        return WritePolyPoly(c);
    case GdiOp::Rectangle:
        WriteRect(U_EMR_RECTANGLE, c.I(0), c.I(1), c.I(2), c.I(3));
        done.value = TRUE;
        return done;
    case GdiOp::Ellipse:
        WriteRect(U_EMR_ELLIPSE, c.I(0), c.I(1), c.I(2), c.I(3));
        done.value = TRUE;
        return done;
    case GdiOp::RoundRect:
        AddDrawnBox(c.I(0), c.I(1), c.I(2), c.I(3), true);
        if (wmf)
            Emit(U_WMRROUNDRECT_set(S16(c[4]), S16(c[5]), R16(c[0], c[1], c[2], c[3])));
        else if (emf)
            Emit(U_EMRROUNDRECT_set(RL(c[0], c[1], c[2], c[3]), U_SIZEL{c.I(4), c.I(5)}));
        done.value = TRUE;
        return done;
    case GdiOp::Arc:
    case GdiOp::Pie:
    case GdiOp::Chord:
        WriteArc(c.op == GdiOp::Arc ? U_EMR_ARC : c.op == GdiOp::Pie ? U_EMR_PIE : U_EMR_CHORD, c.I(0), c.I(1), c.I(2),
                 c.I(3), c.I(4), c.I(5), c.I(6), c.I(7));
        done.value = TRUE;
        return done;

    // ---- rectangles, regions, pixels ----
    case GdiOp::FillRect:
        if (c.rect && c.brush && c.brush->IsCreated())
            WriteBrushBlt(CRect(*c.rect), c.brush, PATCOPY);
        return done;
    case GdiOp::FillSolidRect: {
        if (!c.rect)
            return done;
        const COLORREF clr = COLORREF(c[0]);
        // The filled area itself is written by the blit below, with a brush that need only exist
        // until its record has been made.
        CDC::FillSolidRect(c.rect, clr);  // sets the background colour, recorded
        CBrush brush(clr);
        WriteBrushBlt(CRect(*c.rect), &brush, PATCOPY);
        return done;
    }
    case GdiOp::FrameRect: {
        if (!c.rect || !c.brush)
            return done;
        CRect r(*c.rect);
        r.NormalizeRect();
        if (r.IsRectEmpty())
            return done;
        // The frame is four blits one unit thick. For 0, 0, 10, 5 the strips lie at y 0 to 1 and 4
        // to 5, and at x 0 to 1 and 9 to 10. The corners are filled twice, which changes nothing
        // with PATCOPY.
        WriteBrushBlt(CRect(r.left, r.top, r.right, r.top + 1), c.brush, PATCOPY);
        WriteBrushBlt(CRect(r.left, r.bottom - 1, r.right, r.bottom), c.brush, PATCOPY);
        WriteBrushBlt(CRect(r.left, r.top, r.left + 1, r.bottom), c.brush, PATCOPY);
        WriteBrushBlt(CRect(r.right - 1, r.top, r.right, r.bottom), c.brush, PATCOPY);
        return done;
    }
    case GdiOp::InvertRect:
        if (const RECT* r = c.rect)
            PatBlt(r->left, r->top, r->right - r->left, r->bottom - r->top, DSTINVERT);
        return done;
    case GdiOp::PaintRgn:
        done.value = FillRgn(c.region, nullptr);
        return done;
    case GdiOp::FillRgn:
    case GdiOp::InvertRgn: {
        // A region is written as the blits of its rectangles.
        CRgn* pRgn = c.region;
        const bool invert = c.op == GdiOp::InvertRgn;
        if (!pRgn || !pRgn->IsCreated() || (!invert && !c.brush))
            return done;
        for (const QRect& q : pRgn->GetRegion()) {
            // Regions are kept in device pixels and records in logical units, so each rectangle is
            // mapped back. A region's rectangles do not overlap, so inverting them one by one
            // inverts no pixel twice.
            CRect r(q.left(), q.top(), q.right() + 1, q.bottom() + 1);
            DPtoLP(&r);
            if (invert)
                PatBlt(r.left, r.top, r.Width(), r.Height(), DSTINVERT);
            else
                WriteBrushBlt(r, c.brush, PATCOPY);
        }
        done.value = TRUE;
        return done;
    }
    case GdiOp::SetPixel:
        SetPixelV(c.I(0), c.I(1), COLORREF(c[2]));
        done.value = COLORREF(c[2]) & 0x00FFFFFF;
        return done;
    case GdiOp::SetPixelV: {
        const POINT at{c.I(0), c.I(1)};
        AddDrawnPoints(&at, 1, false);
        Emit(wmf ? U_WMRSETPIXEL_set(CR(COLORREF(c[2])), P16(c[0], c[1]))
                 : emf ? U_EMRSETPIXELV_set(PL(c[0], c[1]), CR(COLORREF(c[2]))) : nullptr);
        done.value = TRUE;
        return done;
    }

    // ---- paths (enhanced metafiles only) ----
    case GdiOp::BeginPath:
    case GdiOp::EndPath:
    case GdiOp::AbortPath:
    case GdiOp::CloseFigure: {
        const GdiOp op = c.op;
        if (emf)
            Emit(op == GdiOp::BeginPath ? U_EMRBEGINPATH_set()
                 : op == GdiOp::EndPath ? U_EMRENDPATH_set()
                 : op == GdiOp::AbortPath ? U_EMRABORTPATH_set()
                                          : U_EMRCLOSEFIGURE_set());
        // Inside the bracket shapes count towards the path's bounds, not
        // the drawing's; an aborted path adds nothing.
        if (op == GdiOp::BeginPath && emf)
            m_bInPath = true;
        else if (op == GdiOp::EndPath || op == GdiOp::AbortPath)
            m_bInPath = false;
        // A new or aborted path discards the bounds gathered before. EndPath keeps them, since the
        // finished path may still be filled or stroked.
        if ((op == GdiOp::BeginPath && emf) || op == GdiOp::AbortPath)
            m_bPathHasDrawn = false;
        return Apply(c);
    }
    // The base class ends a used path through AbortPath and selects a clip
    // path through SelectClipRgn: those inner calls must not record.
    case GdiOp::FillPath:
    case GdiOp::StrokePath:
    case GdiOp::StrokeAndFillPath:
        if (emf) {
            Emit(c.op == GdiOp::FillPath     ? U_EMRFILLPATH_set(kNoBounds)
                 : c.op == GdiOp::StrokePath ? U_EMRSTROKEPATH_set(kNoBounds)
                                             : U_EMRSTROKEANDFILLPATH_set(kNoBounds));
            // Filling stays within the outline, so only the stroking calls add the pen's reach.
            AddPathDrawn(c.op != GdiOp::FillPath);
        }
        return Unrecorded([&] { return Apply(c); });
    case GdiOp::SelectClipPath:
        if (emf)
            Emit(U_EMRSELECTCLIPPATH_set(uint32_t(c[0])));
        // A path used for clipping paints nothing, so its bounds are discarded.
        m_bPathHasDrawn = false;
        return Unrecorded([&] { return Apply(c); });

    // ---- bitmaps ----
    case GdiOp::PatBlt: {
        const int x = c.I(0), y = c.I(1), w = c.I(2), h = c.I(3);
        const DWORD rop = DWORD(c[4]);
        AddDrawnBox(x, y, x + w, y + h, false);
        if (wmf) {
            Emit(U_WMRPATBLT_set(P16(x, y), P16(w, h), rop));
        } else if (emf) {
            // Enhanced metafiles have no record for a pattern blit. A bit blit without a source
            // bitmap takes its place, and its source fields are filled with neutral values.
            U_XFORM identity = xform_set(1, 0, 0, 1, 0, 0);
            Emit(U_EMRBITBLT_set(kNoBounds, PL(x, y), PL(w, h), PL(0, 0), identity, CR(0), DIB_RGB_COLORS, rop,
                                 nullptr, 0, nullptr));
        }
        done.value = TRUE;
        return done;
    }
    case GdiOp::BitBlt:
        // The destination's width and height are passed as the source's too, which makes the
        // stretch one to one.
        done.value = StretchBlt(c.I(0), c.I(1), c.I(2), c.I(3), c.source, c.I(4), c.I(5), c.I(2), c.I(3), DWORD(c[6]));
        return done;
    case GdiOp::StretchBlt:
        return WriteStretchBlt(c);
    case GdiOp::StretchDIBits:
        return WriteStretchDIBits(c);
    case GdiOp::SetDIBitsToDevice: {
        GdiDibInfo di;
        // Only a bitmap delivered whole is accepted: the first scan line must be 0 and the line
        // count must equal the image's height. A band of a larger image returns without a record.
        if (!c.info || !GdiReadDibInfo(c.info, c.cbInfo, UINT(c[8]), di) || c[6] != 0 || int(UINT(c[7])) != di.height)
            return done;
        done.value = StretchDIBits(c.I(0), c.I(1), int(DWORD(c[2])), int(DWORD(c[3])), c.I(4), c.I(5),
                                   int(DWORD(c[2])), int(DWORD(c[3])), c.bits, c.cbBits, c.info, c.cbInfo,
                                   UINT(c[8]), SRCCOPY);
        return done;
    }

    // ---- text ----
    case GdiOp::TextOut:
        done.value = ExtTextOut(c.I(0), c.I(1), 0, nullptr, *c.str, nullptr);
        return done;
    case GdiOp::ExtTextOut:
        return WriteText(c);
    case GdiOp::DrawText:
        return WriteDrawText(c);
    default:
        // Calls with a state record are written and then applied. For the rest StateRecord gives
        // null, Emit ignores it, and the device context simply carries out the call.
        Emit(StateRecord(c));
        return Apply(c);
    }
}
