/*
 * Describes the effect commands in one constant table and finds a row by its command id. Small
 * constexpr builders, one for each kind of row, fill the fields that kind uses and leave neutral
 * values in the rest. A pane is held as a plain function pointer, so the table creates no dialog;
 * one comes into being when a caller invokes the pointer, and that caller owns it. The run field
 * says which of the other fields mean something and has to be looked at first.
 */
#include "effects/ui/EffectTable.h"

#include "effects/ui/CustomDialog.h"
#include "effects/ui/EffectDialogs.h"
#include "effects/ui/LeadToolsDialog.h"
#include "effects/ui/LensFlaresDialog.h"
#include "effects/ui/LightingDialog.h"
#include "effects/ui/RedEyeDlg.h"
#include "effects/ui/ReplaceColourDialog.h"
#include "effects/ui/SpecialBlurDialog.h"
#include "platform/resources/CommandIds.h"

namespace {

// Each instantiation is an ordinary function, whose address can stand in a constant table. Every
// call makes a new pane with its effect in its starting state.
template <class Pane>
std::unique_ptr<CFilterDialog> Make()
{
    return std::make_unique<Pane>();
}

// The imaging kit's effects share one pane, told apart by type.
template <unsigned Type>
std::unique_ptr<CFilterDialog> Kit()
{
    // A plain function pointer cannot carry a value along, so the type is a template argument:
    // Kit<5> and Kit<6> are two functions that make the same class with different types.
    return std::make_unique<CLeadToolsDialog>(Type);
}

constexpr EffectDescriptor Pane(UINT id, const char* menu, const char* text, std::unique_ptr<CFilterDialog> (*pane)(),
                                bool needsPixelLayer = false)
{
    // The 0 is only filler here, yet it equals kOpNegative; the operation field counts only when
    // run is EffectRun::Operation.
    return {id, menu, text, EffectRun::Pane, 0, pane, needsPixelLayer};
}
// Differs from Pane in the run kind alone: the pane is made the same way.
constexpr EffectDescriptor LivePane(UINT id, const char* menu, const char* text,
                                    std::unique_ptr<CFilterDialog> (*pane)())
{
    return {id, menu, text, EffectRun::LivePane, 0, pane, false};
}
constexpr EffectDescriptor Operation(UINT id, const char* menu, const char* text, ImageOperation operation)
{
    // There is no pane to make, so the pointer is null and must not be called for this kind.
    return {id, menu, text, EffectRun::Operation, operation, nullptr, false};
}
// For kinds that need neither a pane nor an operation code, such as Soften and Grayscale. Passing
// a pane kind here would yield a row whose pane pointer is null.
constexpr EffectDescriptor Run(UINT id, const char* menu, const char* text, EffectRun run)
{
    return {id, menu, text, run, 0, nullptr, false};
}

// The & marks the letter that opens the menu from the keyboard; the seven letters differ. Rows
// share these constants so that one sub-menu is spelled alike in each of them.
constexpr const char* kAdjust = "&Adjust";
constexpr const char* kDistort = "&Distort";
constexpr const char* kBlur = "&Blur";
constexpr const char* kEdge = "&Edge";
constexpr const char* kNoise = "&Noise";
constexpr const char* kRender = "&Render";
constexpr const char* kOther = "&Other";

// Each sub-menu leads with the item the text-layer greying looks for.
constexpr EffectDescriptor kEffects[] = {
    LivePane(ID_EFFECT_BRIGHTNESS_CONTRAST, kAdjust, "&Brightness/Contrast...", Make<CBrightnessAndContrastDialog>),
    LivePane(ID_EFFECT_HSL, kAdjust, "&Hue/Saturation/Lightness...", Make<CAdjustHSVDialog>),
    Pane(ID_EFFECT_GAMMA, kAdjust, "Ga&mma...", Make<CGammaDialog>),
    LivePane(ID_EFFECT_THRESHOLD, kAdjust, "&Threshold...", Make<CThresholdDialog>),
    Operation(ID_OP_NEGATIVE, kAdjust, "&Negative Image", kOpNegative),
    Operation(ID_OP_EQUALIZE, kAdjust, "&Equalization", kOpEqualize),
    Operation(ID_OP_STRETCH, kAdjust, "&Stretch", kOpStretch),
    Run(ID_EFFECT_GRAYSCALE, kAdjust, "&Grayscale", EffectRun::Grayscale),
    Pane(ID_EFFECT_POSTERIZE, kAdjust, "&Posterize...", Kit<5>),
    Pane(ID_EFFECT_REPLACE_COLOUR, kAdjust, "&Replace Color...", Make<CReplaceColourDialog>),
    Pane(ID_EFFECT_TWIRL, kDistort, "&Twirl...", Make<CTwirlDialog>),
    Pane(ID_EFFECT_RIPPLE, kDistort, "&Ripple...", Make<CRippleDialog>),
    Pane(ID_EFFECT_WAVE, kDistort, "&Wave...", Make<CWaveDialog>),
    Pane(ID_EFFECT_PINCH_PUNCH, kDistort, "&Pinch/Punch...", Make<CPinchPunchDialog>),
    Pane(ID_EFFECT_BLUR, kBlur, "&Blur...", Kit<0>),
    Pane(ID_EFFECT_GAUSSIAN, kBlur, "&Gaussian Blur...", Make<CGaussianDialog>),
    Run(ID_EFFECT_SOFTEN, kBlur, "&Soften", EffectRun::Soften),
    Pane(ID_EFFECT_SPECIAL_BLUR, kBlur, "Blur &Effects...", Make<CSpecialBlurDialog>),
    Operation(ID_OP_ENHANCE_EDGES, kEdge, "&Enhance", kOpEnhanceEdges),
    Operation(ID_OP_FIND_HORIZONTAL, kEdge, "Find &Horizontal", kOpFindHorizontal),
    Operation(ID_OP_FIND_VERTICAL, kEdge, "Find &Vertical", kOpFindVertical),
    Operation(ID_OP_FIND_ALL, kEdge, "Find &All", kOpFindAll),
    Pane(ID_EFFECT_SHARPEN, kEdge, "S&harpen...", Kit<6>),
    Pane(ID_EFFECT_NOISE, kNoise, "&Add...", Kit<2>),
    Pane(ID_EFFECT_MEDIAN, kNoise, "&Median Cut...", Kit<3>),
    Pane(ID_EFFECT_LIGHTING, kRender, "&Lighting Effects...", Make<CLightingDialog>),
    Pane(ID_EFFECT_LENS_FLARE, kRender, "Lens &Flare...", Make<CLensFlaresDialog>),
    Pane(ID_EFFECT_DIFFUSE_GLOW, kRender, "&Diffuse Glow...", Make<CDiffuseGlowDialog>),
    Pane(ID_EFFECT_SOLARIZE, kOther, "&Solarize...", Kit<7>),
    Pane(ID_EFFECT_EMBOSS, kOther, "&Emboss...", Kit<1>),
    Pane(ID_EFFECT_MOSAIC, kOther, "&Mosaic...", Kit<4>),
    Pane(ID_EFFECT_CUSTOM, kOther, "C&ustom...", Make<CCustomDialog>, true),
    Pane(ID_EFFECT_RED_EYE, kOther, "&Fix Red Eye...", Make<CRedEyeDlg>),
    Operation(ID_OP_DENOISE, nullptr, nullptr, kOpDenoise),
};

}  // namespace

// The span views a constant with static lifetime, so callers may keep it or pointers to its rows.
std::span<const EffectDescriptor> EffectTable() { return kEffects; }

// Also finds commands with no menu item, such as ID_OP_DENOISE, whose menu and text are null.
const EffectDescriptor* FindEffectDescriptor(UINT id)
{
    // The first match wins, so a second row with the same id would never be reached.
    for (const EffectDescriptor& effect : kEffects)
        if (effect.id == id)
            return &effect;
    return nullptr;
}
