#include "effects/core/ImageDynamicUpdateFilter.h"
#include "platform/framework/Exception.h"

IMPLEMENT_DYNAMIC(ImageDynamicUpdateFilter, ImageFilter)

ImageDynamicUpdateFilter::ImageDynamicUpdateFilter() = default;
ImageDynamicUpdateFilter::~ImageDynamicUpdateFilter() = default;
bool ImageDynamicUpdateFilter::NeedsUndoDiff() const { return false; }
std::unique_ptr<CLayer> ImageDynamicUpdateFilter::Apply(int, int, int, int, bool) { throw CNotSupportedException(); }
