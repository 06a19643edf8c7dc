/*
 * Runs one of eight imaging-kit operations on a locked bitmap, picked by the effect type, with the
 * user's values clamped to a fixed range for that operation. Process limits the kit to the given
 * rectangle, calls the operation through RunKit and stores the kit's code in m_nKitResult. Apply
 * clears that code before the base class does its work and reads it afterwards, turning a failure
 * into a null result. The emboss direction is one value shared by every instance.
 */
#include "effects/core/ImageLeadToolsFilter.h"

#include <algorithm>
#include <new>

#include "document/Layer.h"
#include "platform/imagingkit/KitImageProcessing.h"
#include "raster/LockedLTB.h"

IMPLEMENT_DYNAMIC(ImageLeadToolsFilter, ImageFilter)

namespace {

// Neither cloned nor interpolated, as all filters read this one value; it is stored as given and
// clamped to 0..7 only when an emboss runs.
int g_embossDirection = 0;

struct TypeInfo {
    const char* name;
    int helpContext;
};

// Indexed by the Type enum, so the rows must stay in the enum's order.
constexpr TypeInfo kTypes[ImageLeadToolsFilter::TypeCount] = {
    {"Blur Filter", 98},   {"Emboss Filter", 103},    {"Noise Filter", 100},   {"Median Filter", 100},
    {"Mosaic Filter", 104}, {"Posterize Filter", 102}, {"Sharpen Filter", 98}, {"Solarize Filter", 102},
};

// m_nType is public and the constructor takes any int, so each lookup in kTypes is guarded by this
// test.
bool ValidType(int type) { return type >= 0 && type < ImageLeadToolsFilter::TypeCount; }

// The kit runs one operation; the operations that filter a neighbourhood
// take the alpha plane along, as the layer operations do. Every step that
// can fail runs before the bitmap is written, so a failure changes nothing.
template <class Op>
int RunKit(KitBitmap& bitmap, bool withAlpha, Op op)
{
    if (!withAlpha || bitmap.bitsPerPixel != 32)
        return op(bitmap);
    KitBitmap alpha;
    int rc = KitGetAlphaPlane(alpha, bitmap);
    if (rc != KIT_SUCCESS)
        return rc;
    // The alpha copy gets the same region, so the operation changes the same pixels in both
    // bitmaps.
    alpha.region = bitmap.region;
    // The separate alpha copy goes first: if the operation fails here, the bitmap itself has not
    // been touched.
    if ((rc = op(alpha)) != KIT_SUCCESS)
        return rc;
    if ((rc = op(bitmap)) != KIT_SUCCESS)
        return rc;
    return KitSetAlphaPlane(bitmap, alpha);
}

}  // namespace

ImageLeadToolsFilter::ImageLeadToolsFilter(int type) : m_nType(type)
{
    if (ValidType(type)) {
        m_strName = kTypes[type].name;
        m_nHelpContext = kTypes[type].helpContext;
    }
}

// Looked up from the current type, so the answer follows a later change of m_nType.
CString ImageLeadToolsFilter::GetName() const { return ValidType(m_nType) ? CString(kTypes[m_nType].name) : CString(); }

int ImageLeadToolsFilter::GetEmbossDirection() { return g_embossDirection; }
void ImageLeadToolsFilter::SetEmbossDirection(int direction) { g_embossDirection = direction; }

ImageFilter* ImageLeadToolsFilter::CloneFilter() const
{
    auto* copy = new ImageLeadToolsFilter(m_nType);
    copy->m_nIntensity = m_nIntensity;
    copy->m_nSecondValue = m_nSecondValue;
    CopyTargetTo(*copy);
    return copy;
}

std::unique_ptr<ImageFilter> ImageLeadToolsFilter::Interpolate(const ImageFilter* end, float t) const
{
    const auto* other = dynamic_cast<const ImageLeadToolsFilter*>(end);
    if (!other)
        return nullptr;
    // The result keeps this filter's type even when the end filter has another one; only the two
    // values are blended.
    auto result = std::make_unique<ImageLeadToolsFilter>(m_nType);
    result->m_nIntensity = InterpolateValue(m_nIntensity, other->m_nIntensity, t);
    result->m_nSecondValue = InterpolateValue(m_nSecondValue, other->m_nSecondValue, t);
    CopyTargetTo(*result);
    return result;
}

