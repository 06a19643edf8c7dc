/*
 * Holds a Windows metafile handle together with the bounds and units per inch that give its
 * records a size. Attach, AttachHandle and LoadFromFile start from Reset and then fill these in,
 * while BeginRecord and EndRecord fill them through a recording DC. Draw maps the bounds onto a
 * destination rectangle. DetachHandle and a successful SaveToFile give the handle up, which leaves
 * the picture invalid until it is filled again; Duplicate leaves the source as it was.
 */
#include "Libraries/WindowsObjects/Metafile.h"

#include "Libraries/General/AssertException.h"
#include "Libraries/WindowsObjects/GlobalMemory.h"
#include "Libraries/WindowsObjects/MetaFileDC.h"
#include "Libraries/WindowsObjects/SafeSave.h"

#include "platform/framework/MulDiv.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

IMPLEMENT_SERIAL(CMetafile, CGdiFile, 1)

namespace {

const char kSource[] = "WindowsObjects\\Metafile";

// Stores the low 16 bits in the host's byte order, so -1 becomes FF FF and anything above 16 bits
// is dropped.
void Put16(BYTE* p, int v)
{
    uint16_t w = uint16_t(v);
    std::memcpy(p, &w, 2);
}

}  // namespace

std::array<BYTE, kPlaceableHeaderSize> MakePlaceableHeader(const CRect& rcBounds, int nUnitsPerInch)
{
    // Zero-filling matters: bytes 4-5 and 16-19 are not written below, yet they count in the
    // checksum.
    std::array<BYTE, kPlaceableHeaderSize> h{};
    DWORD key = kPlaceableKey;
    std::memcpy(h.data(), &key, 4);
    Put16(&h[6], rcBounds.left);
    Put16(&h[8], rcBounds.top);
    Put16(&h[10], rcBounds.right);
    Put16(&h[12], rcBounds.bottom);
    Put16(&h[14], nUnitsPerInch);
    uint16_t sum = 0;
    // Runs after the fields are in place, since it covers bytes 0 to 19. For bounds 0, 0, 100, 100
    // at 1440 per inch, the key's words give 0xCDD7 ^ 0x9AC6 = 0x5711, the two 100s cancel, and
    // 0x05A0 makes it 0x52B1.
    for (int i = 0; i < 10; ++i) {
        uint16_t w;
        std::memcpy(&w, &h[size_t(i) * 2], 2);
        sum ^= w;
    }
    Put16(&h[20], sum);
    return h;
}

CMetafile::CMetafile() = default;

CMetafile::~CMetafile()
{
    Reset();
}

// Deletes the held metafile and goes back to a square of one inch (2540 units at 2540 per inch),
// so a loader that sets no bounds still leaves nonzero extents to scale by.
void CMetafile::Reset()
{
    if (m_hMetafile)
        DeleteMetaFile(m_hMetafile);
    m_hMetafile = nullptr;
    m_nResolution = 2540;
    m_rcBounds = CRect(0, 0, 2540, 2540);
    m_bFixedSize = FALSE;
}

void CMetafile::Serialize(CArchive&) {}

// The handle must not be the one already held, because Reset deletes that first. Without pBounds
// the default square stays and the size is not fixed.
BOOL CMetafile::Attach(HMETAFILE hMetafile, const CRect* pBounds, const WORD* pResolution)
{
    Reset();
    m_hMetafile = hMetafile;
    if (pBounds) {
        m_rcBounds = *pBounds;
        m_bFixedSize = TRUE;
    }
    if (pResolution)
        m_nResolution = *pResolution;
    return IsValid();
}

void CMetafile::Draw(CDC* pDC, const CRect& rect)
{
    if (!m_hMetafile)
        RaiseAssert(kSource, __LINE__);
    int saved = pDC->SaveDC();
    // The mode comes before the extents, which GDI ignores in the fixed-scale modes. With bounds 0
    // to 2540 and a rect 100 wide, x = 1270 lands 50 to the right of rect.left.
    pDC->SetMapMode(MM_ANISOTROPIC);
    pDC->SetWindowOrg(m_rcBounds.left, m_rcBounds.top);
    pDC->SetWindowExt(m_rcBounds.Width(), m_rcBounds.Height());
    pDC->SetViewportOrg(rect.left, rect.top);
    pDC->SetViewportExt(rect.Width(), rect.Height());
    BOOL ok = PlayMetaFile(pDC, m_hMetafile);
    // The caller's DC is whole again before a failure is reported.
    pDC->RestoreDC(saved);
    if (!ok)
        RaiseAssert(kSource, __LINE__);
}

