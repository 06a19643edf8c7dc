// CMetafile: a Windows metafile (WMF) picture. Read from plain or placeable
// files, written with or without the 22-byte placeable header, exchanged
// with the clipboard as a METAFILEPICT block, recorded through a
// CMetaFileDC and played scaled into a destination rectangle.
#pragma once

#include "Libraries/WindowsObjects/GdiFile.h"
#include "Libraries/WindowsObjects/MetafileHandles.h"

#include <array>
#include <cstdio>
#include <memory>

class CMetaFileDC;

// The placeable header that may precede a metafile in a file.
constexpr DWORD kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kPlaceableHeaderSize = 22;
// The 22 header bytes for the bounds and units per inch, the checksum the
// XOR of the first ten 16-bit words.
std::array<BYTE, kPlaceableHeaderSize> MakePlaceableHeader(const CRect& rcBounds, int nUnitsPerInch);

class CMetafile : public CGdiFile {
    DECLARE_SERIAL(CMetafile)
public:
    CMetafile();
    ~CMetafile() override;

    BOOL IsValid() const override { return m_hMetafile != nullptr; }
    void Draw(CDC* pDC, const CRect& rect) override;
    CDC* BeginRecord(const CRect& rcFrame, int nResolution, LPCTSTR lpszFileName,
                     LPCTSTR lpszDescription) override;
    BOOL EndRecord(CDC* pDC) override;
    CGdiFile* Duplicate() const override;
    // hData: an HGLOBAL holding a METAFILEPICT.
    BOOL AttachHandle(HANDLE hData, BOOL bCopy) override;
    BOOL LoadFromFile(LPCTSTR lpszPath) override;
    // A new METAFILEPICT block; the picture gives its metafile up.
    HANDLE DetachHandle() override;
    // nFlag 1 writes the placeable header first. The picture gives its
    // metafile up once the file is written.
    BOOL SaveToFile(LPCTSTR lpszPath, int nFlag, const void* pOptions) override;

    // Takes the handle; bounds and the resolution when given.
    BOOL Attach(HMETAFILE hMetafile, const CRect* pBounds, const WORD* pResolution);
    HMETAFILE GetHandle() const { return m_hMetafile; }
    BOOL IsFixedSize() const { return m_bFixedSize; }

    // Nothing is stored in an archive.
    void Serialize(CArchive& ar) override;

private:
    void Reset();
    bool ReadStandard(FILE* fp, long offset, long fileLength);

    HMETAFILE m_hMetafile = nullptr;
    BOOL m_bFixedSize = FALSE;
    // The information DC of a recording, kept until it ends.
    std::unique_ptr<CDC> m_pAttribDC;
};
