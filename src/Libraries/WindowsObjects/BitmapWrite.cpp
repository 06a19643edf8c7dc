/*
 * Pairs a fresh bitmap with a memory DC to draw into it. Either create method first drops the
 * bitmap held before, and drops the new one too if the DC cannot be made.
 */
#include "Libraries/WindowsObjects/BitmapWrite.h"

#include "platform/gdi/DC.h"

#include <memory>

namespace {

CDC* MakeMemoryDC(CBitmap* pBitmap, CDC* pRefDC)
{
    auto pDC = std::make_unique<CDC>();
    if (!pDC->CreateCompatibleDC(pRefDC))
        return nullptr;
    pDC->SelectObject(pBitmap);
    // Ownership passes to the caller, who gives the DC back through ReleaseMemoryDC.
    return pDC.release();
}

}  // namespace

void CBitmapWrite::DeleteBitmap()
{
    if (IsCreated())
        DeleteObject();
}

CDC* CBitmapWrite::CreateMemoryDC(int nWidth, int nHeight, CDC* pRefDC)
{
    DeleteBitmap();
    if (!CreateCompatibleBitmap(pRefDC, nWidth < 1 ? 1 : nWidth, nHeight < 1 ? 1 : nHeight))
        return nullptr;
    CDC* pDC = MakeMemoryDC(this, pRefDC);
    if (!pDC)
        DeleteBitmap();
    return pDC;
}

CDC* CBitmapWrite::CreateMonoMemoryDC(int nWidth, int nHeight)
{
    DeleteBitmap();
    if (!CreateBitmap(nWidth < 1 ? 1 : nWidth, nHeight < 1 ? 1 : nHeight, 1, 1, nullptr))
        return nullptr;
    CDC* pDC = MakeMemoryDC(this, nullptr);
    if (!pDC)
        DeleteBitmap();
    return pDC;
}

void CBitmapWrite::ReleaseMemoryDC(CDC* pDC)
{
    if (!pDC)
        return;
    // The bitmap is left alone, so its pixels can still be read afterwards.
    pDC->DeleteDC();
    delete pDC;
}
