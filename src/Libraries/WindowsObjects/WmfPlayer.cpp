// Playing a Windows metafile into a device context: each record becomes the
// DC call it stands for, in the DC's own mapping (the records set window and
// viewport themselves). Record layouts are read with libUEMF; every record
// is first checked against the metafile's bytes and copied into a buffer
// with slack, and every count inside a record is checked against the
// record's own size before anything is read.
#include "Libraries/WindowsObjects/MetafileHandles.h"
#include "Libraries/WindowsObjects/MetafileSupport.h"

#include "platform/gdi/DC.h"

#include <uwmf.h>

#include <cstring>
#include <memory>

namespace {

// A region as the records give it: rectangles in logical units, turned
// into device pixels with the mapping in force when it is used.
class CWmfRegion : public CGdiObject {
public:
    // The object is just its list of rectangles with no system handle behind it, so it counts as
    // created from the start and deleting it has nothing to free.
    bool IsCreated() const override { return true; }
    int GetObjectType() const override { return OBJ_REGION; }
    BOOL DeleteObject() override { return TRUE; }
    const void* GetSafeHandle() const override { return this; }
    std::vector<CRect> rects;
};

// A slot taken by an object the player does not draw with (palettes,
// refused objects), so that later indices still line up.
class CWmfPlaceholder : public CGdiObject {
public:
    // The casts to pen, brush, font or region fail on a placeholder, so a record that names its
    // index draws and selects nothing.
    bool IsCreated() const override { return true; }
    int GetObjectType() const override { return 0; }
    BOOL DeleteObject() override { return TRUE; }
    const void* GetSafeHandle() const override { return this; }
};

// A getter that reads a little past the end of a short record finds zeros here, still inside the
// buffer.
constexpr size_t kSlack = 64;     // zeros after each copied record
constexpr size_t kMaxObjects = 65535;

COLORREF Colour(U_COLORREF c)
{
    // Copies the four colour bytes as they lie and clears the top one, which in a COLORREF can
    // carry palette flags: 0x02302010 becomes 0x00302010.
    COLORREF v;
    std::memcpy(&v, &c, 4);
    return v & 0x00FFFFFF;
}

// Plays one metafile. Play walks the records and brackets them with a save and restore of the DC,
// PlayRecord turns one record into DC calls, and m_objects is the table that create records fill
// and later records index. The save depth and the tables belong to a single run, so PlayMetaFile
// makes a new player for each playback.
class CWmfPlayer {
public:
    CWmfPlayer(CDC* pDC, const std::vector<BYTE>& bytes) : m_pDC(pDC), m_bytes(bytes) {}
    bool Play();

private:
    bool PlayRecord(int type, const char* rec, size_t size);
    // Record helpers.
    bool Inside(const char* rec, size_t size, const void* p, uint64_t n) const
    {
        // True when n bytes from p lie within the record. The offset is compared with size first,
        // so the subtraction can't wrap, and n is compared with the room left instead of being
        // added to the offset, so a huge count can't overflow. With n = 0 it checks just that p
        // lies in the record or at its end.
        const char* q = static_cast<const char*>(p);
        return q && q >= rec && uint64_t(q - rec) <= size && n <= size - size_t(q - rec);
    }
    void AddObject(std::unique_ptr<CGdiObject> obj);
    CGdiObject* Object(unsigned index) const
    {
        // An index past the table and an emptied slot both give null, which the callers'
        // dynamic_casts pass on as null.
        return index < m_objects.size() ? m_objects[index].get() : nullptr;
    }
    bool DeviceRegion(unsigned index, CRgn& rgn) const;
    void DrawDib(const U_POINT16& dst, const U_POINT16& cDst, const U_POINT16& src, const U_POINT16& cSrc,
                 const char* dib, const char* rec, size_t size, DWORD rop);

