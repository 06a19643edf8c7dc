#include "effects/core/ImageKernelFilter.h"

#include "raster/LockedLTB.h"

IMPLEMENT_DYNAMIC(ImageKernelFilter, ImageFilter)

ImageKernelFilter::ImageKernelFilter() = default;
ImageKernelFilter::~ImageKernelFilter() = default;
bool ImageKernelFilter::MakePaddedBitmap(LockedBitmap*) { return false; }
CRect ImageKernelFilter::GetPaddedRect(const CRect& rect) const
{
    return CRect(rect.left, rect.top, rect.right + 2 * m_nBorder, rect.bottom + 2 * m_nBorder);
}
void ImageKernelFilter::CopyBackFromPadded() {}
