// CImageCt: the Image menu's geometry commands (Image Size, Canvas Size,
// Rotate) and the histogram. Each runs its dialog on the active document
// and changes it in one undo group; all wait while the animation plays.
#pragma once

#include <functional>

#include "tools/BaseCt.h"

class CDialog;

class CImageCt : public CBaseCt {
    DECLARE_DYNAMIC(CImageCt)
public:
    enum : UINT {
        ID_IMAGE_ROTATE = 32778,
        ID_IMAGE_HISTOGRAM = 32849,
        ID_IMAGE_SIZE = 32850,
        ID_IMAGE_CANVAS_SIZE = 32851,
    };

    explicit CImageCt(TUIBroadcast* pFrame);

    // How the commands run their dialogs: modally, unless tests answer.
    using DialogRunner = std::function<INT_PTR(CDialog& dialog)>;
    static DialogRunner SetDialogRunner(DialogRunner runner);

    void OnImageSize();
    void OnCanvasSize();
    void OnRotate();
    void OnHistogram();

private:
    static INT_PTR Run(CDialog& dialog);
};
