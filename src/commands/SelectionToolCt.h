// The selection tools' option controllers: they connect the option bars
// (301 Lasso, 287 Magic Wand, 302 shape selection) and the Lasso's and
// the shape selection's fly-outs to the tools, writing the tools' options
// directly. Numbers typed are taken as saturating integers and clamped, not
// refused; option-bar handlers act only for their own bar, shape commands
// only from a fly-out.
#pragma once

#include "platform/framework/String.h"
#include "tools/BaseCt.h"

class TUIButtonFlyout;
class TUIDialog;

// The typed text as a whole number, held to the int range; false for a text
// that is no number.
bool ParseSaturatingInt(const CString& text, int& value);

class CLassoCt : public CBaseCt {
    DECLARE_DYNAMIC(CLassoCt)
public:
    enum : UINT {
        IDD_OPTIONS = 301,
        IDC_FEATHER = 1166,
        IDC_ANTIALIAS = 1165,
        ID_SHAPE_RECTANGLE = 186,
        ID_SHAPE_ELLIPSE = 187,
        ID_SHAPE_FREEHAND = 182,
        ID_SHAPE_POLYGON = 183,
    };
    CLassoCt(TUIDialog* pOptionBar, TUIButtonFlyout* pFlyout);

private:
    TUIDialog* m_pOptionBar;
    TUIButtonFlyout* m_pFlyout;
};

class CMagicWandCt : public CBaseCt {
    DECLARE_DYNAMIC(CMagicWandCt)
public:
    enum : UINT { IDD_OPTIONS = 287, IDC_TOLERANCE = 1150, IDC_ALL_LAYERS = 1157 };
    explicit CMagicWandCt(TUIDialog* pOptionBar);

private:
    TUIDialog* m_pOptionBar;
};

class CSelShapeCt : public CBaseCt {
    DECLARE_DYNAMIC(CSelShapeCt)
public:
    enum : UINT {
        IDD_OPTIONS = 302,
        IDC_FEATHER = 1166,
        IDC_ANTIALIAS = 1165,
        ID_SHAPE_FIRST = 61310,       // kind 0
        ID_SHAPE_SECOND = 61291,      // kinds 1..19 follow
        ID_SHAPE_LAST = 61309,
    };
    CSelShapeCt(TUIDialog* pOptionBar, TUIButtonFlyout* pFlyout);

private:
    TUIDialog* m_pOptionBar;
    TUIButtonFlyout* m_pFlyout;
};
