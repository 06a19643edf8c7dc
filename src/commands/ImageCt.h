// CImageCt: the Image menu's geometry commands (Image Size, Canvas Size,
// Rotate, Crop to Selection), flips, image operations, effects and the
// histogram. Each changes the active document in one undo group; all wait
// while the animation plays.
#pragma once

#include <functional>
#include <memory>

#include "tools/BaseCt.h"

class CDialog;
class CFilterDialog;
class QMenu;

class CImageCt : public CBaseCt {
    DECLARE_DYNAMIC(CImageCt)
public:
    enum : UINT {
        ID_IMAGE_ROTATE = 32778,
        ID_IMAGE_HISTOGRAM = 32849,
        ID_IMAGE_SIZE = 32850,
        ID_IMAGE_CANVAS_SIZE = 32851,
    };

    // The parameter effects, each run in the common filter host.
    enum : UINT {
        ID_EFFECT_HSL = 32772,
        ID_EFFECT_BRIGHTNESS_CONTRAST = 32771,
        ID_EFFECT_THRESHOLD = 32775,
        ID_EFFECT_GAMMA = 32962,
        ID_EFFECT_GAUSSIAN = 32854,
        ID_EFFECT_DIFFUSE_GLOW = 32887,
        ID_EFFECT_TWIRL = 32873,
        ID_EFFECT_RIPPLE = 32874,
        ID_EFFECT_WAVE = 32875,
        ID_EFFECT_PINCH_PUNCH = 32876,
        ID_EFFECT_CUSTOM = 32889,
        ID_EFFECT_BLUR = 32853,
        ID_EFFECT_EMBOSS = 32870,
        ID_EFFECT_NOISE = 32861,
        ID_EFFECT_MEDIAN = 32863,
        ID_EFFECT_MOSAIC = 32872,
        ID_EFFECT_POSTERIZE = 32848,
        ID_EFFECT_SHARPEN = 32864,
        ID_EFFECT_SOLARIZE = 32868,
        ID_EFFECT_LENS_FLARE = 32913,
        ID_EFFECT_LIGHTING = 32886,
    };

    // Flips, Crop and the one-step image operations.
    enum : UINT {
        ID_FLIP_H_IMAGE = 32986,
        ID_FLIP_H_LAYER = 32987,
        ID_FLIP_H_SELECTION = 32988,
        ID_FLIP_V_IMAGE = 32989,
        ID_FLIP_V_LAYER = 32990,
        ID_FLIP_V_SELECTION = 32991,
        ID_CROP_TO_SELECTION = 32963,
        ID_OP_NEGATIVE = 32774,
        ID_OP_EQUALIZE = 32773,
        ID_OP_STRETCH = 32929,
        ID_OP_ENHANCE_EDGES = 32856,
        ID_OP_FIND_HORIZONTAL = 32857,
        ID_OP_FIND_VERTICAL = 32858,
        ID_OP_FIND_ALL = 32859,
        ID_OP_DENOISE = 32862,
        ID_SOFTEN = 32865,
        ID_GRAYSCALE = 32977,
    };

    // The layer effects of the Layers menu.
    enum : UINT {
        ID_LAYER_BEVEL = 32896,
        ID_LAYER_DROP_SHADOW = 32891,
    };

    // Red-eye removal, Replace Color and Blur Effects, in the host as well.
    enum : UINT {
        ID_EFFECT_RED_EYE = 32978,
        ID_EFFECT_REPLACE_COLOUR = 32883,
        ID_EFFECT_SPECIAL_BLUR = 32884,
    };

    explicit CImageCt(TUIBroadcast* pFrame);

    // How the commands run their dialogs: modally, unless tests answer.
    using DialogRunner = std::function<INT_PTR(CDialog& dialog)>;
    static DialogRunner SetDialogRunner(DialogRunner runner);

    void OnImageSize();
    void OnCanvasSize();
    void OnRotate();
    void OnHistogram();
    // Runs the pane in the host on the active document; the live colour
    // adjustments get their pixels back on Cancel.
    void OnParameterEffect(std::unique_ptr<CFilterDialog> pane, bool restoreOnCancel);
    static std::unique_ptr<CFilterDialog> CreateEffectPane(UINT id);
    // Bevel or Drop Shadow: edits the current layer's effect of that kind
    // (or a new one) and keeps, replaces or removes it on OK.
    void OnLayerEffect(bool bevel);
    // Clears every layer outside the selection, then cuts the canvas and
    // the layers (or, in an animation, moves the frame entries) down to the
    // selection's bounding rectangle, in one step "Crop".
    void OnCropToSelection();
    void OnFlip(bool vertical, bool allLayers, bool selectionOnly);
    // Operation 0 negative, 1 equalize, 2 stretch, 3 enhance edges, 4 to 6
    // find horizontal, vertical or all edges, 7 denoise.
    void OnImageOperation(int code);
    void OnSoften();
    void OnGrayscale();
    // Greys the Effects sub-menus while a text layer is current.
    static void UpdateEffectSubMenus(QMenu* effects, bool textLayer);

private:
    static INT_PTR Run(CDialog& dialog);
};
