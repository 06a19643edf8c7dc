#include "effects/core/ImageDistortFilter.h"

IMPLEMENT_DYNAMIC(ImageDistortFilter, ImageFilter)

ImageDistortFilter::ImageDistortFilter() = default;
ImageDistortFilter::~ImageDistortFilter() = default;
void ImageDistortFilter::Process(int, int, int, int, LockedBitmap*) {}
void ImageDistortFilter::DrawOverlay(CDC*, int, int, float) {}
int ImageDistortFilter::OnPreviewMouseDown(CImagePreviewWnd*, int, int, int, int, float) { return 0; }
int ImageDistortFilter::OnPreviewMouseUp(CImagePreviewWnd*, int, int, int, int, float) { return 0; }
int ImageDistortFilter::OnPreviewMouseMove(CImagePreviewWnd*, int, int, int, int, float) { return 0; }
void ImageDistortFilter::Setup() {}
void ImageDistortFilter::MapPoint(float&, float&) {}
void ImageDistortFilter::BuildTables() {}
float ImageDistortFilter::SinMilliDegrees(int64_t) { return 0.0f; }
float ImageDistortFilter::CosMilliDegrees(int64_t) { return 1.0f; }
void ImageDistortFilter::SetCentre(int x, int y)
{
    m_nCentreX = x;
    m_nCentreY = y;
    m_bCentreUnset = false;
}
void ImageDistortFilter::CopyDistortFieldsTo(ImageDistortFilter&) const {}
