// CDC: creation, selected objects, attributes, mapping, saved states, clip.
#include "platform/gdi/DC.h"

#include "platform/framework/MulDiv.h"
#include "platform/gdi/DCDevice.h"

#include <algorithm>

CDC::CDC()
{
    ResetState();
}

CDC::~CDC() = default;

// Puts the DC back to its just-constructed drawing state; the constructor and DeleteDC both rely
// on it. The creation flags, the device and the pixels-per-inch values are not touched here.
void CDC::ResetState()
{
    // The defaults must go in first, since this assignment also wipes the object pointers that the
    // next lines fill. The bitmap stays null: there is no stock bitmap to stand in for it.
    m_s = State();
    m_s.pPen = static_cast<CPen*>(GetStockGdiObject(BLACK_PEN));
    // Each selected object is held twice: the raw pointer is what the next SelectObject returns,
    // and the shared data keeps the attributes alive independently of the object.
    m_s.pen = m_s.pPen->GetData();
    m_s.pBrush = static_cast<CBrush*>(GetStockGdiObject(WHITE_BRUSH));
    m_s.brush = m_s.pBrush->GetData();
    m_s.pFont = static_cast<CFont*>(GetStockGdiObject(SYSTEM_FONT));
    m_s.font = m_s.pFont->GetData();
    m_s.pPalette = static_cast<CPalette*>(GetStockGdiObject(DEFAULT_PALETTE));
    m_s.palette = m_s.pPalette->GetData();
    m_saved.clear();
    m_path.clear();
    m_pathState = PathState::None;
    m_bFigureOpen = false;
}

// Marks the DC as created but leaves m_bMemory false, so a DC that got its device this way refuses
// bitmap selection.
void CDC::AttachDevice(std::unique_ptr<CDCDevice> pDevice)
{
    m_pDevice = std::move(pDevice);
    m_bCreated = true;
}

BOOL CDC::CreateCompatibleDC(CDC* pDC)
{
    // A DC that already has a device or is already a memory DC must go through DeleteDC first.
    if (m_bCreated)
        return FALSE;
    m_bCreated = true;
    m_bMemory = true;
    // pDC lends nothing but its resolution. No device exists yet, so DeviceBounds stays empty and
    // the clip has no pixels until a bitmap is selected.
    if (pDC) {
        m_nLogPixelsX = pDC->m_nLogPixelsX;
        m_nLogPixelsY = pDC->m_nLogPixelsY;
    }
    return TRUE;
}

BOOL CDC::DeleteDC()
{
    if (!m_bCreated)
        return FALSE;
    m_pDevice.reset();
    m_bCreated = false;
    m_bMemory = false;
    // Saved levels and any path in progress go too, so earlier SaveDC results are no longer valid.
    // The resolution survives for a later CreateCompatibleDC.
    ResetState();
    return TRUE;
}

// Zero or negative values leave that axis unchanged, which keeps the divisors in GetDeviceCaps
// positive. The mapping receives these values in SetMapMode, so a mode set earlier is not updated
// from here.
void CDC::SetLogPixels(int nX, int nY)
{
    if (nX > 0)
        m_nLogPixelsX = nX;
    if (nY > 0)
        m_nLogPixelsY = nY;
}

BOOL CDC::IsPrinting() const
{
    return m_pDevice && m_pDevice->IsPrinter();
}

