/*
 * Keeps one enhanced metafile handle together with its frame, and moves that handle between
 * recording, files, the clipboard and drawing. The object owns the handle from the moment it is
 * stored until it is replaced, detached or saved, and the destructor frees what is left. A
 * recording runs from BeginRecord to EndRecord with the same device context; in between, the
 * picture holds no handle. Loading and attaching both finish by reading the frame back from the
 * metafile's own header.
 */
#include "Libraries/WindowsObjects/EnhMetafile.h"

#include "Libraries/General/AssertException.h"
#include "Libraries/WindowsObjects/MetaFileDC.h"
#include "Libraries/WindowsObjects/SafeSave.h"

#include "platform/framework/MulDiv.h"

#include <memory>
#include <vector>

IMPLEMENT_SERIAL(CEnhMetafile, CGdiFile, 1)

namespace {

const char kSource[] = "WindowsObjects\\Enhmetaf";

}  // namespace

CEnhMetafile::CEnhMetafile()
{
    Reset();
}

CEnhMetafile::~CEnhMetafile()
{
    Reset();
}

// Leaves an empty picture with a frame of one inch square, since 2540 units of 0.01 mm make an
// inch. The constructor may call it because the handle already starts as null.
void CEnhMetafile::Reset()
{
    if (m_hEnhMetafile)
        DeleteEnhMetaFile(m_hEnhMetafile);
    m_hEnhMetafile = nullptr;
    m_nResolution = 2540;
    m_rcBounds = CRect(0, 0, 2540, 2540);
}

void CEnhMetafile::TakeHeader()
{
    ENHMETAHEADER h{};
    // A null handle or a short header leaves the defaults from Reset in place.
    if (m_hEnhMetafile && GetEnhMetaFileHeader(m_hEnhMetafile, sizeof h, &h) == sizeof h) {
        m_rcBounds = h.rclFrame;
        m_nResolution = 2540;
    }
}

void CEnhMetafile::Serialize(CArchive&) {}

void CEnhMetafile::Draw(CDC* pDC, const CRect& rect)
{
    if (!m_hEnhMetafile)
        RaiseAssert(kSource, __LINE__);
    if (!PlayEnhMetaFile(pDC, m_hEnhMetafile, &rect))
        RaiseAssert(kSource, __LINE__);
}

// The picture must be empty on entry, otherwise the assertion is raised. The returned device
// context belongs to the caller until it goes back through EndRecord, which deletes it.
CDC* CEnhMetafile::BeginRecord(const CRect& rcFrame, int nResolution, LPCTSTR lpszFileName,
                               LPCTSTR lpszDescription)
{
    if (m_hEnhMetafile)
        RaiseAssert(kSource, __LINE__);
    // The frame is converted to 0.01 mm: 96 units at 96 per inch become 2540.
    m_rcBounds = CRect(MulDiv(rcFrame.left, 2540, nResolution), MulDiv(rcFrame.top, 2540, nResolution),
                       MulDiv(rcFrame.right, 2540, nResolution), MulDiv(rcFrame.bottom, 2540, nResolution));
    m_nResolution = 2540;
    auto pDC = std::make_unique<CMetaFileDC>();
    if (!pDC->CreateEnhanced(nullptr, lpszFileName, &m_rcBounds, lpszDescription))
        return nullptr;
    // The caller's frame units map onto the recording device's pixels.
    int dpiX = pDC->GetDeviceCaps(LOGPIXELSX), dpiY = pDC->GetDeviceCaps(LOGPIXELSY);
    pDC->SetMapMode(MM_ANISOTROPIC);
    pDC->SetViewportOrg(MulDiv(rcFrame.left, dpiX, nResolution), MulDiv(rcFrame.top, dpiY, nResolution));
    pDC->SetViewportExt(MulDiv(rcFrame.Width(), dpiX, nResolution), MulDiv(rcFrame.Height(), dpiY, nResolution));
    return pDC.release();
}

BOOL CEnhMetafile::EndRecord(CDC* pDC)
{
    // A device context of another class is refused and stays with the caller.
    auto* pMetaDC = dynamic_cast<CMetaFileDC*>(pDC);
    if (!pMetaDC)
        return FALSE;
    HENHMETAFILE hEMF = pMetaDC->CloseEnhanced();
    delete pMetaDC;
    if (m_hEnhMetafile)
        DeleteEnhMetaFile(m_hEnhMetafile);
    m_hEnhMetafile = hEMF;
    return hEMF != nullptr;
}

CGdiFile* CEnhMetafile::Duplicate() const
{
    auto* pCopy = new CEnhMetafile;
    if (m_hEnhMetafile)
        pCopy->m_hEnhMetafile = CopyEnhMetaFile(m_hEnhMetafile, nullptr);
    pCopy->m_nResolution = m_nResolution;
    pCopy->m_rcBounds = m_rcBounds;
    return pCopy;
}

BOOL CEnhMetafile::AttachHandle(HANDLE hData, BOOL bCopy)
{
    if (!hData)
        return FALSE;
    auto hEMF = static_cast<HENHMETAFILE>(hData);
    // The copy is made before Reset, so a failed copy leaves the present picture untouched.
    HENHMETAFILE hOwn = bCopy ? CopyEnhMetaFile(hEMF, nullptr) : hEMF;
    if (!hOwn)
        return FALSE;
    Reset();
    m_hEnhMetafile = hOwn;
    TakeHeader();
    return TRUE;
}

BOOL CEnhMetafile::LoadFromFile(LPCTSTR lpszPath)
{
    Reset();
    m_hEnhMetafile = GetEnhMetaFile(lpszPath);
    TakeHeader();
    return IsValid();
}

HANDLE CEnhMetafile::DetachHandle()
{
    // The new owner must delete the handle; the bounds stay as they were.
    HENHMETAFILE h = m_hEnhMetafile;
    m_hEnhMetafile = nullptr;
    return h;
}

BOOL CEnhMetafile::SaveToFile(LPCTSTR lpszPath, int, const void*)
{
    if (!m_hEnhMetafile)
        return FALSE;
    // The first call asks for the size alone, and the second must deliver exactly that many bytes.
    // The failure returns before the commit keep the handle.
    UINT size = GetEnhMetaFileBits(m_hEnhMetafile, 0, nullptr);
    std::vector<BYTE> bytes(size);
    if (!size || GetEnhMetaFileBits(m_hEnhMetafile, size, bytes.data()) != size)
        return FALSE;
    SafeSaveFile file;
    if (!SafeSaveOpen(file, lpszPath))
        return FALSE;
    if (!SafeSaveWrite(file, bytes.data(), bytes.size())) {
        SafeSaveAbandon(file);
        return FALSE;
    }
    if (!SafeSaveCommit(file))
        return FALSE;
    // Only a written file takes the picture's metafile.
    DeleteEnhMetaFile(m_hEnhMetafile);
    m_hEnhMetafile = nullptr;
    return TRUE;
}
