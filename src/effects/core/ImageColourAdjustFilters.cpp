/*
 * Changes the colours of a layer's pixels, or the opacity of a frame's layer, from a few numeric
 * settings. The pixel filters work in place through Process on 32-bit bitmaps and leave others
 * untouched. CloneFilter copies the settings and target, and the Interpolate methods build a
 * filter part of the way towards another of the same type. Fade writes no pixels: it composites a
 * cloned layer or sets the frame entry's opacity. ApplyNegativeImage stands apart from the filters
 * and makes its change and its undo record together.
 */
#include "effects/core/ImageColourAdjustFilters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Libraries/General/ColourConvert.h"
#include "document/CrestollDoc.h"
#include "document/Frame.h"
#include "document/Layer.h"
#include "document/UndoEvents.h"
#include "document/UndoFactory.h"
#include "document/UpdateHints.h"
#include "raster/LockedLTB.h"

IMPLEMENT_DYNAMIC(ImageAdjustHSVFilter, ImageDynamicUpdateFilter)
IMPLEMENT_DYNAMIC(ImageBrightnessAndContrastFilter, ImageDynamicUpdateFilter)
IMPLEMENT_DYNAMIC(ImageThresholdFilter, ImageDynamicUpdateFilter)
IMPLEMENT_DYNAMIC(ImageGammaFilter, ImageFilter)
IMPLEMENT_DYNAMIC(ImageFadeFilter, ImageFilter)

namespace {

uint8_t* PixelAt(LockedBitmap* b, int x, int y)
{
    // Widened before multiplying, so the offset into a large bitmap does not overflow int. With a
    // stride of 400, pixel (3, 2) starts at byte 812. Callers check Is32 and the bounds first.
    return b->pixels + ptrdiff_t(y) * GetSurfaceStride(&b->surface) + ptrdiff_t(x) * 4;
}

bool Is32(const LockedBitmap* b) { return b && b->pixels && b->surface.bitsPerPixel == 32; }

}  // namespace

// --- Hue, saturation and lightness.

ImageAdjustHSVFilter::ImageAdjustHSVFilter()
{
    m_strName = "Hue/Saturation/Lightness Filter";
    m_nHelpContext = 90;
    m_bLive = true;
}

ImageFilter* ImageAdjustHSVFilter::CloneFilter() const
{
    // The constructor gives the copy its name, help context and live flag, so just the settings
    // and the target are carried over. A new setting must be added here.
    auto* copy = new ImageAdjustHSVFilter;
    copy->m_nHue = m_nHue;
    copy->m_nSaturation = m_nSaturation;
    copy->m_nLightness = m_nLightness;
    copy->m_bColorize = m_bColorize;
    CopyTargetTo(*copy);
    return copy;
}

std::unique_ptr<ImageFilter> ImageAdjustHSVFilter::Interpolate(const ImageFilter* end, float t) const
{
    const auto* other = dynamic_cast<const ImageAdjustHSVFilter*>(end);
    // The cast gives null both for a null end and for a filter of another type: there is nothing
    // to blend towards.
    if (!other)
        return nullptr;
    auto result = std::make_unique<ImageAdjustHSVFilter>();
    result->m_nHue = InterpolateValue(m_nHue, other->m_nHue, t);
    result->m_nSaturation = InterpolateValue(m_nSaturation, other->m_nSaturation, t);
    result->m_nLightness = InterpolateValue(m_nLightness, other->m_nLightness, t);
    CopyTargetTo(*result);
    return result;
}

int ImageAdjustHSVFilter::KitHue(int hueShift)
{
    const int t = int(float(hueShift) * 0.7083333f);
    // The remainder of a negative number is negative in C++, hence the second step: -90 scales to
    // -63, and adding 255 gives 192.
    return ((t % 255) + 255) % 255;
}

int ImageAdjustHSVFilter::ColorizeHue(int hueShift)
{
    const int t = int(float(hueShift) * 0.7083333f);
    return ((t % 360) + 360) % 360;
}

void ImageAdjustHSVFilter::Process(int, int, int, int, LockedBitmap* bitmap)
{
    if (!Is32(bitmap))
        return;
    if (!m_bColorize) {
        // The kit's adjustment exists on LockedLTB; a bitmap of another type stays as it is.
        if (auto* ltb = dynamic_cast<LockedLTB*>(bitmap))
            ltb->AdjustHSL(KitHue(m_nHue), m_nSaturation, m_nLightness);
        return;
    }
    const int hue = ColorizeHue(m_nHue);
    for (int y = 0; y < bitmap->GetHeight(); ++y)
        for (int x = 0; x < bitmap->GetWidth(); ++x) {
            uint8_t* p = PixelAt(bitmap, x, y);
            // RGB takes red first, while the pixel holds blue, green, red. The packed result has
            // saturation in bits 8 to 15 and lightness in bits 0 to 7; both are kept and the
            // pixel's own hue is dropped.
            const DWORD hsl = ColourValue(RGB(p[2], p[1], p[0]), ColourValue::modelRGB).ToHSL();
            const DWORD coloured = ColourValue::PackHSL(hue, (hsl >> 8) & 0xFF, hsl & 0xFF);
            const COLORREF rgb = ColourValue(coloured, ColourValue::modelHSL).ToRGB();
            // The fourth byte, alpha, is not written.
            p[0] = GetBValue(rgb);
            p[1] = GetGValue(rgb);
            p[2] = GetRValue(rgb);
        }
}

