#include "effects/core/ImageKernelFilter.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/framework/OperationCancel.h"
#include "raster/LockedLTB.h"

IMPLEMENT_DYNAMIC(ImageKernelFilter, ImageFilter)

ImageKernelFilter::ImageKernelFilter() = default;
ImageKernelFilter::~ImageKernelFilter() = default;

bool ImageKernelFilter::MakePaddedBitmap(LockedBitmap* target)
{
    m_pTarget = target;
    if (!target || !target->pixels)
        return false;
    const int bpp = target->surface.bitsPerPixel;
    if (bpp != 8 && bpp != 32)
        return false;
    const int64_t w = target->GetWidth();
    const int64_t h = target->GetHeight();
    const int64_t b = std::max(m_nBorder, 0);
    const int64_t pw = w + 2 * b;
    const int64_t ph = h + 2 * b;
    if (w <= 0 || h <= 0 || pw > std::numeric_limits<int>::max() || ph > std::numeric_limits<int>::max())
        return false;
    // The copy kept from the last run of the same size is written over: a
    // fresh one would fault in every page of a large picture again.
    std::unique_ptr<LockedLTB> padded = std::move(m_pPadded);
    if (!padded || padded->GetWidth() != pw || padded->GetHeight() != ph || padded->surface.bitsPerPixel != bpp ||
        !padded->pixels) {
        padded.reset();
        padded = std::make_unique<LockedLTB>(1, 2);
        if (!padded->Create(int(pw), int(ph), bpp, false) || !padded->pixels)
            return false;
    }

    const int64_t bytes = bpp / 8;
    const int64_t srcStride = GetSurfaceStride(&target->surface);
    const int64_t dstStride = GetSurfaceStride(&padded->surface);
    // Rows are copied on every core when there are many of them.
#pragma omp parallel for if (ph * pw * bytes >= (int64_t(1) << 20)) schedule(static)
    for (int64_t i = 0; i < ph; ++i) {
        const uint8_t* src = target->pixels + std::clamp<int64_t>(i - b, 0, h - 1) * srcStride;
        uint8_t* dst = padded->pixels + i * dstStride;
        // Replicated left edge, the row itself, replicated right edge.
        for (int64_t j = 0; j < b; ++j)
            std::memcpy(dst + j * bytes, src, size_t(bytes));
        std::memcpy(dst + b * bytes, src, size_t(w * bytes));
        for (int64_t j = b + w; j < pw; ++j)
            std::memcpy(dst + j * bytes, src + (w - 1) * bytes, size_t(bytes));
    }
    m_pPadded = std::move(padded);
    return true;
}

CRect ImageKernelFilter::GetPaddedRect(const CRect& rect) const
{
    return CRect(rect.left, rect.top, rect.right + 2 * m_nBorder, rect.bottom + 2 * m_nBorder);
}

void ImageKernelFilter::CopyBackFromPadded()
{
    // A stopped run's result is dropped by the caller: nothing to copy.
    if (m_pPadded && m_pTarget && m_pTarget->pixels && !IsOperationCancelled() &&
        m_pPadded->surface.bitsPerPixel == m_pTarget->surface.bitsPerPixel) {
        const int b = std::max(m_nBorder, 0);
        CopySurfaceRect(&m_pTarget->surface, 0, 0, m_pTarget->GetWidth(), m_pTarget->GetHeight(),
                        &m_pPadded->surface, b, b);
    }
    m_pPadded.reset();
}