// On success the returned DC must go back through EndRecord, which closes and deletes it. When
// Create fails the result is null, but the new bounds and resolution stay set.
CDC* CMetafile::BeginRecord(const CRect& rcFrame, int nResolution, LPCTSTR lpszFileName, LPCTSTR)
{
    if (m_hMetafile)
        RaiseAssert(kSource, __LINE__);
    m_rcBounds = rcFrame;
    m_nResolution = nResolution;
    m_bFixedSize = TRUE;
    auto pDC = std::make_unique<CMetaFileDC>();
    if (!pDC->Create(lpszFileName))
        return nullptr;
    // An information DC on the display answers the device questions.
    m_pAttribDC = std::make_unique<CDC>();
    pDC->SetAttribDC(m_pAttribDC.get());
    // These are the values a fresh GDI device context has; setting them explicitly fixes the state
    // the recording starts from.
    pDC->SetTextJustification(0, 0);
    pDC->SetTextCharacterExtra(0);
    pDC->SetROP2(R2_COPYPEN);
    pDC->SetPolyFillMode(ALTERNATE);
    pDC->SetStretchBltMode(BLACKONWHITE);
    pDC->SetBkMode(OPAQUE);
    pDC->SetTextAlign(0);
    pDC->SetTextColor(RGB(0, 0, 0));
    pDC->SetBkColor(RGB(255, 255, 255));
    return pDC.release();
}

BOOL CMetafile::EndRecord(CDC* pDC)
{
    auto* pMetaDC = dynamic_cast<CMetaFileDC*>(pDC);
    if (!pMetaDC)
        return FALSE;
    // The recording DC lets go of the information DC before that is destroyed, so it holds no
    // dangling pointer while it closes.
    pMetaDC->ReleaseAttribDC();
    m_pAttribDC.reset();
    HMETAFILE hMF = pMetaDC->Close();
    delete pMetaDC;
    if (m_hMetafile)
        DeleteMetaFile(m_hMetafile);
    // Stored even when Close gave null: a failed recording leaves the picture empty.
    m_hMetafile = hMF;
    return hMF != nullptr;
}

// The copy gets its own metafile, so saving or deleting one picture does not affect the other. The
// caller owns the result.
CGdiFile* CMetafile::Duplicate() const
{
    auto* pCopy = new CMetafile;
    if (m_hMetafile)
        pCopy->m_hMetafile = CopyMetaFile(m_hMetafile, nullptr);
    pCopy->m_bFixedSize = m_bFixedSize;
    pCopy->m_nResolution = m_nResolution;
    pCopy->m_rcBounds = m_rcBounds;
    return pCopy;
}

// With bCopy false the picture takes over the metafile named in the block. The block itself is
// unlocked but not freed here.
BOOL CMetafile::AttachHandle(HANDLE hData, BOOL bCopy)
{
    Reset();
    auto* pPict = static_cast<const METAFILEPICT*>(GlobalLock(hData));
    if (!pPict)
        return FALSE;
    if (GlobalSize(hData) < sizeof(METAFILEPICT)) {
        GlobalUnlock(hData);
        return FALSE;
    }
    METAFILEPICT pict = *pPict;
    m_hMetafile = bCopy ? CopyMetaFile(pict.hMF, nullptr) : pict.hMF;
    m_bFixedSize = TRUE;
    LONG x = pict.xExt, y = pict.yExt;
    // Sets the units per inch of the block's mapping mode, so the extents can serve as bounds
    // unchanged: in MM_TWIPS an xExt of 2880 is two inches.
    switch (pict.mm) {
    case MM_LOMETRIC: m_nResolution = 254; break;
    case MM_HIMETRIC: m_nResolution = 2540; break;
    case MM_LOENGLISH: m_nResolution = 100; break;
    case MM_HIENGLISH: m_nResolution = 1000; break;
    case MM_TWIPS: m_nResolution = 1440; break;
    default:
        // Extents in 0.01 mm, or negative for an aspect ratio only.
        m_nResolution = 2540;
        if (x == 0 || y == 0) {
            x = y = 2540;
            m_bFixedSize = FALSE;
        } else if (x < 0 || y < 0) {
            // Magnitudes in 64 bits: the most negative extent has no
            // 32-bit negation. Clamping keeps the ratio to a part in 2^31.
            auto mag = [](LONG v) { return int(std::min<int64_t>(v < 0 ? -int64_t(v) : v, INT32_MAX)); };
            int ax = mag(x), ay = mag(y);
            // Scales the longer side to one inch: -4000 by -3000 becomes 2540 by 1905.
            int m = std::max(ax, ay);
            x = MulDiv(ax, 2540, m);
            y = MulDiv(ay, 2540, m);
            m_bFixedSize = FALSE;
        }
        break;
    }
    // An extent that is not positive is replaced by one inch, so MM_TWIPS with yExt 0 gets a
    // height of 1440.
    m_rcBounds = CRect(0, 0, x > 0 ? x : m_nResolution, y > 0 ? y : m_nResolution);
    GlobalUnlock(hData);
    return TRUE;
}

