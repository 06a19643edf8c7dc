/*
 * Keeps a picture as a packed DIB in a reference-counted block that duplicates share. A DIB
 * arrives from memory, a handle, a bitmap, a file, an archive or a recording; once it is accepted,
 * SetDibData swaps it in. Bounds and resolution are then taken from the DIB, except after a
 * recording or a load from an archive, which keep their own. Recording draws into an off-screen
 * bitmap between BeginRecord and EndRecord, which converts the result to a DIB.
 */
#include "Libraries/WindowsObjects/DIBitmap.h"

#include "Libraries/WindowsObjects/BitmapWrite.h"
#include "Libraries/WindowsObjects/DrawRoutines.h"
#include "Libraries/WindowsObjects/GlobalMemory.h"
#include "Libraries/WindowsObjects/PackedDib.h"
#include "Libraries/WindowsObjects/SafeSave.h"
#include "Libraries/WindowsObjects/StdObjects.h"
#include "platform/framework/Archive.h"
#include "platform/framework/MulDiv.h"
#include "platform/gdi/DC.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

IMPLEMENT_SERIAL(CDIBitmap, CGdiFile, 1)

void CDibData::Release()
{
    // The last release destroys the object and, through the destructor, its DIB, so the caller
    // must not use the pointer afterwards.
    if (--m_nRefs <= 0)
        delete this;
}

BITMAPINFOHEADER* CDibData::DetachDib()
{
    BITMAPINFOHEADER* p = m_pDib;
    // Clearing the pointer keeps the destructor from freeing the block that now belongs to the
    // caller.
    m_pDib = nullptr;
    return p;
}

CDibData::~CDibData()
{
    FreeDib(m_pDib);
}

bool IsMetafileDC(const CDC* pDC)
{
    return pDC && pDC->GetDeviceCaps(TECHNOLOGY) == DT_METAFILE;
}

CDIBitmap::CDIBitmap()
{
    TakeGeometryFromDib();
}

CDIBitmap::~CDIBitmap()
{
    SetDibData(nullptr);
}

BITMAPINFOHEADER* CDIBitmap::GetDib() const
{
    return m_pDibData ? m_pDibData->GetDib() : nullptr;
}

void CDIBitmap::SetDibData(CDibData* pData)
{
    // The new reference is taken before the old one is dropped; otherwise setting the data already
    // held could delete it in between.
    if (pData)
        pData->AddRef();
    if (m_pDibData)
        m_pDibData->Release();
    m_pDibData = pData;
}

void CDIBitmap::TakeGeometryFromDib()
{
    const BITMAPINFOHEADER* dib = GetDib();
    if (!dib) {
        // Without a DIB the picture is one inch square at screen resolution, for example 96 by 96
        // at 96 dpi.
        int dpi = GetScreenDpi().cx;
        m_nResolution = dpi;
        m_rcBounds = CRect(0, 0, dpi, dpi);
        return;
    }
    // Pixels per metre become dots per inch: 3780 * 254 / 10000 rounds to 96. A DIB that gives no
    // resolution takes the screen's.
    m_nResolution = dib->biXPelsPerMeter > 0 ? MulDiv(dib->biXPelsPerMeter, 254, 10000) : GetScreenDpi().cx;
    // A negative height marks rows stored top down; the bounds need the magnitude.
    LONG h = dib->biHeight < 0 ? -dib->biHeight : dib->biHeight;
    m_rcBounds = CRect(0, 0, dib->biWidth, h);
}

BOOL CDIBitmap::SetFromPackedDib(BITMAPINFOHEADER* pDib, BOOL bCopy)
{
    if (!pDib)
        return FALSE;
    BITMAPINFOHEADER* dib = nullptr;
    // A copy leaves the caller's block alone, while adoption takes over the block behind the
    // pointer. A failure in either case returns before SetDibData, so the previous picture stays.
    if (bCopy) {
        size_t n = DibBlockSize(pDib);
        dib = DibFromBytes(pDib, n);
    } else {
        HGLOBAL h = DibHandle(pDib);
        if (!h)
            return FALSE;
        dib = AdoptDibBlock(h);
        // The caller's lock is the one the picture keeps.
        if (dib == pDib)
            GlobalUnlock(h);
    }
    if (!dib)
        return FALSE;
    SetDibData(new CDibData(dib));
    TakeGeometryFromDib();
    return TRUE;
}