std::unique_ptr<CLayer> ImageLeadToolsFilter::Apply(int left, int top, int right, int bottom, bool commit)
{
    // Reset here because Process leaves the code alone when it has no kit bitmap or no valid type;
    // an old failure would then be reported again.
    m_nKitResult = KIT_SUCCESS;
    std::unique_ptr<CLayer> result = ImageFilter::Apply(left, top, right, bottom, commit);
    if (m_nKitResult != KIT_SUCCESS)
        return nullptr;
    return result;
}

void ImageLeadToolsFilter::Process(int left, int top, int right, int bottom, LockedBitmap* bitmap)
{
    ImageFilterWaitCursor wait;
    // The kit reports no progress of its own: the bar spans the call.
    ShowProgress(100);
    // Only a LockedLTB carries a kit bitmap; for other bitmaps, or null, the cast gives null and
    // the run does nothing.
    auto* ltb = dynamic_cast<LockedLTB*>(bitmap);
    if (ltb && !ltb->kitBitmap.IsEmpty() && ValidType(m_nType)) {
        m_nHelpContext = kTypes[m_nType].helpContext;
        KitBitmap& kit = ltb->kitBitmap;
        // The kit takes its own ranges only; an interpolated or typed value
        // may lie outside them (a posterize can start at 0 levels).
        const int v = m_nIntensity;
        int rc = KIT_SUCCESS;
        try {
            // A region is set only when the rectangle leaves out part of the bitmap.
            if (left > 0 || top > 0 || right < kit.width || bottom < kit.height)
                rc = KitSetRegionRect(kit, KitRect{left, top, right, bottom});
            if (rc == KIT_SUCCESS) {
                switch (m_nType) {
                case Blur:
                    rc = RunKit(kit, true, [v](KitBitmap& b) { return KitAverage(b, std::clamp(v, 0, 1000)); });
                    break;
                case Emboss:
                    rc = RunKit(kit, false, [v](KitBitmap& b) {
                        // The 0..100 intensity becomes 0..1000 for the kit: 35 is passed as 350,
                        // and 120 is clamped first and passed as 1000.
                        return KitEmboss(b, std::clamp(g_embossDirection, 0, 7), std::clamp(v, 0, 100) * 10);
                    });
                    break;
                case Noise: {
                    const int channel = std::clamp(m_nSecondValue, 0, 3);
                    rc = RunKit(kit, false,
                                [v, channel](KitBitmap& b) { return KitAddNoise(b, std::clamp(v, 0, 100) * 10, channel); });
                    break;
                }
                case Median:
                    rc = RunKit(kit, true, [v](KitBitmap& b) { return KitMedian(b, std::clamp(v, 0, 1000)); });
                    break;
                case Mosaic:
                    rc = RunKit(kit, true, [v](KitBitmap& b) { return KitMosaic(b, std::clamp(v, 0, 1000)); });
                    break;
                case Posterize:
                    rc = RunKit(kit, false, [v](KitBitmap& b) { return KitPosterize(b, std::clamp(v, 2, 64)); });
                    break;
                case Sharpen:
                    // Negative values are kept here: -40 is passed as -400, and -150 is clamped to
                    // -1000.
                    rc = RunKit(kit, true, [v](KitBitmap& b) { return KitSharpen(b, std::clamp(v, -100, 100) * 10); });
                    break;
                case Solarize:
                    rc = RunKit(kit, false, [v](KitBitmap& b) { return KitSolarize(b, std::clamp(v, 0, 256)); });
                    break;
                }
            }
        } catch (const std::bad_alloc&) {
            // Running out of memory becomes an ordinary failure code, so the region is still freed
            // and the progress bar still ended below.
            rc = KIT_NO_MEMORY;
        }
        // Freed after success and failure alike, so the rectangle does not limit later work on
        // this bitmap.
        KitFreeRegion(kit);
        m_nKitResult = rc;
    }
    EndProgress();
}