    CDC* m_pDC;
    // Held by reference, so the bytes must outlive the player.
    const std::vector<BYTE>& m_bytes;
    // A slot's position is the index that records use, so deleting empties the slot and does not
    // erase it from the vector.
    std::vector<std::unique_ptr<CGdiObject>> m_objects;
    // Deleted objects stay alive until the DC is restored: the DC may still
    // point at them.
    std::vector<std::unique_ptr<CGdiObject>> m_deleted;
    // The level SaveDC returned before the first record; Play restores to it at the end.
    int m_nBaseLevel = 0;
    // Saves made by SAVEDC records and not yet restored; they sit directly above m_nBaseLevel.
    int m_nDepth = 0;
};

void CWmfPlayer::AddObject(std::unique_ptr<CGdiObject> obj)
{
    // A null object still takes a slot. If it were left out, the next object would get its index
    // and later records would pick the wrong ones.
    if (!obj)
        obj = std::make_unique<CWmfPlaceholder>();
    // The lowest free slot is reused, as the metafile's index numbering expects: with 0, 1 and 2
    // in use, deleting 1 gives the next object index 1 and the one after it index 3.
    for (auto& slot : m_objects)
        if (!slot) {
            slot = std::move(obj);
            return;
        }
    // Once the table is full and no slot is free, the new object is dropped.
    if (m_objects.size() < kMaxObjects)
        m_objects.push_back(std::move(obj));
}

bool CWmfPlayer::DeviceRegion(unsigned index, CRgn& rgn) const
{
    // Gives false for an index that holds no region. The conversion happens here and not at
    // creation, because records between the two may change the window or viewport.
    auto* pRegion = dynamic_cast<CWmfRegion*>(Object(index));
    if (!pRegion)
        return false;
    QRegion device;
    for (CRect r : pRegion->rects) {
        m_pDC->LPtoDP(&r);
        // A mapping with a negative extent swaps the edges. They must be put in order before the
        // empty test, which would otherwise drop the rectangle.
        r.NormalizeRect();
        if (!r.IsRectEmpty())
            device += QRect(r.left, r.top, r.Width(), r.Height());
    }
    return rgn.CreateFromRegion(device);
}

void CWmfPlayer::DrawDib(const U_POINT16& dst, const U_POINT16& cDst, const U_POINT16& src, const U_POINT16& cSrc,
                         const char* dib, const char* rec, size_t size, DWORD rop)
{
    // A blit record without a bitmap fills the target with the current brush under the same raster
    // operation.
    if (!dib) {
        m_pDC->PatBlt(dst.x, dst.y, cDst.x, cDst.y, rop);
        return;
    }
    // The subtraction below means something only for a pointer inside the record, so this check
    // comes first.
    if (!Inside(rec, size, dib, 0))
        return;
    size_t avail = size - size_t(dib - rec);
    const BYTE* p = reinterpret_cast<const BYTE*>(dib);
    // cbInfo is where the pixels begin, after the header and colour table: a 40-byte header with
    // two 4-byte colours puts them at byte 48. Zero means the header can't be used, and nothing is
    // drawn.
    size_t cbInfo = MetaDibInfoSize(p, avail);
    if (!cbInfo)
        return;
    m_pDC->StretchDIBits(dst.x, dst.y, cDst.x, cDst.y, src.x, src.y, cSrc.x, cSrc.y, p + cbInfo, avail - cbInfo,
                         reinterpret_cast<const BITMAPINFO*>(p), cbInfo, DIB_RGB_COLORS, rop);
}

bool CWmfPlayer::Play()
{
    const size_t total = m_bytes.size();
    // The header is copied only after this check has accepted the bytes.
    if (!IsValidMetaFileBytes(m_bytes.data(), total))
        return false;
    METAHEADER h;
    std::memcpy(&h, m_bytes.data(), sizeof h);
    // The saved state brackets the whole playback, so that mapping, clipping and selected objects
    // set by the records don't leak to the caller.
    m_nBaseLevel = m_pDC->SaveDC();
    if (!m_nBaseLevel)
        return false;
    std::vector<char> rec;
    bool ok = true;
    // Sizes in the file count 16-bit words, so a header of 9 words puts the first record at byte
    // 18. A record needs at least 6 bytes: four for its size and two for its function number.
    // Running out of bytes without an end record still counts as success.
    for (size_t pos = size_t(h.mtHeaderSize) * 2; total - pos >= 6;) {
        uint32_t words;
        std::memcpy(&words, &m_bytes[pos], 4);
        uint64_t size = uint64_t(words) * 2;
        // The size was doubled in 64 bits, so a large word count can't wrap. A size below 6 must
        // stop the loop, since a zero would keep pos where it is. The result is then false, but
        // what earlier records drew stays.
        if (size < 6 || size > total - pos) {
            ok = false;
            break;
        }
        // The low byte of the function number tells the records apart: 0x020B, set window origin,
        // is matched as 0x0B. The end record has both bytes zero, hence the second test on the
        // next line.
        int type = m_bytes[pos + 4];
        if (type == U_WMR_EOF && m_bytes[pos + 5] == 0)
            break;
        // Refilling the whole buffer with zeros keeps bytes of a longer earlier record out of the
        // slack.
        rec.assign(size_t(size) + kSlack, 0);
        std::memcpy(rec.data(), &m_bytes[pos], size_t(size));
        PlayRecord(type, rec.data(), size_t(size));
        pos += size_t(size);
    }
    // Restoring comes before the tables are cleared, because the DC may still have their pens,
    // brushes or fonts selected. It also drops saves that the records left open.
    m_pDC->RestoreDC(m_nBaseLevel);
    m_objects.clear();
    m_deleted.clear();
    return ok;
}

bool CWmfPlayer::PlayRecord(int type, const char* rec, size_t size)
{
    CDC* dc = m_pDC;
    // Outputs for the record getters, zeroed for each record. What a, b, c and d mean changes from
    // case to case, so check the getter's argument order before reusing them.
    uint16_t mode = 0, extra = 0;
    U_COLORREF colour{};
    U_POINT16 a{}, b{}, c{}, d{};
    U_RECT16 rc{};
    uint32_t rop = 0;
    const char* data = nullptr;
    switch (type) {
    case U_WMR_SETBKCOLOR:
        // A getter returns 0 when it can't read the record. The DC call is then skipped and
        // playback goes on, here and in the cases below.
        if (U_WMRSETBKCOLOR_get(rec, &colour))
            dc->SetBkColor(Colour(colour));
        return true;
    case U_WMR_SETTEXTCOLOR:
        if (U_WMRSETTEXTCOLOR_get(rec, &colour))
            dc->SetTextColor(Colour(colour));
        return true;
    case U_WMR_SETBKMODE:
        if (U_WMRSETBKMODE_get(rec, &mode))
            dc->SetBkMode(mode);
        return true;
    case U_WMR_SETMAPMODE:
        if (U_WMRSETMAPMODE_get(rec, &mode))
            dc->SetMapMode(mode);
        return true;
    case U_WMR_SETROP2:
        if (U_WMRSETROP2_get(rec, &mode))
            dc->SetROP2(mode);
        return true;
    case U_WMR_SETPOLYFILLMODE:
        if (U_WMRSETPOLYFILLMODE_get(rec, &mode))
            dc->SetPolyFillMode(mode);
        return true;
    case U_WMR_SETSTRETCHBLTMODE:
        if (U_WMRSETSTRETCHBLTMODE_get(rec, &mode))
            dc->SetStretchBltMode(mode);
        return true;
    case U_WMR_SETTEXTALIGN:
        if (U_WMRSETTEXTALIGN_get(rec, &mode))
            dc->SetTextAlign(mode);
        return true;
    case U_WMR_SETWINDOWORG:
        if (U_WMRSETWINDOWORG_get(rec, &a))
            dc->SetWindowOrg(a.x, a.y);
        return true;
    case U_WMR_SETWINDOWEXT:
        if (U_WMRSETWINDOWEXT_get(rec, &a))
            dc->SetWindowExt(a.x, a.y);
        return true;
    case U_WMR_SETVIEWPORTORG:
        if (U_WMRSETVIEWPORTORG_get(rec, &a))
            dc->SetViewportOrg(a.x, a.y);
        return true;
    case U_WMR_SETVIEWPORTEXT:
        if (U_WMRSETVIEWPORTEXT_get(rec, &a))
            dc->SetViewportExt(a.x, a.y);
        return true;
    case U_WMR_OFFSETWINDOWORG:
        if (U_WMROFFSETWINDOWORG_get(rec, &a))
            dc->OffsetWindowOrg(a.x, a.y);
        return true;
    case U_WMR_OFFSETVIEWPORTORG:
        if (U_WMROFFSETVIEWPORTORG_get(rec, &a))
            dc->OffsetViewportOrg(a.x, a.y);
        return true;
    case U_WMR_SCALEWINDOWEXT:
        // The DC call takes numerator before denominator for each axis: a = (2, 1) and b = (1, 1)
        // become ScaleWindowExt(1, 2, 1, 1), which halves the horizontal extent.
        if (U_WMRSCALEWINDOWEXT_get(rec, &a, &b))  // denominators, numerators
            dc->ScaleWindowExt(b.x, a.x, b.y, a.y);
        return true;
    case U_WMR_SCALEVIEWPORTEXT:
        if (U_WMRSCALEVIEWPORTEXT_get(rec, &a, &b))
            dc->ScaleViewportExt(b.x, a.x, b.y, a.y);
        return true;
    case U_WMR_MOVETO:
        if (U_WMRMOVETO_get(rec, &a))
            dc->MoveTo(a.x, a.y);
        return true;
    case U_WMR_LINETO:
        if (U_WMRLINETO_get(rec, &a))
            dc->LineTo(a.x, a.y);
        return true;
    case U_WMR_EXCLUDECLIPRECT:
        if (U_WMREXCLUDECLIPRECT_get(rec, &rc))
            dc->ExcludeClipRect(rc.left, rc.top, rc.right, rc.bottom);
        return true;
    case U_WMR_INTERSECTCLIPRECT:
        if (U_WMRINTERSECTCLIPRECT_get(rec, &rc))
            dc->IntersectClipRect(rc.left, rc.top, rc.right, rc.bottom);
        return true;
    case U_WMR_OFFSETCLIPRGN:
        if (U_WMROFFSETCLIPRGN_get(rec, &a))
            dc->OffsetClipRgn(a.x, a.y);
        return true;
    case U_WMR_ARC:
        if (U_WMRARC_get(rec, &a, &b, &rc))
            dc->Arc(rc.left, rc.top, rc.right, rc.bottom, a.x, a.y, b.x, b.y);
        return true;
    case U_WMR_PIE:
        if (U_WMRPIE_get(rec, &a, &b, &rc))
            dc->Pie(rc.left, rc.top, rc.right, rc.bottom, a.x, a.y, b.x, b.y);
        return true;
    case U_WMR_CHORD:
        if (U_WMRCHORD_get(rec, &a, &b, &rc))
            dc->Chord(rc.left, rc.top, rc.right, rc.bottom, a.x, a.y, b.x, b.y);
        return true;
    case U_WMR_ELLIPSE:
        if (U_WMRELLIPSE_get(rec, &rc))
            dc->Ellipse(rc.left, rc.top, rc.right, rc.bottom);
        return true;
    case U_WMR_RECTANGLE:
        if (U_WMRRECTANGLE_get(rec, &rc))
            dc->Rectangle(rc.left, rc.top, rc.right, rc.bottom);
        return true;
    case U_WMR_ROUNDRECT: {
        int16_t w = 0, hgt = 0;
        if (U_WMRROUNDRECT_get(rec, &w, &hgt, &rc))
            dc->RoundRect(rc.left, rc.top, rc.right, rc.bottom, w, hgt);
        return true;
    }
    case U_WMR_PATBLT:
        if (U_WMRPATBLT_get(rec, &a, &b, &rop))
            dc->PatBlt(a.x, a.y, b.x, b.y, rop);
        return true;
    case U_WMR_SETPIXEL:
        if (U_WMRSETPIXEL_get(rec, &colour, &a))
            dc->SetPixelV(a.x, a.y, Colour(colour));
        return true;
    case U_WMR_SAVEDC:
        // A failed save isn't counted, so that m_nDepth keeps matching the DC's levels.
        if (dc->SaveDC())
            ++m_nDepth;
        return true;
    case U_WMR_RESTOREDC: {
        int16_t n = 0;
        if (!U_WMRRESTOREDC_get(rec, &n))
            return true;
        // Only the saves made by these records can be restored.
        int target = n < 0 ? m_nDepth + n : n - 1;
        // Negative n counts back from the newest save, positive n is the number of a save made by
        // the records. With base level 3 and two saves (levels 4 and 5), n = -1 gives target 1 and
        // restores level 5, n = 1 gives target 0 and restores level 4, and n = -3 gives -1 and is
        // ignored. Without the range check a record could undo Play's own save or the caller's.
        if (n != 0 && target >= 0 && target < m_nDepth && dc->RestoreDC(m_nBaseLevel + target + 1))
            m_nDepth = target;
        return true;
    }
    case U_WMR_POLYGON:
    case U_WMR_POLYLINE: {
        uint16_t n = 0;
        int got = type == U_WMR_POLYGON ? U_WMRPOLYGON_get(rec, &n, &data) : U_WMRPOLYLINE_get(rec, &n, &data);
        // A point is two 16-bit numbers, so n points take 4n bytes.
        if (!got || !Inside(rec, size, data, uint64_t(n) * 4))
            return true;
        std::vector<POINT> pts(n);
        for (size_t i = 0; i < n; ++i) {
            int16_t xy[2];
            // Copied with memcpy because the points may not be aligned in the record; the signed
            // type keeps negative coordinates when they widen to POINT.
            std::memcpy(xy, data + i * 4, 4);
            pts[i] = POINT{xy[0], xy[1]};
        }
        if (type == U_WMR_POLYGON)
            dc->Polygon(pts.data(), n);
        else
            dc->Polyline(pts.data(), n);
        return true;
    }
    case U_WMR_POLYPOLYGON: {
        uint16_t nPolys = 0;
        const uint16_t* counts = nullptr;
        // The counts array is checked before it is read, and the points only after the counts have
        // been added up.
        if (!U_WMRPOLYPOLYGON_get(rec, &nPolys, &counts, &data) || !Inside(rec, size, counts, uint64_t(nPolys) * 2))
            return true;
        std::vector<int> polyCounts(nPolys);
        // Kept in 64 bits: 65535 polygons of 65535 points would overflow 32 bits once multiplied
        // by 4.
        uint64_t totalPts = 0;
        for (size_t i = 0; i < nPolys; ++i) {
            uint16_t v;
            std::memcpy(&v, reinterpret_cast<const char*>(counts) + i * 2, 2);
            polyCounts[i] = v;
            totalPts += v;
        }
        // Counts of 3 and 4 need 7 x 4 = 28 bytes of points. Checking before the vector is made
        // also bounds its size by that of the record.
        if (!Inside(rec, size, data, totalPts * 4))
            return true;
        std::vector<POINT> pts(totalPts);
        for (size_t i = 0; i < totalPts; ++i) {
            int16_t xy[2];
            std::memcpy(xy, data + i * 4, 4);
            pts[i] = POINT{xy[0], xy[1]};
        }
        dc->PolyPolygon(pts.data(), polyCounts.data(), nPolys);
        return true;
    }
    case U_WMR_TEXTOUT: {
        // The record reader takes the position from after the string
        // without checking the stored length: check it first.
        int16_t n = 0;
        if (size < 8)
            return true;
        std::memcpy(&n, rec + 6, 2);
        // The string is padded to an even length and followed by four bytes of position: n = 5
        // needs 8 + 6 + 4 = 18 bytes.
        if (n < 0 || 8 + uint64_t(n + (n & 1)) + 4 > size)
            return true;
        // The getter writes n again, so its sign and the string's range are tested once more.
        if (!U_WMRTEXTOUT_get(rec, &a, &n, &data) || n < 0 || !Inside(rec, size, data, uint64_t(n)))
            return true;
        dc->TextOut(a.x, a.y, MetaAnsiToUtf8(data, size_t(n), nullptr, nullptr));
        return true;
    }
    case U_WMR_EXTTEXTOUT: {
        int16_t n = 0;
        const int16_t* dx = nullptr;
        if (!U_WMREXTTEXTOUT_get(rec, &a, &n, &mode, &data, &dx, &rc) || n < 0 ||
            !Inside(rec, size, data, uint64_t(n)))
            return true;
        // Spacing that is missing or runs past the record costs just the spacing; the text is
        // still drawn with the font's own widths.
        if (dx && !Inside(rec, size, dx, uint64_t(n) * 2))
            dx = nullptr;
        std::vector<int16_t> dxCopy;
        if (dx) {
            // The copy gives the conversion properly aligned 16-bit values.
            dxCopy.resize(size_t(n));
            std::memcpy(dxCopy.data(), dx, size_t(n) * 2);
        }
        std::vector<int> widths;
        // dx has one advance per byte of the record's string, while the UTF-8 text can have more
        // bytes than that. ExtTextOut therefore gets the widths the conversion fills in, not dx
        // itself.
        CString text = MetaAnsiToUtf8(data, size_t(n), dx ? dxCopy.data() : nullptr, &widths);
        CRect r(rc.left, rc.top, rc.right, rc.bottom);
        // The record carries a rectangle only with one of these options; without them a null is
        // passed, so that the zeros in rc aren't taken for one.
        bool hasRect = mode & (ETO_OPAQUE | ETO_CLIPPED);
        dc->ExtTextOut(a.x, a.y, mode, hasRect ? &r : nullptr, text, dx ? widths.data() : nullptr);
        return true;
    }
    case U_WMR_STRETCHDIB: {
        uint16_t usage = 0;
        // Colour tables that hold palette indexes are skipped, as the player keeps palettes as
        // placeholders and could not look the colours up.
        if (U_WMRSTRETCHDIB_get(rec, &a, &b, &c, &d, &usage, &rop, &data) && usage == DIB_RGB_COLORS)
            DrawDib(a, b, c, d, data, rec, size, rop);
        return true;
    }
    case U_WMR_DIBSTRETCHBLT:
        if (U_WMRDIBSTRETCHBLT_get(rec, &a, &b, &c, &d, &rop, &data))
            DrawDib(a, b, c, d, data, rec, size, rop);
        return true;
    case U_WMR_DIBBITBLT:
        // b is passed as both target and source size, since this record copies without scaling.
        if (U_WMRDIBBITBLT_get(rec, &a, &b, &c, &rop, &data))
            DrawDib(a, b, c, b, data, rec, size, rop);
        return true;
    case U_WMR_SETDIBTODEV: {
        uint16_t usage = 0, scans = 0, start = 0;
        // Null data fails Inside, so a record without a bitmap draws nothing here, unlike in
        // DrawDib.
        if (!U_WMRSETDIBTODEV_get(rec, &a, &b, &c, &usage, &scans, &start, &data) || usage != DIB_RGB_COLORS ||
            !Inside(rec, size, data, 0))
            return true;
        size_t avail = size - size_t(data - rec);
        const BYTE* p = reinterpret_cast<const BYTE*>(data);
        size_t cbInfo = MetaDibInfoSize(p, avail);
        // The width and height are unsigned 16-bit values held in signed fields: 40000 arrives as
        // -25536, and the cast through uint16_t brings it back. Widening it directly would give a
        // size of over four billion.
        if (cbInfo)
            dc->SetDIBitsToDevice(a.x, a.y, DWORD(uint16_t(b.x)), DWORD(uint16_t(b.y)), c.x, c.y, start, scans,
                                  p + cbInfo, avail - cbInfo, reinterpret_cast<const BITMAPINFO*>(p), cbInfo,
                                  DIB_RGB_COLORS);
        return true;
    }
    case U_WMR_SELECTOBJECT: {
        if (!U_WMRSELECTOBJECT_get(rec, &mode))
            return true;
        // The record holds just an index, so the object's class decides what is selected. An empty
        // slot or a placeholder matches no branch and leaves the current selection as it is.
        // Selecting a region sets the clipping.
        CGdiObject* obj = Object(mode);
        if (auto* pen = dynamic_cast<CPen*>(obj))
            dc->SelectObject(pen);
        else if (auto* brush = dynamic_cast<CBrush*>(obj))
            dc->SelectObject(brush);
        else if (auto* font = dynamic_cast<CFont*>(obj))
            dc->SelectObject(font);
        else if (dynamic_cast<CWmfRegion*>(obj)) {
            CRgn rgn;
            if (DeviceRegion(mode, rgn))
                dc->SelectClipRgn(&rgn);
        }
        return true;
    }
    case U_WMR_SELECTCLIPREGION: {
        CRgn rgn;
        if (U_WMRSELECTCLIPREGION_get(rec, &mode) && DeviceRegion(mode, rgn))
            dc->SelectClipRgn(&rgn);
        return true;
    }
    case U_WMR_FILLREGION: {
        CRgn rgn;
        // The getter gives the region's index first and the brush's second; both must name an
        // object of the right kind or nothing is filled.
        auto* brush = U_WMRFILLREGION_get(rec, &mode, &extra) ? dynamic_cast<CBrush*>(Object(extra)) : nullptr;
        if (brush && DeviceRegion(mode, rgn))
            dc->FillRgn(&rgn, brush);
        return true;
    }
    case U_WMR_PAINTREGION:
    case U_WMR_INVERTREGION: {
        CRgn rgn;
        int got = type == U_WMR_PAINTREGION ? U_WMRPAINTREGION_get(rec, &mode) : U_WMRINVERTREGION_get(rec, &mode);
        if (got && DeviceRegion(mode, rgn)) {
            if (type == U_WMR_PAINTREGION)
                dc->PaintRgn(&rgn);
            else
                dc->InvertRgn(&rgn);
        }
        return true;
    }
    case U_WMR_DELETEOBJECT:
        // Moving the object out leaves a null slot for AddObject to reuse. The last test makes a
        // second delete of the same index do nothing.
        if (U_WMRDELETEOBJECT_get(rec, &mode) && mode < m_objects.size() && m_objects[mode])
            m_deleted.push_back(std::move(m_objects[mode]));
        return true;
    case U_WMR_CREATEPENINDIRECT: {
        U_PEN pen{};
        if (!U_WMRCREATEPENINDIRECT_get(rec, &pen))
            return true;
        auto p = std::make_unique<CPen>();
        // The pen width is the first of the two stored numbers; a LOGPEN has no use for the y
        // part.
        LOGPEN lp{pen.Style, POINT{int16_t(pen.Widthw[0]), 0}, Colour(pen.Color)};
        if (!p->CreatePenIndirect(&lp))
            p.reset();
        AddObject(std::move(p));
        return true;
    }
    case U_WMR_CREATEBRUSHINDIRECT: {
        std::unique_ptr<CBrush> p;
        // The eight bytes are a 2-byte style, a 4-byte colour and a 2-byte hatch, copied out one
        // by one below.
        if (U_WMRCREATEBRUSHINDIRECT_get(rec, &data) && Inside(rec, size, data, 8)) {
            uint16_t style, hatch;
            U_COLORREF col;
            std::memcpy(&style, data, 2);
            std::memcpy(&col, data + 2, 4);
            std::memcpy(&hatch, data + 6, 2);
            LOGBRUSH lb{style, Colour(col), hatch};
            p = std::make_unique<CBrush>();
            // Styles above BS_HATCHED need a bitmap, which this record doesn't carry. Such a brush
            // becomes a placeholder, so its index stays taken.
            if (style > BS_HATCHED || !p->CreateBrushIndirect(&lb))
                p.reset();
        }
        AddObject(std::move(p));
        return true;
    }
    case U_WMR_DIBCREATEPATTERNBRUSH: {
        std::unique_ptr<CBrush> p;
        const char* bm16 = nullptr;
        uint16_t style = 0, usage = 0;
        QImage image;
        // The DIB runs from data to the end of the record, and that length is passed on as its
        // limit. If any test fails, p stays null and AddObject stores a placeholder.
        if (U_WMRDIBCREATEPATTERNBRUSH_get(rec, &style, &usage, &bm16, &data) && data && usage == DIB_RGB_COLORS &&
            Inside(rec, size, data, 0) &&
            MetaDibToImage(reinterpret_cast<const BYTE*>(data), size - size_t(data - rec), image)) {
            CBitmap bmp;
            p = std::make_unique<CBrush>();
            if (!bmp.CreateFromImage(image) || !p->CreatePatternBrush(&bmp))
                p.reset();
        }
        AddObject(std::move(p));
        return true;
    }
    case U_WMR_CREATEPATTERNBRUSH: {
        std::unique_ptr<CBrush> p;
        U_BITMAP16 bm{};
        int patternSize = 0;
        // patternSize is signed and must be positive before it is cast, or a negative one would
        // turn into a huge count. Bitmaps of other depths than 1 and 32 bits, or with more than
        // one plane, end as placeholders.
        if (U_WMRCREATEPATTERNBRUSH_get(rec, &bm, &patternSize, &data) && patternSize > 0 &&
            Inside(rec, size, data, uint64_t(patternSize)) && bm.Width > 0 && bm.Height > 0 &&
            bm.Planes == 1 && (bm.BitsPixel == 1 || bm.BitsPixel == 32)) {
            CBitmap bmp;
            p = std::make_unique<CBrush>();
            if (!bmp.CreateBitmap(bm.Width, bm.Height, 1, bm.BitsPixel, data, size_t(patternSize)) ||
                !p->CreatePatternBrush(&bmp))
                p.reset();
        }
        AddObject(std::move(p));
        return true;
    }
    case U_WMR_CREATEFONTINDIRECT: {
        std::unique_ptr<CFont> p;
        // The fixed part is five 16-bit numbers and eight single bytes, 18 in all; the face name
        // starts right after it.
        if (U_WMRCREATEFONTINDIRECT_get(rec, &data) && Inside(rec, size, data, 18)) {
            int16_t v[5];
            std::memcpy(v, data, 10);
            LOGFONT lf{};
            lf.lfHeight = v[0];
            lf.lfWidth = v[1];
            lf.lfEscapement = v[2];
            lf.lfOrientation = v[3];
            lf.lfWeight = v[4];
            // Fills eight members with one copy, from lfItalic to lfPitchAndFamily. This depends
            // on their being single bytes that follow each other in LOGFONT in the record's order.
            std::memcpy(&lf.lfItalic, data + 10, 8);
            size_t faceRoom = size - size_t(data + 18 - rec);
            size_t n = 0;
            // The name ends at its zero byte, at the end of the record or after LF_FACESIZE - 1
            // bytes, whichever comes first, so a name without a terminator is not read past the
            // record.
            while (n < faceRoom && n < LF_FACESIZE - 1 && data[18 + n])
                ++n;
            CString face = MetaAnsiToUtf8(data + 18, n, nullptr, nullptr);
            // lf starts zeroed and its last byte is not written, so the name stays terminated even
            // when it fills the field.
            std::strncpy(lf.lfFaceName, face.GetString(), LF_FACESIZE - 1);
            p = std::make_unique<CFont>();
            if (!p->CreateFontIndirect(&lf))
                p.reset();
        }
        AddObject(std::move(p));
        return true;
    }
    case U_WMR_CREATEREGION: {
        std::unique_ptr<CWmfRegion> p;
        if (U_WMRCREATEREGION_get(rec, &data) && Inside(rec, size, data, 20)) {
            int16_t scanCount;
            std::memcpy(&scanCount, data + 8, 2);
            p = std::make_unique<CWmfRegion>();
            const char* s = data + 20;
            for (int i = 0; i < scanCount && p; ++i) {
                uint16_t head[3];  // count, top, bottom
                if (!Inside(rec, size, s, 6)) {
                    p.reset();
                    break;
                }
                std::memcpy(head, s, 6);
                // After its 6-byte head a scan has count edges of 2 bytes and a closing 2-byte
                // number, so a count of 4 makes 6 + 8 + 2 = 16 bytes. A scan that runs past the
                // record discards the whole region, and a placeholder takes its slot.
                if (!Inside(rec, size, s + 6, uint64_t(head[0]) * 2 + 2)) {
                    p.reset();
                    break;
                }
                // Edges come in left and right pairs: a count of 4 gives rectangles at k = 0 and k
                // = 2. Writing the test as k + 1 < count copes with a count of 0, where count - 1
                // would wrap, and ignores an odd edge at the end.
                for (unsigned k = 0; k + 1 < head[0]; k += 2) {
                    int16_t lr[2];
                    std::memcpy(lr, s + 6 + k * 2, 4);
                    // top and bottom were read as unsigned with the count, so they are cast back
                    // to keep negative coordinates.
                    p->rects.emplace_back(lr[0], int16_t(head[1]), lr[1], int16_t(head[2]));
                }
                s += 6 + size_t(head[0]) * 2 + 2;
            }
        }
        AddObject(std::move(p));
        return true;
    }
    case U_WMR_CREATEPALETTE:
    case 0xFD:  // CREATEBITMAPINDIRECT
    case 0xFE:  // CREATEBITMAP
        // These records create objects in the metafile's numbering, so they must take a slot
        // although the player doesn't use them.
        AddObject(nullptr);
        return true;
    default:
        return true;  // unknown or undrawn records are skipped
    }
}

}  // namespace

BOOL PlayMetaFile(CDC* pDC, HMETAFILE hMF)
{
    const std::vector<BYTE>* pBytes = GetMetaFileBytes(hMF);
    if (!pDC || !pBytes)
        return FALSE;
    // The player refers to the handle's bytes without copying them, so the metafile must not be
    // deleted while it plays. A FALSE result can also follow a broken record size, in which case
    // part of the picture has already been drawn.
    CWmfPlayer player(pDC, *pBytes);
    return player.Play();
}