int CDC::GetDeviceCaps(int nIndex) const
{
    QRect b = DeviceBounds();
    // Without a device the surface counts as 1 x 1 pixel rather than as the empty bounds.
    int w = m_pDevice ? b.width() : 1, h = m_pDevice ? b.height() : 1;
    switch (nIndex) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return IsPrinting() ? DT_RASPRINTER : DT_RASDISPLAY;
    // Converts pixels to millimetres, with 25.4 mm per inch scaled by ten to stay in integers: 960
    // pixels at 96 per inch give 960 * 254 / 960 = 254 mm.
    case HORZSIZE: return MulDiv(w, 254, m_nLogPixelsX * 10);
    case VERTSIZE: return MulDiv(h, 254, m_nLogPixelsY * 10);
    case HORZRES: return w;
    case VERTRES: return h;
    // One bit is reported just for a memory DC holding a monochrome bitmap; every other case
    // counts as 32-bit.
    case BITSPIXEL: return (m_bMemory && m_s.pBitmap && m_s.pBitmap->IsMonochrome()) ? 1 : 32;
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS: return -1;
    case NUMFONTS: return 0;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT |
               RC_STRETCHDIB;
    case ASPECTX:
    case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case LOGPIXELSX: return m_nLogPixelsX;
    case LOGPIXELSY: return m_nLogPixelsY;
    case SIZEPALETTE:
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
    case PHYSICALWIDTH: return IsPrinting() ? w : 0;
    case PHYSICALHEIGHT: return IsPrinting() ? h : 0;
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY: return 0;
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Objects

CPen* CDC::SelectObject(CPen* pPen)
{
    // A null or uncreated pen is refused before anything changes, so a null result means the old
    // pen is still selected. The brush, font and palette versions follow the same rule.
    if (!pPen || !pPen->IsCreated())
        return nullptr;
    CPen* old = m_s.pPen;
    m_s.pPen = pPen;
    m_s.pen = pPen->GetData();
    return old;
}

CBrush* CDC::SelectObject(CBrush* pBrush)
{
    if (!pBrush || !pBrush->IsCreated())
        return nullptr;
    CBrush* old = m_s.pBrush;
    m_s.pBrush = pBrush;
    m_s.brush = pBrush->GetData();
    return old;
}

CFont* CDC::SelectObject(CFont* pFont)
{
    if (!pFont || !pFont->IsCreated())
        return nullptr;
    CFont* old = m_s.pFont;
    m_s.pFont = pFont;
    m_s.font = pFont->GetData();
    return old;
}

// Besides recording the bitmap, this replaces the device, so later drawing lands in the new image.
// A null return is ambiguous: it means failure, but also success when no bitmap was selected
// before.
CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    if (!m_bMemory || !pBitmap || !pBitmap->IsCreated())
        return nullptr;
    CBitmap* old = m_s.pBitmap;
    m_s.pBitmap = pBitmap;
    const auto& data = pBitmap->GetData();
    // The device gets the raw image pointer together with a shared reference to the data that
    // contains the image.
    m_pDevice = std::make_unique<CImageDevice>(std::shared_ptr<void>(data), &data->image);
    // A new surface starts unclipped.
    m_s.hasClip = false;
    m_s.clip = QRegion();
    return old;
}

int CDC::SelectObject(CRgn* pRgn)
{
    return SelectClipRgn(pRgn);
}

// Dispatches on the object's type so that the matching typed overload runs, including one
// overridden in a derived DC. Stock objects of other types give null and change nothing.
CGdiObject* CDC::SelectStockObject(int nIndex)
{
    CGdiObject* obj = GetStockGdiObject(nIndex);
    if (!obj)
        return nullptr;
    switch (obj->GetObjectType()) {
    case OBJ_PEN: return SelectObject(static_cast<CPen*>(obj));
    case OBJ_BRUSH: return SelectObject(static_cast<CBrush*>(obj));
    case OBJ_FONT: return SelectObject(static_cast<CFont*>(obj));
    case OBJ_PAL: return SelectPalette(static_cast<CPalette*>(obj), FALSE);
    default: return nullptr;
    }
}

// The background flag is ignored. The palette matters to ResolveColor, which looks up
// palette-index colours in the data stored here.
CPalette* CDC::SelectPalette(CPalette* pPalette, BOOL)
{
    if (!pPalette || !pPalette->IsCreated())
        return nullptr;
    CPalette* old = m_s.pPalette;
    m_s.pPalette = pPalette;
    m_s.palette = pPalette->GetData();
    return old;
}

UINT CDC::RealizePalette()
{
    return 0;  // true-colour surfaces: nothing to map
}

// ---------------------------------------------------------------------------
// Attributes

COLORREF CDC::SetBkColor(COLORREF crColor)
{
    COLORREF old = m_s.bkColor;
    m_s.bkColor = crColor;
    return old;
}

int CDC::SetBkMode(int nBkMode)
{
    // Both valid modes are nonzero, so a return of 0 clearly signals a rejected value. The other
    // mode setters that check their argument use the same convention.
    if (nBkMode != TRANSPARENT && nBkMode != OPAQUE)
        return 0;
    int old = m_s.bkMode;
    m_s.bkMode = nBkMode;
    return old;
}

COLORREF CDC::SetTextColor(COLORREF crColor)
{
    COLORREF old = m_s.textColor;
    m_s.textColor = crColor;
    return old;
}