// Sets the handle from the metafile starting at offset and leaves bounds and resolution to the
// caller.
bool CMetafile::ReadStandard(FILE* fp, long offset, long fileLength)
{
    METAHEADER h;
    if (std::fseek(fp, offset, SEEK_SET) != 0 || std::fread(&h, 1, sizeof h, fp) != sizeof h)
        return false;
    if ((h.mtVersion != 0x0100 && h.mtVersion != 0x0300) || (h.mtType != 1 && h.mtType != 2))
        return false;
    // A size field larger than the file is not refused: some writers count
    // the placeable header too. The records present are read.
    uint64_t size = std::min(uint64_t(h.mtSize) * 2, uint64_t(fileLength - offset));
    // Goes back to the header, which must lead the bytes handed to SetMetaFileBitsEx. In a
    // 1022-byte file whose size field counts the 22 placeable bytes, 511 words are cut to the 1000
    // bytes that remain.
    if (size < sizeof h || std::fseek(fp, offset, SEEK_SET) != 0)
        return false;
    std::vector<BYTE> bytes;
    try {
        bytes.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (std::fread(bytes.data(), 1, bytes.size(), fp) != bytes.size())
        return false;
    m_hMetafile = SetMetaFileBitsEx(UINT(bytes.size()), bytes.data());
    return m_hMetafile != nullptr;
}

BOOL CMetafile::LoadFromFile(LPCTSTR lpszPath)
{
    Reset();
    FILE* fp = lpszPath ? std::fopen(lpszPath, "rb") : nullptr;
    if (!fp)
        return FALSE;
    long length = -1;
    if (std::fseek(fp, 0, SEEK_END) == 0)
        length = std::ftell(fp);
    if (length < 0) {
        std::fclose(fp);
        return FALSE;
    }
    BYTE head[kPlaceableHeaderSize];
    std::rewind(fp);
    bool placeable = false;
    if (std::fread(head, 1, sizeof head, fp) == sizeof head) {
        DWORD key;
        std::memcpy(&key, head, 4);
        // If the metafile after the key is refused, the plain attempt below starts at offset 0,
        // where the key's low word 0xCDD7 is no valid mtType, so the load fails.
        placeable = key == kPlaceableKey && ReadStandard(fp, long(kPlaceableHeaderSize), length);
    }
    if (placeable) {
        // Bounds are read as signed, since a picture may start left of or above zero; the units
        // per inch are unsigned.
        int16_t v[4];
        uint16_t inch;
        std::memcpy(v, head + 6, 8);
        std::memcpy(&inch, head + 14, 2);
        m_bFixedSize = TRUE;
        m_nResolution = inch;
        m_rcBounds = CRect(v[0], v[1], v[2], v[3]);
        // Empty bounds become one inch square from the top left corner: 0, 0, 0, 0 at 1440 gives
        // 0, 0, 1440, 1440.
        if (m_rcBounds.IsRectEmpty())
            m_rcBounds = CRect(v[0], v[1], v[0] + inch, v[1] + inch);
    } else {
        ReadStandard(fp, 0, length);
    }
    std::fclose(fp);
    return IsValid();
}

// The metafile passes to the block, so whoever receives the block must delete both. If the block
// cannot be made, the picture keeps its metafile.
HANDLE CMetafile::DetachHandle()
{
    if (!m_hMetafile)
        return nullptr;
    HGLOBAL hMem = GlobalAlloc(GHND, sizeof(METAFILEPICT));
    auto* pPict = static_cast<METAFILEPICT*>(GlobalLock(hMem));
    if (!pPict) {
        GlobalFree(hMem);
        return nullptr;
    }
    pPict->mm = MM_ANISOTROPIC;
    // Converts to 0.01 mm, the unit of MM_ANISOTROPIC extents: 720 units at 1440 per inch become
    // 1270.
    pPict->xExt = MulDiv(m_rcBounds.Width(), 2540, m_nResolution);
    pPict->yExt = MulDiv(m_rcBounds.Height(), 2540, m_nResolution);
    pPict->hMF = m_hMetafile;
    m_hMetafile = nullptr;
    GlobalUnlock(hMem);
    return hMem;
}

BOOL CMetafile::SaveToFile(LPCTSTR lpszPath, int nFlag, const void*)
{
    if (!m_hMetafile)
        return FALSE;
    SafeSaveFile file;
    if (!SafeSaveOpen(file, lpszPath))
        return FALSE;
    if (nFlag == 1) {
        auto head = MakePlaceableHeader(m_rcBounds, m_nResolution);
        if (!SafeSaveWrite(file, head.data(), head.size())) {
            SafeSaveAbandon(file);
            return FALSE;
        }
    }
    UINT size = GetMetaFileBitsEx(m_hMetafile, 0, nullptr);
    std::vector<BYTE> bytes(size);
    // The first call asked for the size alone; a different count from this one means the bytes are
    // incomplete, and the save is abandoned.
    if (!size || GetMetaFileBitsEx(m_hMetafile, size, bytes.data()) != size) {
        SafeSaveAbandon(file);
        return FALSE;
    }
    METAHEADER h;
    std::memcpy(&h, bytes.data(), sizeof h);
    // Writes the length the header states, but never more than the bytes fetched.
    size_t count = std::min<size_t>(size_t(h.mtSize) * 2, bytes.size());
    if (!SafeSaveWrite(file, bytes.data(), count)) {
        SafeSaveAbandon(file);
        return FALSE;
    }
    if (!SafeSaveCommit(file))
        return FALSE;
    // Only a written file takes the picture's metafile.
    DeleteMetaFile(m_hMetafile);
    m_hMetafile = nullptr;
    return TRUE;
}
