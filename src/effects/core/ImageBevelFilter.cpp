#include "effects/core/ImageBevelFilter.h"

IMPLEMENT_SERIAL(ImageBevelFilter, ImageInsertFilter, 0)

ImageBevelFilter::ImageBevelFilter() = default;
ImageBevelFilter::~ImageBevelFilter() = default;
void ImageBevelFilter::Serialize(CArchive&) {}
void ImageBevelFilter::Process(int, int, int, int, LockedBitmap*) {}
bool ImageBevelFilter::IsAboveLayer() const { return true; }
CRect ImageBevelFilter::GetEffectRect(const CRect& r) const { return r; }
int ImageBevelFilter::ComputeOffsetX() { return 0; }
int ImageBevelFilter::ComputeOffsetY() { return 0; }
bool ImageBevelFilter::IsEnabled() const { return true; }
ImageBevelFilter* ImageBevelFilter::CloneFilter() const { return nullptr; }
