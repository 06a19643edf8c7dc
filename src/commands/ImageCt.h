// CImageCt: the Image menu's geometry commands (Image Size, Canvas Size,
// Rotate, Crop to Selection), flips, image operations, effects and the
// histogram. Each changes the active document in one undo group; all wait
// while the animation plays.
#pragma once

#include <functional>
#include <memory>

#include "tools/BaseCt.h"
#include "platform/resources/CommandIds.h"

class CDialog;
class CFilterDialog;
class QMenu;

class CImageCt : public CBaseCt {
    DECLARE_DYNAMIC(CImageCt)
public:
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
