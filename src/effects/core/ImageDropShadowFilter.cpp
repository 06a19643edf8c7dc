#include "effects/core/ImageDropShadowFilter.h"

IMPLEMENT_SERIAL(ImageDropShadowFilter, ImageInsertFilter, 0)

ImageDropShadowFilter::ImageDropShadowFilter() = default;
ImageDropShadowFilter::~ImageDropShadowFilter() = default;
void ImageDropShadowFilter::Serialize(CArchive&) {}
void ImageDropShadowFilter::Process(int, int, int, int, LockedBitmap*) {}
bool ImageDropShadowFilter::IsAboveLayer() const { return false; }
CRect ImageDropShadowFilter::GetEffectRect(const CRect& r) const { return r; }
int ImageDropShadowFilter::ComputeOffsetX() { return 0; }
int ImageDropShadowFilter::ComputeOffsetY() { return 0; }
bool ImageDropShadowFilter::IsEnabled() const { return true; }
ImageDropShadowFilter* ImageDropShadowFilter::CloneFilter() const { return nullptr; }
