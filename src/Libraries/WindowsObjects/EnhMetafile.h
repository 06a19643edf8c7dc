// CEnhMetafile: an enhanced metafile (EMF) picture. Its bounds are the
// header's frame in 0.01 mm at resolution 2540; it is read from and written
// to files, exchanged with the clipboard as its handle, recorded through a
// CMetaFileDC and played into a destination rectangle.
#pragma once

#include "Libraries/WindowsObjects/GdiFile.h"
#include "Libraries/WindowsObjects/MetafileHandles.h"

class CEnhMetafile : public CGdiFile {
    DECLARE_SERIAL(CEnhMetafile)
public:
    CEnhMetafile();
    ~CEnhMetafile() override;

    BOOL IsValid() const override { return m_hEnhMetafile != nullptr; }
    void Draw(CDC* pDC, const CRect& rect) override;
    CDC* BeginRecord(const CRect& rcFrame, int nResolution, LPCTSTR lpszFileName,
                     LPCTSTR lpszDescription) override;
    BOOL EndRecord(CDC* pDC) override;
    // A new picture with its own copy of the records.
    CGdiFile* Duplicate() const override;
    // hData: an HENHMETAFILE.
    BOOL AttachHandle(HANDLE hData, BOOL bCopy) override;
    BOOL LoadFromFile(LPCTSTR lpszPath) override;
    // The HENHMETAFILE; the picture gives it up.
    HANDLE DetachHandle() override;
    // The picture gives its metafile up once the file is written.
    BOOL SaveToFile(LPCTSTR lpszPath, int nFlag, const void* pOptions) override;

    HENHMETAFILE GetHandle() const { return m_hEnhMetafile; }

    // Nothing is stored in an archive.
    void Serialize(CArchive& ar) override;

private:
    void Reset();
    void TakeHeader();

    HENHMETAFILE m_hEnhMetafile = nullptr;
};
