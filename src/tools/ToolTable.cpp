/*
 * Defines the constant table of mouse tools and registers the button texts found in it during
 * static initialisation. ToolTable hands out the rows as a span, and FindToolDescriptor searches
 * them by command id. A row carries a factory function instead of an object, so reading the table
 * creates no tool.
 */
#include "tools/ToolTable.h"

#include "platform/resources/CommandIds.h"
#include "platform/resources/ResourceStringTable.h"
#include "tools/AirbrushMt.h"
#include "tools/BrushOptionBars.h"
#include "tools/CloneMt.h"
#include "tools/CropMt.h"
#include "tools/DeformMt.h"
#include "tools/DropperMt.h"
#include "tools/EraserMt.h"
#include "tools/FillMt.h"
#include "tools/FillOptionBars.h"
#include "tools/FlexShapeMt.h"
#include "tools/GradientFillMt.h"
#include "tools/ImageMapCircleMt.h"
#include "tools/ImageMapPolygonMt.h"
#include "tools/ImageMapSelectMt.h"
#include "tools/LassoMt.h"
#include "tools/LineMt.h"
#include "tools/LineShapeOptionBars.h"
#include "tools/MagicWandMt.h"
#include "tools/MoveMt.h"
#include "tools/NoOptions.h"
#include "tools/PaintbrushMt.h"
#include "tools/PanZoomMt.h"
#include "tools/SelectionOptionBars.h"
#include "tools/ShapeMt.h"
#include "tools/SliceMt.h"
#include "tools/SmudgeMt.h"
#include "tools/TextMt.h"

