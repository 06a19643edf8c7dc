#include "effects/core/ImageInsertFilter.h"
#include "platform/framework/Exception.h"

IMPLEMENT_SERIAL(ImageInsertFilter, ImageFilter, 0)

ImageInsertFilter::ImageInsertFilter() = default;
ImageInsertFilter::~ImageInsertFilter() = default;

bool ImageInsertFilter::NeedsUndoDiff() const { return false; }
std::unique_ptr<CLayer> ImageInsertFilter::Apply(int, int, int, int, bool) { throw CNotSupportedException(); }
bool ImageInsertFilter::IsAboveLayer() const { return true; }
CRect ImageInsertFilter::GetEffectRect(const CRect& layerRect) const { return layerRect; }
int ImageInsertFilter::ComputeOffsetX() { return m_nOffsetX; }
int ImageInsertFilter::ComputeOffsetY() { return m_nOffsetY; }
bool ImageInsertFilter::IsEnabled() const { return false; }
ImageInsertFilter* ImageInsertFilter::CloneFilter() const { return nullptr; }
void ImageInsertFilter::CopyInsertFieldsTo(ImageInsertFilter&) const {}