// --- Brightness and contrast.

ImageBrightnessAndContrastFilter::ImageBrightnessAndContrastFilter()
{
    m_strName = "Brightness and Contrast Filter";
    m_nHelpContext = 89;
    m_bLive = true;
}

ImageFilter* ImageBrightnessAndContrastFilter::CloneFilter() const
{
    auto* copy = new ImageBrightnessAndContrastFilter;
    copy->m_nBrightness = m_nBrightness;
    copy->m_nContrast = m_nContrast;
    CopyTargetTo(*copy);
    return copy;
}

std::unique_ptr<ImageFilter> ImageBrightnessAndContrastFilter::Interpolate(const ImageFilter* end, float t) const
{
    const auto* other = dynamic_cast<const ImageBrightnessAndContrastFilter*>(end);
    if (!other)
        return nullptr;
    auto result = std::make_unique<ImageBrightnessAndContrastFilter>();
    result->m_nBrightness = InterpolateValue(m_nBrightness, other->m_nBrightness, t);
    result->m_nContrast = InterpolateValue(m_nContrast, other->m_nContrast, t);
    CopyTargetTo(*result);
    return result;
}

void ImageBrightnessAndContrastFilter::Process(int, int, int, int, LockedBitmap* bitmap)
{
    ImageFilterWaitCursor wait;
    // A null bitmap fails the cast and is skipped. The settings are passed on in tenfold units, so
    // a brightness of 5 goes out as 50.
    if (auto* ltb = dynamic_cast<LockedLTB*>(bitmap); ltb && Is32(ltb))
        ltb->BrightnessContrast(m_nBrightness * 10, m_nContrast * 10);
}

// --- Threshold.

ImageThresholdFilter::ImageThresholdFilter()
{
    m_strName = "Threshold Filter";
    m_nHelpContext = 93;
    m_bLive = true;
}

ImageFilter* ImageThresholdFilter::CloneFilter() const
{
    auto* copy = new ImageThresholdFilter;
    copy->m_nThreshold = m_nThreshold;
    CopyTargetTo(*copy);
    return copy;
}

void ImageThresholdFilter::Process(int left, int top, int right, int bottom, LockedBitmap* bitmap)
{
    if (!Is32(bitmap))
        return;
    CRect rect(left, top, right, bottom);
    // Clips the rectangle to the bitmap, so the loops cannot leave the pixels; an empty overlap
    // ends the run.
    if (!rect.IntersectRect(rect, CRect(0, 0, bitmap->GetWidth(), bitmap->GetHeight())))
        return;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x) {
            uint8_t* p = PixelAt(bitmap, x, y);
            // Plain integer average, compared strictly: bytes 100, 130 and 155 average 128, which
            // at threshold 128 turns black, while 129 turns white.
            const uint8_t v = m_nThreshold < (p[0] + p[1] + p[2]) / 3 ? 255 : 0;
            p[0] = p[1] = p[2] = v;
        }
}

// --- Gamma.

ImageGammaFilter::ImageGammaFilter()
{
    m_strName = "Gamma Correction Filter";
    m_nHelpContext = 92;
}

ImageFilter* ImageGammaFilter::CloneFilter() const
{
    auto* copy = new ImageGammaFilter;
    copy->m_fRed = m_fRed;
    copy->m_fGreen = m_fGreen;
    copy->m_fBlue = m_fBlue;
    CopyTargetTo(*copy);
    return copy;
}

std::unique_ptr<ImageFilter> ImageGammaFilter::Interpolate(const ImageFilter* end, float t) const
{
    const auto* other = dynamic_cast<const ImageGammaFilter*>(end);
    if (!other)
        return nullptr;
    auto result = std::make_unique<ImageGammaFilter>();
    result->m_fRed = InterpolateValue(m_fRed, other->m_fRed, t);
    result->m_fGreen = InterpolateValue(m_fGreen, other->m_fGreen, t);
    result->m_fBlue = InterpolateValue(m_fBlue, other->m_fBlue, t);
    CopyTargetTo(*result);
    return result;
}

void ImageGammaFilter::BuildTable(float gamma, uint8_t table[256])
{
    for (int i = 0; i < 256; ++i) {
        // Zero would divide by zero below, so it stands for no change.
        if (gamma == 0.0f) {
            table[i] = uint8_t(i);
            continue;
        }
        // Scales i to 0..1, raises it to 1/gamma and rounds: for gamma 2, entry 64 becomes 0.251,
        // its root 0.501, and the result 128.
        const double v = std::pow(double(i) * 0.00392156862745098, 1.0 / double(gamma)) * 255.0 + 0.5;
        // A negative gamma makes entry 0 infinite; it is stored as 0.
        table[i] = uint8_t(std::clamp(std::isfinite(v) ? int(v) : 0, 0, 255));
    }
}

