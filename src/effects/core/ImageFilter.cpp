#include "effects/core/ImageFilter.h"
#include "platform/framework/Exception.h"

IMPLEMENT_SERIAL(ImageFilter, CObject, 0)

ImageFilter::ImageFilter() = default;
ImageFilter::~ImageFilter() = default;

ImageFilter* ImageFilter::CloneFilter() const { return nullptr; }
std::unique_ptr<ImageFilter> ImageFilter::Interpolate(const ImageFilter*, float) const { return nullptr; }
CString ImageFilter::GetName() const { return m_strName; }
bool ImageFilter::NeedsUndoDiff() const { return true; }
bool ImageFilter::ModifiesPixels() const { return true; }
bool ImageFilter::IsLivePreview() const { return m_bLive; }
std::unique_ptr<CLayer> ImageFilter::Apply(int, int, int, int, bool) { throw CNotSupportedException(); }
void ImageFilter::Process(int, int, int, int, LockedBitmap*) {}
void ImageFilter::ApplyToFrameEntry(CFrameEntry*) const {}
void ImageFilter::ReadFromFrameEntry(const CFrameEntry*) {}
void ImageFilter::DrawOverlay(CDC*, int, int, float) {}
int ImageFilter::OnPreviewMouseDown(CImagePreviewWnd*, int, int, int, int, float) { return 0; }
int ImageFilter::OnPreviewMouseUp(CImagePreviewWnd*, int, int, int, int, float) { return 0; }
int ImageFilter::OnPreviewMouseMove(CImagePreviewWnd*, int, int, int, int, float) { return 0; }

void ImageFilter::SetTarget(CCrestollDoc* document, CLayer* layer)
{
    m_pDocument = document;
    m_pSourceLayer = layer;
}

std::unique_ptr<CLayer> ImageFilter::CompositeVisibleLayers() const { throw CNotSupportedException(); }
std::unique_ptr<CLayer> ImageFilter::CompositeForPreview(int, CLayer*, int, int, int) const { throw CNotSupportedException(); }
void ImageFilter::ShowProgress(int) const {}
void ImageFilter::SetProgress(int) {}
void ImageFilter::EndProgress() {}
ImageFilterProgressSink* ImageFilter::SetProgressSink(ImageFilterProgressSink*) { return nullptr; }
void ImageFilter::WindowToImage(CPoint&) const {}
void ImageFilter::ImageToWindow(CPoint&) const {}
void ImageFilter::CopyTargetTo(ImageFilter&) const {}
void ImageFilter::SetNameFromString(unsigned) {}

ImageFilterWaitCursor::ImageFilterWaitCursor() {}
ImageFilterWaitCursor::~ImageFilterWaitCursor() {}
void ImageFilterWaitCursor::SetHooks(std::function<void()>, std::function<void()>) {}
