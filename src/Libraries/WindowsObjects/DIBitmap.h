// CDIBitmap: a picture held as a reference-counted packed DIB, with BMP file
// reading and writing, clipboard exchange, recording through a memory DC,
// banded drawing and drawing through an integer affine transform.
#pragma once

#include "Libraries/WindowsObjects/GdiFile.h"

#include <memory>

class CBitmap;
class CBitmapWrite;
class CLtBase;
class CPalette;

// A packed DIB shared by the pictures that hold it. It is made with no
// holder; the last Release frees the DIB and the record itself.
class CDibData {
public:
    explicit CDibData(BITMAPINFOHEADER* pDib) : m_pDib(pDib) {}
    CDibData(const CDibData&) = delete;
    CDibData& operator=(const CDibData&) = delete;

    void AddRef() { ++m_nRefs; }
    void Release();
    int GetRefCount() const { return m_nRefs; }
    BITMAPINFOHEADER* GetDib() const { return m_pDib; }
    // Gives the DIB up without freeing it (the record keeps nothing).
    BITMAPINFOHEADER* DetachDib();

private:
    ~CDibData();

    int m_nRefs = 0;
    BITMAPINFOHEADER* m_pDib;
};

// True for a DC that records a metafile (pictures go out whole there).
bool IsMetafileDC(const CDC* pDC);

class CDIBitmap : public CGdiFile {
    DECLARE_SERIAL(CDIBitmap)
public:
    CDIBitmap();
    ~CDIBitmap() override;
    CDIBitmap(const CDIBitmap&) = delete;
    CDIBitmap& operator=(const CDIBitmap&) = delete;

    BOOL IsValid() const override { return m_pDibData != nullptr; }
    void Draw(CDC* pDC, const CRect& rect) override;
    CDC* BeginRecord(const CRect& rcFrame, int nResolution, LPCTSTR lpszFileName,
                     LPCTSTR lpszDescription) override;
    BOOL EndRecord(CDC* pDC) override;
    CGdiFile* Duplicate() const override;
    // hData: a global-memory block holding a packed DIB. Without bCopy the
    // block becomes the picture's (when it is accepted).
    BOOL AttachHandle(HANDLE hData, BOOL bCopy) override;
    // Windows BMP file.
    BOOL LoadFromFile(LPCTSTR lpszPath) override;
    // The DIB as an unlocked global-memory block; the picture is empty after.
    HANDLE DetachHandle() override;
    BOOL SaveToFile(LPCTSTR lpszPath, int nFlag, const void* pOptions) override;

    virtual void DrawTransformed(CDC* pDC, const CRect& rect, const CLtBase& transform);
    // Writes a Windows BMP file (through a temp file renamed over the path).
    virtual BOOL WriteBmpFile(LPCTSTR lpszPath, int nFlag, const void* pOptions);

    BITMAPINFOHEADER* GetDib() const;
    CDibData* GetDibData() const { return m_pDibData; }
    // Adopts the DIB (or a copy with bCopy); false for null or a DIB that
    // does not hold what its header says, and then nothing changes.
    BOOL SetFromPackedDib(BITMAPINFOHEADER* pDib, BOOL bCopy);
    BOOL SetFromBitmap(const CBitmap* pBitmap, int nBitsPerPixel, const CPalette* pPalette);
    // A new DIB of the picture mapped through the transform's linear part
    // (nearest neighbour); null without data or when it cannot be made.
    CDibData* TransformedCopy(const CLtBase& transform) const;

    // 1: record into a monochrome bitmap; 0: the screen's depth; other
    // values that many bits per pixel.
    void SetRecordDepth(int nDepth) { m_nRecordDepth = nDepth; }
    int GetRecordDepth() const { return m_nRecordDepth; }

    void Serialize(CArchive& ar) override;

private:
    void SetDibData(CDibData* pData);
    // Resolution from the DIB's pixels per metre (else the screen's) and
    // bounds from its size.
    void TakeGeometryFromDib();
    void DrawBanded(CDC* pDC, const CRect& rect, const BITMAPINFOHEADER* pDib);

    CDibData* m_pDibData = nullptr;
    std::unique_ptr<CBitmapWrite> m_pRecordBitmap;
    int m_nRecordDepth = 0;
};