void ImageGammaFilter::Process(int, int, int, int, LockedBitmap* bitmap)
{
    if (!Is32(bitmap))
        return;
    uint8_t red[256], green[256], blue[256];
    // Built once per run, so a pixel costs three lookups instead of three powers.
    BuildTable(m_fRed, red);
    BuildTable(m_fGreen, green);
    BuildTable(m_fBlue, blue);
    const int h = bitmap->GetHeight();
    ShowProgress(h);
    for (int y = 0; y < h; ++y) {
        // Found anew for each row, as the stride may be longer than width times 4.
        uint8_t* p = PixelAt(bitmap, 0, y);
        for (int x = 0; x < bitmap->GetWidth(); ++x, p += 4) {
            p[0] = blue[p[0]];
            p[1] = green[p[1]];
            p[2] = red[p[2]];
        }
        SetProgress(y + 1);
    }
    EndProgress();
}

// --- Fade.

ImageFadeFilter::ImageFadeFilter()
{
    m_strName = "Fade Filter";
}

ImageFilter* ImageFadeFilter::CloneFilter() const
{
    auto* copy = new ImageFadeFilter;
    copy->m_fOpacity = m_fOpacity;
    CopyTargetTo(*copy);
    return copy;
}

std::unique_ptr<ImageFilter> ImageFadeFilter::Interpolate(const ImageFilter* end, float t) const
{
    const auto* other = dynamic_cast<const ImageFadeFilter*>(end);
    if (!other)
        return nullptr;
    auto result = std::make_unique<ImageFadeFilter>();
    result->m_fOpacity = InterpolateValue(m_fOpacity, other->m_fOpacity, t);
    CopyTargetTo(*result);
    return result;
}

// Fade acts through opacity alone, in Apply and ApplyToFrameEntry.
bool ImageFadeFilter::ModifiesPixels() const { return false; }

std::unique_ptr<CLayer> ImageFadeFilter::Apply(int, int, int, int, bool)
{
    if (!m_pDocument || !m_pSourceLayer)
        return nullptr;
    std::unique_ptr<CLayer> clone = CloneLayer(*m_pSourceLayer);
    if (!clone)
        return nullptr;
    // The clone is only lent here and is freed on return, so the composite must not refer to it.
    // The opacity is cut to a whole number and then limited: 55.9 gives 55, 120 gives 100.
    return CompositeForPreview(m_pDocument->GetLayerIndex(m_pSourceLayer), clone.get(), 0, 0,
                               std::clamp(int(m_fOpacity), 0, 100));
}

void ImageFadeFilter::ApplyToFrameEntry(CFrameEntry* entry) const
{
    // Same conversion as in Apply, so the preview and the stored entry agree.
    if (entry)
        entry->opacity = std::clamp(int(m_fOpacity), 0, 100);
}

bool ApplyNegativeImage(CCrestollDoc* document, CLayer* layer, const char* stepName)
{
    LockedLTB* image = layer ? layer->GetImage() : nullptr;
    // The inversion runs over the whole image, so one with a region set is refused.
    if (!document || !image || image->kitBitmap.bitsPerPixel != 32 || !image->kitBitmap.region.empty())
        return false;
    std::unique_ptr<CUndoEvent> event = GetUndoFactory().CreateUndoEvent(document, kUndoDiff);
    // Points into the event, which still owns it. A null event or another kind of undo record
    // fails the cast, before any pixel is touched.
    auto* diff = dynamic_cast<CUndoDiff*>(event.get());
    if (!diff)
        return false;
    // 255 - v of each colour byte, as the image operation gives it: the
    // pixel's word XOR the word of bytes FF FF FF 00.
    const auto invert = [](uint8_t* pixels, size_t bytes) {
        static constexpr uint8_t kColours[4] = {0xFF, 0xFF, 0xFF, 0x00};
        uint32_t mask;
        // Copying the mask from bytes keeps alpha out of the inversion whatever the machine's byte
        // order: 10 20 30 80 becomes EF DF CF 80 in hex.
        std::memcpy(&mask, kColours, 4);
        // A tail shorter than one pixel is left alone.
        for (size_t i = 0; i + 4 <= bytes; i += 4) {
            uint32_t pixel;
            std::memcpy(&pixel, pixels + i, 4);
            pixel ^= mask;
            std::memcpy(pixels + i, &pixel, 4);
        }
    };
    document->BeginUndoGroup();
    const bool done = diff->RecordPointwise(layer, invert);
    if (done) {
        // Ownership passes to the document here, so diff must not be used after this. The record
        // is added only once the change has succeeded.
        document->AddUndoRecord(std::move(event), stepName);
        document->UpdateAllViewsAndItems(kHintPixels);
    }
    // Reached on failure too, so the group opened above is always closed.
    document->EndUndoGroup();
    return done;
}