namespace {

// Gives each tool class a plain function that fits ToolDescriptor::create, which lets the table
// stay constexpr. Every call returns a new object that the caller must pass to an owner, as
// ToolManager::AddTool is.
template <class Tool>
CBaseMt* Make()
{
    return new Tool();
}

// The Deform tool's bar (its page lives with the Deform commands).
constexpr UINT kDeformBar = 396;
constexpr UINT kNoOptions = CNoOptions::IDD;

// Ids must be unique, since a lookup stops at the first match. Rows may share a button: the
// gradient fill has null text and names ID_TOOL_FILL, as the flood fill row does. A text that
// starts with the newline has an empty status prompt and only a tool tip.
constexpr ToolDescriptor kTools[] = {
    {ID_TOOL_ZOOM, "Left-click with tool on the image to zoom in; right-click to zoom out\nZoom", ID_TOOL_ZOOM,
     kNoOptions, kToolRoleNone, Make<CZoomMt>},
    {ID_TOOL_PAN, "Drag with tool on the image to move it in relation to its window\nPan", ID_TOOL_PAN, kNoOptions,
     kToolRoleNone, Make<CPanMt>},
    {ID_TOOL_CROP, "Drag out region (Ctrl key constrains), adjust edges, double-click to crop\nCrop", ID_TOOL_CROP,
     kNoOptions, kToolRoleNone, Make<CCropMt>},
    {ID_TOOL_MOVE, "Drag selection or layer to move image contents; Alt-click then drag to duplicate\nMove",
     ID_TOOL_MOVE, kNoOptions, kToolRoleNone, Make<CMoveMt>},
    {ID_TOOL_DEFORM, "\nDeform", ID_TOOL_DEFORM, kDeformBar, kToolRoleNone, Make<CDeformMt>},
    {ID_TOOL_LASSO, "\nSelection", ID_TOOL_LASSO, CLassoOptionsDlg::IDD, kToolRoleNone, Make<CLassoMt>},
    {ID_TOOL_FLEX_SHAPE, "\nShape Selection", ID_TOOL_FLEX_SHAPE, CSelShapeOptionsDlg::IDD, kToolRoleNone,
     Make<CFlexShapeMt>},
    {ID_TOOL_MAGIC_WAND, "\nMagic Wand", ID_TOOL_MAGIC_WAND, CMagicWandOptionsDlg::IDD, kToolRoleNone,
     Make<CMagicWandMt>},
    {ID_TOOL_DROPPER, "\nDropper", ID_TOOL_DROPPER, kNoOptions, kToolRoleDropper, Make<CDropperMt>},
    {ID_TOOL_PAINTBRUSH, "\nPaintbrush", ID_TOOL_PAINTBRUSH, CPaintBrushToolPropertiesDlg::IDD,
     kToolRoleAltDropper, Make<CPaintbrushMt>},
    {ID_TOOL_CLONE, "\nClone", ID_TOOL_CLONE, CCloneOptionsDlg::IDD, kToolRoleNone, Make<CCloneMt>},
    {ID_TOOL_SMUDGE, "\nSmudge", ID_TOOL_SMUDGE, CSmudgeOptionsDlg::IDD, kToolRoleNone, Make<CSmudgeMt>},
    {ID_TOOL_ERASER, "\nEraser", ID_TOOL_ERASER, CEraserOptionsDlg::IDD, kToolRoleEraser, Make<CEraserMt>},
    {ID_TOOL_AIRBRUSH, "\nAirbrush", ID_TOOL_AIRBRUSH, CAirbrushOptionsDlg::IDD, kToolRoleAltDropper,
     Make<CAirbrushMt>},
    {ID_TOOL_FLOODFILL, "\nFill", ID_TOOL_FILL, CFloodFillOptionsDlg::IDD, kToolRoleAltDropper, Make<CFillMt>},
    {ID_TOOL_GRADIENTFILL, nullptr, ID_TOOL_FILL, CGradientFillOptionsDlg::IDD, kToolRoleAltDropper,
     Make<CGradientFillMt>},
    {ID_TOOL_TEXT, "\nText", ID_TOOL_TEXT, kNoOptions, kToolRoleAltDropper, Make<CTextMt>},
    {ID_TOOL_SHAPE, "\nShape", ID_TOOL_SHAPE, CShapeOptionsDlg::IDD, kToolRoleAltDropper, Make<CShapeMt>},
    {ID_TOOL_LINE, "\nLine", ID_TOOL_LINE, CLineOptionsDlg::IDD, kToolRoleAltDropper, Make<CLineMt>},
    {ID_TOOL_SLICE, "\nSlice", ID_TOOL_SLICE, kNoOptions, kToolRoleNone, Make<CSliceMt>},
    {ID_TOOL_IMAGE_MAP_SELECT, nullptr, ID_IMAGE_MAP_TOOLS, kNoOptions, kToolRoleNone, Make<CImageMapSelectMt>},
    {ID_TOOL_IMAGE_MAP_RECT, nullptr, ID_IMAGE_MAP_TOOLS, kNoOptions, kToolRoleNone, Make<CImageMapRectMt>},
    {ID_TOOL_IMAGE_MAP_CIRCLE, nullptr, ID_IMAGE_MAP_TOOLS, kNoOptions, kToolRoleNone, Make<CImageMapCircleMt>},
    {ID_TOOL_IMAGE_MAP_POLYGON, nullptr, ID_IMAGE_MAP_TOOLS, kNoOptions, kToolRoleNone,
     Make<CImageMapPolygonMt>},
};

// The buttons' texts, from the rows that have one.
struct ToolTexts {
    ToolTexts()
    {
        // Rows with null text are skipped without leaving gaps: of the 24 rows 19 have a text, so
        // count ends at 19 and the last five entries stay empty.
        for (const ToolDescriptor& tool : kTools)
            if (tool.text)
                entries[count++] = StringEntry{tool.id, tool.text};
        ResourceStringTable::Instance().Register(entries, count, "tools");
    }
    // Sized for the whole table, so a row can gain a text with no change here. The array is part
    // of a static object and therefore stays in place after Register returns.
    StringEntry entries[std::size(kTools)] = {};
    size_t count = 0;
};
// Constructing this object does the registration, before main in an ordinary program. kTools is a
// compile-time constant and already filled by then, but ResourceStringTable::Instance must be
// usable that early.
const ToolTexts kTexts;

}  // namespace

// The span refers to static storage, so it and pointers to its rows stay valid for the whole run.
std::span<const ToolDescriptor> ToolTable() { return kTools; }

const ToolDescriptor* FindToolDescriptor(UINT id)
{
    for (const ToolDescriptor& tool : kTools)
        if (tool.id == id)
            return &tool;
    return nullptr;
}