BOOL CDIBitmap::SetFromBitmap(const CBitmap* pBitmap, int nBitsPerPixel, const CPalette* pPalette)
{
    BITMAPINFOHEADER* dib = DibFromBitmap(pBitmap, nBitsPerPixel, pPalette);
    if (!dib)
        return FALSE;
    // The DIB takes the picture's resolution here, not the other way round: 96 dpi is stored as 96
    // * 10000 / 254, rounded to 3780 pixels per metre.
    dib->biXPelsPerMeter = MulDiv(m_nResolution, 10000, 254);
    dib->biYPelsPerMeter = dib->biXPelsPerMeter;
    m_rcBounds = CRect(0, 0, dib->biWidth, dib->biHeight < 0 ? -dib->biHeight : dib->biHeight);
    SetDibData(new CDibData(dib));
    return TRUE;
}

CDC* CDIBitmap::BeginRecord(const CRect& rcFrame, int nResolution, LPCTSTR, LPCTSTR)
{
    m_nResolution = nResolution;
    // The frame's size is kept but its origin is dropped, so recorded bounds start at (0, 0).
    m_rcBounds = CRect(0, 0, rcFrame.Width(), rcFrame.Height());
    m_pRecordBitmap = std::make_unique<CBitmapWrite>();
    CDC* pDC = m_nRecordDepth == 1 ? m_pRecordBitmap->CreateMonoMemoryDC(m_rcBounds.Width(), m_rcBounds.Height())
                                   : m_pRecordBitmap->CreateMemoryDC(m_rcBounds.Width(), m_rcBounds.Height(), nullptr);
    if (!pDC) {
        m_pRecordBitmap.reset();
        return nullptr;
    }
    // Starts the recording on white, so areas that are not drawn on come out white.
    FillRectWithBrush(pDC, m_rcBounds, GetSolidBrush(RGB(255, 255, 255)));
    return pDC;
}

BOOL CDIBitmap::EndRecord(CDC* pDC)
{
    if (!m_pRecordBitmap)
        return FALSE;
    // The DC goes first, so the bitmap is no longer selected into it when its pixels are read.
    m_pRecordBitmap->ReleaseMemoryDC(pDC);
    BOOL ok = SetFromBitmap(m_pRecordBitmap.get(), m_nRecordDepth, nullptr);
    m_pRecordBitmap.reset();
    return ok;
}

CGdiFile* CDIBitmap::Duplicate() const
{
    auto* p = new CDIBitmap;
    // The duplicate shares the DIB through another reference instead of copying the pixels. A
    // recording in progress is not carried over.
    p->SetDibData(m_pDibData);
    p->m_rcBounds = m_rcBounds;
    p->m_nResolution = m_nResolution;
    p->m_nRecordDepth = m_nRecordDepth;
    return p;
}

BOOL CDIBitmap::AttachHandle(HANDLE hData, BOOL bCopy)
{
    if (!hData)
        return FALSE;
    BITMAPINFOHEADER* dib;
    if (bCopy) {
        size_t n = GlobalSize(hData);
        void* p = GlobalLock(hData);
        if (!p)
            return FALSE;
        // The copy is made while the block is locked; the caller's handle is unlocked again
        // whether or not the bytes form a usable DIB.
        dib = DibFromBytes(p, n);
        GlobalUnlock(hData);
    } else {
        dib = AdoptDibBlock(hData);
    }
    if (!dib)
        return FALSE;
    SetDibData(new CDibData(dib));
    TakeGeometryFromDib();
    return TRUE;
}

HANDLE CDIBitmap::DetachHandle()
{
    if (!m_pDibData)
        return nullptr;
    // A sole owner hands over its own block. If duplicates share the data, the caller gets a copy
    // and they keep theirs. This must come before SetDibData(nullptr), whose release would free a
    // block still attached.
    BITMAPINFOHEADER* dib =
        m_pDibData->GetRefCount() == 1 ? m_pDibData->DetachDib() : CopyDib(m_pDibData->GetDib());
    SetDibData(nullptr);
    if (!dib)
        return nullptr;
    // The handle is looked up from the locked address and then unlocked, so the caller receives it
    // without the picture's lock.
    HGLOBAL h = DibHandle(dib);
    GlobalUnlock(h);
    return h;
}