UINT CDC::SetTextAlign(UINT nFlags)
{
    UINT old = m_s.textAlign;
    m_s.textAlign = nFlags;
    return old;
}

int CDC::SetROP2(int nDrawMode)
{
    // The raster operations are consecutive numbers from R2_BLACK to R2_WHITE, so a range check
    // covers them all.
    if (nDrawMode < R2_BLACK || nDrawMode > R2_WHITE)
        return 0;
    int old = m_s.rop2;
    m_s.rop2 = nDrawMode;
    return old;
}

int CDC::SetPolyFillMode(int nPolyFillMode)
{
    if (nPolyFillMode != ALTERNATE && nPolyFillMode != WINDING)
        return 0;
    int old = m_s.polyFillMode;
    m_s.polyFillMode = nPolyFillMode;
    return old;
}

int CDC::SetStretchBltMode(int nStretchMode)
{
    if (nStretchMode < BLACKONWHITE || nStretchMode > HALFTONE)
        return 0;
    int old = m_s.stretchMode;
    m_s.stretchMode = nStretchMode;
    return old;
}

CPoint CDC::SetBrushOrg(int x, int y)
{
    CPoint old = m_s.brushOrg;
    m_s.brushOrg = CPoint(x, y);
    return old;
}

int CDC::SetArcDirection(int nArcDirection)
{
    if (nArcDirection != AD_COUNTERCLOCKWISE && nArcDirection != AD_CLOCKWISE)
        return 0;
    int old = m_s.arcDirection;
    m_s.arcDirection = nArcDirection;
    return old;
}

// ---------------------------------------------------------------------------
// Mapping

int CDC::SetMapMode(int nMapMode)
{
    // The resolution is passed along because physical-unit modes need it to size a logical unit.
    return m_s.map.SetMapMode(nMapMode, m_nLogPixelsX, m_nLogPixelsY);
}

CPoint CDC::SetWindowOrg(int x, int y) { return m_s.map.SetWindowOrg(x, y); }
CPoint CDC::OffsetWindowOrg(int nWidth, int nHeight) { return m_s.map.OffsetWindowOrg(nWidth, nHeight); }
CPoint CDC::SetViewportOrg(int x, int y) { return m_s.map.SetViewportOrg(x, y); }
CPoint CDC::OffsetViewportOrg(int nWidth, int nHeight) { return m_s.map.OffsetViewportOrg(nWidth, nHeight); }

CSize CDC::SetWindowExt(int cx, int cy)
{
    CSize old;
    // The map reports success separately from the old extent; a refused change comes back as a
    // zero size. The other extent setters below work the same way.
    return m_s.map.SetWindowExt(cx, cy, &old) ? old : CSize(0, 0);
}

CSize CDC::SetViewportExt(int cx, int cy)
{
    CSize old;
    return m_s.map.SetViewportExt(cx, cy, &old) ? old : CSize(0, 0);
}

CSize CDC::ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom)
{
    CSize old;
    return m_s.map.ScaleWindowExt(xNum, xDenom, yNum, yDenom, &old) ? old : CSize(0, 0);
}

CSize CDC::ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom)
{
    CSize old;
    return m_s.map.ScaleViewportExt(xNum, xDenom, yNum, yDenom, &old) ? old : CSize(0, 0);
}

void CDC::LPtoDP(LPPOINT lpPoints, int nCount) const
{
    if (!lpPoints)
        return;
    for (int i = 0; i < nCount; ++i)
        lpPoints[i] = m_s.map.LPtoDP(lpPoints[i]);
}

