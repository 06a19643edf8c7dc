// The option controllers of the painting, fill, line and shape tools: each
// copies a control's value into its tool, held to the tool's range, and
// copies the tool's value back into the control only when they differ, so
// that typing is not disturbed. The Shape controller also takes the Shape
// fly-out's twenty shape commands.
#pragma once

#include "tools/BaseCt.h"
#include "platform/resources/CommandIds.h"

class TUIDialog;
class TUIButtonFlyout;

class CBrushCt : public CBaseCt {
    DECLARE_DYNAMIC(CBrushCt)
public:
    enum : UINT {
        IDC_FADE = 1025,
        IDC_OPACITY = 1024,
        IDC_STYLUS_SIZE = 1152,
        IDC_STYLUS_OPACITY = 1153,
        IDC_BLEND_MODE = 1149,
        IDC_ALIGNED = 1158,
    };
    // The brush bars (Paintbrush, Airbrush, Clone, Eraser, Smudge) and the
    // Brush Tip tab, any of which may be null.
    CBrushCt(TUIDialog* const* bars, int count, TUIDialog* pBrushTab);
};

class CFloodFillCt : public CBaseCt {
    DECLARE_DYNAMIC(CFloodFillCt)
public:
    enum : UINT { IDD_OPTIONS = 288, IDC_TOLERANCE = 1150, IDC_OPACITY = 1024, IDC_BLEND_MODE = 1149,
                  IDC_USE_ALL_LAYERS = 1157 };
    explicit CFloodFillCt(TUIDialog* pOptionBar);

private:
    TUIDialog* m_pOptionBar;
};

class CGradientFillCt : public CBaseCt {
    DECLARE_DYNAMIC(CGradientFillCt)
public:
    enum : UINT { IDD_OPTIONS = 404, IDC_FILL_TYPE = 1322, IDC_BLEND_MODE = 1149, IDC_START_OPACITY = 1323,
                  IDC_END_OPACITY = 1025 };
    explicit CGradientFillCt(TUIDialog* pOptionBar);

private:
    TUIDialog* m_pOptionBar;
};

class CLineCt : public CBaseCt {
    DECLARE_DYNAMIC(CLineCt)
public:
    enum : UINT { IDD_OPTIONS = 298, IDC_BLEND_MODE = 1149, IDC_OPACITY = 1024, IDC_WEIGHT = 1163,
                  IDC_ANTI_ALIASED = 1162 };
    explicit CLineCt(TUIDialog* pOptionBar);

private:
    TUIDialog* m_pOptionBar;
};

class CShapeCt : public CBaseCt {
    DECLARE_DYNAMIC(CShapeCt)
public:
    enum : UINT { IDD_OPTIONS = 303, IDC_BLEND_MODE = 1149, IDC_OPACITY = 1024, IDC_ANTI_ALIASED = 1162 };
    // The shape commands in the order of the shape library's shapes.
    static constexpr UINT kShapeCommands[20] = {446, 447, 328, 329, 343, 344, 345, 346, 174, 175,
                                                176, 177, 178, 179, 180, 181, 546, 547, 548, 549};
    CShapeCt(TUIDialog* pOptionBar, TUIButtonFlyout* pFlyout);

private:
    TUIDialog* m_pOptionBar;
    TUIButtonFlyout* m_pFlyout;
};
