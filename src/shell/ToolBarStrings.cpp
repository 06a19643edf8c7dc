// Texts of the tool-bar and fly-out commands: "status prompt\ntool tip" (a
// text without a line break serves as both).
#include "platform/resources/ResourceStringTable.h"

namespace {

#define LASSO_PROMPT                                                                                        \
    "Drag out region, Ctrl-drag to constrain; +Shift to add, +Alt to subtract; after selecting, press Ctrl " \
    "to move, Ctrl+Alt to duplicate\n"
#define SHAPE_PROMPT "Drag out shape, Ctrl-drag to constrain; adjust and double-click\n"

const StringEntry kStrings[] = {
    // Standard bar
    {57600, "Create a new document\nNew"},
    {57601, "Open a document or picture\nOpen"},
    {57603, "Save the active document\nSave"},
    {57607, "Print the active document\nPrint"},
    {57634, "Copy the selection to the Clipboard\nCopy"},
    {32909, "Paste the Clipboard's contents\nPaste"},
    {57643, "Undo the last action\nUndo"},
    {57644, "Redo the last undone action\nRedo"},
    {32933, "Click a bar or window to see its help\nHelp"},
    // Tools bar
    {32823, "Left-click with tool on the image to zoom in; right-click to zoom out\nZoom"},
    {32822, "Drag with tool on the image to move it in relation to its window\nPan"},
    {32888, "Drag out region (Ctrl key constrains), adjust edges, double-click to crop\nCrop"},
    {32837, "Drag selection or layer to move image contents; Alt-click then drag to duplicate\nMove"},
    {32972, "\nDeform"},
    {32838, "\nSelection"},
    {32897, "\nShape Selection"},
    {32825, "\nMagic Wand"},
    {32826, "\nDropper"},
    {32824, "\nPaintbrush"},
    {32829, "\nClone"},
    {32819, "\nSmudge"},
    {32836, "\nEraser"},
    {32828, "\nAirbrush"},
    {32827, "\nFill"},
    {32821, "\nText"},
    {269, "\nShape"},
    {32908, "\nLine"},
    {32915, "\nSlice"},
    {32925, "Image Map Tools"},
    {32916, "\nForeground and Background Colors"},
    {32917, "\nSwap Colors"},
    // Selection fly-out
    {186, LASSO_PROMPT "Rectangle"},
    {187, LASSO_PROMPT "Ellipse"},
    {182, LASSO_PROMPT "Freehand"},
    {183, LASSO_PROMPT "Polygon"},
    // Text fly-out
    {351, "Click with tool to add editable text; click existing text with I-beam cursor to edit\nText Tool"},
    {352, "Click with tool to define text-shaped selection region\nText Selection Tool"},
    // Fill fly-out
    {521, "\nFlood Fill"},
    {522, "\nGradient Fill"},
    // Image-map fly-out
    {340, "Image Map Selection"},
    {341, "Image Map Rectangle"},
    {359, "Image Map Circle"},
    {342, "Image Map Polygon"},
    // Shape fly-out, in the shape library's order
    {446, SHAPE_PROMPT "Rectangle"},
    {447, SHAPE_PROMPT "Ellipse"},
    {328, SHAPE_PROMPT "Star"},
    {329, SHAPE_PROMPT "Donut"},
    {343, SHAPE_PROMPT "Polygon"},
    {344, SHAPE_PROMPT "Arrow"},
    {345, SHAPE_PROMPT "Double Arrow"},
    {346, SHAPE_PROMPT "Chevron"},
    {174, SHAPE_PROMPT "Moon"},
    {175, SHAPE_PROMPT "Tear"},
    {176, SHAPE_PROMPT "Badge"},
    {177, SHAPE_PROMPT "Heart"},
    {178, SHAPE_PROMPT "Spiral"},
    {179, SHAPE_PROMPT "Petal"},
    {180, SHAPE_PROMPT "ZigZag"},
    {181, SHAPE_PROMPT "Wave"},
    {546, SHAPE_PROMPT "Grill"},
    {547, SHAPE_PROMPT "Speech"},
    {548, SHAPE_PROMPT "Thought"},
    {549, SHAPE_PROMPT "Corner"},
    // Shape-selection fly-out
    {61310, "Cornered Rectangle"},
    {61291, "Pie"},
    {61292, "Star"},
    {61293, "Donut"},
    {61294, "Polygon"},
    {61295, "Arrow"},
    {61296, "Double Arrow"},
    {61297, "Chevron"},
    {61298, "Moon"},
    {61299, "Tear"},
    {61300, "Badge"},
    {61301, "Heart"},
    {61302, "Spiral"},
    {61303, "Petal"},
    {61304, "Zig Zag"},
    {61305, "Wave"},
    {61306, "Grill"},
    {61307, "Speech"},
    {61308, "Thought"},
    {61309, "Corner"},
};

#undef LASSO_PROMPT
#undef SHAPE_PROMPT

const ResourceStringRegistration kRegistration(kStrings, "shell");

}  // namespace