void CDC::LPtoDP(LPRECT lpRect) const
{
    if (!lpRect)
        return;
    // Treats the rectangle as two consecutive points, (left, top) and (right, bottom), which
    // relies on the field order of RECT. The corners are not reordered, so a mapping that flips an
    // axis can leave top greater than bottom.
    LPtoDP(reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CDC::LPtoDP(LPSIZE lpSize) const
{
    if (lpSize)
        *lpSize = m_s.map.LPtoDP(*lpSize);
}

void CDC::DPtoLP(LPPOINT lpPoints, int nCount) const
{
    if (!lpPoints)
        return;
    for (int i = 0; i < nCount; ++i)
        lpPoints[i] = m_s.map.DPtoLP(lpPoints[i]);
}

void CDC::DPtoLP(LPRECT lpRect) const
{
    if (!lpRect)
        return;
    DPtoLP(reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CDC::DPtoLP(LPSIZE lpSize) const
{
    if (lpSize)
        *lpSize = m_s.map.DPtoLP(*lpSize);
}

// ---------------------------------------------------------------------------
// Saved states

int CDC::SaveDC()
{
    // Copies the whole State, including mapping, clip and current position; object data is shared,
    // not duplicated. The path lives outside State and is not saved. The returned level is the new
    // stack size, so the first save gives 1.
    m_saved.push_back(m_s);
    return int(m_saved.size());
}

BOOL CDC::RestoreDC(int nSavedDC)
{
    int n = int(m_saved.size());
    // A negative level counts back from the top: with three saves, -1 gives 3 + 1 - 1 = 3 and -3
    // gives 1, while -4 gives 0 and is rejected below.
    int level = nSavedDC < 0 ? n + 1 + nSavedDC : nSavedDC;
    if (nSavedDC == 0 || level < 1 || level > n)
        return FALSE;
    // The state must be copied out before the resize destroys it. Restoring level 2 of 3 leaves
    // one save, so the restored level and those above it cannot be restored again.
    m_s = m_saved[size_t(level - 1)];
    m_saved.resize(size_t(level - 1));
    // A memory DC's surface follows the restored bitmap.
    if (m_bMemory && m_s.pBitmap && m_s.pBitmap->IsCreated()) {
        const auto& data = m_s.pBitmap->GetData();
        m_pDevice = std::make_unique<CImageDevice>(std::shared_ptr<void>(data), &data->image);
    }
    return TRUE;
}

// ---------------------------------------------------------------------------
// Clip

QRect CDC::DeviceBounds() const
{
    return m_pDevice ? m_pDevice->Bounds() : QRect();
}

// The stored clip may reach beyond the surface, so it is cut to the device bounds on each query.
// With no device the result is empty, whatever clip is set.
QRegion CDC::GetDeviceClip() const
{
    QRegion all(DeviceBounds());
    return m_s.hasClip ? m_s.clip.intersected(all) : all;
}

int CDC::ClipResult() const
{
    return CRgn::RegionType(GetDeviceClip());
}

QRect CDC::LogicalToDeviceRect(int x1, int y1, int x2, int y2) const
{
    CPoint a = m_s.map.LPtoDP(CPoint(x1, y1)), b = m_s.map.LPtoDP(CPoint(x2, y2));
    // Sorting the mapped corners makes the result independent of argument order and of axes that
    // the mapping flips.
    int l = std::min(a.x, b.x), r = std::max(a.x, b.x), t = std::min(a.y, b.y), btm = std::max(a.y, b.y);
    if (l >= r || t >= btm)
        return QRect();
    // QRect's corner constructor takes inclusive corners, hence the -1: device edges 10 and 20
    // cover pixels 10 to 19, a width of 10. Rectangles with no area have already returned as an
    // empty QRect.
    return QRect(QPoint(l, t), QPoint(r - 1, btm - 1));
}

int CDC::SelectClipRgn(CRgn* pRgn)
{
    if (!pRgn) {
        // Removing the clip is different from setting an empty one: hasClip false opens the whole
        // device, while an empty region with hasClip true blocks everything.
        m_s.hasClip = false;
        m_s.clip = QRegion();
        return SIMPLEREGION;
    }
    return SelectClipRgn(pRgn, RGN_COPY);
}

int CDC::SelectClipRgn(CRgn* pRgn, int nMode)
{
    if (nMode == RGN_COPY) {
        if (!pRgn) {
            m_s.hasClip = false;
            m_s.clip = QRegion();
            return ClipResult();
        }
        if (!pRgn->IsCreated())
            return ERROR;
        m_s.hasClip = true;
        m_s.clip = pRgn->GetRegion();
        return ClipResult();
    }
    if (!pRgn || !pRgn->IsCreated())
        return ERROR;
    // With no clip set, combining starts from the whole device, so RGN_DIFF cuts a hole in the
    // surface instead of subtracting from nothing.
    QRegion cur = m_s.hasClip ? m_s.clip : QRegion(DeviceBounds());
    const QRegion& r = pRgn->GetRegion();
    switch (nMode) {
    case RGN_AND: cur = cur.intersected(r); break;
    case RGN_OR: cur = cur.united(r); break;
    case RGN_XOR: cur = cur.xored(r); break;
    case RGN_DIFF: cur = cur.subtracted(r); break;
    // The work is done on a local copy, so an unknown mode leaves the current clip as it was.
    default: return ERROR;
    }
    m_s.hasClip = true;
    m_s.clip = cur;
    return ClipResult();
}

int CDC::IntersectClipRect(int x1, int y1, int x2, int y2)
{
    QRect r = LogicalToDeviceRect(x1, y1, x2, y2);
    QRegion cur = m_s.hasClip ? m_s.clip : QRegion(DeviceBounds());
    // An empty rectangle leaves an empty clip here, whereas in ExcludeClipRect it removes nothing.
    m_s.clip = cur.intersected(r);
    m_s.hasClip = true;
    return ClipResult();
}

int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2)
{
    QRect r = LogicalToDeviceRect(x1, y1, x2, y2);
    QRegion cur = m_s.hasClip ? m_s.clip : QRegion(DeviceBounds());
    m_s.clip = cur.subtracted(r);
    m_s.hasClip = true;
    return ClipResult();
}

int CDC::OffsetClipRgn(int x, int y)
{
    // Without a clip there is nothing to move, and the result just describes the device area.
    if (m_s.hasClip) {
        // Logical offsets scale to device units.
        CSize d = m_s.map.LPtoDP(CSize(x, y));
        // Just the sign of the ratio matters, and it is negative when the two extents differ in
        // sign. Dividing as double keeps it for small ratios: -1 over 2 is -0.5, but integer
        // division would give 0.
        if (m_s.map.GetViewportExt().cx / double(m_s.map.GetWindowExt().cx) < 0)
            d.cx = -d.cx;
        if (m_s.map.GetViewportExt().cy / double(m_s.map.GetWindowExt().cy) < 0)
            d.cy = -d.cy;
        m_s.clip.translate(d.cx, d.cy);
    }
    return ClipResult();
}

int CDC::GetClipBox(LPRECT lpRect) const
{
    if (!lpRect)
        return ERROR;
    QRegion clip = GetDeviceClip();
    if (clip.isEmpty()) {
        *lpRect = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    QRect b = clip.boundingRect();
    // QRect's right and bottom name the last pixel, so one is added to get exclusive edges before
    // mapping: a clip over columns 0 to 99 yields 0 and 100.
    CPoint pts[2] = {CPoint(b.left(), b.top()), CPoint(b.right() + 1, b.bottom() + 1)};
    DPtoLP(pts, 2);
    CRect r(pts[0], pts[1]);
    // A mapping with a flipped axis swaps the edges, so they are put back in order.
    r.NormalizeRect();
    *lpRect = r;
    return CRgn::RegionType(clip);
}

int CDC::GetClipRgn(CRgn* pRgn) const
{
    if (!pRgn)
        return -1;
    if (!m_s.hasClip)
        return 0;
    // Hands out the clip as stored, not cut to the device bounds as GetDeviceClip would. When
    // there is no clip, pRgn is left untouched.
    pRgn->CreateFromRegion(m_s.clip);
    return 1;
}

BOOL CDC::PtVisible(int x, int y) const
{
    CPoint p = m_s.map.LPtoDP(CPoint(x, y));
    return GetDeviceClip().contains(QPoint(p.x, p.y));
}

BOOL CDC::RectVisible(LPCRECT lpRect) const
{
    if (!lpRect)
        return FALSE;
    QRect r = LogicalToDeviceRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    // Tests against the region itself, so a rectangle lying in a hole of the clip is not visible
    // even if the clip's bounding box covers it.
    return !r.isEmpty() && GetDeviceClip().intersects(r);
}

uint32_t CDC::ResolveColor(COLORREF c) const
{
    // A high byte of 1 marks a palette index held in the low 16 bits: 0x01000003 picks entry 3. An
    // index past the end, or a missing palette, resolves to black.
    if ((c >> 24) == 0x01) {
        UINT i = c & 0xFFFF;
        if (m_s.palette && i < m_s.palette->size()) {
            const PALETTEENTRY& e = (*m_s.palette)[i];
            return uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue;
        }
        return 0;
    }
    // COLORREF keeps red in its lowest byte, while the result has red above green above blue, so
    // 0x000000FF becomes 0xFF0000. The top byte is dropped.
    return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}