BOOL CDIBitmap::LoadFromFile(LPCTSTR lpszPath)
{
    if (!lpszPath)
        return FALSE;
    FILE* fp = std::fopen(lpszPath, "rb");
    if (!fp)
        return FALSE;
    BOOL ok = FALSE;
    struct stat st;
    BITMAPFILEHEADER bfh;
    // The order matters: the size is known to cover the file header before that header is
    // subtracted, so the unsigned difference cannot wrap. The limit is checked before anything is
    // allocated.
    if (fstat(fileno(fp), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= off_t(sizeof bfh) &&
        uint64_t(st.st_size) - sizeof bfh <= kMaxDibBytes && std::fread(&bfh, sizeof bfh, 1, fp) == 1 &&
        bfh.bfType == 0x4D42) {
        // The packed DIB follows the file header directly.
        size_t n = size_t(st.st_size) - sizeof bfh;
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
        if (h) {
            void* p = GlobalLock(h);
            // A file with nothing after its header, or one that gives fewer bytes than its size
            // promised, is refused before adoption.
            bool read = n > 0 && std::fread(p, 1, n, fp) == n;
            GlobalUnlock(h);
            BITMAPINFOHEADER* dib = read ? AdoptDibBlock(h) : nullptr;
            if (dib) {
                SetDibData(new CDibData(dib));
                TakeGeometryFromDib();
                ok = TRUE;
            } else {
                // A block that was not adopted still belongs to this function.
                GlobalFree(h);
            }
        }
    }
    std::fclose(fp);
    return ok;
}

BOOL CDIBitmap::SaveToFile(LPCTSTR lpszPath, int nFlag, const void* pOptions)
{
    return WriteBmpFile(lpszPath, nFlag, pOptions);
}

BOOL CDIBitmap::WriteBmpFile(LPCTSTR lpszPath, int, const void*)
{
    const BITMAPINFOHEADER* dib = GetDib();
    if (!dib)
        return FALSE;
    SafeSaveFile file;
    if (!SafeSaveOpen(file, lpszPath))
        return FALSE;
    size_t total = DibTotalSize(dib);
    BITMAPFILEHEADER bfh;
    bfh.bfType = 0x4D42;
    bfh.bfSize = DWORD(total + sizeof bfh);
    bfh.bfReserved1 = 0;
    bfh.bfReserved2 = 0;
    // Pixels follow the two headers and the palette: with 256 colours of 4 bytes that is 14 + 40 +
    // 1024 = 1078.
    bfh.bfOffBits = DWORD(DibPaletteSize(dib) + sizeof bfh + sizeof(BITMAPINFOHEADER));
    SafeSaveWrite(file, &bfh, sizeof bfh);
    SafeSaveWrite(file, dib, total);
    // Success is reported from the commit, after both the header and the DIB have been handed
    // over.
    return SafeSaveCommit(file) ? TRUE : FALSE;
}

void CDIBitmap::Serialize(CArchive& ar)
{
    CGdiFile::Serialize(ar);
    if (ar.IsStoring()) {
        const BITMAPINFOHEADER* dib = GetDib();
        // A count of 0 stands for a picture without a DIB, and loading turns it back into one.
        int count = dib ? int(DibTotalSize(dib)) : 0;
        ar << count;
        if (count)
            ar.Write(dib, UINT(count));
        return;
    }
    CRect bounds = m_rcBounds;
    int resolution = m_nResolution;
    int count;
    ar >> count;
    // A negative count would turn into a huge size in the unsigned conversions below.
    if (count < 0)
        ar.ThrowException(CArchiveException::genericException);
    if (count == 0) {
        SetDibData(nullptr);
        return;
    }
    // The archive must hold that many bytes before memory is set aside for them.
    ar.EnsureAvailable(ULONGLONG(count));
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size_t(count));
    if (!h)
        AfxThrowMemoryException();
    try {
        ar.Read(GlobalLock(h), UINT(count));
        GlobalUnlock(h);
    } catch (...) {
        // Until adoption succeeds no object owns the block, so it is freed here before the
        // exception travels on, and again below if the bytes are refused.
        GlobalFree(h);
        throw;
    }
    BITMAPINFOHEADER* dib = AdoptDibBlock(h);
    if (!dib) {
        GlobalFree(h);
        ar.ThrowException(CArchiveException::genericException);
    }
    SetDibData(new CDibData(dib));
    // The stored bounds and resolution stand, not the DIB's.
    m_rcBounds = bounds;
    m_nResolution = resolution;
}
